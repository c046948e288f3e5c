#include "platform/ui/Snack.h"

#include "platform/ui/AnchoredFrame.h"
#include "platform/ui/ModalLayer.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/NoticeStage.h"
#include "platform/ui/Palette.h"
#include "platform/ui/WrittenText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QResizeEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace platform::ui {

namespace {

const char *kSnackName = "velicoSnack";

// The sheet or dialog on top of the window's pages, if one is open.
ModalLayer *topLayer(QWidget *window) {
    Navigator *nav = Navigator::inWindow(window);
    return nav ? qobject_cast<ModalLayer *>(nav->currentRoute()) : nullptr;
}

// The page on top of the window's navigator, when no sheet or dialog is open over it.
QWidget *topPage(QWidget *window) {
    Navigator *nav = Navigator::inWindow(window);
    QWidget *route = nav ? nav->currentRoute() : nullptr;
    return route && !qobject_cast<ModalLayer *>(route) ? route : nullptr;
}

// `w` lies in a list's content below `top` (it scrolls away: a message may cover it for a moment).
bool scrolls(const QWidget *w, const QWidget *top) {
    for (const QWidget *a = w->parentWidget(); a && a != top; a = a->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(a->parentWidget()); area && area->viewport() == a)
            return true;
    return false;
}

// What a person may touch next in `panel`, where it shows (in the coordinates of `window`). `fixedOnly`: only
// what stays in place (a page's floating button, its action row, a bar), not what its lists scroll by. `texts`:
// its texts too (a sheet's total, its lines).
QList<QRect> controlsOn(QWidget *panel, QWidget *window, bool fixedOnly = false, bool texts = false) {
    QList<QRect> out;
    for (QWidget *w : panel->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(w);
        const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                             qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                             qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                             (texts && label && !label->text().trimmed().isEmpty());
        if (!control || !w->isVisible() || (fixedOnly && scrolls(w, panel))) continue;
        const QRect shown = w->visibleRegion().boundingRect();
        if (!shown.isEmpty()) out << QRect(w->mapTo(window, shown.topLeft()), shown.size());
    }
    return out;
}

// `area` moved up, step by step, until it covers none of `controls` (the lowest such place); at the top of the
// window when there is none.
QRect clearOf(QRect area, const QList<QRect> &controls, int gap) {
    while (area.top() >= gap) {
        int top = std::numeric_limits<int>::max();
        for (const QRect &c : controls)
            if (c.intersects(area)) top = std::min(top, c.top());
        if (top == std::numeric_limits<int>::max()) return area;
        area.moveBottom(top - gap);
    }
    area.moveTop(gap);
    return area;
}

// A window of its own: over every managed window (modal dialogs included), never focused, no frame.
Qt::WindowFlags flagsFor(const SnackOptions &options) {
    if (!options.ownWindow) return {};
    return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
}

class SnackWidget;
// The window's snacks on its notice stage, the one on show first (or only that one).
QList<SnackWidget *> snacksOf(QWidget *context, bool onShowOnly = false);

class SnackWidget : public AnchoredFrame {
public:
    SnackWidget(QWidget *window, const QString &text, const SnackOptions &options)
        : AnchoredFrame(window, flagsFor(options)), m_kind(options.kind), m_duration(qMax(0, options.durationMs)),
          m_remaining(m_duration), m_group(options.group), m_joined(options.joined), m_whole(text) {
        if (!options.part.isEmpty()) m_parts << options.part;
        setObjectName(QString::fromLatin1(kSnackName));
        setAttribute(Qt::WA_StyledBackground);
        m_bottomMargin = options.bottomMargin;
        const QColor bg = options.background.value_or(Snack::colorFor(options.kind));
        // A window's shape (resizeEvent) cuts its rounded corners: no compositor is needed, as a translucent
        // window would need.
        if (isWindow()) setAttribute(Qt::WA_ShowWithoutActivating);
        setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 8px; }")
                          .arg(QString::fromLatin1(kSnackName), bg.name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(this);
        // Its size is the one it is placed at (a window of its own in the band is shorter than its text's lines).
        row->setSizeConstraint(QLayout::SetNoConstraint);
        row->setContentsMargins(kPad, 12, options.actionLabel.isEmpty() ? kPad : 8, 12);
        row->setSpacing(10);
        if (options.leading) {
            if (QWidget *leading = options.leading(this)) row->addWidget(leading, 0, Qt::AlignVCenter);
        } else if (!options.icon.isNull()) {
            m_icon = options.icon;
            m_iconLabel = new QLabel(this);
            m_iconLabel->setPixmap(m_icon.pixmap(kIcon, kIcon));
            row->addWidget(m_iconLabel, 0, Qt::AlignVCenter);
        }
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("snackText"));
        m_text->setTextFormat(Qt::PlainText); // a table's or a product's name shows as written
        m_text->setWordWrap(true);
        m_textStyle = QStringLiteral("color: white;");
        if (options.bold) m_textStyle += QStringLiteral(" font-weight: 700;");
        if (options.pointSize > 0) m_textStyle += QStringLiteral(" font-size: %1pt;").arg(options.pointSize);
        NoticeBand::unfitText(m_text, m_whole, m_textStyle);
        row->addWidget(m_text, 1);
        if (!options.actionLabel.isEmpty()) {
            m_action = platform::ui::writtenButton(options.actionLabel, this);
            m_action->setObjectName(QStringLiteral("snackAction"));
            m_action->setCursor(Qt::PointingHandCursor);
            m_action->setStyleSheet(actionStyle());
            auto onAction = options.onAction;
            connect(m_action, &QPushButton::clicked, this, [this, onAction]() {
                if (onAction) onAction();
                dismiss();
            });
            row->addWidget(m_action, 0, Qt::AlignVCenter);
        }
        m_scope = options.scope;
        if (!m_scope.isEmpty()) scoped().append(this);
        m_timer = new QTimer(this);
        m_timer->setObjectName(QStringLiteral("snackTime"));
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { timeUp(); });
        // In the window's band; where there is none, over a sheet or a dialog it keeps clear of its buttons and
        // fields: it follows the routes and the panel on top of them (which rises, grows and goes).
        if (Navigator *nav = Navigator::inWindow(window))
            connect(nav, &Navigator::routesChanged, this, [this] {
                if (m_onShow) follow();
            });
        hide();
        // It takes its turn on the window's stage: at once, the one on show waiting behind it.
        NoticeStage::of(window)->enter(this, [this](bool on) { cue(on); });
    }

    QString text() const { return m_whole; }
    const QString &scope() const { return m_scope; }
    bool isLeaving() const { return m_leaving; }
    bool onShow() const { return m_onShow; }
    bool sameAs(const QString &text, const SnackOptions &options) const {
        return !m_leaving && text == m_whole && options.kind == m_kind && options.ownWindow == isWindow() &&
               options.group == m_group;
    }
    const QString &group() const { return m_group; }

    // Shown again for its whole time, at the front of the stage (the same notice came again, or one of its group
    // joined it: `part`).
    void again(const QString &part = QString()) {
        if (!part.isEmpty() && !m_parts.contains(part)) {
            m_parts << part;
            if (m_joined) m_whole = m_joined(m_parts);
            m_bandRow = QRect();
            if (!m_band) NoticeBand::unfitText(m_text, m_whole, m_textStyle);
        }
        m_remaining = m_duration;
        m_page = 0;
        if (m_onShow) {
            m_timer->start(m_remaining);
            m_shownFor.start();
            place();
        }
        NoticeStage::of(parentWidget())->enter(this, [this](bool on) { cue(on); });
    }

    // The messages shown with a scope (gone ones drop out).
    static QList<QPointer<SnackWidget>> &scoped() {
        static QList<QPointer<SnackWidget>> list;
        list.removeAll(nullptr);
        return list;
    }

    ~SnackWidget() override {
        if (m_followsInside) qApp->removeEventFilter(this);
        m_leaving = m_replaced = true;
        leaveBand();
    }

    // Goes for good; it no longer counts as a message of the window, and the one waiting comes back. Alone, it fades
    // where it stands; with another to show, it gives it its room at once.
    void dismiss() {
        if (m_leaving) return;
        m_leaving = true;
        m_timer->stop();
        if (m_followsInside) qApp->removeEventFilter(this);
        m_followsInside = false;
        setObjectName(QString());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        NoticeStage *stage = NoticeStage::of(parentWidget());
        const bool wasOnShow = m_onShow;
        m_onShow = false;
        stage->leave(this);
        if (!wasOnShow || stage->onShow() || !isVisible()) {
            m_replaced = true;
            leaveBand();
            hide();
            deleteLater();
            return;
        }
        QAbstractAnimation *out = fade(isWindow() ? windowOpacity() : anim::opacity(this), 0.0, QEasingCurve::InCubic);
        connect(out, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        AnchoredFrame::resizeEvent(event);
        if (!isWindow()) return;
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(card.toFillPolygon().toPolygon()));
    }

    void place() override {
        if (m_replaced || (!m_onShow && !m_leaving)) return;
        QWidget *window = parentWidget();
        ModalLayer *layer = topLayer(window);
        const bool overLayer = layer && layer->panel() && layer->isVisible();
        // Leaving the band, it fades where it stood.
        if (m_leaving && m_bandRow.isValid()) return;
        if (NoticeBand *band = m_leaving ? nullptr : NoticeBand::of(window)) {
            placeInBand(band);
            return;
        }
        leaveBand();
        const int width = qMin(window->width() - 32, 720);
        const int height = heightAt(width);
        QRect area((window->width() - width) / 2, window->height() - m_bottomMargin - height, width, height);
        QList<QRect> clear;
        if (overLayer)
            clear = controlsOn(layer->panel(), window, false, true);
        else if (QWidget *page = topPage(window))
            clear = controlsOn(page, window, true);
        placeAt(clearOf(area, clear, kControlGap));
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (watched == m_panel &&
            (type == QEvent::Move || type == QEvent::Resize || type == QEvent::LayoutRequest || type == QEvent::Show))
            place();
        // A part of the panel shown, hidden, moved or resized inside it (a sheet's actions shown again once its
        // lines are read): placed again once the panel has settled.
        else if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) &&
                 watched->isWidgetType() && m_panel && m_panel->isAncestorOf(static_cast<QWidget *>(watched)))
            placeSoon();
        return AnchoredFrame::eventFilter(watched, event);
    }

