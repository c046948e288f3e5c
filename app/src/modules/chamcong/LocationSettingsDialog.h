#pragma once
// "Định vị của quán": the store's attendance point (taken from this device's position) and the allowed radius.
// Nothing is stored until "Lưu cài đặt", which writes the four settings in one request.
//
//   co_await LocationSettingsDialog::open(page);   // reads the stored point, then shows the dialog
#include <QFrame>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace app::chamcong {

class LocationSettingsDialog : public QFrame {
    Q_OBJECT
public:
    struct Point {
        std::optional<double> latitude;
        std::optional<double> longitude;
        std::optional<QString> address;
        double radius = 200;
    };

    // _showLocationSettingsDialog: reads the stored point; shows "Lỗi: …" when that read fails.
    static QCoro::Task<> open(QPointer<QWidget> page);

    explicit LocationSettingsDialog(Point stored, QWidget *parent = nullptr);

    // The field's text read as metres; 200 when empty or not a number.
    static double radiusOf(const QString &text);
    static QString radiusText(double radius);  // the fraction dropped

    void fetchPosition();
    void save();
    // The longest wait for the current position (20 s; tests shorten it).
    static int &fetchWaitMs();

private:
    static QCoro::Task<> runFetch(QPointer<LocationSettingsDialog> self);
    static QCoro::Task<> runSave(QPointer<LocationSettingsDialog> self);
    void render();

    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
    std::optional<QString> m_address;
    bool m_fetching = false;
    bool m_saving = false;
    QLabel *m_saved = nullptr;
    QLabel *m_savedAddress = nullptr;
    QPushButton *m_fetch = nullptr;
    QLineEdit *m_radius = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace app::chamcong
