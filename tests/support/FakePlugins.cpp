#include "support/FakePlugins.h"
#include "platform/config/BuildSettings.h"

#include "platform/async/Completer.h"
#include "platform/async/Delay.h"

#include <engine/MethodTable.h>
#include <engine/PluginRegistry.h>
#include <velico/Channels.h>
#include <velico/JsonBytes.h>
#include <velico/UrlPolicy.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <utility>

namespace testsupport {
namespace {

using engine::ChannelError;
namespace ch = velico::channels;

QString str(const Json &args, const char *key) { return engine::argStringOr(args, key, {}); }

// Lenient by design of its checks: a missing or non-array argument gives an empty list, and
// elements that are not strings are dropped, so ["a", 3, "b"] becomes a, b.
QStringList strList(const Json &args, const char *key) {
    QStringList out;
    if (args.is_object() && args.contains(key) && args[key].is_array())
        for (const auto &v : args[key])
            if (v.is_string()) out << QString::fromStdString(v.get<std::string>());
    return out;
}

// Takes the preset by reference because it uses it up: the value is copied out before the reset,
// so the first call returns the path and the next one returns null, which stands for a cancelled
// dialog.
Json orNull(std::optional<QString> &answer) {
    Json out = answer ? Json(answer->toStdString()) : Json(nullptr);
    answer.reset();
    return out;
}

// One fake plugin: a method table whose every call is recorded first.
class FakePlugin : public engine::Plugin {
public:
    FakePlugin(const ch::PluginInfo &info, engine::MethodTable table) : m_info(info), m_table(std::move(table)) {}
    void registerWith(engine::PluginRegistrar &registrar) override {
        const QString channel = QString::fromLatin1(m_info.channel);
        auto inner = m_table.handler(channel);
        registrar.setMethodCallHandler(channel, [channel, inner](QString method, Json args) {
            // Recorded before dispatch, so a call whose handler throws or hangs still shows up in
            // calls. The record also has to copy method and args here, since the next line moves
            // them away.
            FakePlugins::state().calls.append({channel, method, args});
            return inner(std::move(method), std::move(args));
        });
    }

private:
    ch::PluginInfo m_info;
    engine::MethodTable m_table;
};

// Runs first in each preference write, so with prefsWriteFails set the call fails before its
// arguments are looked at and prefs stays unchanged.
void checkWritable(FakePlugins &s) {
    if (s.prefsWriteFails) throw ChannelError(ChannelError::kFailed, QStringLiteral("Không lưu được cài đặt"));
}

engine::MethodTable preferencesTable(FakePlugins &s) {
    engine::MethodTable t;
    // Builds one handler per value type. typeOk and asDouble are captured by value because they
    // are parameters of this outer lambda and are gone once it returns; s refers to the static
    // state and outlives both.
    const auto setter = [&s](bool (*typeOk)(const Json &), bool asDouble) {
        return [&s, typeOk, asDouble](const Json &a) -> Json {
            checkWritable(s);
            const QString key = engine::argString(a, "key");
            // The presence test has to come before the indexing: a is const, so looking up a
            // missing key cannot insert one.
            if (!a.contains("value") || !typeOk(a["value"]))
                throw ChannelError(ChannelError::kBadArguments, QStringLiteral("Tham số \"value\" không hợp lệ"));
            // setDouble accepts any number and stores it as floating point, so an integer 3 is
            // kept as 3.0. The other setters store the value as it came; setInt refuses 3.0,
            // because that is not an integer in JSON terms.
            s.prefs[key.toStdString()] = asDouble ? Json(a["value"].get<double>()) : a["value"];
            return true;
        };
    };
    t.onSync(QStringLiteral("getAll"), [&s](const Json &) { return s.prefs; })
        .onSync(QStringLiteral("setString"), setter([](const Json &v) { return v.is_string(); }, false))
        .onSync(QStringLiteral("setBool"), setter([](const Json &v) { return v.is_boolean(); }, false))
        .onSync(QStringLiteral("setInt"), setter([](const Json &v) { return v.is_number_integer(); }, false))
        .onSync(QStringLiteral("setDouble"), setter([](const Json &v) { return v.is_number(); }, true))
        .onSync(QStringLiteral("setStringList"), setter([](const Json &v) { return v.is_array(); }, false))
        .onSync(QStringLiteral("remove"),
                [&s](const Json &a) {
                    checkWritable(s);
                    s.prefs.erase(engine::argString(a, "key").toStdString());
                    return Json(true);
                })
        .onSync(QStringLiteral("clear"), [&s](const Json &) {
            checkWritable(s);
            // Reset to an empty object rather than null, so getAll still answers with an object
            // and a later remove has an object to erase from.
            s.prefs = Json::object();
            return Json(true);
        });
    return t;
}

engine::MethodTable urlLauncherTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("canLaunch"), [](const Json &a) { return Json(velico::isLaunchableUrl(str(a, "url"))); })
        .onSync(QStringLiteral("launch"), [&s](const Json &a) {
            const QString url = engine::argString(a, "url");
            if (!velico::isLaunchableUrl(url))
                throw ChannelError(QStringLiteral("url_refused"), QStringLiteral("Không mở liên kết này"));
            // launchedUrls holds only links reported as opened. With urlOpenResult false the
            // caller gets false and the attempt is visible only in calls.
            if (s.urlOpenResult) s.launchedUrls << url;
            return Json(s.urlOpenResult);
        });
    return t;
}

