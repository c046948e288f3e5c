/*
 * Edits the kitchen ticket template of one station through a scrolling column of cards. Each
 * control sends a small set of changes to `change`, which merges it into the panel's own copy and
 * hands the result to the station's provider. The way back is `setTemplate`, which replaces the
 * copy and calls `refresh` to bring the controls in line without publishing again. Switches and
 * sliders are built from tables that pair a reader with a writer, and the readers are kept so that
 * `refresh` can walk over them.
 */
#include "modules/bill_printer/screens/kitchen/KitchenConfigPanel.h"

#include "modules/bill_printer/providers/KitchenTemplateProviders.h"
#include "modules/bill_printer/screens/common/DesignerKit.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Tap.h"

#include <QDebug>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;
using platform::state::ProviderContainer;
namespace P = AppColors::printing;
using Changes = KitchenTicketTemplate::Changes;

namespace {

// The mark is aligned to the top, so it stays beside the first line when a long tip wraps.
QWidget *tipRow(const QString &icon, QRgb color, const QString &text, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *mark = new QLabel(row);
    mark->setPixmap(AppIcons::pixmap(icon, AppColors::color(color), 16));
    h->addWidget(mark, 0, Qt::AlignTop);
    auto *label = new QLabel(text, row);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(AppColors::deepNavy)));
    h->addWidget(label, 1);
    return row;
}

// "Đặt lại mặc định phiếu bếp" runs without a question and says nothing when it is stored; a reset the store did
// not take says so (the stored template stays in use).
QCoro::Task<> resetKitchenTemplate(QPointer<QWidget> context, QString station) {
    // The pointer to the context is guarded because the panel can be deleted while the reset is
    // pending; the warning is then skipped. The station is a copy of its own for the same reason.
    try {
        const SaveOutcome outcome =
            co_await ProviderContainer::instance().notifier(kitchenTemplateProviderFor(station)).reset();
        if (context && !outcome.storeWritten) showNotStored(context, outcome);
    } catch (const std::exception &e) {
        // A reset that throws ends here with a log line, and no message is shown.
        qInfo().noquote() << QStringLiteral("[KitchenTemplate] reset error: ") + platform::errorText(e);
    }
}

// A line one pixel high, drawn by its background colour.
QFrame *rule(QRgb color, QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(css(color)));
    return line;
}

} // namespace

