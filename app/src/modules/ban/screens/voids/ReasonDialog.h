#pragma once
// The table's question dialogs that ask for a reason: the decrease and cancellation of a sent dish, the reason a
// table is cancelled and the responsibility commitment. One reason is chosen at a time (framed and marked in
// the accent); the confirm button stays inert (grey) until a reason is chosen and, where the box must be
// ticked, the box is ticked. A tap outside never closes it.
#include <QFrame>
#include <QList>
#include <QRgb>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QPushButton;

namespace app::ban {

struct ReasonDialogSetup {
    QString objectName;
    QString title;
    QString icon; // AppIcons name; none when empty
    QRgb accent = 0;
    bool redTitle = false;
    QStringList lines;     // text under the title, in order
    QString summaryName;   // a summary box with the name in quotation marks and a second line
    QString summaryLine;
    QString choicesLabel;  // "Lý do *"
    QStringList choices;
    QString checkText;     // a checkbox; none when empty
    bool checkStartsTicked = false;
    bool checkRequired = false;
    QString cancelLabel;   // none: no way out but confirming
    QString confirmLabel;
    QRgb confirmColor = 0;
};

struct ReasonAnswer {
    QString reason;
    bool ticked = false; // the checkbox (false when none was shown)
};

class ReasonDialog : public QFrame {
    Q_OBJECT
public:
    explicit ReasonDialog(ReasonDialogSetup setup, QWidget *parent = nullptr);
    static QCoro::Task<std::optional<ReasonAnswer>> ask(QWidget *context, ReasonDialogSetup setup);

    void choose(const QString &reason);
    QString chosen() const { return m_chosen; }
    QCheckBox *checkBox() const { return m_check; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QList<QPushButton *> choiceButtons() const { return m_choices; }

private:
    void refresh();
    ReasonDialogSetup m_setup;
    QString m_chosen;
    QList<QPushButton *> m_choices;
    QCheckBox *m_check = nullptr;
    QLabel *m_checkText = nullptr;
    QPushButton *m_confirm;
    QPushButton *m_cancel = nullptr;
};

} // namespace app::ban
