#pragma once
// The application environment (themed, animations off) with a store selected and a stand-in back end that
// keeps app_settings rows in memory (GET with store_id/key filters, POST upserts); a shown root view with a
// navigator for the screens.
#include "core/services/BrevoService.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "platform/ui/Navigator.h"
#include "support/AppEnvironment.h"
#include "support/Async.h"
#include "support/HttpRecorder.h"
#include "support/NavigatorWindow.h"

#include <QApplication>
#include <QMap>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace photostest {

inline const QString kStore = QStringLiteral("6f1c2a9e-4b7d-4c1e-9a55-0d3b2f7e8a11");

// app_settings in memory, keyed by (store id, key).
class FakeSettings {
public:
    FakeSettings() {
        server.onRequest = [this](const testsupport::Recorded &r) { return answer(r); };
    }
    std::optional<QString> value(const QString &key, const QString &store = kStore) const {
        const auto it = rows.find({store, key});
        return it == rows.end() ? std::nullopt : std::optional<QString>(*it);
    }
    void set(const QString &key, const QString &value, const QString &store = kStore) { rows[{store, key}] = value; }
    int writes() const {
        int n = 0;
        for (const auto &r : server.requests) n += r.method == "POST" ? 1 : 0;
        return n;
    }

    testsupport::HttpRecorder server;
    QMap<QPair<QString, QString>, QString> rows;
    bool failing = false;

private:
    testsupport::Reply answer(const testsupport::Recorded &r) {
        if (failing) return testsupport::Reply::json({{"message", "boom"}}, 503);
        if (r.path != QLatin1String("/rest/v1/app_settings")) return testsupport::Reply::json({{"message", "no"}}, 404);
        if (r.method == "GET") {
            const QUrlQuery q(r.query);
            const QString store = q.queryItemValue(QStringLiteral("store_id")).mid(3);
            const QString key = q.queryItemValue(QStringLiteral("key")).mid(3);
            Json out = Json::array();
            const auto it = rows.find({store, key});
            if (it != rows.end()) out.push_back({{"value", it->toStdString()}});
            return testsupport::Reply::json(out);
        }
        if (r.method == "POST") {
            Json body = r.json();
            if (body.is_object()) body = Json::array({body});
            for (const Json &row : body)
                rows[{QString::fromStdString(row["store_id"].get<std::string>()),
                      QString::fromStdString(row["key"].get<std::string>())}] =
                    QString::fromStdString(row["value"].get<std::string>());
            return {201, QByteArray()};
        }
        return testsupport::Reply::json({{"message", "method"}}, 405);
    }
};

class PhotosTest : public ::testing::Test {
protected:
    // `extra`: more of the environment (the start-up's client set-up); the rest is the same for every test.
    explicit PhotosTest(testsupport::AppOptions extra = {}) : env(withSettings(std::move(extra))) {}
    testsupport::AppOptions withSettings(testsupport::AppOptions o) {
        o.backend = testsupport::Backend::at(settings.server.url());
        o.theme = true;  // screenshots as the application looks
        o.instantMotion = true;
        return o;
    }
    void SetUp() override { fake->prefs["auth_store_id"] = kStore.toStdString(); }
    void TearDown() override {
        root.reset();
        app::BrevoService::setSender(nullptr);
    }

    // A shown root view whose navigator starts on a plain page.
    platform::ui::Navigator *showRoot(QSize size = {420, 820}) {
        root = std::make_unique<testsupport::NavigatorWindow>(size);
        nav = root->nav;
        for (const char *name : {"/", "/auth"}) {
            const QString n = QString::fromLatin1(name);
            nav->addRoute(n, [n](const platform::ui::RouteSettings &) {
                auto *w = new QWidget;
                w->setObjectName(n);
                return w;
            });
        }
        nav->start(QStringLiteral("/"));
        root->show();
        QApplication::setActiveWindow(root.get());
        QApplication::processEvents();
        return nav;
    }

    FakeSettings settings;
    testsupport::AppEnvironment env;
    testsupport::FakePlugins *fake = &env.fake();
    std::unique_ptr<testsupport::NavigatorWindow> root;
    platform::ui::Navigator *nav = nullptr;
};

} // namespace photostest
