/*
 * Builds the payment form of a table and hands the confirmed choices back to whoever awaits
 * open(). The choices live in members; an input changes a member or a field and then runs
 * refresh(), which works out the figures again and rewrites the parts that depend on them. The
 * customer lookup, the interim print and the confirmation are coroutines that may outlast the
 * sheet, so each holds a QPointer to it and checks that before touching members after a wait.
 * confirm() closes the sheet with result(); the close and cancel buttons close it with no value,
 * which open() reports as none.
 */
#include "modules/ban/checkout/TableCheckoutSheet.h"

#include "shared/widgets/PaintedText.h"

#include "modules/ban/screens/BanLabels.h"
#include "core/providers/SessionProvider.h"
#include "core/repositories/CouponReader.h"
#include "core/repositories/StoreCalls.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppIcons.h"
#include "core/utils/MoneyText.h"
#include "core/utils/TypedNumber.h"
#include "modules/ban/checkout/CheckoutLabel.h"
#include "modules/ban/checkout/CheckoutQrBox.h"
#include "modules/ban/checkout/TableBills.h"
#include "modules/ban/screens/RefusalText.h"
#include "platform/errors/AppError.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Snack.h"
#include "shared/widgets/BusyRing.h"
#include "shared/widgets/ClearLayout.h"
#include "shared/widgets/FlowLayout.h"
#include "shared/widgets/ScrollAnchor.h"
#include "shared/widgets/TapArea.h"
#include "shared/widgets/ThousandsSeparatorInputFormatter.h"
#include "shared/widgets/VoucherPicker.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace app::ban {

using platform::state::ProviderContainer;
namespace T = AppColors::tables;

namespace {


QLabel *heading(const QString &text, QWidget *parent) {
    return checkoutLabel(text, 14, 800, AppColors::color(AppColors::deepNavy), parent);
}

QFrame *box(const QString &name, QRgb face, QRgb border, QWidget *parent) {
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    // The rule is tied to the object name, so the border and background stay on this frame and do
    // not spread to the labels inside it. The name set above must match the one in the rule.
    f->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                         .arg(name, AppColors::css(face), AppColors::css(border)));
    return f;
}

QLineEdit *moneyField(const QString &name, const QString &hint, QWidget *parent) {
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    // Only limits which characters can be typed; text such as "..," still passes here, and
    // typedMoney() decides whether it is an amount. The field owns the validator.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    ThousandsSeparatorInputFormatter::install(field);
    return field;
}

// `_PayMethodTile`: filled with its colour when chosen (icon and label in white), else white with the icon in
// its colour and the label in navy.
class PayMethodTile : public TapArea {
public:
    PayMethodTile(QString icon, QString text, QString value, QRgb color, QWidget *parent)
        : TapArea(parent), m_icon(std::move(icon)), m_text(std::move(text)), m_value(std::move(value)),
          m_color(color) {
        setObjectName(QStringLiteral("payTile_") + m_value);
        setAccessibleName(m_text);
        setMinimumHeight(68);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Called on each tile by refresh() with the same method; since the tiles have different
    // values, at most one of them is lit.
    void setChosen(const QString &method) {
        m_selected = method == m_value;
        update();
    }
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::color(m_color);
        p.setPen(QPen(m_selected ? accent : AppColors::color(T::cardLine), 1.5));
        p.setBrush(m_selected ? accent : AppColors::color(AppColors::white));
        // The 1.5 wide pen reaches 0.75 outside the rectangle's edge, so an inset of 1 keeps the
        // border from being cut off by the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QColor ink = m_selected ? AppColors::color(AppColors::white) : accent;
        // Half of the 24 pixel icon is taken off the middle: in a tile 100 wide it starts at 38.
        // It ends at 33 from the top, and the label's area runs from 38 to 62, inside the minimum
        // height of 68.
        p.drawPixmap(QRect(width() / 2 - 12, 9, 24, 24), AppIcons::pixmap(m_icon, ink, 24, devicePixelRatioF()));
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(m_selected ? AppColors::color(AppColors::white) : AppColors::color(AppColors::deepNavy));
        PaintedText::draw(p, this, QRect(2, 38, width() - 4, 24), Qt::AlignCenter, m_text);
    }

private:
    QString m_icon, m_text, m_value;
    QRgb m_color;
    bool m_selected = false;
};

// The store's vouchers; a failed read gives none (the picker then says so).
QCoro::Task<QList<CouponModel>> loadCoupons() {
    try {
        QList<CouponModel> coupons = co_await readStoreCoupons();
        co_return coupons;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[Checkout] coupons error: ") + platform::errorText(e);
    }
    co_return QList<CouponModel>{};
}

} // namespace

