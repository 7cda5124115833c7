// The manual-trimming tab: its settings in two sections, the list of serial texts and the
// fitting of edited values into the old boxes.
#include <cmath>

#include "document/regeneration.h"
#include "markcontrol/trimming_tab.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/support/ui_script.h"

namespace markcontrol_test {
namespace {

class TrimmingTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartDevice(kDeviceCo2);
    tab_ = Trimming();
    ASSERT_NE(tab_, nullptr);
  }
  static CObjectData& AddSerial(const char* name, const char* prefix, double angle = 0) {
    CObjectData& o = *Doc().ObjectAt(Doc().AddObject(0, 0, 0, nullptr));
    o.Kind = okSerialText;
    o.Name = name;
    o.SerialPrefix = prefix;
    o.TextHeight = 2.0;
    EXPECT_TRUE(GenerateCurvesSafely(o, SerialContentText(o)));
    o.UpdateBounds();
    if (angle != 0) {
      o.RotateBy(o.Centre.x, o.Centre.y, angle);
      o.Angle = angle;
    }
    o.MoveBy(20000, 30000, true);
    return o;
  }
  TrimmingTab* tab_ = nullptr;
};

TEST_F(TrimmingTest, SavesNineKeysInTwoSections) {
  ASSERT_TRUE(testsupport::TypeGridValue(tab_->leSpeeds, 1, "3"));
  tab_->SaveClick();
  TIniFile ini(ExePath + "INI\\SETTINGS.INI");
  TStringList speeds, cut;
  ini.ReadSectionValues("速度参数", &speeds);
  ini.ReadSectionValues("断点线", &cut);
  EXPECT_EQ(speeds.Count(), 4);
  EXPECT_EQ(cut.Count(), 5);
  EXPECT_EQ(ini.ReadString("速度参数", "速度1步长", ""), "3");
  EXPECT_EQ(ini.ReadString("速度参数", "速度2延时", ""), "200");
  EXPECT_EQ(ini.ReadString("断点线", "长度(mm)", ""), "5");
  EXPECT_EQ(ini.ReadString("断点线", "延时(us)", ""), "100");
}

TEST_F(TrimmingTest, ListsSerialTextsAndFitsLongerValuesIntoTheirBoxes) {
  tab_->UpdateListClick();
  EXPECT_TRUE(tab_->Objects().empty());
  EXPECT_EQ(tab_->vlAutoObjs->Strings->Count(), 0);
  struct Case { double angle; };
  std::vector<double> aspects;
  for (const Case c : {Case{0}, Case{30}}) {
    SCOPED_TRACE(c.angle);
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    CObjectData& first = AddSerial("R1", "10", c.angle);
    CObjectData& twin = AddSerial("R1", "20", c.angle);
    AddSerial("r1", "30");
    const DBOX before = first.Box;
    tab_->UpdateListClick();
    ASSERT_EQ(tab_->Objects().size(), 3u);
    EXPECT_EQ(tab_->vlAutoObjs->Strings->Strings(0), "R1=10");
    ASSERT_TRUE(testsupport::TypeGridValue(tab_->vlAutoObjs, 1, "10.25K"));
    tab_->vlAutoObjs->Strings->Delete(2);  // every row of a name goes to its first object
    tab_->vlAutoObjs->Strings->Delete(1);
    tab_->vlAutoObjs->Strings->Add("nobody=1");
    tab_->ApplyClick();
    EXPECT_EQ(first.SerialPrefix.str(), "10.25K");
    EXPECT_EQ(twin.SerialPrefix.str(), "20") << "only the first of two names";
    EXPECT_EQ(Doc().ObjectAt(2)->SerialPrefix.str(), "30") << "letter case counts";
    EXPECT_NEAR(first.Box.y1 - first.Box.y0, before.y1 - before.y0 + 0.01, 1e-6);
    EXPECT_NEAR(first.Box.x0, before.x0, 1e-6);
    EXPECT_NEAR(first.Box.y0, before.y0, 1e-6);
    EXPECT_GT(first.Box.x1 - first.Box.x0, before.x1 - before.x0);
    EXPECT_EQ(first.Angle, c.angle);
    aspects.push_back((first.Box.x1 - first.Box.x0) / (first.Box.y1 - first.Box.y0));
  }
  // The rotated text is rotated again after the rebuild: its box has another shape.
  EXPECT_GT(std::fabs(aspects[0] - aspects[1]), 0.2);
}

// A blank value only clears the markable flag; a value that draws nothing leaves no
// infinite or negative scale behind; a released direction button asks for a stop.
TEST_F(TrimmingTest, BlankValuesAndEmptyTextsAndTheDirectionButtons) {
  CObjectData& object = AddSerial("R1", "10");
  const DBOX before = object.Box;
  tab_->UpdateListClick();
  ASSERT_TRUE(testsupport::TypeGridValue(tab_->vlAutoObjs, 1, ""));
  tab_->ApplyClick();
  EXPECT_EQ(object.Markable, 0);
  EXPECT_EQ(object.SerialPrefix.str(), "10");
  EXPECT_EQ(object.Box.x1, before.x1);
  ASSERT_TRUE(testsupport::TypeGridValue(tab_->vlAutoObjs, 1, " "));
  tab_->ApplyClick();
  EXPECT_EQ(object.Markable, 1);
  for (const auto& row : object.Matrix)
    for (double v : row) EXPECT_TRUE(std::isfinite(v));
  MarkingRun::PutStop(false);
  auto* up = dynamic_cast<TBitBtn*>(MainForm->FindComponent("btUp"));
  ASSERT_NE(up, nullptr);
  up->MouseUp(mbLeft, TShiftState(), 1, 1);
  EXPECT_TRUE(MarkingRun::StopAsked());
  MarkingRun::PutStop(false);
}

}  // namespace
}  // namespace markcontrol_test
