// Project initialisation: the hardware page and its switches by device type, YAG sub-type
// and HardCtrlFlag, the start outputs, the pedal and mark-selected options, the colours
// and the size of the right-hand panel.
#include <set>

#include "tests/markcontrol/device_fixture.h"
#include "tests/support/device_kinds.h"

namespace markcontrol_test {
namespace {

const char* const kSwitchNames[] = {"sbAlign",     "spbtnStartLight", "spbtnStopLight",
                                    "spbnShutterOn", "sbtEnable",     "spbtnStatus",
                                    "spbtnOneKey", "spbnLaserOn",     "spbtnWorkMode"};

std::set<std::string> VisibleSwitches() {
  std::set<std::string> shown;
  for (const char* name : kSwitchNames)
    if (MainForm->Button(name)->Visible()) shown.insert(name);
  return shown;
}

TEST_F(DeviceTest, HardwarePageFollowsTheDeviceSubTypeAndFlags) {
  struct Case {
    int device, subType, flag;
    bool tab;
    std::set<std::string> extra;  // shown besides the laser switch
    int flagAfter;
    bool workDown;
    int supplyStarts;  // 0xCC commands
  };
  const std::set<std::string> yag = {"spbtnStartLight", "spbtnStopLight", "spbtnWorkMode"};
  const Case cases[] = {
      {1, 0, 0x0E, false, {}, 0x0E, false, 0},
      {0, 0, 0x0E, false, {}, 0x0E, false, 0},   // type 0 is the card
      {2, 1, 0x0E, false, {}, 0x00, false, 0},
      // Without supply control the start and work bits go too, and nothing is started.
      {2, 2, 0x06, false, {}, 0x00, false, 0},
      {2, 0, 0x0E, true, yag, 0x0E, false, 1},
      {2, 0, 0x06, true, yag, 0x06, false, 1},  // the start takes the work switch up
      {2, 0, 0x02, true, yag, 0x02, true, 0},
      {2, 0, 0x0D, false, {}, 0x01, false, 0},
      {2, 0, 0x00, false, {}, 0x00, false, 0},
      {3, 0, 0x00, true, {"spbtnWorkMode"}, 0x00, false, 0},
      {4, 0, 0x00, true, {"sbAlign", "spbnShutterOn", "sbtEnable"}, 0x00, false, 0},
      {kDeviceTypeEnd, 0, 0x00, true, {}, 0x00, false, 0},  // unknown type: the page as the form has it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.device << "/" << c.subType << "/" << c.flag);
    StartDevice(c.device, c.subType, "HardCtrlFlag=" + std::to_string(c.flag) + "\n");
    EXPECT_EQ(MainForm->tsHardCtrl->TabVisible(), c.tab);
    std::set<std::string> shown = c.extra;
    shown.insert("spbnLaserOn");
    EXPECT_EQ(VisibleSwitches(), shown);
    EXPECT_EQ(HardCtrlFlag, c.flagAfter);
    EXPECT_EQ(Switch("spbtnWorkMode")->Down(), c.workDown);
    const auto commands = SupplyCommands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0xCCu), c.supplyStarts);
    EXPECT_EQ(Switch("spbtnStartLight")->Down(), c.supplyStarts > 0);
    EXPECT_FALSE(MainForm->tsPavrik->TabVisible());
    EXPECT_FALSE(MainForm->tsDolmera->TabVisible());
    EXPECT_FALSE(MainForm->tspicture->TabVisible());
    EXPECT_EQ(MainForm->CtrlPage->ActivePage(), MainForm->tsCommCtrl);
    EXPECT_TRUE(MainForm->lbLayerPara->Visible());

    // Run again, the supply still on: it is not started a second time.
    testsupport::ClearHardwareRecord();
    MainForm->menuInitProjClick(nullptr);
    const auto again = SupplyCommands();
    EXPECT_EQ(std::count(again.begin(), again.end(), 0xCCu), 0);
    TearDown();
  }
}

// The fibre source gets its status output, pulse timing and pointer laser, the CO2 source
// its power output.
TEST_F(DeviceTest, FibreAndCo2StartOutputs) {
  StartDevice(kDeviceFiber);
  EXPECT_EQ(LastControlWord() & (kFiberStatus | kFiberPointer), kFiberStatus | kFiberPointer);
  TearDown();
  StartDevice(kDeviceCo2);
  EXPECT_EQ(LastControlWord() & kCo2Power, kCo2Power);
}

TEST_F(DeviceTest, PanelFitsTheWidthMarkersOfTheShownPages) {
  for (int device : {1, 4}) {
    SCOPED_TRACE(device);
    StartDevice(device);
    EXPECT_EQ(MainForm->CtrlPage->Width(), 286);
    EXPECT_EQ(MainForm->CtrlPage->Height(), 493);
    EXPECT_EQ(MainForm->pScrollBoxPrj->Width(), 294);
    TearDown();
  }
}