QCoro::Task<std::optional<TableCheckoutResult>> TableCheckoutSheet::open(QWidget *context, double itemsTotal,
                                                                         QList<ShownRow> lines, QString tableName,
                                                                         BanZoneModel zone) {
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.transparentBackground = false;
    options.heightFactor = 0.92;
    auto *sheet = new TableCheckoutSheet(itemsTotal, std::move(lines), std::move(tableName), std::move(zone));
    // The coroutine rests here until the sheet closes, whether by a button here or in another way
    // the sheet host offers.
    const std::any answer = co_await platform::ui::showBottomSheet(context, sheet, options);
    // The pointer form of any_cast gives null for an empty or different value instead of throwing,
    // so a dismissed sheet falls through to none.
    if (const auto *result = std::any_cast<TableCheckoutResult>(&answer)) co_return *result;
    co_return std::nullopt;
}

TableCheckoutSheet::TableCheckoutSheet(double itemsTotal, QList<ShownRow> lines, QString tableName,
                                       BanZoneModel zone, QWidget *parent)
    : QFrame(parent), m_itemsTotal(itemsTotal), m_lines(std::move(lines)), m_tableName(std::move(tableName)),
      m_zone(std::move(zone)) {
    setObjectName(QStringLiteral("tableCheckoutSheet"));
    // Reads the member, because the parameter `zone` has already been moved from by the
    // initialiser list.
    const QColor zoneColor = argb(m_zone.colorValue);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 8, 20, 16);
    col->setSpacing(12);
    col->addWidget(platform::ui::makeDragHandle(this), 0, Qt::AlignHCenter);

    // ---- title row
    auto *title = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(QStringLiteral("receipt"), zoneColor, 26));
    title->addWidget(icon, 0, Qt::AlignTop);
    // A long table name wraps; the buttons beside it keep their room.
    auto *titleText = new QLabel(QStringLiteral("Thu tiền — ") + m_tableName, this);
    titleText->setObjectName(QStringLiteral("checkoutTitle"));
    titleText->setWordWrap(true);
    titleText->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 900; color: %1; background: transparent;")
                                 .arg(AppColors::css(AppColors::deepNavy)));
    title->addWidget(titleText, 1);
    m_print = new QPushButton(AppIcons::icon(QStringLiteral("print"), AppColors::color(T::payAccent), 18),
                              QStringLiteral("In tạm tính"), this);
    m_print->setObjectName(QStringLiteral("printInterim"));
    m_print->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_print->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1.5px solid %1;"
                                          " border-radius: 10px; min-height: 34px; padding: 0 10px; font-size: 13px; font-weight: 700; }")
                               .arg(AppColors::css(T::payAccent)));
    // QCoro tasks start running when called, so dropping the returned task does not stop the
    // print. Nothing waits for it either, which is why the coroutine handles its own errors and
    // the loss of the sheet.
    connect(m_print, &QPushButton::clicked, this, [this] { _printInterimBill(); });
    title->addWidget(m_print);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("checkoutClose"));
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::color(AppColors::mutedGrey)));
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; min-height: 32px; }"));
    connect(close, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    platform::ui::setClosesSheet(close);
    title->addWidget(close);
    col->addLayout(title);
    auto *scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form takes the room the sheet's fixed height leaves between the title and the buttons, whatever it would
    // like: the sheet itself never scrolls ("Hủy bỏ" and "Xác nhận" stay in view), only the form does where the
    // window is too short for it.
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("checkoutContent"));
    // From here `col` stands for the form's layout inside the scroll area, so what is added
    // scrolls; `outer` keeps the sheet's own layout until `col` is set back to it for the buttons.
    auto *outer = col;
    // Parts below are often created with the sheet as parent; adding them to this layout moves
    // them under `content`.
    col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 6, 0);
    col->setSpacing(12);

    // ---- the amount due
    QFrame *dueBox = box(QStringLiteral("dueBox"), T::shortTint, T::shortTint, this);
    auto *dueRow = new QHBoxLayout(dueBox);
    dueRow->setContentsMargins(14, 10, 14, 10);
    dueRow->addWidget(checkoutLabel(QStringLiteral("Số tiền cần thu:"), 15, 700, AppColors::color(AppColors::deepNavy), dueBox));
    dueRow->addStretch(1);
    m_due = checkoutLabel(QString(), 26, 900, AppColors::color(T::payAccent), dueBox, QStringLiteral("dueValue"));
    // Keeps the amount on a single line, whatever its length.
    m_due->setWordWrap(false);
    dueRow->addWidget(m_due);
    ScrollAnchor::setKey(dueBox, QStringLiteral("due"));
    col->addWidget(dueBox);

    // ---- surcharge
    col->addWidget(heading(QStringLiteral("Phí dịch vụ / Ship"), this));
    auto *surchargeRow = new QHBoxLayout;
    m_surchargeField = moneyField(QStringLiteral("surchargeField"), QStringLiteral("Nhập phí dịch vụ hoặc phí ship..."), this);
    surchargeRow->addWidget(m_surchargeField, 1);
    surchargeRow->addWidget(checkoutLabel(QStringLiteral("đ"), 14, 700, AppColors::color(AppColors::mutedGrey), this));
    col->addLayout(surchargeRow);
    m_surchargeError = checkoutLabel(QStringLiteral("Số tiền không hợp lệ"), 12, 600, AppColors::color(AppColors::red), this,
                             QStringLiteral("surchargeError"));
    col->addWidget(m_surchargeError);
    // The amount due, the points allowed, the quick cash chips and the transfer amount can all
    // depend on the surcharge, so each keystroke runs the full refresh.
    connect(m_surchargeField, &QLineEdit::textChanged, this, [this] { refresh(); });

    // ---- customer
    col->addWidget(heading(QStringLiteral("Khách hàng (tích điểm)"), this));
    auto *phoneRow = new QHBoxLayout;
    m_phoneField = new QLineEdit(this);
    m_phoneField->setObjectName(QStringLiteral("phoneField"));
    m_phoneField->setPlaceholderText(QStringLiteral("Nhập số điện thoại..."));
    m_phoneField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Enter and the search button start the same lookup; m_lookingUp makes the second start do
    // nothing while one is running.
    connect(m_phoneField, &QLineEdit::returnPressed, this, [this] { _lookupCustomer(); });
    phoneRow->addWidget(m_phoneField, 1);
    m_search = new QPushButton(AppIcons::icon(QStringLiteral("search"), AppColors::color(AppColors::white), 20),
                               QString(), this);
    m_search->setObjectName(QStringLiteral("customerSearch"));
    m_search->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 10px;"
                                           " min-height: 38px; min-width: 44px; }"
                                           " QPushButton:disabled { background: %2; }")
                                .arg(AppColors::css(AppColors::deepNavy), AppColors::css(AppColors::deepNavy, 0.4)));
    m_searchRing = new BusyRing(Qt::white, 18, m_search);
    // Centres the 18 pixel ring on a button of 44 by 38: (44 - 18) / 2 = 13 across and (38 - 18) /
    // 2 = 10 down. A change to the button's minimum size or to the ring has to change these
    // numbers too.
    m_searchRing->move(13, 10);
    m_searchRing->hide();
    connect(m_search, &QPushButton::clicked, this, [this] { _lookupCustomer(); });
    phoneRow->addWidget(m_search);
    col->addLayout(phoneRow);
    // Stays hidden until a lookup has set m_customerId, which also keeps the points button inside
    // it out of reach.
    m_customerBox = box(QStringLiteral("customerBox"), T::paidTint, T::payCash, this);
    auto *customerRow = new QHBoxLayout(m_customerBox);
    customerRow->setContentsMargins(12, 8, 12, 8);
    auto *customerTexts = new QVBoxLayout;
    m_customerLine = checkoutLabel(QString(), 13, 700, AppColors::color(AppColors::green), m_customerBox,
                           QStringLiteral("customerLine"));
    m_pointsLine = checkoutLabel(QString(), 12, 500, AppColors::color(AppColors::deepNavy), m_customerBox,
                         QStringLiteral("pointsLine"));
    customerTexts->addWidget(m_customerLine);
    customerTexts->addWidget(m_pointsLine);
    customerRow->addLayout(customerTexts, 1);
    m_pointsToggle = new QPushButton(m_customerBox);
    m_pointsToggle->setObjectName(QStringLiteral("pointsToggle"));
    m_pointsToggle->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1;"
                                                 " text-decoration: underline; font-weight: 700; min-height: 28px; }")
                                      .arg(AppColors::css(AppColors::green)));
    connect(m_pointsToggle, &QPushButton::clicked, this, [this] { _togglePoints(); });
    customerRow->addWidget(m_pointsToggle);
    ScrollAnchor::setKey(m_customerBox, QStringLiteral("customer"));
    col->addWidget(m_customerBox);

    // ---- voucher
    col->addWidget(heading(QStringLiteral("Khuyến mãi / Voucher"), this));
    QFrame *voucher = box(QStringLiteral("voucherBox"), T::shortTint, T::payAccent, this);
    auto *voucherRow = new QHBoxLayout(voucher);
    voucherRow->setContentsMargins(12, 8, 12, 8);
    auto *offer = new QLabel(voucher);
    offer->setPixmap(AppIcons::pixmap(QStringLiteral("tag"), AppColors::color(T::payAccent), 22));
    voucherRow->addWidget(offer);
    m_voucherLine = checkoutLabel(QString(), 13, 700, AppColors::color(AppColors::deepNavy), voucher, QStringLiteral("voucherLine"));
    voucherRow->addWidget(m_voucherLine, 1);
    m_voucherButton = new QPushButton(voucher);
    m_voucherButton->setObjectName(QStringLiteral("voucherButton"));
    // One button does two jobs, chosen by m_coupon at the moment of the tap. refreshVoucher()
    // gives it the caption that goes with the job, so both must test the same member.
    connect(m_voucherButton, &QPushButton::clicked, this, [this] {
        if (m_coupon)
            removeCoupon();
        else
            _selectVoucher();
    });
    voucherRow->addWidget(m_voucherButton);
    ScrollAnchor::setKey(voucher, QStringLiteral("voucher"));
    col->addWidget(voucher);

    // ---- method
    col->addWidget(heading(QStringLiteral("Hình thức thanh toán"), this));
    auto *tileRow = new QWidget(this);
    ScrollAnchor::setKey(tileRow, QStringLiteral("methods"));
    auto *tiles = new QHBoxLayout(tileRow);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    // The `value` texts end up in the result's `pay`, and "cash" and "transfer" are also compared
    // by name in refresh(), refreshCash() and confirm(); renaming one here means renaming it
    // there.
    const struct {
        const char *icon, *text, *value;
        QRgb color;
    } kTiles[] = {{"payments", "Tiền mặt", "cash", T::payCash},
                  {"qr_code", "Chuyển khoản", "transfer", T::payTransfer},
                  {"wallet", "Thẻ", "card", T::payCard}};
    for (const auto &t : kTiles) {
        const QString value = QString::fromLatin1(t.value);
        // The captions hold Vietnamese letters in UTF-8 and would be garbled if read as Latin-1;
        // the icon names and values are plain ASCII, so either reading works for them.
        auto *tile = new PayMethodTile(QString::fromLatin1(t.icon), QString::fromUtf8(t.text), value, t.color, tileRow);
        // The value is copied into the handler because `t` refers to an array that is gone once
        // the constructor returns.
        tile->onTap = [this, value] { setMethod(value); };
        m_tiles << tile;
        tiles->addWidget(tile);
    }
    col->addWidget(tileRow);

    // ---- cash
    m_cashSection = new QWidget(this);
    auto *cashCol = new QVBoxLayout(m_cashSection);
    cashCol->setContentsMargins(0, 0, 0, 0);
    cashCol->setSpacing(8);
    cashCol->addWidget(heading(QStringLiteral("Tiền mặt của khách"), m_cashSection));
    m_cashField = moneyField(QStringLiteral("cashField"), QStringLiteral("Nhập tiền khách đưa..."), m_cashSection);
    cashCol->addWidget(m_cashField);
    m_cashError = checkoutLabel(QStringLiteral("Số tiền không hợp lệ"), 12, 600, AppColors::color(AppColors::red),
                        m_cashSection, QStringLiteral("cashError"));
    cashCol->addWidget(m_cashError);
    auto *quick = new QWidget(m_cashSection);
    // Left empty here; refreshCash() fills it with chips that suit the amount due.
    m_quickRow = new FlowLayout(quick, 6, 6);
    cashCol->addWidget(quick);
    m_changeBox = new QFrame(m_cashSection);
    m_changeBox->setObjectName(QStringLiteral("changeBox"));
    auto *changeRow = new QHBoxLayout(m_changeBox);
    changeRow->setContentsMargins(12, 8, 12, 8);
    m_changeLabel = checkoutLabel(QString(), 14, 800, AppColors::color(AppColors::deepNavy), m_changeBox, QStringLiteral("changeLabel"));
    changeRow->addWidget(m_changeLabel);
    changeRow->addStretch(1);
    m_changeValue = checkoutLabel(QString(), 18, 900, AppColors::color(AppColors::deepNavy), m_changeBox, QStringLiteral("changeValue"));
    m_changeValue->setWordWrap(false);
    changeRow->addWidget(m_changeValue);
    cashCol->addWidget(m_changeBox);
    connect(m_cashField, &QLineEdit::textChanged, this, [this] { refresh(); });
    ScrollAnchor::setKey(m_cashSection, QStringLiteral("cash"));
    col->addWidget(m_cashSection);

    // ---- transfer
    m_qrBox = new CheckoutQrBox(m_tableName, this);
    ScrollAnchor::setKey(m_qrBox, QStringLiteral("transfer"));
    col->addWidget(m_qrBox);
    // What a choice shows follows the choices; when it is shorter than what it replaces, a form scrolled to its end
    // keeps the choices in place with room lent here.
    col->addWidget(new ScrollSlack(ScrollSlack::Edge::Below, content));

    // ---- buttons
    col->addStretch(1);
    // Set only after the form has its layout and parts, so the area can size it; the scroll area
    // then owns `content`.
    scroll->setWidget(content);
    // The stretch gives the form the height left over between the title and the buttons.
    outer->addWidget(scroll, 1);
    col = outer;
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Hủy bỏ"), this);
    cancel->setObjectName(QStringLiteral("checkoutCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1.5px solid %1;"
                                         " border-radius: 12px; min-height: 48px; font-weight: 700; }")
                              .arg(AppColors::css(AppColors::mutedGrey)));
    connect(cancel, &QPushButton::clicked, this, [this] { platform::ui::closeSheet(this); });
    buttons->addWidget(cancel, 1);
    m_confirm = new QPushButton(AppIcons::icon(QStringLiteral("check"), AppColors::color(AppColors::white), 20),
                                QStringLiteral("Xác nhận"), this);
    m_confirm->setObjectName(QStringLiteral("checkoutConfirm"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 12px; min-height: 48px; font-size: 15px; font-weight: 800; }"
                                            " QPushButton:disabled { background: %2; }")
                                 .arg(AppColors::css(zoneColor), AppColors::css(AppColors::deepNavy, 0.25)));
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm, 2);
    col->addLayout(buttons);

    // Must come last: it writes to the labels, tiles and boxes created above, and it sets the
    // first texts and hides the error lines and sections that do not apply yet.
    refresh();
}

