/*
 * Checks the text helpers behind variable content: serial numbers padded to a width, the current
 * time written in one of fourteen numbered formats, and items read one at a time from a text file
 * in the program folder. A scripted UI hook stands in for message boxes, so any box the test does
 * not expect fails it. The FixedClock fixture replaces the clock so that date text is fixed, and
 * it restores the clock after each test. Item reading is tested once on a plain stream and once
 * through a file path, which adds checks on the file's extension and whether it exists.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "document/variable_content.h"
#include "platform/vcl/vcl_system.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/win/winpath.h"
#include "tests/support/program_folder.h"

namespace {

// The reporter turns each message from the UI script, such as an unexpected box, into a non-fatal
// gtest failure, so the test goes on and reports all of them.
vcl::UiScript::Reporter FailTest() {
  return [](const std::string& message) { ADD_FAILURE() << message; };
}

const char* const kOverflowText = "自动增量已经超越了定义的长度范围,要继续码?";

TEST(FormatSerialText, PadsOrWarns) {
  vcl::UiScript script(FailTest());
  // Worked case: "42" has two characters, so width 5 adds three zeros, giving "SN-" + "00042" with
  // an empty suffix.
  EXPECT_EQ(FormatSerialText("SN-", "42", "", 5), "SN-00042");
  EXPECT_EQ(FormatSerialText("", "-7", "x", 4), "00-7x");  // padding is purely textual
  // A width of zero or below means no padding and no check; the count of shown boxes on the next
  // lines proves that no warning appeared.
  EXPECT_EQ(FormatSerialText("P", "123", "S", 0), "P123S");
  EXPECT_EQ(FormatSerialText("P", "123", "S", -2), "P123S");
  EXPECT_EQ(script.Shown().size(), 0u);
  // The number "123" is already longer than width 2, so a warning box is expected and answered OK,
  // and the text still comes back unpadded.
  script.ExpectMessageBox("警告", kOverflowText, IDOK);
  EXPECT_EQ(FormatSerialText("P", "123", "S", 2), "P123S");
  // A pending count of zero proves that the expected warning really was shown.
  EXPECT_EQ(script.Pending(), 0u);
}

struct FixedClock : testing::Test {
  void SetClock(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    const TDateTime at = EncodeDate(year, month, day) + EncodeTime(hour, minute, second, 0);
    vcl::SetNowFunction([at] { return at; });
  }
  // An empty function restores the normal clock, so later tests do not see the fixed time.
  void TearDown() override { vcl::SetNowFunction({}); }
};

TEST_F(FixedClock, AllFormats) {
  SetClock(2026, 12, 14, 9, 5, 7);
  // Entries follow codes 0 to 13 for 14 December 2026 at 09:05:07; codes 12 and 13 end with the
  // last digit of the year, so 2026 gives the trailing "6".
  const char* expected[] = {"090507",           "0905",   "20261214",   "202612",
                            "202612140905",     "20261214090507",       "09:05:07",
                            "09:05",            "2026/12/14",           "2026/12",
                            "2026/12/14 09:05", "2026/12/14 09:05:07",  "14D6",
                            "14DEC6"};
  // Every code below 14 has a format, and codes from 14 up, including the largest unsigned value,
  // give empty text.
  for (std::uint32_t code = 0; code < 14; ++code)
    EXPECT_EQ(FormatDateText(code), expected[code]) << code;
  EXPECT_EQ(FormatDateText(14), "");
  EXPECT_EQ(FormatDateText(0xFFFFFFFFu), "");
}

TEST_F(FixedClock, MonthCodesAndNames) {
  SetClock(2019, 10, 3, 23, 59, 59);
  // In code 12 October is written as the single character "0", so 3 October 2019 gives "03" + "0"
  // + "9".
  EXPECT_EQ(FormatDateText(12), "0309");
  EXPECT_EQ(FormatDateText(0), "235959");
  SetClock(2031, 5, 30, 0, 0, 0);
  // Code 13 writes the month as three letters: 30 May 2031 gives "30" + "MAY" + "1".
  EXPECT_EQ(FormatDateText(13), "30MAY1");
  SetClock(2031, 11, 1, 0, 0, 0);
  EXPECT_EQ(FormatDateText(12), "01N1");
}

struct ItemFiles : testing::Test {
  // Writes the file into the program folder and returns its full path, which is the form
  // ReadTextFileItem is given.
  AnsiString Write(const std::string& name, const std::string& text) {
    testsupport::WriteProgramFile(name, text);
    return win::ProgramFolder() + name;
  }
};

// Items are counted from 0 across spaces and line ends; the cases cover numbers past the last
// item, CRLF ends, a leading empty line, doubled spaces, a negative number, and a tab or lone
// carriage return, which stay inside an item.
TEST_F(ItemFiles, ItemsByNumber) {
  struct Case {
    const char* content;
    int number;
    bool result;
    const char* item;
    int ended;
  } cases[] = {
      {"A B\nC", 0, true, "A", 1},      {"A B\nC", 2, true, "C", 0},
      {"A B\nC", 3, true, "C", 0},      {"A B\nC\n", 2, true, "C", 1},
      {"A B\nC\n", 3, true, "", 0},     {"A B\r\nC\r\n", 1, true, "B", 1},
      {"A B\r\nC\r\n", 2, true, "C", 1}, {"\nX", 0, false, "", 1},
      {"\nX", 1, true, "X", 0},         {"", 0, false, "", 1},
      {"", 5, false, "", 1},            {"A  B", 1, true, "", 1},
      {"A\tB C", -3, true, "A\tB", 1},  {"A\rB C", 0, true, "A\rB", 1},
  };
  for (const Case& c : cases) {
    const AnsiString path = Write("items.txt", c.content);
    // The values "old" and 9 are sentinels: matching the expected values shows that each call
    // writes both outputs.
    AnsiString item = "old";
    std::int32_t ended = 9;
    EXPECT_EQ(ReadTextFileItem(path, item, c.number, ended), c.result)
        << '"' << c.content << "\" #" << c.number;
    EXPECT_EQ(item, c.item) << '"' << c.content << "\" #" << c.number;
    EXPECT_EQ(ended, c.ended) << '"' << c.content << "\" #" << c.number;
  }
}

TEST_F(ItemFiles, ExtensionAndMissingFile) {
  // An upper-case ".TXT" is accepted, while ".csv", a missing file and a path under a file name
  // are refused; the last two checks show that refusal leaves item and ended as they were.
  Write("ITEMS.TXT", "Q");
  AnsiString item = "old";
  std::int32_t ended = 9;
  EXPECT_TRUE(ReadTextFileItem(win::ProgramFolder() + "ITEMS.TXT", item, 0, ended));
  EXPECT_EQ(item, "Q");
  item = "old";
  ended = 9;
  const AnsiString other = Write("items.csv", "Q");
  EXPECT_FALSE(ReadTextFileItem(other, item, 0, ended));
  EXPECT_FALSE(ReadTextFileItem(win::ProgramFolder() + "none.txt", item, 0, ended));
  EXPECT_FALSE(ReadTextFileItem(win::ProgramFolder() + "dir.txt/x", item, 0, ended));
  EXPECT_EQ(item, "old");
  EXPECT_EQ(ended, 9);
}

TEST(ReadTextItem, SeparatorsAndEnd) {
  // Each call returns true while a separator followed the item and false at the end of the stream,
  // with the last item still stored; "\r\n" acts as one separator, because "c" comes out without
  // "\r".
  std::istringstream in("ab c\r\nd");
  AnsiString item;
  EXPECT_TRUE(ReadTextItem(in, item));
  EXPECT_EQ(item, "ab");
  EXPECT_TRUE(ReadTextItem(in, item));
  EXPECT_EQ(item, "c");
  EXPECT_FALSE(ReadTextItem(in, item));
  EXPECT_EQ(item, "d");
}

}  // namespace
