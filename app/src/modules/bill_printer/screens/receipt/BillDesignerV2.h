#pragma once
// "Thiết Kế Hoá Đơn": the block panel of billTemplateProvider's template beside (or, 700 wide or narrower, in a
// tab with) its live preview, the history button ("Lịch sử thiết kế") and "Lưu", which records the template in
// the store's history (not within 10 s of the newest entry) and then stores it.
#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/screens/common/DesignerPage.h"
#include "modules/bill_printer/screens/receipt/BlocksPanel.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace app::bill_printer {

class BillDesignerV2 : public DesignerPage {
    Q_OBJECT
public:
    explicit BillDesignerV2(QWidget *parent = nullptr);

    BlocksPanel *blocksPanel() const { return m_blocks; }
    BillPreviewWidget *preview() const { return m_preview; }

private:
    void render();
    static QCoro::Task<> save(QPointer<BillDesignerV2> self);

    QPointer<BlocksPanel> m_blocks;
    QPointer<BillPreviewWidget> m_preview;
    int m_state = -1; // what the body shows: 0 loading, 1 error, 2 template
};

} // namespace app::bill_printer
