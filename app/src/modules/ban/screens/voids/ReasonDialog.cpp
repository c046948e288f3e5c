/*
 * Builds a modal question from a ReasonDialogSetup and returns the chosen reason with the state of
 * an optional checkbox. The constructor leaves out the parts whose texts are empty and puts the
 * explanatory parts into a scrolling body, with the buttons below it. Taps on a reason go through
 * choose, which sets m_chosen; that and the checkbox both lead to refresh, which redraws the
 * choices and decides whether confirming is possible. ask shows the dialog and turns its closing
 * value into an answer, or none when it was cancelled.
 */
#include "modules/ban/screens/voids/ReasonDialog.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tap.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/SheetBody.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::ban {

namespace {

// Takes the colour as finished CSS text, since callers pass either the navy they have already
// converted or the setup's accent.
QLabel *label(const QString &t, int px, int weight, const QString &color, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2; color: %3; background: transparent;")
                         .arg(px)
                         .arg(weight)
                         .arg(color));
    return l;
}

} // namespace

QCoro::Task<std::optional<ReasonAnswer>> ReasonDialog::ask(QWidget *context, ReasonDialogSetup setup) {
    auto *dialog = new ReasonDialog(std::move(setup));
    platform::ui::DialogOptions options;
    options.barrierDismissible = false;
    options.maxWidth = 420;
    const std::any answer = co_await platform::ui::showDialog(context, dialog, options);
    // The cancel button closes without a value, so the cast gives null and the caller gets none.
    // The type must stay the one the confirm button passes.
    if (const ReasonAnswer *a = std::any_cast<ReasonAnswer>(&answer)) co_return *a;
    co_return std::nullopt;
}

ReasonDialog::ReasonDialog(ReasonDialogSetup setup, QWidget *parent) : QFrame(parent), m_setup(std::move(setup)) {
    // The name is set before the style sheet because the sheet's selector is built from it; a name
    // that did not match would leave the dialog without its background.
    setObjectName(m_setup.objectName.isEmpty() ? QStringLiteral("reasonDialog") : m_setup.objectName);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 16px; }")
                      .arg(objectName(), AppColors::css(AppColors::white)));
    const QString navy = AppColors::css(AppColors::deepNavy);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 16);
    col->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    if (!m_setup.icon.isEmpty()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(AppIcons::pixmap(m_setup.icon, AppColors::color(m_setup.accent), 24));
        titleRow->addWidget(icon);
    }
    QLabel *title = label(m_setup.title, 18, 800, m_setup.redTitle ? AppColors::css(m_setup.accent) : navy, this);
    title->setObjectName(QStringLiteral("reasonTitle"));
    title->setWordWrap(false); // one line: a wrapping text outside the body would make the dialog scroll as a whole
    titleRow->addWidget(title, 1);
    col->addLayout(titleRow);

    // The lines, the choices and the box scroll under the title where the window is low; the buttons stay in view.
    QVBoxLayout *outer = col;
    // From here on col is the scrolling body and outer the dialog's own column. Anything added to
    // col may scroll out of view, which is why the buttons go to outer at the end.
    col = addFittingBody(outer, this, 10);
    for (const QString &line : m_setup.lines) col->addWidget(label(line, 14, 500, navy, this));
    // One of the two texts is enough to show the box, and both lines are then drawn, so a setup
    // with just the second line shows an empty pair of quotation marks above it.
    if (!m_setup.summaryName.isEmpty() || !m_setup.summaryLine.isEmpty()) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("reasonSummary"));
        box->setStyleSheet(QStringLiteral("#reasonSummary { background: %1; border: 1px solid %2; border-radius: 10px; }")
                               .arg(AppColors::css(AppColors::tables::softFace),
                                    AppColors::css(AppColors::tables::cardLine)));
        auto *b = new QVBoxLayout(box);
        b->setContentsMargins(12, 10, 12, 10);
        b->addWidget(label(QStringLiteral("\"") + m_setup.summaryName + QStringLiteral("\""), 15, 800, navy, box));
        QLabel *second = label(m_setup.summaryLine, 14, 600, AppColors::css(m_setup.accent), box);
        second->setObjectName(QStringLiteral("reasonSummaryLine"));
        b->addWidget(second);
        col->addWidget(box);
    }
    if (!m_setup.choicesLabel.isEmpty()) col->addWidget(label(m_setup.choicesLabel, 14, 700, navy, this));
    for (const QString &choice : m_setup.choices) {
        auto *b = platform::ui::writtenButton(choice, this);
        b->setObjectName(QStringLiteral("reasonChoice"));
        // A click toggles a checkable button by itself; refresh then sets the state from m_chosen,
        // so tapping the chosen reason again leaves it chosen. The lambda holds its own copy of
        // the text, since the loop variable is gone by then.
        b->setCheckable(true);
        connect(b, &QPushButton::clicked, this, [this, choice] { choose(choice); });
        m_choices << b;
        col->addWidget(b);
    }
    if (!m_setup.checkText.isEmpty()) {
        auto *rule = new QFrame(this);
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::tables::cardLine)));
        col->addWidget(rule);
        // The box in front, its text wrapped beside it (a tap on the text ticks it too).
        auto *checkRow = new QHBoxLayout;
        m_check = new QCheckBox(this);
        m_check->setObjectName(QStringLiteral("reasonCheck"));
        m_check->setChecked(m_setup.checkStartsTicked);
        // Connected after the starting tick is set: that tick would otherwise call refresh before
        // m_confirm has been created.
        connect(m_check, &QCheckBox::toggled, this, [this] { refresh(); });
        checkRow->addWidget(m_check, 0, Qt::AlignTop);
        m_checkText = label(m_setup.checkText, 14, 500, navy, this);
        // Toggling through the checkbox emits its signal, so a tap on the text updates the confirm
        // button just as a tap on the box does.
        platform::ui::Tap::on(m_checkText, [this] { m_check->toggle(); });
        checkRow->addWidget(m_checkText, 1);
        col->addLayout(checkRow);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Without a cancel label m_cancel stays null, so users of cancelButton() must allow for that.
    if (!m_setup.cancelLabel.isEmpty()) {
        m_cancel = platform::ui::writtenButton(m_setup.cancelLabel, this);
        m_cancel->setObjectName(QStringLiteral("reasonCancel"));
        m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                               " font-weight: 700; min-height: 40px; padding: 0 12px; }")
                                    .arg(AppColors::css(AppColors::mutedGrey)));
        connect(m_cancel, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
        buttons->addWidget(m_cancel);
    }
    m_confirm = platform::ui::writtenButton(m_setup.confirmLabel, this);
    m_confirm->setObjectName(QStringLiteral("reasonConfirm"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Repeats part of the test in refresh, so an answer cannot leave with an empty reason.
        // Without a checkbox ticked is false, which a caller can tell from an unticked box only by
        // looking at its setup.
        if (m_chosen.isEmpty()) return;
        platform::ui::closeSheet(this, std::any(ReasonAnswer{m_chosen, m_check && m_check->isChecked()}));
    });
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    // Comes last because it needs the confirm button and the finished list of choices; it also
    // gives the choices their first look and the confirm button its inert state.
    refresh();
}

