/*
 * Builds the home page and keeps it in step with the providers it follows. Values come in through
 * the callbacks set up in the constructor, which keep the last good ones in the m_last members and
 * call render(), or renderFigures() when only numbers changed. render() decides between the state
 * page and the content and hands the allowed modules to the section. Taps come back as routes to
 * _navigateTo(), which asks the attendance gate before it pushes a page or switches the tab.
 * followSession() ties the permission listener and the roles channel to the current store and
 * role. Work that outlives a call holds the screen by QPointer and checks it after waiting.
 */
#include "modules/dashboard/screens/DashboardScreen.h"

#include "core/modules/ModuleRegistry.h"
#include "core/providers/DashboardProviders.h"
#include "core/providers/FiguresSignal.h"
#include "core/providers/PermsVersionProvider.h"
#include "core/providers/SessionProvider.h"
#include "core/providers/SharedCells.h"
#include "core/services/UserAuthService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/NameText.h"
#include "main/shell/NavProviders.h"
#include "main/shell/NavTabs.h"
#include "modules/dashboard/rules/DashboardRules.h"
#include "modules/dashboard/screens/ModuleSection.h"
#include "modules/dashboard/widgets/DashboardHeader.h"
#include "modules/kho/providers/KhoProviders.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/backend/RepositoryBase.h"
#include "platform/errors/AppError.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "screens/store_picker/StoreSheets.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/PlaceholderScreen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace app::dashboard {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

QLabel *sheetLabel(const QString &text, int px, QFont::Weight weight, QRgb color, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setFont(outfitFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(color)));
    return l;
}

// The bell's sheet: the first eight low-stock items with what is left of each.
class LowStockSheet : public QFrame {
public:
    LowStockSheet(const QList<StockItem> &items, QWidget *parent = nullptr) : QFrame(parent) {
        setObjectName(QStringLiteral("lowStockSheet"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(20, 12, 20, 24);
        col->setSpacing(10);
        col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
        // The title counts the whole list while the loop below stops at eight rows: with 11 items
        // it says 11 and shows 8.
        QLabel *title = sheetLabel(QStringLiteral("⚠️ Hàng sắp hết (") + QString::number(items.size()) +
                                       QStringLiteral(" mặt hàng)"),
                                   17, QFont::Bold, AppColors::deepNavy, this);
        title->setObjectName(QStringLiteral("sheetTitle"));
        col->addWidget(title);
        for (int i = 0; i < items.size() && i < 8; ++i) {
            auto *row = new QWidget(this);
            row->setObjectName(QStringLiteral("lowStockSheetRow"));
            const QString left = remainingLabel(items[i].stockQty, items[i].unit);
            // The row carries its full text as a property, so it can be read from the row without
            // going through its two labels.
            row->setProperty("line", items[i].name + QStringLiteral(" — ") + left);
            auto *l = new QHBoxLayout(row);
            l->setContentsMargins(0, 4, 0, 4);
            l->addWidget(sheetLabel(items[i].name, 14, QFont::Medium, AppColors::ink, row), 1);
            l->addWidget(sheetLabel(left, 13, QFont::Bold, AppColors::dashboard::lowStock, row));
            col->addWidget(row);
        }
    }
};

// The smooth entrance of a pushed module page, drawn over the navigator: the screen as it was, and over it a
// picture of the new page fading in (ease-out) while it rises from 6 % of its height and grows from 0.96
// (ease-out-cubic). The page itself is in place underneath; the picture goes when the entrance ends.
class PageEntrance : public QWidget {
public:
    static constexpr int kMs = 300;

    PageEntrance(QWidget *navigator, QPixmap below, QPixmap page)
        : QWidget(navigator), m_below(std::move(below)), m_page(std::move(page)) {
        setObjectName(QStringLiteral("pageEntrance"));
        // Clicks pass through the picture to the real page, which already takes input while the
        // entrance is running.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(navigator->rect());
        // The navigator's own children were there first, so the picture has to be raised above
        // them; a child added to a visible parent also stays hidden until it is shown.
        raise();
        show();
        // The tween is linear, so m_t is plain progress from 0 to 1; paintEvent() bends it with
        // one curve for the fade and another for the movement.
        auto *anim = platform::ui::anim::tween(this, 0, 1, kMs, QEasingCurve::Linear, [this](qreal t) {
            m_t = t;
            update();
        });
        // The picture ends itself and no one keeps a pointer to it; deleteLater waits until the
        // finished signal has returned.
        QObject::connect(anim, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(0, 0, m_below);
        // Halfway, at m_t = 0.5, fade is 0.75 and move is 0.875: the page is drawn at 75 %
        // opacity, at scale 0.995 and 0.75 % of the height below its final place.
        const qreal fade = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(m_t);
        const qreal move = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_t);
        // Set only after the lower picture is drawn, so the old screen stays solid and the new
        // page alone fades.
        p.setOpacity(fade);
        const QPointF centre = QRectF(rect()).center();
        const qreal scale = 0.96 + 0.04 * move;
        // The origin goes to the centre, the scale is applied there and the origin goes back, so
        // the page grows about its middle and not from the top left corner.
        p.translate(centre.x(), centre.y() + (1 - move) * 0.06 * height());
        p.scale(scale, scale);
        p.translate(-centre);
        p.drawPixmap(0, 0, m_page);
    }

private:
    QPixmap m_below;
    QPixmap m_page;
    qreal m_t = 0;
};

} // namespace

QDateTime DashboardScreen::now() { return DashboardRepository::now(); }

// The widgets are built before any provider is followed, because followSession() renders at once
// and render() touches the stack, the header, the section and the cards.
DashboardScreen::DashboardScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardScreen"));
    // A QWidget subclass paints the background of its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#dashboardScreen { background: %1; }").arg(AppColors::css(AppColors::cream)));
    m_root = new QHBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_stack = new QStackedWidget(this);
    m_root->addWidget(m_stack, 1);

