// Linear-barcode encoder. The element tables are those of the published symbologies
// (EAN/UPC, 2 of 5, Code 39, Code 93, Code 128, MSI, POSTNET, Codabar).
#include "textgeom/barcode_t1dbarcodes.h"

#include <cstring>
#include <vector>

#include "platform/vcl/vcl_system.h"

namespace {

// Class name that starts the messages of the Exceptions thrown by the type check and by
// RaiseBadData.
const char* const kClassName = "T1DBarcodes";

// EAN/UPC set A (odd-parity left half) as element widths, space first.
const char* const kEanSetAWidths[10] = {"3211", "2221", "2122", "1411", "1132",
                                        "1231", "1114", "1312", "1213", "3112"};
// EAN-13 parity per leading digit: 'A' puts the digit in set A, 'B' in the reversed set B.
// Example: a leading 5 gives "ABBAAB".
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// Parity rows indexed by a check digit, used by UPC-E and, from the second letter on, by the
// five-digit add-on.
const char* const kUpcEParity[10] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                     "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};
// Interleaved, industrial and matrix 2 of 5 share these five elements per digit, where '1' is a
// wide element and '0' a narrow one.
const char* const k25Bits[10] = {"00110", "10001", "01001", "11000", "00101",
                                 "10100", "01100", "00011", "10010", "01010"};

// One Code 39 character. Value is its weight in the modulo-43 check; '*' also has 0, but the '0'
// row comes first and Code_39 refuses '*' in data.
struct Code39Row {
  char Char;
  const char* Pattern;
  int Value;
};
// 'n'/'w' written as the pattern alphabet: bars '5'/'6', spaces '0'/'1'.
const Code39Row kCode39[44] = {
    {'0', "505160605", 0},  {'1', "605150506", 1},  {'2', "506150506", 2},
    {'3', "606150505", 3},  {'4', "505160506", 4},  {'5', "605160505", 5},
    {'6', "506160505", 6},  {'7', "505150606", 7},  {'8', "605150605", 8},
    {'9', "506150605", 9},  {'A', "605051506", 10}, {'B', "506051506", 11},
    {'C', "606051505", 12}, {'D', "505061506", 13}, {'E', "605061505", 14},
    {'F', "506061505", 15}, {'G', "505051606", 16}, {'H', "605051605", 17},
    {'I', "506051605", 18}, {'J', "505061605", 19}, {'K', "605050516", 20},
    {'L', "506050516", 21}, {'M', "606050515", 22}, {'N', "505060516", 23},
    {'O', "605060515", 24}, {'P', "506060515", 25}, {'Q', "505050616", 26},
    {'R', "605050615", 27}, {'S', "506050615", 28}, {'T', "505060615", 29},
    {'U', "615050506", 30}, {'V', "516050506", 31}, {'W', "616050505", 32},
    {'X', "515060506", 33}, {'Y', "615060505", 34}, {'Z', "516060505", 35},
    {'-', "515050606", 36}, {'.', "615050605", 37}, {' ', "516050605", 38},
    {'*', "515060605", 0},  {'$', "515151505", 39}, {'/', "515150515", 40},
    {'+', "515051515", 41}, {'%', "505151515", 42},
};

// Full-ASCII table of Code 39 for codes 0 to 127; Code 93 uses it with its shift symbols.
const char* const kCode39Ascii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L",
    "$M", "$N", "$O", "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y",
    "$Z", "%A", "%B", "%C", "%D", "%E", " ",  "/A", "/B", "/C", "/D", "/E", "/F",
    "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O", "0",  "1",  "2",  "3",
    "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J", "%V",
    "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",
    "N",  "O",  "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",
    "%K", "%L", "%M", "%N", "%O", "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G",
    "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O", "+P", "+Q", "+R", "+S", "+T",
    "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

// Code 128 elements indexed by symbol value 0 to 102, as six widths with a bar first.
const char* const kCode128Widths[103] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131",
};
// Start symbols for sets A, B and C, indexed by the set number that Code_128 derives.
const char* const kCode128Start[3] = {"211412", "211214", "211232"};
// Symbol values pushed by Code_128: the shift to the other set for one character, a switch to set
// B, and the FNC1 that marks EAN-128.
constexpr int kCode128Shift = 98;
constexpr int kCode128CodeB = 100;
constexpr int kCode128Fnc1 = 102;

