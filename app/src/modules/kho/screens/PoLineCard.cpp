/*
 * Builds the card for one line of a goods-received note and keeps that line in step with what is
 * typed. The line object is shared with whoever made the card, so an edit is visible there without
 * a save step. Both text fields follow one path: textChanged copies the field's text into the
 * line, then changed() redraws the subtotal and calls onChanged. The stepper buttons only write
 * into the quantity field and so join the same path. render() writes to the band alone, not to the
 * fields, so an edit cannot set off another edit.
 */
#include "modules/kho/screens/PoLineCard.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "core/theme/KhoTheme.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/PressKind.h"
#include "shared/widgets/ThousandsSeparatorInputFormatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

using cashbook::styledLabel;
namespace K = AppColors::kho;

namespace {

// The 17 px radius is half of the 34 px side, which makes the button a circle. The size also
// stands in the style sheet's min-height and max-height, so all of these numbers have to change
// together.
QPushButton *roundButton(const QString &icon, const QString &name, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(AppIcons::icon(icon, AppColors::color(K::accent), 18));
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(34, 34);
    platform::ui::setCounts(b); // the quantity's "+" and "−"
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 17px;"
                                    " min-height: 34px; max-height: 34px; padding: 0; }")
                         .arg(AppColors::css(KhoTheme::fill), AppColors::css(KhoTheme::border)));
    return b;
}

} // namespace