    // Page 0 of the stack holds the spinner and the error text together. render() picks one by
    // hiding the spinner or clearing the text, and stateText() and showsSpinner() rely on this
    // index.
    auto *statePage = new QWidget(m_stack);
    auto *stateCol = new QVBoxLayout(statePage);
    m_spinner = new BusyRing(AppColors::color(AppColors::navy), 28, statePage);
    stateCol->addStretch(1);
    stateCol->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_stateText = new QLabel(statePage);
    m_stateText->setWordWrap(true);
    m_stateText->setAlignment(Qt::AlignCenter);
    m_stateText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::red)));
    stateCol->addWidget(m_stateText);
    stateCol->addStretch(1);
    m_stack->addWidget(statePage);

    // Page 1 of the stack. The content is resized with the viewport and has no horizontal scroll
    // bar, so it is the module grid that has to adapt to the width.
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    content->setStyleSheet(
        QStringLiteral("#dashboardContent { background: %1; }").arg(AppColors::css(AppColors::cream)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 24);
    col->setSpacing(16);
    m_header = new DashboardHeader(content);
    col->addWidget(m_header);
    // The outer column has no side margins, so the header reaches both edges; this inner one sets
    // the section and the cards 16 in.
    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 16, 0);
    body->setSpacing(16);
    m_section = new ModuleSection(content);
    body->addWidget(m_section);
    m_today = new TodayCard(content);
    body->addWidget(m_today);
    m_lowCard = new LowStockCard(content);
    body->addWidget(m_lowCard);
    col->addLayout(body);
    col->addStretch(1);
    m_scroll->setWidget(content);
    m_stack->addWidget(m_scroll);

    connect(m_header, &DashboardHeader::bellTapped, this, &DashboardScreen::showLowStock);
    connect(m_header, &DashboardHeader::avatarTapped, this,
            [] { ProviderContainer::instance().set(navTabProvider, NavTabs::kSettings); });
    connect(m_header, &DashboardHeader::createStoreRequested, this, [this] { showCreateStoreSheet(this); });
    connect(m_section, &ModuleSection::openRoute, this, &DashboardScreen::_navigateTo);
    // This can arrive in the middle of render(): ModuleSection::update() emits it when the right
    // to edit is lost, and render() then runs again inside itself. That ends after one round,
    // because the section clears its edit mode before it emits. m_editing is set first since
    // renderFigures() hides the cards by it.
    connect(m_section, &ModuleSection::editModeChanged, this, [this](bool editing) {
        m_editing = editing;
        // Leaving the edit merges the catalogue again (removed modules that are still active come back).
        render();
    });

    auto &c = ProviderContainer::instance();
    // The direct call after listen() sets the permission key for the session that is already
    // there, so the first render() knows which role list applies.
    c.listen(this, sessionProvider, [this](const auto &) { followSession(); });
    followSession();
    // The callbacks ignore the value they are given. render() reads what it needs from the
    // container, so one run works with the current values whichever provider changed.
    c.watch(this, allModulesProvider, [this](const auto &) { render(); });
    c.watch(this, shopNameProvider, [this](const auto &) { render(); });
    c.watch(this, hasStoreProvider, [this](const auto &) { render(); });
    c.watch(this, openShiftCCProvider, [this](const auto &) { render(); });
    // Today's figures: the last value stays while they read again or after a failure; a new day or store starts
    // empty (the cells drop their value then).
    c.watch(this, todayStatsProvider, [this](const AsyncValue<DashboardStats> &v) {
        // A reload that still carries a value takes the first branch, so the reset is reached only
        // when loading has nothing to show. A failure without a value reaches neither branch and
        // leaves the last figures in place.
        if (const DashboardStats *s = v.valueOrNull())
            m_lastStats = *s;
        else if (v.isLoading())
            m_lastStats.reset();
        render();
    });
    c.watch(this, todayVoidStatsProvider, [this](const AsyncValue<VoidStats> &v) {
        // The same three cases as for the stats. The void count appears only among the figures, so
        // the header title and the module grid need no redraw.
        if (const VoidStats *s = v.valueOrNull())
            m_lastVoids = *s;
        else if (v.isLoading())
            m_lastVoids.reset();
        renderFigures();
    });
    c.watch(this, lowStockKhoProvider, [this](const AsyncValue<QList<StockItem>> &v) {
        // This copy is kept through loading and failure alike and serves the bell, its sheet,
        // today's card and the right panel; the low-stock card goes by the provider itself.
        if (const QList<StockItem> *list = v.valueOrNull()) m_lastLowStock = *list;
        renderFigures();
    });
    // Adds the right panel at once if the page is already wide enough; later changes come through
    // resizeEvent().
    updateLayout();

    // After the first frame: the member's row of this store, then the roles feed.
    QPointer<DashboardScreen> self(this);
    // A zero timer fires once control is back in the event loop, when the constructor has long
    // returned. Until then m_started keeps followSession() from opening the roles feed; a session
    // that changes in between is not lost, as the subscription reads the session itself.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->m_started = true;
        _silentRoleRefresh(self);
        self->_subscribeStoreRolesRealtime();
    });
}