// Code 93: values 0 to 42 the native characters, 43 to 46 the shifts ($) (%) (/) (+).
const char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
// Code 93 elements indexed by the value that Code93Values gives, as six widths with a bar first.
const char* const kCode93Widths[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211",
};
// The values below this count are the native characters. The four after them are shift symbols,
// reachable only through the '[', ']', '{' and '}' placeholders.
constexpr int kCode93NativeCount = 43;

// POSTNET digit patterns, each ten pattern characters long, indexed by digit.
const char* const kPostNetDigits[10] = {
    "5151A1A1A1", "A1A1A15151", "A1A151A151", "A1A15151A1", "A151A1A151",
    "A151A151A1", "A15151A1A1", "51A1A1A151", "51A1A151A1", "51A151A1A1"};

// Codabar characters in the order of kCodabarPatterns. Entries 16 and 17 ('A' and 'B') serve as
// the frame in Code_Codabar.
const char kCodabarChars[] = "0123456789-$:/.+ABCD";
const char* const kCodabarPatterns[20] = {
    "5050516", "5050615", "5051506", "6150505", "5060515", "6050515", "5150506",
    "5150605", "5160505", "6051505", "5051605", "5061505", "6050606", "6060506",
    "6060605", "5060606", "5061515", "5151506", "5051516", "5051615"};
constexpr int kCodabarDataChars = 16;  // 'A' to 'D' are start and stop characters only

// Drops blanks and control characters at both ends.
AnsiString TrimBlanks(const AnsiString& text) {
  // Every byte up to ' ' counts as blank, tabs and line breaks included. A text made only of
  // blanks becomes empty.
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return text.substr(b, e - b);
}

// Callers use these only on text that is already known to be digits; DigitOf does no range check.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int DigitOf(char c) { return c - '0'; }

// Element widths starting with a space, as pattern characters.
AnsiString SpaceFirst(std::string_view widths) {
  AnsiString out;
  // Even positions are spaces: width d becomes '0'+d-1. Odd positions are bars: width d becomes
  // '0'+d+4. Example: "3211" becomes "2605".
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int d = widths[i] - '0';
    out += static_cast<char>(i % 2 == 0 ? '0' + d - 1 : '0' + d + 4);
  }
  return out;
}

// Set A uses the widths space first. Set C uses the same widths bar first ("3211" becomes "7150").
// Any other letter, which means 'B', uses them reversed and space first ("1123" becomes "0517").
AnsiString EanSet(char set, char digit) {
  const char* widths = kEanSetAWidths[DigitOf(digit)];
  if (set == 'A') return SpaceFirst(widths);
  if (set == 'C') return T1DBarcodes::WidthsToPattern(widths);
  std::string reversed(widths);
  return SpaceFirst(std::string(reversed.rbegin(), reversed.rend()));
}

// The published UPC-E check digit: that of the equivalent UPC-A number.
char UpcECheckDigit(const AnsiString& six, char numberSystem) {
  // Expands the six UPC-E digits and the number-system digit into the eleven UPC-A data digits;
  // the last of the six picks the layout. Example: system 0 and "123455" give "0" + "12345" +
  // "0000" + "5".
  const AnsiString& d = six;
  AnsiString a(1, numberSystem);
  switch (d[5]) {
    case '0': case '1': case '2':
      a += d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
      break;
    case '3':
      a += d.substr(0, 3) + "00000" + d.substr(3, 2);
      break;
    case '4':
      a += d.substr(0, 4) + "00000" + d[4];
      break;
    default:
      a += d.substr(0, 5) + "0000" + d[5];
      break;
  }
  // CheckSumModulo10 appends the check digit to the eleven digits, and back() returns only that
  // digit.
  return T1DBarcodes::CheckSumModulo10(a).back();
}

