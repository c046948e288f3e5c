/*
 * Builds one checklist task's card in full in the constructor, from a log, a template and a state.
 * Afterwards a tap is the only thing that changes it: the tap flips the expanded flag, swaps the
 * description widget and redraws the frame. Completion, overdue and busy are fixed when the card
 * is built, so a change in them needs a new card. The owner hears about a completion, a long press
 * or a toggle through the public callbacks, which are tested before each call because they may be
 * unset.
 */
#include "modules/ops/screens/staff/TaskCard.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/ops/rules/OpsStaffRules.h"
#include "modules/ops/widgets/OpsWidgets.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>
#include <algorithm>

namespace app::ops {

namespace {

// The strip that paintEvent() fills at the left edge; the row's left margin adds the same width,
// so the text never runs over it.
constexpr int kAccentWidth = 5;
constexpr int kRadius = 14;
constexpr int kArrowSize = 20;
constexpr int kButtonSize = 40;

// A long description on one line, cut with "…" at the label's width (marked as a text that may be).
class ElidedLine : public ElidedLabel {
public:
    // The Ignored width policy keeps a long description from widening the card: the label takes
    // the width it is given and cuts the text to fit. Line breaks become spaces so that "A\nB"
    // shows as "A B" on one line.
    ElidedLine(const QString &text, QWidget *parent) : ElidedLabel(parent), m_full(text) {
        setObjectName(QStringLiteral("taskDescriptionLine"));
        setProperty("elides", true);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        platform::ui::setWrittenToolTip(this, text);
        QString oneLine = text;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        setText(oneLine);
    }
    QString fullText() const { return m_full; }

private:
    // The description as it was passed in, line breaks included; texts() reports it in place of
    // the flattened label text.
    QString m_full;
};

QLabel *styled(const QString &text, const QString &style, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(style);
    return l;
}

} // namespace

// The text is split once, in the initialiser, and each piece gets a row of its own. The text label
// is created before its dot because the dot's offset is worked out from the label's font.
DescriptionBullets::DescriptionBullets(const QString &description, QWidget *parent)
    : QWidget(parent), m_bullets(descriptionBullets(description)) {
    setObjectName(QStringLiteral("descriptionBullets"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(4);
    for (const QString &bullet : m_bullets) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *text = textLabel(bullet, 13, AppColors::color(AppColors::ops::subtle), 400, this);
        auto *dot = new QWidget(this); // the dot on the first line's middle
        auto *dotBox = new QVBoxLayout(dot);
        // Centres the 5 px dot on the first line only, however many lines the bullet wraps to.
        // With a font height of 17 the top margin is (17 - 5) / 2 + 1 = 7, and the stretch below
        // takes the rest.
        dotBox->setContentsMargins(0, (text->fontMetrics().height() - 5) / 2 + 1, 0, 0);
        dotBox->addWidget(new OpsDot(AppColors::color(AppColors::ops::subtle), 5, dot));
        dotBox->addStretch(1);
        row->addWidget(dot);
        text->setObjectName(QStringLiteral("bulletText"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        col->addLayout(row);
    }
}

// Returns a reference to one value shared by all cards, so assigning through it changes the delay
// for every card in the process.
int &TaskCard::longPressMs() {
    static int ms = 500;
    return ms;
}

TaskCard::TaskCard(OpsDailyLogModel log, OpsTaskTemplateModel tmpl, State state, QWidget *parent)
    : QFrame(parent), m_log(std::move(log)), m_tmpl(std::move(tmpl)), m_state(state) {
    setObjectName(QStringLiteral("taskCard"));
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // A tap opens or closes the description; a long press asks for a note; a press that moves is a scroll.
    auto *tap = platform::ui::Tap::on(this);
    tap->dragCancels = true;
    // The delay is copied at each press, not once at construction, so a value set later also holds
    // for cards that already exist.
    tap->pressed = [tap](QPoint) { tap->longPressMs = longPressMs(); };
    tap->longPressed = [this] {
        if (!m_state.busy && !m_log.isCompleted() && onLongPress) onLongPress();
    };
    // The flag is flipped first because showDescription() and applyFrame() both read it. onToggle
    // comes last and receives the new value, when the card already shows it. A card without a
    // description ignores the tap and reports nothing.
    tap->tapped = [this](const platform::ui::TapPoint &) {
        if (m_state.busy || !hasDescription()) return;
        m_state.expanded = !m_state.expanded;
        showDescription(true);
        applyFrame();
        if (onToggle) onToggle(m_state.expanded);
    };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kAccentWidth + 12, 12, 12, 12);
    row->setSpacing(10);

    // The order in this column matters: the title row is item 0, and showDescription() always
    // inserts at index 1, which leaves "Quá giờ!" and the note below the description.
    m_textColumn = new QVBoxLayout;
    m_textColumn->setSpacing(4);
    const bool done = m_log.isCompleted();
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(m_tmpl.title, this);
    title->setObjectName(QStringLiteral("taskTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 700;%2")
                             .arg(AppColors::css(done ? AppColors::mutedGrey : AppColors::deepNavy),
                                  done ? QStringLiteral(" text-decoration: line-through;") : QString()));
    titleRow->addWidget(title, 1);
    if (hasDescription()) {
        // Completed: no arrow, its room kept (the title wraps as it did).
        m_arrow = new QLabel(this);
        m_arrow->setObjectName(QStringLiteral("taskArrow"));
        m_arrow->setFixedSize(kArrowSize, kArrowSize);
        titleRow->addWidget(m_arrow, 0, Qt::AlignTop);
        // Clearing the pointer is what leaves the room blank. The label stays in the title row at
        // its fixed size, while applyFrame() draws an arrow only when m_arrow is set.
        if (done) {
            m_arrow->setObjectName(QStringLiteral("taskArrowRoom"));
            m_arrow = nullptr;
        }
    }
    m_textColumn->addLayout(titleRow);
    // The title row must already be in the column, because the description goes in at index 1.
    // There is no fade on the first build.
    showDescription(false);

    // An open card needs only the overdue flag. A completed one ignores that flag and goes by
    // lateRoom, so the caller has to pass lateRoom when the card showed the notice while open.
    if ((m_state.overdue && !done) || (done && m_state.lateRoom)) {
        auto *late = textLabel(QStringLiteral("Quá giờ!"), 12, AppColors::color(AppColors::ops::critical), 800, this);
        late->setObjectName(QStringLiteral("taskLate"));
        m_textColumn->addWidget(late);
        if (done) { // its room only
            late->setObjectName(QStringLiteral("taskLateRoom"));
            // A hidden widget normally gives up its place in a layout; retaining the size keeps
            // the line's height. sizePolicy() returns a copy, so the changed policy has to be set
            // back on the label.
            QSizePolicy keep = late->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            late->setSizePolicy(keep);
            late->hide();
        }
    }
    if (m_log.notes && !m_log.notes->isEmpty()) {
        m_note = styled(*m_log.notes,
                        QStringLiteral("color: %1; font-size: 12px; font-style: italic;")
                            .arg(AppColors::css(AppColors::ops::subtle)),
                        this);
        m_note->setObjectName(QStringLiteral("taskNote"));
        m_note->setWordWrap(true);
        m_textColumn->addWidget(m_note);
    }
    row->addLayout(m_textColumn, 1);

    // The button's place: as wide as the completion time when that is wider, open or completed alike.
    QFont timeFont = font();
    // The same pixel size and weight as the completion time label below, so the measured width
    // fits the text that will stand there.
    timeFont.setPixelSize(12);
    timeFont.setWeight(QFont::DemiBold);
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("taskSide"));
    // Open and completed cards get the same fixed size, so the title wraps alike in both. If
    // "00:00" measures 32 px the width is max(40, 36) = 40; at 45 px it is 49.
    m_side->setFixedSize(std::max(kButtonSize, QFontMetrics(timeFont).horizontalAdvance(QStringLiteral("00:00")) + 4),
                         kButtonSize);
    auto *side = new QVBoxLayout(m_side);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(2);
    row->addWidget(m_side, 0, Qt::AlignVCenter);
    // A completed log without a completion time leaves this place empty, but its fixed size still
    // holds the room.
    if (done && m_log.completedAt) {
        side->addStretch(1);
        side->addWidget(lineIcon(QStringLiteral("check_circle"), AppColors::color(AppColors::ops::done), 14, m_side), 0,
                        Qt::AlignHCenter);
        auto *time = textLabel(fmtTime(*m_log.completedAt), 12, AppColors::color(AppColors::ops::done), 600, m_side);
        time->setObjectName(QStringLiteral("taskDoneAt"));
        time->setAlignment(Qt::AlignCenter);
        side->addWidget(time, 0, Qt::AlignHCenter);
        side->addStretch(1);
    }
    if (!done) {
        m_complete = new QPushButton(m_side);
        m_complete->setObjectName(QStringLiteral("taskComplete"));
        m_complete->setFixedSize(40, 40);
        m_complete->setCursor(Qt::PointingHandCursor);
        // isRed() covers a missed task as well as an overdue one, so the button can be red while
        // the accent strip still shows the priority colour.
        const QRgb tint = isRed() ? AppColors::ops::critical : AppColors::ops::done;
        m_complete->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 20px; padding: 0;"
                           " min-width: 40px; max-width: 40px; min-height: 40px; max-height: 40px; }")
                .arg(AppColors::css(tint)));
        m_complete->setIcon(AppIcons::icon(QStringLiteral("check"), AppColors::color(AppColors::white), 22));
        m_complete->setIconSize(QSize(22, 22));
        // The button stays enabled while busy, so this test is what drops a second click during a
        // running completion.
        connect(m_complete, &QPushButton::clicked, this, [this] {
            if (!m_state.busy && onComplete) onComplete();
        });
        // The check icon is removed so that the ring does not turn on top of it. The ring is in no
        // layout and is placed by hand: (40 - 18) / 2 = 11 px from the left and the top.
        if (m_state.busy) {
            m_complete->setIcon(QIcon());
            auto *ring = new BusyRing(AppColors::color(AppColors::white), 18, m_complete);
            ring->setObjectName(QStringLiteral("taskBusy"));
            ring->move((40 - 18) / 2, (40 - 18) / 2);
        }
        side->addWidget(m_complete, 0, Qt::AlignCenter);
    }
    // Comes last because it sets the arrow's picture and the note's height, and both labels must
    // exist by then.
    applyFrame();
}

