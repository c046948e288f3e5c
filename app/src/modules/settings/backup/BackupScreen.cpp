/*
 * Builds the export page and runs the exports started from it. Two provider watches feed
 * updateTargets, which works out the permitted targets and passes them, with a note, to
 * showTargets for the cards. A tap on a card starts _export; the button below starts exportAll,
 * which awaits _export for one target after another. Both are static coroutines that hold the page
 * through a QPointer, so an export runs to its end even if the page is destroyed meanwhile.
 * m_exporting is kept across card rebuilds and tells new cards which exports are still running.
 */
#include "modules/settings/backup/BackupScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/repositories/StoreCalls.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "main/shell/NavAccess.h"
#include "main/shell/NavTabs.h"
#include "modules/settings/screens/SettingsParts.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Share.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Snack.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>
#include <velico/Paths.h>

namespace app::settings {

using platform::state::AsyncValue;

// Throws AppError on failure, which _export turns into the message shown to the user.
QString writeBackupFile(const QString &fileName, const QString &csv) {
    const QString path = velico::paths::tempDir() + QLatin1Char('/') + fileName;
    const QByteArray bytes = csv.toUtf8();
    QSaveFile file(path);
    // The order matters: commit runs only after a complete write. QSaveFile writes to a temporary
    // file and puts it in place on commit, so a failed open or a short write leaves an earlier
    // file of that name as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::AppError(QStringLiteral("Không ghi được tệp ") + fileName + QStringLiteral(": ") +
                                 file.errorString());
    return path;
}

BackupScreen::BackupScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("backupScreen"));
    // Without this attribute a QWidget subclass does not paint the background given by its style
    // sheet.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#backupScreen { background: %1; }").arg(AppColors::css(AppColors::settings::page)));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makePageBar(this, QStringLiteral("Sao Lưu Dữ Liệu"), true));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("backupContent"));
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(16, 16, 16, 24);
    v->setSpacing(10);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    auto *info = new QFrame(content);
    info->setObjectName(QStringLiteral("backupInfo"));
    info->setStyleSheet(QStringLiteral("QFrame#backupInfo { background: %1; border-radius: 12px; }")
                            .arg(AppColors::css(AppColors::settings::infoTint)));
    auto *iv = new QHBoxLayout(info);
    auto *infoIcon = new QLabel(info);
    infoIcon->setPixmap(AppIcons::pixmap(QStringLiteral("info"), AppColors::color(AppColors::settings::about), 20));
    iv->addWidget(infoIcon, 0, Qt::AlignTop);
    iv->addWidget(makeText(QStringLiteral("Xuất dữ liệu dưới dạng file CSV — có thể mở bằng Excel, Google Sheets. Dữ "
                                          "liệu được lấy trực tiếp từ Supabase theo thời gian thực."),
                           AppColors::deepNavy, 13, false, info),
                  1);
    v->addWidget(info);

    m_last = makeText(QString(), AppColors::green, 13, true, content);
    m_last->setObjectName(QStringLiteral("lastExport"));
    // Stays hidden until the first export has been shared.
    m_last->hide();
    v->addWidget(m_last);
    v->addWidget(makeText(QStringLiteral("Chọn dữ liệu cần xuất"), AppColors::deepNavy, 15, true, content));

    m_note = makeText(QString(), AppColors::mutedGrey, 13, false, content);
    m_note->setObjectName(QStringLiteral("backupAccessNote"));
    m_note->hide();
    v->addWidget(m_note);
    m_cardList = new QVBoxLayout;
    m_cardList->setSpacing(10);
    v->addLayout(m_cardList);

    m_all = new QPushButton(QStringLiteral("Xuất Tất Cả"), content);
    m_all->setObjectName(QStringLiteral("exportAllButton"));
    m_all->setIcon(AppIcons::icon(QStringLiteral("download"), Qt::white));
    m_all->setStyleSheet(QStringLiteral("QPushButton { min-height: 48px; }"));
    auto *allRow = new QHBoxLayout;
    allRow->addWidget(m_all, 1);
    m_allRing = new BusyRing(AppColors::color(AppColors::settings::data), 22, content);
    m_allRing->hide();
    allRow->addWidget(m_allRing);
    v->addLayout(allRow);
    v->addStretch(1);
    // The coroutine gets a QPointer and not the raw page because it outlasts this click and must
    // notice when the page is gone.
    QPointer<BackupScreen> self(this);
    connect(m_all, &QPushButton::clicked, this, [self] { exportAll(self); });

    // The watches come after all widgets are built, because updateTargets writes to the note, the
    // button and the card list.
    auto &c = platform::state::ProviderContainer::instance();
    c.watch(this, sessionProvider, [this](const std::optional<SessionData> &) { updateTargets(); });
    c.watch(this, storeRolesProvider, [this](const AsyncValue<QList<StoreRole>> &) { updateTargets(); });
    // Fills the page at once. If a watch has already done so, showTargets finds the same keys and
    // keeps the cards.
    updateTargets();
}

