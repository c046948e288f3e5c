#pragma once
// In-memory plugins on all nine channels. One call installs them (replacing whatever is registered on
// those channels) and resets what they recorded; tests then preset answers and inspect the records.
//
//   auto &fake = testsupport::FakePlugins::install();
//   fake.nextImage = "/tmp/x.jpg";
//   ... run the code under test ...
//   EXPECT_EQ(fake.launchedUrls, QStringList{"https://…"});
#include <velico/Json.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace testsupport {

class FakePlugins {
public:
    static FakePlugins &install();
    static FakePlugins &state();  // the installed fakes' state (without reinstalling)
    void reset();

    // Every call that reached a fake, in order.
    struct Call {
        QString channel;
        QString method;
        Json args;
    };
    QList<Call> calls;
    int count(const QString &method) const;
    // The last call of `method`, or null args.
    Json lastArgs(const QString &method) const;

    // velico/shared_preferences
    Json prefs = Json::object();
    bool prefsWriteFails = false;  // set*/remove/clear fail with ChannelError

    // velico/url_launcher: links refused by the real plugin are refused here too
    QStringList launchedUrls;
    bool urlOpenResult = true;

    // velico/printing
    struct PrintJob {
        QString kind;     // "direct", "dialog" or "share"
        QString printer;  // direct
        QString name;     // job or file name
        QByteArray pdf;
    };
    QList<PrintJob> printJobs;
    Json printers = Json::array();  // [{name, isDefault, …}]; direct prints to other names fail
    bool printDialogAccepts = true;
    bool pdfShareAccepts = true;

    // velico/share
    struct ShareCall {
        QStringList paths;
        QString text;
        QString subject;
        QStringList mimeTypes;
    };
    QList<ShareCall> shares;
    bool shareDismissed = false;

    // velico/file_selector: each answer is used once (nullopt / empty: the user cancels)
    std::optional<QString> nextOpenFile;
    QStringList nextOpenFiles;
    std::optional<QString> nextSaveLocation;
    std::optional<QString> nextDirectory;
    std::optional<QString> nextImage;
    bool cameraAvailable = true;
    bool pickHangs = false; // a photo pick never answers (its picker stays open)

    // velico/audio
    struct Played {
        QString playerId;
        QString path;
        double volume = 1.0;
    };
    QList<Played> played;
    QStringList stopped;   // player ids
    QStringList disposed;  // player ids

    // velico/geolocation
    bool locationServiceEnabled = true;
    QString permission = QStringLiteral("whileInUse");
    QString permissionAfterRequest = QStringLiteral("whileInUse");
    double latitude = 21.0285;
    double longitude = 105.8542;
    double positionAccuracy = 10.0;
    // When set, getCurrentPosition fails with this ChannelError code ("timeout", "no_source", …).
    std::optional<QString> positionErrorCode;
    // No answer ever comes: from checkPermission, or from getCurrentPosition.
    bool permissionHangs = false;
    bool positionHangs = false;

    // velico/package_info
    Json packageInfo;

    // velico/app_links
    std::optional<QString> initialLink;
    void pushLink(const QString &link);  // a link arriving while the application runs
    QString latestLink;
    qint64 linkCount = 0;

private:
    FakePlugins();
};

} // namespace testsupport