// Linear search in table order. Returns -1 for a character Code 39 lacks, and callers must test
// for it before indexing.
int Code39Index(char c) {
  for (int i = 0; i < 44; ++i)
    if (kCode39[i].Char == c) return i;
  return -1;
}

// A byte's value in Code 128 set A or B, -1 when the set has no such character.
int Code128Value(char set, unsigned char c) {
  // Set A holds 32 to 95 as values 0 to 63 and control codes 0 to 31 as values 64 to 95. Example:
  // a tab (9) gives 73.
  if (set == 'A') {
    if (c >= 32 && c <= 95) return c - 32;
    if (c < 32) return c + 64;
    return -1;
  }
  // Set B holds 32 to 127 as values 0 to 95; control codes return -1, so Code_128 shifts them into
  // set A.
  return (c >= 32 && c <= 127) ? c - 32 : -1;
}

}  // namespace

using T1D = T1DBarcodes;

// The type table: one row per symbology, at its stored id. A new symbology is a new row here
// and its encoder.
constexpr TBCdata T1DBarcodes::Symbologies[kBarcodeTypeCount] = {
    {bcCode_2_5_interleaved, "2_5_interleaved", "25 interleaved", true,  false, &T1D::Code_2_5_interleaved},
    {bcCode_2_5_industrial,  "2_5_industrial",  "25 industrial",  true,  false, &T1D::Code_2_5_industrial},
    {bcCode_2_5_matrix,      "2_5_matrix",      "25 matrix",      true,  false, &T1D::Code_2_5_matrix},
    {bcCode39,               "Code39",          "39",             false, false, &T1D::Code_39},
    {bcCode39Extended,       "Code39 Extended", "39 Extended",    false, false, &T1D::Code_39Extended},
    {bcCode128A,             "Code128A",        "128A",           false, true,  &T1D::Code_128},
    {bcCode128B,             "Code128B",        "128B",           false, true,  &T1D::Code_128},
    {bcCode128C,             "Code128C",        "128C",           true,  true,  &T1D::Code_128},
    {bcCode93,               "Code93",          "93",             false, true,  &T1D::Code_93},
    {bcCode93Extended,       "Code93 Extended", "93 Extended",    false, true,  &T1D::Code_93Extended},
    {bcCodeMSI,              "MSI",             "MSI",            true,  true,  &T1D::Code_MSI},
    {bcCodePostNet,          "PostNet",         "PostNet",        true,  false, &T1D::Code_PostNet},
    {bcCodeCodabar,          "Codebar",         "Codabar",        false, false, &T1D::Code_Codabar},
    {bcCodeEAN8,             "EAN8",            "EAN8",           true,  true,  &T1D::Code_EAN8},
    {bcCodeEAN13,            "EAN13",           "EAN13",          true,  true,  &T1D::Code_EAN13},
    {bcCodeUPC_A,            "UPC_A",           "UPC_A",          true,  true,  &T1D::Code_UPC_A},
    {bcCodeUPC_E0,           "UPC_E0",          "UPC_E0",         true,  true,  &T1D::Code_UPC_E0},
    {bcCodeUPC_E1,           "UPC_E1",          "UPC_E1",         true,  true,  &T1D::Code_UPC_E1},
    {bcCodeUPC_Supp2,        "UPC Supp2",       "UPC_Supp2",      true,  true,  &T1D::Code_Supp2},
    {bcCodeUPC_Supp5,        "UPC Supp5",       "UPC_Supp5",      true,  true,  &T1D::Code_Supp5},
    {bcCodeEAN128A,          "EAN128A",         "EAN128A",        false, true,  &T1D::Code_128},
    {bcCodeEAN128B,          "EAN128B",         "EAN128B",        false, true,  &T1D::Code_128},
    {bcCodeEAN128C,          "EAN128C",         "EAN128C",        true,  true,  &T1D::Code_128},
};

