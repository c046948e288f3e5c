/*
 * Draws the transfer box of the checkout from two inputs, the amount set by the dialog and the
 * receipt template held in a provider. Both lead to render(), which first settles what should be
 * shown, either one notice or the code with its bank details, and only then touches the widgets. A
 * signature of the shown texts decides whether the layout is emptied and built again.
 */
#include "modules/ban/checkout/CheckoutQrBox.h"

#include "modules/ban/checkout/CheckoutLabel.h"
#include "core/services/VietQrService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "platform/state/ProviderContainer.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/NetworkImage.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace app::ban {

using platform::state::ProviderContainer;
namespace T = AppColors::tables;

CheckoutQrBox::CheckoutQrBox(QString tableName, QWidget *parent) : QFrame(parent), m_tableName(std::move(tableName)) {
    setObjectName(QStringLiteral("qrBox"));
    setStyleSheet(QStringLiteral("#qrBox { background: %1; border-radius: 12px; }").arg(AppColors::css(T::qrTint)));
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(12, 10, 12, 10);
    m_col->setSpacing(6);
    // A template change while the box is hidden draws nothing; the next setAmount reads the
    // template afresh and catches up.
    ProviderContainer::instance().watch(this, bill_printer::billTemplateProvider, [this](const auto &) {
        if (isVisible()) render();
    });
}

// Draws even while the box is hidden, and makes the first drawing, since the constructor builds
// only an empty layout.
void CheckoutQrBox::setAmount(double due) {
    m_due = due;
    render();
}

void CheckoutQrBox::render() {
    const auto value = ProviderContainer::instance().read(bill_printer::billTemplateProvider);
    QString notice;
    QString url, bank, account, name;
    if (const bill_printer::BillBlockTemplate *t = value.valueOrNull()) {
        const bill_printer::BillBlock *qr = nullptr;
        for (const bill_printer::BillBlock &b : t->blocks)
            if (b.type == bill_printer::BillBlockType::qrCode) {
                qr = &b;
                break;
            }
        // The three ways to end with a notice or a code are exclusive: no block, a block without
        // an account number, or a complete block. Only the last fills the url.
        if (!qr) {
            notice = QStringLiteral("Chưa thiết lập thông tin ngân hàng ở mục In hóa đơn. Vui lòng thiết lập để hiện mã"
                                    " QR chuyển khoản.");
        } else {
            const QString bin = qr->cfgText("bankBin", QStringLiteral("970422"));
            account = qr->cfgText("accountNo", QString());
            name = qr->cfgText("accountName", QString());
            if (account.isEmpty()) {
                notice = QStringLiteral("Chưa nhập số tài khoản ngân hàng ở mục In hóa đơn. Vui lòng thiết lập để hiện"
                                        " mã QR chuyển khoản.");
            } else {
                url = VietQrService::generateUrl(
                    {bin, account, name, m_due, m_tableName + QStringLiteral(" thanh toan")});
                const std::optional<VietQrBank> found = VietQrService::findByBin(bin);
                // A bank code that the service does not know still gets its QR code; only the
                // printed bank name falls back to a general word.
                bank = found ? found->shortName : QStringLiteral("Ngân hàng");
            }
        }
    } else if (value.hasError()) {
        notice = QStringLiteral("Lỗi: ") + value.errorText();
    } else {
        notice = QStringLiteral("Đang tải thiết lập mẫu in hóa đơn...");
    }
    // The amount counts only through the url, so while a notice is shown a new amount redraws
    // nothing. The separator keeps neighbouring fields apart, and it makes even the first
    // signature differ from the empty m_signature.
    const QString signature = QStringList{notice, url, bank, account, name}.join(QLatin1Char('\x1f'));
    if (signature == m_signature) return;
    m_signature = signature;
    // Must come after the comparison: emptying the layout for an unchanged signature would leave
    // the box blank or load the same image again.
    clearLayout(m_col);
    if (!notice.isEmpty()) {
        m_col->addWidget(checkoutLabel(notice, 13, 600, AppColors::color(AppColors::deepNavy), this, QStringLiteral("qrNotice")));
        return;
    }
    QLabel *head = checkoutLabel(QStringLiteral("QUÉT MÃ QR ĐỂ CHUYỂN KHOẢN"), 14, 900, AppColors::color(T::payTransfer), this);
    head->setAlignment(Qt::AlignCenter);
    m_col->addWidget(head);
    // The white card leaves a light margin around the code on the tinted box, which scanners need
    // to find its edges.
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("qrCard"));
    card->setStyleSheet(QStringLiteral("#qrCard { background: white; border-radius: 12px; }"));
    auto *cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(8, 8, 8, 8);
    auto *image = new NetworkImage(150, 0, [](QPainter &p, const QRectF &r) {
        p.drawPixmap(r.toRect(), AppIcons::pixmap(QStringLiteral("qr_code"), AppColors::color(AppColors::mutedGrey),
                                                  int(r.width())));
    }, card);
    image->setObjectName(QStringLiteral("qrImage"));
    image->setFixedSize(150, 150);
    image->setUrl(url);
    cardCol->addWidget(image, 0, Qt::AlignCenter);
    m_col->addWidget(card, 0, Qt::AlignHCenter);
    QLabel *bankLine = checkoutLabel(bank + QStringLiteral(" • STK: ") + account, 13, 700,
                             AppColors::color(AppColors::deepNavy), this, QStringLiteral("qrBank"));
    bankLine->setAlignment(Qt::AlignCenter);
    m_col->addWidget(bankLine);
    // Upper case is for display only; the url above carries the name as the template holds it.
    QLabel *owner = checkoutLabel(name.toUpper(), 13, 800, AppColors::color(AppColors::deepNavy), this, QStringLiteral("qrOwner"));
    owner->setAlignment(Qt::AlignCenter);
    m_col->addWidget(owner);
}

} // namespace app::ban

#include "moc_CheckoutQrBox.cpp"
