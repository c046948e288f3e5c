#include "modules/ban/screens/session/TableSessionSheet.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppEmoji.h"
#include "core/theme/AppIcons.h"
#include "core/utils/MoneyText.h"
#include "modules/ban/checkout/TableCheckoutFlow.h"
#include "modules/ban/kitchen_send/KitchenRoundSender.h"
#include "modules/ban/kitchen_send/SendKitchenButton.h"
#include "modules/ban/providers/BanProviders.h"
#include "modules/ban/screens/session/AddItemsSheet.h"
#include "modules/ban/screens/BusyVeil.h"
#include "modules/ban/screens/RefusalText.h"
#include "modules/ban/screens/voids/SessionVoids.h"
#include "platform/errors/AppError.h"
#include "platform/state/State.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/PressKind.h"
#include "platform/ui/Snack.h"
#include "platform/ui/WrittenText.h"
#include "shared/widgets/CentredStates.h"
#include "shared/widgets/ChipStrip.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/KeyedRows.h"
#include "shared/widgets/ReflowBox.h"
#include "shared/widgets/Restyle.h"
#include "shared/widgets/ScrollAnchor.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace app::ban {

using platform::state::AsyncValue;
using platform::state::ProviderContainer;

namespace {

// A line's note field with its quick notes beside it where the card is wide enough for both (the field wide enough
// for its hint, the quick notes for a few chips, scrolling sideways), else under it: a wide line stays low. Placed
// by hand: its height follows its width.
class NoteLine : public QWidget {
public:
    NoteLine(QLineEdit *field, ChipStrip *chips, QWidget *parent) : QWidget(parent), m_field(field), m_chips(chips) {
        setObjectName(QStringLiteral("rowNoteLine"));
        field->setParent(this);
        chips->setParent(this);
        // The quick notes' bar came or went (their height changed): the line measures again.
        connect(chips->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
            updateGeometry();
            place();
        });
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int field = m_field->sizeHint().height(), chips = m_chips->sizeHint().height();
        return beside(width) ? std::max(field, chips) : field + kBelow + chips;
    }
    QSize sizeHint() const override { return {fieldWidth() + kGap + kChipsMin, heightForWidth(width())}; }
    // At its lowest beside the field (the height for a width comes from heightForWidth).
    QSize minimumSizeHint() const override { return {0, heightForWidth(QWIDGETSIZE_MAX)}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    static constexpr int kGap = 8;   // beside the field
    static constexpr int kBelow = 4; // under it
    static constexpr int kChipsMin = 220; // a few quick notes beside the field
    // The field's hint whole, with its icon and padding.
    int fieldWidth() const { return m_field->fontMetrics().horizontalAdvance(m_field->placeholderText()) + 64; }
    bool beside(int width) const { return width >= fieldWidth() + kGap + kChipsMin; }
    void place() {
        const int w = width(), h = height();
        const int field = m_field->sizeHint().height(), chips = m_chips->sizeHint().height();
        if (beside(w)) {
            const int fw = fieldWidth();
            m_field->setGeometry(0, (h - field) / 2, fw, field);
            m_chips->setGeometry(fw + kGap, (h - chips) / 2, w - fw - kGap, chips);
        } else {
            m_field->setGeometry(0, 0, w, field);
            m_chips->setGeometry(0, field + kBelow, w, chips);
        }
    }

    QLineEdit *m_field;
    ChipStrip *m_chips;
};

QToolButton *smallButton(const QString &icon, QRgb color, const QString &objectName, QWidget *parent) {
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(AppIcons::icon(icon, AppColors::color(color), 18));
    b->setFixedSize(30, 30);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(AppColors::css(AppColors::tables::softFace), AppColors::css(AppColors::tables::cardLine)));
    return b;
}

QString rowSignature(const QList<ShownRow> &rows) {
    QStringList parts;
    for (const ShownRow &r : rows)
        parts << r.storedIds.join(QLatin1Char(',')) << QString::number(r.item.quantity) << r.item.kitchenStatus
              << r.item.note.value_or(QString()) << r.item.addedBy.value_or(QString()) << r.item.productName
              << QString::number(r.item.unitPrice, 'f', 2) << r.item.modifiersJson.value_or(QString());
    return parts.join(QLatin1Char('\x1f'));
}

// What a row's widgets are made of: a row whose shape changed is built again, any other is changed in place.
QString rowShape(const ShownRow &row) {
    const BanSessionItemModel &item = row.item;
    return QStringList{item.kitchenStatus, item.modifiersJson.value_or(QString()),
                       item.quantity > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                       item.isSent() ? item.note.value_or(QString()).trimmed() : QString()}
        .join(QLatin1Char('\x1f'));
}

} // namespace

