/*
 * Builds the bottom sheet that stands between a tap on the kitchen button and the send itself. The
 * constructor lays out a card per line it was given and files that card's note field in `m_fields`
 * under the line id; `press` walks the same lines again to collect the notes. The sheet keeps its
 * own copy of the lines, so cart changes made while it is open do not show in it. Nothing is
 * written from here: a sheet dismissed without `press` leaves the callback uncalled.
 */
#include "modules/pos/kitchen/KitchenConfirmSheet.h"

#include "core/theme/AppColors.h"
#include "core/utils/CompactMoney.h"
#include "platform/ui/BottomSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app::pos {

using AppColors::css;

KitchenConfirmSheet::KitchenConfirmSheet(QList<CartLine> lines, Confirm confirm, QWidget *parent)
    : QFrame(parent), m_lines(std::move(lines)), m_confirm(std::move(confirm)) {
    setObjectName(QStringLiteral("kitchenConfirmSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("🔥 Xác nhận gửi bếp"), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    column->addWidget(title);
    auto *sub = new QLabel(QStringLiteral("Thêm ghi chú nếu cần rồi bấm gửi"), this);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(css(AppColors::mutedGrey)));
    column->addWidget(sub);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *list = new QVBoxLayout(inner);
    for (const CartLine &line : m_lines) {
        auto *card = new QFrame(inner);
        card->setObjectName(QStringLiteral("confirmCard"));
        // The `#confirmCard` selector limits the border to the card; without it the label and the
        // field inside would inherit the border too.
        card->setStyleSheet(QStringLiteral("#confirmCard { border: 1px solid %1; border-radius: 10px; }")
                                .arg(css(AppColors::line)));
        // The amount is cut after multiplying, not before: 1.5 at 25000 reads ×1 but formats
        // 37500.
        auto *cardColumn = new QVBoxLayout(card);
        // One pass over the markers: a name with "%1" in it stays as written.
        auto *text = new QLabel(QStringLiteral("%1  ×%2  %3")
                                    .arg(line.productName, QString::number(qint64(std::trunc(line.quantity))),
                                         _fmt(std::trunc(line.quantity * line.unitPrice))),
                                card);
        text->setObjectName(QStringLiteral("confirmCardText"));
        cardColumn->addWidget(text);
        auto *field = new QLineEdit(line.note.value_or(QString()), card);
        field->setPlaceholderText(QStringLiteral("Ghi chú bếp (vd: ít rau, không cay)"));
        cardColumn->addWidget(field);
        // Line ids must be unique in the list, since `press` finds a line's field again by its id.
        m_fields.insert(line.lineId, field);
        list->addWidget(card);
    }
    list->addStretch();
    scroll->setWidget(inner);
    // The stretch factor gives the cards the height that is left, so the general note and the
    // button stay in view below a long list.
    column->addWidget(scroll, 1);

    column->addWidget(new QLabel(QStringLiteral("Ghi chú chung cho bếp (tuỳ chọn)"), this));
    m_general = new QLineEdit(this);
    m_general->setPlaceholderText(QStringLiteral("Vd: bàn vội, khách dị ứng hành..."));
    column->addWidget(m_general);
    m_send = new QPushButton(QStringLiteral("🔥 Gửi bếp ngay"), this);
    m_send->setStyleSheet(QStringLiteral("QPushButton { min-height: 46px; background: %1; color: %2;"
                                         " border-radius: 12px; font-weight: bold; }")
                              .arg(css(AppColors::warmOrange), css(AppColors::white)));
    connect(m_send, &QPushButton::clicked, this, &KitchenConfirmSheet::press);
    column->addWidget(m_send);
}

void KitchenConfirmSheet::press() {
    // The flag is not reset: one sheet hands over its notes at most once, and a second click does
    // nothing.
    if (m_sending) return;
    m_sending = true;
    m_send->setText(QStringLiteral("Đang gửi..."));
    QHash<QString, QString> notes;
    for (const CartLine &line : m_lines) {
        // A field holding only spaces counts as no note, so clearing the text copied from the cart
        // line leaves that line out of the map.
        const QString note = m_fields.value(line.lineId)->text().trimmed();
        if (!note.isEmpty()) notes.insert(line.lineId, note);
    }
    const QString general = m_general->text().trimmed();
    const std::optional<QString> generalNote = general.isEmpty() ? std::nullopt : std::optional<QString>(general);
    // The callback is copied and the notes are already in locals, because closing may end the
    // sheet's life; nothing after `closeSheet` reads a member.
    Confirm confirm = m_confirm;
    platform::ui::closeSheet(this);
    if (confirm) confirm(generalNote, notes);
}

QStringList KitchenConfirmSheet::cardTexts() const {
    QStringList out;
    for (QLabel *l : findChildren<QLabel *>(QStringLiteral("confirmCardText"))) out << l->text();
    return out;
}

void KitchenConfirmSheet::open(QWidget *context, QList<CartLine> lines, Confirm confirm) {
    auto *sheet = new KitchenConfirmSheet(std::move(lines), std::move(confirm));
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.85;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    options.background = AppColors::color(AppColors::cream);
    platform::ui::showBottomSheet(context, sheet, options);
}

} // namespace app::pos

#include "moc_KitchenConfirmSheet.cpp"
