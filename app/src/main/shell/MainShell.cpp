#include "main/shell/MainShell.h"

#include "core/modules/ModuleRegistry.h"
#include "core/providers/SessionProvider.h"
#include "core/services/EventBridgeService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/Responsive.h"
#include "shared/widgets/PlaceholderScreen.h"
#include "main/shell/NavAccess.h"
#include "main/shell/NavTabs.h"
#include "main/shell/RoleWatcher.h"
#include "main/shell/StoreConfigWatch.h"
#include "main/shell/StoreFiguresWatch.h"
#include "main/shell/ShellNavigation.h"
#include "core/providers/StoreRolesProvider.h"
#include "main/shell/SlotPickerSheet.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Motion.h"
#include "platform/ui/NoticeBand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace app {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// A page's place in the stack: a page that needs more height than the window gives scrolls instead of being
// squeezed (texts cut, its last controls off the window); a page that fits fills the place as it always did. A page
// always takes the place's width (pages lay themselves out by their width).
class PageHost : public QScrollArea {
public:
    PageHost(QWidget *page, QWidget *parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("pageHost"));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        const bool fills = page->autoFillBackground();
        setWidget(page);
        page->setAutoFillBackground(fills);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        fit();
    }
    bool viewportEvent(QEvent *event) override {
        const bool done = QScrollArea::viewportEvent(event);
        if (event->type() == QEvent::Resize) fit();
        return done;
    }
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // The viewport's width, and its height or the page's minimum height if that is more. A scroll bar coming or
    // going changes the viewport once more: a few rounds settle it.
    void fit() {
        if (m_fitting) return;
        m_fitting = true;
        for (int round = 0; round < 3; ++round) {
            QWidget *page = widget();
            if (!page) break;
            const int minHeight = qMax(page->minimumSizeHint().height(), page->minimumHeight());
            const QSize size(viewport()->width(), qMax(viewport()->height(), minHeight));
            if (page->size() == size) break;
            page->resize(size);
        }
        m_fitting = false;
    }

    bool m_fitting = false;
};

QWidget *hostOf(QWidget *page) {
    QWidget *viewport = page->parentWidget();
    auto *host = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    return host && host->widget() == page ? host : page;
}

} // namespace

QWidget *MainShell::buildPage(int tab) {
    if (const auto builder = ModuleRegistry::instance().page(tab)) return builder();
    return new PlaceholderScreen(NavTabs::tab(tab).label);
}

int &MainShell::updateCheckDelayMs() {
    static int ms = 2000;
    return ms;
}

MainShell::MainShell(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainShell"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    m_bodyHost = new QWidget(this);
    m_bodyHost->setObjectName(QStringLiteral("shellBody"));
    m_bodyLayout = new QStackedLayout(m_bodyHost);
    m_stack = new QStackedWidget(m_bodyHost);
    m_stack->setObjectName(QStringLiteral("shellPages"));
    m_bodyLayout->addWidget(m_stack);
    m_gate = buildGate();
    m_gate->setParent(m_bodyHost);
    m_bodyLayout->addWidget(m_gate);
    m_roleWatcher = new RoleWatcher(this);
    m_storeConfigWatch = new StoreConfigWatch(this);
    m_figuresWatch = new StoreFiguresWatch(this);

    createPages();

    auto &c = ProviderContainer::instance();
    m_tab = c.read(navTabProvider);
    c.watch(this, sessionProvider, [this](const std::optional<SessionData> &s) {
        const bool scopeChanged = !m_session || !s || m_session->userId != s->userId ||
                                  m_session->storeId != s->storeId || m_session->isOwner != s->isOwner;
        m_session = s;
        rebuild();
        if (m_firstFrameDone && scopeChanged) {
            m_roleWatcher->start();
            m_storeConfigWatch->start();
            m_figuresWatch->start();
        }
    });
    c.watch(this, navTabProvider, [this](int tab) {
        m_tab = tab;
        rebuild();
    });
    c.watch(this, navSlotsProvider, [this](const AsyncValue<QList<int>> &v) {
        m_storedSlots = v.valueOr(NavSlotsNotifier::loadingSlots());
        rebuild();
    });
    c.watch(this, storeRolesProvider, [this](const AsyncValue<QList<StoreRole>> &v) {
        const std::optional<SessionData> now = ProviderContainer::instance().read(sessionProvider);
        const QString store = now ? now->storeId.value_or(QString()) : QString();
        // Read again for the same store (a role changed elsewhere): the tabs stay as they are until it answers.
        if (v.isLoading() && !v.hasValue() && store == m_rolesStore && !m_storeRoles.isEmpty()) return;
        // Loading or failed: no store roles (the fallback by canonical role applies).
        m_storeRoles = (v.hasValue() && !v.hasError()) ? v.value() : QList<StoreRole>{};
        m_rolesStore = store;
        rebuild();
    });
}

