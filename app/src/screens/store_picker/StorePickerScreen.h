#pragma once
// The screen of "/store_picker": the account's stores (enter one), join another by its code, create a new
// one, or log out. Every way out except logout ends in "/home".
#include "core/models/StoreMembership.h"
#include "screens/store_picker/StorePickerArgs.h"
#include "shared/widgets/GradientBackdrop.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QFrame>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;
class QLabel;

namespace app {

// A store of the list: icon, name, role badge with the code beside it, and an enter icon.
class StoreCard : public QFrame {
    Q_OBJECT
public:
    explicit StoreCard(StoreMembership membership, QWidget *parent = nullptr);
    const StoreMembership &membership() const { return m_membership; }
    // Badge text and colour of a raw role word (custom roles show their own text in white at 54 %).
    static QString badgeText(const QString &role);
    static QColor badgeColor(const QString &role);

signals:
    void tapped();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    StoreMembership m_membership;
};

class StorePickerScreen : public GradientBackdrop {
    Q_OBJECT
public:
    explicit StorePickerScreen(StorePickerArgs args = {}, QWidget *parent = nullptr);

    QString greeting() const;
    QList<StoreCard *> cards() const { return m_cards; }
    const QList<StoreMembership> &stores() const { return m_stores; }

    void enterStore(const StoreMembership &membership);
    void openJoinSheet();
    void openCreateSheet();
    void logout();

    // Reads the account's stores again (shown again, the window active again): a store the account was added to
    // meanwhile appears; a failed read keeps the list.
    void readAgain();

private:
    static QCoro::Task<> readStores(QPointer<StorePickerScreen> self, int read, QString userId);
    void showStores();
    void setStores(const QList<StoreMembership> &stores);

    QList<StoreMembership> m_stores;
    QList<StoreCard *> m_cards;
    QLabel *m_greeting = nullptr;
    QWidget *m_listHost = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    int m_reads = 0; // only the latest read shows
};

} // namespace app
