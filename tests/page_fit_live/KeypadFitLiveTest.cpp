// The PIN keypads in the windows a window manager leaves on a small screen (800×540, 1024×540) and in the small
// windows (800×600, 500×600), opened over the shell of the café's owner as the application opens them: the lock in
// front of the application, the settings' sheets that set and change the PIN, the forgotten PIN's new-PIN step and
// the manager's PIN dialog over the floor. Every key whole, apart and at least a fingertip wide, no text cut, and the
// screen's own button in view without scrolling.
#include "SheetFit.h"

#include "core/services/BrevoService.h"
#include "modules/ban/screens/voids/ManagerApproval.h"
#include "modules/settings/security/SecuritySection.h"
#include "screens/pin/ForgotPinScreen.h"
#include "screens/pin/PinLockScreen.h"
#include "screens/pin/PinWidgets.h"
#include "shared/widgets/ToggleSwitch.h"
#include "support/KeypadFit.h"

#include <QLineEdit>
#include <QPushButton>

using namespace app;

// In a namespace of its own (not anonymous): its names meet the other sheet tests' in one unity batch.
namespace keypadfit {

using sheetfit::WindowSize;
using testsupport::waitUntil;

// A keypad: the shell's tab under it, how it is opened over that tab's page (its keypad once it shows), and the
// button besides the keys that must show whole without scrolling (none when empty).
struct Keypad {
    QString name;
    int tab;
    QString button;
    std::function<PinKeypad *(QWidget *page)> open;
};

class KeypadsFit : public sheetfit::SheetsFitBase {
protected:
    void TearDown() override {
        BrevoService::setSender(nullptr);
        SheetsFitBase::TearDown();
    }

    // The shown `T` on the navigator's top route, once it is there.
    template <class T>
    T *shown() {
        T *found = nullptr;
        openerGot(
            [&] {
                settleLayouts();
                found = nav->currentRoute()->findChild<T *>();
                if (!found && qobject_cast<T *>(nav->currentRoute())) found = qobject_cast<T *>(nav->currentRoute());
                return found && found->isVisible();
            },
            [&] { return QStringLiteral("no shown %1").arg(QString::fromLatin1(T::staticMetaObject.className())); });
        return found;
    }

    // The forgotten-PIN page pushed and led to its new-PIN step: the store's recovery e-mail sent a code (caught
    // here), the code typed, then a new PIN whose confirmation differs.
    PinKeypad *forgottenPinKeypad() {
        code.clear();
        BrevoService::setSender([this](BrevoService::Mail, QStringList args) -> QCoro::Task<bool> {
            code = args.value(0);
            co_return true;
        });
        auto *screen = new ForgotPinScreen;
        screen->focusDelayMs = 1;
        nav->push(screen);
        if (!openerGot([&] { return screen->isVisible() && screen->emailField()->text() == kRecoveryEmail; },
                       [] { return QStringLiteral("the registered e-mail never filled the field"); }))
            return nullptr;
        screen->sendButton()->click();
        if (!openerGot([&] { return screen->step() == 1 && !code.isEmpty(); },
                       [&] { return QStringLiteral("no code sent (\"%1\")").arg(screen->error()); }))
            return nullptr;
        for (int i = 0; i < screen->codeBoxes().size(); ++i) screen->codeBoxes()[i]->setText(code.mid(i, 1));
        screen->verifyButton()->click();
        if (!openerGot([&] { return screen->step() == 2 && screen->keypad()->isVisible(); },
                       [&] { return QStringLiteral("the code led nowhere (\"%1\")").arg(screen->error()); }))
            return nullptr;
        // A confirmation that differs: the keypad is checked with the error banner above it.
        for (const QChar c : QStringLiteral("1357")) screen->pressKey(QString(c));
        if (!openerGot([&] { return screen->isConfirming(); }, [] { return QStringLiteral("no confirmation step"); }))
            return nullptr;
        for (const QChar c : QStringLiteral("1358")) screen->pressKey(QString(c));
        if (!openerGot([&] { return !screen->error().isEmpty(); }, [] { return QStringLiteral("no mismatch message"); }))
            return nullptr;
        return screen->keypad();
    }

