/*
 * Shows queued notices on a window, one at a time. A host object, kept as a child of the window,
 * holds the queue and builds a widget for the front entry. That widget enters the window's
 * NoticeStage, which cues it on and off; while on, it places itself in the NoticeBand or at the
 * window's top and runs its timer. A click on its button or the end of its time calls back into
 * the host, which retires it and builds the next.
 */
#include "platform/ui/Banner.h"

#include "platform/ui/AnchoredFrame.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/NoticeBand.h"
#include "platform/ui/NoticeStage.h"
#include "platform/ui/WrittenText.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <deque>

namespace platform::ui {

namespace {

const char *kHostName = "velicoBannerHost";

class BannerWidget : public AnchoredFrame {
public:
    BannerWidget(QWidget *window, const QString &text, const BannerOptions &options, std::function<void()> onClose)
        : AnchoredFrame(window), m_whole(text), m_options(options), m_remaining(options.durationMs) {
        setObjectName(QStringLiteral("velicoBanner"));
        setAttribute(Qt::WA_StyledBackground);
        setFrameStyle(false);
        auto *row = new QHBoxLayout(this);
        row->setSizeConstraint(QLayout::SetNoConstraint);
        row->setContentsMargins(16, 10, 8, 10);
        row->setSpacing(10);
        if (!options.icon.isNull()) {
            m_icon = new QLabel(this);
            m_icon->setObjectName(QStringLiteral("bannerIcon"));
            m_icon->setPixmap(options.icon.pixmap(kIcon, kIcon));
            row->addWidget(m_icon, 0, Qt::AlignVCenter);
        }
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("bannerText"));
        // Plain text, so markup characters in a message are shown as they are.
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_textStyle = QStringLiteral("color: %1; font-size: 14px; font-weight: 600;")
                          .arg(options.foreground.name(QColor::HexArgb));
        NoticeBand::unfitText(m_text, m_whole, m_textStyle);
        row->addWidget(m_text, 1);
        m_close = platform::ui::writtenButton(options.closeLabel, this);
        m_close->setObjectName(QStringLiteral("bannerClose"));
        m_close->setCursor(Qt::PointingHandCursor);
        m_close->setStyleSheet(closeStyle());
        connect(m_close, &QPushButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
        row->addWidget(m_close, 0, Qt::AlignVCenter);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { timeUp(); });
        // In the window's band; where there is none, at the top.
        if (Navigator *nav = Navigator::inWindow(window))
            connect(nav, &Navigator::routesChanged, this, [this] { place(); });
        hide();
        // Stays hidden until the stage cues it: place() does nothing before cue(true) has set
        // m_onShow.
        NoticeStage::of(window)->enter(this, [this](bool on) { cue(on); });
    }

    // Gives up the band when the banner is deleted without leave(), as when its window goes. A
    // band destroyed earlier has already cleared the QPointer.
    ~BannerWidget() override { leaveBand(); }

    QString text() const { return m_whole; }

    // Hidden: it fades where it stands (or gives its room at once to a notice waiting for it), and the next comes.
    void leave() {
        // Set first: from here on cue() and place() return at once, so nothing that happens while
        // leaving can show or move the banner again.
        m_leaving = true;
        m_timer.stop();
        NoticeStage *stage = NoticeStage::of(parentWidget());
        const bool wasOnShow = m_onShow;
        m_onShow = false;
        stage->leave(this);
        // The band is left directly and not through leaveBand(), which would restyle the banner
        // and put its full text back while it is still fading.
        if (m_band) m_band->leave(this);
        m_band = nullptr;
        // Stays visible only if it was on show and no other notice has taken the stage;
        // hideCurrent() reads that visibility to choose between fading and deleting.
        if (!wasOnShow || stage->onShow()) hide();
    }

    // Its time is over, or (closed by hand) gone: the host brings the next.
    std::function<void()> onTimeUp;

protected:
    void place() override {
        if (m_leaving || !m_onShow) return;
        QWidget *window = parentWidget();
        if (NoticeBand *band = NoticeBand::of(window)) {
            // Leaving the old band also resets m_bandRow, so the text is fitted afresh to the new
            // one.
            if (band != m_band) leaveBand();
            m_band = band;
            band->take(this, [this] { place(); });
            const QRect row = band->rowOf(window);
            // Fitting the text again restarts the timer, so it is done only when the row's size
            // changes; a row that merely moved needs just the new geometry below.
            if (row.size() != m_bandRow.size()) {
                m_bandRow = row;
                setFrameStyle(true);
                const NoticeBand::RowFit fit = NoticeBand::rowFit(row.height());
                auto *box = static_cast<QHBoxLayout *>(layout());
                box->setContentsMargins(12, fit.pad, 4, fit.pad);
                const int inner = fit.inner;
                if (m_icon) m_icon->setPixmap(m_options.icon.pixmap(qMin(kIcon, inner), qMin(kIcon, inner)));
                m_close->setStyleSheet(closeStyle(fit.buttonPixels, fit.inner));
                m_pages = NoticeBand::fitText(box, m_text, m_whole, m_textStyle, row.size());
                // A refit can give fewer parts: standing on index 2 when only two parts remain
                // moves to index 1.
                m_page = qMin(m_page, int(m_pages.size()) - 1);
                m_text->setText(m_pages.value(m_page));
                startTime();
            }
            setGeometry(row);
            return;
        }
        leaveBand();
        // Centred and at most 720 wide: a window 1000 wide puts it at x = 140, one 600 wide is
        // filled from edge to edge.
        const int width = qMin(window->width(), 720);
        const int height = heightAt(width);
        setGeometry((window->width() - width) / 2, 0, width, height);
    }

private:
    static constexpr int kResumeAtLeastMs = 2000;

