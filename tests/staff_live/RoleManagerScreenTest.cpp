// The role manager against a real back end, offscreen: templates, module edits, the sheet, deletion.
#include "core/providers/SessionProvider.h"
#include "core/providers/StoreRolesProvider.h"
#include "core/theme/AppColors.h"
#include "core/theme/ColorContrast.h"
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
    // The contrast checks need the theme applied, and instant motion lets widgets be clicked
    // without waiting for animations.
    RoleManagerFixture() : StaffFixture({.theme = true, .instantMotion = true}) {}
    // The base set-up runs first because it provides the owner and the store that go into the
    // session. The session must be in place before a test opens the screen.
    void SetUp() override {
        StaffFixture::SetUp();
        app::SessionData session;
        session.userId = owner.id;
        session.storeId = storeId;
        session.role = QStringLiteral("owner");
        session.isOwner = true;
        platform::state::ProviderContainer::instance().notifier(app::sessionProvider).setSession(session);
    }
    // The window goes before the base fixture is torn down, so no screen is left running on top of
    // it.
    void TearDown() override {
        window.reset();
        StaffFixture::TearDown();
    }
    // Only the events already pending are handled here. Rows from the back end arrive later, so
    // callers wait for a card or a chip before they touch the page.
    app::RoleManagerScreen *open() {
        window = std::make_unique<testsupport::NavigatorWindow>();
        window->show();
        auto *screen = new app::RoleManagerScreen;
        window->nav->push(screen);
        QApplication::processEvents();
        return screen;
    }
    // The default type suits plain checks for existence. The result is null when nothing matches,
    // and with several widgets of the same name only one is returned, so parts of a card are
    // better looked up from that card.
    template <typename T = QWidget>
    T *find(const QString &name) const {
        return window->findChild<T *>(name);
    }
    // The sheet on screen (a closed one may linger until its layer is deleted).
    app::RoleEditSheet *sheet() const {
        // Deferred deletions are delivered explicitly first, to get rid of sheets already closed.
        // Of those left, the last visible one is taken, and null means that no sheet is open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::RoleEditSheet *last = nullptr;
        for (auto *s : window->findChildren<app::RoleEditSheet *>())
            if (s->isVisible()) last = s;
        return last;
    }
    // Hidden buttons with the same text are passed over. Null means not shown yet, which is what
    // the waiting loops test for.
    QPushButton *buttonWithText(const QString &text) const {
        for (auto *b : window->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisible()) return b;
        return nullptr;
    }
    // Returns the stored text as it is, so comparisons also cover the order of the keys and the
    // spacing.
    QString modulesOf(const QString &name) {
        return be->scalar(QStringLiteral("SELECT modules FROM public.store_roles WHERE store_id = $1 AND name = $2"),
                          {storeId, name});
    }

    std::unique_ptr<testsupport::NavigatorWindow> window;
};

// What `part` stands on as drawn in `host` (the pixel just left of it) and the strongest contrast between that
// face and what is drawn inside `part`: below 3 the part cannot be made out, below 4.5 text is hard to read.
struct Drawn {
    // Equal colours have a ratio of 1, the lowest possible, so a part that draws nothing keeps
    // this value and fails the thresholds.
    QColor face;
    double contrast = 1;
};
Drawn drawnContrast(QWidget *host, QWidget *part) {
    const QImage image = host->grab().toImage(); // lays the host out first
    // The grabbed image can have more pixels than the widget has units on a scaled display. With a
    // 600 pixel image of a 300 unit host, x 10 reads pixel 20.
    const auto at = [&](int x, int y) {
        return image.pixelColor(x * image.width() / host->width(), y * image.height() / host->height());
    };
    // The part must start at least one unit inside the host, because the face is read from the
    // column just left of it.
    const QRect area(part->mapTo(host, QPoint(0, 0)), part->size());
    Drawn drawn{at(area.left() - 1, area.center().y())};
    // The bounds are inclusive, since right() and bottom() of a QRect name the last column and row
    // inside it.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            drawn.contrast = std::max(drawn.contrast, app::contrastRatio(at(x, y), drawn.face));
    return drawn;
}

} // namespace

