/*
 * Builds the settings sheet for one block of the receipt and holds the edits in m_work, a JSON
 * copy of the block's settings, until done passes them on. The constructor calls build, which
 * picks the fields by block type; helpers such as textField and chips make a widget and register
 * it through add, together with an updater and the visibility condition then in m_when. Switches,
 * sliders, chips, the bank list and pictures go through write, which stores the value and
 * refreshes the fields, so that dependent ones appear or vanish. Typed text goes straight into
 * m_work without a refresh.
 */
#include "modules/bill_printer/screens/receipt/BlockConfigSheet.h"

#include "modules/bill_printer/data/TemplateSecrets.h"
#include "modules/bill_printer/pdf/BillPdfGenerator.h"
#include "modules/bill_printer/providers/BillTemplateProvider.h"
#include "modules/bill_printer/screens/common/DesignerKit.h"
#include "modules/bill_printer/screens/common/SaveFeedback.h"

#include "core/services/VietQrService.h"
#include "core/theme/AppColors.h"
#include "core/theme/AppTheme.h"
#include "platform/errors/AppError.h"
#include "platform/facades/FilePicker.h"
#include "platform/state/ProviderContainer.h"
#include "platform/ui/BottomSheet.h"
#include "shared/widgets/FlowLayout.h"

#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app::bill_printer {

using AppColors::css;
using platform::state::ProviderContainer;
namespace P = AppColors::printing;