// The channel is told to stop and is not just dropped. Its callback holds a QPointer, so an update
// that still arrives finds no screen and does nothing.
DashboardScreen::~DashboardScreen() { unsubscribeRoles(); }

// The shell keeps the page while other tabs are shown: shown again, today's figures read again (the first showing
// reads them anyway).
void DashboardScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored, and do not count as a showing. std::exchange sets the flag and returns its former
    // value, so the first real showing stops here and later ones go on. The test order matters: a
    // spontaneous event must not set the flag.
    if (event->spontaneous() || !std::exchange(m_shownBefore, true)) return;
    ProviderContainer::instance().notifier(figuresSignalProvider).raise({.sales = true});
}

QString DashboardScreen::stateText() const { return m_stack->currentIndex() == 0 ? m_stateText->text() : QString(); }

// isHidden() tells whether the spinner itself was hidden, so the answer also holds while the
// window is not on screen, where isVisible() would be false.
bool DashboardScreen::showsSpinner() const { return m_stack->currentIndex() == 0 && !m_spinner->isHidden(); }

// Brings everything bound to the session in line with it, then redraws. Both keys are compared
// first, so a session update that changes neither leaves the listener and the channel running.
void DashboardScreen::followSession() {
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    std::optional<StoreRoleKey> key;
    // Both dereferences rest on usesRoleModules() being true only for a session that has a store
    // id.
    if (usesRoleModules(session)) key = StoreRoleKey{*session->storeId, session->role};
    if (key != m_permsKey) watchPermissions(key);
    // The roles feed belongs to the store, role and owner flag it was opened for.
    if (m_started) {
        // Without a session the key stays empty, which differs from the key of an open feed, so
        // signing out also leads to _subscribeStoreRolesRealtime(), which closes the channel and
        // opens none.
        std::optional<RolesFeedKey> feed;
        if (session) feed = RolesFeedKey{session->storeId.value_or(QString()), session->role, session->isOwner};
        if (feed != m_rolesKey) _subscribeStoreRolesRealtime();
    }
    render();
}