// On the themed page: the header of a card is the card's own face, its name (even in a pale colour), the pencil
// and the bin stand out from it, the pencil's spot opens the sheet, and the button's words keep a margin.
TEST_F(RoleManagerFixture, CardsReadOnTheThemedPage) {
    // Starts from an empty role list, so that only the three roles inserted next are on the page.
    be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(storeId));
    be->exec(QStringLiteral("INSERT INTO public.store_roles (store_id, name, icon, color, modules, sort_order) VALUES "
                            "('%1', 'Thu ngân', 'point_of_sale', '#1D4ED8', '[\"pos\",\"ban\"]', 0), "
                            "('%1', 'Lễ tân', 'star', '#fff176', '[\"pos\",\"loyalty\"]', 1), "
                            "('%1', 'Pha chế', 'local_cafe', '#e85d20', '[\"pos\"]', 2)")
                 .arg(storeId));
    open();
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QString::fromUtf8("roleCard_Pha chế")) != nullptr; }));
    for (const char *role : {"Thu ngân", "Lễ tân", "Pha chế"}) {
        auto *card = find<app::RoleCard>(QStringLiteral("roleCard_") + QString::fromUtf8(role));
        ASSERT_TRUE(card) << role;
        // The check inside is an EXPECT because the lambda returns a value, and the fatal ASSERT
        // macros work only in functions returning void.
        const auto contrastOf = [&](const char *part) {
            const Drawn drawn = drawnContrast(card, card->findChild<QWidget *>(QString::fromLatin1(part)));
            EXPECT_EQ(drawn.face, QColor(Qt::white)) << role << " " << part; // the card's own face
            return drawn.contrast;
        };
        EXPECT_GE(contrastOf("roleName"), app::kTextContrast) << role;
        EXPECT_GE(contrastOf("roleSubtitle"), app::kTextContrast) << role;
        EXPECT_GE(contrastOf("editRoleButton"), app::kIconContrast) << role;
        EXPECT_GE(contrastOf("deleteRoleButton"), app::kIconContrast) << role;
    }
    // A pale role's allowed modules: their labels read on the role's colour.
    auto *pale = find<app::RoleCard>(QString::fromUtf8("roleCard_Lễ tân"));
    // The tiles must be laid out and shown before they can be grabbed, hence the expansion and the
    // round of events.
    pale->setExpanded(true);
    QApplication::processEvents();
    // These are the two modules the pale role was given. The tile itself is the host this time, so
    // the face read is the tile's fill, which has to be the role's colour and not the white of the
    // card.
    for (const char *key : {"moduleTile_pos", "moduleTile_loyalty"}) {
        auto *tile = pale->findChild<QWidget *>(QString::fromLatin1(key));
        const Drawn drawn = drawnContrast(tile, tile->findChild<QWidget *>(QStringLiteral("moduleLabel")));
        EXPECT_EQ(drawn.face, QColor(QStringLiteral("#fff176"))) << key;
        EXPECT_GE(drawn.contrast, app::kTextContrast) << key;
    }
    auto *fab = find<QPushButton>(QStringLiteral("createRoleFab"));
    // The space left over beside the words must be at least 32, which is 16 on each side when the
    // text is centred.
    EXPECT_GE(fab->width() - fab->fontMetrics().horizontalAdvance(fab->text()), 32);
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_cards"));

    QTest::mouseClick(pale->findChild<QPushButton *>(QStringLiteral("editRoleButton")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet() != nullptr; }));
    // The title and the filled-in name show that the sheet opened for editing this role and not
    // for creating a new one.
    EXPECT_EQ(sheet()->findChild<QLabel *>(QStringLiteral("roleSheetTitle"))->text(),
              QString::fromUtf8("Chỉnh sửa vai trò"));
    EXPECT_EQ(sheet()->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->text(), QString::fromUtf8("Lễ tân"));
}

