#include "platform/ui/Dialogs.h"

#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Palette.h"
#include "platform/ui/WrittenText.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace platform::ui {

namespace {

constexpr int kMargin = 24;      // above and below a dialog that fits
constexpr int kTightMargin = 8;  // … and one that does not

// The dialog's content at the height its layer gives it (its whole height, or less where the layer squeezes it),
// as wide as the panel leaves.
class DialogScroll : public QScrollArea {
public:
    explicit DialogScroll(QWidget *parent) : QScrollArea(parent) {}

    void setContentHeight(int height) {
        m_height = height;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QScrollArea::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        if (QWidget *content = widget()) content->resize(viewport()->width(), qMax(m_height, 0));
    }

    int m_height = 0;
};

class DialogLayer : public ModalLayer {
public:
    DialogLayer(QFrame *panel, DialogScroll *scroll, QWidget *content, DialogOptions options)
        : ModalLayer(panel, options.scrim), m_scroll(scroll), m_content(content), m_options(options) {
        setObjectName(QStringLiteral("dialogLayer"));
        // Text that appears in the dialog (a message, an error line) asks for room: the panel grows for it.
        content->installEventFilter(this);
    }

    void animateIn() override {
        ModalLayer::animateIn();
        anim::fade(panel(), 0.0, 1.0, 150, QEasingCurve::OutCubic);
    }

    QAbstractAnimation *animateOut() override {
        anim::fade(panel(), anim::opacity(panel()), 0.0, 120, QEasingCurve::InCubic);
        return ModalLayer::animateOut();
    }

protected:
    QRect panelGeometry(const QRect &area) const override {
        const QMargins m = panel()->contentsMargins();
        int width = qMin(m_options.maxWidth, area.width() - 80);
        width = qMax(width, qMin(area.width(), m_content->minimumSizeHint().width() + m.left() + m.right()));
        const int innerWidth = width - m.left() - m.right();
        const int inner = contentHeight(innerWidth);
        // The most it may take (a check reads it).
        panel()->setProperty("mostHeight", area.height() - 2 * kTightMargin);
        // A dialog taller than its room gives up, in turn, the margins around it and the empty space of its own (its
        // layout squeezes what may give: a stretch, a list that scrolls by itself), so its buttons stay in view; only
        // then does it scroll as a whole, at its own height, in a panel widened for the scroll bar. A dialog that
        // fits shows no scroll bar: once shown (the content laid out narrower for a moment), a scroll bar would keep
        // itself, the content a line taller beside it than the panel made room for.
        int margin = kMargin;
        int height = inner;
        int laidOut = inner;
        bool fits = true;
        if (inner > area.height() - 2 * kMargin - m.top() - m.bottom()) {
            margin = kTightMargin;
            const int room = qMax(0, area.height() - 2 * kTightMargin - m.top() - m.bottom());
            height = qMin(inner, room);
            if (leastHeight(innerWidth) <= room) {
                laidOut = height;
            } else {
                fits = false;
                width = qMin(area.width(), width + m_scroll->verticalScrollBar()->sizeHint().width());
            }
        }
        const Qt::ScrollBarPolicy policy = fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
        if (m_scroll->verticalScrollBarPolicy() != policy) m_scroll->setVerticalScrollBarPolicy(policy);
        m_scroll->setContentHeight(laidOut);
        const int total = height + m.top() + m.bottom();
        int y = area.y() + (area.height() - total) / 2;
        // Placed once, a dialog whose content grows or shrinks (a message comes or goes) keeps its top while it fits:
        // what stands above the change stays under the pointer. A new window size centres it again.
        if (m_top >= 0 && area == m_area)
            y = qBound(area.y() + margin, m_top, qMax(area.y() + margin, area.y() + area.height() - margin - total));
        m_top = y;
        m_area = area;
        return QRect(area.x() + (area.width() - width) / 2, y, width, total);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_content && event->type() == QEvent::LayoutRequest) relayout();
        return ModalLayer::eventFilter(watched, event);
    }

private:
    int contentHeight(int width) const {
        return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    }

    // The least height its layout takes at `width`: its texts whole, what may give at its least.
    int leastHeight(int width) const {
        int least = -1;
        if (QLayout *layout = m_content->layout(); layout && layout->hasHeightForWidth())
            least = layout->minimumHeightForWidth(width);
        if (least < 0) least = m_content->minimumSizeHint().height();
        return qMax(least, m_content->minimumHeight());
    }

