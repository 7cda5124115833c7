// Number and text conversion, dates and file names; all of it locale-free.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdlib>

#include "platform/vcl/vcl.h"
#include "tests/support/program_folder.h"

namespace {

// Each row pairs a double with the exact text FloatToStr must give: up to 15 significant digits,
// so 1.0/3 gives "0.333333333333333". In these rows, 1e15 and up and 1.5e-5 switch to exponent
// form, with no plus sign or leading zeros in the exponent.
struct FloatCase {
  double value;
  const char* text;
};
const FloatCase kFloatToStr[] = {
    {0, "0"},
    {0.1, "0.1"},
    {-2.5, "-2.5"},
    {100, "100"},
    {1234.5678, "1234.5678"},
    {1.0 / 3, "0.333333333333333"},
    {2.0 / 3, "0.666666666666667"},
    {0.0001, "0.0001"},
    {1.5e-5, "1.5E-5"},
    {1e-100, "1E-100"},
    {123456789012345.0, "123456789012345"},
    {1e15, "1E15"},
    {1e20, "1E20"},
    {-1.25e21, "-1.25E21"},
    {12345678901234567890.0, "1.23456789012346E19"},
};

// A FormatFloat picture, a value and the expected text. Halves round away from zero (-20.5 gives
// "-21"). 2.675 must give "2.68", although the stored double lies just below it.
struct PictureCase {
  const char* format;
  double value;
  const char* text;
};
// Pictures split by ';' give a separate form for negatives, shown without a sign as in "(3.3)",
// and a third form for zero. Quoted parts are copied literally, and an empty picture falls back to
// the general form.
const PictureCase kFormatFloat[] = {
    {"0.0", 80, "80.0"},
    {"0", 20.6, "21"},
    {"0", -20.5, "-21"},
    {"0.00", 2.675, "2.68"},
    {"0.0", 0.05, "0.1"},
    {"0.00", -0.001, "0.00"},
    {"#.##", 1.5, "1.5"},
    {"00", 5, "05"},
    {"#,##0.00", 1234567.891, "1,234,567.89"},
    {"0.000E+00", 12345, "1.235E+04"},
    {"0.0E-0", 0.00012, "1.2E-4"},
    {"0.0;(0.0)", -3.25, "(3.3)"},
    {"0.0;(0.0);zero", 0, "zero"},
    {"\"x=\"0.0 'mm'", 1.25, "x=1.3 mm"},
    {"", 1.5, "1.5"},
};

// Shared so the German-locale test checks these same expectations after the process locale
// changes.
void CheckConversions() {
  for (const FloatCase& c : kFloatToStr) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
  for (const PictureCase& c : kFormatFloat)
    EXPECT_EQ(FormatFloat(c.format, c.value), c.text) << c.format << " " << c.value;
  EXPECT_DOUBLE_EQ(StrToFloat("2.5"), 2.5);
  EXPECT_THROW(StrToFloat("2,5"), EConvertError);
  // 2.25 under %5.1f must come out as "  2.2", while the picture "0.0" turns 1.25 into "1.3"; the
  // two routines round halves differently.
  EXPECT_EQ(Format("%.3f s |%5.1f|%g", 1.0, 2.25, 0.5), "1.000 s |  2.2|0.5");
}

TEST(NumberTextTest, FloatToStrAndFormatFloatFollowTheClassLibrary) { CheckConversions(); }

TEST(NumberTextTest, ConversionsIgnoreAGermanLocale) {
  // The German locale is built here, so the test needs nothing installed beyond glibc's
  // locale sources.
  const std::string dir = testsupport::ProgramFolder() + "locale";
  // The locale is compiled into the program folder, and LOCPATH points the C library there before
  // setlocale looks it up.
  const std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  setenv("LOCPATH", dir.c_str(), 1);
  // If localedef fails or the locale cannot be set, the test is skipped rather than failed.
  if (std::system(cmd.c_str()) != 0 || !std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "cannot build the de_DE locale";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the process really formats with a comma now
  // Copies the current Qt default so it can be restored after the checks; the C locale is reset
  // last.
  const QLocale application;  // put back for the tests after this one
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  CheckConversions();
  // Even under the German locale IntToStr adds no thousands separator.
  EXPECT_EQ(IntToStr(1234567), "1234567");
  QLocale::setDefault(application);
  std::setlocale(LC_ALL, "C");
}

// Each message quotes the input as given. "2147483648" is one past the int32 range, and "1e999"
// overflows a double.
TEST(NumberTextTest, TextToNumberRaisesTheClassLibraryMessages) {
  struct Bad {
    const char* text;
    bool integer;
    const char* message;
  };
  const Bad bad[] = {
      {"abc", true, "'abc' is not a valid integer value"},
      {"", true, "'' is not a valid integer value"},
      {"12 ", true, "'12 ' is not a valid integer value"},
      {"2147483648", true, "'2147483648' is not a valid integer value"},
      {"1.5", true, "'1.5' is not a valid integer value"},
      {"abc", false, "'abc' is not a valid floating point value"},
      {"", false, "'' is not a valid floating point value"},
      {"1e", false, "'1e' is not a valid floating point value"},
      {"1e999", false, "'1e999' is not a valid floating point value"},
      {"0x10", false, "'0x10' is not a valid floating point value"},
  };
  for (const Bad& b : bad) {
    try {
      b.integer ? static_cast<void>(StrToInt(b.text)) : static_cast<void>(StrToFloat(b.text));
      ADD_FAILURE() << "no error for " << b.text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message, b.message);
    }
  }
  // StrToInt accepts a leading space, yet "12 " with a trailing one is refused. '$' and "0x" mark
  // hex, and "$FFFFFFFF" wraps to -1 in 32 bits.
  EXPECT_EQ(StrToInt(" -2147483648"), INT32_MIN);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_EQ(StrToInt("0x2A9"), 0x2A9);
  EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  // StrToFloat, unlike StrToInt, accepts spaces on both sides.
  EXPECT_DOUBLE_EQ(StrToFloat(" -1.5E+2 "), -150);
  EXPECT_DOUBLE_EQ(StrToFloat(".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloatDef("?", 3), 3);
}

// Format checks each argument against its conversion: %d with a double or %s with an int throws,
// and a missing argument names the conversion in its message.
TEST(FormatTest, PrintfConversionsAndMismatchedArguments) {
  const AnsiString name = "Pass";
  EXPECT_EQ(Format("%s%d", name, 3), "Pass3");
  EXPECT_EQ(Format("%c %d %d|%x|%X|%04d|%-3d|%%", 'P', -1, 2u, 255, -1, 7, 5), "P -1 2|ff|FFFFFFFF|0007|5  |%");
  EXPECT_EQ(Format("%5.1f,%5.1f(mm)", 12.25, 3), " 12.2,  3.0(mm)");
  // Bytes above 0x7F around a conversion pass through unchanged.
  EXPECT_EQ(Format("\xb5\xda%d\xb2\xe3", 2), "\xb5\xda" "2\xb2\xe3");
  EXPECT_THROW(Format("%d", 1.5), EConvertError);
  EXPECT_THROW(Format("%s", 1), EConvertError);
  try {
    Format("%d %d", 1);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message, "No argument for format '%d'");
  }
}

TEST(TextTest, TrimAndCaseRulesRespectGbk) {
  // Trim strips tabs, carriage returns and line feeds as well as spaces.
  EXPECT_EQ(Trim("\t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_TRUE(SameText("LaserPower", "laserpower"));
  EXPECT_FALSE(SameText("Laser", "Lasers"));
  // 0x81 0x41 and 0x81 0x61 are two different characters; their trail bytes are no letters.
  EXPECT_FALSE(SameText("\x81\x41", "\x81\x61"));
  // Only ASCII letters outside a two-byte character change case, so the trail byte 0x61 stays
  // lower case.
  EXPECT_EQ(UpperCase("ab\x81\x61" "c"), "AB\x81\x61" "C");
  EXPECT_EQ(LowerCase("AB"), "ab");
}

TEST(DateTest, EncodingFormattingAndAnInjectedClock) {
  const TDateTime day = EncodeDate(2026, 12, 14);
  // Dates are serial day numbers, counted from the day that EncodeDate(1899, 12, 30) maps to 0.
  EXPECT_DOUBLE_EQ(day, 46370);
  const TDateTime t = day + EncodeTime(9, 5, 7, 250);
  WORD y, m, d, h, n, s, ms;
  DecodeDate(t, y, m, d);
  DecodeTime(t, h, n, s, ms);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2026, 12, 14, 9, 5, 7, 250}));
  EXPECT_EQ(FormatDateTime("yyyy'/'mm'/'dd hh:nn:ss.zzz", t), "2026/12/14 09:05:07.250");
  // An unquoted '/' is replaced by the date separator '-', while the quoted one on the line above
  // stays.
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd", t), "2026-12-14");  // '/' is the date separator
  // Single letters drop leading zeros, and "ddd" and "mmm" give short English names.
  EXPECT_EQ(FormatDateTime("yy m d h:mm ddd mmm", t), "26 12 14 9:05 Mon Dec");
  EXPECT_EQ(FormatDateTime("hh:nn am/pm 'at' dddd", day + EncodeTime(15, 30, 0, 0)), "03:30 pm at Monday");
  EXPECT_EQ(DateTimeToStr(t), "2026-12-14 9:05:07");
  EXPECT_EQ(DateTimeToStr(day), "2026-12-14");
  EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0);
  // The year has no 29 February, and hour 24 is out of range; both throw EConvertError.
  EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