// A description of nothing but white space counts as none. showDescription() relies on this check
// before it dereferences the optional.
bool TaskCard::hasDescription() const { return m_tmpl.description && !m_tmpl.description->trimmed().isEmpty(); }

// Null while the card is collapsed or has no description, since m_description is then an
// ElidedLine or unset.
DescriptionBullets *TaskCard::bulletsView() const { return qobject_cast<DescriptionBullets *>(m_description); }

// The first match wins: completion hides everything else, and overdue outranks the priority. An
// overdue task of priority "high" is therefore critical red, and a priority other than the two
// named gets the colour of done.
QColor TaskCard::accentColor() const {
    if (m_log.isCompleted()) return AppColors::color(AppColors::lightGrey);
    if (m_state.overdue) return AppColors::color(AppColors::ops::critical);
    if (m_tmpl.priority == QLatin1String("critical")) return AppColors::color(AppColors::ops::critical);
    if (m_tmpl.priority == QLatin1String("high")) return AppColors::color(AppColors::ops::high);
    return AppColors::color(AppColors::ops::done);
}

// Sets all that depends on the expanded flag apart from the description, so it has to run after
// every change of that flag.
void TaskCard::applyFrame() {
    QString border = QStringLiteral("1px solid %1").arg(AppColors::css(AppColors::ops::cardLine));
    // Expanded comes before red: an overdue card that is opened swaps its red outline for the
    // thicker one, while its strip and button stay red.
    if (m_state.expanded)
        border = QStringLiteral("2px solid %1").arg(AppColors::css(AppColors::ops::done));
    else if (isRed())
        border = QStringLiteral("1px solid %1").arg(AppColors::css(AppColors::ops::critical));
    const QRgb background = m_log.isCompleted() ? AppColors::ops::page : AppColors::white;
    // The #taskCard selector limits the background and border to the card; without it the child
    // labels would take them on too.
    setStyleSheet(QStringLiteral("#taskCard { background: %1; border: %2; border-radius: %3px; }")
                      .arg(AppColors::css(background), border)
                      .arg(kRadius));
    if (m_arrow) {
        QPixmap arrow = AppIcons::pixmap(QStringLiteral("expand_more"), AppColors::color(AppColors::mutedGrey), 20,
                                         devicePixelRatioF());
        if (m_state.expanded) arrow = arrow.transformed(QTransform().rotate(180));
        m_arrow->setPixmap(arrow);
        m_arrow->setProperty("pointsUp", m_state.expanded);
    }
    // Collapsed, the note is limited to two lines plus 2 px: with a line spacing of 15 that is 32
    // px, and the rest is cut off. QWIDGETSIZE_MAX lifts the limit again.
    if (m_note)
        m_note->setMaximumHeight(m_state.expanded ? QWIDGETSIZE_MAX : 2 * m_note->fontMetrics().lineSpacing() + 2);
}