std::function<QCoro::Task<>(QWidget *, BanSessionModel)> &TableSessionSheet::addItemsStep() {
    static std::function<QCoro::Task<>(QWidget *, BanSessionModel)> step;
    return step;
}

QCoro::Task<> TableSessionSheet::open(QWidget *context, BanTableModel table, BanSessionModel session, BanZoneModel zone,
                                      bool addAtStart) {
    auto *sheet = new TableSessionSheet(table, session, zone);
    QPointer<TableSessionSheet> guard(sheet);
    if (addAtStart)
        QTimer::singleShot(0, sheet, [guard] {
            if (guard) guard->addItems();
        });
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.enableDrag = false;
    options.heightFactor = 0.85;
    co_await platform::ui::showBottomSheet(context, sheet, options);
}

TableSessionSheet::TableSessionSheet(BanTableModel table, BanSessionModel session, BanZoneModel zone, QWidget *parent)
    : QFrame(parent), m_table(std::move(table)), m_session(std::move(session)), m_zone(std::move(zone)) {
    setObjectName(QStringLiteral("tableSessionSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    // The table's name wraps rather than cut; "Chuyển" and "Huỷ bàn" move below it first in a narrow window.
    auto *header = new ReflowBox(this, 8, 4);
    m_header = header;
    header->setObjectName(QStringLiteral("sessionHeader"));
    header->setContentsMargins(16, 0, 16, 0);
    QLabel *chip = text(m_table.name, 15, 800, QStringLiteral("white"), header);
    chip->setObjectName(QStringLiteral("sessionTableChip"));
    chip->setProperty("identifies", true);
    chip->setWordWrap(true);
    chip->setStyleSheet(chip->styleSheet() + QStringLiteral(" background: %1; border-radius: 12px; padding: 4px 12px;")
                                                 .arg(AppColors::css(argb(m_zone.colorValue))));
    QLabel *guests = text(QString::number(m_session.guestCount) + QStringLiteral(" khách"), 13, 500,
                          AppColors::css(AppColors::mutedGrey), header);
    guests->setObjectName(QStringLiteral("sessionGuests"));
    auto action = [header](const QString &label, const QString &icon, QRgb color, const QString &name) {
        auto *b = platform::ui::writtenButton(label, header);
        b->setIcon(AppIcons::icon(icon, AppColors::color(color), 18));
        b->setObjectName(name);
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                        " font-weight: 700; min-height: 32px; padding: 4px 8px; }")
                             .arg(AppColors::css(color)));
        return b;
    };
    QPushButton *transferAction = action(QStringLiteral("Chuyển"), QStringLiteral("swap_horiz"),
                                         AppColors::tables::cooking, QStringLiteral("sessionTransfer"));
    connect(transferAction, &QPushButton::clicked, this, [this] { transfer(); });
    QPushButton *cancelAction = action(QStringLiteral("Huỷ bàn"), QStringLiteral("cancel"), AppColors::tables::occupied,
                                       QStringLiteral("sessionCancel"));
    connect(cancelAction, &QPushButton::clicked, this, [this] { cancelTable(); });
    {
        using Cell = ReflowBox::Cell;
        const Cell name{{chip}, 0, Qt::AlignVCenter};
        const Cell count{{guests}, 0, Qt::AlignVCenter};
        const Cell gap{{}, 1};
        const Cell actions[] = {Cell{{transferAction}}, Cell{{cancelAction}}};
        header->setArrangements({
            {{name, count, gap, actions[0], actions[1]}},
            {{name, count, gap}, {gap, actions[0], actions[1]}},
            // A name wider than the window: on its own line, wrapped.
            {{Cell{{chip}, 1}}, {count, gap, actions[0], actions[1]}},
        });
    }
    col->addWidget(header);
    m_rule = new QFrame(this);
    m_rule->setObjectName(QStringLiteral("sessionRule"));
    m_rule->setFixedHeight(1);
    m_rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::css(AppColors::tables::cardLine)));
    col->addWidget(m_rule);

    auto *scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the room the sheet's fixed height leaves under the header and above the footer, whatever they
    // would like: the sheet itself never scrolls (its footer's actions stay in view).
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    styleListScrollBar(scroll->verticalScrollBar());
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("sessionContent"));
    m_contentCol = new QVBoxLayout(content);
    m_contentCol->setContentsMargins(16, 8, 16, 8);
    m_contentCol->setSpacing(10);
    // Room for the row in view to keep its place when the rows above it shrink by more than the list is scrolled
    // (lines sent to the kitchen lose their note fields), or rows below it go while the list is at its end.
    m_contentCol->addWidget(new ScrollSlack(ScrollSlack::Edge::Above, content));
    m_stateBox = new QVBoxLayout;
    m_stateBox->setSpacing(10);
    m_contentCol->addLayout(m_stateBox);
    m_rowsHost = new QWidget(content);
    m_rowsHost->setObjectName(QStringLiteral("sessionRows"));
    auto *rows = new QVBoxLayout(m_rowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    m_list = std::make_unique<KeyedRows>(rows);
    m_rowsHost->hide();
    m_contentCol->addWidget(m_rowsHost);
    m_contentCol->addWidget(new ScrollSlack(ScrollSlack::Edge::Below, content));

    // The total and the actions stand under the rows, in view however many rows scroll above them.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("sessionFooter"));
    auto *foot = new QVBoxLayout(m_footer);
    foot->setContentsMargins(16, 8, 16, 12);
    foot->setSpacing(0);
    m_actions = new ReflowBox(m_footer, 10, 8);
    QLabel *totalTitle =
        text(QStringLiteral("TỔNG CỘNG"), 15, 800, AppColors::css(AppColors::deepNavy), m_actions);
    m_totalLabel = text(fmtVnd(0), 20, 900, AppColors::css(AppColors::warmOrange), m_actions);
    m_totalLabel->setObjectName(QStringLiteral("sessionTotal"));
    auto *add = new QPushButton(AppIcons::icon(QStringLiteral("add"), AppColors::color(AppColors::deepNavy), 20),
                                QStringLiteral("Thêm món"), m_actions);
    add->setObjectName(QStringLiteral("sessionAddItems"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1.5px solid %1;"
                                      " border-radius: 12px; min-height: 48px; padding: 0 16px; font-size: 15px;"
                                      " font-weight: 700; }")
                           .arg(AppColors::css(AppColors::deepNavy)));
    connect(add, &QPushButton::clicked, this, [this] { addItems(); });
    const KitchenSendContext context{m_session.id, m_table.name, m_zone.name};
    QPointer<TableSessionSheet> self(this);
    m_send = new SendKitchenButton(
        0,
        [self, context]() -> QCoro::Task<> {
            if (!self) return KitchenRoundSender::sendToKitchen(nullptr, context, {}, {});
            return KitchenRoundSender::sendToKitchen(QPointer<QWidget>(self.data()), context, self->m_items,
                                                     self->m_noteTexts);
        },
        m_actions);
    m_pay = new QPushButton(QStringLiteral("Thanh toán"), m_actions);
    m_pay->setObjectName(QStringLiteral("sessionPay"));
    const QColor zoneFace = argb(m_zone.colorValue);
    m_pay->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                        " min-height: 52px; padding: 0 16px; font-size: 16px; font-weight: 800; }"
                                        " QPushButton:disabled { background: %2; }")
                             .arg(AppColors::css(zoneFace), AppColors::css(AppColors::deepNavy, 0.2)));
    m_checkout = new TableCheckoutFlow(this, m_table, m_session, m_zone);
    connect(m_pay, &QPushButton::clicked, this, [this] { m_checkout->openCheckout(m_rows, m_total); });
    // As tall as the kitchen send beside them (its second line "Module Bếp đang tắt" makes it taller).
    for (QPushButton *b : {add, m_pay}) b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    {
        // The total stays whole: in a narrow window it goes below "TỔNG CỘNG". A tall sheet puts "Thanh toán" on a
        // row of its own, under "Thêm món" and the kitchen send; a low one puts the three side by side, beside the
        // total where the width allows.
        using Cell = ReflowBox::Cell;
        const Cell title{{totalTitle}, 1, Qt::AlignVCenter};
        const Cell total{{m_totalLabel}, 0, Qt::AlignVCenter};
        const Cell gap{{}, 1};
        const Cell addCell{{add}, 1}, sendCell{{m_send}, 1}, payCell{{m_pay}, 1};
        m_tallFooter = {
            {{title, total}, {addCell, sendCell}, {payCell}},
            {{title}, {gap, total}, {addCell, sendCell}, {payCell}},
        };
        m_lowFooter = {
            {{Cell{{totalTitle, m_totalLabel}, 0, Qt::AlignLeft | Qt::AlignVCenter}, addCell, sendCell, payCell}},
            {{title, total}, {addCell, sendCell, payCell}},
            {{title}, {gap, total}, {addCell, sendCell, payCell}},
            {{title}, {gap, total}, {addCell, sendCell}, {payCell}},
        };
        m_actions->setArrangements(m_tallFooter);
    }
    foot->addWidget(m_actions);
    m_contentCol->addStretch(1);
    scroll->setWidget(content);
    col->addWidget(scroll, 1);
    col->addWidget(m_footer);

    m_veil = new BusyVeil(QStringLiteral("Đang huỷ bàn..."), this);
    platform::ui::Navigator::setBackGuard(this, [this] { return !m_cancelling; });

    ProviderContainer::instance().watch(this, sessionItemsProvider(m_session.id),
                                        [this](const AsyncValue<QList<BanSessionItemModel>> &items) {
                                            render(items.valueOrNull(), items.hasValue() ? nullptr : items.error());
                                        });
}