// Settles what the page offers by going through the cases in order: no session, every tab open,
// roles failed, roles not there yet, roles known. Each case ends in exactly one showTargets call.
void BackupScreen::updateTargets() {
    auto &c = platform::state::ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);
    if (!session) {
        showTargets({}, QStringLiteral("Bạn không có dữ liệu nào được phép xuất"));
        return;
    }
    // Owners and managers open every tab whatever the store's roles say.
    QSet<int> tabs = NavTabs::allowedTabs(session, {});
    // The store's roles are read only when the session alone does not open every tab, so a slow or
    // failed roles read cannot hold up those who do not need it.
    if (tabs != NavTabs::allTabs()) {
        const AsyncValue<QList<StoreRole>> roles = c.read(storeRolesProvider);
        // An error counts only once no reload is running; during a retry the checks below show the
        // loading line or use the value already held.
        if (roles.hasError() && !roles.isLoading()) {
            showTargets({}, QStringLiteral("Lỗi: ") + roles.errorText());
            return;
        }
        if (!roles.hasValue()) {
            showTargets({}, QStringLiteral("Đang tải quyền truy cập..."));
            return;
        }
        tabs = NavTabs::allowedTabs(session, roles.value());
    }
    const QList<backup::BackupTarget> targets = backup::permittedTargets(tabs);
    showTargets(targets, targets.isEmpty() ? QStringLiteral("Bạn không có dữ liệu nào được phép xuất") : QString());
}

QStringList BackupScreen::shownTargets() const {
    QStringList keys;
    for (const backup::BackupTarget &t : m_targets) keys << t.key;
    return keys;
}

// Tests isHidden because isVisible would also be false whenever the page itself is not on screen.
QString BackupScreen::accessNote() const { return m_note->isHidden() ? QString() : m_note->text(); }

// The note and the button are updated on every call, but the cards are rebuilt only when the list
// of keys has changed.
void BackupScreen::showTargets(const QList<backup::BackupTarget> &targets, const QString &note) {
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_all->setVisible(!targets.isEmpty());
    QStringList keys;
    for (const backup::BackupTarget &t : targets) keys << t.key;
    // The same keys in the same order keep the present cards, so a provider update that changes
    // nothing here causes no flicker. A change in order alone does rebuild them.
    if (keys == shownTargets() && m_cards.size() == keys.size()) return;
    for (QWidget *card : std::as_const(m_cards)) {
        // Hidden at once because deleteLater acts only when control is back in the event loop;
        // until then the old card would stand beside the new ones.
        card->hide();
        card->deleteLater();
    }
    // All three maps are emptied together, or setExporting could reach widgets that are about to
    // be deleted.
    m_cards.clear();
    m_shareIcons.clear();
    m_rings.clear();
    m_targets = targets;
    QPointer<BackupScreen> self(this);
    for (const backup::BackupTarget &target : targets) {
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("backupCard_") + target.key);
        card->setCursor(Qt::PointingHandCursor);
        // The object name in the selector keeps the border off the labels inside, as QLabel is
        // itself a QFrame. The name contains the target key, so keys must be usable in a style
        // sheet selector.
        card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                .arg(card->objectName(), AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        auto *pic = new QLabel(card);
        pic->setFixedSize(40, 40);
        pic->setAlignment(Qt::AlignCenter);
        pic->setPixmap(AppIcons::pixmap(target.icon, AppColors::color(AppColors::settings::data), 22));
        pic->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(AppColors::settings::data, 0.12)));
        row->addWidget(pic);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(makeText(target.label, AppColors::deepNavy, 14, true, card));
        texts->addWidget(makeText(target.description, AppColors::mutedGrey, 12, false, card));
        row->addLayout(texts, 1);
        // A card rebuilt while its export is running has to start with the ring and not the share
        // icon.
        const bool busy = isExporting(target.key);
        auto *share = new QLabel(card);
        share->setPixmap(AppIcons::pixmap(QStringLiteral("share"), AppColors::color(AppColors::settings::data), 20));
        share->setVisible(!busy);
        row->addWidget(share);
        auto *ring = new BusyRing(AppColors::color(AppColors::settings::data), 20, card);
        ring->setVisible(busy);
        row->addWidget(ring);
        // The handler keeps its own copy of the target, so it does not depend on m_targets, and a
        // second tap during a running export does nothing.
        platform::ui::Tap::on(card, [self, target] {
            if (!self || self->isExporting(target.key)) return;
            _export(self, target);
        });
        m_cards.insert(target.key, card);
        m_shareIcons.insert(target.key, share);
        m_rings.insert(target.key, ring);
        m_cardList->addWidget(card);
    }
}

