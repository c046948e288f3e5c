// Text as printers and payment codes receive it: de-accenting, control characters, quantities, the VietQR
// payload and the printers' addresses.
#include "core/services/ThermalPrinterService.h"
#include "core/services/VietQrPayload.h"
#include "core/utils/DecimalText.h"
#include "core/utils/DeviceText.h"
#include "core/utils/Diacritics.h"

#include <gtest/gtest.h>

using namespace app;

// Pins the text rules for what printers and payment codes receive. Most tests walk a table of
// input and expected output, so a new case is one more row, and a failure prints the input that
// broke. They share no state and can run in any order. The rules meet in the payment payload,
// whose note is expected without accents or emoji and whose last four characters are a checksum
// over all that precedes them.
TEST(Latinize, TheVietnameseLettersBecomeTheirBaseLetter) {
    const std::pair<const char16_t *, const char16_t *> letters[] = {
        {u"àáảãạăằắẳẵặâầấẩẫậ", u"aaaaaaaaaaaaaaaaa"},
        {u"ÀÁẢÃẠĂẰẮẲẴẶÂẦẤẨẪẬ", u"AAAAAAAAAAAAAAAAA"},
        {u"èéẻẽẹêềếểễệ", u"eeeeeeeeeee"},
        {u"ÈÉẺẼẸÊỀẾỂỄỆ", u"EEEEEEEEEEE"},
        {u"ìíỉĩị", u"iiiii"},
        {u"ÌÍỈĨỊ", u"IIIII"},
        {u"òóỏõọôồốổỗộơờớởỡợ", u"ooooooooooooooooo"},
        {u"ÒÓỎÕỌÔỒỐỔỖỘƠỜỚỞỠỢ", u"OOOOOOOOOOOOOOOOO"},
        {u"ùúủũụưừứửữự", u"uuuuuuuuuuu"},
        {u"ÙÚỦŨỤƯỪỨỬỮỰ", u"UUUUUUUUUUU"},
        {u"ỳýỷỹỵ", u"yyyyy"},
        {u"ỲÝỶỸỴ", u"YYYYY"},
        {u"đĐ", u"dD"},
    };
    // Sums the source letters over the rows, so that a letter lost from the table fails the test
    // instead of silently narrowing it.
    int count = 0;
    for (const auto &[from, to] : letters) {
        const QString source = QString::fromUtf16(from);
        EXPECT_EQ(latinize(source), QString::fromUtf16(to)) << source.toStdString();
        // Typed with combining marks, the same letters map the same way.
        const QString decomposed = source.normalized(QString::NormalizationForm_D);
        // đ and Đ have no canonical decomposition, so normalizing leaves them whole; they need a
        // mapping of their own, as stripping combining marks would miss them.
        EXPECT_EQ(latinize(decomposed), QString::fromUtf16(to)) << decomposed.toStdString();
        count += int(source.size());
    }
    // Upper and lower case each have 17 + 11 + 5 + 17 + 11 + 5 = 66 letters, and đĐ adds 2: 134.
    // The sizes are UTF-16 units, so this also fails if the table is ever saved in decomposed
    // form.
    EXPECT_EQ(count, 134);
    EXPECT_EQ(latinize("Cà phê sữa đá"), "Ca phe sua da");
    EXPECT_EQ(latinize(QString::fromUtf16(u"Ba\u0300n Ca\u0300, I\u0301t đa\u0301")), "Ban Ca, It da");
    // A mark with no letter to compose with stays.
    EXPECT_EQ(latinize(QString::fromUtf16(u"x\u0301 a\u0323\u0301")), QString::fromUtf16(u"x\u0301 a\u0301"));
    EXPECT_EQ(latinize("2 × Bún chả ½ 🙏"), "2 × Bun cha ½ 🙏"); // others pass unchanged
    EXPECT_EQ(latinize("y Y"), "y Y");
}

TEST(DeviceText, ControlCharactersNeverReachADevice) {
    // Only the control character itself goes: ESC followed by @ leaves the @. Line breaks become a
    // space so that words don't run together, with CR LF giving one space, not two. A leading tab
    // leaves nothing behind.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Phở\x1B@ bò"), QStringLiteral("Phở@ bò")},
        {QStringLiteral("Trà\x1D"
                        "V\x42 đá"),
         QStringLiteral("TràVB đá")},
        {QStringLiteral("A") + QChar(0) + "B" + QChar(0x10) + "C" + QChar(0x7F) + "D" + QChar(0x9B) + "E",
         QStringLiteral("ABCDE")},
        {QStringLiteral("Ít đá\r\nKhông đường"), QStringLiteral("Ít đá Không đường")},
        {QString::fromUtf16(u"Một\u0085Hai\u2028Ba"), QStringLiteral("Một Hai Ba")},
        {QStringLiteral("\tTab"), QStringLiteral("Tab")},
        {QStringLiteral("Bình thường"), QStringLiteral("Bình thường")},
    };
    for (const auto &[in, out] : cases) EXPECT_EQ(deviceText(in), out) << in.toStdString();
}