// Keeps three cases apart: a blank field is a valid 0, readable text is its amount, and anything
// else is none. Callers use none to show an error, so it must not be merged with 0.
std::optional<double> TableCheckoutSheet::typedMoney(QLineEdit *field) const {
    if (field->text().trimmed().isEmpty()) return 0.0;
    const std::optional<qint64> value = parseTypedMoney(field->text().trimmed());
    if (!value) return std::nullopt;
    return double(*value);
}

// Worked out from the members and the surcharge field on every call, with nothing stored, so
// callers see the current choices. An unreadable surcharge counts as 0 here; that figure cannot be
// confirmed, because refresh() disables the button and confirm() returns early in that state.
CheckoutFigures TableCheckoutSheet::figures() const {
    return figuresFor(m_itemsTotal, m_coupon, m_pointsUsed, m_redeemRate, typedMoney(m_surchargeField).value_or(0));
}

// The points come from the figures and not straight from m_pointsUsed, so they match the discount
// sent with them. The cash handed over is not part of the result; it only serves the change shown
// on the form and the question in confirm().
TableCheckoutResult TableCheckoutSheet::result() const {
    const CheckoutFigures f = figures();
    TableCheckoutResult r;
    r.pay = m_method;
    r.customerId = m_customerId;
    r.ptsUsed = f.pointsUsed;
    r.discount = f.discount;
    if (m_coupon) r.couponCode = m_coupon->code;
    r.surcharge = f.surcharge;
    return r;
}

