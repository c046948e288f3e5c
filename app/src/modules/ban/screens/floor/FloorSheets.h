#pragma once
// The floor's sheets: opening a table, the zone form, the table form and a table's options; `_CounterButton`.
#include "modules/ban/models/BanSessionModel.h"
#include "modules/ban/models/BanTableModel.h"
#include "modules/ban/models/BanZoneModel.h"

#include <QFrame>
#include <QToolButton>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace app::ban {

class BusyVeil;

// `_CounterButton`: a small square button with an icon.
class CounterButton : public QToolButton {
    Q_OBJECT
public:
    CounterButton(const QString &icon, std::function<void()> onTap, QWidget *parent = nullptr);
};

// `_OpenTableSheet`: the guest count and "Mở bàn". Closes with the opened BanSessionModel.
class OpenTableSheet : public QFrame {
    Q_OBJECT
public:
    using OpenAction = std::function<QCoro::Task<BanSessionModel>(int guests)>;
    OpenTableSheet(const BanTableModel &table, const BanZoneModel &zone, OpenAction open, QWidget *parent = nullptr);
    int guests() const { return m_guests; }
    bool isBusy() const { return m_busy; }
    void plus();
    void minus();
    QCoro::Task<> confirm();
    QPushButton *confirmButton() const { return m_confirm; }
    QWidget *veil() const;

private:
    void setBusy(bool busy);
    OpenAction m_open;
    int m_guests = 1;
    bool m_busy = false;
    QLabel *m_count;
    QPushButton *m_confirm;
    BusyVeil *m_veil;
};

// What the zone form closes with.
struct ZoneFormResult {
    bool remove = false;
    QString name;  // trimmed
    QString color; // "#RRGGBB"
    int iconCode = 0;
};

// `_ZoneFormSheet`: add (no zone) or edit a zone: name, ten icons, ten colours.
class ZoneFormSheet : public QFrame {
    Q_OBJECT
public:
    explicit ZoneFormSheet(std::optional<BanZoneModel> zone, QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    void chooseColor(qint64 argb);
    void chooseIcon(int code);
    qint64 chosenColor() const { return m_color; }
    int chosenIcon() const { return m_icon; }
    // The confirm button: closes with the saved result unless the trimmed name is empty.
    void submit();
    void remove();
    QPushButton *confirmButton() const { return m_confirm; }

private:
    void render();
    bool m_edit;
    qint64 m_color;
    int m_icon;
    QLineEdit *m_name;
    QWidget *m_icons;
    QWidget *m_colors;
    QPushButton *m_confirm;
};

// What the table form closes with.
struct TableFormResult {
    bool remove = false;
    QString name; // trimmed, "Bàn" when empty
    QString zoneId;
    int capacity = 4;
    int batchCount = 1;
};

// `_TableFormSheet`: add (no table: a batch) or edit a table: name, zone chips, batch count, seats.
class TableFormSheet : public QFrame {
    Q_OBJECT
public:
    TableFormSheet(QList<BanZoneModel> zones, std::optional<QString> presetZoneId, std::optional<BanTableModel> table,
                   QWidget *parent = nullptr);
    QLineEdit *nameField() const { return m_name; }
    void chooseZone(const QString &zoneId);
    void setBatchCount(int count);
    void stepBatch(int delta);
    void stepSeats(int delta);
    int batchCount() const { return m_batch; }
    int seats() const { return m_seats; }
    QString chosenZoneId() const { return m_zoneId; }
    QString preview() const;
    void submit();
    void remove();

private:
    void render();
    QList<BanZoneModel> m_zones;
    bool m_edit;
    QString m_zoneId;
    int m_seats;
    int m_batch = 1;
    QLineEdit *m_name;
    QWidget *m_zoneChips;
    QLabel *m_preview = nullptr;
    QLabel *m_batchLabel = nullptr;
    QWidget *m_quick = nullptr;
    QLabel *m_seatsLabel;
};

// `_TableOptionsSheet`: the table's name and one row, "Sửa thông tin bàn" (free) or "Chuyển bàn" (served).
class TableOptionsSheet : public QFrame {
    Q_OBJECT
public:
    TableOptionsSheet(const BanTableModel &table, bool hasSession, QWidget *parent = nullptr);
    QPushButton *row() const { return m_row; }

private:
    QPushButton *m_row;
};

} // namespace app::ban
