/*
 * Shows the print stations' settings, saves each edit at once, and offers test prints, a drawer
 * test and a network scan for printers. A control reads the latest state, copies one station's
 * config with a single change and hands it to the notifier; the provider's change then leads back
 * to render(). That rebuilds the content but keeps the scroll frames and the address fields, which
 * the screen owns and lends to whatever content is current. The width decides between one column
 * and a wide layout with station list, fields and preview. Saves, tests and dialogs are coroutines
 * with a guarded pointer to the screen, since it may close while they wait. The scan keeps its
 * progress and finds in members, from which each rebuilt scan box is filled.
 */
#include "modules/bill_printer/screens/PrintingAppBar.h"
#include "modules/bill_printer/screens/PrinterSettingsScreen.h"

#include "modules/bill_printer/dispatch/StationPrinterDispatcher.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/PrinterSettingsProvider.h"
#include "modules/bill_printer/providers/SystemPrintersProvider.h"
#include "modules/bill_printer/screens/StationPreviews.h"
#include "modules/bill_printer/screens/WholeButton.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/facades/Printing.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QBuffer>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace app::bill_printer {

using platform::state::ProviderContainer;
using platform::ui::Snack;

namespace {

using AppColors::css;

// Wrapping is on for all these texts, so a long one makes its row taller instead of forcing the
// pane wider.
QLabel *label(const QString &text, QWidget *parent, const QString &style = {}) {
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (!style.isEmpty()) l->setStyleSheet(style);
    return l;
}

// A radius of 5 on a square of 10 makes the circle.
QWidget *dot(bool on, QWidget *parent) {
    auto *d = new QLabel(parent);
    d->setFixedSize(10, 10);
    d->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                         .arg(css(on ? AppColors::printing::enabledDot : AppColors::printing::disabledDot)));
    return d;
}

// The state is set before the caller connects to toggled(), so building the page does not trigger
// a save.
ToggleSwitch *toggle(bool on, QWidget *parent) {
    auto *sw = new ToggleSwitch(AppColors::color(AppColors::navy), parent);
    sw->setChecked(on);
    return sw;
}

PrinterSettingsNotifier &printers() { return ProviderContainer::instance().notifier(printerSettingsProvider); }

// An unknown key falls back to the cashier's config. The result refers into the given state, so
// callers that pass a freshly read state must copy it in the same statement, as the handlers below
// do.
const PrinterConfig &configOf(const StationPrintersState &state, const QString &key) {
    const PrinterConfig *c = state.station(key);
    return c ? *c : state.cashier;
}

// The system printer list: a long printer name shown in the closed list is cut with "…" (the whole name in its
// tooltip and in the open list).
class PrinterChoice : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws the frame and the text in two steps, so that the text can be shortened in between.
    // Only the style option's copy is cut; currentText() still returns the whole name, which the
    // tooltip uses.
    void paintEvent(QPaintEvent *) override {
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The icon takes its width and a gap of 4 from the text's room; entries without an icon
        // get the whole field.
        const int room = field.width() - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, room);
        p.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// A one-page PDF with the system test text.
QByteArray systemTestPdf(const QString &label, const QString &name) {
    // The bytes are filled through the buffer while the painter works, so the order matters: open
    // the buffer, paint, end, then return.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Velico POS test"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(14);
    painter.setFont(font);
    // The rectangle is the whole page in the writer's own units, so the text is centred whatever
    // the paper size and resolution.
    painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter,
                     QStringLiteral("Velico POS\nTEST SYSTEM PRINTER\nStation: ") + label +
                         QStringLiteral("\nPrinter: ") + name);
    // Ending the painter makes the writer finish the document; bytes taken before that would be an
    // incomplete PDF.
    painter.end();
    return bytes;
}

} // namespace

// The order is the order on the page and gives the numbers in the section titles. The same keys
// pick the station in the state, the address field and the object names, so a new station has to
// be added here to show up.
const QStringList &PrinterSettingsScreen::stationKeys() {
    static const QStringList keys{QStringLiteral("cashier"), QStringLiteral("bepNong"), QStringLiteral("bepBar"),
                                  QStringLiteral("barLabel")};
    return keys;
}

// An unknown key gives an empty name.
QString PrinterSettingsScreen::stationName(const QString &key) {
    if (key == QLatin1String("cashier")) return QStringLiteral("Thu Ngân (Cashier)");
    if (key == QLatin1String("bepNong")) return QStringLiteral("Bếp Nóng (Hot Kitchen)");
    if (key == QLatin1String("bepBar")) return QStringLiteral("Bếp Bar (Drinks)");
    if (key == QLatin1String("barLabel")) return QStringLiteral("Nhãn Dán Ly (Stickers)");
    return {};
}

// "bepBar" is at index 2 and so gets "3. " before its name. A key that is not in the list has
// index -1 and would be numbered 0.
QString PrinterSettingsScreen::sectionTitle(const QString &key) {
    return QString::number(stationKeys().indexOf(key) + 1) + QStringLiteral(". ") + stationName(key);
}

// One service is shared by all screens and made on first use. It is returned by reference, so it
// can be replaced with another; a scan takes its own shared pointer when it starts.
std::shared_ptr<NetworkPrinterSearchService> &PrinterSettingsScreen::searchService() {
    static std::shared_ptr<NetworkPrinterSearchService> service = std::make_shared<NetworkPrinterSearchService>();
    return service;
}

PrinterSettingsScreen::PrinterSettingsScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("printerSettingsScreen"));
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);

    m_root->addWidget(printingAppBar(this, QStringLiteral("Cấu Hình Máy In & Tem Dán Ly")));

    // The address fields live as long as the screen, pre-filled with a network station's address.
    const StationPrintersState state = ProviderContainer::instance().read(printerSettingsProvider);
    // Each field is made once, hidden, as a child of the screen. stationConfigFields() borrows it
    // for the page being built and render() takes it back, so typed text and the connections
    // survive a redraw.
    for (const QString &key : stationKeys()) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("ipField_") + key);
        field->setPlaceholderText(QStringLiteral("192.168.1.100"));
        field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        const PrinterConfig &c = configOf(state, key);
        // A system station's name is a printer's name, not an address, so its field starts empty.
        field->setText(c.isNetwork() ? c.name : QString());
        field->hide();
        // The filter sees the field lose focus, which is when a typed address is saved without a
        // button.
        field->installEventFilter(this);
        // The config is read when Enter is pressed, not when the field is made, so changes made
        // since then are not written back to older values.
        connect(field, &QLineEdit::returnPressed, this, [this, key, field] {
            const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
            save(key, c.copyWith({.name = field->text().trimmed()}), false);
        });
        m_fields.insert(key, field);
    }
    // The narrow layout starts with the cashier section unfolded.
    m_expanded.insert(QStringLiteral("cashier"));

    // The fields take over the new addresses first, then the page around them is rebuilt.
    ProviderContainer::instance().listen(this, printerSettingsProvider, [this](const StationPrintersState &s) {
        syncFields(s);
        render();
    });
    // The list of system printers arrives on its own; the redraw fills the open choice with it.
    ProviderContainer::instance().listen(this, systemPrintersProvider, [this](const auto &) { render(); });
    render();
}