private:
    static constexpr int kResumeAtLeastMs = 2000;

    // Its turn on the stage: shown (its time runs on from where it stopped, a moment at least), or waiting behind
    // another (hidden, its time stopped).
    void cue(bool on) {
        if (m_leaving || on == m_onShow) return;
        m_onShow = on;
        QWidget *window = parentWidget();
        if (!on) {
            m_remaining = qMax(0, m_remaining - int(m_shownFor.elapsed()));
            m_timer->stop();
            if (m_followsInside) qApp->removeEventFilter(this);
            m_followsInside = false;
            leaveBand();
            hide();
            return;
        }
        m_remaining = qMax(m_remaining, qMin(m_duration, kResumeAtLeastMs));
        follow();
        // A window of its own shows only over a window on view.
        if (!isWindow() || (window->isVisible() && !window->isMinimized())) show();
        raise();
        fade(0.0, 1.0, QEasingCurve::OutCubic);
        m_shownFor.start();
        m_timer->start(m_remaining);
    }

    // Its time is over: the next part of a text the band shows in parts, or it goes.
    void timeUp() {
        if (m_onShow && m_page + 1 < m_pages.size()) {
            ++m_page;
            m_text->setText(m_pages[m_page]);
            m_remaining = m_duration;
            m_shownFor.start();
            m_timer->start(m_remaining);
            return;
        }
        dismiss();
    }

    // 150 ms of opacity: the window's own for a window (an effect does not reach a window's edges).
    QAbstractAnimation *fade(qreal from, qreal to, const QEasingCurve &curve) {
        if (!isWindow()) return anim::fade(this, from, to, 150, curve);
        return anim::tween(this, from, to, 150, curve, [this](qreal level) { setWindowOpacity(level); });
    }

    // Watches the panel of the sheet or dialog on top, or else the page on top, and places the message again. Over
    // a sheet or dialog it also follows the parts inside the panel (the application's events, while it shows).
    void follow() {
        QWidget *window = parentWidget();
        if (NoticeBand::of(window)) { // the band holds it, whatever lies over the pages
            if (m_panel) m_panel->removeEventFilter(this);
            m_panel = nullptr;
            if (m_followsInside) qApp->removeEventFilter(this);
            m_followsInside = false;
            place();
            return;
        }
        ModalLayer *layer = topLayer(window);
        QWidget *panel = layer ? layer->panel() : topPage(window);
        if (panel != m_panel) {
            if (m_panel) m_panel->removeEventFilter(this);
            m_panel = panel;
            if (m_panel) m_panel->installEventFilter(this);
        }
        const bool inside = layer && m_panel && !m_leaving;
        if (inside != m_followsInside) {
            m_followsInside = inside;
            if (inside)
                qApp->installEventFilter(this);
            else
                qApp->removeEventFilter(this);
        }
        place();
    }

    void placeSoon() {
        if (m_placePending) return;
        m_placePending = true;
        QTimer::singleShot(0, this, [this] {
            m_placePending = false;
            if (!m_leaving) place();
        });
    }

    // Its row of the band: its parts made to fit the row's height, its text the room beside them.
    void placeInBand(NoticeBand *band) {
        if (band != m_band) leaveBand();
        m_band = band;
        band->take(this, [this] { place(); });
        const QRect row = band->rowOf(parentWidget());
        if (row.size() != m_bandRow.size()) {
            m_bandRow = row;
            const NoticeBand::RowFit fit = NoticeBand::rowFit(row.height());
            auto *box = static_cast<QHBoxLayout *>(layout());
            box->setContentsMargins(kPad, fit.pad, m_action ? 4 : kPad, fit.pad);
            const int inner = fit.inner;
            if (m_iconLabel) m_iconLabel->setPixmap(m_icon.pixmap(qMin(kIcon, inner), qMin(kIcon, inner)));
            if (m_action) m_action->setStyleSheet(actionStyle(fit.buttonPixels, fit.inner));
            // The text takes what its neighbours leave (they keep their own widths); too long for the row even at
            // the smallest size, it shows in parts, each for the message's time.
            m_pages = NoticeBand::fitText(box, m_text, m_whole, m_textStyle, row.size());
            m_page = qMin(m_page, int(m_pages.size()) - 1);
            m_text->setText(m_pages.value(m_page));
        }
        m_bandRow = row;
        placeAt(row);
    }

    // Out of the band: as it is over a sheet or a page without one.
    void leaveBand() {
        if (m_band) m_band->leave(this);
        m_band = nullptr;
        if (!m_bandRow.isValid() || m_leaving) return;
        m_bandRow = QRect();
        m_pages.clear();
        m_page = 0;
        layout()->setContentsMargins(kPad, 12, m_action ? 8 : kPad, 12);
        if (m_iconLabel) m_iconLabel->setPixmap(m_icon.pixmap(kIcon, kIcon));
        if (m_action) m_action->setStyleSheet(actionStyle());
        NoticeBand::unfitText(m_text, m_whole, m_textStyle);
    }

    // The action's look; in the band (`bandPixels`: its font size there) as tall as its row's inside (`bandHeight`), so
    // a finger's press on the row takes it.
    static QString actionStyle(int bandPixels = 0, int bandHeight = 0) {
        const QString inBand =
            QStringLiteral("padding: 0px 8px; font-size: %1px; min-height: %2px;").arg(bandPixels).arg(bandHeight);
        return QStringLiteral("QPushButton { color: #FFD54F; background: transparent; border: none; font-weight: 700;"
                              " %1 }")
            .arg(bandPixels > 0 ? inBand : QStringLiteral("padding: 6px 10px;"));
    }

    static constexpr int kControlGap = 8;
    static constexpr int kPad = 16;
    static constexpr int kIcon = 20;
    SnackKind m_kind;
    int m_duration;
    int m_remaining; // of its time, while it waits
    QTimer *m_timer;
    QElapsedTimer m_shownFor;
    bool m_onShow = false;
    QStringList m_pages; // its text in parts, in the band where it is too long for one
    int m_page = 0;
    QString m_group;
    QStringList m_parts;
    std::function<QString(const QStringList &)> m_joined;
    bool m_followsInside = false;
    bool m_placePending = false;
    QString m_whole; // its text (the label may show a part of it, in the band)
    QLabel *m_text;
    QString m_textStyle;
    QLabel *m_iconLabel = nullptr;
    QIcon m_icon;
    QPushButton *m_action = nullptr;
    QString m_scope;
    int m_bottomMargin = 16;
    bool m_leaving = false;
    bool m_replaced = false;
    QPointer<QWidget> m_panel;
    QPointer<NoticeBand> m_band;
    QRect m_bandRow; // valid while it stands in a band
};

