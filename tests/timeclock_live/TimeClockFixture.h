/*
 * Drives the clock page in a window while reading and writing the back end's tables directly, so a
 * test can compare what the person sees with what was stored. SetUp adds a waiter to the base
 * fixture's store, and a test then picks a session with one of the signIn helpers before it opens
 * the page. The test back end handle writes the attendance point and reads rows back, whereas
 * calls under test go through the signed-in client. Page helpers poll or skip stale widgets
 * because the screen fills in asynchronously.
 */
#pragma once
// The time clock against a real back end: an owner with a store, a member ("Lan Anh", waiter), the page in a
// window, and a second device of the owner that hears the store's clock broadcasts.
#include "core/providers/SessionProvider.h"
#include "core/services/staff/ShiftBroadcast.h"
#include "main/shell/NavProviders.h"
#include "modules/chamcong/ChamCongProviders.h"
#include "modules/chamcong/ChamCongScreen.h"
#include "modules/chamcong/ClockActions.h"
#include "modules/chamcong/ClockButton.h"
#include "platform/backend/RealtimeChannel.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/NetworkImage.h"
#include "staff_live/StaffFixture.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace timeclocktest {

// The HTTP status a back-end call ends with (200 when it succeeds).
inline int statusOf(const std::function<void()> &call) {
    try {
        // Only a BackendError becomes a status. Another exception passes through and fails the
        // test.
        call();
    } catch (const platform::backend::BackendError &e) {
        return e.status();
    }
    // Stands for any call that did not throw; the real success code is not read, so an insert
    // answered with 201 also gives 200.
    return 200;
}

using testsupport::runSync;
using testsupport::waitUntil;

// Another device of the store, signed in as `token`, listening on "shifts:" + store.
struct OtherDevice {
    OtherDevice(testsupport::TestBackend *be, const QString &token, const QString &storeId) {
        client = std::make_unique<platform::backend::BackendClient>(QUrl(be->baseUrl()), QString::fromUtf8(be->anonKey()));
        client->setAccessToken(token);
        channel = client->channel(app::ShiftBroadcast::channelName(storeId));
        // The handler is set before subscribing, so nothing that arrives once joined is missed. It
        // captures this, so the object must stay where it was built.
        channel->onBroadcast(app::ShiftBroadcast::kEvent, [this](const QString &, const Json &payload) {
            // A payload without an action adds an empty string, so the list still has one entry
            // per broadcast.
            actions << QString::fromStdString(payload.value("action", std::string()));
        });
        channel->subscribe();
        // Waiting for the join lets a test trigger a broadcast straight after construction.
        EXPECT_TRUE(waitUntil([this] { return channel->isJoined(); }));
    }
    std::unique_ptr<platform::backend::BackendClient> client;
    std::shared_ptr<platform::backend::RealtimeChannel> channel;
    QStringList actions;
};

class TimeClockFixture : public stafftest::StaffFixture {
protected:
    TimeClockFixture() : StaffFixture({.theme = true, .instantMotion = true}) {}

    void SetUp() override {
        StaffFixture::SetUp();
        lan = member(QStringLiteral("Lan Anh"), QStringLiteral("waiter"));
        // These waits are static and TearDown leaves them as they are, so they are set anew for
        // each test.
        app::chamcong::ClockActions::photoWaitMs = 3000;
        app::chamcong::ClockActions::positionWaitMs = 1500;
        app::NetworkImage::clearCache();
    }
    void TearDown() override {
        // The window goes while the base fixture is still up, since its widgets use what that
        // fixture set up. GoogleTest runs TearDown after a failed assertion too, so a replaced
        // clock never leaks into the next test.
        window.reset();
        app::chamcong::ClockActions::setClockForTests(nullptr);
        StaffFixture::TearDown();
    }

    // The app acts as `a` in the store with `role` (owner flag for the owner).
    void signIn(const livetest::Account &a, const QString &name, const QString &role, bool isOwner = false) {
        // The token is what the back end sees; role and isOwner go only into the local session. A
        // test of server permissions therefore needs an account created with the right role.
        client->setAccessToken(a.token);
        fake->prefs["auth_store_id"] = storeId.toStdString();
        platform::Prefs::resetForTests();
        app::SessionData s;
        s.userId = a.id;
        s.userName = name;
        s.storeId = storeId;
        s.storeName = QStringLiteral("Quán Thử");
        s.role = role;
        s.isOwner = isOwner;
        platform::state::ProviderContainer::instance().notifier(app::sessionProvider).setSession(s);
    }
    void signInMember() { signIn(lan, QStringLiteral("Lan Anh"), QStringLiteral("waiter")); }
    void signInOwner() { signIn(owner, QStringLiteral("Chủ Minh"), QStringLiteral("owner"), true); }