    // Its turn with the window's other notices: shown, its time running on; or waiting, hidden, its time stopped.
    void cue(bool on) {
        if (m_leaving || on == m_onShow) return;
        m_onShow = on;
        if (!on) {
            // Only the time really shown is taken off: 3000 ms interrupted after 2500 leaves 500.
            if (m_timer.isActive()) m_remaining = qMax(0, m_remaining - int(m_shownFor.elapsed()));
            m_timer.stop();
            leaveBand();
            hide();
            return;
        }
        // A banner coming back gets enough time to be read, but never more than its own duration:
        // 500 ms left of 3000 becomes 2000, 2400 left stays 2400, and one of 1500 ms gets its full
        // 1500 again. On the first showing this changes nothing.
        if (m_options.durationMs > 0) m_remaining = qMax(m_remaining, qMin(m_options.durationMs, kResumeAtLeastMs));
        // Placed before it is shown, so it does not appear first at an old position; m_onShow must
        // already be set for place() to act.
        place();
        show();
        raise();
        anim::fade(this, 0.0, 1.0, 150, QEasingCurve::OutCubic);
        startTime();
    }

    // The time of what it shows now: its own, or a part's where the band shows its text in parts.
    void startTime() {
        const int partMs = 4000;
        // Several parts get the full duration apiece: three parts at 3000 ms take 9000 in all, and
        // with duration 0 they change every 4000 ms. A single part runs for m_remaining, or
        // without a timer when the duration is 0.
        const int ms = m_pages.size() > 1 ? (m_options.durationMs > 0 ? m_options.durationMs : partMs)
                                          : (m_options.durationMs > 0 ? m_remaining : 0);
        if (ms <= 0) {
            m_timer.stop();
            return;
        }
        m_shownFor.start();
        m_timer.start(ms);
    }

    void timeUp() {
        // With a duration, the parts are shown once and the end of the last one closes the banner.
        // Without one they go round until it is closed: after index 2 of three, (2 + 1) % 3
        // returns to 0.
        if (m_onShow && m_pages.size() > 1 && (m_page + 1 < m_pages.size() || m_options.durationMs <= 0)) {
            m_page = (m_page + 1) % int(m_pages.size());
            m_text->setText(m_pages[m_page]);
            startTime();
            return;
        }
        if (onTimeUp) onTimeUp();
    }

    void leaveBand() {
        if (m_band) m_band->leave(this);
        m_band = nullptr;
        // An invalid row means the banner already has its look for the window's top, so the
        // repeated calls from place() end here without restyling.
        if (!m_bandRow.isValid()) return;
        m_bandRow = QRect();
        // Without parts startTime() goes back to m_remaining, and a later return to a band begins
        // with the first part.
        m_pages.clear();
        m_page = 0;
        setFrameStyle(false);
        layout()->setContentsMargins(16, 10, 8, 10);
        if (m_icon) m_icon->setPixmap(m_options.icon.pixmap(kIcon, kIcon));
        m_close->setStyleSheet(closeStyle());
        NoticeBand::unfitText(m_text, m_whole, m_textStyle);
    }

    // At the top of the window its lower corners are round; in the band, all of them.
    void setFrameStyle(bool inBand) {
        const QString corners = inBand ? QStringLiteral("border-radius: 8px;")
                                       : QStringLiteral("border-bottom: 1px solid %1; border-bottom-left-radius: 10px;"
                                                        " border-bottom-right-radius: 10px;")
                                             .arg(palette::line().name(QColor::HexArgb));
        setStyleSheet(QStringLiteral("#velicoBanner { background: %1; %2 }")
                          .arg(m_options.background.name(QColor::HexArgb), corners));
    }

    // The close button's look; in the band (`bandPixels`: its font size there) as tall as its row's inside
    // (`bandHeight`), so a finger's press on the row takes it.
    QString closeStyle(int bandPixels = 0, int bandHeight = 0) const {
        // A style sheet's min-height leaves out the padding. In the band the vertical padding is
        // therefore 0, making bandHeight the button's whole height; at the top it is at least 20 +
        // 2 * 6 = 32 px.
        const bool inBand = bandPixels > 0;
        return QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: %2px;"
                              " font-weight: 700; padding: %3; min-height: %4px; }")
            .arg(m_options.foreground.name(QColor::HexArgb), QString::number(inBand ? bandPixels : 14),
                 inBand ? QStringLiteral("0px 8px") : QStringLiteral("6px 10px"),
                 inBand ? QString::number(bandHeight) : QStringLiteral("20"));
    }