QString TableSessionSheet::totalText() const { return m_totalLabel->text(); }

void TableSessionSheet::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    setLow(height() < kLowSheet);
}

// A low sheet keeps its room for the lines: the header scrolls with them, and the footer's buttons stand side by
// side.
void TableSessionSheet::setLow(bool low) {
    if (low == m_low) return;
    m_low = low;
    auto *col = static_cast<QVBoxLayout *>(layout());
    for (QWidget *part : {static_cast<QWidget *>(m_header), m_rule}) {
        col->removeWidget(part);
        m_contentCol->removeWidget(part);
    }
    // Each layout takes the widgets into its own widget.
    if (low) {
        m_header->setContentsMargins(0, 0, 0, 0);
        m_contentCol->insertWidget(0, m_rule);
        m_contentCol->insertWidget(0, m_header);
    } else {
        m_header->setContentsMargins(16, 0, 16, 0);
        col->insertWidget(1, m_header);
        col->insertWidget(2, m_rule);
    }
    m_header->show();
    m_rule->show();
    m_actions->setArrangements(low ? m_lowFooter : m_tallFooter);
}

QLineEdit *TableSessionSheet::noteField(const QString &rowId) const { return m_noteFields.value(rowId).data(); }

TableSessionSheet::~TableSessionSheet() = default;