// ok starts out false, so a missing "bytes" ends in the same bad-arguments error as bytes that
// cannot be decoded.
QByteArray pdfOf(const Json &a) {
    bool ok = false;
    const QByteArray bytes = a.contains("bytes") ? velico::jsonToBytes(a["bytes"], &ok) : QByteArray();
    if (!ok) throw ChannelError(ChannelError::kBadArguments, QStringLiteral("Tham số \"bytes\" không hợp lệ"));
    return bytes;
}

engine::MethodTable printingTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("listPrinters"), [&s](const Json &) { return s.printers; })
        .onSync(QStringLiteral("directPrintPdf"),
                [&s](const Json &a) {
                    const QString printer = engine::argString(a, "printer");
                    // The printer must match the name of an entry in s.printers, which is empty by
                    // default, so a test has to fill it before a direct print can succeed. This
                    // check comes before the PDF is decoded, so an unknown printer is reported
                    // even if the bytes are bad too.
                    const bool known = std::any_of(s.printers.begin(), s.printers.end(), [&](const Json &p) {
                        return velico::jsonString(p, "name") == printer;
                    });
                    if (!known)
                        throw ChannelError(ChannelError::kFailed,
                                           QStringLiteral("Không tìm thấy máy in \"%1\"").arg(printer));
                    s.printJobs.append({QStringLiteral("direct"), printer, str(a, "name"), pdfOf(a)});
                    return Json(true);
                })
        .onSync(QStringLiteral("layoutPdf"),
                [&s](const Json &a) {
                    // Decoded before the preset answer is consulted, so malformed bytes fail even
                    // when the dialog is set to be cancelled. A cancelled dialog returns false and
                    // leaves no print job.
                    const QByteArray pdf = pdfOf(a);
                    if (!s.printDialogAccepts) return Json(false);
                    s.printJobs.append({QStringLiteral("dialog"), {}, str(a, "name"), pdf});
                    return Json(true);
                })
        .onSync(QStringLiteral("sharePdf"), [&s](const Json &a) {
            const QByteArray pdf = pdfOf(a);
            if (!s.pdfShareAccepts) return Json(false);
            s.printJobs.append({QStringLiteral("share"), {}, str(a, "filename"), pdf});
            return Json(true);
        });
    return t;
}

Json shareStatus(const FakePlugins &s) { return Json{{"status", s.shareDismissed ? "dismissed" : "success"}}; }

engine::MethodTable shareTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("shareFiles"),
             [&s](const Json &a) {
                 const QStringList paths = strList(a, "paths");
                 // Tests the filtered list, so an array holding no strings at all is refused just
                 // like a missing one.
                 if (paths.isEmpty())
                     throw ChannelError(ChannelError::kBadArguments, QStringLiteral("Tham số \"paths\" không hợp lệ"));
                 // Recorded whether or not the share is dismissed; shareDismissed changes only the
                 // returned status. This differs from printing, where a declined dialog records no
                 // job.
                 s.shares.append({paths, str(a, "text"), str(a, "subject"), strList(a, "mimeTypes")});
                 return shareStatus(s);
             })
        .onSync(QStringLiteral("shareText"), [&s](const Json &a) {
            s.shares.append({{}, engine::argString(a, "text"), str(a, "subject"), {}});
            return shareStatus(s);
        });
    return t;
}

