/*
 * Keeps the preferences as one JSON object in memory and mirrors changes to the store over the
 * preferences channel. The first instance() loads that object; later calls get the same instance
 * without asking the store. Typed reads go through find() and check the stored type before
 * converting. Writes change the object first and then send the change, so a read straight after a
 * set, remove or clear sees it before the store has answered.
 */
#include "platform/facades/Prefs.h"

#include "platform/facades/ChannelCall.h"

#include <velico/ComposedText.h>

#include <QDebug>
#include <memory>

namespace platform {
namespace {

std::unique_ptr<Prefs> &current() {
    static std::unique_ptr<Prefs> instance;
    return instance;
}

// An answer that is not an object becomes an empty one, because find(), keys() and the writes
// treat the values as an object.
QCoro::Task<Json> loadAll() {
    Json values = co_await facades::channelOf(velico::channels::kPreferences).invoke(QStringLiteral("getAll"));
    if (!values.is_object()) values = Json::object();
    co_return values;
}

// Shared by set, remove and clear. A failure is logged with the method name and thrown on, so the
// awaiting caller still learns of it.
QCoro::Task<bool> writeThrough(QString method, Json args) {
    try {
        const Json result = co_await facades::channelOf(velico::channels::kPreferences).invoke(method, std::move(args));
        // Only an explicit false counts as not stored; an answer of another type, such as null,
        // counts as success.
        co_return result.is_boolean() ? result.get<bool>() : true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "[Prefs]" << method << "không lưu được:" << e.what();
        throw;
    }
}

} // namespace

Prefs::Prefs(Json values) : m_values(std::move(values)) {}

QCoro::Task<Prefs *> Prefs::instance() {
    if (current()) co_return current().get();
    Json values = co_await loadAll();
    // Another caller may have finished loading meanwhile: its instance wins.
    if (!current()) current().reset(new Prefs(std::move(values)));
    co_return current().get();
}

void Prefs::resetForTests() { current().reset(); }

QCoro::Task<> Prefs::reload() {
    Json values = co_await loadAll();
    // `this` is the shared instance; it is gone only after resetForTests.
    if (current().get() == this) m_values = std::move(values);
}

// The pointer leads into m_values, so it must not be kept across a write or a reload.
const Json *Prefs::find(const QString &key) const {
    auto it = m_values.find(key.toStdString());
    return it == m_values.end() ? nullptr : &*it;
}

std::optional<QString> Prefs::getString(const QString &key) const {
    const Json *v = find(key);
    if (v && v->is_string()) return QString::fromStdString(v->get<std::string>());
    return std::nullopt;
}

std::optional<bool> Prefs::getBool(const QString &key) const {
    const Json *v = find(key);
    if (v && v->is_boolean()) return v->get<bool>();
    return std::nullopt;
}

std::optional<qint64> Prefs::getInt(const QString &key) const {
    const Json *v = find(key);
    if (v && v->is_number_integer()) {
        // An unsigned value above 9223372036854775807 does not fit qint64: 9223372036854775808
        // would otherwise come out negative.
        if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return v->get<qint64>();
    }
    return std::nullopt;
}

std::optional<double> Prefs::getDouble(const QString &key) const {
    const Json *v = find(key);
    if (v && v->is_number()) return v->get<double>();
    return std::nullopt;
}

std::optional<QStringList> Prefs::getStringList(const QString &key) const {
    const Json *v = find(key);
    if (!v || !v->is_array()) return std::nullopt;
    QStringList out;
    for (const auto &item : *v) {
        // One item of another type rejects the whole list: ["a", 1] reads as nullopt, while an
        // empty array reads as an empty list.
        if (!item.is_string()) return std::nullopt;
        out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

// A missing key and a stored null look the same here; containsKey() tells them apart.
Json Prefs::get(const QString &key) const {
    const Json *v = find(key);
    return v ? *v : Json(nullptr);
}

bool Prefs::containsKey(const QString &key) const { return find(key) != nullptr; }

QStringList Prefs::keys() const {
    QStringList out;
    for (auto it = m_values.begin(); it != m_values.end(); ++it) out << QString::fromStdString(it.key());
    return out;
}

QCoro::Task<bool> Prefs::set(const char *method, const QString &key, Json value) {
    // Copied, not moved, because the next line still needs the value for the channel arguments.
    m_values[key.toStdString()] = value;
    return writeThrough(QString::fromLatin1(method), Json{{"key", key.toStdString()}, {"value", std::move(value)}});
}

// Texts are kept composed, like what the back end stores (templates and names typed either way are one text).
QCoro::Task<bool> Prefs::setString(QString key, QString value) {
    return set("setString", key, velico::composedText(value).toStdString());
}
QCoro::Task<bool> Prefs::setBool(QString key, bool value) { return set("setBool", key, value); }
QCoro::Task<bool> Prefs::setInt(QString key, qint64 value) { return set("setInt", key, value); }
QCoro::Task<bool> Prefs::setDouble(QString key, double value) { return set("setDouble", key, value); }
QCoro::Task<bool> Prefs::setStringList(QString key, QStringList value) {
    for (QString &item : value) item = velico::composedText(item);
    return set("setStringList", key, facades::stringList(value));
}

QCoro::Task<bool> Prefs::remove(QString key) {
    m_values.erase(key.toStdString());
    return writeThrough(QStringLiteral("remove"), Json{{"key", key.toStdString()}});
}

QCoro::Task<bool> Prefs::clear() {
    m_values = Json::object();
    return writeThrough(QStringLiteral("clear"), Json::object());
}

} // namespace platform
