#pragma once
// Local preferences of this installation (the usual shared-preferences contract).
//
//   Prefs *prefs = co_await Prefs::instance();   // loads every value once
//   prefs->getString("auth_store_id");           // synchronous reads of the in-memory copy
//   co_await prefs->setString("auth_store_id", id);  // updates the copy at once, then writes through
//
// Channel velico/shared_preferences:
//   getAll        {}                          → {key: value, …}
//   setString     {key, value: string}        → true
//   setBool       {key, value: bool}          → true
//   setInt        {key, value: integer}       → true
//   setDouble     {key, value: number}        → true (stored as a real: 12 is kept as 12.0)
//   setStringList {key, value: [string, …]}   → true
//   remove        {key}                       → true
//   clear         {}                          → true
// A write that cannot be stored is a ChannelError (the in-memory copy keeps the new value). Texts are stored
// composed (NFC), as the back end stores them: a letter typed with combining marks reads back precomposed.
#include <velico/Json.h>

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

class Prefs {
public:
    static QCoro::Task<Prefs *> instance();
    // Drops the loaded instance; the next instance() loads again. Pointers handed out before are dangling.
    static void resetForTests();

    // A value of another type reads as nullopt (getDouble also reads whole numbers).
    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;
    // The raw value, or null.
    Json get(const QString &key) const;
    bool containsKey(const QString &key) const;
    QStringList keys() const;

    QCoro::Task<bool> setString(QString key, QString value);
    QCoro::Task<bool> setBool(QString key, bool value);
    QCoro::Task<bool> setInt(QString key, qint64 value);
    QCoro::Task<bool> setDouble(QString key, double value);
    QCoro::Task<bool> setStringList(QString key, QStringList value);
    QCoro::Task<bool> remove(QString key);
    QCoro::Task<bool> clear();

    // Loads every value again from the store.
    QCoro::Task<> reload();

private:
    explicit Prefs(Json values);
    const Json *find(const QString &key) const;
    QCoro::Task<bool> set(const char *method, const QString &key, Json value);

    Json m_values;
};

} // namespace platform
