#pragma once
// The section "Bảo mật" of the settings page: the app-PIN switch (and "Đổi mã PIN" while on), the recovery e-mail
// and, for owners and managers, the quick PIN. Messages of success show only after the write succeeded; a
// failed write shows "Lỗi: …" (without a store "Lỗi: Chưa chọn quán").
#include "modules/settings/screens/SettingsParts.h"

#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;

namespace app {
class ToggleSwitch;
class BusyButton;
}

namespace app::settings {



class PinToggleTile : public QFrame {
    Q_OBJECT
public:
    explicit PinToggleTile(QWidget *parent = nullptr);
    ToggleSwitch *toggle() const { return m_switch; }
    QWidget *changeEntry() const { return m_change; }

private:
    void show(bool on);
    static QCoro::Task<> turnOn(QPointer<PinToggleTile> self);
    static QCoro::Task<> turnOff(QPointer<PinToggleTile> self);
    static QCoro::Task<> openChange(QPointer<PinToggleTile> self);

    ToggleSwitch *m_switch;
    QLabel *m_subtitle;
    SettingsTile *m_change;
    bool m_on = false;
};

class RecoveryEmailTile : public QWidget {
    Q_OBJECT
public:
    explicit RecoveryEmailTile(QWidget *parent = nullptr);
    SettingsTile *tile() const { return m_tile; }
    QString address() const { return m_address; }
    // Reads the stored address again (recoveryEmailProvider, which it shows).
    void reload();

private:
    void showAddress(const QString &address);
    static QCoro::Task<> _showEditDialog(QPointer<RecoveryEmailTile> self);

    SettingsTile *m_tile;
    QString m_address;
};

class QuickPinTile : public QWidget {
    Q_OBJECT
public:
    explicit QuickPinTile(QWidget *parent = nullptr);
    SettingsTile *tile() const { return m_tile; }
    bool isSet() const { return m_set; }

private:
    void render();
    void showState(bool set);
    static QCoro::Task<> ask(QPointer<QuickPinTile> self);
    static QCoro::Task<> open(QPointer<QuickPinTile> self);

    SettingsTile *m_tile;
    bool m_set = false;
};

class QuickPinSheet : public QFrame {
    Q_OBJECT
public:
    explicit QuickPinSheet(bool alreadySet, QWidget *parent = nullptr);
    QLineEdit *pinField() const { return m_pin; }
    QLineEdit *confirmField() const { return m_confirm; }
    QLabel *errorLabel() const { return m_error; }
    BusyButton *saveButton() const { return m_save; }
    void _save();

private:
    void setError(const QString &text);
    static QCoro::Task<> store(QPointer<QuickPinSheet> self, QString pin, bool alreadySet);

    bool m_alreadySet;
    QLineEdit *m_pin;
    QLineEdit *m_confirm;
    QLabel *m_error;
    BusyButton *m_save;
};

} // namespace app::settings