// An answer that never comes (a completer nobody completes).
QCoro::Task<> never() {
    // The completer is a local of the coroutine, so it stays in the suspended frame for as long as
    // the wait lasts. Code after a co_await on this does not run.
    platform::Completer<bool> nobody;
    co_await nobody.future();
}

// A missing camera is reported before the hang is considered. pickHangs is read once, so clearing
// it later does not release a pick already waiting, and a hanging pick leaves nextImage unused for
// the next one.
QCoro::Task<Json> pickImage(Json a) {
    auto &s = FakePlugins::state();
    if (str(a, "source") == QLatin1String("camera") && !s.cameraAvailable)
        throw ChannelError(QStringLiteral("camera_unavailable"), QStringLiteral("Thiết bị này không có máy ảnh"));
    if (s.pickHangs) co_await never();
    co_return orNull(s.nextImage);
}

engine::MethodTable fileSelectorTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("openFile"), [&s](const Json &) { return orNull(s.nextOpenFile); })
        .onSync(QStringLiteral("openFiles"),
                [&s](const Json &) {
                    Json out = Json::array();
                    // The exchange empties the preset before the loop runs over the old list, so a
                    // second call returns an empty array. Cancelling is an empty array here, not
                    // null as in the single-file methods.
                    for (const QString &p : std::exchange(s.nextOpenFiles, {})) out.push_back(p.toStdString());
                    return out;
                })
        .onSync(QStringLiteral("getSaveLocation"), [&s](const Json &) { return orNull(s.nextSaveLocation); })
        .onSync(QStringLiteral("getDirectoryPath"), [&s](const Json &) { return orNull(s.nextDirectory); })
        .on(QStringLiteral("pickImage"), &pickImage);
    return t;
}

engine::MethodTable audioTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("play"),
             [&s](const Json &a) {
                 // A missing or non-numeric volume counts as full volume, 1.0.
                 const double volume = a.contains("volume") && a["volume"].is_number() ? a["volume"].get<double>() : 1.0;
                 s.played.append({str(a, "playerId"), engine::argString(a, "path"), volume});
                 return Json(true);
             })
        .onSync(QStringLiteral("stop"),
                [&s](const Json &a) {
                    s.stopped << str(a, "playerId");
                    return Json(true);
                })
        .onSync(QStringLiteral("dispose"), [&s](const Json &a) {
            s.disposed << str(a, "playerId");
            return Json(true);
        });
    return t;
}

QCoro::Task<Json> checkPermission(Json) {
    auto &s = FakePlugins::state();
    if (s.permissionHangs) co_await never();
    co_return Json(s.permission.toStdString());
}

// The hang wins over positionErrorCode when both are set. The permission and
// locationServiceEnabled presets are not consulted here, so a test that wants a refusal must set
// the error code itself.
QCoro::Task<Json> currentPosition(Json) {
    auto &s = FakePlugins::state();
    if (s.positionHangs) co_await never();
    if (s.positionErrorCode) throw ChannelError(*s.positionErrorCode, QStringLiteral("Không lấy được vị trí hiện tại"));
    co_return Json{{"latitude", s.latitude},  {"longitude", s.longitude}, {"accuracy", s.positionAccuracy},
                   {"altitude", 0.0},         {"speed", 0.0},             {"heading", 0.0},
                   {"timestamp", QDateTime::currentMSecsSinceEpoch()}};
}

engine::MethodTable geolocationTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("isLocationServiceEnabled"), [&s](const Json &) { return Json(s.locationServiceEnabled); })
        .on(QStringLiteral("checkPermission"), &checkPermission)
        .onSync(QStringLiteral("requestPermission"),
                [&s](const Json &) {
                    // The outcome is stored as well as returned, so a later checkPermission
                    // reports it. With permission "denied" and permissionAfterRequest
                    // "whileInUse", checks give "denied" until the request and "whileInUse" from
                    // then on.
                    s.permission = s.permissionAfterRequest;
                    return Json(s.permission.toStdString());
                })
        .on(QStringLiteral("getCurrentPosition"), &currentPosition);
    return t;
}