// Text typed for another method is kept: switching from cash to card hides the cash field without
// clearing it, and confirm() reads that field only for cash.
void TableCheckoutSheet::setMethod(const QString &method) {
    m_method = method;
    refresh();
}

// The single place that brings the form in line with the members. It writes labels, styles and
// visibility but never the input fields, so the textChanged handlers that call it cannot set off a
// loop.
void TableCheckoutSheet::refresh() {
    // The part under the pointer (the method tiles a choice was made on) keeps its place in the form.
    ScrollAnchor keep(m_scroll);
    // Comes before the partial refreshes: the points count is written back first, and those steps
    // call figures() again and must start from the corrected count.
    const CheckoutFigures f = figures();
    m_pointsUsed = f.pointsUsed; // what the voucher leaves
    m_due->setText(fmtVnd(f.due));
    const bool surchargeOk = typedMoney(m_surchargeField).has_value();
    m_surchargeError->setVisible(!surchargeOk);
    // The constructor puts only PayMethodTile objects into m_tiles, which is what makes the static
    // cast valid. Another kind of widget in that list would break it.
    for (QWidget *tile : m_tiles) static_cast<PayMethodTile *>(tile)->setChosen(m_method);
    refreshCustomer();
    refreshVoucher();
    refreshCash();
    m_qrBox->setVisible(m_method == QLatin1String("transfer"));
    // Passed on only while the box is in use. Choosing transfer runs refresh(), so the box has the
    // current amount as soon as it appears.
    if (m_method == QLatin1String("transfer")) m_qrBox->setAmount(f.due);
    // Two separate reasons block the button: a surcharge that cannot be read, and a short-cash
    // question that is still open.
    m_confirm->setEnabled(surchargeOk && !m_confirming);
}

