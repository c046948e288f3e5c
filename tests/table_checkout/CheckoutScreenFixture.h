/*
 * Sets up a whole checkout screen for one test: a local recording server, an app environment
 * pointed at it, a window, and an owner signed in to one store. Requests from the screen reach
 * `answer`, which builds replies from fields such as `customers`, `coupons` and `saleRefusal`, so
 * a test steers the back end by setting them before it acts. `openSheet` starts the dialog as a
 * coroutine and returns the sheet; when it closes, `closedWith` and then `done` are set. Widgets
 * are looked up through helpers that pass over those marked "discarded".
 */
#pragma once
// The table checkout offscreen: an owner's session in one store, a recording server that answers the customer,
// settings, voucher and sale requests and serves the VietQR picture, and in-memory plugins.
#include "core/providers/SessionProvider.h"
#include "modules/ban/checkout/TableCheckoutSheet.h"
#include "modules/bill_printer/models/PrinterConfig.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace checkoutscreen {

// The session, the stored login, the coupons and the printer preference key all use this one id.
inline const QString kStore = QStringLiteral("7a0c9a52-8e4e-4f7d-9a6b-0b1c2d3e4f77");

// `extra` is a JSON object merged over the defaults, and its keys win: {"is_active":false} turns
// the active voucher into an inactive one.
inline Json couponRow(const char *id, const char *code, const char *type, double value, double minimum,
                      const QString &extra = {}) {
    Json c = {{"id", id},          {"store_id", kStore.toStdString()},
              {"code", code},      {"discount_type", type},
              {"value", value},    {"min_order_amount", minimum},
              {"is_active", true}, {"created_at", "2026-03-01T00:00:00+00:00"}};
    if (!extra.isEmpty()) c.update(Json::parse(extra.toStdString()));
    return c;
}