PrinterSettingsScreen::~PrinterSettingsScreen() {
    // Ends the scan with the screen, since nobody is left to show its results.
    m_scan.cancel();
    // The fields are children and are deleted only after this destructor has run; without the
    // filter, losing focus on the way no longer starts a save.
    for (QLineEdit *f : std::as_const(m_fields)) f->removeEventFilter(this);
}

void PrinterSettingsScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A hidden screen may be resized from inside Qt's painting of another page: it is redrawn when it shows.
    if (!isVisible()) {
        m_stale = true;
        return;
    }
    // Most resizes are left to the Qt layouts. A rebuild is needed only when the column choice or
    // the preview's place would come out differently from what is on screen.
    if (layoutChanges()) render();
}

void PrinterSettingsScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The flag is cleared on every show, even if the size has come back to one that suits the
    // present layout, in which case nothing is rebuilt.
    if (std::exchange(m_stale, false) && layoutChanges()) render();
}

bool PrinterSettingsScreen::layoutChanges() const {
    // m_wide and m_previewBeside record what the last render() chose, so this compares the new
    // width with what is shown now. Exactly kWideAbove still counts as narrow.
    if ((width() > kWideAbove) != m_wide) return true;
    // The second test applies to the wide layout only; the narrow one shows no preview at all.
    return m_wide && previewFitsBeside() != m_previewBeside;
}

// Beside the station's fields the preview needs its own room; else it goes under them.
bool PrinterSettingsScreen::previewFitsBeside() const {
    // m_fieldsMinWidth is measured in fillWideLayout(), so the answer means something only after
    // the wide layout has been filled once, or from the point there where it has just been set.
    return width() - kLeftPanelWidth - 1 >= m_fieldsMinWidth + kPreviewMinWidth;
}

bool PrinterSettingsScreen::eventFilter(QObject *watched, QEvent *event) {
    // render() hides and moves the fields, which can take the focus away; without the m_rendering
    // test such a redraw would be taken for the user leaving the field and would start a save.
    if (event->type() == QEvent::FocusOut && !m_rendering) {
        for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
            if (it.value() == watched) saveIpAddress(it.key());
    }
    // The event is only observed, so the field still handles its own focus loss.
    return QWidget::eventFilter(watched, event);
}

// A field with the focus is left alone, so a change arriving from elsewhere does not overwrite
// what is being typed. A system station's field keeps its old text, which is used again if the
// user goes back to the network type. Equal text is not set again, as that would move the cursor.
void PrinterSettingsScreen::syncFields(const StationPrintersState &state) {
    for (const QString &key : stationKeys()) {
        const PrinterConfig &c = configOf(state, key);
        QLineEdit *field = m_fields.value(key);
        if (c.isNetwork() && field && !field->hasFocus() && field->text() != c.name) field->setText(c.name);
    }
}

// Does nothing for an unknown key, a system station or an unchanged address, so just passing
// through a field writes nothing. An emptied field differs from the stored address and is saved as
// empty.
void PrinterSettingsScreen::saveIpAddress(const QString &key) {
    QLineEdit *field = m_fields.value(key);
    const QString text = field ? field->text().trimmed() : QString();
    const StationPrintersState state = ProviderContainer::instance().read(printerSettingsProvider);
    // Unlike configOf(), this gives null for an unknown key, so no other station's config can be
    // saved under it.
    const PrinterConfig *c = state.station(key);
    if (!c || !c->isNetwork() || c->name == text) return;
    save(key, c->copyWith({.name = text}), false);
    qInfo().noquote() << QStringLiteral("[PrinterSettings] Auto-saved IP for ") + key + QStringLiteral(": ") + text;
}

// Starts the save and returns at once; results and errors are shown by the coroutine.
void PrinterSettingsScreen::save(const QString &key, const PrinterConfig &config, bool announce) {
    runSave(this, key, config, announce);
}

// The key and the config are taken by value because the coroutine goes on after save() has
// returned, when references to the caller's arguments might no longer be valid.
QCoro::Task<> PrinterSettingsScreen::runSave(QPointer<PrinterSettingsScreen> self, QString key, PrinterConfig config,
                                             bool announce) {
    QString error;
    SaveOutcome outcome;
    try {
        outcome = co_await printers().saveConfig(key, config);
    } catch (...) {
        // Catches everything, not just std::exception, since nobody waits for this task to receive
        // the rest.
        error = platform::errorText(std::current_exception());
    }
    // Closing the screen does not stop a save under way; it only means there is nowhere to show
    // the result.
    if (!self) co_return;
    if (!error.isEmpty()) {
        // An exception comes first, then a change the store did not take. Plain success is
        // mentioned only if asked for, which only the button that saves the address does; the
        // other controls show the new value themselves.
        showSaveError(self, error);
    } else if (!outcome.storeWritten) {
        showNotStored(self, outcome);
    } else if (announce) {
        Snack::success(self, QStringLiteral("Đã lưu cấu hình IP máy in."), 1000);
    }
}

// The argument carries just the one switch that was moved, so the others are not sent along with
// values from an older page.
QCoro::Task<> PrinterSettingsScreen::saveToggles(QPointer<PrinterSettingsScreen> self,
                                                 PrinterSettingsNotifier::Toggles toggles) {
    SaveOutcome outcome;
    try {
        outcome = co_await printers().toggleAutoPrint(toggles);
    } catch (...) {
        // An exception is turned into an outcome that was not stored, so both kinds of failure end
        // in the same message below.
        outcome = SaveOutcome::notSaved(platform::errorText(std::current_exception()));
    }
    if (self && !outcome.storeWritten) showNotStored(self, outcome);
}