// The search button is updated before the early return, since the busy state has to show while
// there is no customer. Without one the text lines keep their old content, unseen in the hidden
// box.
void TableCheckoutSheet::refreshCustomer() {
    m_search->setEnabled(!m_lookingUp);
    // The icon is taken away while the ring turns, as both sit in the middle of the button.
    m_search->setIcon(m_lookingUp ? QIcon()
                                  : AppIcons::icon(QStringLiteral("search"), AppColors::color(AppColors::white), 20));
    m_searchRing->setVisible(m_lookingUp);
    m_customerBox->setVisible(m_customerId.has_value());
    if (!m_customerId) return;
    m_customerLine->setText(QStringLiteral("Khách hàng: ") + m_customerName.value_or(QString()) +
                            QStringLiteral("   Đang có: ") + QString::number(m_customerPoints) +
                            QStringLiteral(" điểm"));
    const CheckoutFigures f = figures();
    m_pointsLine->setText(f.pointsUsed < 1 ? QStringLiteral("Chưa dùng điểm")
                                           : QStringLiteral("Đã dùng: ") + QString::number(f.pointsUsed) +
                                                 QStringLiteral(" điểm (giảm ") + fmtVnd(f.pointsValue) +
                                                 QStringLiteral(")"));
    // The caption follows the same count that _togglePoints() tests, because refresh() has just
    // stored it in m_pointsUsed; the button therefore says what the next tap will do.
    m_pointsToggle->setText(f.pointsUsed < 1 ? QStringLiteral("Dùng tất cả") : QStringLiteral("Hủy"));
}