    void setStorePoint(double lat, double lng, std::optional<double> radius = 200) {
        const auto put = [&](const char *key, const QString &value) {
            // An upsert, so calling again moves the point instead of failing on the existing key.
            be->query(QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, $2, $3) "
                                     "ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id"),
                      {storeId, QString::fromLatin1(key), value});
        };
        // Seventeen digits bring back the same double. With the default six, 106.6602 would be
        // stored as 106.66, about 22 m off.
        put("attendance_latitude", QString::number(lat, 'g', 17));
        put("attendance_longitude", QString::number(lng, 'g', 17));
        // Without a radius, no row is written, and one saved earlier stays.
        if (radius) put("attendance_radius", QString::number(*radius, 'g', 17));
    }

    // A 600 × 800 JPEG the picker hands over.
    QString photoFile() {
        QImage image(600, 800, QImage::Format_RGB32);
        image.fill(QColor(120, 160, 200));
        const QString path = env.dataDir() + QStringLiteral("/picked.jpg");
        image.save(path, "JPEG", 90);
        return path;
    }

    app::chamcong::ChamCongScreen *open(QSize size = {420, 860}) {
        window = std::make_unique<testsupport::NavigatorWindow>(size);
        window->show();
        auto *screen = new app::chamcong::ChamCongScreen;
        window->nav->push(screen);
        QApplication::processEvents();
        return screen;
    }
    app::chamcong::ClockButton *clockOf(app::chamcong::ChamCongScreen *screen) {
        // The button can still be null just after open(), so poll for it.
        EXPECT_TRUE(waitUntil([&] { return screen->clockButton() != nullptr; }));
        return screen->clockButton();
    }
    void tap(app::chamcong::ChamCongScreen *screen) {
        app::chamcong::ClockDisc *disc = clockOf(screen)->disc();
        QTest::mouseClick(disc, Qt::LeftButton, {}, disc->rect().center());
    }
    QString snack() const { return platform::ui::Snack::currentText(window.get()); }
    // On screen and not part of a closed dialog (a closed layer may linger, deaf to the mouse, until deleted).
    static bool live(const QWidget *w) {
        if (!w->isVisible()) return false;
        // The walk starts at the widget itself and climbs, because the attribute sits on the
        // closed layer and not on its children, which still report visible.
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (p->testAttribute(Qt::WA_TransparentForMouseEvents)) return false;
        return true;
    }
    template <typename T = QWidget>
    T *find(const QString &name) const {
        // A closed dialog and its reopened copy can share a name, so take the first live match;
        // null means none yet.
        for (T *w : window->findChildren<T *>(name))
            if (live(w)) return w;
        return nullptr;
    }
    QPushButton *button(const QString &text) const {
        for (auto *b : window->findChildren<QPushButton *>())
            if (b->text() == text && live(b)) return b;
        return nullptr;
    }
    Json shifts() {
        // Ordered by start, so index 0 is the store's earliest shift, whoever is signed in.
        return be->query(QStringLiteral("SELECT id, user_id, clock_in, clock_out, photo_url, latitude, longitude, "
                                        "drive_file_id, fence_distance_m, fence_radius_m, is_late, late_minutes, "
                                        "assignment_id FROM public.staff_shifts WHERE store_id = $1 ORDER BY clock_in"),
                         {storeId});
    }
    QStringList photoNames() {
        const Json rows = be->query(QStringLiteral("SELECT name FROM storage.objects WHERE bucket_id = 'staff-photos' "
                                                   "AND name LIKE $1 ORDER BY name"),
                                    {QStringLiteral("staff-photos/") + storeId + QStringLiteral("/%")});
        QStringList out;
        for (const Json &r : rows) out << QString::fromStdString(r["name"].get<std::string>());
        return out;
    }
    bool hasOpenShift() {
        const auto v = platform::state::ProviderContainer::instance().read(app::openShiftCCProvider);
        // False also covers loading and failure, so wait for true rather than reading false as no
        // open shift. The last check looks inside the loaded value, which is itself optional.
        return !v.isLoading() && v.hasValue() && v.value().has_value();
    }

    livetest::Account lan;
    std::unique_ptr<testsupport::NavigatorWindow> window;
};

} // namespace timeclocktest

// A numeric column as the REST answer carries it (numeric columns come as text).
inline double number(const Json &v) { return v.is_string() ? std::stod(v.get<std::string>()) : v.get<double>(); }
