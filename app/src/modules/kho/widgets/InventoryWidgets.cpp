/*
 * Builds the inventory screen's small display widgets, which hold no stock data of their own
 * beyond what they show. Each constructor lays out its child labels once, and later setter calls
 * only change texts, colours and visibility on those children. The switch card is the exception:
 * its look is fixed by the value given at construction, so a new state needs a new card. User
 * input enters only through that card's switch, which hands the wanted value to a callback instead
 * of applying it.
 */
#include "modules/kho/widgets/InventoryWidgets.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/ShadowStyle.h"
#include "core/utils/CompactMoney.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/ToggleSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

using cashbook::styledLabel;
namespace C = AppColors::inventory;

namespace {

// The transparent background matters because a rule cascading from an ancestor's style sheet could
// otherwise paint a box behind the icon.
QLabel *iconLabel(const QString &name, QRgb color, int size, QWidget *parent) {
    auto *l = new QLabel(parent);
    l->setPixmap(AppIcons::pixmap(name, AppColors::color(color), size));
    l->setStyleSheet(QStringLiteral("background: transparent;"));
    return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------- header tile

HeaderStat::HeaderStat(const QString &icon, const QString &label, QWidget *parent) : QFrame(parent), m_iconName(icon) {
    setObjectName(QStringLiteral("headerStat"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(6, 8, 6, 8);
    col->setSpacing(2);
    // Created without a parent on purpose: addLayout below hands it to the column, which then owns
    // it. It is a QBoxLayout rather than a QVBoxLayout because setCompact turns its direction.
    m_top = new QBoxLayout(QBoxLayout::TopToBottom);
    m_top->setSpacing(2);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    // The icon goes in first and the value second; setCompact addresses them by these positions, 0
    // and 1.
    m_top->addWidget(m_icon);
    m_value = styledLabel(QString(), 18, QFont::ExtraBold, QString(), this);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setAlignment(Qt::AlignCenter);
    m_top->addWidget(m_value);
    col->addLayout(m_top);
    m_label = styledLabel(label, 11, QFont::Medium, QString(), this);
    m_label->setAlignment(Qt::AlignCenter);
    col->addWidget(m_label);
    // Comes last because it styles the icon, the value and the label, so all three must exist.
    restyle();
}

// The text changes on each call, but the style sheets and the icon are rebuilt only when the
// highlight differs. Two empty optionals compare equal, so a plain tile that stays plain costs
// just the text update.
void HeaderStat::setValue(const QString &value, std::optional<QRgb> highlight) {
    m_value->setText(value);
    if (highlight != m_highlight) {
        m_highlight = highlight;
        restyle();
    }
}

void HeaderStat::setCompact(bool compact) {
    // Beside each other the two meet at the tile's middle.
    m_top->setDirection(compact ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Every property below is set for both modes, so the call can be repeated and reversed in any
    // order without leftovers from the other mode.
    m_top->setSpacing(compact ? 6 : 2);
    // Equal stretches give the icon and the value half of the width each; stacked, both go back to
    // 0 so that neither claims spare height.
    m_top->setStretch(0, compact ? 1 : 0);
    m_top->setStretch(1, compact ? 1 : 0);
    m_icon->setAlignment(compact ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    m_value->setAlignment(compact ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    layout()->setContentsMargins(6, compact ? 5 : 8, 6, compact ? 5 : 8);
}

QString HeaderStat::value() const { return m_value->text(); }
QString HeaderStat::label() const { return m_label->text(); }

// Derives all colours from m_highlight. Without one the tile is white at 0.08 with a border at
// 0.12 and a label at 0.6; with one, the border, icon, value and label take the full colour and
// the background the same colour at 0.15.
void HeaderStat::restyle() {
    const QRgb main = m_highlight.value_or(AppColors::white);
    const QString text = m_highlight ? AppColors::css(*m_highlight) : AppColors::css(AppColors::white);
    const QString sub = m_highlight ? text : AppColors::css(AppColors::white, 0.6);
    // Selecting by object name keeps the border and background on the tile itself; a bare rule
    // would be inherited by the labels inside it.
    setStyleSheet(QStringLiteral("#headerStat { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(m_highlight ? AppColors::css(*m_highlight, 0.15) : AppColors::css(AppColors::white, 0.08),
                           m_highlight ? AppColors::css(*m_highlight) : AppColors::css(AppColors::white, 0.12)));
    m_icon->setPixmap(AppIcons::pixmap(m_iconName, AppColors::color(m_highlight ? main : AppColors::white), 18));
    m_value->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text));
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(sub));
}

// ---------------------------------------------------------------------------------------------- side panel

InventoryRightPanel::InventoryRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("inventoryRightPanel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#inventoryRightPanel { background: %1; border-left: 1px solid %2; }")
                      .arg(AppColors::css(AppColors::sidePanel), AppColors::css(AppColors::line)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("irCard"));
    card->setStyleSheet(QStringLiteral("#irCard { background: %1; border-radius: 16px; }")
                            .arg(AppColors::css(AppColors::white)));
    ShadowStyle::applyElevation(card, 2);
    auto *cc = new QVBoxLayout(card);
    cc->setContentsMargins(16, 14, 16, 14);
    cc->setSpacing(10);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(QStringLiteral("inventory"), AppColors::navy, 20, card));
    title->addWidget(styledLabel(QStringLiteral("Tổng quan kho"), 15, QFont::ExtraBold,
                                 AppColors::css(AppColors::navy), card), 1);
    cc->addLayout(title);
    // The order of these labels is the contract with setStats, which fills the rows by index. The
    // text is not ASCII, hence fromUtf8 when it is used.
    const char *labels[] = {"Sản phẩm", "Sắp hết", "Hết hàng", "Giá trị kho"};
    for (int i = 0; i < 4; ++i) {
        // Separators go before rows 1 to 3 only, so none stands above the first row or below the
        // last.
        if (i > 0) {
            auto *line = new QWidget(card);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::line)));
            cc->addWidget(line);
        }
        auto *row = new QHBoxLayout;
        auto *mark = new QWidget(card);
        mark->setFixedSize(8, 8);
        m_marks << mark;
        row->addWidget(mark);
        // The stretch of 1 lets the caption take the spare width, which pushes the value to the
        // right edge.
        row->addWidget(styledLabel(QString::fromUtf8(labels[i]), 13, QFont::Medium, AppColors::css(AppColors::ink),
                                   card), 1);
        auto *value = styledLabel(QString(), 14, QFont::ExtraBold, QString(), card);
        // The index gives each value its own name, irValue0 to irValue3, so a single one can be
        // looked up.
        value->setObjectName(QStringLiteral("irValue%1").arg(i));
        m_values << value;
        row->addWidget(value);
        cc->addLayout(row);
    }
    col->addWidget(card);
    // Takes the spare height, so the card keeps its own height at the top of the panel.
    col->addStretch(1);
    // Gives the marks and values their colours before any real figures arrive. It has to follow
    // the loop, since setStats indexes into the lists filled there.
    setStats(KhoStats{});
}