const ShownRow *TableSessionSheet::shownRow(const QString &rowId) const {
    for (const ShownRow &row : m_rows)
        if (row.storedIds.first() == rowId) return &row;
    return nullptr;
}

// The progress or the error in place of the rows (null: the rows or the empty state show).
void TableSessionSheet::showState(QWidget *state) {
    if (m_state) {
        m_stateBox->removeWidget(m_state);
        discardWidget(m_state);
    }
    m_state = state;
    if (state) m_stateBox->addWidget(state);
}

void TableSessionSheet::render(const QList<BanSessionItemModel> *items, std::exception_ptr error) {
    if (!items) {
        // A read again (after a write, another device's change or the poll) keeps what was read last in place.
        if (!error && !m_signature.isEmpty()) return;
        const QString message = error ? QStringLiteral("Lỗi: ") + platform::errorText(error) : QString();
        const QString signature = error ? QStringLiteral("failed: ") + message : QStringLiteral("loading");
        if (signature == m_signature) return;
        m_signature = signature;
        m_rowsHost->hide();
        m_emptyShown = false;
        if (error) {
            QLabel *failure = centredText(QStringLiteral("sessionError"), QString(), this);
            platform::ui::setWritten(failure, message); // as the back end wrote it
            showState(failure);
        } else {
            showState(centredProgress(this));
        }
        m_footer->hide();
        return;
    }
    m_items = *items;
    reportOvertakenNotes();
    m_rows = shownRows(m_items);
    m_total = rowsTotal(m_rows);
    qInfo().noquote() << "[UI DEBUG] TableSessionSheet received items length: " + QString::number(m_items.size());
    qInfo().noquote() << "[UI DEBUG] TableSessionSheet activeItems length: " + QString::number(m_rows.size());
    m_totalLabel->setText(fmtVnd(m_total));
    m_pay->setEnabled(m_total > 0);
    m_send->setUnsentCount(KitchenRoundSender::unsentCount(m_items));
    m_footer->show();

    const QString signature = (m_items.isEmpty() ? QStringLiteral("empty") : rowSignature(m_rows));
    if (signature == m_signature) return;
    const bool wasEmpty = m_emptyShown;
    m_signature = signature;
    ScrollAnchor keep(m_scroll); // the row in view keeps its place
    m_emptyShown = m_items.isEmpty();
    if (m_emptyShown) {
        m_list->setRows({}, {});
        m_noteFields.clear();
        m_rowsHost->hide();
        if (wasEmpty) return;
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("sessionEmpty"));
        auto *c = new QVBoxLayout(card);
        c->setSpacing(8);
        auto *plate = new QLabel(card);
        plate->setAlignment(Qt::AlignCenter);
        plate->setPixmap(AppEmoji::pixmap(QStringLiteral("🍽️"), 56));
        c->addWidget(plate);
        QLabel *title =
            text(QStringLiteral("Chưa có món nào được chọn"), 17, 800, AppColors::css(AppColors::deepNavy), card);
        title->setAlignment(Qt::AlignCenter);
        c->addWidget(title);
        QLabel *body = text(QStringLiteral("Bấm Gọi món bên dưới để thêm món ăn và thức uống thơm ngon cho khách nhé!"),
                            13, 400, AppColors::css(AppColors::mutedGrey), card);
        body->setWordWrap(true);
        body->setAlignment(Qt::AlignCenter);
        c->addWidget(body);
        auto *order = new QPushButton(QStringLiteral("Gọi món ngay"), card);
        order->setObjectName(QStringLiteral("sessionOrderNow"));
        connect(order, &QPushButton::clicked, this, [this] { addItems(); });
        c->addWidget(order);
        showState(card);
        return;
    }
    showState(nullptr);
    QStringList keys;
    for (const ShownRow &row : std::as_const(m_rows)) keys << row.storedIds.first();
    // A row keeps its widgets (a note field its focus and its cursor) unless it turned into another kind of row.
    m_list->setRows(
        keys, [this](int i) { return buildRow(m_rows.at(i)); },
        [this](QWidget *card, int i) { return updateRow(card, m_rows.at(i)); });
    m_noteFields.clear();
    for (QWidget *card : m_list->rows())
        if (auto *field = card->findChild<QLineEdit *>(QStringLiteral("rowNote")))
            m_noteFields.insert(card->property("rowId").toString(), field);
    m_rowsHost->show();
}