// Shows the voucher's own share of the discount. The value of the points is told in the customer
// box, so the two amounts are not mixed.
void TableCheckoutSheet::refreshVoucher() {
    // The only placeholder is the background colour, filled in differently for picking and for
    // removing.
    const QString base = QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                        " min-height: 32px; padding: 0 12px; font-weight: 700; }");
    if (!m_coupon) {
        m_voucherLine->setText(QStringLiteral("Chưa áp dụng voucher"));
        m_voucherButton->setText(QStringLiteral("Chọn mã"));
        m_voucherButton->setStyleSheet(base.arg(AppColors::css(T::payAccent)));
        return;
    }
    m_voucherLine->setText(QStringLiteral("Mã: ") + m_coupon->code + QStringLiteral(" (Giảm ") +
                           fmtVnd(figures().voucherDiscount) + QStringLiteral(")"));
    m_voucherButton->setText(QStringLiteral("Gỡ mã"));
    m_voucherButton->setStyleSheet(base.arg(AppColors::css(T::payRefused)));
}

// With another method chosen it stops after hiding the section, so the chips and the change may be
// out of date there; coming back to cash rebuilds them.
void TableCheckoutSheet::refreshCash() {
    const bool cash = m_method == QLatin1String("cash");
    m_cashSection->setVisible(cash);
    if (!cash) return;
    const CheckoutFigures f = figures();
    // The suggested amounts depend on the amount due, so the old chips go first; without this each
    // refresh would add another set beside them.
    clearLayout(m_quickRow);
    for (const qint64 amount : quickCashAmounts(f.due)) {
        auto *chip = new QPushButton(fmtVnd(amount), m_cashSection);
        chip->setObjectName(QStringLiteral("quickCash"));
        chip->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %2;"
                                           " border-radius: 14px; min-height: 28px; padding: 0 10px; font-weight: 700; }")
                                .arg(AppColors::css(AppColors::deepNavy), AppColors::css(T::cardLine)));
        // Filling the field fires textChanged, and that runs refresh(), so a tapped amount updates
        // the change exactly as a typed one does. The amount is captured by value because the loop
        // variable ends with its turn.
        connect(chip, &QPushButton::clicked, this,
                [this, amount] { m_cashField->setText(groupThousands(QString::number(amount))); });
        m_quickRow->addWidget(chip);
    }
    const std::optional<double> given = typedMoney(m_cashField);
    // A blank field is read as 0 and shows no error; only text that is not an amount does.
    m_cashError->setVisible(!given);
    // An unreadable amount is treated as 0 for the change, so the box never works from a half-read
    // number.
    const ChangeBox change = changeFor(given.value_or(0), f.due);
    m_changeBox->setVisible(change.shown);
    if (!change.shown) return;
    m_changeLabel->setText(change.covers ? QStringLiteral("TIỀN THỐI LẠI:") : QStringLiteral("Còn thiếu:"));
    // The same label carries both the change to give back and the amount still missing; the
    // caption and the colours tell which one it is.
    m_changeValue->setText(fmtVnd(change.amount));
    const QRgb ink = change.covers ? AppColors::green : T::payAccent;
    m_changeValue->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 900; color: %1; background: transparent;")
                                     .arg(AppColors::css(ink)));
    // Bound to the frame's name so that the tint does not become a style of the two labels inside.
    m_changeBox->setStyleSheet(QStringLiteral("#changeBox { background: %1; border-radius: 12px; }")
                                   .arg(AppColors::css(change.covers ? T::paidTint : T::shortTint)));
}

