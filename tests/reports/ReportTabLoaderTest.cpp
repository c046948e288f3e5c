// The report tabs' loader: only the latest read's answer is applied, a failure shows "Lỗi: …" with "Thử lại" while
// the period controls stay, and a retry reads again.
#include "modules/reports/tabs/ReportTab.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <coroutine>

using namespace app;
using testsupport::waitUntil;

namespace {

// Resumes when the gate times out (a plain connection: awaiting the signal itself binds its private argument).
struct GateOpens {
    // Not owned: the shared_ptr parameter of gatedRead lives in its coroutine frame and keeps the
    // timer alive while the wait is pending.
    QTimer *gate;
    bool await_ready() const noexcept { return false; }
    // The waiting read resumes inside the timer's timeout, on the event loop. The connection drops
    // itself after one shot, so a gate started again can't resume a handle that has already run
    // on.
    void await_suspend(std::coroutine_handle<> waiting) {
        QObject::connect(
            gate, &QTimer::timeout, gate, [waiting] { waiting.resume(); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}
};

// A read that answers `value` (or fails with `error`) once its gate opens.
QCoro::Task<QString> gatedRead(std::shared_ptr<QTimer> gate, QString value, QString error) {
    // The gate comes before the error check, so a failing read also stays pending until its timer
    // fires. That lets a test choose the order in which answers and failures arrive.
    co_await GateOpens{gate.get()};
    if (!error.isEmpty()) throw platform::AppError(error);
    co_return value;
}

// The timer comes back stopped: a read waiting on it stays pending until the test calls start(0),
// which fires on a later turn of the event loop.
std::shared_ptr<QTimer> newGate() {
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    return gate;
}

class ProbeTab : public ReportTab {
public:
    ProbeTab() {
        auto *controls = new QLabel(QStringLiteral("controls"), this);
        controlsLayout()->addWidget(controls);
        m_content = new QLabel(this);
        setContent(m_content);
    }
    // Gate, value and error are copied into the read when it starts, so changing the next… fields
    // afterwards affects only later reloads, including the one a retry click causes.
    void reload() override {
        ++reloads;
        load(gatedRead(nextGate, nextValue, nextError), std::function<void(QString)>([this](QString v) {
                 applied << v;
                 m_content->setText(v);
             }));
    }
    // Two reloads that share a gate would both resume on its one timeout, so a test that orders
    // them sets a new gate before the second.
    std::shared_ptr<QTimer> nextGate = newGate();
    QString nextValue;
    QString nextError;
    // Grows only when the loader calls back, so it shows which answers got through.
    QStringList applied;
    int reloads = 0;

private:
    QLabel *m_content;
};

} // namespace

TEST(ReportTabLoader, ASlowOlderAnswerNeverOverwritesANewerOne) {
    testsupport::AppEnvironment env{{.instantMotion = true}};
    ProbeTab tab;
    tab.show();
    auto older = tab.nextGate;
    tab.nextValue = QStringLiteral("tháng 1");
    tab.reload();
    auto newer = newGate();
    tab.nextGate = newer;
    tab.nextValue = QStringLiteral("tháng 2");
    tab.reload();
    EXPECT_EQ(tab.state(), ReportTab::State::loading);

    newer->start(0);
    ASSERT_TRUE(waitUntil([&] { return tab.state() == ReportTab::State::content; }));
    older->start(0);
    ASSERT_TRUE(waitUntil([&] { return !older->isActive(); }));
    // An inactive timer proves only that the gate fired; the extra turns give a stale answer time
    // to show up if it were applied.
    testsupport::settle(50);
    EXPECT_EQ(tab.applied, QStringList{QStringLiteral("tháng 2")});

    // A failure of an older read is dropped too.
    auto failing = newGate();
    tab.nextGate = failing;
    tab.nextError = QStringLiteral("mất kết nối");
    tab.reload();
    auto ok = newGate();
    tab.nextGate = ok;
    tab.nextError.clear();
    tab.nextValue = QStringLiteral("tháng 3");
    tab.reload();
    failing->start(0);
    ok->start(0);
    ASSERT_TRUE(waitUntil([&] { return tab.applied.size() == 2; }));
    testsupport::settle(50);
    EXPECT_EQ(tab.state(), ReportTab::State::content);
    EXPECT_EQ(tab.applied.last(), QStringLiteral("tháng 3"));
}

TEST(ReportTabLoader, AFailureShowsTheErrorWithRetryAndKeepsTheControls) {
    testsupport::AppEnvironment env{{.instantMotion = true}};
    ProbeTab tab;
    tab.resize(400, 500);
    tab.show();
    tab.nextError = QStringLiteral("Chưa chọn quán");
    auto gate = tab.nextGate;
    tab.reload();
    gate->start(0);
    ASSERT_TRUE(waitUntil([&] { return tab.state() == ReportTab::State::error; }));
    EXPECT_EQ(tab.errorMessage(), QStringLiteral("Lỗi: Chưa chọn quán"));
    EXPECT_TRUE(tab.controlsArea()->isVisible());
    ASSERT_TRUE(tab.retryButton()->isVisible());
    EXPECT_EQ(tab.retryButton()->text(), QStringLiteral("Thử lại"));

    tab.nextError.clear();
    tab.nextValue = QStringLiteral("đã tải");
    tab.nextGate = newGate();
    auto retryGate = tab.nextGate;
    tab.retryButton()->click();
    // One direct call plus the one made by the retry click.
    EXPECT_EQ(tab.reloads, 2);
    retryGate->start(0);
    ASSERT_TRUE(waitUntil([&] { return tab.state() == ReportTab::State::content; }));
    EXPECT_EQ(tab.applied, QStringList{QStringLiteral("đã tải")});
    EXPECT_TRUE(tab.errorMessage().isEmpty());
}