// Order matters: remember the focus, take the address fields back, then replace the content, then
// give the focus back. Reading the state once at the top makes all parts of the page show the same
// moment.
void PrinterSettingsScreen::render() {
    // Stays set until the end, so that focus lost through the moves below is not treated as an
    // edit by eventFilter().
    m_rendering = true;
    const StationPrintersState state = ProviderContainer::instance().read(printerSettingsProvider);
    // Hiding a field and giving it another parent costs it the focus, so its key is noted first.
    QString focused;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (it.value()->hasFocus()) focused = it.key();
    // The fields must be out of the old content before that is deleted, or they would be deleted
    // with it and m_fields would hold dead pointers.
    for (QLineEdit *f : std::as_const(m_fields)) {
        f->hide();
        f->setParent(this);
    }
    // These lists point into the content about to go; lanScanBox() fills them again for each box
    // it builds.
    m_scanTexts.clear();
    m_scanBars.clear();
    // The frame (its scroll areas) stays while the layout does, so a redraw keeps every scroll position.
    const bool wide = width() > kWideAbove;
    // The frame is rebuilt on the first call and when the page changes between narrow and wide;
    // otherwise only its content is replaced.
    if (!m_body || wide != m_wide) {
        if (m_body) {
            m_root->removeWidget(m_body);
            m_body->hide();
            m_body->deleteLater();
        }
        m_wide = wide;
        // A new frame has an empty preview host, so the remembered key is dropped to make
        // fillWideLayout() fill it.
        m_previewKey.clear();
        m_body = m_wide ? buildWideFrame() : buildMobileFrame();
        m_root->addWidget(m_body, 1);
    }
    if (m_wide)
        fillWideLayout(state);
    else
        replaceContent(m_mobileScroll, buildMobileContent(state));
    // The focus returns only if the field is part of the new content. It may not be, for instance
    // when its station was folded, switched off or changed to a system printer.
    if (!focused.isEmpty() && m_fields.value(focused)->isVisibleTo(this)) m_fields.value(focused)->setFocus();
    m_rendering = false;
}

// Puts `content` into `scroll` in place of what it showed, at the same scroll position.
void PrinterSettingsScreen::replaceContent(QScrollArea *scroll, QWidget *content) {
    // The position has to be read before the old widget is taken out, because that can change the
    // bar's range.
    QScrollBar *bar = scroll->verticalScrollBar();
    const int kept = bar->value();
    // takeWidget() hands the old content back, so it must be deleted here. The deletion is
    // deferred because render() is often called from a click on a button inside this very content,
    // and that click has yet to finish.
    if (QWidget *old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    content->ensurePolished(); // the style sheets' fonts count in the height the scroll area gives it
    scroll->setWidget(content);
    // The scroll bar limits the value to its range, so a page that got shorter ends up at its
    // bottom.
    bar->setValue(kept);
}

// The content follows the pane's width and there is no horizontal bar, so only the height scrolls.
QScrollArea *PrinterSettingsScreen::makeScroll(const QString &name, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// m_mobileScroll is valid only while this frame is the body; render() uses it in the narrow branch
// alone.
QWidget *PrinterSettingsScreen::buildMobileFrame() {
    m_mobileScroll = makeScroll(QStringLiteral("printerSettingsMobile"), this);
    return m_mobileScroll;
}

// Made without a parent; replaceContent() gives the result to the scroll area, which then owns it.
QWidget *PrinterSettingsScreen::buildMobileContent(const StationPrintersState &state) {
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 24);
    col->setSpacing(12);
    col->addWidget(switchesCard(state, false));
    col->addWidget(helpSection());
    col->addWidget(
        label(QStringLiteral("Các trạm in cấu hình:"), content,
              QStringLiteral("font-weight: bold; font-size: 15px; color: %1;").arg(css(AppColors::deepNavy))));
    for (const QString &key : stationKeys()) col->addWidget(mobileStationSection(key, configOf(state, key)));
    col->addStretch(1);
    return content;
}

// Both layouts show the same four switches. The wide one uses shorter titles with a subtitle under
// each, the narrow one longer titles and no subtitle.
QWidget *PrinterSettingsScreen::switchesCard(const StationPrintersState &state, bool wide) {
    auto *card = new QFrame;
    AppTheme::setRole(card, AppTheme::Role::Card);
    auto *col = new QVBoxLayout(card);
    // toggles makes the change to save from the switch's new state, so the loop below can treat
    // all rows alike.
    struct Row {
        const char *name;
        QString title, subtitle;
        bool value;
        std::function<PrinterSettingsNotifier::Toggles(bool)> toggles;
    };
    // Each function names a single field and leaves the others at their defaults.
    const QList<Row> rows{
        {"checkout", wide ? QStringLiteral("In khi thanh toán") : QStringLiteral("Tự động in khi thanh toán (Khách)"),
         QStringLiteral("In hoá đơn khi bán thành công"), state.autoPrintCheckout,
         [](bool v) { return PrinterSettingsNotifier::Toggles{.checkout = v}; }},
        {"kitchen",
         wide ? QStringLiteral("In khi báo chế biến") : QStringLiteral("Tự động in phiếu bếp khi báo chế biến"),
         QStringLiteral("Gửi món đến trạm bếp & nhãn ly"), state.autoPrintKitchen,
         [](bool v) { return PrinterSettingsNotifier::Toggles{.kitchen = v}; }},
        {"openDrawer",
         wide ? QStringLiteral("Tự động mở két tiền") : QStringLiteral("Tự động mở két tiền khi thanh toán"),
         QStringLiteral("Mở két khi in hoá đơn thanh toán"), state.autoOpenDrawer,
         [](bool v) { return PrinterSettingsNotifier::Toggles{.openDrawer = v}; }},
        {"printServer",
         wide ? QStringLiteral("Máy chủ in ấn (Print Server)") : QStringLiteral("Máy chủ in ấn (In hộ thiết bị khác)"),
         QStringLiteral("Tự động in hộ các thiết bị di động/web khác"), state.autoPrintServer,
         [](bool v) { return PrinterSettingsNotifier::Toggles{.printServer = v}; }},
    };
    for (const Row &r : rows) {
        auto *line = new QWidget(card);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 2, 0, 2);
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(r.title, line, QStringLiteral("font-weight: 600;")));
        if (wide)
            texts->addWidget(
                label(r.subtitle, line, QStringLiteral("font-size: 11px; color: %1;").arg(css(AppColors::mutedGrey))));
        h->addLayout(texts, 1);
        ToggleSwitch *sw = toggle(r.value, line);
        sw->setObjectName(QStringLiteral("switch_") + QString::fromLatin1(r.name));
        // The rows are local to this function, so the handler keeps its own copy of the row's
        // function.
        const auto make = r.toggles;
        connect(sw, &QAbstractButton::toggled, this, [this, make](bool on) { saveToggles(this, make(on)); });
        h->addWidget(sw);
        col->addWidget(line);
    }
    return card;
}