QList<SnackWidget *> snacksOf(QWidget *context, bool onShowOnly) {
    QList<SnackWidget *> out;
    if (!context) return out;
    NoticeStage *stage = NoticeStage::of(context->window());
    for (QWidget *notice : stage->notices()) {
        auto *snack = dynamic_cast<SnackWidget *>(notice);
        if (snack && !snack->isLeaving()) out << snack;
        if (onShowOnly) break;
    }
    return out;
}

} // namespace

QColor Snack::colorFor(SnackKind kind) {
    switch (kind) {
    case SnackKind::Error:
        return palette::red();
    case SnackKind::Success:
        return palette::green();
    case SnackKind::Neutral:
        break;
    }
    return palette::navy();
}

QWidget *Snack::show(QWidget *context, const QString &text, SnackOptions options) {
    if (!context) return nullptr;
    // The same message again, or one of a group on the stage: that one shows again (told together).
    for (SnackWidget *s : snacksOf(context)) {
        if (!options.group.isEmpty() && s->group() == options.group) {
            s->again(options.part.isEmpty() ? text : options.part);
            return s;
        }
        if (options.group.isEmpty() && s->sameAs(text, options)) {
            s->again();
            return s;
        }
    }
    return new SnackWidget(context->window(), text, options);
}

QWidget *Snack::error(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, SnackOptions{.kind = SnackKind::Error, .durationMs = durationMs});
}