void DashboardScreen::watchPermissions(const std::optional<StoreRoleKey> &key) {
    // The old subscription goes before the new key is set, so one role list at most is followed.
    // With no key nothing is followed and render() leaves m_allowed empty. The redraw is left to
    // followSession().
    m_permsSub.reset();
    m_permsKey = key;
    if (!key) return;
    QPointer<DashboardScreen> self(this);
    m_permsSub = ProviderContainer::instance().listen(_staffPermsProvider(*key), [self](const auto &) {
        if (self) self->render();
    });
}

// Draws the whole page from the container's present values and may be called by any watcher at any
// time. It leaves early for an error or for loading; the allowed modules are worked out before
// those exits, so allowedModules() is current even when no content shows.
void DashboardScreen::render() {
    auto &c = ProviderContainer::instance();
    const std::optional<SessionData> session = c.read(sessionProvider);

    // Allowed modules: the role's list, or its fallback while it loads or failed; "tarq_ops" always.
    m_allowed.reset();
    if (m_permsKey) {
        const AsyncValue<QStringList> perms = c.read(_staffPermsProvider(*m_permsKey));
        // The error is asked about first: a failed read goes to the role's fallback list even if
        // it still holds an earlier one.
        const QStringList *list = perms.hasError() ? nullptr : perms.valueOrNull();
        m_allowed = withOps(list ? *list : fallbackModules(m_permsKey->role), session);
    }

    const AsyncValue<QList<ModuleConfig>> catalog = c.read(allModulesProvider);
    // An error counts only once no new read is running; during a retry the code goes on to the
    // kept catalogue or the spinner. A settled error takes over the page even when a catalogue is
    // kept.
    if (catalog.hasError() && !catalog.isLoading()) {
        m_spinner->hide();
        m_stateText->setText(QStringLiteral("Lỗi: ") + catalog.errorText());
        m_stack->setCurrentIndex(0);
        return;
    }
    // While the catalogue reads again for the same store, the last one stays on view.
    const QString store = session ? session->storeId.value_or(QString()) : QString();
    // With the catalogue of store A kept, a reload for A leaves it on view, while a switch to
    // store B that has no value yet drops it, and the spinner shows.
    if (const QList<ModuleConfig> *fresh = catalog.valueOrNull()) {
        m_lastCatalog = *fresh;
        m_lastCatalogStore = store;
    } else if (m_lastCatalog && m_lastCatalogStore != store) {
        m_lastCatalog.reset();
    }
    // Points into m_lastCatalog, so it holds only until that member is next set. It is last used
    // to build the argument for m_section->update(), before that call can bring render() round
    // again.
    const QList<ModuleConfig> *modules = m_lastCatalog ? &*m_lastCatalog : nullptr;
    if (!modules) {
        // Both halves of the state page are set, because an earlier error leaves the spinner
        // hidden and its text in place.
        m_spinner->show();
        m_stateText->clear();
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);

    const AsyncValue<QString> shop = c.read(shopNameProvider);
    // The fixed name stands in both after a failed read and while there is no value yet.
    const QString shopName = shop.hasError() ? QStringLiteral("Velico") : shop.valueOr(QStringLiteral("Velico"));
    m_header->setTitle(headerTitle(session, shopName), headerPill(session), dateLine(now().date()));
    m_header->setHasStore(c.read(hasStoreProvider));

    const std::optional<QString> role = session ? std::optional<QString>(session->role) : std::nullopt;
    // Editing is the reverse of usesRoleModules(): whoever gets modules from a role's list cannot
    // change them.
    m_section->update(visibleModules(*modules, m_allowed), role, !usesRoleModules(session));
    renderFigures();
}