// Marks one target as running or finished and brings its card and the common button into line. It
// must run on a live page, hence the tests of self before each call.
void BackupScreen::setExporting(const QString &key, bool on) {
    m_exporting.insert(key, on);
    // The lookup gives null when the card has been removed since the export began; the state in
    // m_exporting is recorded all the same.
    if (QWidget *share = m_shareIcons.value(key)) share->setVisible(!on);
    if (BusyRing *ring = m_rings.value(key)) ring->setVisible(on);
    // The button comes back only when nothing runs: if orders finishes while staff is still going,
    // any stays true and the button stays disabled.
    bool any = false;
    for (bool b : std::as_const(m_exporting)) any = any || b;
    m_all->setEnabled(!any);
    m_allRing->setVisible(any);
}

// Both parameters are held by value in the coroutine, as the card and the page that supplied them
// may disappear during any wait. Each use of the page after a wait therefore tests self again.
QCoro::Task<bool> BackupScreen::_export(QPointer<BackupScreen> self, backup::BackupTarget target) {
    // Runs before the first wait, so the target is already marked when the tap handler returns and
    // a quick second tap is refused.
    if (self) self->setExporting(target.key, true);
    bool shared = false;
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        if (!store) throw platform::AppError(QStringLiteral("Không lấy được store_id"));
        const QString csv = co_await target.exporter(*store);
        // Taken after the rows have arrived, so the name shows when the data was complete, not
        // when the tap came. It is exact to the minute: a repeat of the same target within that
        // minute replaces the earlier file.
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmm"));
        const QString path = writeBackupFile(backup::backupFileName(target.key, stamp), csv);
        const QStringList files{path};
        const QStringList types{QStringLiteral("text/csv")};
        const QString text = QStringLiteral("Xuất dữ liệu ") + target.label + QStringLiteral(" — Velico POS");
        const QString subject;
        const platform::ShareResult answer = co_await platform::Share::shareFiles(files, text, subject, types);
        shared = answer == platform::ShareResult::Success;  // a dismissed save exported nothing
        if (self && shared) {
            self->m_last->setText(QStringLiteral("Đã xuất: ") + target.label + QStringLiteral(" (") + stamp +
                                  QLatin1Char(')'));
            self->m_last->show();
        }
    } catch (...) {
        // Catching everything keeps failures inside this function, which lets exportAll go on with
        // the next target.
        const QString message = QStringLiteral("Lỗi xuất ") + target.label + QStringLiteral(": ") +
                                platform::errorText(std::current_exception());
        // With the page gone the message is dropped, and the caller learns of the failure only
        // from the false result.
        if (self) {
            self->m_errors << message;
            platform::ui::Snack::error(self, message);
        }
    }
    // Reached after success and failure alike, because the handler above does not rethrow;
    // otherwise the ring would turn forever and the button stay disabled.
    if (self) self->setExporting(target.key, false);
    co_return shared;
}

QCoro::Task<> BackupScreen::exportAll(QPointer<BackupScreen> self) {
    if (!self) co_return;
    // Works on a copy, since a change of session or roles can replace m_targets during a wait and
    // the page may be destroyed.
    const QList<backup::BackupTarget> targets = self->m_targets;
    for (const backup::BackupTarget &target : targets) {
        // Leaves out a target already being exported from its card. Once the page is gone this
        // test is false and the remaining targets are still exported.
        if (self && self->isExporting(target.key)) continue;
        // One at a time, so that two share sheets from this loop never compete. The result is
        // ignored: a failed or dismissed target does not stop the rest.
        co_await _export(self, target);
    }
}

} // namespace app::settings

#include "moc_BackupScreen.cpp"
