/*
 * Builds the simple widgets shown in place of previews and designer pages. The two frames each
 * hold one centred label and bind it to a template provider, so a stored change rewrites the text
 * without rebuilding the frame. The two functions return finished widgets with set texts that
 * watch nothing; the caller puts them in a layout or pushes them as a page.
 */
#include "modules/bill_printer/screens/PrintingAppBar.h"
#include "modules/bill_printer/screens/PreviewStandIns.h"

#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/providers/KitchenTemplateProviders.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/Navigator.h"
#include "shared/widgets/PlaceholderScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bill_printer {

using platform::state::ProviderContainer;

// Loading is tested first, so a reload shows the loading text even when an older value is still
// held. The value is read only in the last branch, once loading and error are ruled out.
BillPreviewStandIn::BillPreviewStandIn(QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("billPreviewStandIn"));
    setStyleSheet(QStringLiteral("#billPreviewStandIn { background: %1; border: 1px dashed %2; border-radius: 8px; }")
                      .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *col = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("billPreviewText"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    col->addWidget(m_label);
    // The label must exist before this call, because the callback writes to it.
    ProviderContainer::instance().watch(this, billTemplateProvider, [this](const auto &value) {
        if (value.isLoading()) {
            m_label->setText(QStringLiteral("Đang tải mẫu hoá đơn..."));
        } else if (value.hasError()) {
            m_label->setText(QStringLiteral("Lỗi tải mẫu: ") + platform::errorText(value.error()));
        } else {
            const BillBlockTemplate &t = value.value();
            m_label->setText(QStringLiteral("Xem trước hoá đơn — đang xây dựng\nKhổ giấy %1 • %2 khối đang bật")
                                 .arg(t.paperSize)
                                 .arg(t.enabledCount()));
        }
    });
}

// Gives the text as it stands on the label now, which is one of the three the watcher writes.
QString BillPreviewStandIn::text() const { return m_label->text(); }

// The station is resolved to its provider once, here; showing another station takes a new widget.
KitchenTicketPreviewStandIn::KitchenTicketPreviewStandIn(const QString &station, QWidget *parent) : QFrame(parent) {
    setObjectName(QStringLiteral("kitchenPreviewStandIn"));
    setStyleSheet(
        QStringLiteral("#kitchenPreviewStandIn { background: %1; border: 1px dashed %2; border-radius: 8px; }")
            .arg(AppColors::css(AppColors::white), AppColors::css(AppColors::line)));
    auto *col = new QVBoxLayout(this);
    auto *label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    col->addWidget(label);
    // This provider hands over the template itself, so there is no loading or error case as in the
    // receipt frame. The callback holds only the label, which is a child of the frame the
    // subscription is tied to and so lives as long.
    ProviderContainer::instance().watch(
        this, kitchenTemplateProviderFor(station), [label](const KitchenTicketTemplate &t) {
            label->setText(
                QStringLiteral("Xem trước phiếu bếp — đang xây dựng\n%1 • khổ %2").arg(t.headerText, t.paperSize));
        });
}

// The 220 × 140 size is fixed, and the margins leave at most 200 × 124 for the texts, so longer
// sample texts would need smaller fonts.
QWidget *stickerMockPreview(QWidget *parent) {
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("stickerMock"));
    card->setFixedSize(220, 140);
    // The rule goes by object name because QLabel is itself a QFrame: a selector on the type would
    // draw the border around each text too.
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
    // Takes up the spare height, so the row with the cup number and the time stays at the bottom
    // edge.
    col->addStretch(1);
    auto *row = new QHBoxLayout;
    auto *cup = new QLabel(QStringLiteral("Ly: 1/3 (Mang đi)"), card);
    cup->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 10px;"));
    row->addWidget(cup);
    row->addStretch(1);
    auto *time = new QLabel(QStringLiteral("10:45 22/06/2026"), card);
    time->setStyleSheet(QStringLiteral("font-size: 9px; color: %1;").arg(AppColors::css(AppColors::mutedGrey)));
    row->addWidget(time);
    col->addLayout(row);
    return card;
}

// The page has no parent; whoever receives it becomes its owner. The bar keeps its own height and
// the placeholder takes the rest.
QWidget *designerStandInPage(const QString &title) {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("designerStandIn"));
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(printingAppBar(page, title));
    col->addWidget(new PlaceholderScreen(title, page), 1);
    return page;
}

} // namespace app::bill_printer
