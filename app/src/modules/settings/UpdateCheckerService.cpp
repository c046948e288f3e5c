/*
 * Compares the running app's build number with the newest published one and, when the published
 * one is higher, puts up a panel offering the download. checkForUpdate drives this: it awaits the
 * package info, then the repository, and hands both to _showUpdateDialog. The panel settles in its
 * constructor whether it is really forced, and _showUpdateDialog reads that answer back to allow
 * or block closing. The update button starts _openDownloadUrl, which runs on its own and reports
 * failures only to the log. The same link rule is applied when the panel is built and again before
 * a launch.
 */
#include "modules/settings/UpdateCheckerService.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/facades/PackageInfo.h"
#include "platform/facades/UrlLauncher.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

// "42" gives 42; an empty text, "42-beta" or a number too large for 64 bits gives 0, so that
// published builds above 0 then count as newer.
qint64 UpdateCheckerService::installedBuild(const QString &buildNumber) {
    bool ok = false;
    const qint64 n = buildNumber.toLongLong(&ok);
    return ok ? n : 0;
}

// Strict parsing refuses a malformed text, such as one with a bare space, instead of repairing it.
// A file link then fails on its scheme, and an https text that names no host fails on the last
// test.
bool UpdateCheckerService::isOpenableLink(const QString &url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid()) return false;
    const QString scheme = u.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// The context is a QPointer because the task is suspended twice before it is used, and the widget
// may be destroyed in either wait.
QCoro::Task<UpdateCheckOutcome> UpdateCheckerService::checkForUpdate(QPointer<QWidget> context) {
    UpdateCheckOutcome outcome;
    try {
        const platform::PackageInfo info = co_await platform::PackageInfo::fromPlatform();
        const qint64 installed = installedBuild(info.buildNumber);
        const std::optional<PublishedVersion> found = co_await AppVersionRepository::latest(_getPlatform());
        // No published row ends the check with the default outcome, UpToDate and no error text.
        if (!found) co_return outcome;
        const PublishedVersion latest = *found;
        // Equal numbers count as current: installed 12 against published 12 stops here, while 11
        // against 12 goes on.
        if (installed >= latest.buildNumber) co_return outcome;
        // Set before the context is tested, so a newer build is reported as UpdateShown even when
        // the widget has gone and no dialog appears.
        outcome.kind = UpdateCheckOutcome::UpdateShown;
        if (!context) co_return outcome;
        _showUpdateDialog(context, latest.changelog, info.version, latest.downloadUrl, latest.isForceUpdate,
                          latest.versionName);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[UpdateChecker] Error: " + platform::errorText(e);
        // Replaces the whole outcome, so a kind already set to UpdateShown is lost if showing the
        // dialog throws.
        outcome = {UpdateCheckOutcome::Failed, platform::errorText(e)};
    } catch (...) {
        qInfo().noquote() << "[UpdateChecker] Error: unknown";
        outcome = {UpdateCheckOutcome::Failed, QStringLiteral("unknown")};
    }
    co_return outcome;
}

void UpdateCheckerService::_showUpdateDialog(QWidget *context, QString changelog, QString currentVersion,
                                             QString downloadUrl, bool isForceUpdate, QString newVersion) {
    if (!context) return;
    auto *dialog = new UpdateDialog(changelog, currentVersion, downloadUrl, isForceUpdate, newVersion);
    // Taken from the panel and not from isForceUpdate, since the constructor drops the force when
    // the link is unusable: isForceUpdate true with an empty link still gives closable true.
    const bool closable = !dialog->isForced();
    // A forced panel has three ways of closing to shut: this guard, the barrier option and the
    // back option below. All three follow closable and must change together.
    if (!closable) platform::ui::Navigator::setBackGuard(dialog, [] { return false; });
    platform::ui::DialogOptions options;
    options.barrierDismissible = closable;
    options.backDismissible = closable;
    options.maxWidth = 380;
    platform::ui::showDialog(context, dialog, options);  // returns when closed; nothing waits for it
}

// The link is taken by value so that the coroutine owns its copy; the dialog whose button started
// it may be closed during the waits.
QCoro::Task<> UpdateCheckerService::_openDownloadUrl(QString url) {
    if (url.isEmpty()) co_return;
    try {
        // Thrown only to reach the handler below, so an unsupported link ends as a log line and
        // never leaves the coroutine.
        if (!isOpenableLink(url)) throw platform::AppError(QStringLiteral("unsupported link: ") + url);
        const bool can = co_await platform::UrlLauncher::canLaunch(url);
        // When no application can take the link, the attempt ends without a message or a log line.
        if (!can) co_return;
        co_await platform::UrlLauncher::launch(url);
    } catch (const std::exception &e) {
        qInfo().noquote() << "[UpdateChecker] Cannot open URL: " + platform::errorText(e);
    } catch (...) {
        qInfo().noquote() << "[UpdateChecker] Cannot open URL: unknown";
    }
}

