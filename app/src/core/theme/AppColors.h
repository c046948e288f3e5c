#pragma once
// The palette of the application's theme, and the colours screens use by role. Screens take their colours from
// here (no colour literals in screens and widgets); a colour with a new role gets a named token below.
//
//   p.setBrush(AppColors::translucent(AppColors::white, 51));
//   label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::css(AppColors::white, 0.6)));
#include <QColor>
#include <QString>

namespace app::AppColors {

// ---- the theme
inline constexpr QRgb navy = 0xFF1E1C5E;       // primary; app bars, snack bars, neutral notices
inline constexpr QRgb orange = 0xFFE85D20;     // secondary; elevated buttons, text buttons, FAB
inline constexpr QRgb cream = 0xFFFAF7F2;      // surface; page and dialog background
inline constexpr QRgb ink = 0xFF1A1207;        // text and icons on the surface
inline constexpr QRgb mutedGrey = 0xFF9E9085;  // hints, secondary text
inline constexpr QRgb labelBrown = 0xFF5C5248; // input labels
inline constexpr QRgb line = 0xFFE0D8CC;       // borders and dividers
inline constexpr QRgb red = 0xFFC62828;        // errors and decreases
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;      // shadows (always translucent)
inline constexpr QRgb green = 0xFF2E7D32;      // success and increases
inline constexpr QRgb deepNavy = 0xFF1C2151;   // headings and body text of many screens
inline constexpr QRgb warmOrange = 0xFFFF6B35; // accents of many screens

// ---- light surfaces and greys
inline constexpr QRgb sand = 0xFFF3EEE6;        // inner square of the dashboard's "add module" tile
inline constexpr QRgb pressedFace = 0xFFECE6DC; // pressed face of a light PIN key
inline constexpr QRgb paleLine = 0xFFEEEBE6;    // divider beside the wide shell's side bar
inline constexpr QRgb noticeBand = deepNavy;    // the window's strip kept for notices (empty while none shows)
inline constexpr QRgb peach = 0xFFFDE7DC;       // picture circle of the time-clock gate
inline constexpr QRgb orangeTint = 0xFFFDEBE3;  // version badge of the update dialog
inline constexpr QRgb parchment = 0xFFF5F1EA;   // change-log box of the update dialog
inline constexpr QRgb errorTint = 0xFFFDECEA;   // error banner on light pages
inline constexpr QRgb neutralGrey = 0xFF9E9E9E; // inactive bottom-bar labels; slider handle rims
inline constexpr QRgb lightGrey = 0xFFBDBDBD;   // inactive bottom-bar icons
inline constexpr QRgb addedGreen = 0xFF388E3C;  // top of a module card's gradient once added (green below)

// ---- table service
inline constexpr QRgb alertRed = 0xFFEF4444; // a failed kitchen send
inline constexpr QRgb paleNavy = 0xFFE8E9F2; // the kitchen-send button with nothing to send
namespace tables {
inline constexpr QRgb occupied = alertRed;        // "Đang có khách" chip; "Huỷ bàn"; the "Đã huỷ" label
inline constexpr QRgb free = 0xFF22C55E;          // "Bàn trống" chip, "○ Trống" badge, "Bếp xong", success notices
inline constexpr QRgb mutedNavy = 0xFF6B6F8F;     // second line of a free card
inline constexpr QRgb panelFree = green;          // side panel: "Trống"
inline constexpr QRgb panelServing = 0xFFE65100;  // side panel: "Đang phục vụ"
inline constexpr QRgb panelGuests = 0xFF1565C0;   // side panel: "Số khách", the guests badge's text
inline constexpr QRgb guestsBadge = 0xFFE3F2FD;   // the guests badge of a serving row
inline constexpr QRgb closeTint = 0xFFFFEBEE;     // the forced-close button's face
inline constexpr QRgb sent = 0xFF3B82F6;          // "Đã gửi"
inline constexpr QRgb cooking = 0xFFF59E0B;       // "Đang làm"; "Chuyển"
inline constexpr QRgb unsent = 0xFF64748B;        // "Chưa gửi"
inline constexpr QRgb ready = 0xFF16A34A;         // the kitchen-ready notice
inline constexpr QRgb addFailed = 0xFFD32F2F;     // "Lỗi thêm món: …"
inline constexpr QRgb cardLine = 0xFFE5E7EB;      // borders of rows and cards in the table sheets
inline constexpr QRgb softFace = 0xFFF8F9FB;      // faces of tiles and steppers in the table sheets
// the table checkout
inline constexpr QRgb payCash = 0xFF4CAF50;       // "Tiền mặt" tile
inline constexpr QRgb payTransfer = 0xFF2196F3;   // "Chuyển khoản" tile
inline constexpr QRgb payCard = 0xFF9C27B0;       // "Thẻ" tile
inline constexpr QRgb payAccent = warmOrange;      // the amount due, "In tạm tính", the voucher box
inline constexpr QRgb payRefused = 0xFFEF4444;    // the permission refusal
inline constexpr QRgb paidCheck = 0xFF22C55E;     // the success notice's check and amount
inline constexpr QRgb paidTint = 0xFFDCFCE7;      // its pale circle; the customer and change boxes
inline constexpr QRgb shortTint = 0xFFFFF3E0;     // the "Còn thiếu" box and the voucher box
inline constexpr QRgb qrTint = 0xFFE3F2FD;        // the VietQR box
inline constexpr QRgb inertFace = 0xFFE0E0E0;     // a question's confirm button before it may be pressed
inline constexpr QRgb transferIdle = 0xFFCCC4B8;  // "Chọn bàn đích" with no table chosen
inline constexpr QRgb busyTile = 0xFFF0EAE1;      // an occupied table among the transfer targets
} // namespace tables
// ---- the cash book and the report screens
inline constexpr QRgb incomeOnNavy = 0xFF81C784;  // income and growth figures on the navy header
inline constexpr QRgb expenseOnNavy = 0xFFEF9A9A; // expense and decline figures on the navy header
inline constexpr QRgb incomeShadow = 0xFF1B5E20;  // shadow under the "+ Ghi thu" button
inline constexpr QRgb expenseShadow = 0xFF7F0000; // shadow under the "− Ghi chi" button
inline constexpr QRgb sidePanel = 0xFFF5F0EA;     // background of the wide layouts' side panels

// ---- the night backdrop of the sign-in screens, and what sits on it
inline constexpr QRgb night = 0xFF0C0B26;            // bottom of the sign-in backdrop; the splash's rim
inline constexpr QRgb nightSoft = 0xFF0D0C2B;        // bottom of the PIN and onboarding backdrop
inline constexpr QRgb splashGlow = 0xFF2B277A;       // centre of the splash's glow as it starts
inline constexpr QRgb splashGlowLate = 0xFF3A2A86;   // centre of the splash's glow once it has drifted
inline constexpr QRgb splashMidLate = 0xFF171A58;    // middle of the splash's glow once drifted (navy at the start)
inline constexpr QRgb amber = 0xFFFFB347;            // warm end of the splash's progress bar
inline constexpr QRgb errorOnDark = 0xFFEF5350;      // error icon and rim on dark screens
inline constexpr QRgb errorTextOnDark = 0xFFFFCDD2;  // error banner text on dark screens
inline constexpr QRgb fieldErrorOnDark = 0xFFFF8A80; // field error lines of the onboarding form
inline constexpr QRgb fieldBlue = 0xFF3B82F6;        // onboarding field icon: owner name
inline constexpr QRgb fieldViolet = 0xFF8B5CF6;      // onboarding field icon: e-mail

// ---- role badges of the store picker (on the night backdrop)
namespace storeRole {
inline constexpr QRgb owner = amber;
inline constexpr QRgb manager = 0xFF4F9EFF;
inline constexpr QRgb cashier = 0xFF2DD4BF;
inline constexpr QRgb waiter = 0xFFA78BFA;
inline constexpr QRgb kitchen = 0xFFFF6B6B;
inline constexpr QRgb stock = 0xFF86EFAC;
} // namespace storeRole

// ---- colours the role manager's templates give new roles
namespace roleTemplate {
inline constexpr QRgb cashier = 0xFF1D4ED8;
inline constexpr QRgb waiter = 0xFF065F46;
inline constexpr QRgb kitchen = 0xFFDC2626;
inline constexpr QRgb stock = 0xFF92400E;
inline constexpr QRgb manager = 0xFF7C3AED;
inline constexpr QRgb barista = 0xFFB45309;
inline constexpr QRgb guard = 0xFF374151;
inline constexpr QRgb delivery = 0xFF0369A1;
} // namespace roleTemplate

// ---- the staff screens: built-in role badges and the on-shift state
namespace staffBadge {
inline constexpr QRgb owner = warmOrange;
inline constexpr QRgb manager = roleTemplate::manager;
inline constexpr QRgb cashier = roleTemplate::cashier;
inline constexpr QRgb waiter = roleTemplate::waiter;
inline constexpr QRgb kitchen = roleTemplate::kitchen;
inline constexpr QRgb stock = roleTemplate::stock;
} // namespace staffBadge
namespace staff {
inline constexpr QRgb onShift = 0xFF22C55E;   // "Đang làm ca" dot and count
inline constexpr QRgb offShift = neutralGrey; // "Chưa vào ca" dot and count
inline constexpr QRgb roleDot = warmOrange;   // "Theo vai trò" rows, the tab underline, the action button
inline constexpr QRgb notice = 0xFFF59E0B;    // "no roles yet" notices
inline constexpr QRgb headerTop = deepNavy;   // the header's gradient
inline constexpr QRgb headerBottom = 0xFF2D3480;
inline constexpr QRgb chipBorder = line; // unselected filter chips
} // namespace staff

// ---- accents of the navigation tabs (slot picker)
namespace tabAccent {
inline constexpr QRgb home = deepNavy;
inline constexpr QRgb sales = 0xFFE07B39;
inline constexpr QRgb stock = 0xFF00796B;
inline constexpr QRgb finance = green;
inline constexpr QRgb loyalty = 0xFFAD1457;
inline constexpr QRgb report = 0xFF6A1B9A;
inline constexpr QRgb settings = 0xFF455A64;
inline constexpr QRgb tables = 0xFFF57F17;
inline constexpr QRgb kitchen = red;
inline constexpr QRgb staff = 0xFF1565C0;
inline constexpr QRgb timeClock = 0xFF283593;
inline constexpr QRgb recipes = 0xFF00838F;
inline constexpr QRgb payroll = 0xFF558B2F;
inline constexpr QRgb ops = 0xFF4527A0;
inline constexpr QRgb log = deepNavy;
} // namespace tabAccent

// ---- the time clock
namespace timeClock {
inline constexpr QRgb open = 0xFF16A34A;       // clock-in button, open shifts, "✓ Ở quán", "Giờ tuần"
inline constexpr QRgb close = 0xFFDC2626;      // clock-out button and dialog, "⚠️ Lệch …", "Lệch vị trí"
inline constexpr QRgb warning = 0xFFEA580C;    // fence dialog, "Giờ hôm nay", "Hôm nay"
inline constexpr QRgb closedEdge = 0xFFE5E7EB; // edge of a closed shift's card
inline constexpr QRgb noGps = lightGrey;       // "⚠️ Không GPS"
inline constexpr QRgb page = 0xFFF5F6FA;       // page background
inline constexpr QRgb skeleton = 0xFFE5E7EB;   // the clock's loading shapes
inline constexpr QRgb tile = 0xFFEEF0F6;       // photo placeholders and member tiles
inline constexpr QRgb subtle = 0xFF6B7280;     // secondary texts of the cards
} // namespace timeClock

// ---- payroll: dispute subjects and states, salary modes
namespace payroll {
inline constexpr QRgb subjectHours = 0xFF1E88E5;     // "Giờ làm sai"
inline constexpr QRgb subjectOvertime = 0xFF8E24AA;  // "Tăng ca sai"
inline constexpr QRgb subjectDeduction = red;        // "Khấu trừ sai"
inline constexpr QRgb subjectOther = neutralGrey;    // "Vấn đề khác"
inline constexpr QRgb open = red;                    // open disputes: chip, "N mới" badge, card border
inline constexpr QRgb openCard = errorTint;          // open disputes' card
inline constexpr QRgb handled = green;               // handled disputes' chip; "Khiếu nại đã gửi thành công!"
inline constexpr QRgb replyBox = 0xFFF1F8E9;         // the manager's reply under a dispute
inline constexpr QRgb modeHourly = 0xFF0EA5E9;       // "M1" sky blue
inline constexpr QRgb modeFixed = 0xFF8B5CF6;        // "M2" violet
inline constexpr QRgb modeFixedOt = 0xFFEC4899;      // "M3" pink
inline constexpr QRgb modeDaily = 0xFF22C55E;        // "M4" green
inline constexpr QRgb modeOther = neutralGrey;       // any other mode
inline constexpr QRgb infoBox = 0xFFFFF8E1;          // hint boxes of the configuration screens
inline constexpr QRgb paid = green;                  // "Đã trả": periods and payslips
inline constexpr QRgb approved = 0xFF1E88E5;         // "Đã duyệt"
inline constexpr QRgb pending = 0xFFEF6C00;          // "Chờ duyệt", "Chờ trả", "Chờ phản hồi"
inline constexpr QRgb draft = neutralGrey;           // "Nháp", "Không giải quyết"
inline constexpr QRgb hold = 0xFFFFA000;             // "Tạm giữ"
inline constexpr QRgb net = warmOrange;              // the net pay figures ("Thực lĩnh")
inline constexpr QRgb addition = green;              // bonuses and allowances
inline constexpr QRgb deduction = red;               // deductions
inline constexpr QRgb page = 0xFFF5F6FA;             // page background of the payroll screens
inline constexpr QRgb barDraft = 0xFFE0E0E0;         // the report's bars of periods not yet approved
inline constexpr QRgb rankGold = 0xFFFFB300;         // the report's first three staff
inline constexpr QRgb rankSilver = 0xFF90A4AE;
inline constexpr QRgb rankBronze = 0xFF8D6E63;
} // namespace payroll
// ---- printing: the hub's cards and the printer settings
namespace printing {
inline constexpr QRgb stationsCard = 0xFFD97706;   // "Cấu Hình Trạm In"
inline constexpr QRgb billCard = deepNavy;         // "Thiết Kế Hoá Đơn"
inline constexpr QRgb hotKitchenCard = 0xFF7C3AED; // "Thiết Kế Bếp Nóng"; kitchen designers' violet
inline constexpr QRgb barCard = 0xFF9333EA;        // "Thiết Kế Bếp Bar"
inline constexpr QRgb presetsCard = 0xFF0F766E;    // "Chọn Mẫu Dựng Sẵn"
inline constexpr QRgb page = 0xFFF3F4F6;           // light grey page of the hub and the previews
inline constexpr QRgb enabledDot = 0xFF22C55E;     // a station that prints
inline constexpr QRgb disabledDot = neutralGrey;   // a station that is off
inline constexpr QRgb savedIp = green;             // "Đã lưu IP: …"
inline constexpr QRgb cloudEntry = 0xFF607D8B;     // "<name> (Đồng bộ đám mây)"
inline constexpr QRgb helpBox = 0xFFFFF8E1;        // amber help box
inline constexpr QRgb helpEdge = 0xFFFFCA28;
inline constexpr QRgb selectedTint = 0xFFE8E9F2; // the selected station card
inline constexpr QRgb cardEdge = 0xFFE0E0E0;     // an unselected station card
inline constexpr QRgb cardTitle = 0xFF424242;
// the on-screen receipt and the sample tickets
inline constexpr QRgb previewInk = 0xFF212121;      // near-black text and rules
inline constexpr QRgb previewGrey = 0xFF757575;     // secondary lines: tagline, address, points balance …
inline constexpr QRgb previewFaint = 0xFFBDBDBD;    // placeholder outlines, the branding rule, an empty text
inline constexpr QRgb previewFrame = 0xFF9E9E9E;    // frames of the points and free-text blocks
inline constexpr QRgb previewDiscount = 0xFFE53935; // the discount amount
inline constexpr QRgb ticketQty = 0xFFB71C1C;       // the quantities of the settings' sample ticket
inline constexpr QRgb ticketNote = 0xFF546E7A;      // its notes (blue-grey)
inline constexpr QRgb locked = warmOrange;          // locked receipt blocks; the history's paper chip
inline constexpr QRgb violet = hotKitchenCard;      // the kitchen designers and the gallery's kitchen tabs
inline constexpr QRgb tipsBox = 0xFFFFF8E1;         // the kitchen designer's guidance panel
inline constexpr QRgb tipsEdge = 0xFFFFCA28;
inline constexpr QRgb qrInfo = 0xFFE3F2FD;          // the QR settings' light-blue note
inline constexpr QRgb sepayInfo = 0xFFE8F5E9;       // the QR settings' light-green note
inline constexpr QRgb paleNavy = 0xFFE8E9F2;        // icon squares and tinted strips
inline constexpr QRgb chipGrey = 0xFFF3F4F6;        // unselected chips
inline constexpr QRgb chipEdge = 0xFFD1D5DB;
inline constexpr QRgb chipText = 0xFF4B5563;
inline constexpr QRgb taken = 0xFF16A34A;           // a block type the receipt already holds
inline constexpr QRgb sliderHeader = violet;         // the kitchen designer's font-size sliders
inline constexpr QRgb sliderTable = 0xFF16A34A;
inline constexpr QRgb sliderItem = warmOrange;
inline constexpr QRgb sliderQty = 0xFFDC2626;
inline constexpr QRgb darkPage = 0xFF14173A;        // the kitchen-ticket preview screen
inline constexpr QRgb darkerPage = 0xFF0D0F29;      // behind its column on wide screens
} // namespace printing
// ---- the stock sheets
namespace kho {
inline constexpr QRgb totalFill = 0xFFE8F5E9; // the green total box of the quick-receive sheet
inline constexpr QRgb totalText = 0xFF1B5E20;
// the purchasing pages: goods-received entry, note detail, suppliers
inline constexpr QRgb accent = 0xFF7C3AED;        // chosen chips, changed date, line signs, the footer button
inline constexpr QRgb subtotalBand = 0xFFE8F5E9;  // a line's "= Thành tiền" band
inline constexpr QRgb subtotalText = 0xFF2E7D32;
inline constexpr QRgb ingredient = 0xFF2E7D32;    // product types in the picker
inline constexpr QRgb semiFinished = 0xFF1565C0;
inline constexpr QRgb purchased = 0xFFE65100;
inline constexpr QRgb otherType = 0xFF9E9E9E;
inline constexpr QRgb chipIdleBorder = 0xFFE0E0E0; // unmarked chips
inline constexpr QRgb chipIdleText = 0xFF616161;
inline constexpr QRgb removeRed = 0xFFE53935;     // remove buttons over photos, "Huỷ phiếu nhập"
inline constexpr QRgb photoPill = 0xFF212121;     // "Đổi ảnh" pill over the photo (translucent)
inline constexpr QRgb cameraGreen = 0xFF2E7D32;   // "Chụp ảnh" in the edit sheet
inline constexpr QRgb page = 0xFFF6F5FB;          // page background of the purchasing pages
inline constexpr QRgb detailBox = 0xFFF8F7FC;     // a supplier card's detail box
// the supplier avatars (purple twice: places 0 and 5)
inline constexpr QRgb avatarPalette[6] = {0xFF7C3AED, 0xFF2563EB, 0xFF059669, 0xFFD97706, 0xFFDC2626, 0xFF7C3AED};
} // namespace kho
// ---- loyalty and the wallet
namespace inventory {
inline constexpr QRgb okBadge = 0xFFE8F5E9;        // "Còn hàng" badge; increases in the journal
inline constexpr QRgb lowBadge = 0xFFFFF3E0;       // "Sắp hết" badge
inline constexpr QRgb lowText = 0xFFE65100;        // "Sắp hết" label and quantity
inline constexpr QRgb lowBorder = 0xFFFFCC80;
inline constexpr QRgb outBadge = 0xFFFFEBEE;       // "Hết hàng" badge; decreases in the journal
inline constexpr QRgb outBorder = 0xFFEF9A9A;
inline constexpr QRgb untrackedBadge = 0xFFF5F5F5; // "Không theo dõi" badge
inline constexpr QRgb warning = 0xFFFF6F00;        // the warning badge and the "Sắp hết" header tile
inline constexpr QRgb drinks = 0xFF1565C0;         // category pictures
inline constexpr QRgb food = 0xFFE65100;
inline constexpr QRgb dessert = 0xFF880E4F;
inline constexpr QRgb violet = 0xFF7C3AED;         // goods received, "Tùy chọn", the feature card
inline constexpr QRgb violetLight = 0xFFA78BFA;    // light end of the feature card's gradient
inline constexpr QRgb paleViolet = 0xFFF3EEFF;     // the feature card's icon square, the filter strip
inline constexpr QRgb violetGrey = 0xFF8B80A8;     // plain filter segments
inline constexpr QRgb cancelled = 0xFFDC2626;      // "Đã huỷ" chip
inline constexpr QRgb cancelledTint = 0xFFFEE2E2;
inline constexpr QRgb received = 0xFF059669;       // "Đã nhập" badge
inline constexpr QRgb receivedTint = 0xFFDCFCE7;
inline constexpr QRgb greyCard = 0xFFF3F4F6;       // cancelled notes' header strip
inline constexpr QRgb greyEdge = 0xFFD1D5DB;       // cancelled notes' border and texts
inline constexpr QRgb noteGreen = 0xFFE8F5E9;      // the feature card's green note
} // namespace inventory

namespace loyalty {
inline constexpr QRgb purple = 0xFF6A1B9A;       // the screen's accent: tabs, rings, edit buttons, minus rows
inline constexpr QRgb purpleLight = 0xFFAB47BC;  // light end of the purple gradients
inline constexpr QRgb purpleTint = 0xFFF3E5F5;   // reward tiles, the packages banner, card borders
inline constexpr QRgb headerTop = 0xFF1A1035;    // the header's dark band
inline constexpr QRgb headerBottom = 0xFF3A1D6E;
inline constexpr QRgb gold = 0xFFFFC107;         // highlighted figures, stars, the bonus total, "+" rows
inline constexpr QRgb amber = 0xFFFF8F00;        // points of a reward, the preview pill
inline constexpr QRgb tierVip = 0xFF1565C0;
inline constexpr QRgb tierGold = 0xFFF9A825;
inline constexpr QRgb tierSilver = neutralGrey;
inline constexpr QRgb tierBronze = 0xFF8D6E63;
inline constexpr QRgb rankGold = 0xFFFFB300;     // the top three customers' badges
inline constexpr QRgb rankSilver = 0xFF90A4AE;
inline constexpr QRgb rankBronze = 0xFFA1887F;
inline constexpr QRgb walletGreen = green;       // the real balance, "Nạp", the top-up's totals
inline constexpr QRgb walletCardTop = 0xFF1B2A4A; // the wallet summary card
inline constexpr QRgb walletCardBottom = 0xFF283E6B;
inline constexpr QRgb chipBorder = 0xFFE8DCC8;   // the top-up sheet's package chips (beige)
inline constexpr QRgb emptyIcon = 0xFFD6CFC7;    // the empty views' icon
inline constexpr QRgb deleteTint = 0xFFE57373;   // a package's delete button
// the packages' accents by row
inline constexpr QRgb packageCopper = 0xFFB87333;
inline constexpr QRgb packageGrey = neutralGrey;
inline constexpr QRgb packageGold = tierGold;
inline constexpr QRgb packageDeepPurple = 0xFF4A148C;
inline constexpr QRgb packageCyan = 0xFF00BCD4;
} // namespace loyalty
// ---- the counter (sales, checkout, vouchers, recent orders)
namespace pos {
inline constexpr QRgb drinks = 0xFF1E88E5;        // category "Đồ uống": cards, chips
inline constexpr QRgb food = 0xFFF4511E;          // category "Đồ ăn"
inline constexpr QRgb dessert = 0xFF8E24AA;       // category "Tráng miệng"
inline constexpr QRgb otherCategory = deepNavy;   // any other category, or none
inline constexpr QRgb outOfStock = 0xFFD32F2F;    // "Hết" badge text
inline constexpr QRgb outOfStockFill = 0xFFFFEBEE;
inline constexpr QRgb lowStock = 0xFFEF6C00;      // low-stock badge text
inline constexpr QRgb lowStockFill = 0xFFFFF3E0;
inline constexpr QRgb accent = warmOrange;        // cart button, flying product, group bars, totals
inline constexpr QRgb page = 0xFFF7F3EE;          // the counter's page and the recent orders sheet
inline constexpr QRgb cardEdge = 0xFFEDE6DC;      // product cards, order cards (folded)
inline constexpr QRgb sentBadge = 0xFF00897B;     // "đã gửi bếp"
inline constexpr QRgb discount = green;           // discount and points lines of the checkout
inline constexpr QRgb walletShort = 0xFFFFF3E0;   // "⚠️ Cần thêm tiền mặt" box
inline constexpr QRgb walletShortText = 0xFFE65100;
inline constexpr QRgb walletEnough = 0xFFE8F5E9;  // "✅ Số dư ví đủ …" box
inline constexpr QRgb selectedTint = 0xFFFFF1EA;  // the selected payment tile, chosen add-items rows
inline constexpr QRgb disabledText = 0xFFB0A89E;  // "Chọn món" and disabled buttons
inline constexpr QRgb noteText = 0xFFEF6C00;      // the order note of a recent order
} // namespace pos
// ---- the operations checklists
namespace ops {
inline constexpr QRgb critical = alertRed;     // "critical" priority, overdue and missed tasks, "Chậm trễ"
inline constexpr QRgb high = 0xFFF97316;       // "high" priority
inline constexpr QRgb normal = deepNavy;       // "normal" priority, role dots without a colour
inline constexpr QRgb low = mutedGrey;         // "low" priority, the dot of templates without a role
inline constexpr QRgb endOfShift = 0xFF8B5CF6; // the "Cuối ca" time (violet)
inline constexpr QRgb assigned = 0xFF10B981;   // the "Assign cá nhân" group
inline constexpr QRgb photo = 0xFF6366F1;      // the proof-photo switch row (indigo)
inline constexpr QRgb done = 0xFF22C55E;       // a band of 100 %, completed marks
inline constexpr QRgb close = 0xFFF59E0B;      // the amber band, pending marks and notices
inline constexpr QRgb behind = alertRed;       // the red band
inline constexpr QRgb allDone = warmOrange;    // progress bars once all is done
inline constexpr QRgb heroTop = deepNavy;      // the summary cards' navy gradient
inline constexpr QRgb heroBottom = 0xFF2D3580;
inline constexpr QRgb heroDoneTop = 0xFF166534; // … and their dark green one once all is done
inline constexpr QRgb heroDoneBottom = 0xFF15803D;
inline constexpr QRgb page = 0xFFF5F6FA;     // page background
inline constexpr QRgb cardLine = 0xFFE5E7EB; // card outlines and completed cards' tint
inline constexpr QRgb subtle = 0xFF6B7280;   // secondary texts
} // namespace ops
// ---- settings, activity log, backup and feedback
namespace settings {
inline constexpr QRgb page = cream;               // page background
inline constexpr QRgb security = 0xFF5E35B1;      // section "Bảo mật"
inline constexpr QRgb data = 0xFF00897B;          // section "Dữ liệu"
inline constexpr QRgb about = 0xFF1565C0;         // section "Về ứng dụng"
inline constexpr QRgb account = deepNavy;         // section "Tài khoản"
inline constexpr QRgb danger = red;               // "Xoá dữ liệu", "Đăng xuất"
inline constexpr QRgb codeTint = 0xFFFFF3E0;      // the join-code box
inline constexpr QRgb infoTint = 0xFFE3F2FD;      // information boxes (quick PIN, backup)
inline constexpr QRgb bug = 0xFFC62828;           // feedback kinds
inline constexpr QRgb feature = 0xFFFF8F00;
inline constexpr QRgb ui = 0xFF1565C0;
inline constexpr QRgb other = mutedGrey;
inline constexpr QRgb logError = 0xFFD32F2F;      // log levels
inline constexpr QRgb logWarning = 0xFFEF6C00;
inline constexpr QRgb logInfo = 0xFF1976D2;
inline constexpr QRgb logOther = neutralGrey;
inline constexpr QRgb codeBox = 0xFFF5F5F5;       // the details box of a log entry
} // namespace settings

// ---- the recipes and production screens (Kho CN)
namespace khoPro {
inline constexpr QRgb navy = deepNavy;          // bars, headers, titles on white
inline constexpr QRgb navyLight = 0xFF2D3480;   // lower end of the header gradients
inline constexpr QRgb purple = 0xFF7C3AED;      // the accent
inline constexpr QRgb green = 0xFF059669;       // in stock, healthy margin, profit
inline constexpr QRgb amber = 0xFFF59E0B;       // warning, waste
inline constexpr QRgb red = 0xFFDC2626;         // shortage, poor margin, destructive
inline constexpr QRgb grey = 0xFF9E98B0;        // no price
inline constexpr QRgb blue = 0xFF2563EB;        // the "Bán thành phẩm" badge, the suggested-rate box
inline constexpr QRgb page = 0xFFF8F7FC;        // page background
inline constexpr QRgb cardLine = 0xFFEDE9F6;    // plain card borders and hairlines
inline constexpr QRgb purpleTint = 0xFFF3EEFF;  // selected side-panel row, icon squares
inline constexpr QRgb greenTint = 0xFFE7F6F0;   // linked strips, cost chips, the food-cost bar's track
inline constexpr QRgb amberTint = 0xFFFEF5E6;   // the waste chip and the example box
inline constexpr QRgb blueTint = 0xFFEAF1FE;    // the suggested-rate box
inline constexpr QRgb text = deepNavy;          // titles on white
inline constexpr QRgb subtle = 0xFF6B7280;      // secondary texts on white
} // namespace khoPro

// ---- the kitchen board (dark)
namespace kitchenBoard {
inline constexpr QRgb page = 0xFF12131F;     // the board's background
inline constexpr QRgb card = 0xFF1E2033;     // ticket cards, columns, sheets
inline constexpr QRgb cardLine = 0xFF2E3150; // card borders, empty check circles
inline constexpr QRgb text = 0xFFF1F1F6;
inline constexpr QRgb dim = 0xFF8A8CA8;      // done items, hints
inline constexpr QRgb waiting = 0xFFEF4444;  // "Chờ", late tickets, the blinking badge
inline constexpr QRgb cooking = 0xFFF59E0B;  // "Đang làm", amber accents
inline constexpr QRgb late = 0xFFF97316;     // orange accents (10–19 minutes), print buttons
inline constexpr QRgb done = 0xFF22C55E;     // "Xong", fresh tickets, done checks
inline constexpr QRgb kitchenNote = 0xFF6366F1; // the 👨🍳 chip
inline constexpr QRgb option = 0xFF9CA3AF;   // plain option chips
inline constexpr QRgb voidBanner = 0xFF7C1D1D; // the void notice banner
inline constexpr QRgb statsAccent = warmOrange; // the figures drawer
inline constexpr QRgb drinks = 0xFF3B82F6;     // the "Bếp nước" chip
} // namespace kitchenBoard

// ---- the report screen
namespace reports {
inline constexpr QRgb headerTop = deepNavy;      // the header's gradient
inline constexpr QRgb headerBottom = 0xFF2D3480;
inline constexpr QRgb tabLine = warmOrange;      // the selected tab's underline
inline constexpr QRgb page = 0xFFF5F6FA;         // tab pages
inline constexpr QRgb navy = 0xFF1A237E;         // selected pills, section titles
inline constexpr QRgb expense = 0xFFEF9A9A;      // "Chi phí" on the header
inline constexpr QRgb profit = 0xFF81C784;       // "Lợi nhuận" on the header
inline constexpr QRgb average = 0xFFFFD54F;      // "TB/đơn" on the header
inline constexpr QRgb revenue = 0xFF4FC3F7;      // the "Hôm nay" card's dot
inline constexpr QRgb month = 0xFFFFB74D;        // the month card's dot
inline constexpr QRgb subtle = 0xFF6B7280;       // secondary texts on white
inline constexpr QRgb cardLine = 0xFFE5E7EB;     // card borders
inline constexpr QRgb green = 0xFF16A34A;        // income, approvals, attendance
inline constexpr QRgb red = 0xFFDC2626;          // expense, voids
inline constexpr QRgb amber = 0xFFF59E0B;        // pending, warnings
inline constexpr QRgb blue = 0xFF2563EB;         // counts, vouchers
inline constexpr QRgb purple = 0xFF7C3AED;       // stock
inline constexpr QRgb indigo = 0xFF3949AB;       // "Giờ công"
inline constexpr QRgb orange = 0xFFEA580C;       // voucher codes, late arrivals
} // namespace reports
// ---- the home dashboard
namespace dashboard {
inline constexpr QRgb header = navy;            // the header band
inline constexpr QRgb headerDeep = deepNavy;    // the band's lower edge
inline constexpr QRgb bellAlert = 0xFFFFB020;   // the highlighted bell and its badge's ground
inline constexpr QRgb ready = 0xFF22C55E;       // the "Sẵn sàng" dot
inline constexpr QRgb avgOrder = 0xFF2563EB;    // "Giá TB / đơn"
inline constexpr QRgb orders = warmOrange;      // "Số đơn"
inline constexpr QRgb customers = 0xFF7C3AED;   // "Khách hôm nay"
inline constexpr QRgb lowStock = red;           // "Sắp hết hàng" with items
inline constexpr QRgb stockOk = 0xFF0D9488;     // "Ổn định" (teal)
inline constexpr QRgb voids = 0xFFDB2777;       // "Huỷ Bàn / Huỷ Bill"
inline constexpr QRgb itemIcon = 0xFFF59E0B;    // the amber inventory icon of a low-stock line
inline constexpr QRgb badgeGround = 0xFFFDECEA; // the light red ground of "Còn …"
inline constexpr QRgb lockPill = 0xFFEDEBE7;    // the grey lock pill of members
inline constexpr QRgb editHint = 0xFFFFF3E8;    // the edit hint's tint
inline constexpr QRgb revenue = green;          // "Doanh thu" of the side panel
} // namespace dashboard

inline QColor color(QRgb argb) { return QColor::fromRgba(argb); }
// The token's colour with an alpha of 0–255.
inline QColor translucent(QRgb rgb, int alpha) {
    QColor c = QColor::fromRgb(rgb);
    c.setAlpha(alpha);
    return c;
}

// For style sheets: "#rrggbb", or rgba() with an alpha of 0–255 for a translucent value.
inline QString css(const QColor &c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}
inline QString css(QRgb argb) { return css(color(argb)); }
// rgba() with an opacity of 0–1.
inline QString css(QRgb rgb, double opacity) {
    const QColor c = QColor::fromRgb(rgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

} // namespace app::AppColors