TEST(DeviceText, EmojiAreLeftOutOfPlainTextAndNothingElse) {
    // Removing an emoji between two spaces must leave one space, and at either end of the text
    // none, yet no space is added where there was none: "Trà🧋Sữa" becomes "TràSữa". Joiners,
    // selectors and skin tones go with their emoji, or invisible characters would remain.
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u"Bàn <3> 🔥", u"Bàn <3>"},
        {u"Trà & Sữa <b>mới</b> %1 🧋", u"Trà & Sữa <b>mới</b> %1"},
        {u"☕ Quán Mơ", u"Quán Mơ"},
        {u"Trà 🧋 Sữa", u"Trà Sữa"},
        {u"Trà🧋Sữa", u"TràSữa"},
        {u"Cà phê ☕️ đá", u"Cà phê đá"},                  // with the emoji selector
        {u"Chef 👨‍🍳🏽 Lan", u"Chef Lan"},               // joined, with a skin tone
        {u"Bàn 🇻🇳 5 ⭐✅", u"Bàn 5"},                               // a flag; symbols of emoji presentation
        {u"Bàn 3️⃣", u"Bàn 3"},                              // a keycap keeps its digit
        {u"♥️ Tim", u"Tim"},                                  // a text symbol asking for the emoji form
        {u"2 × Bún ½ ♥ ★ © ™ ° → €", u"2 × Bún ½ ♥ ★ © ™ ° → €"}, // symbols of text presentation stay
        {u"  Bàn  5 ", u"  Bàn  5 "},                             // spaces away from an emoji stay
        {u"🔥🔥", u""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withoutEmoji(QString::fromUtf16(in)), QString::fromUtf16(out))
            << QString::fromUtf16(in).toStdString();
}

TEST(QuantityText, WholeQuantitiesStayWholeAndFractionsShow) {
    // At most three decimals, rounded, with trailing zeros dropped: 1.3333 gives 1.333 and 0.0005
    // gives 0.001. Large values are written out in full, never with an exponent.
    const std::pair<double, const char *> cases[] = {
        {2, "2"},     {2.5, "2.5"},        {0.5, "0.5"}, {1.3333, "1.333"}, {0.0005, "0.001"},
        {2.9, "2.9"}, {1e9, "1000000000"}, {0, "0"},     {-1.5, "-1.5"}};
    for (const auto &[q, text] : cases) EXPECT_EQ(quantityText(q), text) << q;
}

TEST(PrinterAddress, OnlyIpv4LiteralsAreAccepted) {
    // A null second value means the address must be refused. Leading zeros are read as decimal,
    // not octal: 010 is 10, not 8. Surrounding spaces are refused, not trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"192.168.1.100", "192.168.1.100"},
        {"192.168.001.010", "192.168.1.10"},
        {"127.31.0.9", "127.31.0.9"},
        {"256.1.1.1", nullptr},
        {"1.2.3", nullptr},
        {"1.2.3.4.5", nullptr},
        {"printer.local", nullptr},
        {"::1", nullptr},
        {" 1.2.3.4", nullptr},
        {"1.2.3.4 ", nullptr},
        {"", nullptr},
        {"1.2.3.-4", nullptr},
        {"1..3.4", nullptr},
        {"0x7f.0.0.1", nullptr},
    };
    for (const auto &[address, parsed] : cases) {
        const auto host = ThermalPrinterService::ipv4(address);
        // A refused address is compared as an empty string, so an unexpected refusal is reported
        // as a mismatch instead of dereferencing an empty result.
        if (parsed)
            EXPECT_EQ(host ? host->toString() : QString(), parsed) << address;
        else
            EXPECT_FALSE(host) << address;
    }
}

