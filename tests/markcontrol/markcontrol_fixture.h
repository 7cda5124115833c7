// Shared set-up of the settings-dialog tests: a fresh program folder, the run-time values
// the dialogs read put back to their start values, and a button press as the modal loop
// handles it (the close asked for, refused or taken).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPoint>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "document/globals.h"
#include "marking/hardware_registry.h"
#include "marking/hardware_state.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"
#include "platform/win/winpath.h"
#include "platform/win/winregistry.h"
#include "tests/support/program_folder.h"
#include "tests/support/window_globals.h"
#include "tests/support/ui_script.h"

namespace markcontrol_test {

inline constexpr const char* kAny = vcl::UiScript::kAny;

// Types over what a field shows as the operator does: a click into it, Ctrl+A, the keys.
inline void TypeOver(TEdit* edit, const char* text) {
  auto* field = edit->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  testsupport::SystemClick(field, QPoint(3, 3));
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

// In the real modal loop of the form shown: before, then text typed over edit and a click on
// ok, as the operator does; the form's close query decides. Returns the loop's result; shown
// takes what edit shows once the loop has ended.
inline int TypeOverAndPress(vcl::UiRequest& r, TEdit* edit, const char* text, TButton* ok,
                            AnsiString& shown, const std::function<void()>& before = {}) {
  QTimer::singleShot(0, edit->Widget(), [&] {
    if (before) before();
    TypeOver(edit, text);
    testsupport::SystemClick(ok->Widget(), QPoint(5, 5));
  });
  const int result = r.real();
  shown = edit->Text();
  return result;
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetWindowGlobals();
    testsupport::EnsureApplication();
    Application->SetTitle("Brevix");
    ExePath = win::ProgramFolder();
    CreateDir(ExePath + "INI");
    ActiveDeviceType = kDeviceYag;
    HardCtrlFlag = 0;
    AdjustPlsWidth = 0;
    YagSubType = 0;
    MmPerCodeX = MmPerCodeY = 0;
  }

  // True when the press closed the form (its modal result set and the close allowed).
  static bool PressToClose(TForm& form, TButton& button) {
    button.Click();
    return ClosesAsTheLoopWould(form);
  }
  // What the modal loop does after an event: a modal result set closes the form unless
  // its close query refuses, which clears the result again.
  static bool ClosesAsTheLoopWould(TForm& form) {
    if (form.ModalResult() == mrNone) return false;
    if (form.CloseQuery()) return true;
    form.SetModalResult(mrNone);
    return false;
  }
  static std::string File(const std::string& relative) {
    return testsupport::ReadProgramFile(relative);
  }
};

}  // namespace markcontrol_test