engine::MethodTable packageInfoTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("getAll"), [&s](const Json &) { return s.packageInfo; });
    return t;
}

// Long poll: answers once linkCount exceeds the caller's "after". With after = 1 and one link
// pushed it waits; the next pushLink makes the count 2 and it returns that link with count 2. If
// two links arrive between polls, only the newer is returned and the count jumps by two.
QCoro::Task<Json> waitForLink(Json args) {
    auto &s = FakePlugins::state();
    const qint64 after = args.value("after", qint64(0));
    const qint64 timeout = args.value("timeoutMs", qint64(30000));
    QElapsedTimer clock;
    clock.start();
    while (s.linkCount <= after) {
        // Checked only after the count, so a link that is already newer is returned even with
        // timeoutMs 0; without one, that call returns null at once.
        if (clock.elapsed() >= timeout) co_return Json(nullptr);
        // Suspending here lets the test go on and push a link; the loop then reads the shared
        // count afresh.
        co_await platform::delay(5);
    }
    co_return Json{{"link", s.latestLink.toStdString()}, {"count", s.linkCount}};
}

engine::MethodTable appLinksTable(FakePlugins &s) {
    engine::MethodTable t;
    t.onSync(QStringLiteral("getInitialLink"),
             [&s](const Json &) { return s.initialLink ? Json(s.initialLink->toStdString()) : Json(nullptr); })
        .onSync(QStringLiteral("getLatestLink"),
                [&s](const Json &) {
                    // Before any push this falls back to the initial link while count stays 0, so
                    // a following waitForLink with after = 0 waits for the first pushed link and
                    // does not repeat the initial one.
                    const Json link = s.linkCount > 0 ? Json(s.latestLink.toStdString())
                                      : s.initialLink ? Json(s.initialLink->toStdString())
                                                      : Json(nullptr);
                    return Json{{"link", link}, {"count", s.linkCount}};
                })
        .on(QStringLiteral("waitForLink"), &waitForLink);
    return t;
}

} // namespace

FakePlugins::FakePlugins() {
    packageInfo = Json{{"appName", "Velico POS"},
                       {"packageName", "velico_pos"},
                       {"version", platform::BuildSettings::builtIn(platform::BuildSettings::Setting::AppVersion)},
                       {"buildNumber", platform::BuildSettings::builtIn(platform::BuildSettings::Setting::BuildNumber)}};
}

FakePlugins &FakePlugins::state() {
    static FakePlugins s;
    return s;
}

// Assigns into the existing object, so references held by registered handlers and by tests stay
// valid. Fields return to their in-class defaults, and packageInfo to what the constructor builds.
void FakePlugins::reset() { *this = FakePlugins(); }

FakePlugins &FakePlugins::install() {
    FakePlugins &s = state();
    s.reset();
    auto &registry = engine::PluginRegistry::instance();
    // The registry is keyed by info.key, while the handler is attached under info.channel when the
    // plugin registers. Ownership of the plugin passes to the registry.
    const auto add = [&registry](const ch::PluginInfo &info, engine::MethodTable table) {
        registry.registerPlugin(QString::fromLatin1(info.key), std::make_unique<FakePlugin>(info, std::move(table)));
    };
    add(ch::kAppLinks, appLinksTable(s));
    add(ch::kAudio, audioTable(s));
    add(ch::kFileSelector, fileSelectorTable(s));
    add(ch::kGeolocation, geolocationTable(s));
    add(ch::kPackageInfo, packageInfoTable(s));
    add(ch::kPrinting, printingTable(s));
    add(ch::kShare, shareTable(s));
    add(ch::kPreferences, preferencesTable(s));
    add(ch::kUrlLauncher, urlLauncherTable(s));
    return s;
}

// The raised count is what ends waitForLink, so pushing the same link twice still counts as two
// arrivals.
void FakePlugins::pushLink(const QString &link) {
    latestLink = link;
    ++linkCount;
}

// Matches on the method name alone, across channels: "getAll" counts both preferences and package
// info calls.
int FakePlugins::count(const QString &method) const {
    return int(std::count_if(calls.begin(), calls.end(), [&](const Call &c) { return c.method == method; }));
}

Json FakePlugins::lastArgs(const QString &method) const {
    // Searched from the end so that the newest matching call wins.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->method == method) return it->args;
    return nullptr;
}

} // namespace testsupport