MainShell::~MainShell() {
    m_shiftSub.reset();
    if (m_roleWatcher) m_roleWatcher->stop();
    if (m_storeConfigWatch) m_storeConfigWatch->stop();
    if (m_figuresWatch) m_figuresWatch->stop();
}

QWidget *MainShell::page(int tab) const {
    if (tab < 0 || tab >= m_pages.size()) return nullptr;
    return m_pages[tab];
}

BottomBar *MainShell::bottomBar() const { return m_bottomBar.data(); }

platform::ui::NoticeBand *MainShell::noticeBand() const { return platform::ui::NoticeBand::of(window()); }
SideBar *MainShell::sideBar() const { return m_sideBar.data(); }

bool MainShell::gateShown() const { return m_bodyLayout->currentWidget() == m_gate; }

void MainShell::createPages() {
    ++m_pageBuilds;
    m_pages.clear();
    // A page's constructor reads cells, which may settle others and reach this shell again: the set being built
    // is neither built twice nor dropped half-made; the body is worked out again once it is complete.
    m_buildingPages = true;
    QList<QPointer<QWidget>> pages;
    for (int t = 0; t < NavTabs::kCount; ++t) {
        QWidget *p = buildPage(t);
        p->setObjectName(p->objectName().isEmpty() ? QStringLiteral("page%1").arg(t) : p->objectName());
        p->setProperty("shellTab", t);
        m_stack->addWidget(new PageHost(p, m_stack));
        pages << p;
    }
    m_pages = pages;
    m_buildingPages = false;
    m_stack->setCurrentIndex(qBound(0, m_tab, NavTabs::kCount - 1));
}

void MainShell::dropPages() {
    // A cell's change may reach the shell from inside one of its pages (a page's listener whose read settles
    // other cells, the open shift among them): that page's code is still running. The pages leave the stack at
    // once and are deleted from the event loop.
    for (const QPointer<QWidget> &p : std::as_const(m_pages)) {
        if (!p) continue;
        QWidget *host = hostOf(p);
        m_stack->removeWidget(host);
        host->hide();
        host->deleteLater();
    }
    m_pages.clear();
}

void MainShell::rebuild() {
    const QString raw = m_session ? m_session->role : QString();
    m_allowed = NavTabs::allowedTabs(m_session, m_storeRoles);
    m_slots = NavTabs::barSlots(m_allowed, m_storedSlots, m_session && m_session->isOwner, raw);

    // A member on a tab they may not open moves to the first slot, once the store's roles are known.
    if (!m_storeRoles.isEmpty() && !m_allowed.contains(m_tab) && !m_slots.isEmpty() && !m_correctionPending) {
        m_correctionPending = true;
        QPointer<MainShell> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            self->m_correctionPending = false;
            if (!self->m_storeRoles.isEmpty() && !self->m_allowed.contains(self->m_tab) && !self->m_slots.isEmpty())
                ProviderContainer::instance().set(navTabProvider, self->m_slots.first());
        });
    }
    updateNavigation();
    updateBody();
}

void MainShell::watchShift(bool needed) {
    if (!needed) {
        m_shiftSub.reset();
        m_hasShift = false;
        return;
    }
    if (m_shiftSub) return;
    QPointer<MainShell> self(this);
    m_subscribing = true;
    platform::Subscription sub = ProviderContainer::instance().listen(
        openShiftCCProvider,
        [self](const AsyncValue<OpenShift> &v) {
            if (!self) return;
            const bool has = !v.isLoading() && v.hasValue() && v.value().has_value();
            if (has == self->m_hasShift) return;
            self->m_hasShift = has;
            if (!self->m_subscribing) self->updateBody();
        },
        true);
    m_shiftSub.emplace(std::move(sub));
    m_subscribing = false;
}

