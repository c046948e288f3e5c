#pragma once
// "Thiết Kế Phiếu Bếp Nóng" / "Thiết Kế Phiếu Bếp Bar": one station's kitchen ticket template ("bepBar" the
// bar, any other word the hot kitchen) in its settings panel beside (or, 700 wide or narrower, in a tab with)
// the sample ticket; "Lưu" stores the station's cell once it holds the stored template or the user's change.
#include "modules/bill_printer/screens/common/DesignerPage.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

class KitchenConfigPanel;
class KitchenSampleView;

class KitchenTicketDesigner : public DesignerPage {
    Q_OBJECT
public:
    explicit KitchenTicketDesigner(const QString &station, QWidget *parent = nullptr);

    const QString &station() const { return m_station; }
    bool tipsOpen() const { return m_tips; }
    KitchenConfigPanel *configPanel() const { return m_panel; }
    KitchenSampleView *preview() const { return m_preview; }

private:
    static QCoro::Task<> save(QPointer<KitchenTicketDesigner> self);

    QString m_station;
    bool m_tips = true;
    KitchenConfigPanel *m_panel;
    KitchenSampleView *m_preview;
};

} // namespace app::bill_printer
