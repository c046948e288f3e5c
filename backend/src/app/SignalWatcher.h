#pragma once
// Turns SIGINT/SIGTERM into a Qt signal delivered by the event loop (self-pipe).
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace backend::app {

class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

signals:
    void terminateRequested(int signal);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace backend::app