void MainShell::updateBody() {
    const bool applies = NavTabs::gateApplies(m_session, m_tab);
    watchShift(applies);
    if (m_buildingPages) {
        m_bodyPending = true;
        return;
    }
    const bool gate = applies && !m_hasShift;
    if (gate) {
        if (!m_pages.isEmpty()) dropPages();
        m_bodyLayout->setCurrentWidget(m_gate);
        return;
    }
    if (m_pages.isEmpty()) {
        createPages();
        if (std::exchange(m_bodyPending, false)) {
            updateBody();
            return;
        }
    }
    const int index = qBound(0, m_tab, NavTabs::kCount - 1);
    if (m_stack->currentIndex() != index) m_stack->setCurrentIndex(index);
    m_bodyLayout->setCurrentWidget(m_stack);
}

void MainShell::updateNavigation() {
    m_wide = Responsive::isTablet(this);
    // The bars are built once per layout and tab list; a new current tab (or new slots) changes them in place, so
    // the side bar keeps its scroll position and the bottom bar animates its items.
    QList<int> key;
    key << (m_wide ? 1 : 0);
    if (m_wide) key += NavTabs::sorted(m_allowed);
    if (m_navBuilt && key == m_navKey) {
        if (m_sideBar) m_sideBar->setActiveTab(m_tab);
        if (m_bottomBar) m_bottomBar->setSlots(m_slots, m_tab);
        return;
    }
    m_navKey = key;
    m_navBuilt = true;

    // The old views may be inside their own event handler (a tap that switched the tab): retire them later.
    for (QWidget *old : {static_cast<QWidget *>(m_bottomBar.data()), static_cast<QWidget *>(m_sideBar.data()),
                         m_divider.data(), static_cast<QWidget *>(m_tamu.data()),
                         static_cast<QWidget *>(m_sideShadow.data())}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    m_bottomBar = nullptr;
    m_sideBar = nullptr;
    m_divider = nullptr;
    m_tamu = nullptr;
    m_sideShadow = nullptr;
    // Detach the body from the old arrangement.
    m_bodyHost->setParent(this);
    delete m_root;

    if (m_wide) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_root = row;
        m_sideBar = new SideBar(NavTabs::sorted(m_allowed), m_tab, this);
        connect(m_sideBar, &SideBar::tabSelected, this, &MainShell::_setTab);
        connect(m_sideBar, &SideBar::assistantTapped, this, &MainShell::_showTamuSheet);
        auto *divider = new QFrame(this);
        divider->setFixedWidth(1);
        divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::css(AppColors::paleLine)));
        m_divider = divider;
        divider->show();
        row->addWidget(m_sideBar);
        row->addWidget(divider);
        row->addWidget(m_bodyHost, 1);
        m_sideBar->show();
        m_sideShadow = new SideBarShadow(this);
        m_sideShadow->show();
        placeSideShadow();
    } else {
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        m_root = col;
        m_bottomBar = new BottomBar(m_slots, m_tab, this);
        connect(m_bottomBar, &BottomBar::tabSelected, this, &MainShell::_setTab);
        connect(m_bottomBar, &BottomBar::slotLongPressed, this, &MainShell::_showSlotPicker);
        col->addWidget(m_bodyHost, 1);
        col->addWidget(m_bottomBar);
        m_bottomBar->show();
        m_tamu = new TamuButton(this);
        connect(m_tamu, &TamuButton::tapped, this, &MainShell::_showTamuSheet);
        m_tamu->show();
        m_tamu->raise();
        placeTamuButton();
    }
    m_bodyHost->show();
}

void MainShell::placeTamuButton() {
    if (!m_tamu || !m_bottomBar) return;
    // Docked in the middle of the bar's top edge.
    const int barTop = height() - m_bottomBar->height() + 16;
    m_tamu->move((width() - m_tamu->width()) / 2, barTop - m_tamu->height() / 2 - 4);
    m_tamu->raise();
}

// The side bar's soft shadow falls on the page's left edge.
void MainShell::placeSideShadow() {
    if (!m_sideShadow) return;
    m_sideShadow->setGeometry(SideBar::kWidth + 1, 0, SideBarShadow::kWidth, height());
    m_sideShadow->raise();
}