// The line must not be null: it is read straight away. The edit handlers are connected after the
// fields have their first text, so building a card does not call onChanged.
PoLineCard::PoLineCard(std::shared_ptr<kho::PoLine> line, QWidget *parent) : QFrame(parent), m_line(std::move(line)) {
    setObjectName(QStringLiteral("poLineCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#poLineCard { background: %1; border-radius: 16px; }").arg(AppColors::css(AppColors::white)));
    ShadowStyle::apply(this, KhoTheme::cardShadow());
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(14, 12, 6, 10);
    auto *box = new QLabel(this);
    box->setPixmap(AppIcons::pixmap(QStringLiteral("inventory"), AppColors::color(K::accent), 22));
    box->setFixedSize(38, 38);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(AppColors::css(K::accent, 0.1)));
    top->addWidget(box);
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    auto *name = styledLabel(m_line->productName, 15, QFont::Bold, AppColors::css(AppColors::ink), this);
    name->setObjectName(QStringLiteral("lineProduct"));
    name->setWordWrap(true);
    names->addWidget(name);
    names->addWidget(styledLabel(m_line->unit, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), this));
    top->addLayout(names, 1);
    m_remove = new QPushButton(this);
    m_remove->setObjectName(QStringLiteral("removeLine"));
    m_remove->setToolTip(QStringLiteral("Xoá dòng"));
    m_remove->setIcon(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::red), 20));
    m_remove->setFlat(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 36px; }"));
    // The callback is looked up at the click, so the owner may set it after the card is built. The
    // check matters because calling an empty std::function throws.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (onRemove) onRemove();
    });
    top->addWidget(m_remove, 0, Qt::AlignTop);
    col->addLayout(top);
    col->addWidget(AppTheme::makeDivider(this));

    auto *fields = new QHBoxLayout;
    fields->setContentsMargins(14, 10, 14, 12);
    fields->setSpacing(12);
    auto *qty = new QVBoxLayout;
    qty->setSpacing(6);
    qty->addWidget(styledLabel(QStringLiteral("Số lượng"), 12, QFont::DemiBold, AppColors::css(AppColors::labelBrown), this));
    auto *stepper = new QHBoxLayout;
    stepper->setSpacing(4);
    m_minus = roundButton(QStringLiteral("remove"), QStringLiteral("stepDown"), this);
    m_quantity = new QLineEdit(m_line->quantityText, this);
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    m_quantity->setAlignment(Qt::AlignCenter);
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // No padding (the theme gives fields 18 px a side): the digits get the whole width.
    m_quantity->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0;"
                                             " font-size: 20px; font-weight: 800; color: %1; }")
                                  .arg(AppColors::css(AppColors::ink)));
    // At least "00.00" wide; wider when the card has room.
    m_quantity->ensurePolished();
    // Measured after ensurePolished(), so the metrics are those of the 20 px bold style and not of
    // the default font. If the sample measures 50 px the minimum is 58; if it measures 40 px, 48
    // loses to the floor of 52.
    m_quantity->setMinimumWidth(std::max(52, m_quantity->fontMetrics().horizontalAdvance(QStringLiteral("00.00")) + 8));
    m_plus = roundButton(QStringLiteral("add"), QStringLiteral("stepUp"), this);
    stepper->addWidget(m_minus);
    stepper->addWidget(m_quantity, 1);
    stepper->addWidget(m_plus);
    qty->addLayout(stepper);
    qty->addStretch(1);
    fields->addLayout(qty, 5);

    auto *cost = new QVBoxLayout;
    cost->setSpacing(6);
    cost->addWidget(styledLabel(QStringLiteral("Đơn giá nhập"), 12, QFont::DemiBold, AppColors::css(AppColors::labelBrown), this));
    m_unitCost = new QLineEdit(this);
    m_unitCost->setObjectName(QStringLiteral("unitCostField"));
    KhoInputOptions costOptions;
    costOptions.suffixText = QStringLiteral("đ");
    KhoTheme::inputDecoration(QStringLiteral("0"), costOptions).applyTo(m_unitCost);
    // Once, when the card is made: a cost that reads as a whole number is written grouped.
    m_unitCost->setText(ThousandsSeparatorInputFormatter::formatEditUpdate({}, {m_line->unitCostText, 0}).text);
    // Written back by hand because textChanged is not connected yet. A line that came with "45000"
    // now holds "45,000", the same text as its field.
    m_line->unitCostText = m_unitCost->text();
    ThousandsSeparatorInputFormatter::install(m_unitCost);
    cost->addWidget(m_unitCost);
    m_reference = styledLabel(QString(), 11, QFont::Normal, AppColors::css(AppColors::mutedGrey), this);
    m_reference->setObjectName(QStringLiteral("referenceCost"));
    QFont italic = m_reference->font();
    italic.setItalic(true);
    m_reference->setFont(italic);
    if (m_line->referenceCost > 0) m_reference->setText(QStringLiteral("↑ Lần trước: ") + _fmt(m_line->referenceCost));
    m_reference->setVisible(m_line->referenceCost > 0);
    cost->addWidget(m_reference);
    fields->addLayout(cost, 6);
    col->addLayout(fields);

    m_band = new QFrame(this);
    m_band->setObjectName(QStringLiteral("subtotalBand"));
    // The band is painted over the card's lower edge, so its bottom corners repeat the card's 16
    // px radius; square ones would stick out of the rounded card.
    m_band->setStyleSheet(QStringLiteral("#subtotalBand { background: %1; border-bottom-left-radius: 16px;"
                                         " border-bottom-right-radius: 16px; }")
                              .arg(AppColors::css(K::subtotalBand)));
    auto *band = new QHBoxLayout(m_band);
    band->setContentsMargins(14, 8, 14, 8);
    band->addWidget(styledLabel(QStringLiteral("= Thành tiền"), 13, QFont::Medium, AppColors::css(K::subtotalText), m_band), 1);
    m_subtotal = styledLabel(QString(), 15, QFont::ExtraBold, AppColors::css(K::subtotalText), m_band);
    m_subtotal->setObjectName(QStringLiteral("subtotal"));
    band->addWidget(m_subtotal);
    col->addWidget(m_band);

    // The field's text, not the signal's: the formatter rewrites the text while the edit's own signal is still
    // on its way, so that signal can carry the text before formatting.
    connect(m_quantity, &QLineEdit::textChanged, this, [this] {
        m_line->quantityText = m_quantity->text();
        changed();
    });
    connect(m_unitCost, &QLineEdit::textChanged, this, [this] {
        m_line->unitCostText = m_unitCost->text();
        changed();
    });
    // Setting the text fires textChanged, which updates the line and the subtotal; the button must
    // not do that a second time. For "−", an empty result from stepDown() leaves the field exactly
    // as it was typed.
    connect(m_plus, &QPushButton::clicked, this, [this] { m_quantity->setText(kho::stepUp(m_quantity->text())); });
    connect(m_minus, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> next = kho::stepDown(m_quantity->text())) m_quantity->setText(*next);
    });
    // No signal has fired so far, so the band gets its first amount and visibility here.
    render();
}

// The band is redrawn before the callback, so an owner that reads subtotalText() inside onChanged
// gets the new amount.
void PoLineCard::changed() {
    render();
    if (onChanged) onChanged();
}

// The amount is computed from the line, so the line has to be updated first. An amount of 30,000
// shows the band; 0 hides it, though the label's text is still replaced.
void PoLineCard::render() {
    const double subtotal = m_line->subtotal();
    m_band->setVisible(subtotal > 0);
    m_subtotal->setText(_fmt(subtotal));
}

// isHidden() reports the card's own setVisible() choice. isVisible() would also be false while the
// card itself is not on screen yet, and the amount would then read as empty.
QString PoLineCard::subtotalText() const { return m_band->isHidden() ? QString() : m_subtotal->text(); }

QString PoLineCard::referenceText() const { return m_reference->isHidden() ? QString() : m_reference->text(); }

} // namespace app

#include "moc_PoLineCard.cpp"