// Rewrites text and colour of all four rows on each call. The two counts turn green at 0: with
// lowStockItems 3 and outOfStockItems 0 the rows are navy, orange, green and navy.
void InventoryRightPanel::setStats(const KhoStats &s) {
    const QRgb colors[] = {AppColors::navy, s.lowStockItems == 0 ? AppColors::green : AppColors::orange,
                           s.outOfStockItems == 0 ? AppColors::green : AppColors::red, AppColors::navy};
    const QString texts[] = {QString::number(s.totalProducts), QString::number(s.lowStockItems),
                             QString::number(s.outOfStockItems), _fmt(s.stockValue)};
    // Relies on m_values and m_marks holding exactly four entries each, in the order of the
    // labels. A fifth row needs a new entry in the labels, in both arrays here and in both loop
    // limits.
    for (int i = 0; i < 4; ++i) {
        m_values[i]->setText(texts[i]);
        m_values[i]->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(AppColors::css(colors[i])));
        m_marks[i]->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 4px;").arg(AppColors::css(colors[i])));
    }
}

QStringList InventoryRightPanel::values() const {
    QStringList out;
    for (const QLabel *l : m_values) out << l->text();
    return out;
}

// ---------------------------------------------------------------------------------------------- switch card

FeatureToggleCard::FeatureToggleCard(bool on, std::function<void(bool)> onToggle, QWidget *parent)
    : QFrame(parent), m_on(on) {
    // Everything below that depends on the state reads `on` once; m_on is not changed afterwards,
    // so the click handler can treat it as the stored value.
    setObjectName(QStringLiteral("featureToggleCard"));
    setStyleSheet(QStringLiteral("#featureToggleCard { background: %1; border: %2px solid %3; border-radius: 16px; }")
                      .arg(AppColors::css(AppColors::white), on ? QStringLiteral("2") : QStringLiteral("1"),
                           on ? AppColors::css(C::violet) : AppColors::css(AppColors::line)));
    // Only the active card is lifted by a shadow, in line with its thicker violet border.
    if (on) ShadowStyle::apply(this, {BoxShadow{AppColors::translucent(C::violet, 60), {0, 4}, 14, 0}});
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("receipt"), AppColors::color(on ? AppColors::white : C::violet), 24));
    icon->setStyleSheet(on ? QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                                            " border-radius: 12px;")
                                 .arg(AppColors::css(C::violet), AppColors::css(C::violetLight))
                           : QStringLiteral("background: %1; border-radius: 12px;").arg(AppColors::css(C::paleViolet)));
    row->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(QStringLiteral("Phiếu nhập hàng"), 15, QFont::ExtraBold,
                                  AppColors::css(AppColors::ink), this));
    m_subtitle = styledLabel(on ? QStringLiteral("Đang hoạt động · Tab Phiếu nhập hiển thị")
                                : QStringLiteral("Tắt · Tính năng quản lý kho nâng cao"),
                             12, QFont::Normal, AppColors::css(on ? C::violet : AppColors::mutedGrey), this);
    m_subtitle->setObjectName(QStringLiteral("featureSubtitle"));
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    m_switch = new ToggleSwitch(AppColors::color(C::violet), this);
    m_switch->setObjectName(QStringLiteral("phieuNhapSwitch"));
    m_switch->setCheckable(true);
    // Checked state and position are separate properties of the switch, so both are set here and
    // both are put back in the click handler.
    m_switch->setChecked(on);
    m_switch->setPosition(on ? 1 : 0);
    // The switch shows the stored value: it moves only when the screen has stored the new one.
    connect(m_switch, &QAbstractButton::clicked, this, [this, onToggle](bool checked) {
        // A checkable button has already flipped itself when clicked arrives, so this undoes the
        // flip. With m_on false, a click brings checked = true, the switch returns to off and
        // onToggle receives true. setChecked does not emit clicked, so the handler does not call
        // itself.
        m_switch->setChecked(m_on);
        m_switch->setPosition(m_on ? 1 : 0);
        // Runs last, so the handler touches nothing of the card after the callback. An empty
        // function is accepted and leaves the switch where it was.
        if (onToggle) onToggle(checked);
    });
    row->addWidget(m_switch);
    col->addLayout(row);

    m_description = new QWidget(this);
    m_description->setObjectName(QStringLiteral("featureDescription"));
    auto *dc = new QVBoxLayout(m_description);
    dc->setContentsMargins(0, 4, 0, 0);
    dc->setSpacing(8);
    dc->addWidget(styledLabel(QStringLiteral("Tính năng bao gồm"), 13, QFont::Bold, AppColors::css(AppColors::ink),
                              m_description));
    const std::pair<const char *, const char *> lines[] = {
        {"history", "Lưu lịch sử nhập hàng từ nhà cung cấp"},
        {"inventory", "Tự động cập nhật tồn kho sau mỗi lần nhập"},
        {"payments", "Ghi chi phí nhập vào sổ tài chính"},
        {"search", "Tra cứu & đối soát phiếu nhập theo ngày"},
    };
    // The first text of each pair is an ASCII icon name and the second is the Vietnamese caption,
    // which is why they are decoded differently.
    for (const auto &[iconName, text] : lines) {
        auto *line = new QHBoxLayout;
        line->addWidget(iconLabel(QString::fromLatin1(iconName), C::violet, 16, m_description));
        line->addWidget(styledLabel(QString::fromUtf8(text), 13, QFont::Normal, AppColors::css(AppColors::labelBrown),
                                    m_description), 1);
        dc->addLayout(line);
    }
    auto *note = styledLabel(QStringLiteral("✓ Phù hợp cho nhà hàng & quán cần quản lý kho chuyên nghiệp"), 12,
                             QFont::DemiBold, AppColors::css(AppColors::green), m_description);
    note->setWordWrap(true);
    // Appended to the present sheet because setStyleSheet replaces the whole of it, and what
    // styledLabel had set there would be lost.
    note->setStyleSheet(note->styleSheet() + QStringLiteral(" background: %1; border-radius: 10px; padding: 8px;")
                                                 .arg(AppColors::css(C::noteGreen)));
    dc->addWidget(note);
    col->addWidget(m_description);
    // The explanation is for stores that have the feature off; an active card shrinks to its title
    // row.
    m_description->setVisible(!on);
}

QString FeatureToggleCard::subtitle() const { return m_subtitle->text(); }
// Asks relative to the card, so the answer holds even while the card itself or its page is not on
// screen, where isVisible would say false.
bool FeatureToggleCard::isDescriptionShown() const { return m_description->isVisibleTo(this); }

// ---------------------------------------------------------------------------------------------- tab badge

TabBadge::TabBadge(QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("alertBadge"));
    setAlignment(Qt::AlignCenter);
    // The corner radius of 9 in setBadge is half of this minimum, which gives round ends. A change
    // of one needs a change of the other.
    setMinimumSize(18, 18);
    hide();
}

// Text, colour and count are stored even when the badge ends up hidden, so count() and isRed()
// report the last call. A count of 0 or below hides it.
void TabBadge::setBadge(int count, bool red) {
    m_count = count;
    m_red = red;
    setText(QString::number(count));
    setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 9px; padding: 0 5px;"
                                 " font-size: 10px; font-weight: 800;")
                      .arg(AppColors::css(red ? AppColors::red : C::warning)));
    setVisible(count > 0);
}

} // namespace app

#include "moc_InventoryWidgets.cpp"