// Runs two reads in turn, the customer and then the store's redeem rate, and applies the customer
// only if the sheet still exists. Both reads catch their errors, so with the sheet alive the end
// is always reached and the busy state is lifted.
QCoro::Task<> TableCheckoutSheet::_lookupCustomer() {
    const QString phone = m_phoneField->text().trimmed();
    // Fewer than 9 characters after trimming are ignored without a message: 8 digits do nothing,
    // 10 start a search.
    if (phone.size() < 9 || m_lookingUp) co_return;
    QPointer<TableCheckoutSheet> self(this);
    m_lookingUp = true;
    // The previous customer and the points being spent are dropped before the wait, so a failed or
    // empty search cannot leave the old customer on the sale.
    m_customerId.reset();
    m_customerName.reset();
    m_pointsUsed = 0;
    refresh();
    // A copy in the coroutine's own frame: the reads go on using the repository after a wait, when
    // the sheet and its m_repo may already be destroyed.
    const TableCheckoutRepository repo = m_repo;
    std::optional<CheckoutCustomer> found;
    QString failure;
    try {
        found = co_await repo.findCustomer(phone);
    } catch (...) {
        // Kept as text because the message is shown further down, after the check that the sheet
        // is still there. A non-empty text also skips the rate read.
        failure = refusalText(std::current_exception());
    }
    if (failure.isEmpty()) {
        try {
            // Also read when no customer was found; only a failed customer read skips it. The raw
            // value goes through usableRedeemRate() before it is stored.
            const std::optional<qint64> stored = co_await repo.storedRedeemRate();
            if (self) self->m_redeemRate = usableRedeemRate(stored);
        } catch (...) {
            // the rate keeps its value
        }
    }
    // Below this point the members and `this` are used directly, which is valid only while the
    // sheet exists.
    if (!self) co_return;
    if (found) {
        m_customerId = found->id;
        m_customerName = found->name;
        m_customerPoints = found->points;
    } else {
        // An unknown phone and a failed read both leave the form without a customer; they differ
        // only in the message.
        m_customerPoints = 0;
        if (failure.isEmpty())
            platform::ui::Snack::info(this, QStringLiteral("Không tìm thấy khách hàng"), platform::ui::SnackDuration::Standard);
        else
            platform::ui::Snack::error(this, QStringLiteral("Lỗi: ") + failure, platform::ui::SnackDuration::Standard);
    }
    // Finding a customer does not spend points by itself; the cashier has to tap the points
    // button.
    m_pointsUsed = 0;
    // Cleared before refresh(), which reads it to enable the search button and hide the ring.
    m_lookingUp = false;
    refresh();
}

// All or nothing: points in use go back to 0, otherwise the largest number allowed is taken.
void TableCheckoutSheet::_togglePoints() {
    if (m_pointsUsed > 0) {
        m_pointsUsed = 0;
    } else {
        // The voucher is counted first and passed to maxPointsFor(), so the limit on points takes
        // account of what the voucher already covers.
        const double voucher = voucherDiscountFor(m_coupon, m_itemsTotal);
        m_pointsUsed = maxPointsFor(m_itemsTotal, voucher, m_customerPoints, m_redeemRate);
    }
    refresh();
}

void TableCheckoutSheet::_selectVoucher() {
    QPointer<TableCheckoutSheet> self(this);
    // The picker may answer after this sheet is gone, so the handler goes through the guarded
    // pointer and does nothing then.
    VoucherPicker::open(this, loadCoupons, m_itemsTotal, [self](const CouponModel &c) {
        if (self) self->applyCoupon(c);
    });
}

