// The linear encoder: every symbology zxing-cpp reads is decoded from a rasterised pattern;
// the rest is compared with zint's module pattern; then the encoder's own rules and errors.
#include "textgeom/barcode_t1dbarcodes.h"

#include <gtest/gtest.h>

#include "platform/vcl/vcl_system.h"
#include "tests/textgeom/barcodes/barcode_raster.h"

namespace {

using ZXing::BarcodeFormat;
using barcodetest::Decode;
using barcodetest::RasterPattern;

// Any Exception thrown while encoding reaches the caller, which the error test below relies on.
AnsiString Pattern(const AnsiString& data, int type) {
  T1DBarcodes encoder(data, type);
  return encoder.OutputData();
}

struct DecodeCase {
  int type;
  const char* data;
  const char* expected;  // decoded text: the data with the check characters of the standard
  BarcodeFormat format;
};

// The expected texts show what the encoder adds: a trailing check digit for ITF, Code 39 and
// EAN/UPC data that lacks one, zero padding for short EAN-8 and UPC-E data, a replaced wrong
// EAN-13 check digit, and ITF blanks dropped.
const DecodeCase kDecodeCases[] = {
    {bcCode_2_5_interleaved, "123456", "123456", BarcodeFormat::ITF},
    {bcCode_2_5_interleaved, "1234567", "12345670", BarcodeFormat::ITF},
    {bcCode_2_5_interleaved, " 00112233 ", "00112233", BarcodeFormat::ITF},
    {bcCode39, "CODE-39", "CODE-39P", BarcodeFormat::Code39},
    {bcCode39, "A $/+%.", "A $/+%.W", BarcodeFormat::Code39},
    {bcCode39Extended, "Ab1", "Ab1K", BarcodeFormat::Code39},
    {bcCode128A, "ABC123", "ABC123", BarcodeFormat::Code128},
    {bcCode128A, "Abc\t", "Abc\t", BarcodeFormat::Code128},
    {bcCode128B, "Hello, World~", "Hello, World~", BarcodeFormat::Code128},
    {bcCode128B, "a\tb", "a\tb", BarcodeFormat::Code128},
    {bcCode128B, "a,b", "a,b", BarcodeFormat::Code128},
    {bcCode128C, "123456", "123456", BarcodeFormat::Code128},
    {bcCode128C, "12345", "12345", BarcodeFormat::Code128},
    {bcCode93, "CODE 93", "CODE 93", BarcodeFormat::Code93},
    {bcCode93, "$/+%-.", "$/+%-.", BarcodeFormat::Code93},
    {bcCode93Extended, "Code93!", "Code93!", BarcodeFormat::Code93},
    {bcCode93Extended, "a$b", "a$b", BarcodeFormat::Code93},
    {bcCodeCodabar, "1234-5678", "1234-5678", BarcodeFormat::Codabar},
    {bcCodeCodabar, "$:/.+0", "$:/.+0", BarcodeFormat::Codabar},
    {bcCodeEAN8, "1234567", "12345670", BarcodeFormat::EAN8},
    {bcCodeEAN8, "123", "00001236", BarcodeFormat::EAN8},
    {bcCodeEAN8, "55123457", "55123457", BarcodeFormat::EAN8},
    {bcCodeEAN13, "123456789012", "1234567890128", BarcodeFormat::EAN13},
    {bcCodeEAN13, "4006381333931", "4006381333931", BarcodeFormat::EAN13},
    {bcCodeEAN13, "4006381333930", "4006381333931", BarcodeFormat::EAN13},
    {bcCodeUPC_A, "03600029145", "036000291452", BarcodeFormat::UPCA},
    {bcCodeUPC_A, "036000291452", "036000291452", BarcodeFormat::UPCA},
    {bcCodeUPC_E0, "123456", "01234565", BarcodeFormat::UPCE},
    {bcCodeUPC_E0, "654321", "06543217", BarcodeFormat::UPCE},
    {bcCodeUPC_E0, "01234565", "01234565", BarcodeFormat::UPCE},
    {bcCodeUPC_E1, "123456", "11234562", BarcodeFormat::UPCE},
    {bcCodeEAN128A, "ABC123", "ABC123", BarcodeFormat::Code128},
    {bcCodeEAN128B, "10abc", "10abc", BarcodeFormat::Code128},
    {bcCodeEAN128C, "0112345678901231", "0112345678901231", BarcodeFormat::Code128},
    {bcCodeEAN128C, "123", "123", BarcodeFormat::Code128},
};

TEST(T1DBarcodesDecode, ZxingReadsTheDataWithItsCheckCharacters) {
  // The two-width symbologies at the ends of their standards' wide-to-narrow range.
  for (double ratio : {2.0, 3.0}) {
    for (const DecodeCase& c : kDecodeCases) {
      SCOPED_TRACE(std::string(BCdata[c.type].Name) + " <" + c.data + "> ratio " +
                   std::to_string(ratio));
      const AnsiString pattern = Pattern(c.data, c.type);
      // Four pixels per module and the default ten quiet modules; module-counted types take
      // element classes as widths, so ratio only varies the other symbologies.
      const auto decoded = Decode(RasterPattern(pattern, ratio, IsModuleCountedType(c.type), 4),
                                  c.format, false, c.type == bcCode39Extended);
      EXPECT_TRUE(decoded.ok) << pattern;
      // A failed read is not compared with the expected text; its text is expected empty, so the
      // failure is reported once, by the line above.
      EXPECT_EQ(decoded.text, decoded.ok ? c.expected : "");
      // Types from bcCodeEAN128A on in the type numbering are taken as the EAN-128 variants, whose
      // reads must report the GS1 identifier.
      if (c.type >= bcCodeEAN128A) {
        EXPECT_EQ(decoded.symbologyIdentifier, "]C1");  // FNC1 in first position: GS1-128
      }
    }
  }
}

TEST(T1DBarcodesDecode, AddOnsAreReadBehindTheirMainSymbol) {
  struct AddOnCase {
    int type;
    const char* data;
    const char* addOn;
  } const cases[] = {
      {bcCodeUPC_Supp5, "52495", "52495"}, {bcCodeUPC_Supp5, "90000", "90000"},
      {bcCodeUPC_Supp5, "123", "00123"},   {bcCodeUPC_Supp2, "12", "12"},
      {bcCodeUPC_Supp2, "07", "07"},       {bcCodeUPC_Supp2, "3", "03"},
  };
  // This decodes as 9780201379624 once the encoder has appended the check digit.
  const AnsiString main = Pattern("978020137962", bcCodeEAN13);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(BCdata[c.type].Name) + " <" + c.data + ">");
    // Nine modules of space between the main symbol and the add-on.
    const AnsiString pattern = main + "330" + Pattern(c.data, c.type);
    const auto decoded =
        Decode(RasterPattern(pattern, 1.5, true, 4), BarcodeFormat::EAN13, true);
    ASSERT_TRUE(decoded.ok);
    // zxing-cpp gives the add-on after the main text and one space; short add-on data is read back
    // zero-padded to 2 or 5 digits.
    EXPECT_EQ(decoded.text, std::string("9780201379624 ") + c.addOn);
  }
}