// Redraws the numbers alone, mostly from the kept copies, so it can follow a change of voids or
// stock without touching the module grid.
void DashboardScreen::renderFigures() {
    const QList<StockItem> low = m_lastLowStock.value_or(QList<StockItem>());
    m_header->setLowStockCount(int(low.size()));
    TodayFigures figures;
    if (m_lastStats) {
        figures.revenue = m_lastStats->revenue;
        figures.orderCount = m_lastStats->orderCount;
        figures.uniqueCustomers = m_lastStats->uniqueCustomers;
        figures.avgPerOrder = m_lastStats->avgPerOrder;
    }
    if (m_lastVoids) figures.voidCount = m_lastVoids->count;
    m_header->setFigures(figures.revenue, figures.orderCount, figures.uniqueCustomers);
    const QString time = now().toString(QStringLiteral("HH:mm"));
    // A spinner only while the first figures of the day load; a failure before any shows zeros.
    const AsyncValue<DashboardStats> stats = ProviderContainer::instance().read(todayStatsProvider);
    if (!m_lastStats && stats.isLoading())
        m_today->showLoading(time);
    else
        m_today->showFigures(figures, int(low.size()), time);
    m_today->setVisible(!m_editing);
    // The card goes by the provider's present state and not by the kept list: after a failed read,
    // or before a value, it is hidden while the bell still counts the last list.
    const AsyncValue<QList<StockItem>> current = ProviderContainer::instance().read(lowStockKhoProvider);
    const QList<StockItem> *loaded = current.hasError() ? nullptr : current.valueOrNull();
    m_lowCard->setItems(loaded ? *loaded : QList<StockItem>());
    m_lowCard->setVisible(!m_editing && loaded && !loaded->isEmpty());
    // The panel exists only in the wide layout, and this QPointer is null otherwise.
    if (m_panel) {
        m_panel->setFigures(figures);
        m_panel->setLowStock(low);
    }
}

void DashboardScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

void DashboardScreen::updateLayout() {
    // The limit itself is still narrow: at 700 there is no panel, at 701 there is one.
    const bool wide = width() > kWideAbove;
    // isWide() is read from m_panel, so the panel itself is the state; resizing without crossing
    // the limit stops here and does not rebuild it.
    if (wide == isWide()) return;
    if (wide) {
        m_panel = new DashboardRightPanel(this);
        m_root->addWidget(m_panel);
        // A new panel has no figures yet and would stay blank until some provider changed.
        renderFigures();
    } else {
        // The panel is taken out and m_panel cleared at once, so isWide() and renderFigures() no
        // longer count on it, while the deletion waits until the current event is done.
        m_root->removeWidget(m_panel);
        m_panel->deleteLater();
        m_panel = nullptr;
    }
}

void DashboardScreen::showLowStock() {
    // Uses the same kept list as the bell's count, so the sheet agrees with the number that was
    // tapped.
    const QList<StockItem> items = m_lastLowStock.value_or(QList<StockItem>());
    if (items.isEmpty()) {
        Snack::success(this, QStringLiteral("✅ Kho ổn định, không có hàng sắp hết"),
                       platform::ui::SnackDuration::Short);
        return;
    }
    platform::ui::showBottomSheet(this, new LowStockSheet(items));
}

// ---- navigation

