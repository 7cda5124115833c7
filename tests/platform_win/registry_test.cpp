/*
 * Tests a registry kept as a text file, Registry.txt, in the program folder.
 * RegistryStore::Instance is one shared store: it reads the file on first use after Reset and
 * keeps it in memory until the next Reset, and each change rewrites the whole file. Key and value
 * names match without ASCII case but keep their first spelling and insertion order. Values and
 * names of any bytes survive through escapes such as %0A. Broken lines and over-deep keys are
 * skipped on load, and a change the file refuses is undone in memory.
 */
#include <gtest/gtest.h>

#include "platform/win/winpath.h"
#include "platform/win/winregistry.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_folder.h"

namespace {

using Names = std::vector<std::string>;
constexpr const char* kHardware = "Software\\KVL\\Hardware";

class RegistryTest : public testing::Test {
 protected:
  // The order matters: the test folder is reset first, then the cached program folder, then the
  // store, so the store reads from the new, empty folder.
  void SetUp() override {
    testsupport::ResetProgramFolder();
    win::ResetProgramFolder();
    win::RegistryStore::Reset();
  }
  // Forgets the store so the next call reads the file again.
  win::RegistryStore& Reloaded() {
    win::RegistryStore::Reset();
    return reg();
  }
  // Does not reset, so it returns the cached store and reads the file only if nothing has been
  // read since the last Reset.
  win::RegistryStore& reg() { return win::RegistryStore::Instance(); }
};

TEST_F(RegistryTest, ValuesSurviveAReload) {
  ASSERT_TRUE(reg().WriteString(kHardware, "DeviceType", "2"));
  ASSERT_TRUE(reg().WriteString(kHardware, "MotorAdd", "2A9"));
  // "SOFTWARE" here and "Software" below reach the same key, and an empty value is stored and read
  // back as "", unlike a missing one.
  ASSERT_TRUE(reg().WriteString("SOFTWARE\\KVL\\Remember", "Item0", ""));
  EXPECT_EQ(Reloaded().ReadString(kHardware, "DeviceType"), "2");
  EXPECT_EQ(reg().ReadString(kHardware, "MotorAdd"), "2A9");
  EXPECT_EQ(reg().ReadString("Software\\KVL\\Remember", "Item0"), "");
  EXPECT_EQ(reg().ReadString(kHardware, "Missing"), std::nullopt);
  EXPECT_EQ(reg().ReadString("Software\\Nowhere", "DeviceType"), std::nullopt);
  EXPECT_FALSE(reg().ValueExists(kHardware, "Missing"));
  // Value names match without case: "devicetype" finds "DeviceType".
  EXPECT_TRUE(reg().ValueExists(kHardware, "devicetype"));
}

TEST_F(RegistryTest, AnyByteStringRoundTrips) {
  std::string everyByte;
  // Holds all 256 byte values, including NUL, newline, '=', '%', '[' and ';', which the file
  // format must escape.
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  const std::vector<std::pair<std::string, std::string>> values = {
      {"lines", "one\ntwo\r\nthree\r"},
      {"a=b", "x=y=%41%"},
      {"[notakey]", "[v]"},
      {";notacomment", ";v"},
      {"", "default value"},
      {"\xB2\xE2\xCA\xD4", "\xB1\xEA\xBC\xC7\x81\x5C"},  // GBK name and value, a 0x5C trail byte
      {"every", everyByte},
      {std::string("nul\0name", 8), std::string("\0\0", 2)},
  };
  // All values go under one key named "Test"; the empty name is a value like any other.
  for (const auto& [name, value] : values) ASSERT_TRUE(reg().WriteString("Test", name, value)) << name;
  // Odd key names: a GBK character with the trail byte 0x5C, '%', ']', a lone lead byte.
  ASSERT_TRUE(reg().CreateKey("Test\\\x81\x5C%]"));
  ASSERT_TRUE(reg().CreateKey("Test\\\xB2"));
  // After the reload every value below comes from the file text, not from memory.
  Reloaded();
  for (const auto& [name, value] : values) EXPECT_EQ(reg().ReadString("Test", name), value) << name;
  // Eight values written, eight names read: none were merged, the empty name and the name with a
  // NUL included.
  EXPECT_EQ(reg().ValueNames("Test").size(), values.size());
  // Subkeys keep their creation order and their bytes, a lone lead byte as well.
  EXPECT_EQ(reg().SubKeyNames("Test"), (Names{"\x81\x5C%]", "\xB2"}));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepSpellingAndOrder) {
  ASSERT_TRUE(reg().WriteString(kHardware, "DeviceType", "1"));
  ASSERT_TRUE(reg().WriteString(kHardware, "YagSubType", "0"));
  ASSERT_TRUE(reg().WriteString(kHardware, "AdjustPlsWidth", "0"));
  // Leading and trailing backslashes are ignored, so this is kHardware again: the new value "3"
  // replaces "1", but the name keeps its first spelling "DeviceType".
  ASSERT_TRUE(reg().WriteString("\\SOFTWARE\\kvl\\HARDWARE\\", "DEVICETYPE", "3"));
  ASSERT_TRUE(reg().CreateKey("software\\kvl\\DESC\\CN"));
  ASSERT_TRUE(reg().CreateKey("Software\\KVL\\Remember"));
  Reloaded();
  EXPECT_EQ(reg().ReadString("software\\KVL\\hardware", "devicetype"), "3");
  EXPECT_EQ(reg().ValueNames(kHardware), (Names{"DeviceType", "YagSubType", "AdjustPlsWidth"}));
  // "KVL" keeps the spelling of its first creation; "DESC" is new at 274 and keeps that call's
  // spelling.
  EXPECT_EQ(reg().SubKeyNames("SOFTWARE\\KVL"), (Names{"Hardware", "DESC", "Remember"}));
  // The empty path is the root key; it has one subkey.
  EXPECT_EQ(reg().SubKeyNames(""), Names{"Software"});
  EXPECT_TRUE(reg().KeyExists("Software\\KVL\\Desc\\cn"));
  EXPECT_TRUE(reg().KeyExists(""));
  // A value name is not a key.
  EXPECT_FALSE(reg().KeyExists("Software\\KVL\\Hardware\\DeviceType"));
  // Only ASCII letters fold: these two GBK names differ in their trail byte.
  ASSERT_TRUE(reg().WriteString("Test", "\x81\x41", "upper"));
  ASSERT_TRUE(reg().WriteString("Test", "\x81\x61", "lower"));
  // 0x41 and 0x61 are ASCII 'A' and 'a'; were trail bytes folded, the second write would replace
  // the first and this read would give "lower".
  EXPECT_EQ(reg().ReadString("Test", "\x81\x41"), "upper");
}

TEST_F(RegistryTest, FileIsReadableText) {
  ASSERT_TRUE(reg().WriteString(kHardware, "DeviceType", "2"));
  ASSERT_TRUE(reg().WriteString(kHardware, "Note", "a\nb"));
  // Read without a reload: the write above has already rewritten the file.
  const std::string text = testsupport::ReadProgramFile("Registry.txt");
  // Every ancestor key gets its own section line, each value one name=value line, and the newline
  // inside "a\nb" is written as %0A.
  EXPECT_NE(text.find("[Software]\n[Software\\KVL]\n[Software\\KVL\\Hardware]\n"
                      "DeviceType=2\nNote=a%0Ab\n"),
            std::string::npos)
      << text;
}

TEST_F(RegistryTest, DeletingKeysAndValues) {
  ASSERT_TRUE(reg().WriteString(kHardware, "A", "1"));
  ASSERT_TRUE(reg().WriteString(kHardware, "B", "2"));
  ASSERT_TRUE(reg().WriteString("Software\\KVL\\DESC\\CN", "A", "x"));
  EXPECT_TRUE(reg().DeleteValue(kHardware, "a"));
  // The first delete removed the value, so nothing is left to delete.
  EXPECT_FALSE(reg().DeleteValue(kHardware, "a"));
  EXPECT_FALSE(reg().DeleteValue("No\\Key", "a"));
  // Deleting a key takes its whole subtree, CN included; the root cannot be deleted.
  EXPECT_TRUE(reg().DeleteKey("software\\kvl\\desc"));
  EXPECT_FALSE(reg().DeleteKey("Software\\KVL\\DESC"));
  EXPECT_FALSE(reg().DeleteKey(""));
  Reloaded();
  EXPECT_EQ(reg().ValueNames(kHardware), Names{"B"});
  EXPECT_FALSE(reg().KeyExists("Software\\KVL\\DESC\\CN"));
  EXPECT_EQ(reg().SubKeyNames("Software\\KVL"), Names{"Hardware"});
}

TEST_F(RegistryTest, BrokenFileLoadsWhatItCan) {
  // A file with faults of many kinds: a value before any key, CRLF endings, a line without '=', a
  // bad % escape, an unterminated section header and the value after it, empty section paths,
  // binary bytes, a second spelling of the same key and a last line without a newline.
  std::string text =
      "orphan=before any key\n"
      "[Software\\KVL\\Hardware]\r\n"
      "DeviceType=4\r\n"
      "no equals sign here\n"
      "Broken=%Z%4\n"
      "[unterminated\n"
      "Lost=1\n"
      "[]\n"
      "[\\\\]\n";
  // The length 12 is given because the text holds NUL bytes, which would end a plain literal.
  text += std::string("\xFF\xFE\x00\x01garbage\n", 12);
  text += "[software\\kvl\\HARDWARE]\ndevicetype=5\nTail=no newline";
  testsupport::WriteProgramFile("Registry.txt", text);
  // The later "[software\kvl\HARDWARE]" section merges into the same key, and its devicetype=5
  // replaces the 4 read earlier.
  EXPECT_EQ(reg().ReadString(kHardware, "DeviceType"), "5");
  // An escape that cannot be decoded is kept as written.
  EXPECT_EQ(reg().ReadString(kHardware, "Broken"), "%Z%4");
  EXPECT_EQ(reg().ReadString(kHardware, "Tail"), "no newline");
  EXPECT_FALSE(reg().ValueExists(kHardware, "Lost"));
  EXPECT_EQ(reg().ValueNames(kHardware), (Names{"DeviceType", "Broken", "Tail"}));
  // The next change writes a clean file.
  ASSERT_TRUE(reg().WriteString(kHardware, "New", "1"));
  EXPECT_EQ(Reloaded().ValueNames(kHardware), (Names{"DeviceType", "Broken", "Tail", "New"}));
}

// Joins levels copies of name with backslashes, e.g. KeyPath(3) is "k\k\k"; a levels value of 0 or
// 1 gives name alone.
std::string KeyPath(std::size_t levels, const std::string& name = "k") {
  std::string path = name;
  for (std::size_t i = 1; i < levels; ++i) path += "\\" + name;
  return path;
}

// A key of 30,000 levels overflowed the stack in the tree copy of the next change, and
// 10,000 levels made that change write a 100 MB file (each level writes its whole path).
TEST_F(RegistryTest, KeyPathsTooDeepOrLongAreSkippedAndRefused) {
  // The 30,000-level and 513-level sections are skipped on load, their values with them; the
  // Hardware section after them still loads.
  testsupport::WriteProgramFile("Registry.txt", "[" + KeyPath(30000) + "]\nLost=1\n[" +
                                                    KeyPath(513) + "]\n[" + kHardware +
                                                    "]\nDeviceType=4\n");
  EXPECT_EQ(reg().ReadString(kHardware, "DeviceType"), "4");
  EXPECT_FALSE(reg().KeyExists("k"));
  ASSERT_TRUE(reg().WriteString(kHardware, "New", "1"));
  // A short file after the write shows that the skipped keys were not kept in memory.
  EXPECT_LT(testsupport::ReadProgramFile("Registry.txt").size(), 200u);

  const struct {
    std::string key;
    bool fits;
  } cases[] = {
      {KeyPath(512), true},
      {KeyPath(513), false},
      {KeyPath(2, std::string(2047, 'n')), true},   // 4095 bytes with the separator
      {KeyPath(2, std::string(2048, 'n')), false},  // 4097
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key.size());
    EXPECT_EQ(reg().CreateKey(c.key), c.fits);
    EXPECT_EQ(reg().WriteString(c.key, "v", "1"), c.fits);
    // After a reload a refused key is found neither in memory nor in the file.
    EXPECT_EQ(Reloaded().ReadString(c.key, "v"), c.fits ? std::optional<std::string>("1")
                                                        : std::nullopt);
  }
}

