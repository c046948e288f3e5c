// The template configuration on the real back end: packs (loaded twice, twice the rows), grouping by role name,
// adding and editing through the form (an untouched role keeps a deleted role's id), the form's roles following
// roles made on another device, deleting one and all, a new template's save retried after its answer was lost
// (one row), no store chosen, and the clean-ups once a day.
#include "OpsScreens.h"

#include "main/shell/StoreConfigWatch.h"
#include "support/MemberClient.h"

#include "modules/ops/screens/config/ConfigTabs.h"
#include "modules/ops/screens/config/OpsConfigScreen.h"
#include "modules/ops/screens/config/TemplateFormSheet.h"
#include "platform/ui/Dialogs.h"
#include "shared/widgets/BusyButton.h"
#include "support/FakeDrive.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>

using namespace opslive;
using namespace app::ops;
using testsupport::waitUntil;

namespace {

// A relay to the back end that can lose one answer: the request whose first line contains `cutMatching` reaches
// the back end, which answers it, but the answer never reaches the device, which stops waiting after its request
// time-out. The back end's side of a connection outlives the device's, so a request sent is always answered (and
// counted in `cuts` when lost), however early the device gives up.
class LossyRelay : public QObject {
public:
    explicit LossyRelay(quint16 backendPort) : m_backendPort(backendPort) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) relay(in);
        });
    }
    // Sockets still open close as they are deleted, each emitting `disconnected` from inside its destructor: the
    // relaying between them stops first, so neither side reaches the other half-destroyed.
    ~LossyRelay() override {
        for (QTcpSocket *s : m_server.findChildren<QTcpSocket *>()) s->disconnect();
        for (QTcpSocket *s : findChildren<QTcpSocket *>()) s->disconnect();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    QByteArray cutMatching; // empty: nothing is lost
    int cuts = 0;           // answers lost

private:
    enum class Cut { None, Armed, Done };

    void relay(QTcpSocket *in) {
        const QPointer<QTcpSocket> device(in);
        auto *out = new QTcpSocket(this);
        auto cut = std::make_shared<Cut>(Cut::None);
        out->connectToHost(QHostAddress::LocalHost, m_backendPort);
        connect(in, &QTcpSocket::readyRead, out, [this, in, out, cut] {
            const QByteArray data = in->readAll();
            if (!cutMatching.isEmpty() && data.left(data.indexOf('\n')).contains(cutMatching)) {
                *cut = Cut::Armed;
                cutMatching.clear();
            }
            out->write(data);
        });
        connect(out, &QTcpSocket::readyRead, out, [this, device, out, cut] {
            const QByteArray data = out->readAll();
            if (*cut != Cut::None) {
                if (*cut == Cut::Armed) ++cuts; // the answer never comes: the device gives up waiting
                *cut = Cut::Done;
                return;
            }
            if (device) device->write(data);
        });
        connect(out, &QTcpSocket::disconnected, out, [device, out] {
            if (device) device->disconnectFromHost();
            out->deleteLater();
        });
        connect(in, &QTcpSocket::disconnected, out, [out, cut] {
            if (*cut == Cut::None) out->disconnectFromHost(); // else the back end's answer is still to come
        });
        connect(in, &QTcpSocket::disconnected, in, &QObject::deleteLater);
    }

    QTcpServer m_server;
    quint16 m_backendPort;
};

