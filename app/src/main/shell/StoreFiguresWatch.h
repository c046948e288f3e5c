#pragma once
// Follows the current store's figure versions (table store_figure_versions, one row per kind) while the shell is
// open, so the figures of the home and the reports follow what any device sells, voids or books without a
// restart. A changed version raises figuresSignalProvider for its kind; changes that come close together raise it
// once, after they stop for quietMs() or at the latest maxWaitMs() after the first. The first answer after a
// (re)start raises it too: what changed before the feed was followed is read. Without a store it follows nothing.
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "core/providers/FiguresSignal.h"
#include "platform/async/Stream.h"

namespace app {

class StoreFiguresWatch : public QObject {
    Q_OBJECT
public:
    static int &quietMs();   // 400 ms
    static int &maxWaitMs(); // 2 s

    explicit StoreFiguresWatch(QObject *parent = nullptr);
    ~StoreFiguresWatch() override;

public slots:
    // Drops the previous feed and follows the session's current store.
    void start();
    void stop();

public:
    bool isWatching() const { return m_watching; }
    QString storeId() const { return m_storeId; }
    // Applies one answer of the feed: the version of each kind ("sales", "cash_book").
    void handleVersions(const QMap<QString, qint64> &versions);

private:
    void flush();

    platform::Subscription m_feed;
    QString m_storeId;
    bool m_watching = false;
    bool m_first = true;
    QMap<QString, qint64> m_seen;
    FigureKinds m_pending;
    QTimer m_quiet;
    QTimer m_longest;
};

} // namespace app