// Lines that went to the kitchen (from another device) while a note was typed for them here: the typed note did
// not go with them and the line is read-only now. Said once, in the back end's words; the typed text is dropped.
void TableSessionSheet::reportOvertakenNotes() {
    bool lost = false;
    for (const BanSessionItemModel &item : m_items) {
        if (!item.isSent() || !m_noteTexts.contains(item.id)) continue;
        const QString typed = m_noteTexts.take(item.id).trimmed();
        const QString saved = m_savedNotes.take(item.id).trimmed();
        m_queuedNotes.remove(item.id);
        m_editedNotes.remove(item.id);
        m_overtakenNotes.insert(item.id); // the field's last save, as it leaves, is not sent
        // Typed and not saved, and not what the kitchen got (this device's own send saves the typed notes first).
        // A write on its way answers for itself; a refused one has said so.
        const bool refused = m_refusedNotes.remove(item.id);
        const bool unsaved = typed != saved && typed != item.note.value_or(QString()).trimmed();
        if (unsaved && !refused && !m_pendingNotes.contains(item.id)) lost = true;
    }
    if (lost)
        showError(QStringLiteral("Món đã gửi bếp: không sửa được ghi chú."), platform::ui::SnackDuration::Standard);
}

QWidget *TableSessionSheet::buildRow(const ShownRow &row) {
    const BanSessionItemModel &item = row.item;
    const bool sent = item.isSent();
    const QString rowId = row.storedIds.first();
    auto *card = new QFrame(m_rowsHost);
    card->setObjectName(QStringLiteral("sessionRow"));
    card->setProperty("rowId", rowId);
    card->setProperty("shape", rowShape(row));
    card->setStyleSheet(QStringLiteral("#sessionRow { background: white; border: %1px solid %2; border-radius: 12px; }")
                            .arg(sent ? QStringLiteral("1") : QStringLiteral("1.5"),
                                 sent ? AppColors::css(AppColors::tables::cardLine, 0.6)
                                      : AppColors::css(AppColors::tables::cardLine)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(4);
    // The name wraps; in a narrow card the quantity, the amount and the buttons move below it rather than cut it.
    auto *line = new ReflowBox(card, 8, 4);
    line->setObjectName(QStringLiteral("rowLine"));
    const StatusLabel status = statusLabel(item.kitchenStatus);
    auto *badge = new QLabel(line);
    badge->setObjectName(QStringLiteral("rowStatus"));
    badge->setText(status.text);
    badge->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;"
                       " font-size: 11px; font-weight: 700;")
            .arg(AppColors::css(status.color), AppColors::css(AppColors::translucent(status.color, 30))));
    QLabel *name = text(QString(), 14, 700, AppColors::css(AppColors::deepNavy), line);
    name->setObjectName(QStringLiteral("rowName"));
    name->setWordWrap(true);
    QLabel *unitPrice = text(QString(), 12, 400, AppColors::css(AppColors::mutedGrey), line);
    unitPrice->setObjectName(QStringLiteral("rowUnitPrice"));
    // The buttons act on the row as last read (found by its key when pressed).
    const auto act = [this, rowId](auto operation) {
        return [this, rowId, operation] {
            if (const ShownRow *current = shownRow(rowId)) operation(*current);
        };
    };
    QList<QWidget *> figures; // the quantity (or its stepper), the amount and the buttons, left to right
    if (sent) {
        if (item.kitchenStatus != ItemStatus::kDone) {
            QToolButton *minus =
                smallButton(QStringLiteral("remove"), AppColors::deepNavy, QStringLiteral("sentMinus"), line);
            platform::ui::setCounts(minus);
            connect(minus, &QToolButton::clicked, this, act([this](const ShownRow &r) { stepQuantity(r, -1); }));
            figures << minus;
        }
        QLabel *count = text(QString(), 13, 800, AppColors::css(AppColors::deepNavy), line);
        count->setObjectName(QStringLiteral("rowSentQuantity"));
        figures << count;
    } else {
        QToolButton *minus =
            smallButton(QStringLiteral("remove"), AppColors::deepNavy, QStringLiteral("rowMinus"), line);
        platform::ui::setCounts(minus);
        connect(minus, &QToolButton::clicked, this, act([this](const ShownRow &r) { stepQuantity(r, -1); }));
        figures << minus;
        QLabel *count = text(QString(), 14, 800, AppColors::css(AppColors::deepNavy), line);
        count->setObjectName(QStringLiteral("rowQuantity"));
        figures << count;
        QToolButton *plus = smallButton(QStringLiteral("add"), AppColors::deepNavy, QStringLiteral("rowPlus"), line);
        platform::ui::setCounts(plus);
        connect(plus, &QToolButton::clicked, this, act([this](const ShownRow &r) { stepQuantity(r, 1); }));
        figures << plus;
    }
    QLabel *amount = text(QString(), 14, 800, AppColors::css(AppColors::deepNavy), line);
    amount->setObjectName(QStringLiteral("rowAmount"));
    figures << amount;
    {
        QToolButton *del =
            smallButton(sent ? QStringLiteral("cancel") : QStringLiteral("delete"), AppColors::tables::occupied,
                        sent ? QStringLiteral("sentCancel") : QStringLiteral("rowDelete"), line);
        connect(del, &QToolButton::clicked, this, act([this](const ShownRow &r) { removeRow(r); }));
        figures << del;
    }
    {
        using Cell = ReflowBox::Cell;
        const Cell state{{badge}, 0, Qt::AlignVCenter};
        const Cell names{{name, unitPrice}, 1};
        ReflowBox::Row oneLine{state, names};
        ReflowBox::Row below{Cell{{}, 1}};
        for (QWidget *w : std::as_const(figures)) {
            oneLine << Cell{{w}, 0, Qt::AlignVCenter};
            below << Cell{{w}, 0, Qt::AlignVCenter};
        }
        line->setArrangements({{oneLine}, {{state, names}, below}});
    }
    col->addWidget(line);

    const QList<OptionChip> chips = optionChips(item.modifiersJson);
    if (!chips.isEmpty()) {
        auto *wrap = new QWidget(card);
        auto *flow = new FlowLayout(wrap, 6, 6);
        for (const OptionChip &chip : chips) {
            const QRgb color = chip.topping ? AppColors::warmOrange : AppColors::deepNavy;
            QLabel *l = text(QString(), 11, 600, AppColors::css(color), wrap);
            platform::ui::setWritten(l, chip.text);
            l->setStyleSheet(l->styleSheet() + QStringLiteral(" background: %1; border-radius: 8px; padding: 2px 8px;")
                                                   .arg(AppColors::css(AppColors::translucent(color, 25))));
            flow->addWidget(l);
        }
        col->addWidget(wrap);
    }
    if (item.quantity > 0 && sent) {
        // A sent line is read-only: its note went to the kitchen as it stands.
        const QString stored = item.note.value_or(QString()).trimmed();
        if (!stored.isEmpty()) {
            auto *noteRow = new QHBoxLayout;
            noteRow->setSpacing(6);
            auto *icon = new QLabel(card);
            icon->setPixmap(AppIcons::pixmap(QStringLiteral("note"), AppColors::color(AppColors::mutedGrey), 16,
                                             devicePixelRatioF()));
            noteRow->addWidget(icon, 0, Qt::AlignTop);
            QLabel *note = text(QString(), 12, 500, AppColors::css(AppColors::mutedGrey), card);
            platform::ui::setWritten(note, stored);
            note->setObjectName(QStringLiteral("rowNoteText"));
            note->setWordWrap(true);
            noteRow->addWidget(note, 1);
            col->addLayout(noteRow);
        }
    } else if (item.quantity > 0) {
        auto *note = new QLineEdit(card);
        note->setObjectName(QStringLiteral("rowNote"));
        note->setPlaceholderText(QStringLiteral("Ghi chú cho nhà bếp (vd: ít rau, không hành...)"));
        // A finger tall, no taller: a line with its note keeps to a few rows' height.
        note->setStyleSheet(QStringLiteral("QLineEdit { padding: 6px 10px; font-size: 14px; border-radius: 10px; }"));
        note->setMinimumHeight(40);
        note->addAction(AppIcons::icon(QStringLiteral("note"), AppColors::color(AppColors::mutedGrey), 18),
                        QLineEdit::LeadingPosition);
        connect(note, &QLineEdit::textEdited, this, [this, rowId](const QString &t) {
            m_noteTexts.insert(rowId, t);
            m_editedNotes.insert(rowId);
            m_refusedNotes.remove(rowId);
        });
        connect(note, &QLineEdit::editingFinished, this, [this, rowId, note] { saveNote(rowId, note->text()); });
        // As tall as its chips, with room for the bar under them when they scroll sideways.
        auto *quick = new ChipStrip(card);
        QWidget *strip = quick->widget();
        QHBoxLayout *h = quick->row();
        h->setContentsMargins(0, 2, 0, 2);
        h->setSpacing(6);
        for (const QString &chip : quickNotes()) {
            auto *b = platform::ui::writtenButton(chip, strip);
            b->setObjectName(QStringLiteral("quickNote"));
            b->setProperty("chip", chip);
            connect(b, &QPushButton::clicked, this, act([this, chip](const ShownRow &r) { toggleQuickNote(r, chip); }));
            h->addWidget(b);
        }
        h->addStretch(1);
        col->addWidget(new NoteLine(note, quick, card));
    }
    updateRow(card, row);
    return card;
}

