/*
 * Keeps the settings in memory as one JSON object and mirrors it to a file. The constructor loads
 * the file once; from then on getAll is answered from memory. The setters check the type of their
 * value, and set, remove and clear build the new object separately and pass it to commit, which
 * writes the file first and replaces the in-memory object only when that worked. A handler that
 * throws therefore leaves the stored settings as they were.
 */
#include "PreferencesPlugin.h"

#include "PluginArgs.h"

#include <velico/Channels.h>
#include <velico/Paths.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace hostplugins {
namespace {

using engine::ChannelError;

// An empty key is refused as a bad argument, for setters and remove alike.
QString argKey(const Json &args) {
    const QString key = engine::argString(args, "key");
    if (key.isEmpty()) badArgument("key");
    return key;
}

// Returns a reference into `args`. A null value counts as missing, so null cannot be stored;
// remove is the way to drop a key.
const Json &argValue(const Json &args) {
    const Json *v = argFind(args, "value");
    if (!v) badArgument("value");
    return *v;
}

} // namespace

PreferencesPlugin::PreferencesPlugin(QString filePath)
    : m_file(filePath.isEmpty() ? velico::paths::preferencesFile() : std::move(filePath)) {
    load();
}

// A missing file is the normal first start and leaves the empty object from the member's
// initializer.
void PreferencesPlugin::load() {
    QFile file(m_file);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[Preferences] Không đọc được" << m_file << ":" << file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    try {
        Json parsed = velico::parseJson(bytes);
        // Valid JSON that is not an object, such as a list, falls through to the damaged-file
        // steps, as a caught Json::exception does.
        if (parsed.is_object()) {
            m_values = std::move(parsed);
            return;
        }
    } catch (const Json::exception &) {
    }
    // Never written by this plugin (its writes are atomic): keep the damaged file aside, start empty.
    const QString aside =
        m_file + QStringLiteral(".damaged-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    // This copies and does not move: the file stays in place until the next commit replaces it.
    QFile::copy(m_file, aside);
    qWarning().noquote() << "[Preferences] Tệp cài đặt bị hỏng, đã giữ bản sao tại" << aside;
}

Json PreferencesPlugin::commit(Json next) {
    // QSaveFile does not create folders, so the parent folder is made first; a failure here shows
    // up as a failed open below.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile file(m_file);
    QByteArray bytes = velico::dumpJson(next);
    bytes.append('\n');
    // Session keys live here: readable by this user only.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        throw ChannelError(ChannelError::kFailed,
                           QStringLiteral("Không lưu được cài đặt: %1").arg(file.errorString()));
    }
    m_values = std::move(next);
    return true;
}

Json PreferencesPlugin::set(const Json &args, Json value) {
    Json next = m_values;
    next[argKey(args).toStdString()] = std::move(value);
    return commit(std::move(next));
}

void PreferencesPlugin::registerWith(engine::PluginRegistrar &registrar) {
    const QString channel = QString::fromLatin1(velico::channels::kPreferences.channel);
    engine::MethodTable table;
    // The handlers capture `this`, so the plugin has to outlive the handler registered below.
    table.onSync(QStringLiteral("getAll"), [this](const Json &) { return m_values; })
        .onSync(QStringLiteral("setString"),
                [this](const Json &a) {
                    const Json &v = argValue(a);
                    if (!v.is_string()) badArgument("value");
                    return set(a, v);
                })
        .onSync(QStringLiteral("setBool"),
                [this](const Json &a) {
                    const Json &v = argValue(a);
                    if (!v.is_boolean()) badArgument("value");
                    return set(a, v);
                })
        .onSync(QStringLiteral("setInt"),
                [this](const Json &a) {
                    const Json &v = argValue(a);
                    if (!v.is_number_integer()) badArgument("value");
                    return set(a, v);
                })
        .onSync(QStringLiteral("setDouble"),
                [this](const Json &a) {
                    const Json &v = argValue(a);
                    // JSON has no form for infinity or NaN, so they are refused.
                    if (!v.is_number() || !std::isfinite(v.get<double>())) badArgument("value");
                    // Stored as a double even when an integer came in: 3 is kept as 3.0.
                    return set(a, Json(v.get<double>()));
                })
        .onSync(QStringLiteral("setStringList"),
                [this](const Json &a) {
                    const Json &v = argValue(a);
                    if (!v.is_array()) badArgument("value");
                    for (const auto &item : v)
                        if (!item.is_string()) badArgument("value");
                    return set(a, v);
                })
        .onSync(QStringLiteral("remove"),
                [this](const Json &a) {
                    const std::string key = argKey(a).toStdString();
                    // Removing an absent key succeeds without rewriting the file.
                    if (!m_values.contains(key)) return Json(true);
                    Json next = m_values;
                    next.erase(key);
                    return commit(std::move(next));
                })
        .onSync(QStringLiteral("clear"), [this](const Json &) { return commit(Json::object()); });
    registrar.setMethodCallHandler(channel, table.handler(channel));
}

} // namespace hostplugins