namespace {

// Every row is filled and sits at its stored id, so the dialog's list positions, the ids in
// drawing files and the rows stay one.
constexpr bool RowsAtTheirIds() {
  // Evaluated at compile time: a row out of order or without a name stops the build.
  for (int i = 0; i < kBarcodeTypeCount; ++i) {
    const TBCdata& row = T1DBarcodes::Symbologies[i];
    if (row.Id != i || !row.Name || !row.ListName) return false;
  }
  return true;
}
static_assert(RowsAtTheirIds(), "a row of BCdata is missing or out of place");

}  // namespace

// The range test comes first, so an id outside the table is never used as an index.
bool IsModuleCountedType(int type) {
  return type >= 0 && type < kBarcodeTypeCount && BCdata[type].ModuleCounted;
}

// FTextOut starts as the raw data; only the EAN-8 and EAN-13 encoders replace it with their
// digits. The cast wraps a negative type to a large BYTE, which MakeData then rejects.
T1DBarcodes::T1DBarcodes(const AnsiString& data, int type)
    : Data(data),
      FTextOut(data),
      BarType(static_cast<BYTE>(type)),
      AddCheckDigit(true),
      CheckSumMethod(csmModulo10) {}

// Checks the type and, for numeric symbologies, trims and validates Data, then calls the row's
// encoder through its member pointer. Encoders that use DigitOf rely on this digit check, and only
// numeric types are trimmed.
AnsiString T1DBarcodes::MakeData() {
  if (BarType >= kBarcodeTypeCount)
    throw Exception(AnsiString(kClassName) + ": Error Codebar Type or Not Support Type!");
  // An empty text passes this loop. Each encoder then decides what to do with it.
  if (BCdata[BarType].Num) {
    Data = TrimBlanks(Data);
    for (char c : Data)
      if (!IsDigit(c)) throw Exception("Only numbers(0-9)!");
  }
  const TBCdata& symbology = Symbologies[BarType];
  return (this->*symbology.Encode)();
}

// Any method other than csmNone uses the modulo-10 rule.
AnsiString T1DBarcodes::DoCheckSumming(const AnsiString& digits) const {
  return CheckSumMethod == csmNone ? digits : CheckSumModulo10(digits);
}

// Weights alternate 3 and 1 starting from the rightmost digit, and the returned string gains one
// digit. Example: for "12", 2×3 + 1×1 = 7, so the check is 3 and the result is "123".
AnsiString T1DBarcodes::CheckSumModulo10(const AnsiString& digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += DigitOf(*it) * weight;
    weight = 4 - weight;
  }
  // A sum that is already a multiple of ten gives 0, not 10, so the check stays one digit.
  const int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  return digits + static_cast<char>('0' + check);
}

// Left-pads Data with zeros to n characters and leaves longer data unchanged.
AnsiString T1DBarcodes::SetLen(int n) const {
  AnsiString d = Data;
  if (static_cast<int>(d.size()) < n) d.insert(0, n - d.size(), '0');
  return d;
}

// The inverse phase of SpaceFirst: bars are at even positions ('0'+d+4), spaces at odd positions
// ('0'+d-1). Example: "211412" becomes "6058306" minus nothing, per width, giving
// '6','0','5','8','0','1'.
AnsiString T1DBarcodes::WidthsToPattern(std::string_view widths) {
  AnsiString out;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const int d = widths[i] - '0';
    out += static_cast<char>(i % 2 == 0 ? '0' + d + 4 : '0' + d - 1);
  }
  return out;
}

// Treats the last character as a place to be replaced. Weights alternate 3 and 9 from the right,
// and the check is the sum mod 10. Example: "123450" gives 5×3 + 4×9 + 3×3 + 2×9 + 1×3 = 81, so
// the check is 1.
AnsiString T1DBarcodes::AddOnCheckDigit(const AnsiString& digits) {
  AnsiString d = digits.empty() ? digits : digits.substr(0, digits.size() - 1);
  int sum = 0;
  int weight = 3;
  for (auto it = d.rbegin(); it != d.rend(); ++it) {
    sum += DigitOf(*it) * weight;
    weight = 12 - weight;
  }
  return d + static_cast<char>('0' + sum % 10);
}

