#include "WindowPlacer.h"
#include "WindowFit.h"
#include "X11Frame.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace host {
namespace {

// A common title bar and border, for a window manager that neither reports nor announces its frame in time.
constexpr QMargins kAssumedFrame{4, 36, 4, 4};
// How long the manager may take to announce the frame before the first show, and to carry out a request.
constexpr std::chrono::milliseconds kAnnounceWait{500};
constexpr int kPatienceMs = 3000;
// Refits before the window is taken as placed wherever it is (a manager that keeps its own idea).
constexpr int kMaxRefits = 3;

QString describe(const QRect &r) {
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

} // namespace

WindowPlacer::WindowPlacer(QWidget *window) : QObject(window), m_window(window) {
    m_patience.setSingleShot(true);
    m_patience.setInterval(kPatienceMs);
    connect(&m_patience, &QTimer::timeout, this, [this] {
        m_patienceOver = true;
        check();
    });
    window->installEventFilter(this);
}

WindowPlacer::~WindowPlacer() = default;

bool WindowPlacer::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped, with the content's minimum known.
        if (m_state == State::Hidden) {
            m_state = State::Fitting;
            QWindow *window = m_window->windowHandle();
            QMargins frame = window->frameMargins();
            QString how = QStringLiteral("frame from the platform");
            if (frame.isNull() && x11::active()) {
                if (!x11::windowManagerRunning(window)) {
                    how = QStringLiteral("no window manager");
                } else if (auto announced = x11::announcedFrame(window, kAnnounceWait)) {
                    frame = *announced;
                    how = QStringLiteral("frame announced by the window manager");
                } else {
                    frame = kAssumedFrame;
                    how = QStringLiteral("frame assumed");
                }
                m_events = std::make_unique<x11::WindowEvents>(window, [this] { scheduleCheck(); });
            }
            fit(frame, how);
            m_awaiting = false; // the manager puts the first window where it likes; only refits are awaited
            scheduleCheck();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        scheduleCheck();
        break;
    default:
        break;
    }
    return false;
}

void WindowPlacer::fit(const QMargins &frame, const QString &how) {
    QScreen *screen = m_window->screen();
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    m_requested = fitWindow(available, kPreferredWindowSize, minimum, frame);
    m_fittedFrame = frame;
    m_awaiting = true;
    m_patienceOver = false;
    m_patience.stop();
    m_window->setGeometry(m_requested);
    log(m_requested, frame, QStringLiteral("fitted, ") + how);
}

void WindowPlacer::scheduleCheck() {
    if (m_checkQueued || m_state == State::Hidden || m_state == State::LeftToUser) return;
    m_checkQueued = true;
    QMetaObject::invokeMethod(this, &WindowPlacer::check, Qt::QueuedConnection);
}

void WindowPlacer::waitForWindowManager() {
    if (!m_patience.isActive() && !m_patienceOver) m_patience.start();
}

// The frame once the window is up: on X11 when the manager has mapped it and says which frame it has (a manager
// that never says is taken to add none once patience runs out); elsewhere the platform knows it from the start.
std::optional<QMargins> WindowPlacer::knownFrame() {
    QWindow *window = m_window->windowHandle();
    if (!window) return std::nullopt;
    if (!x11::active()) return window->frameMargins();
    if (!x11::isMapped(window)) return std::nullopt;
    if (auto reported = x11::reportedFrame(window)) return reported;
    const QMargins fromTree = window->frameMargins(); // a reparenting manager's frame, without the report
    if (!fromTree.isNull() || !x11::windowManagerRunning(window) || m_patienceOver) return fromTree;
    waitForWindowManager();
    return std::nullopt;
}

QRect WindowPlacer::clientGeometry() const {
    QWindow *window = m_window->windowHandle();
    return x11::active() && window ? x11::clientGeometry(window) : m_window->geometry();
}

void WindowPlacer::check() {
    m_checkQueued = false;
    if (m_state == State::Hidden || m_state == State::LeftToUser) return;
    QScreen *screen = m_window->screen();
    const auto frame = knownFrame();
    const QRect client = clientGeometry();
    if (!screen || !frame || !client.isValid()) return;

    if (m_state == State::Placed) {
        if (client != m_placed) {
            // Moved or resized since: the user's place from now on.
            m_state = State::LeftToUser;
            m_events.reset();
            return;
        }
        if (*frame == m_placedFrame) return;
    } else if (m_awaiting && client != m_requested && !m_patienceOver) {
        waitForWindowManager();
        return;
    }
    m_awaiting = false;

    const QRect available = screen->availableGeometry();
    const bool inside = available.contains(client.marginsAdded(*frame));
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    const bool best = client == fitWindow(available, kPreferredWindowSize, minimum, *frame);
    const bool settled = m_state == State::Placed ? inside : (inside && *frame == m_fittedFrame);
    if (settled || best || m_refits >= kMaxRefits) {
        m_patience.stop();
        m_state = State::Placed;
        m_placed = client;
        m_placedFrame = *frame;
        log(client, *frame, QStringLiteral("placed"));
        return;
    }
    ++m_refits;
    m_state = State::Fitting;
    fit(*frame, QStringLiteral("real frame"));
}

void WindowPlacer::log(const QRect &client, const QMargins &frame, const QString &note) const {
    const QRect outer = client.marginsAdded(frame);
    const QSize area = m_window->screen() ? m_window->screen()->availableGeometry().size() : QSize();
    qInfo().noquote() << QStringLiteral("[Host] Window %1, frame %2,%3 %4x%5, screen area %6x%7, %8")
                             .arg(describe(client))
                             .arg(outer.x())
                             .arg(outer.y())
                             .arg(outer.width())
                             .arg(outer.height())
                             .arg(area.width())
                             .arg(area.height())
                             .arg(note);
}

} // namespace host
