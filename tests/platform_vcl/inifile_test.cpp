// TIniFile: case rules, order, immediate writes and broken files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_inifile_update.h"
#include "tests/support/program_folder.h"

namespace {

class IniFileTest : public testing::Test {
 protected:
  IniFileTest() { testsupport::WriteProgramFile("INI/.keep", ""); }
  std::string Path(const std::string& name) const { return testsupport::ProgramFolder() + "INI\\" + name; }
  std::string File(const std::string& name) const { return testsupport::ReadProgramFile("INI/" + name); }
};

// An update holds every write for one replacement of the file at Commit.
TEST_F(IniFileTest, UpdateWritesTheFileOnceAtCommit) {
  TIniFile(Path("Set.ini")).WriteString("A", "Old", "1");
  const std::string before = File("Set.ini");
  {
    TIniFileUpdate update(Path("set.INI"));
    update.WriteString("a", "New", "2");
    EXPECT_EQ(File("Set.ini"), before) << "held until Commit";
  }
  EXPECT_EQ(File("Set.ini"), before) << "dropped without Commit";
  TIniFileUpdate update(Path("Set.ini"));
  update.WriteString("A", "New", "2");
  update.WriteString("A", "old", "3");
  update.WriteString("B", "K", "4");
  update.Commit();
  EXPECT_EQ(File("Set.ini"), "[A]\r\nOld=3\r\nNew=2\r\n[B]\r\nK=4\r\n");
  EXPECT_EQ(TIniFile(Path("set.ini")).ReadString("b", "k", ""), "4") << "readers see it at once";
  TIniFileUpdate broken(testsupport::ProgramFolder() + "no such folder\\x.ini");
  broken.WriteString("A", "K", "1");
  EXPECT_THROW(broken.Commit(), EIniFileException);
}

TEST_F(IniFileTest, NamesCompareWithoutCaseAndKeepSpellingAndOrder) {
  TIniFile ini(Path("System.Ini"));
  ini.WriteString("Pass0", "LaserPower", "80");
  ini.WriteString("Pass0", "QFrequency", "20000");
  ini.WriteString("Other", "Key", "v");
  ini.WriteString("PASS0", "laserpower", "90");  // replaces the line, keeps its spelling
  ini.WriteInteger("pass0", "PulseOcuS", 20);     // joins the end of the first section
  EXPECT_EQ(File("System.Ini"),
            "[Pass0]\r\nLaserPower=90\r\nQFrequency=20000\r\nPulseOcuS=20\r\n[Other]\r\nKey=v\r\n");
  // Another object sees each write at once.
  TIniFile other(Path("system.ini"));
  EXPECT_EQ(other.ReadString("pass0", "LASERPOWER", "None"), "90");
  EXPECT_EQ(other.ReadString("pass0", "Missing", "None"), "None");
  EXPECT_EQ(other.ReadInteger("Pass0", "PulseOcuS", 0), 20);

  TStringList names;
  ini.ReadSections(&names);
  EXPECT_EQ(names.Text(), "Pass0\r\nOther\r\n");
  ini.ReadSection("PASS0", &names);
  EXPECT_EQ(names.Text(), "LaserPower\r\nQFrequency\r\nPulseOcuS\r\n");
  ini.ReadSectionValues("Pass0", &names);
  EXPECT_EQ(names.Values("qfrequency"), "20000");
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_TRUE(ini.ValueExists("other", "KEY"));

  ini.EraseSection("pass0");
  EXPECT_EQ(File("System.Ini"), "[Other]\r\nKey=v\r\n");
  EXPECT_FALSE(ini.SectionExists("Pass0"));
  ini.DeleteKey("Other", "key");
  EXPECT_EQ(File("System.Ini"), "[Other]\r\n");
}

// Readers keep a parsed copy: a file changed behind their back, in place with the same size
// or replaced by a rename, is read again, and so is one written through another object.
TEST_F(IniFileTest, ReadersSeeEveryChangeOfTheFile) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(testsupport::ProgramFolder()) / "INI" / "c.ini";
  const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(20);
  auto plainWrite = [&](const fs::path& path, const std::string& value, int age) {
    // A check of the file stands for a millisecond; this change comes after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    std::ofstream(path, std::ios::binary) << "[S]\r\nK=" << value << "\r\n";
    if (age >= 0) fs::last_write_time(path, old + std::chrono::seconds(age));
  };
  TIniFile reader(Path("c.ini")), writer(Path("C.INI"));
  plainWrite(file, "1", 0);
  EXPECT_EQ(reader.ReadString("S", "K", ""), "1");
  plainWrite(file, "2", 5);  // same inode and size, later time
  EXPECT_EQ(reader.ReadString("S", "K", ""), "2");
  plainWrite(file.string() + ".new", "3", 5);  // same size and time, another inode
  fs::rename(file.string() + ".new", file);
  EXPECT_EQ(reader.ReadString("S", "K", ""), "3");
  plainWrite(file, "4", -1);  // just written: two changes may share one file time
  EXPECT_EQ(reader.ReadString("S", "K", ""), "4");
  plainWrite(file, "5", -1);
  EXPECT_EQ(reader.ReadString("S", "K", ""), "5");
  writer.WriteString("s", "k", "6");
  EXPECT_EQ(reader.ReadString("S", "K", ""), "6");
  writer.WriteString("S", "Other", "7");
  EXPECT_EQ(reader.ReadInteger("S", "OTHER", 0), 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  fs::remove(file);
  EXPECT_EQ(reader.ReadString("S", "K", "gone"), "gone");
}

TEST_F(IniFileTest, NumbersAreLocaleFreeAndBadNumbersGiveTheFallback) {
  TIniFile ini(Path("n.ini"));
  ini.WriteFloat("S", "F", 0.1);
  ini.WriteBool("S", "B", true);
  EXPECT_EQ(ini.ReadString("S", "F", ""), "0.1");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 5), 0.1);
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
  ini.WriteString("S", "Hex", "0x2A9");
  ini.WriteString("S", "Bad", "12abc");
  EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 0x2A9);
  EXPECT_EQ(ini.ReadInteger("S", "Bad", -1), -1);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "Bad", 2.5), 2.5);
}