// Always throws. Callers after it rely on control not returning.
void T1DBarcodes::RaiseBadData(std::string_view symbology) const {
  throw Exception(AnsiString(kClassName) + ":" + AnsiString(symbology) +
                  " Coderbar Include Error Data<" + Data + ">");
}

// The data digits of a fixed-length symbology: shorter data gets leading zeros; one digit
// more is taken as the user's check digit and replaced by the computed one; more is refused.
AnsiString T1DBarcodes::FixedDigits(int dataDigits, bool allowCheckDigit) const {
  // Example for EAN-13: "123" gives "000000000123"; 13 digits keep their first 12; 14 digits
  // throw.
  const int n = static_cast<int>(Data.size());
  if (n <= dataDigits) return SetLen(dataDigits);
  if (allowCheckDigit && n == dataDigits + 1) return Data.substr(0, dataDigits);
  RaiseBadData(BCdata[BarType].Name);
}

// ---- 2 of 5, MSI, POSTNET, Codabar --------------------------------------------------------

AnsiString T1DBarcodes::Code_2_5_interleaved() {
  // An odd count takes the check digit, so that no digit is lost to the pairing.
  const AnsiString d = Data.size() % 2 ? DoCheckSumming(Data) : Data;
  // The loop joins each pair: the first digit's five elements become bars and the second digit's
  // become the spaces between them.
  AnsiString out = "5050";
  // Stops before an unpaired final digit.
  for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
    const char* bars = k25Bits[DigitOf(d[i])];
    const char* spaces = k25Bits[DigitOf(d[i + 1])];
    for (int k = 0; k < 5; ++k) {
      out += bars[k] == '1' ? '6' : '5';
      out += spaces[k] == '1' ? '1' : '0';
    }
  }
  return out + "605";
}

AnsiString T1DBarcodes::Code_2_5_industrial() {
  AnsiString out = "606050";
  // Each bit gives one bar, wide or narrow, followed by a narrow space, so the spaces carry no
  // data.
  for (char c : Data)
    for (int k = 0; k < 5; ++k) out += k25Bits[DigitOf(c)][k] == '1' ? "60" : "50";
  return out + "605060";
}

AnsiString T1DBarcodes::Code_2_5_matrix() {
  // Elements alternate bar and space within each digit, and a narrow space follows each digit.
  AnsiString out = "705050";
  for (char c : Data) {
    const char* bits = k25Bits[DigitOf(c)];
    for (int k = 0; k < 5; ++k)
      out += k % 2 == 0 ? (bits[k] == '1' ? '6' : '5') : (bits[k] == '1' ? '1' : '0');
    out += '0';
  }
  return out + "70505";
}

AnsiString T1DBarcodes::Code_MSI() {
  // Modulo-10 check digit, doubling every second digit counted from the right.
  int total = 0;
  // Positions are counted from the right, so the last digit is doubled. Example: "123" gives 6 + 2
  // + 2 = 10, so the check is 0 and the data is "1230".
  for (std::size_t i = 0; i < Data.size(); ++i) {
    const int d = DigitOf(Data[i]);
    if ((Data.size() - i) % 2 == 1)
      total += 2 * d >= 10 ? 2 * d - 9 : 2 * d;
    else
      total += d;
  }
  const AnsiString d = Data + static_cast<char>('0' + (total % 10 == 0 ? 0 : 10 - total % 10));
  AnsiString out = "60";
  for (char c : d)
    for (int bit = 3; bit >= 0; --bit) out += (DigitOf(c) >> bit) & 1 ? "60" : "51";
  return out + "515";
}