// The texts of a row of the same kind (its state, options and note field or read-only note) put in place.
bool TableSessionSheet::updateRow(QWidget *card, const ShownRow &row) {
    if (card->property("shape").toString() != rowShape(row)) return false;
    const BanSessionItemModel &item = row.item;
    const QString by = item.addedBy.value_or(QString());
    if (auto *name = card->findChild<QLabel *>(QStringLiteral("rowName")))
        platform::ui::setWritten(
            name, item.productName + (by.isEmpty() ? QString() : QStringLiteral(" (") + by + QStringLiteral(")")));
    if (auto *price = card->findChild<QLabel *>(QStringLiteral("rowUnitPrice"))) price->setText(fmtVnd(item.unitPrice));
    const QString qty = wholeQuantityText(item.quantity);
    if (auto *count = card->findChild<QLabel *>(QStringLiteral("rowQuantity"))) count->setText(qty);
    if (auto *count = card->findChild<QLabel *>(QStringLiteral("rowSentQuantity")))
        count->setText(QStringLiteral("x") + qty);
    if (auto *amount = card->findChild<QLabel *>(QStringLiteral("rowAmount")))
        amount->setText(fmtVnd(item.unitPrice * item.quantity));
    if (auto *field = card->findChild<QLineEdit *>(QStringLiteral("rowNote"))) {
        const QString rowId = row.storedIds.first();
        followNote(rowId, item);
        const QString shown = m_noteTexts.value(rowId);
        if (field->text() != shown) field->setText(shown);
        paintQuickNotes(card, shown);
    }
    return true;
}