namespace {

// Largest width or height in pixels that pictureDataUri accepts: 20000 passes, 20001 is refused.
// The check uses the size the reader reports before decoding, so a huge picture is turned away
// before memory is spent on its pixels.
constexpr int kMaxPickedSide = 20000;
const char *const kVietQrSite = "https://vietqr.io";
const char *const kSepaySite = "https://my.sepay.vn";

// None stands for a missing key and also for a value that is not a string, such as a number, so a
// damaged setting reads as unset instead of throwing. An empty string is still returned as a
// value, which lets callers tell "cleared" from "not set".
std::optional<QString> textIn(const Json &work, const char *key) {
    const auto it = work.find(key);
    if (it == work.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// The store id is taken once, at opening, and kept in the sheet, so the key field reads and writes
// the secrets of that same store. The call returns at once and does not wait for the sheet to
// close.
BlockConfigSheet *BlockConfigSheet::open(QWidget *context, const BillBlock &block) {
    auto *sheet = new BlockConfigSheet(block, bill().storeId());
    platform::ui::SheetOptions options;
    options.scrollControlled = true;
    options.heightFactor = 0.6;
    options.minHeightFactor = 0.4;
    options.maxHeightFactor = 0.95;
    platform::ui::showBottomSheet(context, sheet, options);
    return sheet;
}

// m_work is initialised from m_block, not from the parameter, because the parameter has already
// been moved from; this relies on m_block being declared before m_work. Settings that are not a
// JSON object, such as null, start as an empty object, since the fields look up and write values
// by key.
BlockConfigSheet::BlockConfigSheet(BillBlock block, std::optional<QString> store, QWidget *parent)
    : QWidget(parent), m_block(std::move(block)), m_store(std::move(store)),
      m_work(m_block.config.is_object() ? m_block.config : Json::object()) {
    setObjectName(QStringLiteral("blockConfigSheet"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(platform::ui::makeDragHandle(this));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 8);
    auto *title = new QLabel(billBlockTypeInfo(m_block.type).sheetTitle, this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setStyleSheet(
        QStringLiteral("color: %1; font-size: 17px; font-weight: bold;").arg(css(AppColors::deepNavy)));
    header->addWidget(title, 1);
    auto *doneButton = new QPushButton(QStringLiteral("Xong"), this);
    doneButton->setObjectName(QStringLiteral("sheetDone"));
    doneButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                             " border-radius: 8px; padding: 6px 18px; min-height: 30px; }")
                                  .arg(css(AppColors::deepNavy)));
    connect(doneButton, &QPushButton::clicked, this, [this] { done(); });
    header->addWidget(doneButton);
    col->addLayout(header);
    col->addWidget(AppTheme::makeDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sheetFields"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *fields = new QWidget(scroll);
    m_fieldsLayout = new QVBoxLayout(fields);
    m_fieldsLayout->setContentsMargins(20, 12, 20, 24);
    m_fieldsLayout->setSpacing(8);
    scroll->setWidget(fields);
    col->addWidget(scroll, 1);

    // The order matters: build appends the fields to m_fieldsLayout, the stretch after them keeps
    // them at the top, and refresh then applies the visibility conditions and fills in what the
    // helpers leave blank, such as the selected chip, the picture status and the chosen bank.
    build();
    m_fieldsLayout->addStretch(1);
    refresh();
}

// Folds "not set" into an empty string. Where a missing setting has to count as its default
// choice, as in the QR conditions, textIn is used instead.
QString BlockConfigSheet::textOf(const char *key) const { return textIn(m_work, key).value_or(QString()); }

// One changed setting can affect other fields, hence the full refresh. Choosing "sepay" for
// "mode", for instance, hides the account fields, shows the key field and moves the chip selection
// in a single pass.
void BlockConfigSheet::write(const char *key, Json value) {
    m_work[key] = std::move(value);
    refresh();
}

// A field without a condition is shown. Updaters of hidden fields are skipped; they catch up in
// the pass that shows the field again, because visibility is decided first and the updater runs
// right after it.
void BlockConfigSheet::refresh() {
    for (const Field &f : std::as_const(m_fields)) {
        const bool shown = !f.visible || f.visible();
        f.widget->setVisible(shown);
        if (shown && f.refresh) f.refresh();
    }
}

// The condition is copied from m_when at this moment, so a later change of m_when affects just the
// fields added after it. The order of the calls is also the order on screen.
void BlockConfigSheet::add(QWidget *widget, std::function<void()> refresh) {
    m_fieldsLayout->addWidget(widget);
    m_fields << Field{widget, std::move(refresh), m_when};
}

// Runs once, from the constructor. m_when is empty at that point, so the fields of the types other
// than the QR block are shown unconditionally. The key strings are the names under which the
// values are stored in the block's settings; renaming one here would leave values already stored
// under the old name unread.
void BlockConfigSheet::build() {
    using T = BillBlockType;
    // Font sizes are whole numbers with the suffix "pt"; the range differs by block type, for
    // example 10 to 24 for the shop header and 8 to 14 for the address.
    const auto fontSlider = [this](double min, double max) {
        slider(QStringLiteral("Cỡ chữ"), "fontSize", min, max, true);
    };
    switch (m_block.type) {
    case T::shopHeader:
        textField(QStringLiteral("Tên quán"), "shopName", QStringLiteral("VD: Velico"));
        textField(QStringLiteral("Tagline"), "tagline", QStringLiteral("VD: Vị Lớn 🍜"));
        fontSlider(10, 24);
        switchField(QStringLiteral("In đậm"), "bold");
        alignment(QStringLiteral("Căn lề"));
        break;
    case T::shopLogo:
        add(noteBox(QStringLiteral("Máy in nhiệt có thể in hình không rõ nét. Khuyến nghị dùng hình đen trắng, tương "
                                   "phản cao."),
                    P::tipsBox, this));
        // 400 limits the pixel width of the stored picture. It is separate from the "width"
        // setting below, which ranges from 40 to 160, so the stored picture can hold more detail
        // than the chosen width.
        pictureRow(QStringLiteral("Chọn logo từ thiết bị"), "imagePath", 400, QStringLiteral("Đã chọn logo tải lên"),
                   QStringLiteral("Chưa có logo"));
        slider(QStringLiteral("Chiều rộng ảnh (px)"), "width", 40, 160, false);
        alignment(QStringLiteral("Vị trí"));
        break;
    case T::shopAddress:
        textField(QStringLiteral("Địa chỉ"), "address", QStringLiteral("VD: 12 Nguyễn Huệ, Quận 1, TP.HCM"));
        fontSlider(8, 14);
        alignment(QStringLiteral("Căn lề"));
        break;
    case T::shopPhone:
        textField(QStringLiteral("Nhãn"), "label", QStringLiteral("ĐT:"));
        textField(QStringLiteral("Số điện thoại"), "phone", QStringLiteral("0909 123 456"));
        fontSlider(8, 14);
        alignment(QStringLiteral("Căn lề"));
        break;
    case T::divider:
        section(QStringLiteral("Kiểu đường kẻ"));
        chips("style", {{QStringLiteral("solid"), QStringLiteral("Liền")},
                        {QStringLiteral("dashed"), QStringLiteral("Đứt")},
                        {QStringLiteral("double"), QStringLiteral("Đôi")}});
        // Not a whole-number slider, because the range starts at 0.5 and fractions have to survive
        // in the settings.
        slider(QStringLiteral("Độ dày"), "thickness", 0.5, 3, false);
        break;
    case T::orderInfo:
        switchField(QStringLiteral("Hiện số đơn"), "showOrderNo");
        switchField(QStringLiteral("Hiện ngày giờ"), "showDate");
        switchField(QStringLiteral("Hiện tên thu ngân"), "showCashier");
        fontSlider(8, 14);
        break;
    case T::tableInfo:
        switchField(QStringLiteral("Hiện tên bàn"), "showTable");
        textField(QStringLiteral("Nhãn"), "label", QStringLiteral("Bàn:"));
        fontSlider(8, 14);
        break;
    case T::paymentMethod:
        textField(QStringLiteral("Nhãn"), "label", QStringLiteral("Thanh toán:"));
        fontSlider(8, 14);
        break;
    case T::loyaltyPoints:
        switchField(QStringLiteral("Hiện điểm vừa cộng"), "showEarned");
        switchField(QStringLiteral("Hiện tổng điểm"), "showBalance");
        switchField(QStringLiteral("Khung viền"), "borderBox");
        fontSlider(8, 14);
        break;
    case T::qrCode:
        buildQrFields();
        break;
    case T::customText:
        section(QStringLiteral("Nội dung"));
        multiLine("text", QStringLiteral("VD: Wifi: Velico | Pass: 123456"));
        fontSlider(8, 16);
        switchField(QStringLiteral("In đậm"), "bold");
        switchField(QStringLiteral("In nghiêng"), "italic");
        switchField(QStringLiteral("Khung viền"), "borderBox");
        alignment(QStringLiteral("Căn lề"));
        break;
    case T::spacer:
        slider(QStringLiteral("Chiều cao (px)"), "height", 4, 40, false);
        break;
    case T::footer:
        textField(QStringLiteral("Lời chính"), "text", QStringLiteral("Cảm ơn quý khách!"));
        textField(QStringLiteral("Lời phụ"), "subText", QStringLiteral("Hẹn gặp lại 🙏"));
        fontSlider(8, 16);
        switchField(QStringLiteral("In đậm"), "bold");
        alignment(QStringLiteral("Căn lề"));
        break;
    case T::taxInfo:
        textField(QStringLiteral("Mẫu số hóa đơn"), "invoicePattern", QStringLiteral("VD: 1/001"));
        textField(QStringLiteral("Ký hiệu hóa đơn"), "invoiceSerial", QStringLiteral("VD: 1C26TAA"));
        switchField(QStringLiteral("Hiện Mẫu số"), "showPattern");
        switchField(QStringLiteral("Hiện Ký hiệu"), "showSerial");
        fontSlider(8, 14);
        break;
    case T::itemsList:
    case T::totals:
    case T::appBranding:
        break; // locked: no settings
    }
}

// Sets m_when in stages, so moving a line across one of the assignments changes when its field is
// shown. With neither "qrSource" nor "mode" set, the mode chips and the account fields appear.
// With "custom_image" as the source, both vanish whatever "mode" holds, and the picture row takes
// their place. The source chips come before the first assignment and stay visible, so the user can
// switch back.
void BlockConfigSheet::buildQrFields() {
    section(QStringLiteral("Nguồn mã QR"));
    chips("qrSource", {{QStringLiteral("vietqr"), QStringLiteral("VietQR Tự động")},
                       {QStringLiteral("custom_image"), QStringLiteral("Tải ảnh QR lên")}});
    // A missing source counts as "vietqr", in line with chips, which shows its first choice as
    // selected when nothing is stored. The two have to agree, or the selected chip would not match
    // the fields under it.
    const auto vietQr = [this] {
        const std::optional<QString> s = textIn(m_work, "qrSource");
        return !s || *s == QLatin1String("vietqr");
    };
    // Takes vietQr by value because the condition is kept in m_fields and runs long after this
    // function has returned. A missing mode counts as "static", again the first chip.
    const auto staticMode = [this, vietQr] {
        const std::optional<QString> m = textIn(m_work, "mode");
        return vietQr() && (!m || *m == QLatin1String("static"));
    };
    m_when = vietQr;
    section(QStringLiteral("Chế độ QR"));
    chips("mode", {{QStringLiteral("static"), QStringLiteral("VietQR Tĩnh (Miễn phí)")},
                   {QStringLiteral("sepay"), QStringLiteral("SePay API (Tự động confirm)")}});

    m_when = staticMode;
    section(QStringLiteral("Thông tin tài khoản"));
    bankDropdown();
    textField(QStringLiteral("Số tài khoản"), "accountNo", QStringLiteral("01234567890"));
    textField(QStringLiteral("Tên chủ TK (IN HOA)"), "accountName", QString());
    section(QStringLiteral("Loại VietQR"));
    chips("qrType", {{QStringLiteral("dynamic"), QStringLiteral("QR Động (Có sẵn số tiền)")},
                     {QStringLiteral("static_amount"), QStringLiteral("QR Tĩnh (Không số tiền)")}});
    QLabel *typeNote = noteBox(QString(), P::qrInfo, this);
    typeNote->setObjectName(QStringLiteral("qrTypeNote"));
    // The text is set by the updater because it depends on "qrType". A missing type gives the
    // dynamic text, matching the first chip, "dynamic".
    add(typeNote, [this, typeNote] {
        const bool fixed = textOf("qrType") == QLatin1String("static_amount");
        typeNote->setText(
            (fixed ? QStringLiteral(
                         "ℹ️ QR Tĩnh: Chỉ chứa thông tin tài khoản. Khách hàng phải tự nhập số "
                         "tiền khi chuyển khoản.")
                   : QStringLiteral("⚡ QR Động: Tự động điền số tiền hoá đơn & nội dung. Khách chỉ cần "
                                    "quét & xác nhận.")) +
            QStringLiteral("\n🔗 Đăng ký hoặc tạo mã QR nhanh tại: ") + QString::fromLatin1(kVietQrSite));
    });

    // textOf is enough here: a missing mode reads as empty and does not equal "sepay", which is
    // right since the default is the static mode.
    m_when = [this, vietQr] { return vietQr() && textOf("mode") == QLatin1String("sepay"); };
    sepayKeyField();
    add(noteBox(QStringLiteral("✅ Tự động xác nhận thanh toán khi khách quét. Cần đăng ký tại ") +
                    QString::fromLatin1(kSepaySite),
                P::sepayInfo, this));

    // Needs no check of vietQr, because both test the same setting and "custom_image" already
    // excludes "vietqr".
    m_when = [this] { return textOf("qrSource") == QLatin1String("custom_image"); };
    pictureRow(QStringLiteral("Chọn ảnh QR từ thiết bị"), "qrImagePath", 500, QStringLiteral("Đã chọn ảnh QR tải lên"),
               QStringLiteral("Chưa có ảnh QR"));

    // Clears the condition; otherwise the size, caption and caption switch would be shown just for
    // an uploaded picture.
    m_when = {};
    section(QStringLiteral("Hiển thị"));
    chips("size", {{QStringLiteral("small"), QStringLiteral("Nhỏ")},
                   {QStringLiteral("medium"), QStringLiteral("Vừa")},
                   {QStringLiteral("large"), QStringLiteral("Lớn")}});
    textField(QStringLiteral("Chú thích QR"), "label", QStringLiteral("Quét để thanh toán"));
    switchField(QStringLiteral("Hiện chú thích"), "showLabel");
}

void BlockConfigSheet::section(const QString &title) { add(sectionLabel(title, this)); }

// Registers no updater: the text is loaded once, and afterwards the user's typing is the source,
// so a refresh caused by another field cannot disturb the text or the cursor. The handler writes
// to m_work directly, as no visibility condition depends on typed text. The hint is a placeholder
// and is not stored.
void BlockConfigSheet::textField(const QString &label, const char *key, const QString &hint) {
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(4);
    col->addWidget(fieldLabel(label, box));
    auto *input = new QLineEdit(textOf(key), box);
    input->setObjectName(QStringLiteral("field_") + QString::fromLatin1(key));
    input->setPlaceholderText(hint);
    col->addWidget(input);
    m_inputs.insert(QString::fromLatin1(key), input);
    const std::string name = key;
    connect(input, &QLineEdit::textEdited, this,
            [this, name](const QString &text) { m_work[name] = text.toStdString(); });
    add(box);
}

void BlockConfigSheet::multiLine(const char *key, const QString &hint) {
    auto *input = new QPlainTextEdit(textOf(key), this);
    input->setObjectName(QStringLiteral("field_") + QString::fromLatin1(key));
    input->setPlaceholderText(hint);
    // Room for four lines plus 16 pixels for frame and margins; a line spacing of 17 gives 4 * 17
    // + 16 = 84 pixels.
    input->setFixedHeight(input->fontMetrics().lineSpacing() * 4 + 16);
    const std::string name = key;
    // QPlainTextEdit has no signal limited to user edits, so this one would also fire for text set
    // by code. The initial text is passed to the constructor, before the connection, and so is not
    // written back.
    connect(input, &QPlainTextEdit::textChanged, this,
            [this, input, name] { m_work[name] = input->toPlainText().toStdString(); });
    add(input);
}

// A missing or non-boolean value reads as off. The key is copied into the lambda because read
// lives on in the registered updater.
void BlockConfigSheet::switchField(const QString &label, const char *key) {
    const auto read = [this, key = std::string(key)] {
        const auto it = m_work.find(key);
        return it != m_work.end() && it->is_boolean() && it->get<bool>();
    };
    auto *row = new SwitchRow(label, read(), this);
    row->setObjectName(QStringLiteral("switch_") + QString::fromLatin1(key));
    const std::string name = key;
    row->onChange = [this, name](bool on) { write(name.c_str(), on); };
    add(row, [row, read] { row->setValue(read()); });
}

// A missing or non-numeric value puts the slider at min without storing it: a shop header with no
// "fontSize" shows 10, and nothing is written until the slider reports a change.
void BlockConfigSheet::slider(const QString &label, const char *key, double min, double max, bool whole) {
    const auto read = [this, min, key = std::string(key)] {
        const auto it = m_work.find(key);
        return it != m_work.end() && it->is_number() ? it->get<double>() : min;
    };
    auto *row = new SliderRow({.label = label,
                               .min = min,
                               .max = max,
                               .whole = whole,
                               .suffix = whole ? QStringLiteral("pt") : QStringLiteral("px")},
                              read(), this);
    row->setObjectName(QStringLiteral("slider_") + QString::fromLatin1(key));
    const std::string name = key;
    // Whole sliders store a JSON integer, so 12.0 becomes 12; the cast drops any fraction. The
    // others keep the double, such as 0.5.
    row->onChange = [this, name, whole](double v) { write(name.c_str(), whole ? Json(qint64(v)) : Json(v)); };
    add(row, [row, read] { row->setValue(read()); });
}

// The list must not be empty, because the updater falls back to its first entry; put the default
// choice first. In each pair the first part is the stored value and the second the text on the
// chip. A click does not restyle the chip itself: it writes the value, and the refresh that
// follows selects the matching chip and deselects its siblings.
void BlockConfigSheet::chips(const char *key, const QList<std::pair<QString, QString>> &choices) {
    auto *box = new QWidget(this);
    auto *flow = new FlowLayout(box, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<std::pair<QString, QPushButton *>> buttons;
    for (const auto &[value, text] : choices) {
        QPushButton *chip = choiceChip(text, box);
        chip->setObjectName(QStringLiteral("chip_%1_%2").arg(QString::fromLatin1(key), value));
        flow->addWidget(chip);
        buttons << std::pair{value, chip};
        const std::string name = key;
        // The handler outlives the loop and the caller's list, so it needs its own copy of the
        // value.
        const QString v = value;
        connect(chip, &QPushButton::clicked, this, [this, name, v] { write(name.c_str(), v.toStdString()); });
    }
    const std::string name = key;
    add(box, [this, buttons, name] {
        // Absent: the first choice shows as chosen (nothing is written).
        const QString current = textIn(m_work, name.c_str()).value_or(buttons.first().first);
        for (const auto &[value, chip] : buttons) setChipSelected(chip, value == current, AppColors::deepNavy);
    });
}

void BlockConfigSheet::alignment(const QString &title) {
    add(fieldLabel(title, this));
    chips("align", {{QStringLiteral("left"), QStringLiteral("Trái")},
                    {QStringLiteral("center"), QStringLiteral("Giữa")},
                    {QStringLiteral("right"), QStringLiteral("Phải")}});
}

// The status goes by the start of the stored value: "data:image…", the form pictureDataUri
// produces, counts as chosen, and anything else, such as a file path, as none.
void BlockConfigSheet::pictureRow(const QString &title, const char *key, int maxWidth, const QString &chosen,
                                  const QString &none) {
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    auto *label = new QLabel(title, row);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(css(AppColors::deepNavy)));
    texts->addWidget(label);
    auto *status = new QLabel(row);
    status->setObjectName(QStringLiteral("pictureStatus_") + QString::fromLatin1(key));
    status->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(css(AppColors::mutedGrey)));
    texts->addWidget(status);
    h->addLayout(texts, 1);
    auto *pick = new QPushButton(QStringLiteral("Chọn ảnh"), row);
    pick->setObjectName(QStringLiteral("pick_") + QString::fromLatin1(key));
    AppTheme::setRole(pick, AppTheme::Role::OutlinedButton);
    h->addWidget(pick);
    const QString name = QString::fromLatin1(key);
    // Starts the coroutine without waiting for it; the sheet is passed as a QPointer, since it may
    // be closed while the picker is open.
    connect(pick, &QPushButton::clicked, this, [this, name, maxWidth] { pickPicture(this, name, maxWidth); });
    const std::string k = key;
    add(row, [this, status, k, chosen, none] {
        status->setText(textOf(k.c_str()).startsWith(QLatin1String("data:image")) ? chosen : none);
    });
}

void BlockConfigSheet::bankDropdown() {
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(4);
    col->addWidget(fieldLabel(QStringLiteral("Ngân hàng"), box));
    auto *combo = new QComboBox(box);
    combo->setObjectName(QStringLiteral("bankBin"));
    for (const VietQrBank &bank : VietQrService::banks())
        combo->addItem(bank.shortName + QStringLiteral(" — ") + bank.fullName, bank.bin);
    col->addWidget(combo);
    // activated is emitted when the user picks an entry, not when code sets the index, so showing
    // the fallback bank below does not store it.
    connect(combo, &QComboBox::activated, this,
            [this, combo](int index) { write("bankBin", combo->itemData(index).toString().toStdString()); });
    add(box, [this, combo] {
        // The fallback is for display: "bankBin" stays unset until the user picks a bank. A stored
        // value that is not in the list makes findData return -1, which leaves the box with no
        // selection.
        const QString bin = textIn(m_work, "bankBin").value_or(QStringLiteral("970422"));
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(combo->findData(bin));
    });
}

// The text comes from TemplateSecrets instead of m_work. If reading fails, the field is left
// empty, and because m_sepayKey is set by typing alone, closing with "Xong" does not overwrite the
// stored key with that blank.
void BlockConfigSheet::sepayKeyField() {
    auto *box = new QWidget(this);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 2, 0, 2);
    col->setSpacing(4);
    col->addWidget(fieldLabel(QStringLiteral("SePay API Key"), box));
    QString stored;
    try {
        stored = TemplateSecrets::sepayKey(m_store).value_or(QString());
    } catch (const std::exception &) {
    }
    auto *input = new QLineEdit(stored, box);
    input->setObjectName(QStringLiteral("field_sepayApiKey"));
    input->setEchoMode(QLineEdit::Password);
    input->setPlaceholderText(QStringLiteral("Lấy tại ") + QString::fromLatin1(kSepaySite));
    col->addWidget(input);
    // Any edit gives m_sepayKey a value, even when the field is cleared; an empty string therefore
    // means "cleared", while none means "untouched".
    connect(input, &QLineEdit::textEdited, this, [this](const QString &text) { m_sepayKey = text; });
    add(box);
}

// The key is saved first because that step can fail. In that case the error is shown and the
// method returns before the block is touched, leaving the sheet open with the edits intact for
// another try.
void BlockConfigSheet::done() {
    if (m_sepayKey) {
        try {
            TemplateSecrets::setSepayKey(m_store, *m_sepayKey);
        } catch (const std::exception &e) {
            showSaveError(this, platform::errorText(e));
            return;
        }
    }
    // A copy, so m_work stays as the user left it. Erasing a name that is not there does nothing.
    Json settings = m_work;
    settings.erase(TemplateSecrets::sepayKeyName().toStdString()); // the key lives in the secret store only
    bill().updateBlock(m_block.id, settings);
    platform::ui::closeSheet(this);
}

// Shrinks in two steps: the reader scales while decoding when it knows the size beforehand, and a
// second check corrects the result. The size limit applies to the PNG bytes; the base64 text that
// is returned is about a third longer.
QString BlockConfigSheet::pictureDataUri(const QString &path, int maxWidth) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Read without decoding the pixels. The size is invalid, with sides of -1, if the format
    // cannot tell; such a picture passes both checks here and is scaled after decoding.
    const QSize size = reader.size();
    if (size.width() > kMaxPickedSide || size.height() > kMaxPickedSide)
        throw platform::AppError(QStringLiteral("Ảnh quá lớn"));
    // Keeps the proportions: 4000 x 3000 with a maxWidth of 400 becomes 400 x 300. The product is
    // computed in 64 bits so that it cannot overflow an int, and the height is at least 1, as a
    // 10000 x 10 strip would otherwise come out as 400 x 0.
    if (size.isValid() && size.width() > maxWidth)
        reader.setScaledSize(QSize(maxWidth, std::max(1, int(qint64(size.height()) * maxWidth / size.width()))));
    QImage image = reader.read();
    if (image.isNull()) throw platform::AppError(QStringLiteral("Không đọc được ảnh: ") + reader.errorString());
    // Still needed after the scaling above, because the reported size ignores the rotation that
    // setAutoTransform applies. A picture stored as 3000 x 4000 and turned by 90 degrees is read
    // at 400 x 533, becomes 533 x 400, and is brought down to 400 wide here.
    if (image.width() > maxWidth) image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw platform::AppError(QStringLiteral("Không chuyển được ảnh sang PNG"));
    if (png.size() > BillPdfGenerator::kMaxPictureBytes) throw platform::AppError(QStringLiteral("Ảnh quá lớn"));
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Static, with its arguments by value, because it is suspended while the picker is open and the
// sheet can be destroyed in the meantime; the coroutine then holds nothing that dangles.
QCoro::Task<> BlockConfigSheet::pickPicture(QPointer<BlockConfigSheet> self, QString key, int maxWidth) {
    QString error;
    std::optional<QString> uri;
    try {
        platform::ImagePickOptions options;
        options.maxWidth = maxWidth;
        const std::optional<QString> path =
            co_await platform::FilePicker::pickImage(platform::ImageSource::Gallery, options);
        // No path means that nothing was picked; uri then stays empty and the current picture is
        // kept. The width is enforced here whatever the picker made of its own option.
        if (path) uri = pictureDataUri(*path, maxWidth);
    } catch (...) {
        // The error is just noted here and shown further down, after the check that the sheet
        // still exists.
        error = platform::errorText(std::current_exception());
    }
    if (!self) co_return;
    if (!error.isEmpty()) {
        showSaveError(self, error);
        co_return;
    }
    // Goes through write so that the refresh updates the status text of the picture row.
    if (uri) self->write(key.toStdString().c_str(), uri->toStdString());
}

} // namespace app::bill_printer

#include "moc_BlockConfigSheet.cpp"
