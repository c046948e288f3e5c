/*
 * Hosts the configuration tabs and carries out the changes they ask for: saving, deleting and
 * seeding templates. Only one page exists at a time; the tab bar drives which one, and a switch
 * destroys the old page and builds a new one. Each change runs as a coroutine that holds guarded
 * pointers, because the screen or a button may be gone when it resumes. After a successful write
 * the templates provider is invalidated, and that is how the pages learn of it; no page is updated
 * directly. Opening the screen also starts the photo clean-ups, limited to once a day for each
 * store.
 */
#include "modules/ops/screens/config/OpsConfigScreen.h"

#include "core/providers/SessionProvider.h"
#include "core/services/photos/DriveService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/ops/providers/OpsProviders.h"
#include "modules/ops/rules/OpsClock.h"
#include "modules/ops/screens/config/ConfigTabs.h"
#include "modules/ops/screens/config/TemplateFormSheet.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyButton.h"
#include "shared/widgets/FloatingActionDock.h"

#include <QDebug>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace app::ops {

using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {


// Called after each write that succeeded. It goes through the global container, so it works even
// when the screen has been closed in the meantime.
void reloadTemplates() { ProviderContainer::instance().invalidate(opsTemplatesProvider); }

QString errorMessage(std::exception_ptr e) { return QStringLiteral("Lỗi: ") + platform::errorText(e); }

// The form's save: the row, then the lists of every view.
QCoro::Task<> saveTemplate(OpsTaskTemplateModel model) {
    // The model is taken by value so that it lives in the coroutine across the wait. A failed
    // write throws past the reload to whoever awaits the save, and the lists stay as they were.
    const std::shared_ptr<OpsRepository> repo = opsRepository();
    co_await repo->upsertTemplate(model);
    reloadTemplates();
}

} // namespace

OpsConfigScreen::OpsConfigScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("opsConfigScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("configTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(true);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar { background: %1; } QTabBar::tab { background: %1; color: %2; border: none;"
                       " border-bottom: 2px solid %3; padding: 10px 12px; font-size: 13px; font-weight: 600; }"
                       " QTabBar::tab:selected { color: %4; font-weight: 800; border-bottom: 3px solid %4; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::mutedGrey),
                 AppColors::css(AppColors::ops::cardLine), AppColors::css(AppColors::deepNavy)));
    for (const QString &name : {QStringLiteral("Danh Sách"), QStringLiteral("Bộ Mẫu"), QStringLiteral("Phân Quyền")})
        m_tabs->addTab(name);
    // Connected only after the tabs are added: the first addTab already emits currentChanged, and
    // showTab would then run before the host and the add button exist. The index check skips a
    // signal for the page already shown.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != m_tabIndex) showTab(index);
    });
    root->addWidget(m_tabs);
    m_host = new QWidget(this);
    m_hostLayout = new QVBoxLayout(m_host);
    m_hostLayout->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_host, 1);

    m_add = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(AppColors::white)),
                            QStringLiteral("Thêm"), this);
    m_add->setObjectName(QStringLiteral("addTemplate"));
    AppTheme::setRole(m_add, AppTheme::Role::Fab);
    m_add->setCursor(Qt::PointingHandCursor);
    connect(m_add, &QPushButton::clicked, this, [this] { _openForm(std::nullopt); });
    m_add->setMinimumSize(96, 48);
    FloatingActionDock::attach(m_add, this);
    // Comes after the host layout and the add button are in place, since showTab uses both.
    showTab(0);

    // Delayed to the next pass of the event loop so that the screen is built first. With the
    // screen as context object, the call is dropped if the screen is destroyed before that. No
    // session, or one without a store, gives an empty store id.
    QTimer::singleShot(0, this, [] {
        const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
        startCleanups(session ? session->storeId.value_or(QString()) : QString());
    });
}

// An index outside the tabs is ignored. The change goes through the tab bar, whose signal then
// calls showTab, so the bar and the page stay together.
void OpsConfigScreen::selectTab(int index) {
    if (index >= 0 && index < m_tabs->count()) m_tabs->setCurrentIndex(index);
}

// Replaces the page instead of keeping it, so scroll position and other state of a tab are lost on
// a switch. Any index other than 1 or 2 gives the list.
void OpsConfigScreen::showTab(int index) {
    if (m_page) {
        // The old page is hidden at once so it takes no room beside the new one, but deleted later
        // because a signal from inside it may still be on the stack.
        m_page->hide();
        m_page->deleteLater();
    }
    m_tabIndex = index;
    if (index == 1)
        m_page = new PresetsTab(this, m_host);
    else if (index == 2)
        m_page = new PermissionTab(this, m_host);
    else
        m_page = new TemplateListTab(this, m_host);
    m_hostLayout->addWidget(m_page);
    // The add button belongs to the list tab only. The dock is updated after the visibility has
    // changed, so it works with the new state.
    m_add->setVisible(index == 0);
    placeAdd();
}

void OpsConfigScreen::placeAdd() {
    if (FloatingActionDock *dock = FloatingActionDock::of(m_add)) dock->update();
}

// One key per store, for example "ops_photo_cleanup@s1", so a switch to another store on the same
// day still gets its own run.
QString OpsConfigScreen::cleanupKey(const QString &storeId) { return QStringLiteral("ops_photo_cleanup@") + storeId; }

