// The G-code parser: motions, dwell and machine words of each example block as items, the
// stops by callback, pause and resume from another thread, and the length it is given.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/plotimport_quellon/quellon_fixture.h"

namespace quellon_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Rounded to 1e-4: the library's rounded π leaves traces far below that.
std::string P(const MotionPoint& p) {
  // Adding 0.0 turns -0 into +0, so %g prints "0" and not "-0".
  const auto r = [](double v) { return std::round(v * 1e4) / 1e4 + 0.0; };
  char text[96];
  std::snprintf(text, sizeof text, "(%g,%g,%g)", r(p.x), r(p.y), r(p.z));
  return text;
}

// Letter 0 marks the end item, which shows its code. Dwell (G4) and non-G words show only their
// word. G0 and G93 show their target, every other G code shows both points, and arcs G2 and G3 add
// their centre.
std::string Describe(const MotionItem& i) {
  if (i.letter == 0) return "end " + std::to_string(i.code);
  // std::to_string prints six decimals, so keeping the first four characters turns 2.500000 into
  // "2.50".
  if (i.letter == 'C') return "C=" + std::to_string(i.cValue).substr(0, 4);
  const std::string word = std::string(1, static_cast<char>(i.letter)) + std::to_string(i.code);
  if (i.letter != 'G' || i.code == 4) return word;
  if (i.code == 0 || i.code == 93) return word + " ->" + P(i.first);
  std::string text = word + " " + P(i.first) + "->" + P(i.second);
  if (i.code == 2 || i.code == 3) text += " c" + P(i.centre);
  return text;
}

class ParserTest : public QuellonTest {
 protected:
  // The items are cleared first so that several parses in one test do not pile up. The library's
  // return value is kept in result.
  std::vector<std::string> Parse(const std::string& text) {
    recorder.items.clear();
    result = RV_ASSAY_CNC_BUFFER(text.data(), static_cast<std::int32_t>(text.size()), &recorder);
    std::vector<std::string> seen;
    for (const MotionItem& i : recorder.items) seen.push_back(Describe(i));
    return seen;
  }
  Recorder recorder;
  std::int32_t result = -1;
};

TEST_F(ParserTest, Examples) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> items;
  } cases[] = {
      {"feed, then incremental", "G01 X10 Y5\nG91\nX1\n",
       {"G1 (0,0,0)->(10,5,0)", "G1 (10,5,0)->(11,5,0)", "end -1"}},
      {"rapid reports its target", "G00 X3 Z-1\n", {"G0 ->(3,0,-1)", "end -1"}},
      {"arc by radius", "G02 X10 Y0 R5\n", {"G2 (0,0,0)->(10,0,0) c(5,0,0)", "end -1"}},
      {"arc by offsets", "G03 X10 Y0 I5 J0\n", {"G3 (0,0,0)->(10,0,0) c(5,0,0)", "end -1"}},
      {"quarter arc by radius takes the minor arc", "G02 X10 Y10 R10\n",
       {"G2 (0,0,0)->(10,10,0) c(10,0,0)", "end -1"}},
      {"offsets stay relative under G91", "G91\nG01 X5\nG03 X5 I5\n",
       {"G1 (0,0,0)->(5,0,0)", "G3 (5,0,0)->(10,0,0) c(10,0,0)", "end -1"}},
      {"dwell keeps the motion code", "G01 X1\nG04 P2\nG04 X2\n",
       {"G1 (0,0,0)->(1,0,0)", "G4", "G4", "G1 (1,0,0)->(2,0,0)", "end -1"}},
      {"G93 moves absolutely once", "G01 X1\nG91\nG93 X5\nX1\n",
       {"G1 (0,0,0)->(1,0,0)", "G93 ->(5,0,0)", "G1 (5,0,0)->(6,0,0)", "end -1"}},
      {"machine words", "M03 F1500.7 S-2 D7 C2.5\n", {"M3", "F1500", "S-2", "D7", "C=2.50", "end -1"}},
      {"plus sign reads as 0", "G01 X+5\n", {"G1 (0,0,0)->(0,0,0)", "end -1"}},
      {"semicolon comment line skipped", "; G01 X9\nG01 X1\n", {"G1 (0,0,0)->(1,0,0)", "end -1"}},
      {"comment after an axis word ends the block", "G01 X1 ;note\nX2 /skip\n",
       {"G1 (0,0,0)->(1,0,0)", "G1 (1,0,0)->(2,0,0)", "end -1"}},
      {"parentheses are no comment", "G01 (X7)\n", {"G1 (0,0,0)->(7,0,0)", "end -1"}},
      {"no final line feed", "G01 X1\nX2", {"G1 (0,0,0)->(1,0,0)", "end -1"}},
      {"comment without line end ends the text", "G01 X1\n;X2", {"G1 (0,0,0)->(1,0,0)", "end -1"}},
      {"small letters do nothing", "g01 x5\nm3\n", {"end -1"}},
      {"CRLF line ends", "G01 X1\r\nY2\r\n", {"G1 (0,0,0)->(1,0,0)", "G1 (1,0,0)->(1,2,0)", "end -1"}},
      {"a letter without a number", "G01 XA1\n", {"end -1"}},
      {"an arc word without an arc code", "G01 R3 X1\n", {"G1 (0,0,0)->(1,0,0)", "end -1"}},
  };
  // Every case expects its first move to start at the origin, so position and modes start afresh
  // on each buffer. "X+5" reads as 0 and not as 5. A radius arc from (0,0) to (10,10) with R10
  // gets the centre (10,0).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Parse(c.text), ElementsAreArray(c.items));
    // Every case returns 1, including the ones that produce nothing but the end item with code -1.
    EXPECT_EQ(result, 1);
  }
}

