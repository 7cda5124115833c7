#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win/winencoding.h"

namespace {

// "测试" in both encodings, and a character whose GBK trail byte is a backslash.
const std::string kGbk = "\xB2\xE2\xCA\xD4";
const std::string kUtf8 = "\xE6\xB5\x8B\xE8\xAF\x95";
const std::string kBackslashTrailGbk = "\x81\x5C";       // U+4E57
const std::string kBackslashTrailUtf8 = "\xE4\xB9\x97";

TEST(EncodingTest, RoundTripsGbkAndUtf8) {
  EXPECT_EQ(win::GbkToUtf8(kGbk), kUtf8);
  EXPECT_EQ(win::Utf8ToGbk(kUtf8), kGbk);
  EXPECT_EQ(win::GbkToUtf8("INI\\" + kGbk + ".ini"), "INI\\" + kUtf8 + ".ini");
  EXPECT_EQ(win::Utf8ToGbk(kBackslashTrailUtf8), kBackslashTrailGbk);
  EXPECT_EQ(win::GbkToUtf8(""), "");
  // The compiler's own literal is GBK too.
  EXPECT_EQ(std::string("测试"), kGbk);
}

TEST(EncodingTest, BadBytesBecomeReplacementsAndConversionGoesOn) {
  EXPECT_EQ(win::GbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(win::GbkToUtf8("a\xB2"), "a\xEF\xBF\xBD");  // lead byte cut off at the end
  EXPECT_EQ(win::Utf8ToGbk("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji GBK lacks
  EXPECT_EQ(win::Utf8ToGbk("a\xC3" "b"), "a?b");              // broken UTF-8
}

TEST(EncodingTest, FourByteGb18030IsDecoded) {
  // What -fexec-charset=GB18030 makes of U+1F600.
  EXPECT_EQ(win::GbkToUtf8("\x94\x39\xFC\x36"), "\xF0\x9F\x98\x80");
}

TEST(EncodingTest, CodePoints) {
  EXPECT_EQ(win::GbkToUnicode("A" + kGbk), (std::u32string{U'A', U'\u6D4B', U'\u8BD5'}));
  EXPECT_EQ(win::GbkToUnicode("\xFF"), std::u32string{U'\uFFFD'});
  EXPECT_EQ(win::UnicodeToGbk(U'\u6D4B'), "\xB2\xE2");
  EXPECT_EQ(win::UnicodeToGbk(U'Z'), "Z");
  EXPECT_EQ(win::UnicodeToGbk(U'\U0001F600'), "");
  EXPECT_EQ(win::UnicodeToGbk(0xD800), "");
  EXPECT_EQ(win::UnicodeToGbk(0x110000), "");
}

TEST(EncodingTest, PrefixNeverCutsACharacter) {
  const std::string text = "ab" + kGbk + "c";  // a b 测 试 c: bytes 2..3 and 4..5 pair up
  struct Case {
    std::size_t max;
    std::size_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{5, 4},
                        Case{6, 6}, Case{7, 7}, Case{100, 7}}) {
    EXPECT_EQ(win::GbkPrefixLength(text, c.max), c.expected) << "max " << c.max;
  }
  // A trail byte that looks like ASCII belongs to its lead byte.
  EXPECT_EQ(win::GbkPrefixLength(kBackslashTrailGbk + "x", 1), 0u);
  // A four-byte sequence stays whole; a stray lead byte at the end counts alone.
  EXPECT_EQ(win::GbkPrefixLength("\x94\x39\xFC\x36", 3), 0u);
  EXPECT_EQ(win::GbkPrefixLength("a\xB2", 2), 2u);
}

TEST(EncodingTest, EqualsNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(win::GbkEqualsNoCase("System.Ini", "SYSTEM.ini"));
  EXPECT_TRUE(win::GbkEqualsNoCase(kGbk + "Ab", kGbk + "aB"));
  EXPECT_FALSE(win::GbkEqualsNoCase("abc", "abd"));
  EXPECT_FALSE(win::GbkEqualsNoCase("abc", "ab"));
  // 0x81 0x41 and 0x81 0x61 are two different characters.
  EXPECT_FALSE(win::GbkEqualsNoCase("\x81\x41", "\x81\x61"));
}

TEST(EncodingTest, ThreadsConvertAtTheSameTime) {
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures, t] {
      for (int i = 0; i < 2000; ++i) {
        if (win::Utf8ToGbk(win::GbkToUtf8(kGbk + std::to_string(i))) != kGbk + std::to_string(i))
          ++failures[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