// Replaces any voucher already chosen, so there is one at a time. The refresh also fits the points
// in use to the new discount.
void TableCheckoutSheet::applyCoupon(const CouponModel &coupon) {
    m_coupon = coupon;
    refresh();
}

// Points that were cut back while the voucher applied are not restored, because refresh()
// overwrote the earlier count; the cashier has to set them again with the points button.
void TableCheckoutSheet::removeCoupon() {
    m_coupon.reset();
    refresh();
}

// Prints the bill as it stands without closing the sheet or sending the sale. The figures, lines
// and table name are copied before the first wait, so choices changed while the printer works do
// not alter this bill, and the copies outlive the sheet.
QCoro::Task<> TableCheckoutSheet::_printInterimBill() {
    QPointer<TableCheckoutSheet> self(this);
    const CheckoutFigures f = figures();
    const QList<ShownRow> lines = m_lines;
    const QString table = m_tableName;
    try {
        const std::optional<QString> store = co_await rows::currentStore();
        // With no store chosen it ends quietly, with neither a print nor a message.
        if (!store) co_return;
        const std::optional<SessionData> session = ProviderContainer::instance().read(sessionProvider);
        std::optional<QString> staff;
        // An empty user name is passed on as none, so the bill can tell a missing name from a real
        // one.
        if (session && !session->userName.isEmpty()) staff = session->userName;
        const ShopInfo shop = co_await readShopInfo();
        std::optional<QString> waiter;
        // The waiter is looked up from the session of the first line; with no lines there is no
        // session id to ask for and the waiter stays none.
        if (!lines.isEmpty()) waiter = co_await readWaiterName(lines.first().item.sessionId);
        const bill_printer::PrintOutcome outcome =
            co_await printInterimBill(interimBill(shop, table, lines, f, staff, waiter));
        if (!self) co_return;
        // One printed station is enough for the success message. Otherwise an empty station list
        // is reported as the cashier printer not being switched on, and a list with failures gives
        // their own text.
        if (!outcome.printedStations().isEmpty())
            platform::ui::Snack::success(this, QStringLiteral("Đã gửi lệnh in tạm tính"), platform::ui::SnackDuration::Standard);
        else
            platform::ui::Snack::error(this,
                                       QStringLiteral("Lỗi in tạm tính: ") +
                                           (outcome.stations.isEmpty() ? QStringLiteral("Máy in thu ngân chưa được bật")
                                                                       : outcome.failureText()),
                                       platform::ui::SnackDuration::Standard);
    } catch (...) {
        // Covers every step above, from reading the store to the print itself. The message is
        // built without the sheet; only showing it needs one.
        const QString message = QStringLiteral("Lỗi in tạm tính: ") + platform::errorText(std::current_exception());
        if (self) platform::ui::Snack::error(self, message, platform::ui::SnackDuration::Standard);
    }
}

// Checks the cash typed by the cashier, asks when it is too little, and then closes the sheet with
// the result. The sale itself is left to the caller of open().
QCoro::Task<> TableCheckoutSheet::confirm() {
    // Repeats the conditions that disable the button, so a call that arrives another way, or a
    // second one while the question is open, is dropped too.
    if (m_confirming || !typedMoney(m_surchargeField)) co_return;
    QPointer<TableCheckoutSheet> self(this);
    const CheckoutFigures f = figures();
    if (m_method == QLatin1String("cash")) {
        const double given = typedMoney(m_cashField).value_or(0);
        // Cash of 200000 for 250000 due asks first; 250000 or more does not. A blank field or 0
        // passes without a question, so typing the cash is optional.
        if (given > 0 && given < f.due) {
            // Set before the wait and followed by refresh(), so the confirm button is disabled for
            // as long as the question is open.
            m_confirming = true;
            refresh();
            const bool go = co_await platform::ui::confirm(
                this, QStringLiteral("Khách đưa chưa đủ"),
                QStringLiteral("Tiền khách đưa ") + fmtVnd(given) + QStringLiteral(" ít hơn số cần thu ") + fmtVnd(f.due) +
                    QStringLiteral(". Vẫn xác nhận đã thu tiền?"),
                QStringLiteral("Xác nhận"));
            if (!self) co_return;
            // Reset before the answer is looked at, so a cashier who declines gets a usable form
            // back with the choices intact.
            m_confirming = false;
            refresh();
            if (!go) co_return;
        }
    }
    // The result is worked out at this moment from the members, and its type must stay
    // TableCheckoutResult: open() casts to exactly that and would take anything else as a
    // dismissal.
    platform::ui::closeSheet(this, result());
}

} // namespace app::ban

#include "moc_TableCheckoutSheet.cpp"