// Element classes of our pattern with the trailing space dropped.
std::vector<int> Classes(const AnsiString& pattern) {
  std::vector<int> out;
  // Spaces '0'-'3', bars '5'-'8' and short bars 'A'-'D' all map to classes 1 to 4, so bars and
  // spaces alternate in one list.
  for (char c : pattern) out.push_back(c <= '3' ? c - '0' + 1 : c >= 'A' ? c - 'A' + 1 : c - '4');
  // zint's runs end with the last bar, so a trailing space of ours is removed to match.
  if (!pattern.empty() && pattern.back() <= '3') out.pop_back();
  return out;
}

TEST(T1DBarcodesZint, TwoOfFiveAndMsiMatchZintsModules) {
  struct ZintCase {
    int type;
    const char* data;
    const char* zintArgs;
    // Indexed by width: industrial 2 of 5 has widths 1 and 3 as classes 1 and 2, matrix adds width
    // 4 as class 3, and MSI has widths 1 and 2.
    std::vector<int> widthToClass;  // zint's width in modules -> our width class
  } const cases[] = {
      {bcCode_2_5_industrial, "12", "-b 7 -d 12", {0, 1, 0, 2}},
      {bcCode_2_5_industrial, "9876543210", "-b 7 -d 9876543210", {0, 1, 0, 2}},
      {bcCode_2_5_matrix, "1234", "-b 2 -d 1234", {0, 1, 0, 2, 3}},
      {bcCode_2_5_matrix, "0987654321", "-b 2 -d 0987654321", {0, 1, 0, 2, 3}},
      {bcCodeMSI, "1234", "-b 47 --vers=1 -d 1234", {0, 1, 2}},
      {bcCodeMSI, "12345", "-b 47 --vers=1 -d 12345", {0, 1, 2}},
      {bcCodeMSI, "80523", "-b 47 --vers=1 -d 80523", {0, 1, 2}},
      {bcCodeMSI, "0", "-b 47 --vers=1 -d 0", {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(BCdata[c.type].Name) + " <" + c.data + ">");
    const std::vector<int> runs = barcodetest::ZintRuns(c.zintArgs);
    // Empty runs mean that zint is missing or refused the arguments, and the case stops here.
    ASSERT_FALSE(runs.empty());
    std::vector<int> expected;
    // at() throws for a zint width beyond the table, which fails the test.
    for (int w : runs) expected.push_back(c.widthToClass.at(w));
    EXPECT_EQ(Classes(Pattern(c.data, c.type)), expected);
  }
}

TEST(T1DBarcodesZint, PostNetMatchesZintsTallAndShortBars) {
  for (const char* data : {"12345", "555551237", "01234567891"}) {
    SCOPED_TRACE(data);
    const auto rows = barcodetest::ZintRows(std::string("-b 40 -d ") + data);
    // The expected string treats each bottom-row 1 as a bar and calls it tall when the top row
    // also has a 1 above it.
    ASSERT_EQ(rows.size(), 2u);
    std::string expected;  // 'T' tall, 'S' short, one per bar of zint's bottom row
    for (std::size_t i = 0; i < rows[1].size(); ++i)
      if (rows[1][i] == '1') expected += rows[0][i] == '1' ? 'T' : 'S';
    std::string ours;
    for (char c : Pattern(data, bcCodePostNet))
      if (c == '5' || c == 'A') ours += c == '5' ? 'T' : 'S';
    EXPECT_EQ(ours, expected);
  }
}

// Adds the element classes, which equal module widths only for module-counted types such as EAN.
int Modules(const AnsiString& pattern) {
  int n = 0;
  for (int c : Classes(pattern)) n += c;
  return n;
}

TEST(T1DBarcodesRules, TextOutLengthsAndHelpers) {
  T1DBarcodes ean13("123456789012", bcCodeEAN13);
  const AnsiString p = ean13.OutputData();
  EXPECT_EQ(ean13.TextOut(), "1234567890128");
  EXPECT_EQ(p.size(), 59u);  // 3 + 6 x 4 + 5 + 6 x 4 + 3 elements
  // 3 + 6 x 7 + 5 + 6 x 7 + 3 = 95, seven modules per digit.
  EXPECT_EQ(Modules(p), 95);

  T1DBarcodes ean8("123", bcCodeEAN8);
  // 3 + 4 x 7 + 5 + 4 x 7 + 3 = 67 for the zero-padded eight digits.
  EXPECT_EQ(Modules(ean8.OutputData()), 67);
  EXPECT_EQ(ean8.TextOut(), "00001236");

  // Digits-only types trim blanks for the bars and keep them in the text.
  T1DBarcodes itf(" 12 ", bcCode_2_5_interleaved);
  EXPECT_EQ(itf.OutputData(), Pattern("12", bcCode_2_5_interleaved));
  EXPECT_EQ(itf.TextOut(), " 12 ");
  T1DBarcodes upca("03600029145", bcCodeUPC_A);
  // TextOut is read after encoding; for UPC-A it stays the data as given, without the check digit
  // that EAN-13's text carries.
  upca.OutputData();
  EXPECT_EQ(upca.TextOut(), "03600029145");

  // Widths alternate bar and space, starting with a bar: bar 2 gives '6', space 1 '0', bar 1 '5',
  // space 4 '3', bar 1 '5' and space 2 '1'.
  EXPECT_EQ(T1DBarcodes::WidthsToPattern("211412"), "605351");
  EXPECT_EQ(T1DBarcodes::CheckSumModulo10("03600029145"), "036000291452");
  // The last digit is a placeholder that is replaced by the add-on check digit, here 0 by 1.
  EXPECT_EQ(T1DBarcodes::AddOnCheckDigit("524950"), "524951");
  // SetLen pads with leading zeros up to the length and leaves longer data as it is.
  EXPECT_EQ(T1DBarcodes("123", bcCodeEAN8).SetLen(5), "00123");
  EXPECT_EQ(T1DBarcodes("1234567", bcCodeEAN8).SetLen(5), "1234567");
  EXPECT_FALSE(IsModuleCountedType(bcCode39));
  EXPECT_TRUE(IsModuleCountedType(bcCodeEAN128C));
}

// Unknown type numbers, and data outside a symbology's character set or length, each throw an
// Exception whose Message is compared exactly, bytes outside ASCII included.
TEST(T1DBarcodesRules, DataTheSymbologyCannotHoldIsRefusedWithItsMessage) {
  struct ErrorCase {
    int type;
    const char* data;
    const char* message;
  } const cases[] = {
      {23, "1", "T1DBarcodes: Error Codebar Type or Not Support Type!"},
      {255, "1", "T1DBarcodes: Error Codebar Type or Not Support Type!"},
      {bcCodeEAN13, "12a4", "Only numbers(0-9)!"},
      {bcCode_2_5_interleaved, "1 2", "Only numbers(0-9)!"},
      {bcCodeEAN128C, "12.5", "Only numbers(0-9)!"},
      {bcCode93, "a", "T1DBarcodes:93 Coderbar Include Error Data<a>"},
      {bcCode93, "A[B", "T1DBarcodes:93 Coderbar Include Error Data<A[B>"},
      {bcCode93Extended, "A\xb0\xa1", "T1DBarcodes:93 Coderbar Include Error Data<A\xb0\xa1>"},
      {bcCodeCodabar, "12E4", "Range check error"},
      {bcCodeCodabar, "A123", "Range check error"},
      {bcCode39, "ab", "T1DBarcodes:Code39 Coderbar Include Error Data<ab>"},
      {bcCode39, "A*B", "T1DBarcodes:Code39 Coderbar Include Error Data<A*B>"},
      {bcCode39Extended, "\xb0\xa1", "T1DBarcodes:Code39 Extended Coderbar Include Error Data<\xb0\xa1>"},
      {bcCode128B, "x\xb0\xa1", "T1DBarcodes:Code128B Coderbar Include Error Data<x\xb0\xa1>"},
      {bcCodeEAN13, "12345678901234", "T1DBarcodes:EAN13 Coderbar Include Error Data<12345678901234>"},
      {bcCodeEAN8, "123456789", "T1DBarcodes:EAN8 Coderbar Include Error Data<123456789>"},
      {bcCodeUPC_A, "1234567890123", "T1DBarcodes:UPC_A Coderbar Include Error Data<1234567890123>"},
      {bcCodeUPC_E0, "11234565", "T1DBarcodes:UPC_E0 Coderbar Include Error Data<11234565>"},
      {bcCodeUPC_Supp5, "123456", "T1DBarcodes:UPC Supp5 Coderbar Include Error Data<123456>"},
      {bcCodeUPC_Supp2, "123", "T1DBarcodes:UPC Supp2 Coderbar Include Error Data<123>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    try {
      Pattern(c.data, c.type);
      // This is reached only when encoding did not throw, and the loop goes on with the next case.
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
    }
  }
}

}  // namespace