AnsiString T1DBarcodes::Code_PostNet() {
  // The check digit makes the digit sum a multiple of ten.
  int sum = 0;
  for (char c : Data) sum += DigitOf(c);
  // The outer % 10 turns a sum that is already a multiple of ten into check 0. Example: "12345"
  // sums to 15, so the check is 5.
  const AnsiString d = Data + static_cast<char>('0' + (10 - sum % 10) % 10);
  AnsiString out = "51";
  for (char c : d) out += kPostNetDigits[DigitOf(c)];
  return out + "5";
}

AnsiString T1DBarcodes::Code_Codabar() {
  // The test c != '\0' is needed because strchr also finds the terminator. Letters 'A' to 'D' sit
  // past index 16 and are refused in data.
  auto pattern = [](char c) -> const char* {
    const char* p = std::strchr(kCodabarChars, c);
    return (c != '\0' && p && p - kCodabarChars < kCodabarDataChars)
               ? kCodabarPatterns[p - kCodabarChars]
               : nullptr;
  };
  // Starts with pattern 16 and ends with pattern 17 of the table; a narrow gap follows every
  // character except the last.
  AnsiString out = AnsiString(kCodabarPatterns[16]) + "0";
  for (char c : Data) {
    const char* p = pattern(c);
    if (!p) throw Exception("Range check error");
    out += AnsiString(p) + "0";
  }
  return out + kCodabarPatterns[17];
}

// ---- Code 39 and Code 93 -------------------------------------------------------------------

AnsiString T1DBarcodes::Code_39() {
  const AnsiString star = kCode39[Code39Index('*')].Pattern;
  AnsiString out = star + "0";
  int sum = 0;
  for (char c : Data) {
    // '*' is refused because it frames the symbol.
    const int i = c == '*' ? -1 : Code39Index(c);
    if (i < 0) RaiseBadData(BCdata[BarType].Name);
    out += AnsiString(kCode39[i].Pattern) + "0";
    sum += kCode39[i].Value;
  }
  // The check character is always appended, as the first row whose value equals the sum mod 43.
  // Example: "AB" gives 10 + 11 = 21, which is 'L'.
  for (const Code39Row& row : kCode39)
    if (row.Value == sum % 43) {
      out += AnsiString(row.Pattern) + "0";
      break;
    }
  return out + star;
}

AnsiString T1DBarcodes::Code_39Extended() {
  // Maps each byte to one or two Code 39 characters, encodes them with Code_39, then puts the
  // caller's text back into Data.
  const AnsiString original = Data;
  AnsiString ascii;
  for (unsigned char c : original) {
    if (c >= 128) RaiseBadData(BCdata[BarType].Name);
    ascii += kCode39Ascii[c];
  }
  Data = ascii;
  AnsiString out = Code_39();
  Data = original;
  return out;
}

namespace {

// Code 93 symbol of text; shifts are allowed only when the text came from the full-ASCII table.
bool Code93Values(const AnsiString& text, bool allowShifts, std::string& values) {
  // Counts 43 native values, or 47 with the four shift placeholders. A character outside that
  // count, or '\0' (which strchr would match as the terminator), returns false.
  const int count = allowShifts ? 47 : kCode93NativeCount;
  for (char c : text) {
    const char* p = c ? std::strchr(kCode93Chars, c) : nullptr;
    if (!p || p - kCode93Chars >= count) return false;
    values += static_cast<char>(p - kCode93Chars);
  }
  return true;
}

// Weights run 1, 2, … up to maxWeight from the rightmost value, then restart at 1; the result is
// the sum mod 47.
int Code93Check(const std::string& values, int maxWeight) {
  int sum = 0;
  int weight = 1;
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    sum += *it * weight;
    weight = weight == maxWeight ? 1 : weight + 1;
  }
  return sum % 47;
}