QWidget *Snack::success(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, SnackOptions{.kind = SnackKind::Success, .durationMs = durationMs});
}

QWidget *Snack::info(QWidget *context, const QString &text, int durationMs) {
    return show(context, text, SnackOptions{.kind = SnackKind::Neutral, .durationMs = durationMs});
}

void Snack::hide(QWidget *context) {
    for (SnackWidget *s : snacksOf(context, true))
        if (s->onShow()) s->dismiss();
}

void Snack::dismiss(QWidget *notice) {
    if (auto *s = dynamic_cast<SnackWidget *>(notice)) s->dismiss();
}

void Snack::dismissScope(const QString &scope) {
    if (scope.isEmpty()) return;
    for (const QPointer<SnackWidget> &s : SnackWidget::scoped())
        if (s && s->scope() == scope) s->dismiss();
}

QWidget *Snack::current(QWidget *context) {
    const QList<SnackWidget *> on = snacksOf(context, true);
    return !on.isEmpty() && on.first()->onShow() ? on.first() : nullptr;
}

QString Snack::currentText(QWidget *context) {
    auto *s = static_cast<SnackWidget *>(current(context));
    return s ? s->text() : QString();
}

QStringList Snack::currentTexts(QWidget *context) {
    QStringList texts;
    for (SnackWidget *s : snacksOf(context)) texts << s->text();
    return texts;
}

} // namespace platform::ui
