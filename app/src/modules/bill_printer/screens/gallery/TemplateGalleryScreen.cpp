/*
 * Lets the user pick a ready-made template and stores it for receipts or for one kitchen station.
 * The tab bar and the stack share one index, and each page is a `GalleryTab` that only reports
 * taps. A tap stores the preset's id and template in the screen, then `renderTabs` pushes the
 * state back into the tabs with new previews. Applying runs as a coroutine that outlives the
 * click: it saves through the provider, then closes the page and shows the result on the window.
 */
#include "modules/bill_printer/screens/gallery/TemplateGalleryScreen.h"

#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/preview/KitchenSampleTicket.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"
#include "modules/bill_printer/screens/PrintingAppBar.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"
#include "modules/bill_printer/screens/gallery/GalleryTab.h"

#include "core/theme/AppColors.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Navigator.h"

#include <QFrame>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;
using platform::state::ProviderContainer;

namespace {

// Keeps the order of the presets, because a tapped card comes back as an index into that same
// list.
QList<GalleryTab::Entry> billEntries(const QList<BillPreset> &presets) {
    QList<GalleryTab::Entry> out;
    for (const BillPreset &p : presets) out << GalleryTab::Entry{p.id, p.name, p.tag, p.templ.paperSize};
    return out;
}

QList<GalleryTab::Entry> kitchenEntries() {
    QList<GalleryTab::Entry> out;
    for (const KitchenPreset &p : kitchenPresets()) out << GalleryTab::Entry{p.id, p.name, p.tag, p.templ.paperSize};
    return out;
}

// An unknown id falls back to the first preset, so the list must not be empty. The result refers
// into the list that `kitchenPresets()` hands out and is valid as long as that list is.
const KitchenPreset &kitchenPresetOr(const QString &id) {
    for (const KitchenPreset &p : kitchenPresets())
        if (p.id == id) return p;
    return kitchenPresets().first(); // "standard_kitchen"
}

} // namespace

QString TemplateGalleryScreen::paperHint(const QString &paperSize) {
    // "A4" and "a4" both give the office text; "80mm", an empty size or any other value ends at
    // the counter text.
    const QString key = paperSize.toLower();
    if (key == QLatin1String("58mm")) return QStringLiteral("Máy in cầm tay, nhỏ gọn");
    if (key == QLatin1String("a4")) return QStringLiteral("Máy in văn phòng, khổ lớn");
    return QStringLiteral("Máy in quầy, phổ biến nhất");
}