// A plain black square, not a readable code. It is enough for tests that only ask whether a
// picture has loaded.
inline QByteArray qrPng() {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The name doubles as the item id and the stored id, so rows of one test need different names to
// stay distinct.
inline app::ban::ShownRow shownRow(const QString &name, double price, double quantity) {
    app::ban::ShownRow r;
    r.item.id = name;
    r.item.productName = name;
    r.item.unitPrice = price;
    r.item.quantity = quantity;
    r.storedIds << name;
    return r;
}

inline app::ban::BanZoneModel zone() {
    app::ban::BanZoneModel z;
    z.name = QStringLiteral("Sân vườn");
    z.colorValue = 0xFF0EA5E9;
    return z;
}

class CheckoutScreen : public ::testing::Test {
protected:
    CheckoutScreen() : window({420, 900}) {
        env.fake().prefs["auth_store_id"] = kStore.toStdString();
        // Station printers are stored per store, with the store id after the "@". Tests that need
        // another printer setup overwrite this same key before they open the sheet.
        env.fake().prefs[("vl_station_printers_global@" + kStore).toStdString()] =
            app::bill_printer::StationPrintersState::initial().toJsonText().toStdString();
        signIn(QStringLiteral("owner"), true);
        server.onRequest = [this](const testsupport::Recorded &r) { return answer(r); };
        // Sends the QR picture requests to the recording server as well, where the "/image/"
        // branch of `answer` serves them. The variable belongs to the whole process, so the
        // destructor removes it again.
        qputenv("VELICO_VIETQR_URL", server.url().toString().toUtf8());
        window.show();
    }
    ~CheckoutScreen() override { qunsetenv("VELICO_VIETQR_URL"); }

    // May be called again during a test: the new session replaces the owner's that the constructor
    // set.
    void signIn(const QString &role, bool owner) {
        app::SessionData s;
        s.userId = QStringLiteral("u1");
        s.userName = QStringLiteral("Thu Hà");
        s.storeId = kStore;
        s.role = role;
        s.isOwner = owner;
        env.container().notifier(app::sessionProvider).setSession(s);
    }

    // The first matching branch wins, so the failing phone number has to come before the general
    // customer branch. The fields are read at the time of each request, so a change made in the
    // middle of a test counts from the next request on. A path that matches nothing gets a default
    // reply.
    testsupport::Reply answer(const testsupport::Recorded &r) {
        if (r.path.endsWith(QStringLiteral("/customers")) && r.query.contains(QStringLiteral("0500000000")))
            return testsupport::Reply::json({{"message", "máy chủ bận"}}, 503);
        // Only this phone number finds somebody; others get an empty list, which the screen
        // reports as an unknown customer.
        if (r.path.endsWith(QStringLiteral("/customers")))
            return testsupport::Reply::json(r.query.contains(QStringLiteral("0901234567")) ? customers : Json::array());
        if (r.path.endsWith(QStringLiteral("/app_settings")) && r.query.contains(QStringLiteral("loyalty_redeem_rate")))
            return testsupport::Reply::json(redeemRate);
        if (r.path.endsWith(QStringLiteral("/coupons")) && r.method == "GET") return testsupport::Reply::json(coupons);
        if (r.path.endsWith(QStringLiteral("/rpc/checkout_table_session"))) {
            if (!saleRefusal.isEmpty())
                return testsupport::Reply::json({{"code", "PT409"}, {"message", saleRefusal.toStdString()}}, 409);
            const Json args = r.json();
            // The order echoes the request: 180,000 expected plus a 20,000 surcharge comes back as
            // a subtotal and total of 200,000, with no discount.
            const double total = args["p_expected_total"].get<double>() + args["p_surcharge"].get<double>();
            return testsupport::Reply::json(
                {{"created", true},
                 {"order",
                  {{"id", args["p_order_id"]}, {"order_number", "VL-20261215-001"}, {"subtotal", total},
                   {"discount", 0}, {"total", total}, {"payment_method", args["p_payment_method"]},
                   {"loyalty_pts_earned", 0}, {"loyalty_pts_used", 0}}},
                 {"items", Json::array()}});
        }
        if (r.path.contains(QStringLiteral("/image/"))) return {200, qrPng(), "image/png"};
        return {};
    }

    // A page to open sheets over.
    QWidget *page() {
        // Made and pushed on first use, then shared, so that repeated calls do not stack pages in
        // the window.
        if (!m_page) {
            m_page = new QWidget;
            window.nav->push(m_page);
        }
        return m_page;
    }
    // Opens the dialog; `result` receives what it closes with.
    app::ban::TableCheckoutSheet *openSheet(double itemsTotal, QList<app::ban::ShownRow> lines = {}) {
        // Without lines of its own, a test gets one row priced at the whole total, so the rows
        // still add up to `itemsTotal`.
        if (lines.isEmpty()) lines << shownRow(QStringLiteral("Lẩu thái"), itemsTotal, 1);
        closedWith.reset();
        done = false;
        // The coroutine runs at once up to its `co_await` and goes on when the dialog closes. The
        // dropped task does not cancel it.
        runSheet(itemsTotal, lines);
        return opened<app::ban::TableCheckoutSheet>();
    }
    // `lines` is taken by value because the coroutine still needs it after the caller has
    // returned.
    QCoro::Task<> runSheet(double itemsTotal, QList<app::ban::ShownRow> lines) {
        QWidget *over = page();
        // The result is stored before `done` is set, so a test that waits for `done` can read it.
        // `done` with an empty `closedWith` means the dialog was closed without confirming.
        closedWith = co_await app::ban::TableCheckoutSheet::open(over, itemsTotal, lines, QStringLiteral("Bàn 5"), zone());
        done = true;
    }

    static void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    // Selecting everything first makes the typed keys replace the old text instead of adding to
    // it.
    static void type(QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Waits until such a widget exists in the window. On a timeout it records a test failure and
    // returns null.
    template <typename T>
    T *opened() {
        T *found = nullptr;
        EXPECT_TRUE(testsupport::waitUntil([&] { return (found = live<T>()) != nullptr; }));
        return found;
    }
    template <typename T>
    T *live() {
        for (T *w : window.findChildren<T *>())
            if (!w->property("discarded").toBool()) return w;
        return nullptr;
    }
    template <typename T = QWidget>
    T *named(QWidget *root, const QString &name) {
        for (T *w : root->findChildren<T *>(name)) {
            // Qt reports a child that was never shown as hidden too. Only one hidden by an
            // explicit call is passed over, so a widget just built and not yet laid out is still
            // found.
            const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
            if (!w->property("discarded").toBool() && !hidden) return w;
        }
        return nullptr;
    }
    // A missing label reads as an empty string, so comparing with a non-empty text also checks
    // that the label is there.
    QString text(QWidget *root, const QString &name) {
        QLabel *l = named<QLabel>(root, name);
        return l ? l->text() : QString();
    }
    QStringList chips(QWidget *root) {
        QStringList out;
        for (QPushButton *b : root->findChildren<QPushButton *>(QStringLiteral("quickCash")))
            if (!b->property("discarded").toBool() && b->parentWidget()) out << b->text();
        return out;
    }
    void shot(const QString &name) { testsupport::saveSettledScreenshot(&window, name); }
    QString snack() { return platform::ui::Snack::currentText(&window); }

    Json customers = Json::array({{{"id", "c0000000-0000-4000-8000-000000000001"}, {"name", "Lan Anh"},
                                   {"loyalty_pts", 400}}});
    // With no stored rate the sheet counts 1,000 đ a point, which the points test relies on.
    Json redeemRate = Json::array();
    Json coupons = Json::array();
    QString saleRefusal;
    std::optional<app::ban::TableCheckoutResult> closedWith;
    bool done = false;

    // The order of these three matters: `env` takes its address from `server`, so the server must
    // be built first. They are destroyed in reverse, so the window goes while the environment and
    // the server still exist.
    testsupport::HttpRecorder server;
    testsupport::AppEnvironment env{
        {.backend = testsupport::Backend::at(server.url()), .theme = true, .instantMotion = true}};
    testsupport::NavigatorWindow window;

private:
    QWidget *m_page = nullptr;
};

} // namespace checkoutscreen