TEST_F(RegistryTest, FailedWriteKeepsFileAndValues) {
  ASSERT_TRUE(reg().WriteString(kHardware, "DeviceType", "2"));
  const std::string before = testsupport::ReadProgramFile("Registry.txt");
  bool wrote = true, created = true;
  {
    const testsupport::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Active());
    wrote = reg().WriteString(kHardware, "Big", std::string(10000, 'x'));
    created = reg().CreateKey(std::string(5000, 'k'));
  }
  // The 10,000-byte value cannot fit the file under the 4096-byte size limit, so the write fails.
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(created);
  EXPECT_EQ(testsupport::ReadProgramFile("Registry.txt"), before);
  // The value the file did not take is also gone from memory.
  EXPECT_FALSE(reg().ValueExists(kHardware, "Big")) << "a change the file did not take is undone";
  // The refused key was not left in the tree either.
  EXPECT_EQ(reg().SubKeyNames(""), Names{"Software"});
  EXPECT_EQ(Reloaded().ReadString(kHardware, "DeviceType"), "2");
}

TEST_F(RegistryTest, ResetFollowsANewProgramFolder) {
  ASSERT_TRUE(reg().WriteString(kHardware, "DeviceType", "2"));
  // The store still holds the old folder's contents until the next Reset.
  testsupport::ResetProgramFolder();  // the file is gone
  EXPECT_EQ(reg().ReadString(kHardware, "DeviceType"), "2") << "still cached";
  EXPECT_EQ(Reloaded().ReadString(kHardware, "DeviceType"), std::nullopt);
}

}  // namespace
