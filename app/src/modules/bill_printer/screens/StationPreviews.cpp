/*
 * Makes two previews that follow their templates and one fixed picture. The receipt frame watches
 * billTemplateProvider and swaps its single body widget between spinner, error and receipt. The
 * kitchen preview starts from its cell's current template and gets later ones through a listener.
 * The cup label is made of plain labels and reads no provider.
 */
#include "modules/bill_printer/screens/StationPreviews.h"

#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/preview/KitchenSampleTicket.h"

#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "shared/widgets/BusyRing.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bill_printer {

using platform::state::ProviderContainer;

CashierTemplatePreview::CashierTemplatePreview(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("cashierPreview"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    // The value handed to the callback is ignored, because render() reads the provider itself and
    // so needs no argument.
    ProviderContainer::instance().watch(this, billTemplateProvider, [this](const auto &) { render(); });
}

// Checks for a template first, then for an error, and takes what is left as loading. A state that
// still gives a template therefore shows the receipt even if it carries an error too.
void CashierTemplatePreview::render() {
    const auto value = ProviderContainer::instance().read(billTemplateProvider);
    if (const BillBlockTemplate *t = value.valueOrNull()) {
        // An existing receipt preview is updated in place, so an edit in the template does not
        // rebuild the widget.
        if (m_preview) {
            m_preview->setTemplate(*t);
            return;
        }
        m_preview = new BillPreviewWidget(*t, this);
        // The spinner or error label shown until now goes once control is back in the event loop.
        // From here m_body and m_preview point to the same widget, so the deletion further down
        // also removes a receipt.
        if (m_body) m_body->deleteLater();
        m_body = m_preview;
        layout()->addWidget(m_preview);
        return;
    }
    if (m_body) m_body->deleteLater();
    if (value.hasError()) {
        auto *error = new QLabel(QStringLiteral("Lỗi tải mẫu: ") + platform::errorText(value.error()), this);
        error->setObjectName(QStringLiteral("cashierPreviewError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        m_body = error;
    } else {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        l->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, box), 0, Qt::AlignCenter);
        m_body = box;
    }
    layout()->addWidget(m_body);
}

KitchenTicketPreviewWidget *kitchenStationPreview(const QString &station, QWidget *parent) {
    const auto &cell = kitchenTemplateProviderFor(station);
    // The current template goes into the constructor, so the ticket is right before the cell first
    // changes. The listener then sets each new template on the same widget.
    auto *preview = new KitchenTicketPreviewWidget(ProviderContainer::instance().read(cell), parent);
    ProviderContainer::instance().listen(preview, cell,
                                         [preview](const KitchenTicketTemplate &t) { preview->setTemplate(t); });
    return preview;
}

QWidget *stickerMockPreview(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("stickerMock"));
    card->setFixedSize(220, 140);
    // The selector matches the object name set above and keeps the border to the card. Without it
    // the labels inside would take the border and background too.
    card->setStyleSheet(QStringLiteral("#stickerMock { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::ink)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(2);
    auto *brand = new QLabel(QStringLiteral("V E L I C O   P O S"), card);
    brand->setAlignment(Qt::AlignCenter);
    brand->setStyleSheet(QStringLiteral("font-size: 9px; font-weight: bold;"));
    col->addWidget(brand);
    col->addWidget(AppTheme::makeDivider(card));
    auto *name = new QLabel(QStringLiteral("TRÀ ĐÀO ĐÁ (Peach Tea)"), card);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    col->addWidget(name);
    auto *extras = new QLabel(QStringLiteral("+ 50% Đường, 70% Đá\n+ Topping: Thạch Đào"), card);
    extras->setStyleSheet(QStringLiteral("font-size: 10px;"));
    col->addWidget(extras);
    // The stretch takes the height left over and holds the cup number and time at the bottom edge.
    col->addStretch(1);
    auto *row = new QHBoxLayout;
    auto *cup = new QLabel(QStringLiteral("Ly: 1/3 (Mang đi)"), card);
    cup->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 10px;"));
    row->addWidget(cup);
    row->addStretch(1);
    auto *time = new QLabel(QStringLiteral("10:45 22/06/2026"), card);
    time->setStyleSheet(QStringLiteral("font-size: 9px; color: %1;").arg(AppColors::css(AppColors::mutedGrey)));
    row->addWidget(time);
    // The row was made without a parent and belongs to the column from this call on. Its labels
    // are already children of the card.
    col->addLayout(row);
    return card;
}

} // namespace app::bill_printer

#include "moc_StationPreviews.cpp"