// The field shows the stored note (or the newest one on its way: queued behind the one being written, else that
// one) unless it was typed into since it was last saved.
void TableSessionSheet::followNote(const QString &rowId, const BanSessionItemModel &item) {
    if (!m_pendingNotes.contains(rowId)) m_savedNotes.insert(rowId, item.note.value_or(QString()));
    if (!m_editedNotes.contains(rowId) || !m_noteTexts.contains(rowId))
        m_noteTexts.insert(rowId,
                           m_queuedNotes.contains(rowId) ? m_queuedNotes.value(rowId) : m_savedNotes.value(rowId));
}

void TableSessionSheet::paintQuickNotes(QWidget *card, const QString &note) {
    for (QPushButton *b : card->findChildren<QPushButton *>(QStringLiteral("quickNote"))) {
        const bool on = quickNoteChosen(note, b->property("chip").toString());
        restyle(b, QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
                                  " min-height: 26px; padding: 0 10px; font-size: 12px; }")
                       .arg(on ? AppColors::css(AppColors::deepNavy) : AppColors::css(AppColors::white),
                            on ? QStringLiteral("white") : AppColors::css(AppColors::deepNavy),
                            AppColors::css(AppColors::tables::cardLine)));
    }
}

void TableSessionSheet::showError(const QString &message, int durationMs) {
    platform::ui::Snack::error(this, message, durationMs);
}

void TableSessionSheet::setCancelling(bool cancelling) {
    m_cancelling = cancelling;
    m_veil->setBusy(cancelling);
}

QCoro::Task<> TableSessionSheet::cancelTable() {
    if (m_cancelling) co_return;
    QPointer<TableSessionSheet> self(this);
    const VoidContext context{QPointer<QWidget>(this), m_table, m_session};
    const QList<BanSessionItemModel> items = m_items;
    std::function<void(bool)> veil = [self](bool on) {
        if (self) self->setCancelling(on);
    };
    const bool cancelled = co_await ban::cancelTable(context, items, veil);
    if (cancelled && self) platform::ui::closeSheet(self);
}

QCoro::Task<> TableSessionSheet::transfer() {
    if (m_cancelling) co_return;
    QPointer<TableSessionSheet> self(this);
    const BanTableModel table = m_table;
    const BanSessionModel session = m_session;
    const bool moved = co_await transferTable(this, table, session, true);
    if (moved && self) platform::ui::closeSheet(self);
}

