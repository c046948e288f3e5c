/*
 * Gives the tests their common ground: a recording server, an application environment that talks
 * to it, the paths of the two log files, and helpers to read a file or pick out recorded requests.
 */
#pragma once
// Each test: the application environment with its back-end client aimed at a recording server on 127.0.0.1.
#include "support/AppEnvironment.h"
#include "support/HttpRecorder.h"

#include "core/utils/AppLogger.h"
#include "platform/backend/BackendClient.h"
#include "platform/facades/Prefs.h"
#include "platform/state/State.h"
#include "support/Async.h"

#include <QFile>
#include <gtest/gtest.h>
#include <velico/Paths.h>

namespace appcoretest {
using testsupport::HttpRecorder;
using testsupport::Recorded;
using testsupport::Reply;

class AppcoreTest : public ::testing::Test {
protected:
    platform::state::ProviderContainer &container() { return env.container(); }
    QString logPath() const { return velico::paths::documentsDir() + QStringLiteral("/app_logs.txt"); }
    QString oldLogPath() const { return velico::paths::documentsDir() + QStringLiteral("/app_logs_old.txt"); }
    // A file that is missing or cannot be opened reads as empty, so a test can poll for a text
    // before the file exists.
    static QByteArray readAll(const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Requests that reached the server so far, for one path.
    QList<Recorded> requestsTo(const QString &path) const {
        // The result holds copies, so it stays valid while further requests arrive.
        QList<Recorded> out;
        for (const auto &r : server.requests)
            if (r.path == path) out.append(r);
        return out;
    }

    // Members are built in the order declared: env needs the server's address, and the two
    // pointers below are taken from env, so this order must stay.
    HttpRecorder server;
    testsupport::AppEnvironment env{{.backend = testsupport::Backend::at(server.url())}};
    testsupport::FakePlugins *fake = &env.fake();
    platform::backend::BackendClient *client = env.client();
};

} // namespace appcoretest