AnsiString Code93Pattern(const std::string& values) {
  std::string all = values;
  // The second check (weights to 15) includes the first check (weights to 20), so the order of
  // these two lines matters.
  all += static_cast<char>(Code93Check(all, 20));
  all += static_cast<char>(Code93Check(all, 15));
  // Start and stop are written as widths; the stop has one more element than the start.
  AnsiString out = T1DBarcodes::WidthsToPattern("111141");
  for (char v : all) out += T1DBarcodes::WidthsToPattern(kCode93Widths[static_cast<int>(v)]);
  return out + T1DBarcodes::WidthsToPattern("1111411");
}

}  // namespace

AnsiString T1DBarcodes::Code_93() {
  std::string values;
  if (!Code93Values(Data, false, values)) RaiseBadData("93");
  return Code93Pattern(values);
}

AnsiString T1DBarcodes::Code_93Extended() {
  AnsiString ascii;
  for (unsigned char c : Data) {
    if (c >= 128) RaiseBadData("93");
    // Replaces each shift letter from the full-ASCII table with its placeholder, so Code93Values
    // maps it to values 43 to 46 rather than to the native '$', '/', '+', '%'.
    for (const char* p = kCode39Ascii[c]; *p; ++p) {
      switch (*p) {
        case '$': ascii += '['; break;
        case '%': ascii += ']'; break;
        case '/': ascii += '{'; break;
        case '+': ascii += '}'; break;
        default: ascii += *p;
      }
    }
  }
  std::string values;
  Code93Values(ascii, true, values);
  return Code93Pattern(values);
}

// ---- Code 128 and EAN-128 ------------------------------------------------------------------

AnsiString T1DBarcodes::Code_128() {
  // This relies on the static_assert: the three Code 128 ids and the three EAN-128 ids are
  // consecutive, and the EAN rows come last.
  const bool ean = BarType >= bcCodeEAN128A;
  const int set = (BarType - (ean ? bcCodeEAN128A : bcCode128A));  // 0 A, 1 B, 2 C
  std::vector<int> values;
  // Start values are 103, 104 and 105 for sets A, B and C.
  values.push_back(103 + set);
  // Placed right after the start, FNC1 has weight 1 in the check sum.
  if (ean) values.push_back(kCode128Fnc1);
  if (set == 2) {
    std::size_t i = 0;
    // Set C packs two digits per value. Example: "42" becomes 42.
    for (; i + 1 < Data.size(); i += 2) values.push_back(DigitOf(Data[i]) * 10 + DigitOf(Data[i + 1]));
    // Example: "12345" gives 12, 34, then Code B and 21, the set B value of '5'.
    if (i < Data.size()) {  // an odd last digit goes in set B, so none is added or lost
      values.push_back(kCode128CodeB);
      values.push_back(Code128Value('B', static_cast<unsigned char>(Data[i])));
    }
  } else {
    const char own = set == 0 ? 'A' : 'B';
    const char other = set == 0 ? 'B' : 'A';
    for (unsigned char c : Data) {
      const int v = Code128Value(own, c);
      if (v >= 0) {
        values.push_back(v);
        continue;
      }
      const int shifted = Code128Value(other, c);
      if (shifted < 0) RaiseBadData(BCdata[BarType].Name);
      values.push_back(kCode128Shift);
      values.push_back(shifted);
    }
  }
  AnsiString out;
  // The start symbol counts once; each later value counts times its position. Example: set B and
  // "A" give 104 + 33×1 = 137, and 137 mod 103 = 34.
  long sum = values[0];
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += WidthsToPattern(i == 0 ? kCode128Start[set] : kCode128Widths[values[i]]);
    if (i > 0) sum += static_cast<long>(values[i]) * static_cast<long>(i);
  }
  out += WidthsToPattern(kCode128Widths[sum % 103]);
  // The stop has seven widths, one more than a data symbol.
  return out + WidthsToPattern("2331112");
}

// ---- EAN/UPC family --------------------------------------------------------------------------