void ReasonDialog::choose(const QString &reason) {
    // A reason that is not on offer is ignored and the earlier choice stays.
    if (!m_setup.choices.contains(reason)) return;
    m_chosen = reason;
    refresh();
}

void ReasonDialog::refresh() {
    const QString accent = AppColors::css(m_setup.accent);
    for (QPushButton *b : m_choices) {
        // The choice is recognised by its text, so the texts in one setup must differ: two equal
        // ones would both be drawn as chosen.
        const bool on = platform::ui::writtenText(b) == m_chosen;
        b->setChecked(on);
        // QString::arg fills the lowest place marker left, so the order of the calls matters:
        // weight, then text colour and background, then border width, then border colour. A chosen
        // reason gets 700, the accent and 2 px, another one 500, navy and 1 px.
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; min-height: 40px;"
                                        " border-radius: 10px; font-size: 14px; font-weight: %1; color: %2;"
                                        " background: %3; border: %4px solid %5; }")
                             .arg(on ? 700 : 500)
                             .arg(on ? accent : AppColors::css(AppColors::deepNavy),
                                  on ? AppColors::css(AppColors::translucent(m_setup.accent, 20))
                                     : AppColors::css(AppColors::white))
                             .arg(on ? 2 : 1)
                             .arg(on ? accent : AppColors::css(AppColors::tables::cardLine)));
    }
    // A box that is not required does not hold up confirming: with a reason chosen and the box
    // unticked, this is true when checkRequired is false and false when it is set.
    const bool ready = !m_chosen.isEmpty() && (!m_check || !m_setup.checkRequired || m_check->isChecked());
    m_confirm->setEnabled(ready);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 10px; min-height: 40px; padding: 0 16px;"
                                            " font-weight: 800; }")
                                 .arg(ready ? AppColors::css(m_setup.confirmColor)
                                            : AppColors::css(AppColors::tables::inertFace)));
}

} // namespace app::ban

#include "moc_ReasonDialog.cpp"
