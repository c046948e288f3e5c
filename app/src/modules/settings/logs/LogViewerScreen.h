#pragma once
// The activity log (shell tab 14): the store's audit rows of a local date and time window, filtered by level, tag
// and staff name; copied to the clipboard as text; cleared (owner or manager) together with this device's log
// files. The newest fetch wins; a store switch drops the old store's entries and choices.
#include <velico/Json.h>

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;

namespace app {
class BusyRing;
class LazyCardList;
}

namespace app::logs {

class LogViewerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LogViewerScreen(QWidget *parent = nullptr);

    // Page state (tests)
    QList<Json> entries() const { return m_entries; }
    QStringList staffChoicesShown() const;
    bool isLoading() const { return m_loading; }
    bool hasSearched() const { return m_searched; }
    void setRange(QDate from, QDate to);
    void setTimes(QTime start, QTime end);
    QComboBox *staffBox() const { return m_staff; }
    QComboBox *tagBox() const { return m_tag; }
    QComboBox *levelBox() const { return m_level; }
    QPushButton *fetchButton() const { return m_fetch; }
    QLabel *resultMessage() const { return m_message; }
    LazyCardList *list() const { return m_list; }

    void _fetchLogs();
    void _copyToClipboard();
    // Without confirmation (the delete action asks first).
    void clearConfirmed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _clearLogs();
    void storeChanged();
    void layoutFilters();
    void showResult();
    void fitState();
    void showRange();
    static QCoro::Task<> _fetchStaffNames(QPointer<LogViewerScreen> self, int generation);
    static QCoro::Task<> fetch(QPointer<LogViewerScreen> self, int generation);
    static QCoro::Task<> clear(QPointer<LogViewerScreen> self);

    QDate m_from, m_to;
    QTime m_start{0, 0}, m_end{23, 59};
    QList<Json> m_entries;
    bool m_loading = false;
    bool m_searched = false;
    int m_fetchGeneration = 0; // the newest fetch started
    int m_storeGeneration = 0; // bumped by a store switch
    bool m_wide = false;

    QGridLayout *m_filters = nullptr;
    QList<QWidget *> m_fields;
    QPushButton *m_rangeButton = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_endButton = nullptr;
    QComboBox *m_staff = nullptr;
    QComboBox *m_tag = nullptr;
    QComboBox *m_level = nullptr;
    QPushButton *m_fetch = nullptr;
    QWidget *m_state = nullptr; // the list's footer: the ring or the hint
    BusyRing *m_ring = nullptr;
    QLabel *m_message = nullptr;
    LazyCardList *m_list = nullptr;
};

} // namespace app::logs
