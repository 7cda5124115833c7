/*
 * Checks CParameterArray, a list of "Key=Value" lines under a section name, and how it reads and
 * writes INI files. Before each file test, ParameterFiles resets the document globals, points
 * ExePath at the program folder and creates its INI subfolder. Read and Write reach files there.
 * The tests cover section-name rules, key lookup without regard to case, parsing numbers, how
 * loads treat missing or empty values, saving a set as one file replacement, and keeping the
 * decimal point whatever the locale.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <locale>

#include "document/globals.h"
#include "document/parameter_array.h"
#include "platform/win/winpath.h"
#include "tests/support/document_globals.h"
#include "tests/support/program_folder.h"

namespace {

struct ParameterFiles : testing::Test {
  void SetUp() override {
    testsupport::ResetDocumentGlobals();
    ExePath = win::ProgramFolder();
    std::filesystem::create_directories(testsupport::ProgramFolder() + "INI");
  }
  static AnsiString Read(const AnsiString& file, const AnsiString& section, const AnsiString& key) {
    // "<missing>" tells a key that is absent apart from one whose value is empty.
    return TIniFile(ExePath + "INI\\" + file).ReadString(section, key, "<missing>");
  }
  static void Write(const AnsiString& file, const AnsiString& text) {
    testsupport::WriteProgramFile("INI/" + file, text);
  }
  static CParameterArray FiveKeys() {
    CParameterArray set("Pass1");
    // Every key starts at 7, so a value taken from a file, and a key reset to 0, both show.
    for (const char* key : {"K1", "K2", "K3", "K4", "K5"}) set.AddInt(key, 7);
    return set;
  }
};

TEST(CParameterArray, SectionNames) {
  EXPECT_EQ(CParameterArray().GetSectionName(), "Pass0");
  EXPECT_EQ(CParameterArray("0").GetSectionName(), "Pass0");
  // An empty name is kept by the constructor but refused by SetSectionName. "0" becomes Pass0, and
  // so does a name with ']' or a line break.
  EXPECT_EQ(CParameterArray("").GetSectionName(), "");
  CParameterArray set("Pass3");
  EXPECT_EQ(set.GetSectionName(), "Pass3");
  EXPECT_FALSE(set.SetSectionName(""));
  // Names that would break the section header are refused.
  EXPECT_FALSE(set.SetSectionName("a]b"));
  EXPECT_FALSE(set.SetSectionName("a\r\n[Other"));
  EXPECT_EQ(set.GetSectionName(), "Pass3");
  EXPECT_EQ(CParameterArray("x]\ny").GetSectionName(), "Pass0");
  EXPECT_TRUE(set.SetSectionName("Pen 2"));
  // Renaming does not set Modified.
  EXPECT_EQ(set.Modified, 0);
}

TEST(CParameterArray, CopyAndSetters) {
  CParameterArray set("Pass2");
  set.AddInt("LaserPower", 50);
  set.AddInt("QFrequency", 20000);
  CParameterArray copy(set);
  EXPECT_EQ(copy.GetSectionName(), "Pass2");
  EXPECT_EQ(copy.Modified, 1);
  ASSERT_EQ(copy.GetCount(), 2);
  EXPECT_EQ(copy.Strings(1), "QFrequency=20000");

  // Lookups ignore case; the stored key keeps its spelling. The setters return 0 on a match and -1
  // on a miss, and they never add a key.
  EXPECT_EQ(set.SetInt("laserpower", -3), 0);
  EXPECT_EQ(set.Strings(0), "LaserPower=-3");  // key keeps its own spelling
  EXPECT_EQ(set.SetFloat("QFREQUENCY", 0.25), 0);
  EXPECT_EQ(set.Strings(1), "QFrequency=0.25");
  EXPECT_EQ(set.SetInt("Missing", 1), -1);
  EXPECT_EQ(set.SetFloat("Missing", 1.5), -1);
  EXPECT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.GetInt("Missing"), 0);
}

TEST(CParameterArray, GettersRoundAndToleratesBadValues) {
  struct Case {
    const char* value;
    int asInt;
    double asFloat;
  } cases[] = {{"2.5", 3, 2.5},   {"2.45", 2, 2.45}, {"-2.5", -2, -2.5}, {"0.25", 0, 0.25},
               {"abc", 0, 0.0},   {"1,5", 0, 0.0},   {"", 0, 0.0},       {" 12 ", 12, 12.0},
               {"1e12", 2147483647, 1e12}};
  for (const Case& c : cases) {
    CParameterArray set;
    set.Add(AnsiString("Key=") + c.value);
    EXPECT_EQ(set.GetInt("key"), c.asInt) << c.value;
    EXPECT_DOUBLE_EQ(set.GetFloat("KEY"), c.asFloat) << c.value;
  }
  CParameterArray twice;
  twice.AddInt("A", 1);
  twice.AddInt("A", 2);
  EXPECT_EQ(twice.GetCount(), 2);
  // With a key twice, lookups find the first.
  EXPECT_EQ(twice.GetInt("A"), 1);
}

// Regression: a hand-edited value used to raise a conversion error out of the getter.
TEST_F(ParameterFiles, HandEditedValueReadsAsMissing) {
  // "11O" has a letter O, so it does not parse and reads as 0. The load still returns true,
  // because both keys are found.
  Write("System.ini", "[Pass0]\r\nMarkMaxX=11O\r\nMarkMaxY=90\r\n");
  CParameterArray set("Pass0");
  set.AddInt("MarkMaxX", 110);
  set.AddInt("MarkMaxY", 110);
  EXPECT_TRUE(set.LoadFromIni("System.ini"));
  EXPECT_EQ(set.GetFloat("MarkMaxX"), 0.0);
  EXPECT_EQ(set.GetInt("MarkMaxY"), 90);
}

TEST_F(ParameterFiles, SaveWritesEveryKeyAndSaveTime) {
  CParameterArray set("Pass4");
  set.AddInt("A", 1);
  set.AddInt("A", 2);
  set.AddInt("B", 3);
  ASSERT_TRUE(set.SaveToIni("System.Ini", 0));
  // Both copies of A stay in the set, but the file gives "1". Reading back "pass4" and "b" shows
  // the file's section and key names match without regard to case.
  EXPECT_EQ(Read("System.Ini", "Pass4", "A"), "1");
  EXPECT_EQ(Read("System.Ini", "pass4", "b"), "3");
  EXPECT_NE(Read("System.Ini", "Pass4", "SaveTime"), "<missing>");
  EXPECT_EQ(set.GetCount(), 3);  // SaveTime is not added to the set

  CParameterArray empty("Empty");
  ASSERT_TRUE(empty.SaveToIni("System.Ini", 0));
  TStringList keys;
  TIniFile(ExePath + "INI\\System.Ini").ReadSection("Empty", &keys);
  // A set with no keys still writes a section holding only SaveTime.
  ASSERT_EQ(keys.Count(), 1);
  EXPECT_EQ(keys.Strings(0), "SaveTime");
}

TEST_F(ParameterFiles, SavePaths) {
  CParameterArray set("Pass0");
  set.AddInt("X", 5);
  // An empty name with mode 0 saves to LayerPaE.INI in the INI folder. Mode -1 takes a full path
  // as given.
  ASSERT_TRUE(set.SaveToIni("", 0));
  EXPECT_EQ(Read("LayerPaE.INI", "Pass0", "X"), "5");
  const AnsiString full = ExePath + "export.cal";
  ASSERT_TRUE(set.SaveToIni(full, -1));
  EXPECT_EQ(TIniFile(full).ReadString("Pass0", "X", ""), "5");
}

// Regression: a write the platform refuses used to be reported as success.
TEST_F(ParameterFiles, SaveReportsAFailedWrite) {
  CParameterArray set("Pass0");
  set.AddInt("X", 5);
  EXPECT_FALSE(set.SaveToIni(ExePath + "no such folder\\file.ini", -1));
}

// Renames onto the file named, seen in its folder since the watch began.
class Replacements {
 public:
  // The watch does not block, so Of reads queued events until read returns nothing more.
  explicit Replacements(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
  }
  ~Replacements() { close(fd_); }
  int Of(const std::string& name) {
    int n = 0;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len && name == event->name) ++n;
        // Events vary in length: a fixed header followed by len bytes of name. Events without a
        // name (len 0) are not counted.
        at += sizeof(inotify_event) + event->len;
      }
    return n;
  }

 private:
  int fd_;
};

// Regression: the set was saved key by key, each key a rewrite of the whole file (about 75
// for the system set), freezing the window; the set now replaces its file once.
TEST_F(ParameterFiles, SaveReplacesTheFileOnceForTheWholeSet) {
  // The other section and the old Pass0 key must still be there after the save.
  Write("System.Ini", "[Other]\r\nKeep=1\r\n[Pass0]\r\nOld=2\r\n");
  CParameterArray set("Pass0");
  for (int i = 0; i < 75; ++i) set.AddInt("Key" + IntToStr(i), i);
  Replacements watch(testsupport::ProgramFolder() + "INI");
  ASSERT_TRUE(set.SaveToIni("System.Ini", 0));
  // One rename onto the file means the whole set was written in a single replacement.
  EXPECT_EQ(watch.Of("System.Ini"), 1);
  EXPECT_EQ(Read("System.Ini", "Pass0", "Key74"), "74");
  EXPECT_EQ(Read("System.Ini", "Pass0", "Old"), "2");
  EXPECT_EQ(Read("System.Ini", "Other", "Keep"), "1");
  EXPECT_NE(Read("System.Ini", "Pass0", "SaveTime"), "<missing>");
}

// A decimal comma in the C++ global locale (and the C locale, where one is installed).
struct CommaPoint : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST_F(ParameterFiles, NumbersUseAPointWhateverTheLocale) {
  // The C locale change may fail where de_DE is not installed. The test still checks the C++
  // global locale, which always has the comma.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  CParameterArray set("Pass0");
  set.AddInt("F", 0);
  set.SetFloat("F", 1.5);
  EXPECT_EQ(set.Strings(0), "F=1.5");
  EXPECT_EQ(set.GetFloat("F"), 1.5);
  ASSERT_TRUE(set.SaveToIni("System.Ini", 0));
  set.SetFloat("F", 0);
  ASSERT_TRUE(set.LoadFromIni("System.Ini"));
  EXPECT_EQ(set.GetFloat("F"), 1.5);
  std::setlocale(LC_ALL, "C");
  std::locale::global(previous);
}

TEST_F(ParameterFiles, LoadMissingNoneAndEmptyValues) {
  Write("Pen.ini", "[Pass1]\r\nK1=1\r\nK2=\r\nK3=3\r\nK4=None\r\nSaveTime=x\r\n");
  CParameterArray set = FiveKeys();
  EXPECT_FALSE(set.LoadFromIni("Pen.ini"));
  // Without a list, an empty value removes its key, and "None" or a missing key sets 0. SaveTime
  // from the file is not taken in, and the load returns false.
  ASSERT_EQ(set.GetCount(), 4);  // K2 removed by its empty value
  EXPECT_EQ(set.Strings(0), "K1=1");
  EXPECT_EQ(set.Strings(1), "K3=3");
  EXPECT_EQ(set.Strings(2), "K4=0");  // "None" counts as missing
  EXPECT_EQ(set.Strings(3), "K5=0");
  EXPECT_EQ(set.IndexOfName("SaveTime"), -1);

  CParameterArray missing = FiveKeys();
  // A missing file zeroes every key and returns false; a set with no keys returns true.
  EXPECT_FALSE(missing.LoadFromIni("NoSuchFile.ini"));
  EXPECT_EQ(missing.GetInt("K3"), 0);
  CParameterArray none("Pass1");
  EXPECT_TRUE(none.LoadFromIni("NoSuchFile.ini"));
}

// Key by key: a section the file holds keeps every key it gives, and each key it lacks,
// leaves empty or marks "None" keeps the owner's value, named in the set's order. A section
// with none of the keys (another section only, or no file) loads as the plain load does.
TEST_F(ParameterFiles, LoadKeyByKeyNamesWhatTheSectionLacks) {
  Write("Pen.ini", "[Pass1]\r\nK1=1\r\nK2=\r\nK3=3\r\nK4=None\r\n[Other]\r\nK1=9\r\n");
  CParameterArray set = FiveKeys();
  std::vector<std::string> lacking{"left over"};
  // The list is cleared before use, so "left over" is gone. It then names each lacking key in the
  // set's order, and those keys keep 7.
  EXPECT_TRUE(set.LoadFromIni("Pen.ini", lacking));
  EXPECT_EQ(lacking, (std::vector<std::string>{"K2", "K4", "K5"}));
  ASSERT_EQ(set.GetCount(), 5);
  for (const char* line : {"K1=1", "K2=7", "K3=3", "K4=7", "K5=7"})
    EXPECT_NE(set.IndexOf(line), -1) << line;
  EXPECT_EQ(set.Names(1), "K2") << "the order stays";

  for (const char* section : {"Pass2", "Pass1"}) {
    SCOPED_TRACE(section);
    CParameterArray absent = FiveKeys();
    absent.SetSectionName(section);
    Write("Empty.ini", "[Pass1]\r\nSaveTime=x\r\n");
    EXPECT_FALSE(absent.LoadFromIni("Empty.ini", lacking));
    // With the section absent or holding only SaveTime, nothing is listed and keys are zeroed as
    // in the plain load.
    EXPECT_TRUE(lacking.empty());
    EXPECT_EQ(absent.Values("K3"), "0");
  }
  CParameterArray none = FiveKeys();
  EXPECT_FALSE(none.LoadFromIni("NoSuchFile.ini", lacking));
  EXPECT_EQ(none.Values("K1"), "0");
}

TEST_F(ParameterFiles, SectionsListAndErase) {
  Write("Bmp.ini", "[First]\r\nA=1\r\n[Second]\r\nB=2\r\n");
  CParameterArray set;
  TStringList sections;
  sections.Add("stale");
  // ReadIniSections clears the list before filling it, which drops "stale".
  ASSERT_TRUE(set.ReadIniSections(&sections, "Bmp.ini"));
  ASSERT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections.Strings(1), "Second");
  // An empty name, or one with ']', is refused. A name is matched without regard to case, so
  // "first" erases [First].
  EXPECT_FALSE(set.EraseIniSection("", "Bmp.ini"));
  EXPECT_FALSE(set.EraseIniSection("First]", "Bmp.ini"));
  EXPECT_TRUE(set.EraseIniSection("first", "Bmp.ini"));
  ASSERT_TRUE(set.ReadIniSections(&sections, "Bmp.ini"));
  ASSERT_EQ(sections.Count(), 1);
  EXPECT_EQ(sections.Strings(0), "Second");
}

}  // namespace