class ConfigScreen : public OpsScreenTest {
protected:
    OpsConfigScreen *openConfig() {
        auto *config = open<OpsConfigScreen>(420, 900);
        EXPECT_TRUE(config);
        return config;
    }
    // The screen once its list tab shows `listState` ("empty" or "list").
    OpsConfigScreen *openConfigShowing(const char *listState) {
        OpsConfigScreen *config = openConfig();
        if (config) waitForState(tabOf<TemplateListTab>(config), listState);
        return config;
    }
    // The form for a new template, from the floating "Thêm".
    TemplateFormSheet *newForm(OpsConfigScreen *config) {
        click(config->addButton());
        return form();
    }
    template <typename Tab>
    Tab *tabOf(OpsConfigScreen *config) {
        Tab *tab = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (tab = qobject_cast<Tab *>(config->currentPage())) != nullptr; }));
        return tab;
    }
    void waitForState(TemplatesPage *page, const char *state) {
        EXPECT_TRUE(waitUntil([&] { return page->bodyState() == QLatin1String(state); })) << state;
    }
    TemplateFormSheet *form() {
        TemplateFormSheet *sheet = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] { return (sheet = find<TemplateFormSheet>(QStringLiteral("templateFormSheet"))) != nullptr; }));
        return sheet;
    }
    bool formClosed() {
        return waitUntil([&] { return !find<TemplateFormSheet>(QStringLiteral("templateFormSheet")); });
    }
    // The visible card of the template with this title on the list tab.
    QWidget *cardOf(const QString &title) {
        QWidget *card = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (QWidget *c : window->findChildren<QWidget *>(QStringLiteral("templateCard")))
                if (c->isVisible() && c->property("templateTitle").toString() == title) card = c;
            return card != nullptr;
        })) << title.toStdString();
        return card;
    }
    // The button of the dialog on show.
    QPushButton *dialogButton(const QString &text) {
        QPushButton *b = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            return (b = testsupport::buttonWithText(testsupport::newestVisible<platform::ui::AlertDialog>(window),
                                                    text)) != nullptr;
        })) << text.toStdString();
        return b;
    }
    // The shop's active templates (and `extra`, whose parameters start at $2).
    int active(const QString &extra = QStringLiteral("true"), const QStringList &params = {}) {
        return shopCount(QStringLiteral("public.ops_task_templates WHERE store_id = $1 AND is_active AND ") + extra,
                         params);
    }
};

} // namespace

TEST_F(ConfigScreen, PacksLoadTwiceAndTheListGroupsByRoleName) {
    const QString bar =
        db().scalar(QStringLiteral("INSERT INTO public.store_roles (store_id, name) VALUES ($1, 'Bar / Pha chế')"
                                   " RETURNING id"),
                    {shop});
    const QString drinks = db().scalar(
        QStringLiteral(
            "INSERT INTO public.store_roles (store_id, name, color) VALUES ($1, 'Đồ uống', '#0369A1') RETURNING id"),
        {shop});
    addTemplate(QStringLiteral("Pha trà"), QStringLiteral("08:00"), drinks);
    addTemplate(QStringLiteral("Đổ rác"), QStringLiteral("Cuối ca"));
    signInLan();
    OpsConfigScreen *config = openConfig();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->addButton()->isVisible());

    config->selectTab(1);
    auto *packs = tabOf<PresetsTab>(config);
    ASSERT_TRUE(packs);
    EXPECT_FALSE(config->addButton()->isVisible());
    EXPECT_EQ(packs->cardCount(), 19);
    shot(QStringLiteral("ops_config_packs"));
    for (int round = 1; round <= 2; ++round) {
        platform::ui::Snack::hide(window);
        click(packs->seedButton(QStringLiteral("Bếp")));
        EXPECT_TRUE(snackIs(QStringLiteral("Nạp 8 việc cho \"Bếp\" thành công")));
        EXPECT_EQ(active(QStringLiteral("store_role_id = $2::uuid"), {kitchen}), 8 * round) << round;
    }
    platform::ui::Snack::hide(window);
    click(packs->seedButton(QStringLiteral("Bar / Pha chế")));
    EXPECT_TRUE(snackIs(QStringLiteral("Nạp 6 việc cho \"Bar / Pha chế\" thành công")));
    EXPECT_FALSE(packs->seedButton(QStringLiteral("Bar / Pha chế"))->isBusy());

    config->selectTab(0);
    auto *list = tabOf<TemplateListTab>(config);
    ASSERT_TRUE(list);
    waitForState(list, "list");
    ASSERT_TRUE(waitUntil([&] { return list->groupNames().size() == 4; }));
    EXPECT_EQ(list->groupNames(), QStringList({"Bar / Pha chế", "Bếp", "Tất cả", "Đồ uống"}));
    EXPECT_EQ(find<QLabel>(QStringLiteral("templateCount"))->text(), "24 mẫu công việc");
    EXPECT_TRUE(config->addButton()->isVisible());
    shot(QStringLiteral("ops_config_list"));

    config->selectTab(2);
    auto *overview = tabOf<PermissionTab>(config);
    ASSERT_TRUE(overview);
    waitForState(overview, "list");
    ASSERT_TRUE(waitUntil([&] { return overview->groupNames().size() == 4; }));
    EXPECT_EQ(overview->groupNames(), QStringList({"Bar / Pha chế", "Bếp", "Tất cả vai trò", "Đồ uống"}));
    shot(QStringLiteral("ops_config_overview"));
    Q_UNUSED(bar);
}