    DialogScroll *m_scroll;
    QWidget *m_content;
    DialogOptions m_options;
    mutable int m_top = -1; // where the panel was placed, in m_area
    mutable QRect m_area;
};

QString buttonStyle(AlertDialog::ActionStyle style, QColor color) {
    if (!color.isValid()) color = style == AlertDialog::Destructive ? palette::red() : palette::navy();
    if (style == AlertDialog::Text)
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 8px 14px;"
                              " font-weight: 600; } QPushButton:disabled { color: #9E9E9E; }")
            .arg(color.name());
    return QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px;"
                          " padding: 8px 16px; font-weight: 600; } QPushButton:disabled { background: #BDBDBD; }")
        .arg(color.name());
}

} // namespace

QCoro::Task<std::any> showDialog(QWidget *context, QWidget *content, DialogOptions options) {
    Navigator *nav = Navigator::rootOf(context);
    if (!nav) {
        qWarning().noquote() << "[Navigator] không tìm thấy navigator cho hộp thoại";
        delete content;
        return [](std::any v) -> QCoro::Task<std::any> { co_return v; }(std::any());
    }
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("dialogPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#dialogPanel { background: white; border-radius: 16px; }"));
    // A dialog taller than the window scrolls inside its panel instead of squeezing its content.
    auto *scroll = new DialogScroll(panel);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("#dialogScroll, #dialogScroll > QWidget > QWidget { background: transparent; }"));
    // The field the content chose (setFocus before it was shown) takes the keyboard once the dialog shows: the
    // choice does not survive the move into the panel.
    const QPointer<QWidget> chosen = content->focusWidget();
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    auto *layer = new DialogLayer(panel, scroll, content, options);
    RouteOptions route;
    route.opaque = false;
    route.barrierDismissible = options.barrierDismissible;
    route.backDismissible = options.backDismissible.value_or(options.barrierDismissible);
    QCoro::Task<std::any> shown = nav->pushRoute(layer, RouteSettings{}, route);
    if (chosen && chosen->isVisible()) chosen->setFocus(Qt::OtherFocusReason);
    return shown;
}

AlertDialog::AlertDialog(const QString &title, const QString &message, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("alertDialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 22, 16, 12);
    outer->setSpacing(14);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("alertTitle"));
    m_title->setWordWrap(true);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(palette::ink().name()));
    m_title->setVisible(!title.isEmpty());
    outer->addWidget(m_title);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 8, 0);
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("font-size: 14px; color: #4A4036;"));
    m_message->setVisible(!message.isEmpty());
    m_body->addWidget(m_message);
    outer->addLayout(m_body);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    outer->addLayout(m_actions);
}

void AlertDialog::setTitle(const QString &title) {
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
}

void AlertDialog::setMessage(const QString &message) {
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty() && !m_content);
}

void AlertDialog::setContent(QWidget *content) {
    if (m_content) m_content->deleteLater();
    m_content = content;
    m_message->hide();
    m_body->addWidget(content);
}

QPushButton *AlertDialog::addButton(const QString &label, ActionStyle style, QColor color) {
    auto *button = platform::ui::writtenButton(label, this);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonStyle(style, color));
    m_actions->addWidget(button);
    return button;
}

QPushButton *AlertDialog::addAction(const QString &label, std::any result, ActionStyle style, QColor color) {
    QPushButton *button = addButton(label, style, color);
    auto shared = std::make_shared<std::any>(std::move(result));
    connect(button, &QPushButton::clicked, this, [this, shared]() {
        if (auto *nav = Navigator::of(this)) nav->closeRoute(this, *shared);
    });
    return button;
}

QCoro::Task<bool> confirm(QWidget *context, QString title, QString message, QString actionLabel,
                          ConfirmOptions options) {
    auto *dialog = new AlertDialog(title, message);
    dialog->addAction(options.cancelLabel, false, AlertDialog::Text, palette::muted());
    dialog->addAction(actionLabel, true, options.destructive ? AlertDialog::Destructive : AlertDialog::Primary,
                      options.actionColor);
    DialogOptions dialogOptions;
    dialogOptions.barrierDismissible = options.barrierDismissible;
    const std::any answer = co_await showDialog(context, dialog, dialogOptions);
    co_return resultAs<bool>(answer).value_or(false);
}

} // namespace platform::ui

#include "moc_Dialogs.cpp"