void TaskCard::showDescription(bool animate) {
    if (!hasDescription()) return;
    // The old widget is hidden at once so that it gives up its place in the column, and is deleted
    // only once control is back in the event loop, as this can run inside a tap on the card.
    if (m_description) {
        m_description->hide();
        m_description->deleteLater();
    }
    if (m_state.expanded) {
        m_description = new DescriptionBullets(*m_tmpl.description, this);
    } else {
        auto *line = new ElidedLine(*m_tmpl.description, this);
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::css(AppColors::ops::subtle)));
        m_description = line;
    }
    m_textColumn->insertWidget(1, m_description);
    if (animate) platform::ui::anim::fade(m_description, 0.0, 1.0, 200);
}

// Labels that hold only a picture have no text, and the kept room of "Quá giờ!" is hidden, so
// neither is listed. ElidedLine declares no Q_OBJECT, hence the dynamic_cast to recognise it.
QStringList TaskCard::texts() const {
    QStringList out;
    for (QLabel *l : findChildren<QLabel *>()) {
        if (l->isHidden() || l->text().isEmpty()) continue;
        if (auto *line = dynamic_cast<ElidedLine *>(l))
            out << line->fullText();
        else
            out << l->text();
    }
    return out;
}

// The base class draws the style sheet's background and outline first, then the strip goes over
// the left edge. The clip follows the rounded corners; without it the strip's square corners would
// stick out of the card.
void TaskCard::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.setClipPath(clip);
    p.fillRect(QRect(0, 0, kAccentWidth, height()), accentColor());
}

} // namespace app::ops

#include "moc_TaskCard.cpp"
