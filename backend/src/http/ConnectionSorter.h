#pragma once
// Accepts the connections of the listening socket on the main thread and hands each to a request thread in
// turn — or to the main thread's own server when its first request asks for a websocket (the realtime
// connections live on the main thread). It only peeks at that request: the bytes stay in the socket for the
// thread that serves it. A GET waits for its whole header block (a block too long to peek at goes to the main
// thread, whose server serves or refuses it); one that does not arrive in time is answered 408. A connection that
// sends nothing in that time is closed without an answer.
#include <QTcpServer>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace backend::http {

class ConnectionSorter : public QTcpServer {
    Q_OBJECT
public:
    using Hand = std::function<void(qintptr socket)>;
    // `toMain` takes websocket connections; `toThread` the others.
    ConnectionSorter(Hand toMain, Hand toThread, QObject *parent = nullptr);
    ~ConnectionSorter() override;

    // Stops accepting and drops the connections not handed on yet (no request of theirs has been read).
    void stop();

protected:
    void incomingConnection(qintptr socket) override;

private:
    struct Waiting;
    void look(qintptr socket);
    void forget(qintptr socket);
    void drop(qintptr socket);

    Hand m_toMain;
    Hand m_toThread;
    std::map<qintptr, std::unique_ptr<Waiting>> m_waiting;
};

} // namespace backend::http