// Builds every control first and calls `refresh` at the end. The station is fixed for the life of
// the panel, while the template and the state of the tips can be replaced later.
KitchenConfigPanel::KitchenConfigPanel(QString station, KitchenTicketTemplate templ, bool tipsOpen,
                                       std::function<void()> flipTips, QWidget *parent)
    : QScrollArea(parent), m_station(std::move(station)), m_templ(std::move(templ)), m_tipsOpen(tipsOpen),
      m_flipTips(std::move(flipTips)) {
    setObjectName(QStringLiteral("kitchenConfigPanel"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kitchenConfigContent"));
    content->setStyleSheet(QStringLiteral("#kitchenConfigContent { background: %1; }").arg(css(P::page)));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);
    // The tips box comes without a parent; adding it to the layout makes it a child of the
    // content.
    col->addWidget(tipsPanel());

    // `body` is reused: each call of `section` points it at the column of the new card, and
    // whatever is added after that lands in the latest card. Moving a block above its `section`
    // call would put its controls in the card before, or use a null pointer in the first one.
    QVBoxLayout *body = nullptr;
    col->addWidget(section(QStringLiteral("straighten"), QStringLiteral("Khổ Giấy"), &body));
    auto *chips = new QHBoxLayout;
    // The controls are created on `content`, but they become children of the card once its layout
    // takes them in.
    m_chip58 = choiceChip(QStringLiteral("58mm"), content);
    m_chip58->setObjectName(QStringLiteral("kitchenPaper_58mm"));
    m_chip80 = choiceChip(QStringLiteral("80mm"), content);
    m_chip80->setObjectName(QStringLiteral("kitchenPaper_80mm"));
    // The change names the paper size alone. The chips are not repainted by the click itself but
    // by `refresh`, when a template arrives through `setTemplate`.
    connect(m_chip58, &QPushButton::clicked, this, [this] { change({.paperSize = QStringLiteral("58mm")}); });
    connect(m_chip80, &QPushButton::clicked, this, [this] { change({.paperSize = QStringLiteral("80mm")}); });
    chips->addWidget(m_chip58);
    chips->addWidget(m_chip80);
    chips->addStretch(1);
    body->addLayout(chips);
    // Left empty here; `refresh` writes the text that belongs to the paper size.
    m_paperInfo = fieldLabel(QString(), content);
    m_paperInfo->setObjectName(QStringLiteral("kitchenPaperInfo"));
    m_paperInfo->setWordWrap(true);
    body->addWidget(m_paperInfo);

    col->addWidget(section(QStringLiteral("label"), QStringLiteral("Tiêu Đề Phiếu"), &body));
    m_header = new QLineEdit(m_templ.headerText, content);
    m_header->setObjectName(QStringLiteral("kitchenHeader"));
    m_header->setPlaceholderText(QStringLiteral("VD: PHIẾU BẾP / BẾP NÓNG / BAR NƯỚC"));
    // `textEdited` fires for the user's typing and not for `setText`, so `refresh` can write into
    // the field without starting another change.
    connect(m_header, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A cleared field stores "PHIẾU BẾP" in the template while the field itself stays empty
        // and shows its placeholder. Typing "BAR" after that stores "BAR".
        change({.headerText = text.isEmpty() ? QStringLiteral("PHIẾU BẾP") : text});
    });
    body->addWidget(m_header);
    auto *hintRow = new QHBoxLayout;
    auto *bulb = new QLabel(content);
    bulb->setPixmap(AppIcons::pixmap(QStringLiteral("bulb"), AppColors::color(AppColors::mutedGrey), 14));
    hintRow->addWidget(bulb, 0, Qt::AlignTop);
    auto *hint =
        new QLabel(QStringLiteral("Gợi ý: Phân chia theo trạm → \"BẾP NÓNG\" / \"BAR NƯỚC\" / \"GRILL\""), content);
    hint->setObjectName(QStringLiteral("kitchenHeaderHint"));
    hint->setWordWrap(true);
    hint->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px; font-style: italic;").arg(css(AppColors::mutedGrey)));
    hintRow->addWidget(hint, 1);
    body->addLayout(hintRow);

    col->addWidget(section(QStringLiteral("eye"), QStringLiteral("Hiển Thị Trên Phiếu"), &body));
    // One row of the switch table: `read` takes the value out of a template, and `set` makes a
    // change holding that one field. Both must name the same field, or a switch would show one
    // setting and alter another.
    struct SwitchField {
        const char *name;
        QString label, icon;
        bool recommended;
        std::function<bool(const KitchenTicketTemplate &)> read;
        std::function<Changes(bool)> set;
    };
    // The first column becomes the end of the row's object name, for example
    // "kitchenSwitch_showNote". The flag decides whether the row carries the "nên bật" mark.
    const QList<SwitchField> switches{
        {"showTableName", QStringLiteral("Tên bàn / Mang đi"), QStringLiteral("table"), true,
         [](const auto &t) { return t.showTableName; }, [](bool v) { return Changes{.showTableName = v}; }},
        {"showOrderNumber", QStringLiteral("Số thứ tự đơn"), QStringLiteral("tag"), false,
         [](const auto &t) { return t.showOrderNumber; }, [](bool v) { return Changes{.showOrderNumber = v}; }},
        {"showDateTime", QStringLiteral("Thời gian gọi món"), QStringLiteral("timer"), false,
         [](const auto &t) { return t.showDateTime; }, [](bool v) { return Changes{.showDateTime = v}; }},
        {"showNote", QStringLiteral("Ghi chú đặc biệt"), QStringLiteral("note"), true,
         [](const auto &t) { return t.showNote; }, [](bool v) { return Changes{.showNote = v}; }},
        {"showDivider", QStringLiteral("Đường kẻ phân cách"), QStringLiteral("rule"), false,
         [](const auto &t) { return t.showDivider; }, [](bool v) { return Changes{.showDivider = v}; }},
        {"boldItemName", QStringLiteral("In đậm tên món"), QStringLiteral("bold"), true,
         [](const auto &t) { return t.boldItemName; }, [](bool v) { return Changes{.boldItemName = v}; }},
        {"showWaiterName", QStringLiteral("Tên nhân viên order"), QStringLiteral("person"), true,
         [](const auto &t) { return t.showWaiterName; }, [](bool v) { return Changes{.showWaiterName = v}; }},
    };
    for (const SwitchField &field : switches) {
        auto *row = new SwitchRow(field.label, field.read(m_templ), content, field.icon,
                                  field.recommended ? QStringLiteral("nên bật") : QString());
        row->setObjectName(QStringLiteral("kitchenSwitch_") + QString::fromLatin1(field.name));
        // The writer is copied into the callback because the table is a local of the constructor
        // and is gone by the time the user flips a switch.
        const auto set = field.set;
        row->onChange = [this, set](bool on) { change(set(on)); };
        body->addWidget(row);
        // The row and its reader are kept together, so `refresh` can update the switches without
        // knowing which fields they stand for.
        m_switches << std::pair{row, field.read};
    }

    col->addWidget(section(QStringLiteral("text_size"), QStringLiteral("Cỡ Chữ"), &body));
    // The same pairing for font sizes, with the range of the slider and a hint below it.
    struct SliderField {
        const char *name;
        QString label;
        int min, max;
        QRgb accent;
        QString hint;
        std::function<int(const KitchenTicketTemplate &)> read;
        std::function<Changes(int)> set;
    };
    // The minimum of a slider can lie below the size its hint advises: dish names go down to 10 px
    // although the hint says 12. The hint is advice, and the range is the limit that the slider is
    // given.
    const QList<SliderField> sliders{
        {"headerFontSize", QStringLiteral("Tiêu đề phiếu"), 14, 24, P::sliderHeader,
         QStringLiteral("Chữ to nổi bật — nên từ 16px trở lên"), [](const auto &t) { return t.headerFontSize; },
         [](int v) { return Changes{.headerFontSize = v}; }},
        {"tableFontSize", QStringLiteral("Tên bàn"), 12, 22, P::sliderTable,
         QStringLiteral("Phải đọc được từ xa — nên từ 14px trở lên"), [](const auto &t) { return t.tableFontSize; },
         [](int v) { return Changes{.tableFontSize = v}; }},
        {"itemFontSize", QStringLiteral("Tên món"), 10, 20, P::sliderItem,
         QStringLiteral("Bếp cần đọc nhanh — nên từ 12px trở lên"), [](const auto &t) { return t.itemFontSize; },
         [](int v) { return Changes{.itemFontSize = v}; }},
        {"qtyFontSize", QStringLiteral("Số lượng (⬤ vòng tròn)"), 14, 30, P::sliderQty,
         QStringLiteral("Càng to càng tốt — bếp nhìn thoáng là biết ngay"), [](const auto &t) { return t.qtyFontSize; },
         [](int v) { return Changes{.qtyFontSize = v}; }},
    };
    for (const SliderField &field : sliders) {
        // The bounds are whole numbers in the table and are converted because the slider works
        // with doubles.
        auto *row = new SliderRow({.label = field.label,
                                   .min = double(field.min),
                                   .max = double(field.max),
                                   .whole = true,
                                   .suffix = QStringLiteral("px"),
                                   .accent = field.accent,
                                   .hint = field.hint},
                                  field.read(m_templ), content);
        row->setObjectName(QStringLiteral("kitchenSlider_") + QString::fromLatin1(field.name));
        const auto set = field.set;
        // The cast cuts off any fraction, so 15.9 would become 15; the slider is set up with
        // `whole` to deal in whole pixels.
        row->onChange = [this, set](double v) { change(set(int(v))); };
        body->addWidget(row);
        m_sliders << std::pair{row, field.read};
    }

    auto *reset = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), AppColors::color(AppColors::red)),
                                  QStringLiteral("Đặt lại mặc định phiếu bếp"), content);
    reset->setObjectName(QStringLiteral("kitchenReset"));
    AppTheme::setRole(reset, AppTheme::Role::OutlinedButton);
    reset->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(css(AppColors::red)));
    // The reset goes to the provider and leaves the panel's own copy alone; the controls follow
    // when the restored template comes in through `setTemplate`. The task is not awaited, so the
    // click returns while the reset may still be running.
    connect(reset, &QPushButton::clicked, this, [this, station = m_station] { resetKitchenTemplate(this, station); });
    col->addWidget(reset);
    col->addStretch(1);
    // The scroll area owns the content from here on, and with it all the cards.
    setWidget(content);
    // Must come last: `refresh` uses the chips, the paper text and the header field without
    // checking them.
    refresh();
}

