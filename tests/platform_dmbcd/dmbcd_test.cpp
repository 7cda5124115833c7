// The Data Matrix kit: Bar2Ddmf's answer, read back into modules and rasterised, is a symbol
// zxing-cpp reads; bad arguments and texts beyond the largest symbol give an empty answer.
#define ZX_USE_UTF8  // Result::text() as UTF-8
#include "platform/dmbcd/dmbcd.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/winlib.h"

namespace {

struct Answer {
  std::int32_t result = -1;
  std::string text;  // up to the zero byte
};

TBar2Ddmf Kit() {
  static HMODULE module = LoadLibrary("dmbcd.dll");
  return module ? reinterpret_cast<TBar2Ddmf>(GetProcAddress(module, "Bar2Ddmf")) : nullptr;
}

Answer RunKit(const std::string& data, int shape) {
  std::vector<char> text(dmbcd::kTextBufferBytes, '\0');
  data.copy(text.data(), std::min(data.size(), text.size() - 1));
  // Exactly the caller's buffer, so that the sanitizer sees any write beyond it.
  std::vector<char> answer(dmbcd::kAnswerBufferBytes, '\x55');
  std::int32_t length = static_cast<std::int32_t>(data.size()), type = shape, option = 0;
  Answer a;
  a.result = Kit()(text.data(), &length, &type, &option, answer.data());
  a.text.assign(answer.data());
  return a;
}

// Modules by row, top first, '1' dark.
std::vector<std::string> Modules(const std::string& answer) {
  std::vector<std::string> rows(2);
  for (std::size_t i = 0; i < answer.size(); ++i) {
    const char c = answer[i];
    if (c == '\r') {
      rows.resize(rows.size() + 2);
      ++i;
      continue;
    }
    const int v = c - 'A';
    std::string& top = rows[rows.size() - 2];
    std::string& bottom = rows[rows.size() - 1];
    top += (v & 8) ? '1' : '0';
    top += (v & 4) ? '1' : '0';
    bottom += (v & 2) ? '1' : '0';
    bottom += (v & 1) ? '1' : '0';
  }
  rows.resize(rows.size() - 2);
  return rows;
}

std::string Decode(const std::vector<std::string>& modules) {
  const int ppm = 4, quiet = 3;
  const int w = static_cast<int>(modules.at(0).size()), h = static_cast<int>(modules.size());
  const int iw = (w + 2 * quiet) * ppm, ih = (h + 2 * quiet) * ppm;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(iw) * ih, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (modules[y][x] == '1')
        for (int py = 0; py < ppm; ++py)
          for (int px = 0; px < ppm; ++px)
            pixels[static_cast<std::size_t>((y + quiet) * ppm + py) * iw + (x + quiet) * ppm + px] = 0;
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::DataMatrix);
  hints.setCharacterSet("ISO-8859-1");
  const auto r = ZXing::ReadBarcode({pixels.data(), iw, ih, ZXing::ImageFormat::Lum}, hints);
  return r.isValid() ? r.text() : "<not read>";
}

TEST(Bar2Ddmf, AnswersAreSymbolsZxingReads) {
  std::string digits, letters;
  for (int i = 0; i < 300; ++i) digits += static_cast<char>('0' + i % 10);
  for (int i = 0; i < 1300; ++i) letters += static_cast<char>('a' + i % 26);
  const struct {
    std::string text;
    int shape;
    int cols, rows;  // modules
  } cases[] = {
      {"abc", 0, 10, 10},          {"Hello, Data Matrix 123", 0, 20, 20},
      {"abc", 1, 18, 8},           {"Hello, Data Matrix", 1, 36, 12},
      {"A1", 7, 10, 10},           // any shape other than 1 is square
      {digits, 0, 48, 48},         {letters, 0, 132, 132},
      {"line\r\nnext\ttab", 0, 18, 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 24) + " shape " + std::to_string(c.shape));
    const Answer a = RunKit(c.text, c.shape);
    ASSERT_EQ(a.result, 0);
    const auto modules = Modules(a.text);
    ASSERT_EQ(static_cast<int>(modules.size()), c.rows) << modules.at(0).size();
    for (const auto& row : modules) ASSERT_EQ(static_cast<int>(row.size()), c.cols);
    // Finder pattern: solid left column and bottom row, as the standard draws it.
    EXPECT_EQ(modules.back(), std::string(c.cols, '1'));
    for (const auto& row : modules) EXPECT_EQ(row[0], '1');
    EXPECT_EQ(Decode(modules), c.text);
  }
}

TEST(Bar2Ddmf, AnswerTextIsLettersInCrLfRows) {
  const Answer a = RunKit("abc", 0);
  EXPECT_EQ(a.text.size(), 5u * 7u);  // five rows of five letters and CR LF
  for (std::size_t i = 0; i < a.text.size(); ++i) {
    if (i % 7 == 5) EXPECT_EQ(a.text[i], '\r');
    else if (i % 7 == 6) EXPECT_EQ(a.text[i], '\n');
    else EXPECT_TRUE(a.text[i] >= 'A' && a.text[i] <= 'P') << i;
  }
  // The largest symbol made, 132 x 132, takes 66 rows of 66 letters and CR LF.
  EXPECT_EQ(RunKit(std::string(1300, 'x'), 0).text.size(), 66u * 68u);
}

TEST(Bar2Ddmf, RefusedCallsLeaveAnEmptyAnswer) {
  EXPECT_NE(RunKit(std::string(1999, 'x'), 0).result, 0);  // beyond 144 x 144
  EXPECT_EQ(RunKit(std::string(1999, 'x'), 0).text, "");
  // libdmtx's 144 x 144 symbol is not the standard's: readers reject it, so it is refused.
  EXPECT_NE(RunKit(std::string(1500, 'x'), 0).result, 0);
  EXPECT_EQ(RunKit(std::string(1500, 'x'), 0).text, "");
  EXPECT_NE(RunKit(std::string(60, 'x'), 1).result, 0);    // beyond the largest rectangle
  std::vector<char> text(dmbcd::kTextBufferBytes, 'x'), answer(dmbcd::kAnswerBufferBytes, 'Z');
  std::int32_t zero = 0, shape = 0;
  for (std::int32_t bad : {-1, dmbcd::kTextBufferBytes, 1 << 30}) {
    std::int32_t length = bad;
    answer[0] = 'Z';
    EXPECT_NE(Kit()(text.data(), &length, &shape, &zero, answer.data()), 0);
    EXPECT_EQ(answer[0], '\0');
  }
  std::int32_t length = 3;
  EXPECT_NE(Kit()(nullptr, &length, &shape, &zero, answer.data()), 0);
  EXPECT_NE(Kit()(text.data(), nullptr, &shape, &zero, answer.data()), 0);
  EXPECT_NE(Kit()(text.data(), &length, &shape, &zero, nullptr), 0);
  // A missing shape or option pointer is taken as square with no option.
  EXPECT_EQ(Kit()(text.data(), &length, nullptr, nullptr, answer.data()), 0);
}

TEST(Bar2Ddmf, TheLibraryExportsOnlyBar2Ddmf) {
  const std::string command =
      "nm -D --defined-only '" + win::LibraryPath("dmbcd.dll") + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::vector<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string s(line);
    if (s.find(" T ") != std::string::npos) exported.push_back(s.substr(s.rfind(' ') + 1));
  }
  EXPECT_EQ(exported, std::vector<std::string>{"Bar2Ddmf\n"});
}

}  // namespace