QWidget *PrinterSettingsScreen::helpSection() {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("drawerHelp"));
    box->setStyleSheet(QStringLiteral("#drawerHelp { background: %1; border: 1px solid %2; border-radius: 10px; }")
                           .arg(css(AppColors::printing::helpBox), css(AppColors::printing::helpEdge)));
    auto *col = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(box);
    icon->setPixmap(
        AppIcons::icon(QStringLiteral("info"), AppColors::color(AppColors::printing::stationsCard)).pixmap(20, 20));
    head->addWidget(icon);
    head->addWidget(label(QStringLiteral("Hướng Dẫn Kết Nối Két Tiền"), box, QStringLiteral("font-weight: bold;")), 1);
    col->addLayout(head);
    col->addWidget(label(
        QStringLiteral("• Két tiền (Hộp đựng tiền thu ngân) phải được cắm dây kết nối (cổng RJ11) trực tiếp vào cổng "
                       "phía sau máy in hóa đơn Thu Ngân.\n• Khi hoàn tất thanh toán hóa đơn hoặc khi nhấn nút \"Mở "
                       "két tiền\", máy in sẽ truyền lệnh điện áp để tự động kích hoạt két tiền tự động nhảy ra.\n• "
                       "Khổ giấy khuyên dùng cho máy in Thu Ngân: 80mm."),
        box, QStringLiteral("font-size: 12px;")));
    return box;
}

// The head with its switch is there for every station, while the fields below depend on the state.
// The subtitle gives the type and, in brackets, the printer or address, or a note that none is
// chosen; a station that is off shows just that.
QWidget *PrinterSettingsScreen::mobileStationSection(const QString &key, const PrinterConfig &config) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("section_") + key);
    AppTheme::setRole(card, AppTheme::Role::Card);
    auto *col = new QVBoxLayout(card);
    auto *head = new QWidget(card);
    auto *h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(dot(config.enabled, head));
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(sectionTitle(key), head, QStringLiteral("font-weight: bold;")));
    const QString subtitle =
        config.enabled ? QStringLiteral("Đang bật • ") +
                             (config.type == QLatin1String("system") ? QStringLiteral("M.in Hệ thống")
                                                                     : QStringLiteral("M.in IP Network")) +
                             QStringLiteral(" (") +
                             (config.name.isEmpty() ? QStringLiteral("Chưa chọn") : config.name) + QLatin1Char(')')
                       : QStringLiteral("Đang tắt");
    QLabel *sub = label(subtitle, head, QStringLiteral("font-size: 12px; color: %1;").arg(css(AppColors::mutedGrey)));
    sub->setObjectName(QStringLiteral("subtitle_") + key);
    texts->addWidget(sub);
    h->addLayout(texts, 1);
    auto *expand = new QToolButton(head);
    expand->setObjectName(QStringLiteral("expand_") + key);
    expand->setIcon(
        AppIcons::icon(m_expanded.contains(key) ? QStringLiteral("expand_more") : QStringLiteral("chevron_right"),
                       AppColors::color(AppColors::deepNavy)));
    expand->setAutoRaise(true);
    connect(expand, &QToolButton::clicked, this, [this, key] {
        // remove() reports whether the key was there, so this one line folds an open section and
        // unfolds a closed one.
        if (!m_expanded.remove(key)) m_expanded.insert(key);
        render();
    });
    h->addWidget(expand);
    ToggleSwitch *sw = toggle(config.enabled, head);
    sw->setObjectName(QStringLiteral("enabled_") + key);
    // Only the enabled flag changes; type and address are read afresh and kept, so switching off
    // and on again brings back the same printer.
    connect(sw, &QAbstractButton::toggled, this, [this, key](bool on) {
        const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
        save(key, c.copyWith({.enabled = on}), false);
    });
    h->addWidget(sw);
    col->addWidget(head);
    // A station that is off shows no fields but keeps its mark in m_expanded, so it opens again as
    // before when switched on.
    if (m_expanded.contains(key) && config.enabled) col->addWidget(stationConfigFields(key, config));
    return card;
}

