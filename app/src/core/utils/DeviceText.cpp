#include "core/utils/DeviceText.h"

#include <QList>
#include <utility>

namespace app {

namespace {

bool breaksLine(char16_t u) {
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isControl(char16_t u) { return u <= 0x1F || (u >= 0x7F && u <= 0x9F); }

// Symbols shown as emoji by default (Emoji_Presentation) below the supplementary planes.
bool isEmojiPresentation(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
        {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
        {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
        {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
        {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}};
    for (const auto &[first, last] : kRanges)
        if (c >= first && c <= last) return true;
    // Mahjong and cards, enclosed letters and flags, pictographs, emoticons, transport, and the later blocks.
    return c >= 0x1F000 && c <= 0x1FAFF;
}

// What joins, selects or modifies an emoji and is nothing of its own.
bool isEmojiPart(char32_t c) {
    return c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0020 && c <= 0xE007F);
}

bool isSymbol(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Symbol_Other || category == QChar::Symbol_Math || category == QChar::Symbol_Modifier ||
           category == QChar::Symbol_Currency;
}

} // namespace

QString deviceText(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (breaksLine(u)) {
            if (!inBreak) out.append(QLatin1Char(' '));
            inBreak = true;
            continue;
        }
        if (isControl(u)) continue;
        inBreak = false;
        out.append(c);
    }
    return out;
}

QString withoutEmoji(const QString &text) {
    const QList<uint> chars = text.toUcs4();
    QString out;
    out.reserve(text.size());
    bool dropped = false; // the last character taken out was an emoji or a part of one
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const bool asksForEmoji = i + 1 < chars.size() && chars[i + 1] == 0xFE0F && isSymbol(c);
        if (isEmojiPresentation(c) || asksForEmoji || isEmojiPart(c)) {
            dropped = true;
            continue;
        }
        // One space stays between the words round a left-out emoji, none at the start.
        if (dropped && c == U' ' && (out.isEmpty() || out.endsWith(QLatin1Char(' ')))) continue;
        dropped = false;
        out.append(QString::fromUcs4(&c, 1));
    }
    while (dropped && out.endsWith(QLatin1Char(' '))) out.chop(1);
    return out;
}

} // namespace app
