// The role manager against a real back end, offscreen: templates, module edits, the sheet, deletion.
#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "modules/staff/RoleManagerScreen.h"
#include "staff_live/StaffFixture.h"
#include "support/NavigatorWindow.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include <QApplication>

using namespace stafftest;

namespace {

class RoleManagerFixture : public StaffFixture {
protected:
    RoleManagerFixture() : StaffFixture({.instantMotion = true}) {}
    void SetUp() override {
        StaffFixture::SetUp();
        app::SessionData session;
        session.userId = owner.id;
        session.storeId = storeId;
        session.role = QStringLiteral("owner");
        session.isOwner = true;
        platform::state::ProviderContainer::instance().notifier(app::sessionProvider).setSession(session);
    }
    void TearDown() override {
        window.reset();
        StaffFixture::TearDown();
    }
    app::RoleManagerScreen *open() {
        window = std::make_unique<testsupport::NavigatorWindow>();
        window->show();
        auto *screen = new app::RoleManagerScreen;
        window->nav->push(screen);
        QApplication::processEvents();
        return screen;
    }
    template <typename T = QWidget>
    T *find(const QString &name) const {
        return window->findChild<T *>(name);
    }
    // The sheet on screen (a closed one may linger until its layer is deleted).
    app::RoleEditSheet *sheet() const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::RoleEditSheet *last = nullptr;
        for (auto *s : window->findChildren<app::RoleEditSheet *>())
            if (s->isVisible()) last = s;
        return last;
    }
    QPushButton *buttonWithText(const QString &text) const {
        for (auto *b : window->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
    QString modulesOf(const QString &name) {
        return be->scalar(QStringLiteral("SELECT modules FROM public.store_roles WHERE store_id = $1 AND name = $2"),
                          {storeId, name});
    }

    std::unique_ptr<testsupport::NavigatorWindow> window;
};

} // namespace

TEST_F(RoleManagerFixture, TemplatesEditingAndDeletion) {
    be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(storeId));
    app::RoleManagerScreen *screen = open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QString::fromUtf8("templateChip_Barista")) != nullptr; }));
    EXPECT_EQ(window->findChildren<app::RoleTemplateChip *>().size(), 8);
    EXPECT_TRUE(find(QStringLiteral("createRoleFab")));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_empty"));

    QTest::mouseClick(find<QPushButton>(QString::fromUtf8("templateChip_Barista")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QStringLiteral("roleCard_Barista")) != nullptr; }));
    EXPECT_EQ(modulesOf("Barista"), "[\"pos\",\"ban\"]");
    EXPECT_EQ(find<QLabel>(QStringLiteral("roleSubtitle"))->text(), "2/12 modules");

    // Edit the modules in place: kitchen added at the end, pos removed.
    auto *card = find<app::RoleCard>(QStringLiteral("roleCard_Barista"));
    card->setExpanded(true);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("moduleTile_kitchen")), Qt::LeftButton);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("moduleTile_pos")), Qt::LeftButton);
    EXPECT_EQ(card->workingModules(), QStringList({"ban", "kitchen"}));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_card"));
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("savePermsButton")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return modulesOf("Barista") == "[\"ban\",\"kitchen\"]"; }));

    // A second role from the sheet, then its name taken again.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("createRoleFab")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr; }));
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("roleSheetSave")), Qt::LeftButton);
    EXPECT_EQ(sheet()->errorText(), QString::fromUtf8("Nhập tên vai trò"));
    sheet()->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->setText(QStringLiteral("  Lễ tân "));
    sheet()->findChild<QCheckBox *>(QStringLiteral("moduleCheck_loyalty"))->setChecked(true);
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("iconChoice_star")), Qt::LeftButton);
    sheet()->setHsl(0, 1, 0.5);
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_sheet"));
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("roleSheetSave")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QString::fromUtf8("roleCard_Lễ tân")) != nullptr; }));
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT icon || color || modules FROM public.store_roles WHERE name = 'Lễ tân' "
                                        "AND store_id = $1"), {storeId}),
              "star#ff0000[\"loyalty\"]");

    screen->openCreateSheet();
    const auto blank = [&]() -> app::RoleEditSheet * {
        for (auto *s : window->findChildren<app::RoleEditSheet *>())
            if (s->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->text().isEmpty()) return s;
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return blank() != nullptr; }));
    app::RoleEditSheet *dup = blank();
    dup->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->setText(QStringLiteral("Barista "));
    QTest::mouseClick(dup->findChild<QPushButton *>(QStringLiteral("roleSheetSave")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dup->errorText().isEmpty(); }));
    EXPECT_EQ(dup->errorText(), QString::fromUtf8("Tên vai trò \"Barista\" đã tồn tại"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_duplicate"));
    EXPECT_TRUE(platform::ui::closeSheet(dup));

    // Deleting asks first; members of the role move to another role.
    const livetest::Account barista = member(QStringLiteral("Tú"), QStringLiteral("Barista"));
    auto *del = find<app::RoleCard>(QStringLiteral("roleCard_Barista"))->findChild<QPushButton *>(QStringLiteral("deleteRoleButton"));
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return buttonWithText(QString::fromUtf8("Huỷ")) != nullptr; }));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_delete_confirm"));
    QTest::mouseClick(buttonWithText(QString::fromUtf8("Huỷ")), Qt::LeftButton);
    testsupport::settle(100);
    EXPECT_EQ(count("store_roles"), 2);

    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return buttonWithText(QString::fromUtf8("Xoá")) != nullptr; }));
    QTest::mouseClick(buttonWithText(QString::fromUtf8("Xoá")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QStringLiteral("roleCard_Barista")) == nullptr; }));
    EXPECT_EQ(count("store_roles"), 1);
    EXPECT_EQ(sql(QStringLiteral("SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = '%1'")
                      .arg(barista.id)),
              QString::fromUtf8("Lễ tân"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_list"));
}