QCoro::Task<> TableSessionSheet::stepQuantity(ShownRow row, int delta) {
    if (row.item.isSent()) {
        if (delta < 0) {
            const VoidContext context{QPointer<QWidget>(this), m_table, m_session};
            const int newQuantity = int(std::trunc(row.item.quantity)) - 1;
            co_await decreaseSentItem(context, row, newQuantity);
        }
        co_return;
    }
    QPointer<TableSessionSheet> self(this);
    const QString sessionId = m_session.id;
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        if (delta < 0 && row.item.quantity <= 1) {
            co_await repo->removeSessionItems(row.storedIds);
        } else {
            // Plus on the oldest stored row, minus on the newest: the group's sum moves by one.
            const QString target = delta > 0 ? row.storedIds.first() : row.storedIds.last();
            const int step = delta > 0 ? 1 : -1;
            co_await repo->changeSessionItemQty(target, step);
        }
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    } catch (...) {
        const QString message = QStringLiteral("Lỗi: ") + refusalText(std::current_exception());
        if (self) self->showError(message, 5000);
    }
}

QCoro::Task<> TableSessionSheet::removeRow(ShownRow row) {
    if (row.item.isSent()) {
        const VoidContext context{QPointer<QWidget>(this), m_table, m_session};
        co_await removeSentItem(context, row);
        co_return;
    }
    QPointer<TableSessionSheet> self(this);
    const QString sessionId = m_session.id;
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        co_await repo->removeSessionItems(row.storedIds);
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    } catch (...) {
        const QString message = QStringLiteral("Lỗi: ") + refusalText(std::current_exception());
        if (self) self->showError(message, 5000);
    }
}

QCoro::Task<> TableSessionSheet::saveNote(QString rowId, QString note) {
    // Its field left the sheet as the line went to the kitchen; the person has been told.
    if (m_overtakenNotes.remove(rowId)) co_return;
    m_editedNotes.remove(rowId); // the field's text is written (or already stored)
    if (m_pendingNotes.contains(rowId)) {
        m_queuedNotes.insert(rowId, note); // written in order, after the one on its way
        co_return;
    }
    const QString trimmed = note.trimmed();
    const QString before = m_savedNotes.value(rowId);
    if (trimmed == before.trimmed()) co_return;
    QPointer<TableSessionSheet> self(this);
    const QString sessionId = m_session.id;
    const std::optional<QString> value = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    m_savedNotes.insert(rowId, trimmed);
    m_pendingNotes.insert(rowId);
    try {
        const std::shared_ptr<BanRepository> repo = banRepository();
        co_await repo->updateItemNote(rowId, value);
        if (self) {
            self->m_pendingNotes.remove(rowId);
            if (self->m_queuedNotes.contains(rowId)) self->saveNote(rowId, self->m_queuedNotes.take(rowId));
        }
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    } catch (...) {
        const QString message = QStringLiteral("Lỗi: ") + refusalText(std::current_exception());
        if (self) {
            self->m_pendingNotes.remove(rowId);
            self->m_queuedNotes.remove(rowId);
            if (self->m_savedNotes.value(rowId) == trimmed) self->m_savedNotes.insert(rowId, before);
            // The field keeps the text that did not go (the next focus loss or the kitchen send writes it).
            if (self->m_noteFields.value(rowId) && self->m_noteTexts.value(rowId).trimmed() == trimmed)
                self->m_editedNotes.insert(rowId);
            self->m_refusedNotes.insert(rowId);
            self->showError(message, platform::ui::SnackDuration::Standard);
        }
        // A refused note (the line went to the kitchen meanwhile): the line as stored shows again.
        ProviderContainer::instance().invalidate(sessionItemsProvider(sessionId));
    }
}

void TableSessionSheet::toggleQuickNote(const ShownRow &row, const QString &chip) {
    if (row.item.isSent()) return; // read-only
    const QString rowId = row.storedIds.first();
    const QString next = ban::toggleQuickNote(m_noteTexts.value(rowId), chip);
    m_noteTexts.insert(rowId, next);
    if (QLineEdit *field = noteField(rowId)) {
        field->setText(next);
        field->setCursorPosition(int(next.size()));
    }
    saveNote(rowId, next);
    // The chips show their new state; the keyboard stays where it was (a tapped chip took it from the field).
    if (QWidget *card = m_list->row(rowId)) paintQuickNotes(card, next);
}

QCoro::Task<> TableSessionSheet::addItems() {
    QPointer<TableSessionSheet> self(this);
    const auto step = addItemsStep();
    if (step) {
        const BanSessionModel session = m_session;
        co_await step(this, session);
        co_return;
    }
    const QString sessionId = m_session.id;
    co_await AddItemsSheet::open(this, sessionId);
}

} // namespace app::ban

#include "moc_TableSessionSheet.cpp"
