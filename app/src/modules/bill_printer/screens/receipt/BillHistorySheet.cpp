/*
 * Lists one store's saved bill designs as cards, with at most one opened to show a preview and the
 * delete and restore buttons. The list area is redrawn whole by render() from three fields:
 * m_loaded, m_list and m_expanded; handlers change a field and then redraw. Loading, deleting and
 * restoring are coroutines that hold the sheet through a QPointer and test it after each wait,
 * since the user can close the sheet meanwhile. Deleting reloads the list, while a successful
 * restore closes the sheet.
 */
#include "modules/bill_printer/screens/receipt/BillHistorySheet.h"

#include "modules/bill_printer/history/BillTemplateHistoryService.h"
#include "modules/bill_printer/preview/BillPreviewWidget.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"

#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tap.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;
using platform::state::ProviderContainer;
namespace P = AppColors::printing;

namespace {

// Builds a rounded tag from one colour: the text takes it in full, the background at 0.12 opacity.
QLabel *chip(const QString &text, QRgb color, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 11px; font-weight: bold; border-radius: 8px;"
                                    " padding: 2px 8px;")
                         .arg(AppColors::css(color, 0.12), css(color)));
    return l;
}

} // namespace

QCoro::Task<> showBillHistorySheet(QWidget *context) {
    // The store id is read once, on opening. The sheet keeps it, so its loads and deletes stay
    // with that store even if the bill cell moves to another.
    auto *sheet = new BillHistorySheet(bill().storeId());
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.85;
    options.minHeightFactor = 0.5;
    options.maxHeightFactor = 0.95;
    options.background = AppColors::color(P::page);
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

// Lays out the fixed parts (drag handle, header, hint) and an empty list layout below them. Only
// that inner layout is cleared on a redraw, so the header and its close button survive every
// reload.
BillHistorySheet::BillHistorySheet(std::optional<QString> store, QWidget *parent)
    : QWidget(parent), m_store(std::move(store)) {
    setObjectName(QStringLiteral("billHistorySheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 0, 16, 16);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this));
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("history"), AppColors::color(AppColors::deepNavy), 22));
    header->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Lịch Sử Thiết Kế"), this);
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(css(AppColors::deepNavy)));
    header->addWidget(title, 1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("historyClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::deepNavy)));
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
    close->setFixedWidth(36);
    connect(close, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(close);
    header->addWidget(close);
    col->addLayout(header);
    auto *hint = new QLabel(QStringLiteral("Bấm vào bản để xem trước • Chọn \"Khôi phục\" để dùng lại"), this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(AppColors::mutedGrey)));
    col->addWidget(hint);
    m_listLayout = new QVBoxLayout;
    m_listLayout->setSpacing(10);
    col->addLayout(m_listLayout);
    col->addStretch(1);
    // Comes last because it draws at once and needs m_listLayout to exist.
    reload();
}

// Shows the busy ring first, then starts the load without waiting for it. m_expanded is left
// alone, so a card that was open opens again if its id is still in the new list.
void BillHistorySheet::reload() {
    m_loaded = false;
    render();
    load(this);
}

// Numbers each load so that only the latest may fill the list. If load 1 is still waiting when a
// delete starts load 2, m_loads is 2; when load 1 returns, its run of 1 no longer matches and its
// older list is dropped.
QCoro::Task<> BillHistorySheet::load(QPointer<BillHistorySheet> self) {
    const quint64 run = ++self->m_loads;
    QList<BillTemplateSnapshot> list = co_await BillTemplateHistoryService::load(self->m_store);
    // The null test must stand first, as the comparison reads the sheet itself.
    if (!self || run != self->m_loads) co_return;
    self->m_list = std::move(list);
    self->m_loaded = true;
    self->render();
}

// Empties the list area and fills it again from the fields, so it can be called after any change.
// Loading is tested before emptiness; otherwise "Chưa có lịch sử" would show while the first load
// is still running.
void BillHistorySheet::render() {
    clearLayout(m_listLayout);
    if (!m_loaded) {
        m_listLayout->addWidget(new BusyRing(AppColors::color(AppColors::navy), 28, this), 0, Qt::AlignCenter);
        return;
    }
    if (m_list.isEmpty()) {
        // The icon and texts sit in one widget, so the list layout holds a single item to clear.
        auto *empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("historyEmpty"));
        auto *col = new QVBoxLayout(empty);
        col->setContentsMargins(0, 40, 0, 40);
        auto *icon = new QLabel(empty);
        icon->setPixmap(AppIcons::pixmap(QStringLiteral("history"), AppColors::color(AppColors::lightGrey), 64));
        col->addWidget(icon, 0, Qt::AlignCenter);
        auto *title = new QLabel(QStringLiteral("Chưa có lịch sử"), empty);
        title->setStyleSheet(
            QStringLiteral("color: %1; font-size: 16px; font-weight: bold;").arg(css(AppColors::deepNavy)));
        col->addWidget(title, 0, Qt::AlignCenter);
        auto *text = new QLabel(QStringLiteral("Bấm \"Lưu\" trong Thiết Kế Hoá Đơn để tạo bản lưu đầu tiên"), empty);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(css(AppColors::mutedGrey)));
        col->addWidget(text);
        m_listLayout->addWidget(empty);
        return;
    }
    // std::as_const keeps the loop from detaching, and so copying, the shared QList. Cards follow
    // the order in which the service returned the entries.
    for (const BillTemplateSnapshot &s : std::as_const(m_list)) m_listLayout->addWidget(card(s));
}

