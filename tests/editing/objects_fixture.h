// Set-up of the object dialog tests: the main window with the object commands attached,
// fixture stroke and shape font files in the Fonts folder, and helpers that work the
// dialog through its controls.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "document/globals.h"
#include "editing/object_commands.h"
#include "editing/objects_form.h"
#include "marking/hardware_state.h"
#include "platform/win/winpath.h"
#include "tests/editing/editing_fixture.h"
#include "textgeom/stroke_font.h"

namespace editing_test {

class ObjectsTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    AttachObjectCommands(*MainForm);
  }

  // Empty files are enough for the list: it shows the names of the Fonts folder's files.
  static void AddFontFiles(std::initializer_list<const char*> names) {
    std::filesystem::create_directories(Folder() + "/Fonts");
    for (const char* name : names) std::ofstream(win::ResolvePath(ExePath + "Fonts\\" + name));
    StrokeFontList->Clear();
    LoadStrokeFontList();
  }
  static std::unique_ptr<TfrmObjects> NewDialog() {
    return std::make_unique<TfrmObjects>(MainForm);
  }
  static std::vector<AnsiString> FontEntries(const TfrmObjects& form) {
    std::vector<AnsiString> entries;
    for (int i = 0; i < form.FontName->Items->Count(); ++i)
      entries.push_back(form.FontName->Items->Strings(i));
    return entries;
  }
  static TEdit* Edit(TfrmObjects& form, const char* name) {
    return dynamic_cast<TEdit*>(form.Control(name));
  }
  // The dialog shown by the next command, worked by fill and then closed by OK.
  static void ExpectDialogOk(testsupport::UiScript& ui, std::function<void(TfrmObjects&)> fill) {
    ui.ExpectModal("对象窗口", [fill](vcl::UiRequest& request) {
      auto& form = dynamic_cast<TfrmObjects&>(*request.component);
      fill(form);
      form.OKBtn->Click();
      return form.ModalResult();
    });
  }
};

}  // namespace editing_test