// Compares the stored day with today as text and stops when they match. The day is written before
// the clean-ups start, so one that fails is not tried again until the next day.
QCoro::Task<> OpsConfigScreen::startCleanups(QString storeId) {
    const QString today = OpsClock::dateText(OpsClock::today());
    try {
        platform::Prefs *prefs = co_await platform::Prefs::instance();
        if (prefs->getString(cleanupKey(storeId)) == today) co_return;
        co_await prefs->setString(cleanupKey(storeId), today);
    } catch (...) {
        // Without the preference the clean-ups still run (they are only limited, never needed).
        qInfo().noquote() << "[OpsConfig] cleanup day: " + platform::errorText(std::current_exception());
    }
    // Neither clean-up is awaited, so their outcome is not known here. The proof photos are
    // handled without a store, whereas the Drive photos need a store id.
    opsRepository()->cleanupOldProofPhotos();
    if (!storeId.isEmpty()) DriveService::cleanupOldDrivePhotos(storeId);
}

// This and the next three methods start a coroutine and return at once; nobody awaits the task.
// They pass a guarded pointer, so the coroutine can notice that the screen has gone.
void OpsConfigScreen::_openForm(std::optional<OpsTaskTemplateModel> tmpl) {
    openForm(QPointer<OpsConfigScreen>(this), std::move(tmpl));
}

void OpsConfigScreen::_delete(const OpsTaskTemplateModel &tmpl) { deleteOne(QPointer<OpsConfigScreen>(this), tmpl); }

void OpsConfigScreen::_deleteAll() { deleteAll(QPointer<OpsConfigScreen>(this)); }

void OpsConfigScreen::_seedRole(const QString &packName, QPointer<BusyButton> button) {
    seed(QPointer<OpsConfigScreen>(this), packName, std::move(button));
}

QCoro::Task<> OpsConfigScreen::openForm(QPointer<OpsConfigScreen> self, std::optional<OpsTaskTemplateModel> tmpl) {
    if (!self) co_return;
    // The save callback captures nothing of the screen, so the form can finish a save without it.
    // With no template the form starts a new one.
    auto *form =
        new TemplateFormSheet(std::move(tmpl), [](OpsTaskTemplateModel m) { return saveTemplate(std::move(m)); });
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = true;
    co_await platform::ui::showBottomSheet(self, form, options);
}

// Holds its own copy of the template, because the reference comes from a button on a card that a
// redraw can destroy while the dialog is open.
QCoro::Task<> OpsConfigScreen::deleteOne(QPointer<OpsConfigScreen> self, OpsTaskTemplateModel tmpl) {
    if (!self) co_return;
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    const QString message =
        QStringLiteral("Xoá \"") + tmpl.title + QStringLiteral("\"?\nNhật ký cũ sẽ không bị ảnh hưởng.");
    const bool yes =
        co_await platform::ui::confirm(self, QStringLiteral("Xoá công việc?"), message, QStringLiteral("Xoá"), options);
    if (!yes) co_return;
    // Once confirmed, the delete and the reload run whether or not the screen still exists; only
    // the message about a failure needs it.
    try {
        const std::shared_ptr<OpsRepository> repo = opsRepository();
        co_await repo->deleteTemplate(tmpl.id);
        reloadTemplates();
    } catch (...) {
        if (self) Snack::error(self, errorMessage(std::current_exception()));
    }
}

QCoro::Task<> OpsConfigScreen::deleteAll(QPointer<OpsConfigScreen> self) {
    if (!self) co_return;
    platform::ui::ConfirmOptions options;
    options.destructive = true;
    const bool yes = co_await platform::ui::confirm(
        self, QStringLiteral("Xoá toàn bộ?"),
        QStringLiteral("Toàn bộ mẫu công việc sẽ bị xoá.\nHành động này không thể hoàn tác."),
        QStringLiteral("Xoá tất cả"), options);
    if (!yes) co_return;
    try {
        const std::shared_ptr<OpsRepository> repo = opsRepository();
        co_await repo->deleteAllTemplates();
        reloadTemplates();
    } catch (...) {
        if (self) Snack::error(self, errorMessage(std::current_exception()));
        // Leaves here after a failure, so that the message below is not shown on top of the error.
        co_return;
    }
    // Only once the write has been made.
    if (self) Snack::error(self, QStringLiteral("Đã xoá toàn bộ mẫu công việc"));
}

// Reports the number of templates the repository says it wrote, then releases the button. The pack
// name is a copy, since the wait outlasts the click that supplied it.
QCoro::Task<> OpsConfigScreen::seed(QPointer<OpsConfigScreen> self, QString packName, QPointer<BusyButton> button) {
    try {
        const std::shared_ptr<OpsRepository> repo = opsRepository();
        const int written = co_await repo->seedTarqByRole(packName);
        reloadTemplates();
        if (self)
            Snack::info(self, QStringLiteral("Nạp ") + QString::number(written) + QStringLiteral(" việc cho \"") +
                                  packName + QStringLiteral("\" thành công"));
    } catch (...) {
        if (self) Snack::error(self, errorMessage(std::current_exception()));
    }
    // Placed after the try block so that success and failure both free the button. The pointer is
    // null when a tab switch has destroyed the page in the meantime.
    if (button) button->setBusy(false);
}

} // namespace app::ops

#include "moc_OpsConfigScreen.cpp"