void MainShell::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Hidden under a page, the shell may get its pending resize from inside Qt's preparation of another widget's
    // picture (a graphics effect on that page), with its updates switched off for the moment: bars made then would
    // keep their updates off and never paint. The navigation follows the width when the shell shows again.
    if (!isVisible()) {
        m_navStale = true;
    } else if (Responsive::isTablet(this) != m_wide) {
        updateNavigation();
    }
    placeTamuButton();
    placeSideShadow();
    QTimer::singleShot(0, this, [this] {
        placeTamuButton();
        placeSideShadow();
    });
}

void MainShell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), AppColors::color(AppColors::cream));
}

void MainShell::_setTab(int tab) {
    if (tab == m_tab) return;
    ProviderContainer::instance().set(navTabProvider, tab);
    // The new page fades in from 35 % (the rest of a 150-ms ease-out run).
    platform::ui::anim::fade(m_bodyHost, 0.35, 1.0, 98, QEasingCurve::OutCubic);
}

void MainShell::_showSlotPicker(int slotIndex) {
    auto *sheet = new SlotPickerSheet(slotIndex, m_allowed);
    platform::ui::SheetOptions options;
    options.transparentBackground = true;
    options.scrollControlled = true;
    platform::ui::showBottomSheet(this, sheet, options);
}

void MainShell::_showTamuSheet() {
    platform::ui::SheetOptions options;
    options.transparentBackground = true;
    platform::ui::showBottomSheet(this, new TamuComingSoonSheet, options);
}

QWidget *MainShell::buildGate() {
    auto *gate = new QWidget;
    gate->setObjectName(QStringLiteral("clockInGate"));
    gate->setAutoFillBackground(true);
    QPalette pal = gate->palette();
    pal.setColor(QPalette::Window, AppColors::color(AppColors::cream));
    gate->setPalette(pal);
    auto *col = new QVBoxLayout(gate);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(16);
    col->addStretch(1);
    auto *picture = new QLabel(gate);
    picture->setFixedSize(112, 112);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background:%1;border-radius:56px;").arg(AppColors::css(AppColors::peach)));
    picture->setPixmap(AppIcons::pixmap(QStringLiteral("clock_lock"), AppColors::color(AppColors::orange), 56,
                                        devicePixelRatioF()));
    col->addWidget(picture, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("YÊU CẦU CHẤM CÔNG"), gate);
    title->setObjectName(QStringLiteral("gateTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color:%1;font-size:22px;font-weight:800;")
                         .arg(AppColors::css(AppColors::deepNavy)));
    col->addWidget(title);
    auto *text = new QLabel(QStringLiteral("Tính năng này tạm khóa vì bạn chưa vào ca làm việc.\n"
                                           "Vui lòng hoàn thành chấm công để mở khóa các module của quán."),
                            gate);
    text->setObjectName(QStringLiteral("gateText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:%1;font-size:15px;").arg(AppColors::css(AppColors::labelBrown)));
    col->addWidget(text);
    auto *button = new QPushButton(QStringLiteral("Đi chấm công ngay"), gate);
    button->setObjectName(QStringLiteral("gateButton"));
    button->setIcon(AppIcons::icon(QStringLiteral("fingerprint"), Qt::white));
    button->setMinimumHeight(48);
    connect(button, &QPushButton::clicked, this,
            [] { ProviderContainer::instance().set(navTabProvider, NavTabs::kTimeClock); });
    col->addWidget(button, 0, Qt::AlignHCenter);
    col->addStretch(1);
    return gate;
}

void MainShell::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (std::exchange(m_navStale, false) && Responsive::isTablet(this) != m_wide) {
        updateNavigation();
        placeTamuButton();
        placeSideShadow();
    }
    if (m_firstFrameDone) return;
    m_firstFrameDone = true;
    QPointer<MainShell> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->afterFirstFrame();
    });
}

void MainShell::afterFirstFrame() {
    ProviderContainer::instance().read(eventBridgeProvider);
    m_roleWatcher->start();
    m_storeConfigWatch->start();
    m_figuresWatch->start();
    QPointer<MainShell> self(this);
    for (const auto &task : ModuleRegistry::instance().startTasks()) {
        if (!self) return;
        task(QPointer<QWidget>(self.data()));
    }
    const int delay = updateCheckDelayMs();
    if (delay < 0 || !self) return;
    QTimer::singleShot(delay, this, [self] {
        for (const auto &task : ModuleRegistry::instance().shellTasks()) {
            if (!self) return;
            task(QPointer<QWidget>(self.data()));
        }
    });
}

} // namespace app

#include "moc_MainShell.cpp"