TEST_F(ConfigScreen, AddEditAndDelete) {
    const QString gone = db().scalar(
        QStringLiteral("INSERT INTO public.store_roles (store_id, name) VALUES ($1, 'Rửa bát') RETURNING id"), {shop});
    addTemplate(QStringLiteral("Rửa ly"), QStringLiteral("14:00"), gone);
    db().query(QStringLiteral("DELETE FROM public.store_roles WHERE id = $1 RETURNING id"), {gone});
    signInLan();
    OpsConfigScreen *config = openConfigShowing("list");
    ASSERT_TRUE(config);

    // A new template with every field.
    TemplateFormSheet *sheet = newForm(config);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->heading(), "Thêm công việc");
    sheet->titleField()->setText(QStringLiteral("  Lau kính  "));
    sheet->targetTimeField()->setText(QStringLiteral("Cuối ca"));
    for (int day : {4, 2, 4}) click(sheet->dayChip(day)); // T5, T3, T5 again: [2]
    click(sheet->priorityButton(QStringLiteral("high")));
    click(sheet->photoRow());
    ASSERT_TRUE(waitUntil([&] { return sheet->roleList()->isVisible() && sheet->listsLoaded(); }));
    EXPECT_EQ(sheet->roleList()->itemText(0), "Tất cả vai trò");
    EXPECT_EQ(sheet->roleList()->itemText(1), "Phục vụ"); // names descending
    sheet->roleList()->setCurrentIndex(1);
    EXPECT_EQ(sheet->shiftList()->itemText(0), "Tất cả ca"); // the shop's default shifts were made
    EXPECT_GT(sheet->shiftList()->count(), 1);
    click(sheet->staffChip(w.chi));
    EXPECT_TRUE(sheet->staffChip(w.chi)->text().startsWith(QStringLiteral("✓ ")));
    shot(QStringLiteral("ops_template_form"));
    click(sheet->saveButton());
    ASSERT_TRUE(formClosed());
    const Json row =
        db().query(QStringLiteral("SELECT title, target_time, active_days, priority, requires_photo, sort_order,"
                                  " store_role_id::text AS role, assigned_staff_ids, shift_config_id"
                                  " FROM public.ops_task_templates WHERE store_id = $1 AND title = 'Lau kính'"),
                   {shop})[0];
    EXPECT_EQ(row["target_time"], "Cuối ca");
    EXPECT_EQ(row["active_days"], Json::array({2}));
    EXPECT_EQ(row["priority"], "high");
    EXPECT_EQ(row["requires_photo"], true);
    EXPECT_EQ(row["sort_order"], 0);
    EXPECT_EQ(row["role"], serving.toStdString());
    EXPECT_EQ(row["assigned_staff_ids"], Json::array({w.chi.toStdString()}));
    EXPECT_TRUE(row["shift_config_id"].is_null());

    // Editing a template whose role was deleted: the list shows "Tất cả vai trò", the stored id is written back.
    click(testsupport::shownChild<QPushButton>(cardOf(QStringLiteral("Rửa ly")), QStringLiteral("editTemplate")));
    sheet = form();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->heading(), "Sửa công việc");
    ASSERT_TRUE(waitUntil([&] { return sheet->roleList()->isVisible(); }));
    EXPECT_EQ(sheet->roleList()->currentIndex(), 0);
    sheet->titleField()->setText(QStringLiteral("Rửa ly thủy tinh"));
    click(sheet->saveButton());
    ASSERT_TRUE(formClosed());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT store_role_id::text FROM public.ops_task_templates WHERE store_id = $1"
                                         " AND title = 'Rửa ly thủy tinh'"),
                          {shop}),
              gone);

    // Deleting: a tap outside the question deletes nothing; "Xoá" hides the row (its logs stay).
    click(testsupport::shownChild<QPushButton>(cardOf(QStringLiteral("Rửa ly thủy tinh")),
                                               QStringLiteral("deleteTemplate")));
    ASSERT_TRUE(dialogButton(QStringLiteral("Xoá")));
    QTest::mouseClick(window->nav->currentRoute(), Qt::LeftButton, {}, QPoint(6, 6));
    testsupport::settle(200);
    EXPECT_EQ(active(), 2);
    click(testsupport::shownChild<QPushButton>(cardOf(QStringLiteral("Rửa ly thủy tinh")),
                                               QStringLiteral("deleteTemplate")));
    click(dialogButton(QStringLiteral("Xoá")));
    ASSERT_TRUE(waitUntil([&] { return active() == 1; }));

    // Deleting all: the red message only after the write.
    click(findShown(QStringLiteral("deleteAll")));
    click(dialogButton(QStringLiteral("Xoá tất cả")));
    EXPECT_TRUE(snackIs(QStringLiteral("Đã xoá toàn bộ mẫu công việc")));
    EXPECT_EQ(active(), 0);
    waitForState(tabOf<TemplateListTab>(config), "empty");
    EXPECT_TRUE(waitUntil([&] { return button(QStringLiteral("Thêm công việc")) != nullptr; })); // shown next turn
}

