/*
 * Builds the styled and painted pieces that the loyalty screens are put together from. Pieces that
 * stay as built come from free functions returning a widget under the given parent; those that
 * change later are classes holding pointers to the labels or editors they update. Styles are set
 * once, at construction, and several object names double as style sheet selectors, so renaming one
 * also drops its look. The avatar and the round icon button draw themselves in paintEvent()
 * instead of using child widgets.
 */
#include "modules/loyalty/widgets/LoyaltyWidgets.h"

#include "shared/widgets/PaintedText.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "modules/finance/widgets/FinanceWidgets.h"
#include "modules/loyalty/LoyaltyText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace app::loyalty {

using cashbook::styledLabel;
namespace L = AppColors::loyalty;

// The pixmap is made once, for the label's pixel ratio at this moment, and is not made again
// later; `size` is in logical pixels.
QLabel *iconLabel(const QString &icon, const QColor &color, int size, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setPixmap(AppIcons::pixmap(icon, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

// ---- the empty view

QWidget *_emptyState(const QString &icon, const QString &text, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("emptyState"));
    auto *col = new QVBoxLayout(box);
    col->setSpacing(12);
    // This stretch and the one after the text share the spare height equally, which keeps the icon
    // and text in the middle.
    col->addStretch(1);
    col->addWidget(iconLabel(icon, AppColors::color(L::emptyIcon), 64, box), 0, Qt::AlignHCenter);
    QLabel *label = styledLabel(text, 15, QFont::DemiBold, AppColors::css(AppColors::mutedGrey), box);
    label->setObjectName(QStringLiteral("emptyText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    col->addWidget(label);
    col->addStretch(1);
    return box;
}

// ---- the form field

Field::Field(const QString &label, const QString &icon, Check check, int lines, QWidget *parent)
    : QFrame(parent), m_check(std::move(check)) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("fieldBox"));
    // The #fieldBox selector limits the border and fill to this frame; a rule without it would
    // also reach the caption, icon and editor inside.
    box->setStyleSheet(QStringLiteral("#fieldBox { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(AppColors::css(AppColors::cream), AppColors::css(AppColors::line)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    // Beside a multi-line editor the icon stays level with the caption instead of sinking to the
    // middle of the tall box.
    row->addWidget(iconLabel(icon, AppColors::color(L::purple), 20, box), 0,
                   lines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(0);
    QLabel *caption = styledLabel(label, 11, QFont::DemiBold, AppColors::css(AppColors::labelBrown), box);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    inner->addWidget(caption);
    const QString editorCss = QStringLiteral("background: transparent; border: none; padding: 2px 0; font-size: 15px;");
    // Exactly one editor is made and the other pointer stays null. text(), setText() and editor()
    // choose by testing m_line, so a third kind of editor would have to be added there too.
    if (lines > 1) {
        m_multi = new QPlainTextEdit(box);
        m_multi->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(editorCss));
        // Tab moves on to the next field, as it does from a single-line one, instead of typing a
        // tab character.
        m_multi->setTabChangesFocus(true);
        // The height is fixed to the asked number of lines plus 14 extra: with a line spacing of
        // 18, three lines give 68. Longer text scrolls inside.
        m_multi->setFixedHeight(m_multi->fontMetrics().lineSpacing() * lines + 14);
        m_multi->setAccessibleName(label);
        // QPlainTextEdit's signal carries no text, so the lambda reads it; QLineEdit's signal has
        // it and is passed on directly.
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(text()); });
        inner->addWidget(m_multi);
    } else {
        m_line = new QLineEdit(box);
        m_line->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(editorCss));
        m_line->setAccessibleName(label);
        connect(m_line, &QLineEdit::textChanged, this, &Field::textChanged);
        inner->addWidget(m_line);
    }
    row->addLayout(inner, 1);
    col->addWidget(box);
    m_error = styledLabel(QString(), 12, QFont::Medium, AppColors::css(AppColors::red), this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setContentsMargins(12, 0, 0, 0);
    // Hidden, the error line takes no room in the layout until validate() has a message to show.
    m_error->hide();
    col->addWidget(m_error);
}

QString Field::text() const { return m_line ? m_line->text() : m_multi->toPlainText(); }

// A change made here also reaches textChanged, through the editor's own signal. An error already
// on show stays until the next validate().
void Field::setText(const QString &text) {
    if (m_line)
        m_line->setText(text);
    else
        m_multi->setPlainText(text);
}

// The cast gives both branches one type, as pointers to the two editor classes do not convert to
// each other.
QWidget *Field::editor() const { return m_line ? static_cast<QWidget *>(m_line) : m_multi; }

// The field does not run this by itself while the user types, so the message comes and goes only
// when the owner of the form calls it. A field made without a check accepts every text.
bool Field::validate() {
    const std::optional<QString> message = m_check ? m_check(text()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    return !message;
}

// isVisibleTo(this) asks whether the label would show if the field did, so the message is also
// found while the field is not on screen, where isVisible() would be false.
QString Field::errorText() const { return m_error->isVisibleTo(this) ? m_error->text() : QString(); }

// ---- the header's pieces

StatPill::StatPill(const QString &label, const QString &icon, bool highlight, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("statPill"));
    // The pill's parts all take this one colour at different strengths, so the highlighted look
    // needs no second style.
    const QColor ink = AppColors::color(highlight ? L::gold : AppColors::white);
    setStyleSheet(QStringLiteral("#statPill { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(AppColors::css(ink.rgb(), highlight ? 0.16 : 0.08),
                           AppColors::css(ink.rgb(), highlight ? 0.45 : 0.15)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(2);
    col->addWidget(iconLabel(icon, ink, 16, this), 0, Qt::AlignHCenter);
    m_value = styledLabel(QString(), 18, QFont::ExtraBold, AppColors::css(ink), this);
    m_value->setObjectName(QStringLiteral("pillValue"));
    m_value->setAlignment(Qt::AlignCenter);
    col->addWidget(m_value);
    auto *caption = new ElidedLabel(label, this);
    caption->setFont(cashbook::pixelFont(caption->font(), 11, QFont::Medium));
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, AppColors::translucent(ink.rgb(), 190));
    caption->setPalette(captionPalette);
    caption->setAlignment(Qt::AlignCenter);
    caption->setMinimumWidth(10);
    // With its width hint ignored, a long caption is cut short instead of widening the pill; the
    // tooltip keeps the full text.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption->setToolTip(label);
    col->addWidget(caption);
    // The pill's own width hint is ignored too, so a row of pills divides its space without regard
    // to the width each would like.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatPill::setValue(const QString &value) { m_value->setText(value); }

QString StatPill::value() const { return m_value->text(); }

CircleIconBtn::CircleIconBtn(const QString &icon, QWidget *parent) : TapArea(parent), m_icon(icon) {
    setFixedSize(38, 38);
}

void CircleIconBtn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::translucent(AppColors::white, 36));
    p.drawRoundedRect(rect(), 12, 12);
    // The icon is centred by hand: (38 − 20) / 2 = 9 on each side. Asking for the pixmap at each
    // paint lets it follow a change of the screen's pixel ratio.
    p.drawPixmap(QRect(9, 9, 20, 20), AppIcons::pixmap(m_icon, AppColors::color(L::gold), 20, devicePixelRatioF()));
}

QWidget *walletChip(const QString &label, const QString &icon, const QColor &color, QWidget *parent) {
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("walletChip"));
    // rgb() leaves out the colour's own alpha, so a translucent `color` still gets the same fill
    // and border strengths.
    chip->setStyleSheet(QStringLiteral("#walletChip { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(AppColors::css(color.rgb(), 0.12), AppColors::css(color.rgb(), 0.3)));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 3, 10, 3);
    row->setSpacing(4);
    row->addWidget(iconLabel(icon, color, 14, chip));
    QLabel *text = styledLabel(label, 12, QFont::Bold, AppColors::css(color), chip);
    text->setObjectName(QStringLiteral("chipText"));
    row->addWidget(text);
    return chip;
}

// ---- the avatar

LetterAvatar::LetterAvatar(const QString &name, const QColor &color, int size, int rank, QWidget *parent)
    : QWidget(parent), m_letter(initialOf(name)), m_color(color), m_size(size), m_rank(rank) {
    setFixedSize(sizeHint());
}

// The widget is 6 larger than the square each way, whether or not there is a badge, so avatars
// with and without a rank line up. For a size of 40 it is 46 wide, and the badge's box runs from
// 28 to 46 across and 0 to 18 down.
QSize LetterAvatar::sizeHint() const { return {m_size + 6, m_size + 6}; }

void LetterAvatar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Starting 6 down at the left edge leaves the free strip at the top and right, where the badge
    // sticks out.
    const QRectF square(0, 6, m_size, m_size);
    QLinearGradient g(square.topLeft(), square.bottomRight());
    g.setColorAt(0, m_color.lighter(135));
    g.setColorAt(1, m_color);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(square, m_size * 0.28, m_size * 0.28);
    QFont f = font();
    // The letter and the corners grow with the avatar: a size of 40 gives a 16-pixel letter (16.8
    // cut to whole pixels) and a corner radius of 11.2.
    f.setPixelSize(int(m_size * 0.42));
    f.setWeight(QFont::ExtraBold);
    p.setFont(f);
    p.setPen(AppColors::color(AppColors::white));
    PaintedText::draw(p, this, square, Qt::AlignCenter, m_letter);
    // Any other rank, the default 0 among them, ends the painting here without a badge.
    if (m_rank < 1 || m_rank > 3) return;
    const QRgb badge = m_rank == 1 ? L::rankGold : m_rank == 2 ? L::rankSilver : L::rankBronze;
    const QRectF dot(m_size - 12, 0, 18, 18);
    p.setBrush(AppColors::color(badge));
    p.setPen(QPen(AppColors::color(AppColors::white), 2));
    p.drawEllipse(dot);
    // Only the size changes; the digit keeps the extra bold weight set for the letter.
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(AppColors::color(AppColors::white));
    PaintedText::draw(p, this, dot, Qt::AlignCenter, QString::number(m_rank));
}

// ---- sheet pieces

SaveButton::SaveButton(const QString &label, const QString &icon, const QColor &color, QWidget *parent)
    : QPushButton(parent), m_label(label), m_icon(icon) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                 " font-size: 15px; font-weight: 800; padding: 0 16px; min-height: 52px; }"
                                 " QPushButton:disabled { background: %2; color: white; }")
                      .arg(AppColors::css(color), AppColors::css(color.rgb(), 0.4)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSizeConstraint(QLayout::SetNoConstraint); // the ring inside does not size the button
    // The ring is a child laid over the button, while the button itself paints its text and icon;
    // render() has to keep the two from overlapping.
    m_ring = new BusyRing(AppColors::color(AppColors::white), 20, this);
    m_ring->setObjectName(QStringLiteral("savingRing"));
    m_ring->hide();
    row->addWidget(m_ring, 0, Qt::AlignCenter);
    // This comes last because render() uses both the layout and the ring.
    render();
}

// During a save the new label is only stored; it appears once setSaving(false) draws the button
// again.
void SaveButton::setLabel(const QString &label) {
    m_label = label;
    render();
}

// Ending a save brings back the label and icon but does not enable the button: the caller does
// that, when its form allows it. Leaving out `savingText` clears an earlier one.
void SaveButton::setSaving(bool saving, const QString &savingText) {
    m_saving = saving;
    m_savingText = savingText;
    render();
}

// Turns the stored fields into one of three looks: label with icon, ring alone in the centre, or
// ring at the left with the saving text. Each part is set on every call, so no trace of the
// previous look remains.
void SaveButton::render() {
    const bool ringOnly = m_saving && m_savingText.isEmpty();
    // The leading spaces push the text to the right, clear of the ring at the left edge.
    setText(ringOnly ? QString() : m_saving ? QStringLiteral("      ") + m_savingText : m_label);
    setIcon(m_saving || m_icon.isEmpty() ? QIcon() : AppIcons::icon(m_icon, AppColors::color(AppColors::white), 20));
    setAccessibleName(m_saving ? m_savingText : m_label);
    // The cast relies on the constructor having installed a QHBoxLayout; another kind of layout
    // would need a change here.
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->setAlignment(m_ring, ringOnly ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    row->setContentsMargins(ringOnly ? 0 : 18, 0, 0, 0);
    m_ring->setVisible(m_saving);
    // This goes one way only, so drawing the button again outside a save does not enable one that
    // its form has disabled.
    if (m_saving) setEnabled(false);
}

QWidget *sheetTitle(const QString &icon, const QString &title, const QString &subtitle, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, AppColors::color(L::purple), 26, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *t = styledLabel(title, 18, QFont::ExtraBold, AppColors::css(AppColors::ink), box);
    t->setObjectName(QStringLiteral("sheetTitle"));
    texts->addWidget(t);
    // An empty subtitle adds no label at all, so no blank line is left under the title.
    if (!subtitle.isEmpty()) {
        QLabel *s = styledLabel(subtitle, 12, QFont::Normal, AppColors::css(AppColors::mutedGrey), box);
        s->setObjectName(QStringLiteral("sheetSubtitle"));
        texts->addWidget(s);
    }
    row->addLayout(texts, 1);
    return box;
}

// ---- the side panel

LoyaltyRightPanel::LoyaltyRightPanel(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("loyaltyRightPanel"));
    setFixedWidth(kWidth);
    setStyleSheet(QStringLiteral("#loyaltyRightPanel { background: %1; border-left: 1px solid %2; }")
                      .arg(AppColors::css(AppColors::sidePanel), AppColors::css(AppColors::paleLine)));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 20, 16, 20);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("lrCard"));
    card->setStyleSheet(QStringLiteral("#lrCard { background: %1; border-radius: 16px; border: 1px solid %2; }")
                            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *body = new QVBoxLayout(card);
    body->setContentsMargins(16, 14, 16, 14);
    body->setSpacing(10);
    auto *title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(iconLabel(QStringLiteral("premium"), AppColors::color(L::purple), 20, card));
    title->addWidget(
        styledLabel(QStringLiteral("Tổng quan"), 15, QFont::ExtraBold, AppColors::css(AppColors::ink), card));
    title->addStretch(1);
    body->addLayout(title);
    // The order of these rows is the order of m_values, which setStats() fills by index 0 to 3 and
    // values() returns. A row added or moved here has to be matched there.
    const struct {
        const char *label;
        QRgb color;
    } rows[] = {{"Tổng khách", AppColors::navy},
                {"Có điểm", L::purple},
                {"Điểm active", L::tierGold},
                {"Đã đổi", AppColors::green}};
    bool first = true;
    for (const auto &r : rows) {
        // The divider goes before each row except the first, so four rows get three dividers and
        // none lies at the card's edge.
        if (!first) body->addWidget(AppTheme::makeDivider(card));
        first = false;
        auto *line = new QHBoxLayout;
        // The labels are UTF-8 in plain char literals; decoding them as Latin-1 would garble the
        // Vietnamese letters.
        line->addWidget(
            styledLabel(QString::fromUtf8(r.label), 13, QFont::Medium, AppColors::css(AppColors::mutedGrey), card));
        line->addStretch(1);
        QLabel *value = styledLabel(QString(), 15, QFont::ExtraBold, AppColors::css(r.color), card);
        value->setObjectName(QStringLiteral("lrValue"));
        line->addWidget(value);
        m_values << value;
        body->addLayout(line);
    }
    col->addWidget(card);
    // The stretch takes the height left over, which keeps the card at the top at its natural
    // height.
    col->addStretch(1);
    // Fills the values from a default LoyaltyStats, so the rows are not blank before the first
    // real figures arrive.
    setStats(LoyaltyStats{});
}

void LoyaltyRightPanel::setStats(const LoyaltyStats &s) {
    m_values[0]->setText(QString::number(s.customerCount));
    m_values[1]->setText(QString::number(s.customersWithPoints));
    m_values[2]->setText(plainDecimal(s.activePoints));
    m_values[3]->setText(plainDecimal(s.pointsRedeemed));
}

// Reads the labels back, so the answer is the formatted text on show rather than the numbers
// behind it.
QStringList LoyaltyRightPanel::values() const {
    QStringList out;
    for (const QLabel *v : m_values) out << v->text();
    return out;
}

} // namespace app::loyalty

#include "moc_LoyaltyWidgets.cpp"
