// The marking field each mark type is given, on each way of setting it: flat work (no type
// chosen, and flat) marks the scan head's calibrated field, a curved type the scan head's size
// across the drum and the work size along it. The field the settings hold, System.Ini, the
// view and the run's field check agree, and a square past the scan head's field is refused
// before the laser comes on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "markcontrol/laser_type_flip.h"
#include "markcontrol/settings_commands.h"
#include "marking/mark_type.h"
#include "tests/markcontrol/device_fixture.h"

namespace markcontrol_test {
namespace {

// A scan head of 110 x 100 mm: an axis taken for the other shows.
constexpr std::int32_t kScanX = 110000, kScanY = 100000;
constexpr const char* kScanHead = "ScanActualSizeX=110\nScanActualSizeY=100\nMarkMaxX=110\nMarkMaxY=100\n";

enum class Way { Dialog, StartUp };

struct FieldCase {
  const char* name;
  int markType;
  Way way;
  bool drumAlongY = false;  // CvCtrlFlag 0x02, the mount button down
  std::int32_t width, height;
  const char* markMaxX;
  const char* markMaxY;
  const char* startUpHeld = nullptr;  // the keys the start-up box names
};

class WorkSizeTest : public DeviceTest {
 protected:
  void Begin(int device, const std::string& params) {
    // The rows share the program folder: each starts from the defaults.
    std::remove((testsupport::ProgramFolder() + "INI/System.Ini").c_str());
    const char* flag = device == kDeviceYag ? "HardCtrlFlag=1\n" : "HardCtrlFlag=3\n";
    StartDevice(device, 0, std::string(kScanHead) + flag + params);
    AttachSettingsCommands(*MainForm);
    ASSERT_EQ(ScanSizeXUm, kScanX);
    ASSERT_EQ(ScanSizeYUm, kScanY);
  }
  // The general settings from the menu; work sets the controls, then 确定 is pressed.
  static void Settings(const std::function<void(TfrmLaserTypeFlip&)>& work) {
    testsupport::UiScript ui;
    ui.ExpectModal("常规设置", [&](vcl::UiRequest& r) {
      auto& f = *dynamic_cast<TfrmLaserTypeFlip*>(r.component);
      work(f);
      ClickOn(f.BtnOk);
      return f.CloseQuery() ? int(f.ModalResult()) : int(mrNone);
    });
    MainForm->MenuItem("mnuLaserType")->Click();
  }
  // The view draws the field: the paint box spans it, in its proportions to a pixel.
  static void ExpectViewOfField() {
    const TPaintBox* box = MainForm->pboxLayer;
    EXPECT_NEAR(ViewScale * box->Width(), FieldWidthUm, 1);
    const double w = box->Width(), h = box->Height(), fw = FieldWidthUm, fh = FieldHeightUm;
    EXPECT_LE(std::abs(w * fh - h * fw), std::max(fw, fh)) << w << " x " << h << " px";
  }
  // One 2 mm square whose corner stands at (x, y) mm of the drawing.
  static void OnlySquareAt(double xMm, double yMm) {
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    const double x0 = xMm * 1000, y0 = yMm * 1000, x1 = x0 + 2000, y1 = y0 + 2000;
    const double p[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    CObjectData* o = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
    o->AddSegment(META_POLYLINE, 5, p, 1);
    Doc().UpdateBounds();
  }
  // F5 (and for flat work the run dialog's start button): refused with the field's box before
  // the laser comes on, or marked; never a mirror at the rail with the laser on.
  static void Mark(bool refused) {
    testsupport::ClearHardwareRecord();
    testsupport::UiScript ui;
    if (!MarkTypeInUse().curved) {
      ui.ExpectModal("标刻", [](vcl::UiRequest& r) {
        auto* form = dynamic_cast<Tmark_Form1*>(r.component);
        form->CountLimit = 1;  // one piece, then the dialog is idle
        form->PauseMode = 3;
        ClickOn(form->bStart);
        return int(mrCancel);
      });
    }
    if (refused) ui.ExpectMessageBox("标刻", "以下对象超出标刻范围，不能标刻：对象 1", IDOK);
    MainForm->PressShortCut(VK_F5);
    ui.Finish();
    int railsLit = 0;
    WalkLaserAndPoints([&](const HwEvent& e, bool on) {
      railsLit += on && (std::abs(e.x) >= 32767 || std::abs(e.y) >= 32767);
    });
    EXPECT_EQ(railsLit, 0) << "laser-on mirror points at the rail";
    if (refused) {
      EXPECT_EQ(LaserOnCount(), 0) << testsupport::Describe(Events());
    } else {
      EXPECT_GT(LaserOnCount(), 0) << "marked nothing";
    }
    EXPECT_EQ(LaserIsOn, 0);
  }
  // Sets the row's field on its way: the dialog from a wide drum, or the start-up file.
  void SetField(int device, const FieldCase& c);
};

// The dialog starts from the wide drum of the indexed type (X 300 mm), then chooses the row's
// type; the start-up file holds the row's type with a field of 300 x 60 mm.
const FieldCase kFieldCases[] = {
    {"dialog, no type chosen", kMarkTypeNone, Way::Dialog, false, kScanX, kScanY, "110", "100"},
    {"dialog, flat", kMarkFlat, Way::Dialog, false, kScanX, kScanY, "110", "100"},
    {"dialog, indexed", kMarkIndexed, Way::Dialog, false, 300000, kScanY, "300", "100"},
    {"dialog, continuous", kMarkContinuous, Way::Dialog, false, 300000, kScanY, "300", "100"},
    {"dialog, continuous, drum along Y", kMarkContinuous, Way::Dialog, true, kScanX, 300000, "110",
     "300"},
    {"dialog, smart", kMarkSmart, Way::Dialog, false, 300000, kScanY, "300", "100"},
    {"start-up, no type chosen", kMarkTypeNone, Way::StartUp, false, kScanX, kScanY, "110", "100",
     "MarkMaxX、MarkMaxY"},
    {"start-up, flat", kMarkFlat, Way::StartUp, false, kScanX, kScanY, "110", "100",
     "MarkMaxX、MarkMaxY"},
    {"start-up, indexed", kMarkIndexed, Way::StartUp, false, 300000, kScanY, "300", "100",
     "MarkMaxY"},
    {"start-up, continuous, drum along Y", kMarkContinuous, Way::StartUp, true, kScanX, 60000,
     "110", "60", "MarkMaxX"},
    {"start-up, smart", kMarkSmart, Way::StartUp, false, 300000, kScanY, "300", "100", "MarkMaxY"},
};

void WorkSizeTest::SetField(int device, const FieldCase& c) {
  if (c.way == Way::Dialog) {
    Begin(device, "");
    Settings([](TfrmLaserTypeFlip& f) {
      f.cmbxMarkType->Choose(kMarkIndexed);
      f.leWorkSizeX->SetText("300");
    });
    ASSERT_EQ(FieldWidthUm, 300000);
    Settings([&](TfrmLaserTypeFlip& f) {
      f.cmbxMarkType->Choose(c.markType);
      if (!c.drumAlongY) return;
      Press(f.spMotorMount);
      EXPECT_EQ(f.leWorkSizeX->Text(), "110");
      f.leWorkSizeY->SetText("300");
    });
    return;
  }
  testsupport::UiScript ui;
  ui.ExpectMessageBox("警告", std::string(kSystemIniHeldLead) + c.startUpHeld, IDOK);
  Begin(device, "MarkType=" + std::to_string(c.markType) + "\nMarkMaxX=300\nMarkMaxY=60\nCvCtrlFlag=" +
                    (c.drumAlongY ? "2" : "0") + "\n");
  ui.Finish();
  EXPECT_EQ(FieldWidthUm, c.width);
  EXPECT_EQ(FieldHeightUm, c.height);
  ExpectViewOfField();
  Settings([](TfrmLaserTypeFlip&) {});  // 确定 as it opens
}

// Regression: after "#分度曲面打标" with an X work size of 300 mm, "请选择打标类型" kept the
// 300 x 110 mm field, and a square at x 250 mm passed the field check and was marked with the
// mirror at the rail; a start-up file with a flat type and a field wider than the scan head
// did the same. A curved type's field across the drum was the typed or stored size, not the
// scan head's, and the start-up held the drum's work size to the scan head's.
TEST_F(WorkSizeTest, EachMarkTypeMarksItsFieldOnEveryWayOfSettingIt) {
  for (const int device : {kDevicePci6208, kDeviceYag, kDeviceFiber}) {
    for (const FieldCase& c : kFieldCases) {
      SCOPED_TRACE(testing::Message() << c.name << ", device " << device);
      SetField(device, c);
      EXPECT_EQ(MarkType, c.markType);
      EXPECT_EQ(FieldWidthUm, c.width);
      EXPECT_EQ(FieldHeightUm, c.height);
      EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkType"), std::to_string(c.markType));
      EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxX"), c.markMaxX);
      EXPECT_EQ(IniValue("System.Ini", "Pass0", "MarkMaxY"), c.markMaxY);
      ExpectViewOfField();
      // Past the scan head's field across the drum (flat work: along X), refused before the
      // laser comes on; inside it, marked.
      for (const double at : {250.0, 150.0, 120.0, 50.0}) {
        SCOPED_TRACE(testing::Message() << "square at " << at << " mm");
        if (MarkTypeInUse().curved && !c.drumAlongY)
          OnlySquareAt(50, at);
        else
          OnlySquareAt(at, 50);
        Mark(at > 100);
      }
      TearDown();
    }
  }
}

}  // namespace
}  // namespace markcontrol_test