AnsiString T1DBarcodes::Code_EAN13() {
  // Twelve data digits plus the check become the thirteen text digits.
  AnsiString d = DoCheckSumming(FixedDigits(12, true));
  FTextOut = d;
  // The leading digit has no bars of its own; it only selects the parity of the six left digits.
  const char* parity = kEan13Parity[DigitOf(d[0])];
  d.erase(0, 1);
  AnsiString out = "505";
  for (int i = 0; i < 6; ++i) out += EanSet(parity[i], d[i]);
  out += "05050";
  for (int i = 6; i < 12; ++i) out += EanSet('C', d[i]);
  return out + "505";
}

AnsiString T1DBarcodes::Code_EAN8() {
  // Seven digits plus the check: four in set A on the left and four in set C on the right.
  const AnsiString d = DoCheckSumming(FixedDigits(7, true));
  FTextOut = d;
  AnsiString out = "505";
  for (int i = 0; i < 4; ++i) out += EanSet('A', d[i]);
  out += "05050";
  for (int i = 4; i < 8; ++i) out += EanSet('C', d[i]);
  return out + "505";
}

AnsiString T1DBarcodes::Code_UPC_A() {
  // Eleven digits plus the check: all six left digits in set A.
  const AnsiString d = DoCheckSumming(FixedDigits(11, true));
  AnsiString out = "505";
  for (int i = 0; i < 6; ++i) out += EanSet('A', d[i]);
  out += "05050";
  for (int i = 6; i < 12; ++i) out += EanSet('C', d[i]);
  return out + "505";
}

AnsiString T1DBarcodes::Code_UPC_E0() { return Code_UPC_E(false); }
AnsiString T1DBarcodes::Code_UPC_E1() { return Code_UPC_E(true); }

// Six data digits; seven means the check digit follows them, eight that the number-system
// digit leads them as well.
AnsiString T1DBarcodes::Code_UPC_E(bool numberSystem1) {
  const char ns = numberSystem1 ? '1' : '0';
  AnsiString six;
  // The eight-digit form is taken only when its leading digit matches this number system;
  // otherwise the digits go through FixedDigits, where a seventh digit is dropped.
  if (Data.size() == 8 && Data[0] == ns)
    six = Data.substr(1, 6);
  else
    six = FixedDigits(6, true);
  // The parity row comes from the computed check digit, which is never drawn itself.
  const char* parity = kUpcEParity[DigitOf(UpcECheckDigit(six, ns))];
  AnsiString out = "505";
  for (int i = 0; i < 6; ++i) {
    // Number system 1 inverts the row. Example: system 0 and check 3 give "EEoooE", so digits 1, 2
    // and 6 use set B.
    const bool even = (parity[i] == 'E') != numberSystem1;
    out += EanSet(even ? 'B' : 'A', six[i]);
  }
  // UPC-E has no centre pattern, only this end pattern after the six digits.
  return out + "050505";
}

AnsiString T1DBarcodes::Code_Supp5() {
  const AnsiString d = FixedDigits(5, false);
  // The helper drops its last character, so the five digits get a stand-in behind them.
  const char check = AddOnCheckDigit(d + "0").back();
  // Skips the row's first letter to leave five parity letters. Example: check 0 gives "EEooo".
  const char* parity = kUpcEParity[DigitOf(check)] + 1;
  AnsiString out = "506";
  for (int i = 0; i < 5; ++i) {
    // A separator pattern goes between digits, but not before the first digit.
    if (i > 0) out += "05";
    out += EanSet(parity[i] == 'E' ? 'B' : 'A', d[i]);
  }
  return out;
}

AnsiString T1DBarcodes::Code_Supp2() {
  static const char* const kParity[4] = {"oo", "oE", "Eo", "EE"};
  const AnsiString d = FixedDigits(2, false);
  // The parity is chosen by the two-digit value mod 4. Example: "34" gives 2, which is "Eo", so
  // the first digit uses set B and the second set A.
  const char* parity = kParity[(DigitOf(d[0]) * 10 + DigitOf(d[1])) % 4];
  AnsiString out = "506";
  for (int i = 0; i < 2; ++i) {
    if (i > 0) out += "05";
    out += EanSet(parity[i] == 'E' ? 'B' : 'A', d[i]);
  }
  return out;
}
