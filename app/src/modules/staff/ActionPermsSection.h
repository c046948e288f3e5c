#pragma once
// "Hành động nhạy cảm": the ten action permission keys of one chosen role, switched on and off and saved. The
// first role is chosen once, automatically. An answer for a role no longer selected is dropped; a failed read
// shows its error and offers no save (a save would write defaults over the stored keys); roles that map to
// owner or manager show all ten on and locked, without a save.
#include "platform/state/AsyncValue.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace app {
class BusyButton;
}

namespace app::staff {

class ChipButton;
class ToggleRow;

class ActionPermsSection : public QWidget {
    Q_OBJECT
public:
    explicit ActionPermsSection(QString storeId, QWidget *parent = nullptr);

    QString storeId() const { return m_storeId; }
    QString selectedRole() const { return m_selected; }
    QSet<QString> granted() const { return m_granted; }
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isLocked() const;
    QString loadError() const { return m_loadError; }
    // The save button is offered (a role is selected, its keys are loaded and may be changed).
    bool canSave() const;
    BusyButton *saveButton() const { return m_save; }

    void _onRoleChanged(const QString &roleName);
    void toggle(const QString &key);
    void _save();

private:
    static QCoro::Task<> load(QPointer<ActionPermsSection> self, quint64 request, QString store, QString role);
    static QCoro::Task<> save(QPointer<ActionPermsSection> self, QStringList keys, QString role, QString store,
                              QString userId);
    void _loadPermissions(const QString &roleName);
    void renderChips();
    void renderBody();

    QString m_storeId;
    QString m_selected;
    QSet<QString> m_granted;
    bool m_loading = false;
    bool m_saving = false;
    bool m_autoChosen = false;
    QString m_loadError;
    quint64 m_request = 0;
    QStringList m_chipKeys;

    QHBoxLayout *m_chips = nullptr;
    QWidget *m_chipStrip = nullptr;
    QLabel *m_noRoles = nullptr;
    QList<ChipButton *> m_chipButtons;
    QVBoxLayout *m_body = nullptr;
    BusyButton *m_save = nullptr;
};

} // namespace app::staff
