// Each form's border and title-bar buttons as the operator meets them: every dialog opened
// through its command and looked at while it is modal.
#include <QWidget>

#include <map>
#include <set>
#include <string>

#include "app/program.h"
#include "document/segment.h"
#include "editing/dxf_convert_form.h"
#include "editing/obj_sel_form.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace {

struct TitleBar {
  bool minimise, maximise, close, sizes;
  bool operator==(const TitleBar&) const = default;
};

std::string Describe(const TitleBar& t) {
  return std::string(t.minimise ? "minimise " : "") + (t.maximise ? "maximise " : "") +
         (t.close ? "close " : "") + (t.sizes ? "sizes" : "fixed");
}

TitleBar SeenOn(const QWidget* w) {
  const Qt::WindowFlags f = w->windowFlags();
  return {bool(f & Qt::WindowMinimizeButtonHint), bool(f & Qt::WindowMaximizeButtonHint),
          bool(f & Qt::WindowCloseButtonHint), w->minimumSize() != w->maximumSize()};
}

// A dialog border has the close box alone; "no border icons" not even that. Forms whose
// layout gives no border keep the class library's sizeable window with all three boxes.
constexpr TitleBar kDialog{false, false, true, false};
constexpr TitleBar kNoIcons{false, false, false, false};
constexpr TitleBar kDefault{true, true, true, true};
const std::map<std::string, TitleBar> kTitleBars = {
    {"TfrmAddFont", kDialog},          {"TdlgRotate", {true, true, true, false}},
    {"TfrmProperty", kDialog},         {"TfrmGphSizePos", kDialog},
    {"TdlgDistribute", kDialog},       {"TdlgArrayObj", kDialog},
    {"TdlgDuplicate", kDefault},       {"TfrmObjects", kNoIcons},
    {"TfrmCommandLine", kNoIcons},     {"TfrmChangeArr", kDialog},
    {"TfrmObjSel", kDialog},           {"TScaleForm", kDialog},
    {"TfrmLaserTypeFlip", kNoIcons},   {"TfrmMarkParaSet", kDialog},
    {"TFSysInfo", kDefault},           {"Tmark_Form1", kDialog},
    {"TfrmPreview", {false, true, true, true}}, {"TdlgTestB", kDialog},
    {"TdlgReadDxfConvert", kDialog},
};

using FormBorderTest = mainwindow_test::MainWindowTest;

// Looks at every modal form and cancels it.
class LookingHook : public vcl::UiHook {
 public:
  LookingHook() : previous_(vcl::SetUiHook(this)) {}
  ~LookingHook() override { vcl::SetUiHook(previous_); }
  std::map<std::string, TitleBar> seen;

  int Show(vcl::UiRequest& request) override {
    if (request.kind != vcl::UiKind::ShowModal) return vcl::DefaultAnswer(request);
    if (auto* form = dynamic_cast<TForm*>(request.component))
      seen.emplace(win::GbkToUtf8(form->ClassName()), SeenOn(form->Widget()));
    return mrCancel;
  }

 private:
  vcl::UiHook* previous_;
};

// Regression: every modal form had minimise and maximise boxes whatever its border, the
// settings dialog a close box, and the dialogs could be resized.
TEST_F(FormBorderTest, EveryDialogHasTheTitleBarItsFormGivesIt) {
  SetRegistry("DeviceType", "2");
  Start();
  AttachProgramCommands(*MainForm);
  Application->CreateForm(frmObjSel);
  struct Leaving {  // the picker freed and the window closed without asking, however the test ends
    ~Leaving() {
      delete frmObjSel;
      frmObjSel = nullptr;
      if (ActiveDocument) ActiveDocument->Modified = 0;
    }
  } leaving;
  for (const double x : {10000.0, 25000.0, 40000.0}) {  // three, for the distribute dialog
    const double square[] = {x, 10000, x + 5000, 10000, x + 5000, 15000, x, 15000, x, 10000};
    ActiveDocument->ObjectAt(ActiveDocument->AddObject(0, 0, 1, nullptr))->AddSegment(META_POLYLINE, 5, square, 1);
  }
  ActiveDocument->UpdateBounds();
  LookingHook hook;
  for (const char* item : {"mnuCHPoint", "mnuRotateObj", "N20", "N28", "mnuDistrabute", "mnuArray",
                           "mnuDuplicate", "mnuEditText", "FillBlocks", "mlJHSX", "ChooseGphy",
                           "mnuOpticalAdjust", "mnuLaserType", "mnuMarkParaAdjust", "HelpAboutItem",
                           "mnuMarkTest", "mnuPreview", "menuMarkBmp"}) {
    if (ActiveDocument->SelectedCount == 0) MainForm->MenuItem("SelectAll")->Click();
    TMenuItem* menu = MainForm->MenuItem(item);
    ASSERT_NE(menu, nullptr) << item;
    menu->Click();
  }
  TdlgReadDxfConvert(Application).ShowModal();
  for (const auto& [name, titleBar] : kTitleBars) {
    SCOPED_TRACE(name);
    const auto it = hook.seen.find(name);
    ASSERT_NE(it, hook.seen.end()) << "not shown";
    EXPECT_EQ(Describe(it->second), Describe(titleBar));
  }
  for (const auto& [name, titleBar] : hook.seen) EXPECT_TRUE(kTitleBars.count(name)) << name << ": no row";
}

}  // namespace