void DashboardScreen::_navigateTo(const QString &route) {
    auto &c = ProviderContainer::instance();
    if (gateCoversRoute(c.read(sessionProvider), route)) {
        const AsyncValue<OpenShift> shift = c.read(openShiftCCProvider);
        if (shift.isLoading()) {
            Snack::show(this, QStringLiteral("Đang kiểm tra ca làm việc, vui lòng thử lại sau giây lát..."),
                        {.durationMs = kGateLoadingMs});
            return;
        }
        const OpenShift *open = shift.hasError() ? nullptr : shift.valueOrNull();
        // Two levels can be empty: there may be no value, after a failure for instance, or a value
        // that says no shift is open. Both count as not clocked in and lead to the dialog.
        if (!open || !open->has_value()) {
            showAttendanceDialog();
            return;
        }
    }
    if (route == QLatin1String("/bill_printer") || route == QLatin1String("/tarq_ops")) {
        const auto &routes = ModuleRegistry::instance().routes();
        const auto builder = routes.value(route);
        // A route that is not registered gives an empty builder, and a builder may return null;
        // either way the placeholder takes the page's place.
        QWidget *page = builder ? builder(platform::ui::RouteSettings{route, {}}) : nullptr;
        if (!page)
            page = new PlaceholderScreen(route == QLatin1String("/tarq_ops") ? QStringLiteral("Vận Hành")
                                                                             : QStringLiteral("In Hoá Đơn"));
        pushPage(page);
        return;
    }
    if (const std::optional<int> tab = tabForRoute(route)) c.set(navTabProvider, *tab);
}

// Takes over the page: it goes to the outermost navigator, or else the nearest, and is deleted
// here if there is neither.
void DashboardScreen::pushPage(QWidget *page) {
    platform::ui::Navigator *nav = platform::ui::Navigator::rootOf(this);
    if (!nav) nav = platform::ui::Navigator::of(this);
    if (!nav) {
        delete page;
        return;
    }
    const bool animate = !platform::ui::Motion::instant() && nav->isVisible();
    // The old screen has to be pictured before the push, because afterwards the navigator already
    // holds the new page.
    const QPixmap below = animate ? nav->grab() : QPixmap();
    nav->push(page, platform::ui::RouteSettings{page->objectName(), {}});
    // The page is pictured after the push, once it has its place in the navigator. The entrance
    // deletes itself, so its pointer is not kept.
    if (animate) new PageEntrance(nav, below, page->grab());
}

void DashboardScreen::showAttendanceDialog() {
    auto *dialog = new platform::ui::AlertDialog(
        QStringLiteral("Yêu cầu chấm công"),
        QStringLiteral("Tính năng này tạm khóa vì bạn chưa vào ca làm việc.\n\nVui lòng thực hiện chấm công để mở "
                       "khóa các module của quán."));
    dialog->setObjectName(QStringLiteral("attendanceDialog"));
    dialog->addAction(QStringLiteral("Đóng"), std::any(false));
    dialog->addAction(QStringLiteral("Đi chấm công"), std::any(true), platform::ui::AlertDialog::Primary);
    QPointer<DashboardScreen> self(this);
    // The coroutine gets its state as parameters and captures nothing: the lambda object is gone
    // when this method returns, while parameters live on in the coroutine's frame until the dialog
    // is answered.
    auto run = [](QPointer<DashboardScreen> self, QWidget *dialog) -> QCoro::Task<> {
        const std::any answer = co_await platform::ui::showDialog(self, dialog, {.barrierDismissible = true});
        // An answer that holds no bool counts as a refusal. The route goes through _navigateTo()
        // again, so gateCoversRoute() has to leave it open, or the dialog would only return.
        if (self && platform::ui::resultAs<bool>(answer).value_or(false))
            self->_navigateTo(QStringLiteral("/chamcong"));
    };
    run(self, dialog);
}

// ---- role refresh and roles feed