TEST_F(IniFileTest, MissingAndGarbledFilesReadAsEmptyAndStayWritable) {
  TIniFile missing(Path("none.ini"));
  EXPECT_EQ(missing.ReadString("A", "B", "dflt"), "dflt");
  TStringList sections;
  missing.ReadSections(&sections);
  EXPECT_EQ(sections.Count(), 0);

  std::string junk = "\x01\xff\xfe[broken\r\n=no key\r\nkey before any section=1\r\n";
  junk += std::string("\0\0\0[", 4) + "\r\n[Good]\r\n  Spaced Key  =  \"quoted value\"  \r\n;c=1\r\nx\r\n";
  junk += "[[odd]]]\r\nk=v\r\n\xd5\xe2=\xd6\xb5";
  testsupport::WriteProgramFile("INI/junk.ini", junk);
  TIniFile ini(Path("JUNK.INI"));
  EXPECT_EQ(ini.ReadString("Good", "spaced key", ""), "quoted value");
  EXPECT_EQ(ini.ReadString("Good", ";c", "none"), "none");
  EXPECT_EQ(ini.ReadString("", "key before any section", "none"), "none");
  EXPECT_EQ(ini.ReadString("[odd", "k", "none"), "v");
  ini.ReadSections(&sections);
  EXPECT_GE(sections.Count(), 2);
  ini.WriteString("Good", "New", "1");
  EXPECT_EQ(ini.ReadString("GOOD", "new", ""), "1");
  EXPECT_EQ(ini.ReadString("Good", "spaced key", ""), "quoted value");
}

TEST_F(IniFileTest, LineBreaksCannotAddLinesAndAFailedWriteRaises) {
  TIniFile ini(Path("w.ini"));
  ini.WriteString("S", "K", "a\r\n[Evil]\r\nX=1");
  EXPECT_FALSE(ini.SectionExists("Evil"));
  EXPECT_EQ(ini.ReadString("S", "K", ""), "a  [Evil]  X=1");
  TIniFile nowhere(testsupport::ProgramFolder() + "NoSuchFolder\\x.ini");
  EXPECT_THROW(nowhere.WriteString("S", "K", "v"), EIniFileException);
}

// A lone CR read from a file split its line at the next write, so the rest of the value
// became a key of its own.
TEST_F(IniFileTest, LoneCrInAValueStaysInItsLineOnTheNextWrite) {
  testsupport::WriteProgramFile("INI/cr.ini", "[Main]\r\nKey=a\rInjected=1\r\n");
  TIniFile ini(Path("cr.ini"));
  EXPECT_EQ(ini.ReadString("Main", "Key", ""), "a\rInjected=1");
  EXPECT_FALSE(ini.ValueExists("Main", "Injected"));
  ini.WriteString("Main", "Other", "2");
  EXPECT_EQ(File("cr.ini"), "[Main]\r\nKey=a\rInjected=1\r\nOther=2\r\n");
}

// A section name holding a line break was written as "[Ma in]" and then not found again.
TEST_F(IniFileTest, NamesWithLineBreaksAreFoundAgain) {
  TIniFile ini(Path("names.ini"));
  ini.WriteString("Ma\nin", "K\r\ney", "v");
  ini.WriteString("Ma\nin", "K\r\ney", "w");
  EXPECT_EQ(File("names.ini"), "[Ma in]\r\nK  ey=w\r\n");
  EXPECT_EQ(ini.ReadString("Ma\nin", "K\r\ney", ""), "w");
  EXPECT_TRUE(ini.SectionExists("Ma\rin"));
  EXPECT_TRUE(ini.ValueExists("Ma in", "K\n\ney"));
  TStringList keys;
  ini.ReadSection("Ma\nin", &keys);
  EXPECT_EQ(keys.Text(), "K  ey\r\n");
  ini.DeleteKey("Ma\nin", "K\r\ney");
  EXPECT_FALSE(ini.ValueExists("Ma in", "K  ey"));
  ini.EraseSection("Ma\nin");
  EXPECT_FALSE(ini.SectionExists("Ma in"));
}

}  // namespace
