// The Data Matrix kit: Bar2Ddmf's answer, read back into modules and rasterised, is a symbol
// zxing-cpp reads, module for module the symbol libdmtx makes of the same text; bad arguments
// and texts beyond the largest symbol give an empty answer.
#define ZX_USE_UTF8  // Result::text() as UTF-8
#include "platform/dmbcd/dmbcd.h"

#include <ZXing/ReadBarcode.h>
#include <dmtx.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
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

// libdmtx's symbol of the text (ASCII encodation, the smallest square or rectangle) as the
// kit answers it, or "" where it makes none. libdmtx numbers module rows from the bottom.
std::string LibdmtxAnswer(const std::string& data, int shape) {
  DmtxEncode* enc = dmtxEncodeCreate();
  dmtxEncodeSetProp(enc, DmtxPropSizeRequest, shape == 1 ? DmtxSymbolRectAuto : DmtxSymbolSquareAuto);
  dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(enc, DmtxPropModuleSize, 1);
  std::string answer;
  std::vector<unsigned char> bytes(data.begin(), data.end());
  if (dmtxEncodeDataMatrix(enc, static_cast<int>(bytes.size()), bytes.data()) == DmtxPass) {
    const int size = enc->region.sizeIdx;
    const int rows = dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, size);
    const int cols = dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, size);
    const auto dark = [&](int top, int col) {
      return (dmtxSymbolModuleStatus(enc->message, size, rows - 1 - top, col) & DmtxModuleOnRGB) != 0;
    };
    for (int j = 0; j + 1 < rows && rows != 144; j += 2) {
      for (int i = 0; i + 1 < cols; i += 2)
        answer += static_cast<char>('A' + (dark(j, i) << 3 | dark(j, i + 1) << 2 |
                                           dark(j + 1, i) << 1 | dark(j + 1, i + 1)));
      answer += "\r\n";
    }
  }
  dmtxEncodeDestroy(&enc);
  return answer;
}

TEST(Bar2Ddmf, SymbolsAreLibdmtxsModuleForModule) {
  std::vector<std::pair<std::string, int>> cases = {
      {"Brevix serial 000123 lot 42", 0}, {"1", 0}, {"12", 0}, {"123", 0}, {"a1b22c333", 0},
      {"\xe9t\xe9 \x80\xff\x7f", 0},  {"line\r\nnext\ttab", 1}, {"abcdef", 1}, {"9", 1},
  };
  // Each size at its capacity and one codeword past it (a digit pair is one codeword; the
  // largest sizes in letters, within the kit's text buffer).
  for (int words : {3, 5, 8, 12, 18, 22, 30, 36, 44, 62, 86, 114, 144, 174, 204, 280, 368,
                    456, 576, 696, 816, 1050, 1304})
    for (int extra : {0, 1})
      cases.push_back({words < 900 ? std::string(2 * (words + extra), '7')
                                   : std::string(words + extra, 'x'), 0});
  for (int words : {5, 10, 16, 22, 32, 49})
    for (int extra : {0, 1}) cases.push_back({std::string(words + extra, 'Q'), 1});
  // Texts of every kind of byte, digit runs of odd and even length among them.
  std::mt19937 random(50);
  for (int i = 0; i < 120; ++i) {
    std::string text(1 + random() % (i < 100 ? 60 : 700), ' ');
    for (char& c : text) {
      const int kind = static_cast<int>(random() % 4);
      c = static_cast<char>(kind == 0 ? '0' + random() % 10 : kind == 3 ? random() % 256 : 32 + random() % 95);
    }
    cases.push_back({text, static_cast<int>(random() % 2)});
  }
  for (const auto& [text, shape] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 40)) + " bytes " + std::to_string(text.size()) +
                 " shape " + std::to_string(shape));
    const Answer a = RunKit(text, shape);
    const std::string expected = LibdmtxAnswer(text, shape);
    EXPECT_EQ(a.result == 0, !expected.empty());
    EXPECT_EQ(a.text, expected);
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
  // The 144 x 144 symbol is not made (libdmtx's is not the standard's, so readers reject it).
  EXPECT_NE(RunKit(std::string(1500, 'x'), 0).result, 0);
  EXPECT_EQ(RunKit(std::string(1500, 'x'), 0).text, "");
  EXPECT_NE(RunKit(std::string(60, 'x'), 1).result, 0);    // beyond the largest rectangle
  EXPECT_NE(RunKit("", 0).result, 0);                         // no text, no symbol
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
