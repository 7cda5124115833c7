// The about box: the version and device lines, the access code kept hashed, and the service
// panel's look at a value (a missing description stored as "0") and its write.
#include <memory>

#include "markcontrol/sys_info.h"
#include "platform/win/winprocess.h"
#include "tests/markcontrol/markcontrol_fixture.h"

namespace markcontrol_test {
namespace {

class AboutBoxTest : public DialogTest {
 protected:
  static std::unique_ptr<TFSysInfo> Box() { return std::make_unique<TFSysInfo>(Application); }
  static void Enter(TFSysInfo& box, const char* code) {
    box.stAdSet->Click();
    box.mePwd->SetText(code);
    box.btCheckPwd->Click();
  }
  static void ClickLine(TListBox* list, int line) {
    const TRect r = list->ItemRect(line);
    list->MouseDown(mbLeft, TShiftState{ssLeft}, 5, r.Top + 2);
    list->MouseUp(mbLeft, TShiftState(), 5, r.Top + 2);
  }
  static std::string Registry() { return File("Registry.txt"); }
};

TEST_F(AboutBoxTest, ShowsTheVersionAndTheDeviceKind) {
  const std::pair<int, const char*> kinds[] = {
      {1, "设备类型：PCI6208"}, {2, "设备类型：VRM-YAG"}, {3, "设备类型：VRM-FIBER"},
      {4, "设备类型：VRM-CO2"}, {7, "设备类型：VRM-Y"},   {0, "设备类型：VRM-Y"}};
  for (const auto& [type, line] : kinds) {
    ActiveDeviceType = static_cast<BYTE>(type);
    auto box = Box();
    EXPECT_EQ(box->MemInfo->Lines->Count(), 1);
    EXPECT_EQ(box->MemInfo->Lines->Strings(0), line);
  }
  auto box = Box();
  EXPECT_EQ(box->labVersion->Caption(), "V " + win::FileVersion());
  EXPECT_EQ(box->labVersion->Caption(), "V 4.1.2.0");
  EXPECT_EQ(box->mePwd->PasswordChar(), '#');
  EXPECT_FALSE(box->mePwd->Visible());
  EXPECT_FALSE(box->Panel1->Visible());
}

TEST_F(AboutBoxTest, AnInstalledCodeInAnyCaseOpensThePanelAndAWrongOneHidesTheEntry) {
  for (const char* code : {"quvra", "VORNIKSADELP", "Qz"}) {
    auto box = Box();
    Enter(*box, code);
    EXPECT_TRUE(box->Panel1->Visible()) << code;
  }
  for (const char* code : {"", "QUVR", "QZ ", "QUVRAQZ", "qz,QZ"}) {
    auto box = Box();
    Enter(*box, code);
    EXPECT_FALSE(box->Panel1->Visible()) << code;
    EXPECT_FALSE(box->mePwd->Visible());
    EXPECT_FALSE(box->btCheckPwd->Visible());
  }
  // The setting holds salted digests, never the codes.
  const std::string registry = Registry();
  EXPECT_NE(registry.find("AccessCodes="), std::string::npos);
  for (const char* code : {"QUVRA", "VORNIKSADELP", "QZ"}) EXPECT_EQ(registry.find(code), std::string::npos);
}

TEST_F(AboutBoxTest, AnAdministratorReplacesTheCodesInTheSetting) {
  WriteRegistryValue("Service", "AccessCodes", AccessCodeEntry("Gate7", "00ff"));
  EXPECT_TRUE(AccessCodeAccepted("GATE7"));
  EXPECT_FALSE(AccessCodeAccepted("QUVRA"));
}

// Choosing a value without a description left the registry as it was: the description
// "0" is stored as it is shown. The hardware value itself is only looked at.
TEST_F(AboutBoxTest, ChoosingAValueStoresAMissingDescriptionAndSetWritesTheValue) {
  WriteRegistryValue("Hardware", "DeviceType", "2");
  WriteRegistryValue("Hardware", "YagSubType", "");
  WriteRegistryValue("Hardware", "StepDelay", "NONE");
  WriteRegistryValue("DESC\\CN", "DeviceType", "设备类型");
  WriteRegistryValue("DESC\\CN", "StepDelay", "NONE");
  ActiveDeviceType = kDeviceYag;
  auto box = Box();
  Enter(*box, "QZ");
  ASSERT_EQ(box->ListBox1->Items->Count(), 3);
  EXPECT_EQ(box->ListBox1->Items->Strings(1), "YagSubType");
  auto& registry = win::RegistryStore::Instance();
  const auto description = [&](const char* name) {
    return registry.ReadString("Software\\KVL\\DESC\\CN", name).value_or("<missing>");
  };
  for (int line : {1, 2}) {  // no value, no description; "NONE" for both
    SCOPED_TRACE(line);
    ClickLine(box->ListBox1, line);
    EXPECT_EQ(box->leCurValue->Text(), "0");
    EXPECT_EQ(box->MemInfo->Lines->Count(), 1);
    EXPECT_EQ(box->MemInfo->Lines->Strings(0), "0");
  }
  EXPECT_EQ(description("YagSubType"), "0");
  EXPECT_EQ(description("StepDelay"), "0");
  EXPECT_EQ(*registry.ReadString("Software\\KVL\\Hardware", "YagSubType"), "");
  EXPECT_EQ(*registry.ReadString("Software\\KVL\\Hardware", "StepDelay"), "NONE");
  const std::string before = Registry();
  ClickLine(box->ListBox1, 0);
  EXPECT_EQ(box->leCurValue->Text(), "2");
  EXPECT_EQ(box->MemInfo->Lines->Strings(0), "设备类型");
  EXPECT_EQ(Registry(), before);  // a described value writes nothing

  box->leNewValue->SetText("3");
  box->BitBtn2->Click();
  EXPECT_EQ(*win::RegistryStore::Instance().ReadString("Software\\KVL\\Hardware", "DeviceType"), "3");
  win::RegistryStore::Reset();  // what the file holds, read anew
  EXPECT_EQ(*win::RegistryStore::Instance().ReadString("Software\\KVL\\Hardware", "DeviceType"), "3");
  EXPECT_EQ(box->leCurValue->Text(), "2");
  EXPECT_EQ(ActiveDeviceType, kDeviceYag);  // the next start reads it
}

}  // namespace
}  // namespace markcontrol_test