TEST_F(ConfigScreen, ANewTemplateSavedAgainAfterItsAnswerWasLostIsOneRow) {
    LossyRelay relay(QUrl(db().baseUrl()).port());
    platform::backend::BackendClient viaRelay(relay.url(), QString::fromUtf8(db().anonKey()));
    viaRelay.setAccessToken(QString::fromUtf8(db().mintUserToken(w.lan)));
    viaRelay.setHeader("x-store-id", shop.toUtf8());
    const int usualTimeoutMs = viaRelay.requestTimeoutMs();
    signIn(viaRelay, w.lan, QStringLiteral("Lan"), QStringLiteral("owner"), true);
    OpsConfigScreen *config = openConfigShowing("empty");
    ASSERT_TRUE(config);
    TemplateFormSheet *sheet = newForm(config);
    ASSERT_TRUE(sheet);
    sheet->titleField()->setText(QStringLiteral("Kiểm tra điện"));
    // Only the save whose answer is lost waits for a short limit (its one request); the rest wait as usual.
    relay.cutMatching = "POST /rest/v1/ops_task_templates";
    viaRelay.setRequestTimeoutMs(2000);
    click(sheet->saveButton());
    EXPECT_TRUE(waitUntil([&] { return snack().startsWith(QStringLiteral("Lỗi: ")); }));
    ASSERT_TRUE(waitUntil([&] { return !sheet->saveButton()->isBusy(); }));
    viaRelay.setRequestTimeoutMs(usualTimeoutMs);
    EXPECT_TRUE(waitUntil([&] { return relay.cuts == 1; })); // the back end answered: the first try landed
    EXPECT_EQ(sheet, find<TemplateFormSheet>(QStringLiteral("templateFormSheet"))); // still open, text kept
    EXPECT_EQ(sheet->titleField()->text(), "Kiểm tra điện");
    EXPECT_EQ(active(), 1);

    click(sheet->saveButton());
    ASSERT_TRUE(formClosed());
    EXPECT_EQ(active(), 1);
    // The page goes while its relayed client is still there; only then is the shared client Lan's own again.
    delete window;
    window = nullptr;
    QApplication::processEvents();
    platform::backend::BackendClient::setInstanceForTests(w.lanClient.get());
}

TEST_F(ConfigScreen, WithoutAStoreTheWritesSayChuaChonQuan) {
    actAs(*w.lanClient, std::nullopt);
    app::SessionData s;
    s.userId = w.lan;
    s.userName = QStringLiteral("Lan");
    s.role = QStringLiteral("owner");
    s.isOwner = true;
    env.container().notifier(app::sessionProvider).setSession(s);
    OpsConfigScreen *config = openConfigShowing("empty");
    ASSERT_TRUE(config);
    TemplateFormSheet *sheet = newForm(config);
    ASSERT_TRUE(sheet);
    sheet->titleField()->setText(QStringLiteral("Lau sàn"));
    click(sheet->saveButton());
    EXPECT_TRUE(snackIs(QStringLiteral("Lỗi: Chưa chọn quán")));
    ASSERT_TRUE(waitUntil([&] { return !sheet->saveButton()->isBusy(); }));
    EXPECT_EQ(sheet, find<TemplateFormSheet>(QStringLiteral("templateFormSheet")));
    QTest::keyClick(sheet->titleField(), Qt::Key_Escape);
    ASSERT_TRUE(formClosed());

    config->selectTab(1);
    auto *packs = tabOf<PresetsTab>(config);
    ASSERT_TRUE(packs);
    click(packs->seedButton(QStringLiteral("Tạp vụ")));
    EXPECT_TRUE(snackIs(QStringLiteral("Lỗi: Chưa chọn quán")));
    EXPECT_TRUE(waitUntil([&] { return !packs->seedButton(QStringLiteral("Tạp vụ"))->isBusy(); }));
}