// Builds the form for one station, the same for both layouts. Type "system" gets the list of
// printers; any other type gets the address form, which borrows the station's lasting field.
QWidget *PrinterSettingsScreen::stationConfigFields(const QString &key, const PrinterConfig &config) {
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("fields_") + key);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);

    auto *types = new QHBoxLayout;
    auto *system = new WholeButton(QStringLiteral("Máy in Hệ thống"), box);
    auto *network = new WholeButton(QStringLiteral("Kết nối Mạng IP"), box);
    system->setObjectName(QStringLiteral("typeSystem_") + key);
    network->setObjectName(QStringLiteral("typeNetwork_") + key);
    for (WholeButton *b : {system, network}) {
        b->setCheckable(true);
        AppTheme::setRole(b, AppTheme::Role::OutlinedButton);
        b->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; color: %2; }")
                             .arg(css(AppColors::navy), css(AppColors::white)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        types->addWidget(b);
    }
    // The checked button follows the stored type, not the last click, each time the form is built.
    system->setChecked(config.type == QLatin1String("system"));
    network->setChecked(config.isNetwork());
    connect(system, &QPushButton::clicked, this, [this, key] {
        const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
        // Another type's name (an address) is no system printer: the list starts empty and the user picks one.
        const bool already = c.type == QLatin1String("system");
        // Coming from the network type, the name is emptied along with the change. If the station
        // is already of type system, the config is saved as it is, so a click on the active choice
        // does not lose the chosen printer.
        save(key, already ? c : c.copyWith({.name = QString(), .type = QStringLiteral("system")}), false);
    });
    connect(network, &QPushButton::clicked, this, [this, key] {
        const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
        QLineEdit *field = m_fields.value(key);
        // The field still holds the address from before, if there was one, so switching to a
        // system printer and back within the same screen brings it back.
        save(key, c.copyWith({.name = field ? field->text() : QString(), .type = QStringLiteral("network")}), false);
    });
    col->addLayout(types);

    if (config.type == QLatin1String("system")) {
        auto *caption = new QLabel(QStringLiteral("Chọn Máy In"), box);
        AppTheme::setRole(caption, AppTheme::Role::InputLabel);
        col->addWidget(caption);
        auto *row = new QHBoxLayout;
        auto *combo = new PrinterChoice(box);
        combo->setObjectName(QStringLiteral("printerChoice_") + key);
        combo->setPlaceholderText(QStringLiteral("Chọn máy in hệ thống được phát hiện..."));
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The width is taken from a fixed number of characters instead of the longest printer
        // name. fieldsMinimumWidth() measures with the same number, so the two must stay equal.
        combo->setMinimumContentsLength(kPrinterChoiceChars);
        const auto printersValue = ProviderContainer::instance().read(systemPrintersProvider);
        // While the list is loading or if it failed, it counts as empty; the stored printer is
        // still offered through the extra entry below.
        const QList<platform::PrinterInfo> list =
            printersValue.valueOrNull() ? *printersValue.valueOrNull() : QList<platform::PrinterInfo>();
        bool listed = false;
        for (const platform::PrinterInfo &p : list) {
            // The user sees the description, or the name if there is none, but the entry's data is
            // always the name, and that is what gets saved.
            combo->addItem(p.description.isEmpty() ? p.name : p.description, p.name);
            listed = listed || p.name == config.name;
        }
        // A stored printer that this device does not list still gets an entry in its own colour;
        // without it the box would look as if nothing had been chosen.
        if (!config.name.isEmpty() && !listed) {
            combo->addItem(config.name + QStringLiteral(" (Đồng bộ đám mây)"), config.name);
            combo->setItemData(combo->count() - 1, AppColors::color(AppColors::printing::cloudEntry),
                               Qt::ForegroundRole);
        }
        // Searched by data, not by the shown text, because that may be a description. Index -1
        // selects nothing and lets the placeholder show.
        combo->setCurrentIndex(config.name.isEmpty() ? -1 : combo->findData(config.name));
        platform::ui::setWrittenToolTip(combo, combo->currentText());
        // activated() comes only from a choice by the user, so filling the list and setting the
        // index above do not save anything.
        connect(combo, &QComboBox::activated, this, [this, key, combo](int index) {
            const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
            save(key, c.copyWith({.name = combo->itemData(index).toString()}), false);
        });
        row->addWidget(combo, 1);
        auto *refresh = new QToolButton(box);
        refresh->setIcon(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(AppColors::deepNavy)));
        refresh->setToolTip(QStringLiteral("Dò lại máy in"));
        // Asks for the list again; when the new one arrives, the listener set in the constructor
        // redraws the page.
        connect(refresh, &QToolButton::clicked, this,
                [] { ProviderContainer::instance().invalidate(systemPrintersProvider); });
        row->addWidget(refresh);
        col->addLayout(row);
    } else {
        auto *caption = new QLabel(QStringLiteral("Địa chỉ IP máy in (ví dụ: 192.168.1.100)"), box);
        AppTheme::setRole(caption, AppTheme::Role::InputLabel);
        col->addWidget(caption);
        auto *row = new QHBoxLayout;
        QLineEdit *field = m_fields.value(key);
        // The field joins this form until the next render() takes it back. Changing the parent
        // hides a widget, hence the explicit show().
        field->setParent(box);
        field->show();
        row->addWidget(field, 1);
        auto *saveIp = new WholeButton(QStringLiteral("Lưu IP"), box);
        saveIp->setObjectName(QStringLiteral("saveIp_") + key);
        connect(saveIp, &QPushButton::clicked, this, [this, key, field] {
            const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
            // The only save that also confirms success, because the user pressed a button for just
            // this and would otherwise see little change.
            save(key, c.copyWith({.name = field->text().trimmed()}), true);
        });
        row->addWidget(saveIp);
        col->addLayout(row);
        // Shows the stored address, which may differ from the text in the field while the user is
        // typing.
        if (config.isNetwork() && !config.name.isEmpty())
            col->addWidget(
                label(QStringLiteral("Đã lưu IP: ") + config.name, box,
                      QStringLiteral("color: %1; font-weight: bold;").arg(css(AppColors::printing::savedIp))));
        col->addWidget(lanScanBox(key));
    }

    auto *test = new WholeButton(QStringLiteral("In thử nghiệm"), box);
    test->setObjectName(QStringLiteral("testPrint_") + key);
    // The config is read at the click, so the test uses what is stored for the station at that
    // time.
    connect(test, &QPushButton::clicked, this, [this, key] {
        runTestPrint(this, stationName(key),
                     configOf(ProviderContainer::instance().read(printerSettingsProvider), key));
    });
    col->addWidget(test);
    // Only the cashier station gets the button for opening the cash drawer.
    if (key == QLatin1String("cashier")) {
        auto *drawer = new WholeButton(QStringLiteral("Mở két tiền"), box);
        drawer->setObjectName(QStringLiteral("openDrawer_") + key);
        AppTheme::setRole(drawer, AppTheme::Role::OutlinedButton);
        connect(drawer, &QPushButton::clicked, this, [this, key] {
            runDrawerTest(this, configOf(ProviderContainer::instance().read(printerSettingsProvider), key));
        });
        col->addWidget(drawer);
    }
    return box;
}

// Several boxes can be open at once in the narrow layout, one for each network station, but they
// all show the same scan. The station matters only for the chips, which save the picked address
// under this key.
QWidget *PrinterSettingsScreen::lanScanBox(const QString &key) {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("scan_") + key);
    AppTheme::setRole(box, AppTheme::Role::Card);
    auto *col = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(QStringLiteral("Dò tìm máy in tự động"), box, QStringLiteral("font-weight: bold;")));
    QLabel *status =
        label(QString(), box, QStringLiteral("font-size: 12px; color: %1;").arg(css(AppColors::mutedGrey)));
    // The label is registered so that progress can be written to it directly, without rebuilding
    // the page at every step.
    m_scanTexts << status;
    texts->addWidget(status);
    head->addLayout(texts, 1);
    if (m_scanning) head->addWidget(new BusyRing(AppColors::color(AppColors::navy), 18, box));
    auto *scan = new WholeButton(QStringLiteral("Quét"), box);
    scan->setObjectName(QStringLiteral("scanButton_") + key);
    scan->setEnabled(!m_scanning);
    connect(scan, &QPushButton::clicked, this, [this] { startScanning(); });
    head->addWidget(scan);
    col->addLayout(head);
    auto *bar = new QProgressBar(box);
    // The bar counts in thousandths: a progress of 0.5 is 500.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setVisible(m_scanning);
    m_scanBars << bar;
    col->addWidget(bar);
    // Finds go first, then the reason why a scan could not work, then the note that nothing was
    // found. With no scan so far, none of the three is shown.
    if (!m_found.isEmpty()) {
        col->addWidget(label(QStringLiteral("Các máy in phát hiện được (click để chọn):"), box));
        auto *chips = new FlowLayout(nullptr); // as many lines as the found printers need
        for (const DiscoveredPrinter &p : std::as_const(m_found)) {
            auto *chip = new WholeButton(p.ip, box);
            chip->setObjectName(QStringLiteral("chip_") + key + QLatin1Char('_') + p.ip);
            AppTheme::setRole(chip, AppTheme::Role::OutlinedButton);
            const QString ip = p.ip;
            connect(chip, &QPushButton::clicked, this, [this, key, ip] {
                // The field is set directly because syncFields() would pass it over if it had the
                // focus and leave the old text standing.
                if (QLineEdit *f = m_fields.value(key)) f->setText(ip);
                const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
                save(key, c.copyWith({.name = ip}), false);
            });
            chips->addWidget(chip);
        }
        col->addLayout(chips);
    } else if (!m_scanning && !m_scanProblem.isEmpty()) {
        QLabel *problem = label(m_scanProblem, box, QStringLiteral("color: %1;").arg(css(AppColors::red)));
        problem->setObjectName(QStringLiteral("scanProblem_") + key);
        // Progress above zero tells a scan that ran and found nothing from one that was never
        // started.
        col->addWidget(problem);
    } else if (!m_scanning && m_progress > 0) {
        QLabel *none =
            label(QStringLiteral("Không phát hiện máy in nào hoạt động trong dải IP này. Vui lòng kiểm tra kết "
                                 "nối mạng Wifi của máy in."),
                  box, QStringLiteral("color: %1;").arg(css(AppColors::red)));
        none->setObjectName(QStringLiteral("scanProblem_") + key);
        col->addWidget(none);
    }
    // The new label and bar are still blank; this gives them the current state, also when the page
    // is rebuilt in the middle of a scan.
    updateScanProgress();
    return box;
}

