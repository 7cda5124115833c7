#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/win/winleftovers.h"
#include "platform/win/winpath.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kGbkName = "\xB2\xE2\xCA\xD4";               // "测试" in GBK
const std::string kUtf8Name = "\xE6\xB5\x8B\xE8\xAF\x95";      // the same in UTF-8
const std::string kTrailGbk = "\x81\x5C";                      // its trail byte is '\'
const std::string kTrailUtf8 = "\xE4\xB9\x97";

class PathTest : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetProgramFolder();
    win::ResetProgramFolder();
    folder_ = testsupport::ProgramFolder();
  }
  std::string folder_;
};

TEST_F(PathTest, ProgramFolderComesFromTheEnvironment) {
  EXPECT_EQ(win::ProgramFolder(), folder_);
  const std::string saved = folder_;
  setenv("BREVIX_PROGRAM_DIR", (folder_ + "INI").c_str(), 1);
  EXPECT_EQ(win::ProgramFolder(), folder_) << "cached until reset";
  win::ResetProgramFolder();
  EXPECT_EQ(win::ProgramFolder(), folder_ + "INI/") << "a trailing '/' is added";
  unsetenv("BREVIX_PROGRAM_DIR");
  win::ResetProgramFolder();
  const std::string exeFolder = fs::canonical("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(win::ProgramFolder(), exeFolder);
  setenv("BREVIX_PROGRAM_DIR", saved.c_str(), 1);
  win::ResetProgramFolder();
}

TEST_F(PathTest, MatchesEveryElementWithoutCase) {
  testsupport::WriteProgramFile("INI/System.ini", "x");
  EXPECT_EQ(win::ResolvePath(folder_ + "ini\\SYSTEM.INI"), folder_ + "INI/System.ini");
  EXPECT_EQ(win::ResolvePath(folder_ + "INI\\System.ini"), folder_ + "INI/System.ini");
  EXPECT_EQ(win::ResolvePath(folder_ + "Ini\\\\system.Ini"), folder_ + "INI/System.ini");
  EXPECT_EQ(win::ResolvePath(folder_ + "ini\\"), folder_ + "INI/");
}

TEST_F(PathTest, ExactSpellingWinsOverAnotherCase) {
  testsupport::WriteProgramFile("a.txt", "lower");
  testsupport::WriteProgramFile("A.txt", "upper");
  EXPECT_EQ(win::ResolvePath(folder_ + "A.txt"), folder_ + "A.txt");
  EXPECT_EQ(win::ResolvePath(folder_ + "a.txt"), folder_ + "a.txt");
  EXPECT_EQ(win::ResolvePath(folder_ + "a.TXT"), folder_ + "A.txt") << "first in byte order";
}

TEST_F(PathTest, MissingElementsStayAsGiven) {
  testsupport::WriteProgramFile("INI/System.ini", "x");
  EXPECT_EQ(win::ResolvePath(folder_ + "ini\\New\\File.Ini"), folder_ + "INI/New/File.Ini");
  EXPECT_EQ(win::ResolvePath(folder_ + "His\\LayerHis1.tmp"), folder_ + "His/LayerHis1.tmp");
  EXPECT_EQ(win::ResolvePath(""), "");
}

TEST_F(PathTest, GbkNamesBecomeUtf8) {
  testsupport::WriteProgramFile("Fonts/" + kUtf8Name + ".shx", "x");
  testsupport::WriteProgramFile(kTrailUtf8 + "/a.txt", "x");
  EXPECT_EQ(win::ResolvePath(folder_ + "FONTS\\" + kGbkName + ".SHX"), folder_ + "Fonts/" + kUtf8Name + ".shx");
  // The trail byte 0x5C is part of the character, not a separator.
  EXPECT_EQ(win::ResolvePath(folder_ + kTrailGbk + "\\A.TXT"), folder_ + kTrailUtf8 + "/a.txt");
  EXPECT_EQ(win::ResolvePath(folder_ + "New" + kGbkName), folder_ + "New" + kUtf8Name);
}

TEST_F(PathTest, WriteAndReadWholeFiles) {
  const std::string data("line 1\r\nline\0 2", 15);
  ASSERT_TRUE(win::WriteFileAtomic(folder_ + "out.bin", data));
  std::string read;
  ASSERT_TRUE(win::ReadWholeFile(folder_ + "OUT.BIN", read));
  EXPECT_EQ(read, data);
  // Writing under another letter case replaces the file that is there.
  ASSERT_TRUE(win::WriteFileAtomic(folder_ + "Out.Bin", "new"));
  EXPECT_EQ(testsupport::ReadProgramFile("out.bin"), "new");
  EXPECT_FALSE(fs::exists(folder_ + "Out.Bin"));
  ASSERT_TRUE(win::WriteFileAtomic(folder_ + "empty", ""));
  ASSERT_TRUE(win::ReadWholeFile(folder_ + "empty", read));
  EXPECT_EQ(read, "");
}

TEST_F(PathTest, FailuresLeaveThingsAsTheyWere) {
  std::string read = "kept";
  EXPECT_FALSE(win::ReadWholeFile(folder_ + "missing.txt", read));
  EXPECT_FALSE(win::ReadWholeFile(folder_, read)) << "a folder is no file";
  EXPECT_EQ(read, "kept");
  EXPECT_FALSE(win::WriteFileAtomic(folder_ + "NoFolder\\x.txt", "data"));
  EXPECT_FALSE(fs::exists(folder_ + "NoFolder"));
}

// A write that breaks off half-way (here: the file-size limit) keeps the old file whole
// and leaves no temporary file behind.
TEST_F(PathTest, InterruptedWriteKeepsTheOldFile) {
  const std::string old(100, 'o');
  ASSERT_TRUE(win::WriteFileAtomic(folder_ + "data.txt", old));
  bool written = true;
  {
    const testsupport::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Active());
    written = win::WriteFileAtomic(folder_ + "data.txt", std::string(5000, 'n'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(testsupport::ReadProgramFile("data.txt"), old);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    if (!entry.is_symlink()) {
      EXPECT_EQ(entry.path().filename(), "data.txt");
    }
  }
}

// Regression: writes killed before their rename left hidden temporary files that nothing ever
// removed (297 MB after 12 kills); the next start removes them, and only them.
TEST_F(PathTest, KilledWritesLeaveNoTemporaryFilesAfterTheNextStart) {
  const auto make = [this](const std::string& name, int ageSeconds) {
    testsupport::WriteProgramFile(name, "partial");
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds);
    fs::last_write_time(folder_ + name, old);
  };
  fs::create_directories(folder_ + "INI");
  make("INI/.brevix-write-a1B2c3", 60);   // a leftover
  make(".brevix-write-Zz9Yy8", 3600);     // a leftover in the program folder itself
  // Too young: may be a write of another instance. Stamped ahead, so that no stall of this
  // test before the removal makes it old.
  make("INI/.brevix-write-young1", -600);
  make("INI/.brevix-write-toolong", 60);  // not the program's name pattern
  make("INI/brevix-write-abcdef", 60);
  make("INI/System.Ini", 60);
  make("INI/.brevix-write-held12", 60);   // a live write holds it
  const int held = open((folder_ + "INI/.brevix-write-held12").c_str(), O_RDONLY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  fs::create_symlink(folder_ + "INI/System.Ini", folder_ + "INI/.brevix-write-link12");

  EXPECT_EQ(win::RemoveWriteLeftovers(folder_ + "INI"), 1);
  EXPECT_EQ(win::RemoveWriteLeftovers(folder_), 1);
  close(held);
  for (const char* kept : {"INI/.brevix-write-young1", "INI/.brevix-write-toolong",
                           "INI/brevix-write-abcdef", "INI/System.Ini", "INI/.brevix-write-held12"})
    EXPECT_TRUE(fs::exists(folder_ + kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(folder_ + "INI/.brevix-write-link12"));
  EXPECT_FALSE(fs::exists(folder_ + "INI/.brevix-write-a1B2c3"));
  EXPECT_FALSE(fs::exists(folder_ + ".brevix-write-Zz9Yy8"));
  EXPECT_TRUE(win::WriteFileAtomic(folder_ + "INI\\System.Ini", "new"));
  EXPECT_EQ(testsupport::ReadProgramFile("INI/System.Ini"), "new");
  EXPECT_EQ(win::RemoveWriteLeftovers(folder_ + "INI\\"), 1) << "the released one is left over";
}

// Error boxes named "/prog/INI\System.Ini" or "/prog//job.vq": a path shown to the
// operator has one separator between its elements; a backslash inside a GBK character stays.
TEST(DisplayPath, OneSeparatorBetweenElements) {
  const std::pair<std::string, std::string> cases[] = {
      {"/prog/\\INI\\System.Ini", "/prog/INI/System.Ini"},
      {"/prog/pics//damaged.bmp", "/prog/pics/damaged.bmp"},
      {"C:\\job.vq", "C:/job.vq"},
      {"/a/\xD5\x5C.bmp", "/a/\xD5\x5C.bmp"},
      {"", ""},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(win::DisplayPath(path), shown) << path;
}

}  // namespace