TEST(TicketName, NamesAreCutAfter26Characters) {
    // Up to 26 characters pass whole; a longer name keeps its first 24 plus "..", so the result is
    // again 26 wide. Each emoji here takes two UTF-16 units, so 26 of them have a QString size of
    // 52 and must still pass uncut.
    const std::pair<QString, QString> cases[] = {
        {QString(26, QLatin1Char('a')), QString(26, QLatin1Char('a'))},
        {QString(27, QLatin1Char('a')), QString(24, QLatin1Char('a')) + ".."},
        {QStringLiteral("Bánh mì thịt nướng đặc bi"), QStringLiteral("Bánh mì thịt nướng đặc bi")}, // 25
        {QStringLiteral("🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜"), // 26, counted in characters
         QStringLiteral("🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜")},
        {QStringLiteral("🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜"), QStringLiteral("🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜🍜..")},
        // Typed with combining marks: counted and cut as the composed name, and given back composed.
        {QStringLiteral("Cà phê sữa đá thêm kem dừa").normalized(QString::NormalizationForm_D), // 26
         QStringLiteral("Cà phê sữa đá thêm kem dừa")},
        {QStringLiteral("Cà phê sữa đá thêm kem muối").normalized(QString::NormalizationForm_D), // 27
         QStringLiteral("Cà phê sữa đá thêm kem m..")},
        {QStringLiteral("Bún bò Huế đặc biệt nhiều thịt").normalized(QString::NormalizationForm_D),
         QStringLiteral("Bún bò Huế đặc biệt nhiề..")},
        // A mark that composes with nothing stays with its letter: the 24th character is "ạ" and its acute.
        {QString(23, QLatin1Char('a')) + QString::fromUtf16(u"a\u0323\u0301bcd"),
         QString(23, QLatin1Char('a')) + QString::fromUtf16(u"\u1EA1\u0301..")},
    };
    for (const auto &[name, printed] : cases)
        EXPECT_EQ(ThermalPrinterService::ticketName(name), printed) << name.toStdString();
}

TEST(VietQrPayload, CrcIsCcittFalse) {
    // The standard check value for this variant, which starts from 0xFFFF and applies no final
    // XOR. Other CRC-16 variants give a different number for the same digits.
    EXPECT_EQ(VietQrPayload::crc16("123456789"), 0x29B1);
    EXPECT_EQ(VietQrPayload::crc16(""), 0xFFFF);
}

TEST(VietQrPayload, DynamicAndStaticCodes) {
    // The amount is rounded to a whole number, so 1234.5 is sent as 1235.
    const QString dynamic = VietQrPayload::build({"970422", "0123456789", 1234.5, QStringLiteral("VL-20260513-018")});
    // Each field is a two-digit tag, a two-digit length and the value, and fields nest. Field 38
    // holds 14 + 28 + 12 = 54 characters, the 28 being tag 01 with its own length of 24. A change
    // to an inner value therefore alters every length around it.
    const QString body = "000201"
                         "010212"
                         "3854"
                         "0010A000000727"
                         "0124"
                         "0006970422"
                         "01100123456789"
                         "0208QRIBFTTA"
                         "5303704"
                         "54041235"
                         "5802VN"
                         "6219"
                         "0815VL-20260513-018"
                         "6304";
    // Fatal on purpose: with a wrong length the two slices below would not line up with the body
    // and the checksum.
    ASSERT_EQ(dynamic.size(), body.size() + 4);
    EXPECT_EQ(dynamic.left(body.size()), body);
    // The checksum covers its own tag and length, 6304, but not its value. It is padded to four
    // uppercase hex digits, so 0xA3 would be written 00A3.
    EXPECT_EQ(dynamic.right(4),
              QStringLiteral("%1").arg(VietQrPayload::crc16(body.toLatin1()), 4, 16, QLatin1Char('0')).toUpper());

    // Without an amount the second field is 11 instead of 12, and fields 54 and 62 are left out
    // entirely, not sent empty. Only the start is compared, as the checksum follows.
    const QString fixedAmount = VietQrPayload::build({"970436", "123", std::nullopt, std::nullopt});
    EXPECT_TRUE(fixedAmount.startsWith("000201"
                                       "010211"
                                       "3847"
                                       "0010A000000727"
                                       "0117"
                                       "0006970436"
                                       "0103123"
                                       "0208QRIBFTTA"
                                       "5303704"
                                       "5802VN"
                                       "6304"));

    // The note de-accented and kept to printable ASCII; no amount when the total is 0.
    const QString interim = VietQrPayload::build({"970422", "0123456789", 0.4, QStringLiteral("TẠM TÍNH 🙏")});
    // 0.4 rounds to 0, so the code is built as if no amount had been given.
    EXPECT_TRUE(interim.contains("010211")) << interim.toStdString();
    EXPECT_FALSE(interim.contains("5404"));
    // The emoji goes along with the space before it, leaving 8 characters; with their tag and
    // length they make the 12 of field 62.
    EXPECT_TRUE(interim.contains("62120808TAM TINH")) << interim.toStdString();
    EXPECT_EQ(VietQrPayload::noteText(QString(40, QLatin1Char('x'))).size(), 25);

    // Bad bank or account details give an empty string, not a partial payload, so a caller has to
    // check for it before drawing a code.
    EXPECT_EQ(VietQrPayload::build({"97042", "0123456789", 1000, {}}), ""); // BIN of 5 digits
    EXPECT_EQ(VietQrPayload::build({"970422", "0123-456", 1000, {}}), "");  // not only digits
    EXPECT_EQ(VietQrPayload::build({"970422", "", 1000, {}}), "");
}
