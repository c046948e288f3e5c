#include "X11Frame.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#ifdef VELICO_HOST_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace host::x11 {
namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they are released with free,
// not delete.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Null on any platform but xcb. The connection belongs to the toolkit and must not be closed here.
xcb_connection_t *connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The 0 asks the server to create a name it does not know yet, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t atom(xcb_connection_t *c, const char *name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property of 32-bit values (cardinals, windows, atoms); empty when the window has none.
std::vector<uint32_t> values(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // The length is counted in 32-bit units, so at most 1024 values are read.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr));
    // A property the window lacks comes back with type none, so the type test covers that case
    // too.
    if (!reply || reply->type != type || reply->format != 32) return {};
    const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 16 bytes make 4 values.
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The toolkit's coordinates from the X server's pixels.
int logical(int pixels, QWindow *window) { return qRound(pixels / window->devicePixelRatio()); }

} // namespace

bool active() { return connection() != nullptr; }

bool windowManagerRunning(QWindow *window) {
    xcb_connection_t *c = connection();
    if (!c) return false;
    // Whoever manages the windows redirects the root window's substructure (one client at a time may).
    const xcb_window_t root = rootOf(c, xcb_window_t(window->winId()));
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    // This mask joins the selections of all clients, so another client's redirect shows up in it.
    return reply && (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
}

// The property lists left, right, top, bottom, while QMargins takes left, top, right, bottom,
// hence the swapped middle indexes. With a pixel ratio of 2, {4, 4, 36, 4} becomes left 2, top 18,
// right 2, bottom 2.
std::optional<QMargins> reportedFrame(QWindow *window) {
    xcb_connection_t *c = connection();
    if (!c) return std::nullopt;
    const auto v = values(c, xcb_window_t(window->winId()), atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (v.size() != 4) return std::nullopt;
    // left, right, top, bottom
    return QMargins(logical(int(v[0]), window), logical(int(v[2]), window), logical(int(v[1]), window),
                    logical(int(v[3]), window));
}

// Blocks the calling thread until the frame is there or `wait` is over. The window needs no
// mapping for this, only an id, which winId() creates if necessary.
std::optional<QMargins> announcedFrame(QWindow *window, std::chrono::milliseconds wait) {
    xcb_connection_t *c = connection();
    if (!c) return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_window_t root = rootOf(c, id);
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const auto supported = values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    // A manager that does not list the request is not expected to answer, so this returns at once
    // instead of using up the whole wait.
    if (std::find(supported.begin(), supported.end(), request) == supported.end()) return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    // Sent to the root window with the substructure masks, which is how a message reaches the
    // window manager.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(c);
    // The answer is a property on the window; the toolkit reads the connection's events on a thread of its own, so
    // the property is asked for until it is there.
    const QDeadlineTimer deadline(wait);
    for (;;) {
        // Read before the deadline is tested, so even a wait of zero looks once.
        if (auto frame = reportedFrame(window)) return frame;
        if (deadline.hasExpired()) return std::nullopt;
        // The pause keeps the loop from flooding the server with round trips.
        QThread::msleep(2);
    }
}

bool isMapped(QWindow *window) {
    xcb_connection_t *c = connection();
    if (!c) return false;
    Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window->winId())), nullptr));
    // Viewable means that the window and all its ancestors are mapped; inside a manager's frame
    // that is still unmapped, it does not count.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect clientGeometry(QWindow *window) {
    xcb_connection_t *c = connection();
    if (!c) return {};
    const auto id = xcb_window_t(window->winId());
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!size) return {};
    // The geometry reply gives a position relative to the parent, which is the manager's frame
    // once the window is reparented. Translating the window's own 0,0 to the root gives the screen
    // position: contents at 4,36 in a frame at 100,50 are at 104,86.
    Reply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, size->root, 0, 0), nullptr));
    if (!place) return {};
    return {logical(place->dst_x, window), logical(place->dst_y, window), logical(size->width, window),
            logical(size->height, window)};
}

// Without a connection m_window stays 0 and no filter is installed; the destructor relies on that.
// The atom is looked up once here, so filtering an event needs no round trip.
WindowEvents::WindowEvents(QWindow *window, std::function<void()> changed) : m_changed(std::move(changed)) {
    xcb_connection_t *c = connection();
    if (!c) return;
    m_window = quint32(window->winId());
    m_frameAtom = atom(c, "_NET_FRAME_EXTENTS");
    qGuiApp->installNativeEventFilter(this);
}

WindowEvents::~WindowEvents() {
    // qGuiApp is null when the application object is already gone.
    if (m_window && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool WindowEvents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    bool ours = false;
    // The top bit marks events sent by another client, such as the configure notice a manager
    // sends after a move. It is masked out so these count too: 150 becomes 22,
    // XCB_CONFIGURE_NOTIFY.
    switch (event->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY:
        ours = reinterpret_cast<const xcb_configure_notify_event_t *>(event)->window == m_window;
        break;
    case XCB_REPARENT_NOTIFY:
        ours = reinterpret_cast<const xcb_reparent_notify_event_t *>(event)->window == m_window;
        break;
    case XCB_MAP_NOTIFY:
        ours = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window == m_window;
        break;
    case XCB_PROPERTY_NOTIFY: {
        const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        // Other property changes, such as a new title, say nothing about the frame and are
        // ignored.
        ours = property->window == m_window && property->atom == m_frameAtom;
        break;
    }
    default:
        break;
    }
    // Runs in the middle of event dispatch, so the callback should be brief; WindowPlacer only
    // queues its check from it.
    if (ours) m_changed();
    // False lets the toolkit handle the event as usual.
    return false;
}

} // namespace host::x11

#else

namespace host::x11 {

// With this false, WindowPlacer takes the frame and geometry from the toolkit and never creates a
// WindowEvents.
bool active() { return false; }
bool windowManagerRunning(QWindow *) { return false; }
std::optional<QMargins> announcedFrame(QWindow *, std::chrono::milliseconds) { return std::nullopt; }
std::optional<QMargins> reportedFrame(QWindow *) { return std::nullopt; }
bool isMapped(QWindow *) { return false; }
QRect clientGeometry(QWindow *) { return {}; }
WindowEvents::WindowEvents(QWindow *, std::function<void()> changed) : m_changed(std::move(changed)) {}
WindowEvents::~WindowEvents() = default;
bool WindowEvents::nativeEventFilter(const QByteArray &, void *, qintptr *) { return false; }

} // namespace host::x11

#endif