UpdateDialog::UpdateDialog(QString changelog, QString currentVersion, QString downloadUrl, bool isForceUpdate,
                           QString newVersion, QWidget *parent)
    : QFrame(parent) {
    // Worked out first because m_forced has no initial value, and both the warning line and the
    // later button depend on it.
    const bool usable = UpdateCheckerService::isOpenableLink(downloadUrl);
    // A forced update whose link cannot be opened would leave the user stuck behind the dialog for good.
    m_forced = isForceUpdate && usable;
    if (isForceUpdate && !usable)
        qInfo().noquote() << "[UpdateChecker] Forced update without a usable link; the dialog can be closed";

    setObjectName(QStringLiteral("updateDialog"));
    AppTheme::setRole(this, AppTheme::Role::Dialog);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);

    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(QStringLiteral("⬆"), this);
    icon->setStyleSheet(QStringLiteral("color:%1;font-size:22px;").arg(AppColors::css(AppColors::orange)));
    auto *title = new QLabel(QStringLiteral("Có bản cập nhật mới!"), this);
    title->setObjectName(QStringLiteral("updateTitle"));
    AppTheme::setRole(title, AppTheme::Role::DialogTitle);
    head->addWidget(icon);
    head->addWidget(title, 1);
    layout->addLayout(head);

    auto *badge = new QLabel(QStringLiteral("v") + currentVersion + QStringLiteral(" → v") + newVersion, this);
    badge->setObjectName(QStringLiteral("updateBadge"));
    badge->setStyleSheet(QStringLiteral("background:%1;color:%2;border-radius:10px;padding:4px 10px;font-weight:600;")
                             .arg(AppColors::css(AppColors::orangeTint), AppColors::css(AppColors::orange)));
    layout->addWidget(badge, 0, Qt::AlignLeft);

    // Without a changelog the whole box is left out, heading included.
    if (!changelog.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("updateChangelog"));
        // The selector names the box so that its background and rounding do not spread to the two
        // labels inside it.
        box->setStyleSheet(QStringLiteral("#updateChangelog{background:%1;border-radius:12px;}")
                           .arg(AppColors::css(AppColors::parchment)));
        auto *boxLayout = new QVBoxLayout(box);
        auto *head2 = new QLabel(QStringLiteral("Có gì mới:"), box);
        head2->setStyleSheet(QStringLiteral("font-weight:700;"));
        auto *text = new QLabel(changelog, box);
        text->setWordWrap(true);
        // QLabel guesses the format by default; plain text makes any markup in the changelog
        // appear as typed characters.
        text->setTextFormat(Qt::PlainText);
        boxLayout->addWidget(head2);
        boxLayout->addWidget(text);
        layout->addWidget(box);
    }
    if (m_forced) {
        auto *warn = new QLabel(QStringLiteral("Bắt buộc cập nhật để tiếp tục sử dụng"), this);
        warn->setObjectName(QStringLiteral("updateForced"));
        warn->setStyleSheet(QStringLiteral("color:%1;font-weight:600;").arg(AppColors::css(AppColors::red)));
        layout->addWidget(warn);
    }

    m_update = new QPushButton(QStringLiteral("Cập nhật ngay"), this);
    m_update->setObjectName(QStringLiteral("updateNow"));
    m_update->setMinimumHeight(44);
    layout->addWidget(m_update);
    // The click starts the launch without waiting for it and leaves the panel open, so the user
    // can press again if nothing opened.
    connect(m_update, &QPushButton::clicked, this,
            [downloadUrl] { UpdateCheckerService::_openDownloadUrl(downloadUrl); });
    // A forced panel gets no such button and m_later stays null, so users of laterButton() must
    // test it first.
    if (!m_forced) {
        m_later = new QPushButton(QStringLiteral("Để sau"), this);
        m_later->setObjectName(QStringLiteral("updateLater"));
        AppTheme::setRole(m_later, AppTheme::Role::TextButton);
        layout->addWidget(m_later);
        connect(m_later, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    }
}

} // namespace app

#include "moc_UpdateCheckerService.cpp"