    QList<Keypad> keypads() {
        return {
            {QStringLiteral("Khoá PIN"), NavTabs::kDashboard, QStringLiteral("Quên PIN?"),
             [this](QWidget *) {
                 nav->push(new PinLockScreen(PinMode::verify));
                 auto *lock = shown<PinLockScreen>();
                 return lock ? lock->keypad() : nullptr;
             }},
            {QStringLiteral("Cài đặt › Đặt mã PIN"), NavTabs::kSettings, QString(),
             [this](QWidget *page) {
                 auto *pin = page->findChild<settings::PinToggleTile *>();
                 if (!openerGot([&] { return pin && pin->toggle()->isVisible() && !pin->toggle()->isChecked(); },
                                [] { return QStringLiteral("no PIN switch, or it is on"); }))
                     return static_cast<PinKeypad *>(nullptr);
                 pin->toggle()->click();
                 auto *lock = shown<PinLockScreen>();
                 return lock ? lock->keypad() : nullptr;
             }},
            {QStringLiteral("Cài đặt › Đổi mã PIN"), NavTabs::kSettings, QString(),
             [this](QWidget *page) {
                 if (auto *tile = page->findChild<settings::SettingsTile *>(QStringLiteral("changePinTile")))
                     emit tile->tapped();
                 auto *lock = shown<PinLockScreen>();
                 return lock ? lock->keypad() : nullptr;
             }},
            {QStringLiteral("Cài đặt › Quên mã PIN › PIN mới"), NavTabs::kSettings, QString(),
             [this](QWidget *) { return forgottenPinKeypad(); }},
            {QStringLiteral("Phòng bàn › Mã PIN quản lý"), NavTabs::kTables, QStringLiteral("Huỷ bỏ"),
             [this](QWidget *page) {
                 ban::ManagerPinDialog::ask(page, cafe.store);
                 auto *dialog = shown<ban::ManagerPinDialog>();
                 return dialog ? dialog->keypad() : nullptr;
             }},
        };
    }

    // Each keypad at each size: opened, checked, closed; the problems are kept.
    void runKeypads(app::MainShell *shell) {
        for (const Keypad &k : keypads()) {
            if (!chosen(k.name)) continue;
            env.container().set(app::navTabProvider, k.tab);
            ASSERT_TRUE(waitUntil([&] {
                return !shell->gateShown() && shell->page(k.tab) && shell->page(k.tab)->isVisible();
            })) << k.name.toStdString();
            for (const WindowSize size : pagefit::chosenSizes({{800, 540}, {1024, 540}, {800, 600}, {500, 600}})) {
                const QString where = QStringLiteral("%1 at %2×%3").arg(k.name).arg(size.width).arg(size.height);
                if (!resizeTo(size)) {
                    failures << where + QStringLiteral(": the window cannot take this size");
                    continue;
                }
                openFailure.clear();
                PinKeypad *keypad = k.open(shell->page(k.tab));
                if (!keypad) {
                    failures << where + QStringLiteral(": ") + openFailure;
                    closeAll(where);
                    if (HasFatalFailure()) return;
                    continue;
                }
                QWidget *layer = nav->currentRoute();
                QStringList problems;
                const auto scan = [&] {
                    settleLayouts();
                    problems = testsupport::keypadProblems(keypad, window);
                    for (const testsupport::FitProblem &p :
                         testsupport::textFitProblems(layer) + testsupport::messageMovesControls(layer))
                        problems << p.toString();
                    if (!k.button.isEmpty()) {
                        QAbstractButton *button = sheetfit::buttonWith(layer, k.button);
                        if (!button)
                            problems << QStringLiteral("no button \"%1\"").arg(k.button);
                        else if (const auto out = testsupport::actionOutOfView(button, layer))
                            problems << out->toString();
                    }
                    return problems.isEmpty();
                };
                if (!scan()) giveAChance(scan);
                for (const QString &p : problems) failures << where + QStringLiteral(": ") + p;
                testsupport::saveScreenshot(
                    window,
                    QStringLiteral("keypad_%1_%2x%3").arg(pagefit::fileSafe(k.name)).arg(size.width).arg(size.height));
                closeAll(where);
                if (HasFatalFailure()) return;
            }
        }
    }

    static inline const QString kRecoveryEmail = QStringLiteral("chu.quan@quan-fit.vn");
    QString code; // the last code the forgotten PIN's page sent
};

TEST_F(KeypadsFit, EveryKeyWholeApartAndAFingertipWideInLowWindows) {
    // The store's recovery e-mail, where the forgotten PIN's code goes.
    sheetfit::queryRows(
        QStringLiteral("INSERT INTO public.app_settings (store_id, key, value) VALUES ($1, 'recovery_email',"
                       " $2) ON CONFLICT (store_id, key) DO UPDATE SET value = excluded.value RETURNING id"),
        {cafe.store, kRecoveryEmail});
    MainShell *shell = openOwnersShell();
    ASSERT_TRUE(shell);
    runKeypads(shell);
    expectNoFailures();
}

} // namespace keypadfit