// Builds one entry's card: a head that is always there and can be tapped, and below it the preview
// and buttons if the entry is the open one. The card keeps no state of its own; opening or closing
// it means setting m_expanded and building all cards anew.
QWidget *BillHistorySheet::card(const BillTemplateSnapshot &s) {
    const bool open = s.id == m_expanded;
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("historyCard"));
    card->setProperty("snapshotId", s.id);
    card->setProperty("expanded", open);
    // The #historyCard selector limits the border and background to the card; a plain QFrame rule
    // would also reach the head and the labels, since QLabel is a QFrame.
    card->setStyleSheet(QStringLiteral("#historyCard { background: white; border-radius: 12px; border: %1; }")
                            .arg(open ? QStringLiteral("1.5px solid ") + css(AppColors::deepNavy)
                                      : QStringLiteral("1px solid ") + css(P::cardEdge)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(8);

    auto *head = new QFrame(card);
    head->setObjectName(QStringLiteral("historyCardHead"));
    head->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    auto *doc = new QLabel(head);
    doc->setPixmap(AppIcons::pixmap(QStringLiteral("description"), AppColors::color(AppColors::deepNavy), 22));
    row->addWidget(doc);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *label = new QLabel(s.label, head);
    label->setObjectName(QStringLiteral("historyLabel"));
    label->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(css(AppColors::deepNavy)));
    texts->addWidget(label);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(chip(s.paperSize.toUpper(), P::locked, head));
    QLabel *count = chip(QString::number(s.blockCount) + QStringLiteral(" blocks"), AppColors::neutralGrey, head);
    count->setObjectName(QStringLiteral("historyBlockCount"));
    chips->addWidget(count);
    chips->addStretch(1);
    texts->addLayout(chips);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(head);
    // One icon serves both states: turned 180 degrees it points up on the open card.
    arrow->setPixmap(AppIcons::pixmap(QStringLiteral("expand_more"), AppColors::color(AppColors::neutralGrey), 22)
                         .transformed(QTransform().rotate(open ? 180 : 0)));
    row->addWidget(arrow);
    // The handlers outlive this call, and s refers to an entry of m_list that a reload replaces,
    // so they capture a copy of the id.
    const QString id = s.id;
    // A tap on the open card closes it, a tap on another moves the opening there: with "a" open,
    // tapping "a" clears m_expanded, while tapping "b" sets it to "b" and so closes "a".
    platform::ui::Tap::on(head, [this, id] {
        m_expanded = m_expanded == id ? QString() : id;
        render();
    });
    col->addWidget(head);

    // The preview is built for the open card alone, so a long history costs one preview and not
    // one per entry.
    if (open) {
        col->addWidget(AppTheme::makeDivider(card));
        auto *preview = new BillPreviewWidget(s.templ, card);
        preview->setFixedHeight(340);
        col->addWidget(preview);
        auto *actions = new QHBoxLayout;
        auto *remove = new QPushButton(AppIcons::icon(QStringLiteral("delete"), AppColors::color(AppColors::red)),
                                       QStringLiteral("Xoá"), card);
        remove->setObjectName(QStringLiteral("historyDelete"));
        AppTheme::setRole(remove, AppTheme::Role::OutlinedButton);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(css(AppColors::red)));
        actions->addWidget(remove);
        auto *restoreButton = new QPushButton(AppIcons::icon(QStringLiteral("refresh"), Qt::white),
                                              QStringLiteral("Khôi phục mẫu này"), card);
        restoreButton->setObjectName(QStringLiteral("historyRestore"));
        restoreButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                                    " border-radius: 8px; min-height: 36px; }")
                                         .arg(css(AppColors::deepNavy)));
        actions->addWidget(restoreButton, 1);
        col->addLayout(actions);
        // The class name is needed here because the local button called remove hides the method.
        connect(remove, &QPushButton::clicked, this, [this, id] { BillHistorySheet::remove(this, id); });
        // Copied whole for the same reason as the id: the restore must not depend on m_list still
        // holding this entry.
        const BillTemplateSnapshot snapshot = s;
        connect(restoreButton, &QPushButton::clicked, this, [this, snapshot] { restore(this, snapshot); });
    }
    return card;
}