TemplateGalleryScreen::TemplateGalleryScreen(QWidget *parent) : QWidget(parent), m_billPresets(billPresets()) {
    setObjectName(QStringLiteral("templateGallery"));
    // With no receipt presets both optionals stay unset, and `renderTabs` then shows the receipt
    // tab without a preview.
    if (!m_billPresets.isEmpty()) {
        m_billId = m_billPresets.first().id;
        m_billTemplate = m_billPresets.first().templ;
    }
    const KitchenPreset &standard = kitchenPresets().first();
    // Slot 0 is the hot kitchen and slot 1 the bar; their tabs are one further on, at 1 and 2.
    for (int i = 0; i < 2; ++i) {
        m_kitchenIds[i] = standard.id;
        m_kitchenTemplates[i] = standard.templ;
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    QFrame *bar = printingAppBar(this, QStringLiteral("Chọn Mẫu In"));
    root->addWidget(bar);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("galleryTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(true);
    for (const QString &t : {QStringLiteral("Hoá Đơn"), QStringLiteral("Bếp Nóng"), QStringLiteral("Bếp Nước (Bar)")})
        m_tabs->addTab(t);
    m_tabs->setAutoFillBackground(true);
    m_tabs->setStyleSheet(QStringLiteral("QTabBar { background: %1; } QTabBar::tab { background: %1; color: %2;"
                                         " padding: 10px 16px; border: none; } QTabBar::tab:selected { color: white;"
                                         " font-weight: bold; border-bottom: 3px solid white; }")
                              .arg(css(AppColors::navy), css(AppColors::white, 0.7)));
    root->addWidget(m_tabs);

    m_stack = new QStackedWidget(this);
    auto *billTab = new GalleryTab(QString::number(m_billPresets.size()) + QStringLiteral(" mẫu hoá đơn có sẵn"),
                                   billEntries(m_billPresets), AppColors::deepNavy, m_stack);
    billTab->onSelect = [this](int i) { selectBill(m_billPresets[i]); };
    billTab->onApply = [this] {
        const QString id = m_billId.value_or(QString());
        // Starts from the first preset in case the id matches none; for an empty list `value(0)`
        // gives a default-made preset instead of failing.
        BillPreset preset = m_billPresets.value(0);
        for (const BillPreset &p : std::as_const(m_billPresets))
            if (p.id == id) {
                preset = p;
                break;
            }
        // The task is not awaited: QCoro starts it at once and it runs on after this handler
        // returns. The preset is passed by value, so the coroutine holds its own copy.
        applyBill(this, preset);
    };
    m_bodies << billTab;
    for (int k = 0; k < 2; ++k) {
        auto *tab = new GalleryTab(QStringLiteral("6 mẫu phiếu bếp có sẵn"), kitchenEntries(),
                                   AppColors::printing::violet, m_stack);
        tab->onSelect = [this, k](int i) { selectKitchen(k, kitchenPresets()[i]); };
        tab->onApply = [this, k] {
            applyKitchen(this, kitchenPresetOr(m_kitchenIds[k]),
                         k == 0 ? QStringLiteral("bepNong") : QStringLiteral("bepBar"));
        };
        m_bodies << tab;
    }
    // The pages must be added in the order of the tab titles, since the tab bar's index is used
    // directly as the stack's. Both start at 0, so nothing needs to be synchronised first.
    for (GalleryTab *tab : std::as_const(m_bodies)) m_stack->addWidget(tab);
    root->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);
    renderTabs();
}

QString TemplateGalleryScreen::selectedId(int tab) const {
    // Tab 1 reads kitchen slot 0; every index other than 0 and 1 reads slot 1.
    if (tab == 0) return m_billId.value_or(QString());
    return m_kitchenIds[tab == 1 ? 0 : 1];
}

GalleryTab *TemplateGalleryScreen::tab(int index) const { return m_bodies.value(index); }

void TemplateGalleryScreen::selectBill(const BillPreset &preset) {
    m_billId = preset.id;
    m_billTemplate = preset.templ;
    renderTabs();
}

// Here `tab` is the kitchen slot, 0 or 1, not the index that `selectedId` takes.
void TemplateGalleryScreen::selectKitchen(int tab, const KitchenPreset &preset) {
    m_kitchenIds[tab] = preset.id;
    m_kitchenTemplates[tab] = preset.templ;
    renderTabs();
}

// Each selection redraws all three tabs with fresh preview widgets. They are made without a
// parent, and the tab takes them over and drops the previous ones.
void TemplateGalleryScreen::renderTabs() {
    // Receipt tab: the preset with the selected id, else the first one.
    if (m_billId && m_billTemplate && !m_billPresets.isEmpty()) {
        const BillPreset *shown = &m_billPresets.first();
        for (const BillPreset &p : std::as_const(m_billPresets))
            if (p.id == *m_billId) {
                shown = &p;
                break;
            }
        m_bodies[0]->showSelection(m_billId, shown->name, shown->description, new BillPreviewWidget(*m_billTemplate));
    } else {
        m_bodies[0]->showSelection(m_billId, QString(), QString(), nullptr);
    }
    for (int k = 0; k < 2; ++k) {
        const KitchenPreset &shown = kitchenPresetOr(m_kitchenIds[k]);
        m_bodies[k + 1]->showSelection(m_kitchenIds[k], shown.name, shown.description,
                                       new KitchenSampleView(KitchenSample::Gallery, m_kitchenTemplates[k]));
    }
}

// Static and given a guarded pointer, because the page can be closed while the save is pending; a
// member coroutine would go on with a dangling `this`.
QCoro::Task<> TemplateGalleryScreen::applyBill(QPointer<TemplateGalleryScreen> self, BillPreset preset) {
    SaveOutcome outcome;
    QString error;
    try {
        outcome = co_await ProviderContainer::instance()
                      .notifier(billTemplateProvider)
                      .replaceRecording(preset.templ, QStringLiteral("Trước khi áp dụng mẫu "));
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    // If the page is gone by now, the coroutine ends without a message, whatever the save gave.
    if (!self) co_return;
    if (!error.isEmpty()) {
        showSaveError(self, error);
        co_return;
    }
    // The window is taken before the route closes, because the page may not survive that and the
    // message needs a widget that stays. The page also closes when the store did not take the
    // template; the window then shows the warning.
    QPointer<QWidget> window = self->window();
    if (auto *nav = platform::ui::Navigator::of(self)) nav->closeRoute(self);
    if (window)
        showSaveOutcome(window, outcome, QStringLiteral("✅ Đã áp dụng mẫu \"%1\"").arg(preset.name), AppColors::navy);
}

QCoro::Task<> TemplateGalleryScreen::applyKitchen(QPointer<TemplateGalleryScreen> self, KitchenPreset preset,
                                                  QString station) {
    auto &cell = ProviderContainer::instance().notifier(kitchenTemplateProviderFor(station));
    // `save()` takes no template, so the preset must be put into the station's provider first.
    // This runs before the first suspension, still inside the click.
    cell.setTemplate(preset.templ);
    SaveOutcome outcome;
    QString error;
    try {
        outcome = co_await ProviderContainer::instance().notifier(kitchenTemplateProviderFor(station)).save();
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    if (!error.isEmpty()) {
        showSaveError(self, error);
        co_return;
    }
    QPointer<QWidget> window = self->window();
    if (auto *nav = platform::ui::Navigator::of(self)) nav->closeRoute(self);
    const QString where =
        station == QLatin1String("bepBar") ? QStringLiteral("Bếp Bar (Nước)") : QStringLiteral("Bếp Nóng");
    if (window)
        showSaveOutcome(window, outcome, QStringLiteral("✅ Đã áp dụng mẫu \"%1\" cho %2").arg(preset.name, where),
                        AppColors::printing::violet);
}

} // namespace app::bill_printer

#include "moc_TemplateGalleryScreen.cpp"
