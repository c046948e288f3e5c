#pragma once
// The sample kitchen ticket the screens draw for a KitchenTicketTemplate, one routine in three variants:
// the printer settings' station preview (quantities as a red "x2"), the kitchen designer's preview (quantities
// in discs of size + 8) and the gallery's (discs of size + 6, its own third dish, a shorter torn edge).
// Set in Outfit (the sans fallback when it is missing), laid out in the printed tickets' boxes.
#include "modules/bill_printer/models/KitchenTicketTemplate.h"
#include "modules/bill_printer/pdf/PdfBoxes.h"

#include <QScrollArea>
#include <QStringList>

class QFrame;

namespace app::bill_printer {

class BoxView;

enum class KitchenSample { Settings, Designer, Gallery };

struct KitchenSampleDrawing {
    pdf::BoxPtr box;
    QStringList texts;      // every text drawn, top to bottom
    qreal discDiameter = 0; // the quantity discs (none in the settings' variant)
};

KitchenSampleDrawing drawKitchenSample(const KitchenTicketTemplate &templ, KitchenSample kind);
// The ticket's share of the width: "58mm" → 0.70 (0.72 in the gallery), anything else 0.88 (0.90).
double kitchenSampleShare(const QString &paperSize, KitchenSample kind);

// The ticket on a light page, centred, scrolling vertically inside the box its host gives it.
class KitchenSampleView : public QScrollArea {
    Q_OBJECT
public:
    KitchenSampleView(KitchenSample kind, KitchenTicketTemplate templ, QWidget *parent = nullptr);

    void setTemplate(KitchenTicketTemplate templ);
    const KitchenTicketTemplate &templ() const { return m_templ; }

    const QStringList &texts() const { return m_drawing.texts; }
    qreal discDiameter() const { return m_drawing.discDiameter; }
    int ticketWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTicket();

    KitchenSample m_kind;
    KitchenTicketTemplate m_templ;
    KitchenSampleDrawing m_drawing;
    QFrame *m_ticket;
    BoxView *m_view;
};

// The printer settings' preview of a kitchen station (the settings' variant).
class KitchenTicketPreviewWidget : public KitchenSampleView {
    Q_OBJECT
public:
    explicit KitchenTicketPreviewWidget(KitchenTicketTemplate templ, QWidget *parent = nullptr)
        : KitchenSampleView(KitchenSample::Settings, std::move(templ), parent) {}
};

} // namespace app::bill_printer
