// Shared set-up of the main-window tests: a fresh program folder with the simulated
// hardware on the exact virtual clock, the registry values and files a start needs, and the
// main window created and shown as the program entry does.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/globals.h"
#include "document/lay_data.h"
#include "mainwindow/main_form.h"
#include "marking/hardware_registry.h"
#include "platform/vcl/vcl.h"
#include "platform/win/winclock.h"
#include "platform/win/winencoding.h"
#include "platform/win/winpath.h"
#include "tests/support/hwtrace.h"
#include "tests/support/program_folder.h"
#include "tests/support/ui_script.h"
#include "tests/support/window_globals.h"

namespace mainwindow_test {


class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetWindowGlobals();
    win::UseExactClock();
    testsupport::ResetHardware();
    testsupport::EnsureApplication();
    RegisterSubsystems();
  }
  // Closes a window still open (asking nothing for an unmodified drawing) and frees it.
  void TearDown() override {
    if (MainForm && MainForm->Visible()) MainForm->Close();
    delete MainForm;
    MainForm = nullptr;
    Application->SetMainForm(nullptr);
  }

  static void SetRegistry(const char* name, const char* value) {
    WriteRegistryValue("Hardware", name, value);
  }
  // The program entry's steps up to the message loop, then the first show.
  static void Start(std::vector<AnsiString> params = {}) {
    CommandLineParams = std::move(params);
    Application->SetTitle("衡洲激光标刻控制系统(V4.1.2)");
    Application->CreateForm(MainForm);
    ASSERT_TRUE(MainForm->StartupSucceeded());
    MainForm->Show();
  }
  static AnsiString IniValue(const char* file, const char* section, const char* key) {
    TIniFile ini(ExePath + "INI\\" + file);
    return ini.ReadString(section, key, "<missing>");
  }
  static std::string Folder() { return testsupport::ProgramFolder(); }
  // The YAG start and stop state: both control bytes cleared, then the gate bit of the high
  // byte; the record of a shutdown ends with it.
  static void ExpectRecordEndsWithYagRestState() {
    const auto texts = testsupport::EventTexts(testsupport::DecodeHardwareRecord());
    ASSERT_GE(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_THAT(std::vector<std::string>(texts.end() - 3, texts.end()),
                ::testing::ElementsAre("ctl-low 0x00 word=0x0000", "ctl-high 0x00 word=0x0000",
                                       "ctl-high 0x04 word=0x0400"));
  }
};

}  // namespace mainwindow_test