// The percentage is cut, not rounded, so 0.256 reads 25%. All registered boxes are updated
// together, and the guarded pointers skip any that have been deleted.
void PrinterSettingsScreen::updateScanProgress() {
    const QString text = m_scanning ? QStringLiteral("Đang quét dải mạng IP... (") +
                                          QString::number(int(m_progress * 100)) + QStringLiteral("%)")
                                    : QStringLiteral("Tự động phát hiện các máy in cổng 9100 trong mạng Wifi");
    for (const QPointer<QLabel> &l : std::as_const(m_scanTexts))
        if (l) l->setText(text);
    for (const QPointer<QProgressBar> &b : std::as_const(m_scanBars))
        if (b) b->setValue(int(m_progress * 1000));
}

// Resets the shared scan state, ends a scan still running, starts the new one and redraws. The
// redraw comes last, so the boxes show the ring and a disabled button from the start.
void PrinterSettingsScreen::startScanning() {
    m_scanning = true;
    m_progress = 0;
    m_found.clear();
    // The earlier subscription is ended before its place is taken, so the finds of two scans do
    // not mix in m_found.
    m_scan.cancel();
    const std::shared_ptr<NetworkPrinterSearchService> search = searchService();
    // The plan is read only for its problem, to have a clear message ready. The scan is started in
    // either case, and the message appears when it ends.
    const NetworkPrinterSearchService::Plan plan = search->plan();
    using Problem = NetworkPrinterSearchService::Plan::Problem;
    m_scanProblem = plan.problem == Problem::noIPv4
                        ? QStringLiteral("Không quét được: thiết bị chưa có địa chỉ IPv4 trong mạng nội bộ (Wifi/LAN).")
                    : plan.problem == Problem::notLocal
                        ? QStringLiteral("Không quét được: địa chỉ của thiết bị (") +
                              plan.ownAddress.value_or(QString()) + QStringLiteral(") không thuộc mạng nội bộ.")
                        : QString();
    // The callbacks hold a guarded pointer instead of the bare screen, and each tests it before
    // touching a member.
    QPointer<PrinterSettingsScreen> self(this);
    m_scan = search
                 ->discoverPrinters([self](double p) {
                     if (!self) return;
                     self->m_progress = p;
                     // Only the texts and bars change here; a full render() at every step would
                     // rebuild the page over and over.
                     self->updateScanProgress();
                 })
                 .listen(
                     [self](DiscoveredPrinter p) {
                         // A find is just collected. Its chip appears with the next redraw, at the
                         // latest when the scan is done.
                         if (self) self->m_found << p;
                     },
                     {},
                     [self] {
                         if (!self) return;
                         // Has to be cleared before render(), or the boxes would be rebuilt with
                         // the ring and a disabled button.
                         self->m_scanning = false;
                         self->render();
                         // A known problem replaces the count, since a report of zero printers
                         // would suggest that the network had been searched.
                         if (!self->m_scanProblem.isEmpty()) {
                             Snack::error(self, self->m_scanProblem);
                             return;
                         }
                         Snack::show(self, QStringLiteral("✅ Đã quét xong mạng nội bộ. Tìm thấy ") +
                                               QString::number(self->m_found.size()) + QStringLiteral(" máy in."));
                     });
    render();
}

// Sends a test by the way that fits the station's type: a small PDF to a system printer, or a test
// page to the address. All failures are collected as text in the try block and shown in one place
// at the end.
QCoro::Task<> PrinterSettingsScreen::runTestPrint(QPointer<PrinterSettingsScreen> self, QString label,
                                                  PrinterConfig config) {
    QString failure;
    try {
        // Thrown inside the try block so that a missing printer is reported in the same dialog as
        // a failed print.
        if (config.name.isEmpty()) throw platform::AppError(QStringLiteral("Vui lòng chọn máy in hoặc nhập IP trước."));
        if (config.type == QLatin1String("system")) {
            const QByteArray pdf = systemTestPdf(label, config.name);
            const bool printed =
                co_await platform::Printing::directPrintPdf(config.name, pdf, QStringLiteral("Velico POS test"));
            // A refused job comes back as false, not as an exception, so it is turned into one
            // here to join the other failures.
            if (!printed)
                throw platform::AppError(QStringLiteral("Máy in ") + config.name +
                                         QStringLiteral(" không nhận lệnh in."));
        } else {
            co_await StationPrinterDispatcher::thermal().printTestPage(config.name, label);
        }
    } catch (...) {
        // The text is kept for later because a coroutine cannot wait inside a catch block, and the
        // error dialog is waited for.
        failure = platform::errorText(std::current_exception());
    }
    // Whether or not the print went through, nothing is shown once the screen has closed.
    if (!self) co_return;
    if (failure.isEmpty()) {
        Snack::success(self, QStringLiteral("✅ Đã gửi lệnh in thử nghiệm."));
        co_return;
    }
    // Removes a technical prefix, wherever it occurs, so the dialog shows only the message itself.
    failure.remove(QStringLiteral("Exception: "));
    co_await showConnectionError(self, QStringLiteral("Lỗi Kết Nối"), failure);
}