TEST_F(ConfigScreen, TheCleanupsRunOncePerStoreDeviceAndDay) {
    testsupport::FakeDrive drive;
    useFakeDrive(drive, shop);
    signInLan();
    // A clean-up run's last request looks for the proofs' folder.
    const auto cleanups = [&] { return drive.queries.filter(QStringLiteral("name='ops_proofs'")).size(); };
    openConfig();
    ASSERT_TRUE(waitUntil([&] { return cleanups() == 1; }));
    EXPECT_EQ(env.fake().prefs[OpsConfigScreen::cleanupKey(shop).toStdString()],
              today().toString(Qt::ISODate).toStdString());
    const qsizetype first = drive.calls.size();

    delete window; // the page is made again (as a tab visit makes it): not again today
    window = nullptr;
    openConfig();
    testsupport::settle(500);
    EXPECT_EQ(drive.calls.size(), first);

    // The next day: again.
    const QDateTime tomorrow(today().addDays(1), QTime(8, 0));
    OpsClock::setClockForTests([tomorrow] { return tomorrow; });
    delete window;
    window = nullptr;
    openConfig();
    EXPECT_TRUE(waitUntil([&] { return cleanups() == 2; }));
    qunsetenv("VELICO_DRIVE_API_URL");
}

TEST_F(ConfigScreen, RolesMadeOnAnotherDeviceAreOfferedInAnOpenForm) {
    signInLan();
    app::StoreConfigWatch watch; // the shell's follower of the store's roles and settings
    watch.start();
    ASSERT_TRUE(waitUntil([&] { return watch.isReady(); }, 10000));
    OpsConfigScreen *config = openConfigShowing("empty");
    ASSERT_TRUE(config);
    TemplateFormSheet *sheet = newForm(config);
    ASSERT_TRUE(sheet);
    const auto roles = [&] {
        QStringList names;
        for (int i = 0; i < sheet->roleList()->count(); ++i) names << sheet->roleList()->itemText(i);
        return names;
    };
    ASSERT_TRUE(waitUntil([&] { return sheet->roleList()->isVisible() && roles().size() == 3; }));
    sheet->roleList()->setCurrentIndex(2); // "Bếp", picked before the new roles arrive

    // The owner's other device makes two roles while the form is open on this one.
    const auto phone = testsupport::memberClient(w.lan, shop);
    for (const char *name : {"Quản lý", "Kho hàng"}) {
        const Json row = {{"store_id", shop.toStdString()}, {"name", name}, {"modules", "[]"}};
        testsupport::runSync(phone->from(QStringLiteral("store_roles")).insert(row).execute());
    }
    ASSERT_TRUE(waitUntil([&] {
        return roles() == QStringList{"Tất cả vai trò", "Quản lý", "Phục vụ", "Kho hàng", "Bếp"};
    }, 10000)) << roles().join(", ").toStdString();
    EXPECT_EQ(sheet->roleList()->currentText(), "Bếp");

    // Picked and saved with the new role.
    sheet->titleField()->setText(QStringLiteral("Kiểm kho"));
    sheet->roleList()->setCurrentIndex(3);
    click(sheet->saveButton());
    ASSERT_TRUE(formClosed());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT r.name FROM public.ops_task_templates t JOIN public.store_roles r"
                                         " ON r.id = t.store_role_id WHERE t.store_id = $1 AND t.title = 'Kiểm kho'"),
                          {shop}),
              QStringLiteral("Kho hàng"));
}