// total is the length handed in: "G01 X1\n" is 7 bytes. The second-to-last progress position
// reaches 7, and the phases run from 0 to 1.
TEST_F(ParserTest, ProgressAndPhases) {
  Parse("G01 X1\n");
  EXPECT_EQ(recorder.context.total, 7);
  EXPECT_EQ(recorder.phases.front(), 0);
  EXPECT_EQ(recorder.phases.back(), 1);
  EXPECT_EQ(recorder.positions[recorder.positions.size() - 2], 7);
}

// A stop asked through the item callback at the first item ends the parse. Only that block's move
// and the end item arrive, the result is 0, and the last phase reported is still 1.
TEST_F(ParserTest, CallbackStopEndsAfterTheStepWithTheEndItem) {
  recorder.stopAtItem = 0;
  EXPECT_THAT(Parse("G01 X1\nX2\nX3\n"), ElementsAre("G1 (0,0,0)->(1,0,0)", "end -1"));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(recorder.phases.back(), 1);
}

// The parser once read up to a zero byte whatever the length said.
TEST_F(ParserTest, ReadsNoByteBeyondTheLength) {
  const std::string text = "G01 X1\nX2\n";
  auto exact = std::make_unique<char[]>(7);  // no zero byte: ASan reports any read past it
  // Only the 7 bytes of the first line are copied, so one G1 item and the end item are expected.
  std::memcpy(exact.get(), text.data(), 7);
  recorder.items.clear();
  EXPECT_EQ(RV_ASSAY_CNC_BUFFER(exact.get(), 7, &recorder), 1);
  ASSERT_EQ(recorder.items.size(), 2u);
  EXPECT_EQ(Describe(recorder.items[0]), "G1 (0,0,0)->(1,0,0)");

  // A zero byte inside the given length ends the text, so "X2" after it is not parsed.
  EXPECT_THAT(Parse(std::string("G01 X1\n\0X2\n", 11)), ElementsAre("G1 (0,0,0)->(1,0,0)", "end -1"));
  // Null text, or a length of 0, makes the parse return 0.
  EXPECT_EQ(RV_ASSAY_CNC_BUFFER(nullptr, 5, &recorder), 0);
  EXPECT_EQ(RV_ASSAY_CNC_BUFFER("X1\n", 0, &recorder), 0);
}

// Setting state to 2 inside the item callback pauses the parser. It goes on with the next block
// after another thread writes 3.
TEST_F(ParserTest, PauseWaitsForAnotherThread) {
  struct Pausing {
    static std::int32_t OnItem(MotionItem* item, ConversionContext* context) {
      // The pause is set on the first block's item, whose target x is 1.
      if (item->letter == 'G' && item->second.x == 1) context->state = 2;
      return Recorder::OnItem(item, context);
    }
  };
  recorder.context.itemCallback = &Pausing::OnItem;
  std::atomic<bool> resumed{false};
  // The thread waits until the pause is visible, holds it 20 ms, then writes 3. std::atomic_ref
  // keeps its reads and writes of the field the parser polls free of data races.
  std::thread resumer([&] {
    while (std::atomic_ref<std::int32_t>(recorder.context.state).load() != 2)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    resumed = true;
    std::atomic_ref<std::int32_t>(recorder.context.state).store(3);
  });
  EXPECT_THAT(Parse("G01 X1\nX2\n"),
              ElementsAre("G1 (0,0,0)->(1,0,0)", "G1 (1,0,0)->(2,0,0)", "end -1"));
  resumer.join();
  EXPECT_TRUE(resumed);
  EXPECT_EQ(result, 1);
}

// A file is parsed as its text: two blocks plus the end item make three items. A missing file
// returns 0.
TEST_F(ParserTest, FileIsParsedLikeItsText) {
  WriteText("job.tg", "G01 X1\nX2\n");
  recorder.items.clear();
  EXPECT_EQ(RV_ASSAY_CNC_FILE(InFolder("job.tg").c_str(), &recorder), 1);
  EXPECT_EQ(recorder.items.size(), 3u);
  EXPECT_EQ(RV_ASSAY_CNC_FILE(InFolder("none.tg").c_str(), &recorder), 0);
}

}  // namespace
}  // namespace quellon_test