// Only a network printer is sent a command from here. For a system printer the dialog explains
// where the drawer is set up, and nothing is sent.
QCoro::Task<> PrinterSettingsScreen::runDrawerTest(QPointer<PrinterSettingsScreen> self, PrinterConfig config) {
    if (!config.isNetwork()) {
        co_await showConnectionError(
            self, QStringLiteral("Mở Két Máy In Hệ Thống"),
            QStringLiteral(
                "Đối với máy in hệ thống (local USB), lệnh mở két tiền được điều khiển tự động bởi Driver máy "
                "in của hệ điều hành Windows.\n\nĐể kích hoạt, bạn vui lòng cấu hình \"Device Settings -> Cash "
                "Drawer\" trong Driver máy in của Windows, hoặc bấm nút \"In thử nghiệm\" phía trên để gửi lệnh "
                "in kích mở két."));
        co_return;
    }
    // An empty address gets a short notice instead of an attempt that could not reach any printer.
    if (config.name.isEmpty()) {
        Snack::show(self, QStringLiteral("Vui lòng nhập IP máy in trước."), {.durationMs = 1000});
        co_return;
    }
    QString failure;
    try {
        co_await StationPrinterDispatcher::thermal().openCashDrawer(config.name);
    } catch (...) {
        // As in the test print, only the text is kept here and the dialog follows after the block.
        failure = platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure.isEmpty()) {
        Snack::show(self, QStringLiteral("Đã gửi lệnh mở két tiền."), {.durationMs = 1000});
        co_return;
    }
    co_await showConnectionError(self, QStringLiteral("Lỗi Kết Nối"), QStringLiteral("Không thể mở két: ") + failure);
}

QCoro::Task<> PrinterSettingsScreen::showConnectionError(QPointer<PrinterSettingsScreen> self, QString title,
                                                         QString text) {
    // Tested here as well, so callers can use this after a wait of their own. The task ends when
    // the dialog is closed.
    if (!self) co_return;
    auto *dialog = new platform::ui::AlertDialog(title, text);
    dialog->setObjectName(QStringLiteral("printerErrorDialog"));
    dialog->addAction(QStringLiteral("Đồng ý"), std::any(), platform::ui::AlertDialog::Primary);
    co_await platform::ui::showDialog(self, dialog);
}

// The selected station gets a tinted fill, a thicker border and bold text. The stored address is
// shown only for a network station that is on and has one.
QWidget *PrinterSettingsScreen::stationCard(const QString &key, const PrinterConfig &config) {
    const bool selected = key == m_selected;
    auto *card = new QPushButton;
    card->setObjectName(QStringLiteral("stationCard_") + key);
    card->setCursor(Qt::PointingHandCursor);
    // The border and padding are tied to this card's object name, so that they apply to the button
    // alone.
    card->setStyleSheet(
        QStringLiteral("QPushButton#%1 { background: %2; border: %3px solid %4; border-radius: 10px; text-align: left;"
                       " padding: 10px; min-height: 40px; }")
            .arg(card->objectName(), css(selected ? AppColors::printing::selectedTint : AppColors::white),
                 selected ? QStringLiteral("1.8") : QStringLiteral("1"),
                 css(selected ? AppColors::navy : AppColors::printing::cardEdge)));
    auto *col = new QVBoxLayout(card);
    auto *row = new QHBoxLayout;
    row->addWidget(dot(config.enabled, card));
    row->addWidget(label(sectionTitle(key), card,
                         QStringLiteral("font-weight: %1; color: %2; background: transparent;")
                             .arg(selected ? QStringLiteral("bold") : QStringLiteral("500"),
                                  css(selected ? AppColors::navy : AppColors::printing::cardTitle))),
                   1);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(AppIcons::icon(QStringLiteral("chevron_right"),
                                    AppColors::color(selected ? AppColors::navy : AppColors::neutralGrey))
                         .pixmap(16, 16));
    row->addWidget(arrow);
    col->addLayout(row);
    if (config.enabled && config.isNetwork() && !config.name.isEmpty())
        col->addWidget(label(QStringLiteral("Đã lưu IP: ") + config.name, card,
                             QStringLiteral("color: %1; font-weight: bold; background: transparent;")
                                 .arg(css(AppColors::printing::savedIp))));
    // A button works out its size from its own text, which is empty here, and not from the layout
    // inside it. The height therefore has to be set from the layout: a content of 46 gives at
    // least 54.
    card->setMinimumHeight(col->sizeHint().height() + 8);
    connect(card, &QPushButton::clicked, this, [this, key] {
        // The selection must be changed before the redraw, as fillWideLayout() builds the fields
        // and the preview for m_selected.
        m_selected = key;
        render();
    });
    return card;
}

// Makes the lasting frame of the wide layout and leaves its panes empty for fillWideLayout(). The
// station list has a fixed width; fields and preview share the rest 4 to 3, so 700 pixels are
// split into about 400 and 300 unless a minimum width gets in the way.
QWidget *PrinterSettingsScreen::buildWideFrame() {
    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("printerSettingsWide"));
    auto *h = new QHBoxLayout(body);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    m_leftScroll = makeScroll(QStringLiteral("printerSettingsStations"), body);
    m_leftScroll->setFixedWidth(kLeftPanelWidth);
    m_leftScroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border-right: 1px solid %2; }")
                                    .arg(css(AppColors::white), css(AppColors::line)));
    h->addWidget(m_leftScroll);
    m_configScroll = makeScroll(QStringLiteral("printerSettingsConfig"), body);
    h->addWidget(m_configScroll, 4);
    m_previewDivider = AppTheme::makeDivider(body, true);
    h->addWidget(m_previewDivider);
    // The preview is not in a scroll area of its own, so it always has the height of the window's
    // body and its content has to fit that.
    m_previewHost = new QWidget(body);
    m_previewHost->setObjectName(QStringLiteral("stationPreviewHost"));
    auto *ph = new QVBoxLayout(m_previewHost);
    ph->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_previewHost, 3);
    return body;
}