// Builds the collapsible box of advice. Its header and its body are separate widgets, so hiding
// the body leaves the header there to open it again.
QWidget *KitchenConfigPanel::tipsPanel() {
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("kitchenTips"));
    box->setStyleSheet(QStringLiteral("#kitchenTips { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(css(P::tipsBox), css(P::tipsEdge)));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 10, 12, 10);
    auto *head = new QFrame(box);
    head->setObjectName(QStringLiteral("kitchenTipsHeader"));
    head->setCursor(Qt::PointingHandCursor);
    auto *h = new QHBoxLayout(head);
    h->setContentsMargins(0, 0, 0, 0);
    auto *bulb = new QLabel(head);
    bulb->setPixmap(AppIcons::pixmap(QStringLiteral("bulb"), AppColors::color(P::tipsEdge), 18));
    h->addWidget(bulb);
    auto *title = new QLabel(QStringLiteral("Hướng dẫn thiết kế phiếu bếp"), head);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 13px;").arg(css(AppColors::deepNavy)));
    h->addWidget(title, 1);
    m_tipsChevron = new QLabel(head);
    h->addWidget(m_tipsChevron);
    // A tap does not open or close the box directly. It asks the owner through `m_flipTips`, and
    // the visible state changes when `setTipsOpen` is called; with no function set a tap does
    // nothing.
    platform::ui::Tap::on(head, [this] {
        if (m_flipTips) m_flipTips();
    });
    col->addWidget(head);

    m_tipsBody = new QWidget(box);
    m_tipsBody->setObjectName(QStringLiteral("kitchenTipsBody"));
    auto *body = new QVBoxLayout(m_tipsBody);
    body->setContentsMargins(0, 6, 0, 0);
    body->setSpacing(2);
    body->addWidget(rule(P::tipsEdge, m_tipsBody));
    // The advice comes in two groups divided by a line: first what to do, with check marks, then
    // what to avoid, with crosses.
    for (const QString &tip : {QStringLiteral("Font chữ to (14px+) — bếp đọc từ xa, tay dính dầu mỡ"),
                               QStringLiteral("Số lượng nổi bật (vòng tròn to) — nhìn thoáng biết ngay"),
                               QStringLiteral("Bật tên bàn — biết mang ra bàn nào"),
                               QStringLiteral("Bật ghi chú — ít cay, không hành, dị ứng... rất quan trọng"),
                               QStringLiteral("Tiêu đề riêng theo trạm: \"BẾP NÓNG\" / \"BAR NƯỚC\"")})
        body->addWidget(tipRow(QStringLiteral("check"), P::taken, tip, m_tipsBody));
    body->addWidget(rule(AppColors::lightGrey, m_tipsBody));
    for (const QString &tip : {QStringLiteral("Không in giá tiền — bếp không cần, gây rối"),
                               QStringLiteral("Không thêm QR, điểm thưởng, quảng cáo — lãng phí giấy"),
                               QStringLiteral("Không dùng font dưới 12px — bếp nóng, khói, đọc không rõ"),
                               QStringLiteral("Không in logo — chất lượng xấu, tốn giấy")})
        body->addWidget(tipRow(QStringLiteral("close"), AppColors::red, tip, m_tipsBody));
    col->addWidget(m_tipsBody);
    // Called after both the body and the chevron exist, as it sets the visibility of the one and
    // gives the other its first picture.
    setTipsOpen(m_tipsOpen);
    return box;
}

// Makes a white card with an icon and a title, and hands out its column through `body` for the
// caller to fill. The card is returned without a parent, so the caller must add it to a layout;
// the column belongs to the card and lives as long as it does.
QWidget *KitchenConfigPanel::section(const QString &icon, const QString &title, QVBoxLayout **body) {
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("kitchenSection"));
    card->setStyleSheet(QStringLiteral("#kitchenSection { background: white; border-radius: 12px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    shadow->setColor(AppColors::translucent(AppColors::black, 20));
    // The card takes ownership of the shadow.
    card->setGraphicsEffect(shadow);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    auto *square = new QLabel(card);
    // A fixed 30 px square with the 18 px icon centred in it, which leaves 6 px on each side.
    square->setFixedSize(30, 30);
    square->setAlignment(Qt::AlignCenter);
    square->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(css(P::paleNavy)));
    square->setPixmap(AppIcons::pixmap(icon, AppColors::color(AppColors::deepNavy), 18));
    head->addWidget(square);
    auto *label = new QLabel(title, card);
    label->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold; font-size: 14px;").arg(css(AppColors::deepNavy)));
    head->addWidget(label, 1);
    col->addLayout(head);
    *body = col;
    return card;
}

// Sets the state it is given instead of toggling, so calling it twice with the same value changes
// nothing. One chevron picture serves both states: it is turned by 180 degrees while the box is
// open and drawn as it is when closed.
void KitchenConfigPanel::setTipsOpen(bool open) {
    m_tipsOpen = open;
    if (m_tipsBody) m_tipsBody->setVisible(open);
    if (m_tipsChevron)
        m_tipsChevron->setPixmap(
            AppIcons::pixmap(QStringLiteral("expand_more"), AppColors::color(AppColors::deepNavy), 20)
                .transformed(QTransform().rotate(open ? 180 : 0)));
}

// The panel's copy is updated before the provider is told, so successive edits add up. Choosing
// 58mm and then switching the notes off publishes a template with both changes, even if no
// `setTemplate` came in between. No save is requested here.
void KitchenConfigPanel::change(const Changes &changes) {
    m_templ = m_templ.copyWith(changes);
    ProviderContainer::instance().notifier(kitchenTemplateProviderFor(m_station)).setTemplate(m_templ);
}

// The way in from outside. It does not go through `change`, so a template received from the
// provider is not sent back to it.
void KitchenConfigPanel::setTemplate(KitchenTicketTemplate templ) {
    m_templ = std::move(templ);
    refresh();
}

// Copies the template into the controls and may be called at any time after construction. Each
// chip is compared on its own, so a size that is neither 58mm nor 80mm leaves both unselected.
void KitchenConfigPanel::refresh() {
    const bool narrow = m_templ.paperSize == QLatin1String("58mm");
    setChipSelected(m_chip58, narrow, AppColors::deepNavy);
    setChipSelected(m_chip80, m_templ.paperSize == QLatin1String("80mm"), AppColors::deepNavy);
    m_paperInfo->setText(narrow ? QStringLiteral("58mm — Máy in cầm tay nhỏ. Chữ cần to hơn để bếp đọc rõ.")
                                : QStringLiteral("80mm — Khổ phổ biến nhất, đọc thoải mái từ xa."));
    // The field follows a header set elsewhere (the stored template, a reset) while nobody types in it.
    const QString shown = m_header->text().isEmpty() ? QStringLiteral("PHIẾU BẾP") : m_header->text();
    // An empty field counts as "PHIẾU BẾP", the text `change` stored for it. So after the user
    // clears the field and leaves it, the two are equal and the field stays empty; with a stored
    // "BẾP NÓNG" they differ and the field is filled. The focus check keeps the cursor and
    // half-typed text from being overwritten.
    if (!m_header->hasFocus() && shown != m_templ.headerText) m_header->setText(m_templ.headerText);
    // Each row is set from its own stored reader, so a new entry in the tables is covered here
    // without further code.
    for (const auto &[row, read] : std::as_const(m_switches)) row->setValue(read(m_templ));
    for (const auto &[row, read] : std::as_const(m_sliders)) row->setValue(read(m_templ));
}

} // namespace app::bill_printer

#include "moc_KitchenConfigPanel.cpp"