TEST_F(DeviceTest, PedalMarkSelectedAndColours) {
  struct Case { int pedal; bool ticked; int after; int onlySelected; };
  const Case cases[] = {{7, true, 5, 1}, {5, true, 5, 0}, {4, false, 0, 2}, {0, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pedal);
    StartDevice(1, 0,
                "PedalEnabled=" + std::to_string(c.pedal) + "\nOnlyMarkSelectedFlag=" +
                    std::to_string(c.onlySelected) +
                    "\nProgressColor=65280\nProgressType=2\nBKColorFlag=12632256\n");
    EXPECT_EQ(MainForm->MenuItem("mnuPedalEnabled")->Checked(), c.ticked);
    EXPECT_EQ(PedalEnabled, c.after);
    EXPECT_EQ(MainForm->timSystem->Enabled(), c.ticked);
    EXPECT_EQ(MainForm->MenuItem("mnuMarkSelected")->Checked(), c.onlySelected == 1);
    auto* gauge = dynamic_cast<TCGauge*>(MainForm->FindComponent("cgaugProgress"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->ForeColor(), static_cast<TColor>(65280));
    EXPECT_EQ(gauge->Kind(), gkVerticalBar);
    EXPECT_EQ(MainForm->scrboxLayerPaint->Color(), static_cast<TColor>(12632256));
    EXPECT_EQ(MainForm->Panel(StatusPanelMarkTime)->Text(), "0S");
    TearDown();
  }
}

bool Overlap(const TControl* a, const TControl* b) {
  return a->Left() < b->Left() + b->Width() && b->Left() < a->Left() + a->Width() &&
         a->Top() < b->Top() + b->Height() && b->Top() < a->Top() + a->Height();
}

// Nine tool buttons lay in the slots where "预览" and "范围" went and the prompt moved: in
// every layout each tool button shows inside its bar, beside the others, with its caption or
// picture.
TEST_F(DeviceTest, EveryToolButtonShowsInsideItsBarBesideTheOthers) {
  for (int device : testsupport::EveryDeviceType()) {
    SCOPED_TRACE(device);
    StartDevice(device, 0, device == kDeviceYag ? "HardCtrlFlag=2\n" : "");
    for (TPanel* bar : {MainForm->pnlToolTop, MainForm->pnlToolLeft}) {
      std::vector<TControl*> shown;
      for (int i = 0; i < bar->ControlCount(); ++i)
        if (bar->Controls(i)->Visible()) shown.push_back(bar->Controls(i));
      EXPECT_GE(shown.size(), 13u);
      for (std::size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]->Name());
        EXPECT_GE(shown[i]->Left(), 0);
        // The window is maximised; the smallest screen it is laid out for is 1280 wide.
        EXPECT_LE(shown[i]->Left() + shown[i]->Width(), bar == MainForm->pnlToolTop ? 1280 : bar->Width());
        EXPECT_LE(shown[i]->Top() + shown[i]->Height(), bar->Height());
        auto* button = dynamic_cast<TSpeedButton*>(shown[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(!button->Caption().empty() || button->HasIcon());
        for (std::size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(Overlap(shown[i], shown[j])) << shown[j]->Name();
      }
    }
    for (const char* name : {"spbnCut", "spbnCopy", "spbnPaste", "spbnSizePos", "spbnRotateObj",
                             "spbnProperty", "spbnDistribute", "spbnArray", "SpbnDuplicate",
                             "spbtnRedPreview", "spbnPrevRange"})
      EXPECT_TRUE(MainForm->Button(name)->Visible()) << name;
    EXPECT_FALSE(Overlap(MainForm->pnlToolTop, MainForm->pnlToolPrompt));
    EXPECT_EQ(MainForm->stPrompt->Parent(), MainForm->pnlToolPrompt);
    TearDown();
  }
}

// The loop panel had no caption and no labels, and its spin edits stood outside it and always
// showed: they lie in the captioned panel and hide with it when its menu item is unticked.
TEST_F(DeviceTest, LoopPanelHoldsItsLabelledSpinEditsAndFollowsItsMenuItem) {
  StartDevice(kDevicePci6208);
  TGroupBox* box = MainForm->gbLoopMark;
  EXPECT_EQ(box->Caption(), "循环打标");
  for (TControl* edit : std::initializer_list<TControl*>{MainForm->spnedtLoopNum,
                                                         MainForm->spnedtDelayTime})
    EXPECT_EQ(edit->Parent(), box) << edit->Name();
  std::set<std::string> labels;
  for (int i = 0; i < box->ControlCount(); ++i)
    if (auto* label = dynamic_cast<TLabel*>(box->Controls(i))) labels.insert(label->Caption());
  EXPECT_EQ(labels, (std::set<std::string>{"次数", "间隔(ms)"}));
  EXPECT_EQ(MainForm->Button("spbnAutoMark")->Parent(), box);
  TMenuItem* item = MainForm->MenuItem("menuShowLoopMark");
  EXPECT_TRUE(item->Checked());
  EXPECT_TRUE(box->Visible());
  menuShowLoopMarkClick(*MainForm, item);
  EXPECT_FALSE(box->Visible());
  menuShowLoopMarkClick(*MainForm, item);
  EXPECT_TRUE(box->Visible());
}

}  // namespace
}  // namespace markcontrol_test