// The narrowest the station's fields may be: the two type choices side by side, the printer list and the field
// captions, in the pane's margins and beside its scroll bar. The same for every station and state, so the preview keeps
// its place when a station is switched on or off.
int PrinterSettingsScreen::fieldsMinimumWidth() {
    // A throwaway widget that is never shown copies the widest parts of the form only to be
    // measured, and its children go with it. Captions, margins and button roles must match those
    // in stationConfigFields() and the pane, or the result is too small.
    QWidget probe;
    auto *col = new QVBoxLayout(&probe);
    col->setContentsMargins(20, 0, 20, 0);
    auto *types = new QHBoxLayout;
    for (const QString &text : {QStringLiteral("Máy in Hệ thống"), QStringLiteral("Kết nối Mạng IP")}) {
        auto *b = new WholeButton(text, &probe);
        AppTheme::setRole(b, AppTheme::Role::OutlinedButton);
        types->addWidget(b);
    }
    col->addLayout(types);
    auto *choice = new QHBoxLayout;
    auto *combo = new QComboBox(&probe);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kPrinterChoiceChars);
    choice->addWidget(combo, 1);
    choice->addWidget(new QToolButton(&probe));
    col->addLayout(choice);
    for (const QString &text :
         {QStringLiteral("Địa chỉ IP máy in (ví dụ: 192.168.1.100)"), QStringLiteral("Chọn Máy In")}) {
        auto *caption = new QLabel(text, &probe);
        AppTheme::setRole(caption, AppTheme::Role::InputLabel);
        col->addWidget(caption);
    }
    // The style sheets' fonts and paddings must be applied first, or the widths would be those of
    // the default look.
    probe.ensurePolished();
    // Room for the scroll bar is always added, so the fields still fit when the pane becomes long
    // enough to need one.
    return probe.minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Fills the station list first, then the selected station's pane, and last decides on the preview.
// The pane has to be complete before the preview is placed, because its measured width decides
// whether there is room beside it.
void PrinterSettingsScreen::fillWideLayout(const StationPrintersState &state) {
    auto *left = new QWidget;
    auto *lc = new QVBoxLayout(left);
    lc->setContentsMargins(16, 16, 16, 16);
    lc->setSpacing(8);
    const QString heading = QStringLiteral("font-weight: bold; font-size: 15px; color: %1;").arg(css(AppColors::navy));
    lc->addWidget(label(QStringLiteral("Trạm In Hệ Thống"), left, heading));
    for (const QString &key : stationKeys()) lc->addWidget(stationCard(key, configOf(state, key)));
    lc->addWidget(AppTheme::makeDivider(left));
    lc->addWidget(label(QStringLiteral("Tuỳ Chọn Tự Động"), left, heading));
    lc->addWidget(switchesCard(state, true));
    lc->addWidget(helpSection());
    lc->addStretch(1);
    replaceContent(m_leftScroll, left);

    const PrinterConfig &config = configOf(state, m_selected);
    auto *pane = new QWidget;
    auto *pc = new QVBoxLayout(pane);
    pc->setContentsMargins(20, 20, 20, 20);
    auto *head = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    QLabel *name = label(stationName(m_selected), pane,
                         QStringLiteral("font-weight: bold; font-size: 20px; color: %1;").arg(css(AppColors::navy)));
    name->setObjectName(QStringLiteral("selectedStationName"));
    texts->addWidget(name);
    texts->addWidget(label(QStringLiteral("Trạng thái: ") +
                               (config.enabled ? QStringLiteral("Đang hoạt động") : QStringLiteral("Đang tắt")),
                           pane, QStringLiteral("color: %1;").arg(css(AppColors::mutedGrey))));
    head->addLayout(texts, 1);
    ToggleSwitch *sw = toggle(config.enabled, pane);
    sw->setObjectName(QStringLiteral("enabled_") + m_selected);
    // The handler keeps the key this switch was built for instead of reading m_selected when it is
    // used.
    const QString key = m_selected;
    connect(sw, &QAbstractButton::toggled, this, [this, key](bool on) {
        const PrinterConfig c = configOf(ProviderContainer::instance().read(printerSettingsProvider), key);
        save(key, c.copyWith({.enabled = on}), false);
    });
    head->addWidget(sw, 0, Qt::AlignTop);
    pc->addLayout(head);
    // A station that is off shows only its name, state and switch, so it can be turned on again.
    if (config.enabled) {
        pc->addSpacing(20);
        pc->addWidget(stationConfigFields(m_selected, config));
    }
    pane->ensurePolished();
    // The common minimum holds the preview still when stations are switched; the pane's own width
    // counts too, for content that needs more, such as a long unbroken text. This must be set
    // before previewFitsBeside() reads it.
    m_fieldsMinWidth = std::max(fieldsMinimumWidth(),
                                pane->minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_previewBeside = previewFitsBeside();
    if (!m_previewBeside) {
        // No room beside the fields: the preview follows them.
        pc->addSpacing(20);
        QWidget *preview = stationPreview(m_selected);
        // Inside a scrolling pane the preview has no height to fill, so it gets a fixed one.
        preview->setFixedHeight(kStackedPreviewHeight);
        pc->addWidget(preview);
    }
    pc->addStretch(1);
    // Beside the preview the fields are not squeezed below their minimum. Stacked, the limit is
    // lifted because the pane has the whole width to itself.
    m_configScroll->setMinimumWidth(m_previewBeside ? m_fieldsMinWidth : 0);
    replaceContent(m_configScroll, pane);

    m_previewDivider->setVisible(m_previewBeside);
    m_previewHost->setVisible(m_previewBeside);
    // An empty key stands for "no preview beside the fields".
    const QString previewKey = m_previewBeside ? m_selected : QString();
    // The preview is rebuilt only if the station or its place has changed. Saving an address for
    // the selected cashier leaves the key at "cashier" and the preview untouched, while moving it
    // under the fields makes the key empty and clears the host.
    if (previewKey != m_previewKey) {
        clearLayout(m_previewHost->layout());
        if (m_previewBeside) m_previewHost->layout()->addWidget(stationPreview(m_selected));
        m_previewKey = previewKey;
    }
}

// Used for both places of the preview. The cup label has a fixed size and sits at the top with a
// stretch below; the other two fill the pane. Any key that is neither the label nor the cashier is
// treated as a kitchen station.
QWidget *PrinterSettingsScreen::stationPreview(const QString &key) {
    auto *pane = new QFrame;
    pane->setObjectName(QStringLiteral("stationPreview"));
    pane->setStyleSheet(QStringLiteral("#stationPreview { background: %1; }").arg(css(AppColors::printing::page)));
    auto *col = new QVBoxLayout(pane);
    col->setContentsMargins(16, 16, 16, 16);
    if (key == QLatin1String("barLabel")) {
        col->addWidget(stickerMockPreview(pane), 0, Qt::AlignHCenter | Qt::AlignTop);
        col->addStretch(1);
    } else if (key == QLatin1String("cashier")) {
        col->addWidget(new CashierTemplatePreview(pane), 1);
    } else {
        col->addWidget(kitchenStationPreview(key, pane), 1);
    }
    return pane;
}

} // namespace app::bill_printer

#include "moc_PrinterSettingsScreen.cpp"
