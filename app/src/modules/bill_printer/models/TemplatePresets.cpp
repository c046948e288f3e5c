/*
 * Builds the ready-made receipt and kitchen ticket layouts. Small helpers turn a few arguments
 * into the settings map of one block type, templ() joins such blocks to a paper size, and
 * billPresets() lists the results with their texts. The order of blocks in a list is the order in
 * which BillPdfGenerator::receiptContent prints them, from top to bottom. kitchen() fills a flat
 * set of switches and font sizes instead, and kitchenPresets() keeps its list for the life of the
 * program.
 */
#include "modules/bill_printer/models/TemplatePresets.h"

namespace app::bill_printer {

namespace {

using T = BillBlockType;

// One preset block: a new id, enabled, exactly the given settings.
BillBlock _b(BillBlockType type, Json config) { return BillBlock::make(type, std::move(config)); }

// Ends each block list written out below. An enabled appBranding block stops
// BillPdfGenerator::receiptContent from appending its own branding line, so the line is printed
// once. Removing this block from a preset would therefore not remove the line from the receipt.
BillBlock branding() { return _b(T::appBranding, settingsOf({{"fontSize", 8}, {"align", "center"}})); }
// The presets pass "solid", "dashed" or "double" as the style and thicknesses from 0.5 to 1.0.
BillBlock divider(const char *style, double thickness) {
    return _b(T::divider, settingsOf({{"style", style}, {"thickness", thickness}}));
}
// header(14) stores no tagline key at all, while header(16, "Chào mừng quý khách") stores one
// between the shop name and the font size.
BillBlock header(int size, const char *tagline = nullptr) {
    // Null means that the key is left out, which is a different configuration from an empty
    // tagline such as elegant_a4 stores.
    if (!tagline)
        return _b(T::shopHeader,
                  settingsOf({{"shopName", ""}, {"fontSize", size}, {"bold", true}, {"align", "center"}}));
    return _b(
        T::shopHeader,
        settingsOf({{"shopName", ""}, {"tagline", tagline}, {"fontSize", size}, {"bold", true}, {"align", "center"}}));
}
BillBlock address(int size) {
    return _b(T::shopAddress, settingsOf({{"address", ""}, {"fontSize", size}, {"align", "center"}}));
}
BillBlock phone(int size, const char *label) {
    return _b(T::shopPhone, settingsOf({{"phone", ""}, {"fontSize", size}, {"align", "center"}, {"label", label}}));
}
// Order number and date are switched on for every caller, and only the cashier is a choice. The
// three 58 mm presets leave the cashier out; the 80 mm and A4 lists written out below show it.
BillBlock orderInfo(bool cashier, int size) {
    return _b(T::orderInfo,
              settingsOf({{"showOrderNo", true}, {"showDate", true}, {"showCashier", cashier}, {"fontSize", size}}));
}
// The block has its table switched on whenever it is present. A preset without a table line, such
// as takeaway_58 or foodcourt_80, leaves the whole block out instead of passing a flag.
BillBlock tableInfo(const char *label, int size) {
    return _b(T::tableInfo, settingsOf({{"showTable", true}, {"label", label}, {"fontSize", size}}));
}
// The quantity is shown in every case. The two switches stand side by side, unit price first and
// line total second: items(10, false, false) in takeaway_58 leaves names and quantities at size
// 10.
BillBlock items(int size, bool price = true, bool total = true) {
    return _b(T::itemsList,
              settingsOf({{"showPrice", price}, {"showQty", true}, {"showTotal", total}, {"fontSize", size}}));
}
// Mind the order of the two sizes, which the compiler cannot check: totals(false, 13, 9) hides the
// subtotal, sets the grand total at 13 and the rest of the block at 9. No showTax key is written
// here, so elegant_a4, which turns tax on, spells out its own totals block.
BillBlock totals(bool subtotal, int totalSize, int size) {
    return _b(T::totals, settingsOf({{"showSubtotal", subtotal},
                                     {"showDiscount", true},
                                     {"boldTotal", true},
                                     {"totalFontSize", totalSize},
                                     {"fontSize", size}}));
}
BillBlock payment(const char *label, int size) {
    return _b(T::paymentMethod, settingsOf({{"label", label}, {"fontSize", size}}));
}
// Both texts are stored even when one is empty, so the subText key exists in every footer made
// here.
BillBlock footer(const char *text, const char *sub, int size, bool bold) {
    return _b(T::footer,
              settingsOf({{"text", text}, {"subText", sub}, {"fontSize", size}, {"align", "center"}, {"bold", bold}}));
}
// The last two arguments are bold and border, in that order. (14, true, false) gives a bold line
// without a box, (10, false, true) a plain one inside a box.
BillBlock customText(const char *text, int size, bool bold, bool border) {
    return _b(
        T::customText,
        settingsOf({{"text", text}, {"fontSize", size}, {"bold", bold}, {"align", "center"}, {"borderBox", border}}));
}

// The paper key decides the page width later: "58mm" gives 48 mm, "a4" gives 210 mm and anything
// else 70 mm. A misspelt key would thus not fail but silently print at 70 mm.
BillBlockTemplate templ(const char *paper, QList<BillBlock> blocks) {
    BillBlockTemplate t;
    // Latin-1 is enough because the paper keys are plain ASCII, unlike the header texts in
    // kitchen().
    t.paperSize = QString::fromLatin1(paper);
    t.blocks = std::move(blocks);
    return t;
}

// Four switches and then four sizes follow each other without any type to tell them apart, so
// check the order when adding a preset. For bar_counter, true, false, false, true shows the order
// number, hides time and note and keeps the rules; 20, 16, 14, 22 are the sizes of header, table,
// item and quantity.
KitchenTicketTemplate kitchen(const char *paper, const char *headerText, bool orderNo, bool dateTime, bool note,
                              bool divider, int hfont, int tfont, int ifont, int qfont) {
    KitchenTicketTemplate t;
    t.paperSize = QString::fromLatin1(paper);
    // The headers contain Vietnamese letters, whose UTF-8 bytes would turn into wrong characters
    // if read as Latin-1.
    t.headerText = QString::fromUtf8(headerText);
    t.showOrderNumber = orderNo;
    t.showDateTime = dateTime;
    // Table name, bold item names and waiter name are not parameters: they are on in every kitchen
    // preset, including minimal_kitchen.
    t.showTableName = true;
    t.showNote = note;
    t.showDivider = divider;
    t.headerFontSize = hfont;
    t.tableFontSize = tfont;
    t.itemFontSize = ifont;
    // In each preset the quantity is the largest of the four sizes. The ticket draws it in a disc
    // 8 units wider than this size, so 22 gives a disc of 30 and a larger value also narrows the
    // space for the item name.
    t.qtyFontSize = qfont;
    t.boldItemName = true;
    t.showWaiterName = true;
    return t;
}

} // namespace

// Returns a fresh list by value, so a caller may change its copy without touching later calls. The
// preset standard_80 takes BillBlockTemplate::defaultTemplate(), which means that a change to the
// default also changes this entry.
QList<BillPreset> billPresets() {
    // Spacer, QR code and loyalty blocks have no helper and go through _b directly with their keys
    // written out. A key left out is really absent: full_80 sets no showBalance for its loyalty
    // block, whereas loyalty_80 does.
    return {
        {QStringLiteral("minimal_58"), QStringLiteral("Tối Giản"), QStringLiteral("Nhanh"),
         QStringLiteral("Tên quán, món, tổng tiền. In nhanh nhất."),
         templ("58mm",
               {header(14), divider("solid", 0.5), orderInfo(false, 9), tableInfo("Bàn:", 9), divider("dashed", 0.5),
                items(9), divider("solid", 0.5), totals(false, 13, 9), footer("Cảm ơn!", "", 10, true), branding()})},
        {QStringLiteral("standard_80"), QStringLiteral("Tiêu Chuẩn"), QStringLiteral("Phổ biến"),
         QStringLiteral("Đầy đủ địa chỉ, SĐT, tên bàn, điểm thưởng."), BillBlockTemplate::defaultTemplate()},
        {QStringLiteral("full_80"), QStringLiteral("Chuyên Nghiệp"), QStringLiteral("Nhà hàng"),
         QStringLiteral("Đầy đủ nhất: QR, điểm thưởng, lời cảm ơn trang trọng."),
         templ("80mm", {header(16, "Chào mừng quý khách"), address(10), phone(10, "ĐT:"), divider("double", 1.0),
                        orderInfo(true, 10), tableInfo("Bàn:", 10), divider("dashed", 0.8), items(10),
                        divider("solid", 1.0), totals(true, 14, 10), payment("Thanh toán:", 10),
                        _b(T::loyaltyPoints, settingsOf({{"showEarned", true}, {"borderBox", true}, {"fontSize", 10}})),
                        divider("solid", 0.5), footer("Cảm ơn quý khách!", "Hẹn gặp lại 🙏", 12, true), branding()})},
        {QStringLiteral("cafe_58"), QStringLiteral("Quán Café"), QStringLiteral("Café"),
         QStringLiteral("58mm gọn nhẹ, phong cách café hiện đại."),
         templ("58mm",
               {header(13, "☕ Good coffee, Good day"), phone(9, "📞"), divider("dashed", 0.5), orderInfo(false, 9),
                tableInfo("Order:", 9), divider("dashed", 0.5), items(9), divider("solid", 0.5), totals(false, 12, 9),
                footer("Thanks! See you soon ☕", "", 10, false), branding()})},
        {QStringLiteral("takeaway_58"), QStringLiteral("Mang Đi"), QStringLiteral("Takeaway"),
         QStringLiteral("Tập trung tên khách, số đơn to để giao đúng túi."),
         templ("58mm", {header(13), divider("solid", 1.0), customText("🛵 MANG ĐI", 14, true, false),
                        orderInfo(false, 9), divider("dashed", 0.5), items(10, false, false), divider("solid", 1.0),
                        totals(false, 13, 9), payment("TT:", 9), branding()})},
        {QStringLiteral("foodcourt_80"), QStringLiteral("Food Court"), QStringLiteral("Chuỗi"),
         QStringLiteral("Phù hợp chuỗi, food court: mã đơn nổi bật, in nhanh."),
         templ("80mm", {header(15), address(9), divider("solid", 1.0), orderInfo(true, 10), divider("dashed", 0.5),
                        items(10), divider("solid", 1.0), totals(true, 14, 10), payment("Thanh toán:", 10),
                        footer("Cảm ơn!", "", 10, false), branding()})},
        {QStringLiteral("qr_80"), QStringLiteral("QR Thanh Toán"), QStringLiteral("Cashless"),
         QStringLiteral("Tích hợp QR chuyển khoản, không cần tiền mặt."),
         templ("80mm",
               {header(15), address(10), phone(10, "ĐT:"), divider("solid", 1.0), orderInfo(true, 10),
                tableInfo("Bàn:", 10), divider("dashed", 0.5), items(10), divider("solid", 1.0), totals(true, 14, 10),
                _b(T::qrCode, settingsOf({{"mode", "static"},
                                          {"accountNo", ""},
                                          {"accountName", ""},
                                          {"size", "medium"},
                                          {"label", "Quét để thanh toán"},
                                          {"showLabel", true}})),
                footer("Cảm ơn quý khách!", "", 11, true), branding()})},
        {QStringLiteral("loyalty_80"), QStringLiteral("Tích Điểm"), QStringLiteral("Loyalty"),
         QStringLiteral("Nhấn mạnh điểm thưởng, khuyến khích khách quay lại."),
         templ("80mm",
               {header(15, "Tích điểm - Nhận quà"), phone(10, "ĐT:"), divider("solid", 1.0), orderInfo(true, 10),
                tableInfo("Bàn:", 10), divider("dashed", 0.5), items(10), divider("solid", 1.0), totals(true, 14, 10),
                payment("Thanh toán:", 10), divider("dashed", 0.5),
                _b(T::loyaltyPoints,
                   settingsOf({{"showEarned", true}, {"showBalance", true}, {"borderBox", true}, {"fontSize", 11}})),
                footer("🎁 Tích đủ điểm - Đổi ưu đãi!", "Cảm ơn quý khách", 11, true), branding()})},
        {QStringLiteral("elegant_a4"), QStringLiteral("Sang Trọng A4"), QStringLiteral("Fine dining"),
         QStringLiteral("Khổ A4 cho nhà hàng cao cấp, in máy văn phòng."),
         templ("a4",
               {_b(T::shopHeader,
                   settingsOf(
                       {{"shopName", ""}, {"tagline", ""}, {"fontSize", 20}, {"bold", true}, {"align", "center"}})),
                address(12), phone(12, "Tel:"), _b(T::spacer, settingsOf({{"height", 10.0}})), divider("double", 1.0),
                orderInfo(true, 12), tableInfo("Bàn số:", 12), divider("solid", 0.5), items(12), divider("solid", 1.0),
                _b(T::totals, settingsOf({{"showSubtotal", true},
                                          {"showDiscount", true},
                                          {"showTax", true},
                                          {"boldTotal", true},
                                          {"totalFontSize", 16},
                                          {"fontSize", 12}})),
                payment("Phương thức:", 12), _b(T::spacer, settingsOf({{"height", 16.0}})),
                footer("Trân trọng cảm ơn Quý khách!", "Hân hạnh được phục vụ", 14, true), branding()})},
        {QStringLiteral("wifi_promo"), QStringLiteral("Có WiFi & KM"), QStringLiteral("Café / Quán"),
         QStringLiteral("Hiển thị WiFi, khuyến mãi cuối bill."),
         templ("80mm", {header(15), address(10), divider("solid", 0.8), orderInfo(true, 10), tableInfo("Bàn:", 10),
                        divider("dashed", 0.5), items(10), divider("solid", 1.0), totals(true, 14, 10),
                        payment("Thanh toán:", 10), divider("dashed", 0.5),
                        customText("📶 WiFi: Velico_5G  Pass: 40617395", 10, false, true),
                        customText("🎁 Mua 5 ly tặng 1 ly — xuất trình bill này", 9, false, false),
                        footer("Cảm ơn quý khách!", "", 10, true), branding()})},
    };
}

// Returns a reference to one shared list, which stays valid until the program ends. The templates
// carry no block ids, so nothing has to be made anew for each caller as in billPresets().
const QList<KitchenPreset> &kitchenPresets() {
    // Built on the first call; C++ guarantees that this happens once even when several threads
    // arrive together.
    static const QList<KitchenPreset> list{
        {QStringLiteral("standard_kitchen"), QStringLiteral("Bếp Tiêu Chuẩn"), QStringLiteral("Phổ biến"),
         QStringLiteral("Font cân đối, đủ tên bàn + ghi chú."),
         kitchen("80mm", "PHIẾU BẾP", true, true, true, true, 18, 16, 14, 22)},
        {QStringLiteral("large_font"), QStringLiteral("Font Siêu To"), QStringLiteral("Dễ đọc"),
         QStringLiteral("Số lượng & tên món cực to, bếp nhìn xa vẫn đọc rõ."),
         kitchen("80mm", "PHIẾU BẾP", true, true, true, true, 22, 20, 18, 28)},
        {QStringLiteral("compact_kitchen_58"), QStringLiteral("Gọn Nhẹ 58mm"), QStringLiteral("Nhỏ gọn"),
         QStringLiteral("Máy in cầm tay, chữ to để bù khổ nhỏ."),
         kitchen("58mm", "PHIẾU BẾP", true, true, true, true, 20, 18, 16, 24)},
        {QStringLiteral("bar_counter"), QStringLiteral("Bar Nước"), QStringLiteral("Bar"),
         QStringLiteral("Tiêu đề BAR NƯỚC, ẩn ghi chú không cần thiết."),
         kitchen("80mm", "BAR NƯỚC", true, false, false, true, 20, 16, 14, 22)},
        {QStringLiteral("hot_kitchen"), QStringLiteral("Bếp Nóng"), QStringLiteral("Bếp nóng"),
         QStringLiteral("Tiêu đề BẾP NÓNG, số lượng nổi bật."),
         kitchen("80mm", "BẾP NÓNG", true, true, true, true, 20, 16, 14, 24)},
        {QStringLiteral("minimal_kitchen"), QStringLiteral("Tối Giản Bếp"), QStringLiteral("Nhanh"),
         QStringLiteral("Chỉ tên bàn + món + số lượng. In siêu nhanh."),
         kitchen("80mm", "PHIẾU BẾP", false, false, false, false, 16, 14, 12, 18)},
    };
    return list;
}

} // namespace app::bill_printer