// Takes the id by value, so it lives in the coroutine's frame during the wait.
QCoro::Task<> BillHistorySheet::remove(QPointer<BillHistorySheet> self, QString id) {
    co_await BillTemplateHistoryService::delete_(id, self->m_store);
    if (!self) co_return;
    // Forgets the open card only if it is the deleted one; if the user opened another card during
    // the wait, that one stays open through the reload.
    if (self->m_expanded == id) self->m_expanded.clear();
    self->reload();
}

// Asks first, then puts the chosen design into the bill cell through its notifier. The sheet may
// disappear during either wait, so it is tested after both. The snapshot is a copy of its own, and
// its label serves the question and the success message.
QCoro::Task<> BillHistorySheet::restore(QPointer<BillHistorySheet> self, BillTemplateSnapshot snapshot) {
    platform::ui::ConfirmOptions options;
    options.actionColor = AppColors::color(AppColors::deepNavy);
    const bool yes = co_await platform::ui::confirm(
        self, QStringLiteral("Khôi phục bản lưu?"),
        QStringLiteral("Thiết kế hiện tại sẽ bị thay thế bằng \"%1\".\nBản hiện tại sẽ tự lưu vào lịch sử trước.")
            .arg(snapshot.label),
        QStringLiteral("Khôi phục"), options);
    if (!yes || !self) co_return;
    // Fetched while the sheet still exists: the success message comes after the sheet is closed
    // and needs a widget that stays. It is a QPointer because the window may go too.
    QPointer<QWidget> window = self->window();
    SaveOutcome outcome;
    QString error;
    try {
        outcome = co_await bill().replaceRecording(snapshot.templ, QStringLiteral("Trước khôi phục "));
    } catch (...) {
        error = platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    // On failure the sheet stays open with the error shown, so the user can try again or pick
    // another entry.
    if (!error.isEmpty()) {
        showSaveError(self, error);
        co_return;
    }
    // The sheet is closed before the message, which is therefore shown on the window and not on
    // the sheet.
    platform::ui::closeSheet(self);
    if (window)
        showSaveOutcome(window, outcome, QStringLiteral("✅ Đã khôi phục \"%1\"").arg(snapshot.label), AppColors::navy);
}

} // namespace app::bill_printer

#include "moc_BillHistorySheet.cpp"
