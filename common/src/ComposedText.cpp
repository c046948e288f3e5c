/*
 * Composes text to NFC, testing cheaply first so that common text skips the normalizer. JSON is
 * walked recursively and each string with non-ASCII bytes goes through the UTF-8 version. That one
 * converts to QString and returns the original bytes if nothing changed.
 */
#include "velico/ComposedText.h"

namespace velico {

namespace {

// Below U+0300 nothing combines and everything is composed already (Latin, its accented letters).
bool onlyBelowMarks(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x0300) return false;
    return true;
}

bool isAscii(const std::string &text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void composeInPlace(Json &value) {
    if (value.is_string()) {
        std::string &text = value.get_ref<std::string &>();
        if (!isAscii(text)) text = composedUtf8(text);
    } else if (value.is_array() || value.is_object()) {
        for (auto &item : value) composeInPlace(item);
    }
}

} // namespace

QString composedText(const QString &text) {
    return onlyBelowMarks(text) ? text : text.normalized(QString::NormalizationForm_C);
}

std::string composedUtf8(const std::string &text) {
    if (isAscii(text)) return text;
    const QString q = QString::fromStdString(text);
    // A composed é (U+00E9) stops here; e followed by U+0301 goes on and becomes U+00E9, three
    // bytes shrinking to two.
    if (onlyBelowMarks(q)) return text;
    const QString c = q.normalized(QString::NormalizationForm_C);
    return c == q ? text : c.toStdString();
}

Json composedJson(Json value) {
    composeInPlace(value);
    return value;
}

} // namespace velico