    static constexpr int kIcon = 22;
    // The full text, kept apart from the label, which may hold just one part of it.
    QString m_whole;
    BannerOptions m_options;
    QLabel *m_icon = nullptr;
    QLabel *m_text;
    QString m_textStyle;
    QPushButton *m_close;
    QPointer<NoticeBand> m_band;
    QRect m_bandRow; // valid while it stands in a band
    bool m_leaving = false;
    bool m_onShow = false;
    QTimer m_timer;
    QElapsedTimer m_shownFor;
    // Reduced only when cue(false) interrupts a running timer; during a run it keeps the value the
    // run started with.
    int m_remaining = 0;
    QStringList m_pages; // its text in parts, in the band where it is too long for one
    int m_page = 0;
};

// One per window: the banner on show and the queue behind it.
class BannerHost : public QObject {
public:
    explicit BannerHost(QWidget *window) : QObject(window), m_window(window) {
        setObjectName(QString::fromLatin1(kHostName));
    }

    static BannerHost *of(QWidget *context, bool create) {
        if (!context) return nullptr;
        QWidget *window = context->window();
        // BannerHost has no Q_OBJECT, so its name alone identifies it here: no other direct child
        // of the window may use that name.
        if (auto *host = window->findChild<BannerHost *>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly))
            return host;
        return create ? new BannerHost(window) : nullptr;
    }

    void enqueue(const QString &text, const BannerOptions &options) {
        m_pending.push_back({text, options});
        // A current banner that is hidden and waiting for its turn on the stage still holds back
        // the queue.
        if (!m_current) next();
    }

    void hideCurrent() {
        if (!m_current) return;
        QPointer<BannerWidget> leaving = m_current;
        // Cleared before leave(), so a call that comes back in meanwhile finds nothing to hide.
        m_current = nullptr;
        leaving->leave();
        // The button's callback hides whichever banner is current, so a second click on the fading
        // one would close its successor.
        leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (leaving->isVisible()) {
            // Starts from the present opacity, as the banner may still be fading in.
            QAbstractAnimation *out = anim::fade(leaving, anim::opacity(leaving), 0.0, 150, QEasingCurve::InCubic);
            connect(out, &QAbstractAnimation::finished, leaving, &QObject::deleteLater);
        } else {
            // Deleted later because this call can come from the banner's own button or timer.
            leaving->deleteLater();
        }
        next();
    }

    void clear() {
        // Emptied without calling next(), so nothing follows the banner that is dropped, and it
        // goes without a fade.
        m_pending.clear();
        if (m_current) {
            m_current->leave();
            m_current->deleteLater();
        }
        m_current = nullptr;
    }

    BannerWidget *current() const { return m_current; }
    int queued() const { return int(m_pending.size()); }

private:
    void next() {
        if (m_pending.empty() || !m_window) return;
        // Copied out, since pop_front() destroys the entry.
        const auto [text, options] = m_pending.front();
        m_pending.pop_front();
        // The banner is a child of the window and not of the host, so its callbacks hold the host
        // weakly.
        QPointer<BannerHost> self(this);
        m_current = new BannerWidget(m_window, text, options, [self] {
            if (self) self->hideCurrent();
        });
        // Set after construction, which is early enough: the timer fires only from the event loop.
        m_current->onTimeUp = [self] {
            if (self) self->hideCurrent();
        };
    }

    QPointer<QWidget> m_window;
    QPointer<BannerWidget> m_current;
    std::deque<std::pair<QString, BannerOptions>> m_pending;
};

} // namespace

void Banner::show(QWidget *context, const QString &text, BannerOptions options) {
    if (BannerHost *host = BannerHost::of(context, true)) host->enqueue(text, options);
}

void Banner::hideCurrent(QWidget *context) {
    if (BannerHost *host = BannerHost::of(context, false)) host->hideCurrent();
}

// Like the other queries, this looks for a host without creating one; a window that never had a
// banner gives nullptr, an empty text and a count of 0.
QWidget *Banner::current(QWidget *context) {
    BannerHost *host = BannerHost::of(context, false);
    return host ? host->current() : nullptr;
}

QString Banner::currentText(QWidget *context) {
    BannerHost *host = BannerHost::of(context, false);
    return host && host->current() ? static_cast<BannerWidget *>(host->current())->text() : QString();
}

int Banner::queued(QWidget *context) {
    BannerHost *host = BannerHost::of(context, false);
    return host ? host->queued() : 0;
}

void Banner::clear(QWidget *context) {
    if (BannerHost *host = BannerHost::of(context, false)) host->clear();
}

} // namespace platform::ui