TEST_F(RoleManagerFixture, TemplatesEditingAndDeletion) {
    be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1'").arg(storeId));
    app::RoleManagerScreen *screen = open();
    // The chips are waited for after the roles were cleared, so this part covers the page of a
    // store without roles.
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QString::fromUtf8("templateChip_Barista")) != nullptr; }));
    EXPECT_EQ(window->findChildren<app::RoleTemplateChip *>().size(), 8);
    EXPECT_TRUE(find(QStringLiteral("createRoleFab")));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_empty"));

    // One click on a template is enough: the role is created without the sheet, and the wait ends
    // once its card appears.
    QTest::mouseClick(find<QPushButton>(QString::fromUtf8("templateChip_Barista")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QStringLiteral("roleCard_Barista")) != nullptr; }));
    EXPECT_EQ(modulesOf("Barista"), "[\"pos\",\"ban\"]");
    // The lookup by name alone works here because Barista is the only card so far. It has two of
    // the twelve modules.
    EXPECT_EQ(find<QLabel>(QStringLiteral("roleSubtitle"))->text(), "2/12 modules");

    // Edit the modules in place: kitchen added at the end, pos removed.
    auto *card = find<app::RoleCard>(QStringLiteral("roleCard_Barista"));
    // The list starts as pos, ban. Adding kitchen gives pos, ban, kitchen, and removing pos leaves
    // ban, kitchen. The card keeps this working list itself, and the save button then has to bring
    // the same order into the database.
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
    // Saving with an empty name is refused on the spot, so the message can be read without
    // waiting, and the sheet stays open for the steps below.
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("roleSheetSave")), Qt::LeftButton);
    EXPECT_EQ(sheet()->errorText(), QString::fromUtf8("Nhập tên vai trò"));
    // The outer spaces are there to be trimmed: the card and the stored row must both carry "Lễ
    // tân" alone.
    sheet()->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->setText(QStringLiteral("  Lễ tân "));
    sheet()->findChild<QCheckBox *>(QStringLiteral("moduleCheck_loyalty"))->setChecked(true);
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("iconChoice_star")), Qt::LeftButton);
    // Hue 0 with full saturation and half lightness is pure red, stored below as #ff0000 in lower
    // case.
    sheet()->setHsl(0, 1, 0.5);
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_sheet"));
    QTest::mouseClick(sheet()->findChild<QPushButton *>(QStringLiteral("roleSheetSave")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QString::fromUtf8("roleCard_Lễ tân")) != nullptr; }));
    // Icon, colour and modules are joined into one value, so a single comparison covers all three.
    EXPECT_EQ(be->scalar(QStringLiteral("SELECT icon || color || modules FROM public.store_roles WHERE name = 'Lễ tân' "
                                        "AND store_id = $1"),
                         {storeId}),
              "star#ff0000[\"loyalty\"]");

    // A name taken again, as typed or in the other accent form of a role an older device stored decomposed.
    const auto nfd = [](const char *text) { return QString::fromUtf8(text).normalized(QString::NormalizationForm_D); };
    be->query(QStringLiteral("INSERT INTO public.store_roles (store_id, name) VALUES ($1, $2) RETURNING id"),
              {storeId, nfd("Pha chế")});
    // Picks the sheet whose name field is still empty. A sheet from an earlier round may linger,
    // but it has text in its field and so cannot be mistaken for the new one.
    const auto blank = [&]() -> app::RoleEditSheet * {
        for (auto *s : window->findChildren<app::RoleEditSheet *>())
            if (s->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->text().isEmpty()) return s;
        return nullptr;
    };
    // The message quotes the name as typed, only trimmed, and not the stored spelling. "Lễ tân"
    // typed decomposed is shown decomposed although the table holds it composed, so the names are
    // compared in a common form.
    const struct {
        QString typed;
        QString shown;
    } taken[] = {{QStringLiteral("Barista "), QStringLiteral("Barista")},
                 {QString::fromUtf8("Pha chế"), QString::fromUtf8("Pha chế")},
                 {nfd("Lễ tân"), nfd("Lễ tân")}};
    for (const auto &c : taken) {
        SCOPED_TRACE(c.typed.toStdString());
        screen->openCreateSheet();
        ASSERT_TRUE(testsupport::waitUntil([&] { return blank() != nullptr; }));
        // The pointer is kept because blank() no longer finds this sheet once the name has been
        // typed.
        app::RoleEditSheet *dup = blank();
        dup->findChild<QLineEdit *>(QStringLiteral("roleNameField"))->setText(c.typed);
        QTest::mouseClick(dup->findChild<QPushButton *>(QStringLiteral("roleSheetSave")), Qt::LeftButton);
        // Unlike the message for an empty name, this one is waited for, as it may not be there
        // right after the click.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !dup->errorText().isEmpty(); }));
        EXPECT_EQ(dup->errorText(), QString::fromUtf8("Tên vai trò \"") + c.shown + QString::fromUtf8("\" đã tồn tại"));
        if (c.shown == QLatin1String("Barista"))
            testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_duplicate"));
        // Each round closes its own sheet, since a refused save leaves it open.
        EXPECT_TRUE(platform::ui::closeSheet(dup));
    }
    // The three rows are Barista, Lễ tân and the decomposed Pha chế, so none of the refused names
    // was stored.
    EXPECT_EQ(count("store_roles"), 3);
    // With this row gone, Lễ tân is the only other role, which settles where the Barista member
    // must end up after the deletion.
    be->exec(QStringLiteral("DELETE FROM public.store_roles WHERE store_id = '%1' AND name = '%2'")
                 .arg(storeId, nfd("Pha chế")));

    // Deleting asks first; members of the role move to another role.
    const livetest::Account barista = member(QStringLiteral("Tú"), QStringLiteral("Barista"));
    // The button is looked up once and used for both attempts, which works because cancelling
    // leaves the card in place.
    auto *del = find<app::RoleCard>(QStringLiteral("roleCard_Barista"))
                    ->findChild<QPushButton *>(QStringLiteral("deleteRoleButton"));
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return buttonWithText(QString::fromUtf8("Huỷ")) != nullptr; }));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_delete_confirm"));
    QTest::mouseClick(buttonWithText(QString::fromUtf8("Huỷ")), Qt::LeftButton);
    // Gives a deletion sent by mistake time to reach the database before the rows are counted.
    testsupport::settle(100);
    EXPECT_EQ(count("store_roles"), 2);

    // The second attempt confirms. The card's disappearance is awaited first, and only then are
    // the tables read.
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return buttonWithText(QString::fromUtf8("Xoá")) != nullptr; }));
    QTest::mouseClick(buttonWithText(QString::fromUtf8("Xoá")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return find(QStringLiteral("roleCard_Barista")) == nullptr; }));
    EXPECT_EQ(count("store_roles"), 1);
    // The member is not removed along with the role: the membership row stays and now names the
    // one role left.
    EXPECT_EQ(sql(QStringLiteral("SELECT role FROM public.store_members WHERE store_id = $1 AND user_id = '%1'")
                      .arg(barista.id)),
              QString::fromUtf8("Lễ tân"));
    testsupport::saveScreenshot(window.get(), QStringLiteral("role_manager_list"));
}
