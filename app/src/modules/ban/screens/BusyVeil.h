#pragma once
// The veil a table sheet shows while it writes: black at 35 % over the whole sheet, a white ring and a text
// ("Đang chuyển bàn...", "Đang huỷ bàn..."). It follows its parent's size.
#include <QWidget>

namespace app::ban {

class BusyVeil : public QWidget {
    Q_OBJECT
public:
    BusyVeil(const QString &text, QWidget *parent);
    void setBusy(bool busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace app::ban