  // Injects a fixed clock. Date() must return only its whole-day part, and passing nullptr
  // restores the real clock.
  vcl::SetNowFunction([t] { return t; });
  EXPECT_DOUBLE_EQ(Now(), t);
  EXPECT_DOUBLE_EQ(Date(), day);
  vcl::SetNowFunction(nullptr);
  EXPECT_GT(Now(), EncodeDate(2024, 1, 1));
}

TEST(FileNameTest, PartsOfNamesAndTheFileSystem) {
  // Both '\\' and '/' count as separators, and the extension is taken only after the last one.
  EXPECT_EQ(ExtractFilePath("C:\\Data\\job.vq"), "C:\\Data\\");
  EXPECT_EQ(ExtractFileDir("C:\\Data\\job.vq"), "C:\\Data");
  EXPECT_EQ(ExtractFileName("C:\\Data\\job.vq"), "job.vq");
  EXPECT_EQ(ExtractFileExt("C:\\Data\\job.VQ"), ".VQ");
  EXPECT_EQ(ExtractFileExt("C:\\a.b\\job"), "");
  EXPECT_EQ(ExtractFileName("/tmp/x/y.txt"), "y.txt");
  EXPECT_EQ(ChangeFileExt("a\\b.bmp", ".txt"), "a\\b.txt");
  // 0x95 0x5C is one character whose trail byte is a backslash.
  EXPECT_EQ(ExtractFileName("dir\\\x95\x5c.txt"), "\x95\x5c.txt");

  // Lookups ignore case and accept '\\': "INI" is found as "ini". CreateDir fails once the folder
  // exists, and FileExists is false for a folder or an empty name.
  const std::string folder = testsupport::ProgramFolder();
  EXPECT_FALSE(DirectoryExists(folder + "INI"));
  EXPECT_TRUE(CreateDir(folder + "INI"));
  EXPECT_FALSE(CreateDir(folder + "INI"));
  EXPECT_TRUE(DirectoryExists(folder + "ini"));
  testsupport::WriteProgramFile("INI/System.Ini", "[Pass0]\r\n");
  EXPECT_TRUE(FileExists(folder + "ini\\SYSTEM.INI"));
  EXPECT_FALSE(FileExists(folder + "INI"));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
