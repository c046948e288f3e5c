#pragma once
// The kitchen designer's settings panel for one station's cell: the guidance panel (opened and closed by its
// header), paper chips, the header text, seven switches, four font-size sliders and "Đặt lại mặc định phiếu
// bếp". Every change puts a copy of the template it last showed, with that one field changed, into the cell.
#include "modules/bill_printer/models/KitchenTicketTemplate.h"

#include <QScrollArea>
#include <functional>

class QLineEdit;
class QPushButton;
class QLabel;
class QVBoxLayout;

namespace app::bill_printer {

class SliderRow;
class SwitchRow;

class KitchenConfigPanel : public QScrollArea {
    Q_OBJECT
public:
    KitchenConfigPanel(QString station, KitchenTicketTemplate templ, bool tipsOpen, std::function<void()> flipTips,
                       QWidget *parent = nullptr);

    void setTemplate(KitchenTicketTemplate templ);
    void setTipsOpen(bool open);
    bool tipsOpen() const { return m_tipsOpen; }
    QLineEdit *headerField() const { return m_header; }

private:
    QWidget *tipsPanel();
    QWidget *section(const QString &icon, const QString &title, QVBoxLayout **body);
    void change(const KitchenTicketTemplate::Changes &changes);
    void refresh();

    QString m_station;
    KitchenTicketTemplate m_templ;
    bool m_tipsOpen;
    std::function<void()> m_flipTips;
    QWidget *m_tipsBody = nullptr;
    QLabel *m_tipsChevron = nullptr;
    QPushButton *m_chip58 = nullptr;
    QPushButton *m_chip80 = nullptr;
    QLabel *m_paperInfo = nullptr;
    QLineEdit *m_header = nullptr;
    QList<std::pair<SwitchRow *, std::function<bool(const KitchenTicketTemplate &)>>> m_switches;
    QList<std::pair<SliderRow *, std::function<int(const KitchenTicketTemplate &)>>> m_sliders;
};

} // namespace app::bill_printer