QCoro::Task<> DashboardScreen::_silentRoleRefresh(QPointer<DashboardScreen> self) {
    try {
        const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
        if (!session || !session->storeId) co_return;
        const std::optional<StoreMembership> membership =
            co_await UserAuthService::fetchStoreMembership(session->userId, *session->storeId);
        if (!self || !membership) co_return;
        // The session may have moved on while the row was read.
        const std::optional<SessionData> current = ProviderContainer::instance().read(sessionProvider);
        if (!current || current->storeId != session->storeId || current->userId != session->userId) co_return;
        if (membership->role == current->role && membership->isOwner == current->isOwner) co_return;
        qInfo().noquote() << "[Dashboard] Role changed: " + current->role + " → " + membership->role;
        // The session is updated first; its change reaches followSession(), which renews the
        // permissions and the feed for the new role. selectStore() then gets the same row.
        co_await ProviderContainer::instance().notifier(sessionProvider).updateStore(*membership);
        co_await UserAuthService::selectStore(*membership);
    } catch (const std::exception &e) {
        // A failure is only logged, and the page goes on with the role the session holds.
        qInfo().noquote() << "[Dashboard] _silentRoleRefresh error: " + platform::errorText(e);
    }
}

// May be called with no channel open; both the destructor and each new subscription begin with it.
void DashboardScreen::unsubscribeRoles() {
    if (m_rolesChannel) m_rolesChannel->unsubscribe();
    m_rolesChannel.reset();
    m_rolesChannelName.clear();
}

// Closes the old feed before anything else, so one channel at most is open. The key is recorded
// even when no channel follows, as for an owner or a session without a store, so followSession()
// does not come back here until store, role or owner flag changes.
void DashboardScreen::_subscribeStoreRolesRealtime() {
    unsubscribeRoles();
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    m_rolesKey.reset();
    if (session) m_rolesKey = RolesFeedKey{session->storeId.value_or(QString()), session->role, session->isOwner};
    if (!session || session->isOwner || !session->storeId || session->storeId->isEmpty()) return;
    const QString storeId = *session->storeId;
    try {
        using namespace platform::backend;
        auto channel = sb().channel(QStringLiteral("dashboard_roles_") + storeId);
        QPointer<DashboardScreen> self(this);
        // The handler is attached before subscribe(), so it is in place when the first change
        // comes in.
        channel->onPostgresChanges({.event = QStringLiteral("UPDATE"),
                                    .table = QStringLiteral("store_roles"),
                                    .filter = QStringLiteral("store_id=eq.") + storeId},
                                   [self](const PostgresChange &change) {
                                       if (self) self->handleRolesUpdate(change);
                                   });
        // Kept before subscribe() is called; if that throws, the handler below clears the channel
        // and its name together, so rolesChannelName() does not name a dead feed.
        m_rolesChannel = channel;
        m_rolesChannelName = QStringLiteral("dashboard_roles_") + storeId;
        channel->subscribe();
        qInfo().noquote() << "[Dashboard] Subscribed to store_roles realtime for store: " + storeId;
    } catch (const std::exception &e) {
        qInfo().noquote() << "[Dashboard] subscribe error: " + platform::errorText(e);
        m_rolesChannel.reset();
        m_rolesChannelName.clear();
    }
}

// Decides whether a changed role row concerns this member. Case and outer spaces do not count: a
// row named " Staff " matches the session's "staff", while "manager" is passed over.
void DashboardScreen::handleRolesUpdate(const platform::backend::PostgresChange &change) {
    const auto it = change.record.find("name");
    const bool present = it != change.record.end() && it->is_string();
    const QString name =
        present ? nameKey(QString::fromStdString(it->get<std::string>())).trimmed().toLower() : QString();
    // Compared with the session's role now, not the one the feed was opened with.
    const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
    const QString mine = session ? nameKey(session->role).trimmed().toLower() : QString();
    qInfo().noquote() << "[Dashboard] store_roles updated: " + (present ? name : QStringLiteral("null")) +
                             " (mine: " + mine + ")";
    // A row without a readable name cannot be ruled out, so it counts as a change to the member's
    // own role.
    if (present && name != mine) return;
    // The row's content is not used as the new module list; the update only moves the version on.
    ProviderContainer::instance().notifier(permsVersionProvider).bump();
}

} // namespace app::dashboard

#include "moc_DashboardScreen.cpp"
