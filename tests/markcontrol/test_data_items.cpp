// The data-item tab: item values into the linked serial texts, the link dialog's lines,
// the serial settings as the settings button takes them, and the port buttons.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "document/regeneration.h"
#include "editing/obj_sel_form.h"
#include "markcontrol/data_items_tab.h"
#include "marking/serial_port.h"
#include "platform/win/winserial.h"
#include "tests/markcontrol/device_fixture.h"
#include "tests/support/ui_script.h"

namespace markcontrol_test {
namespace {

class DataItemTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartDevice(kDeviceCo2);
    SerialSettings = SerialLineSettings();
    tab_ = DataItems();
    ASSERT_NE(tab_, nullptr);
    MainForm->tsDolmera->SetTabVisible(true);
  }
  void TearDown() override {
    SerialSettings = SerialLineSettings();
    DeviceTest::TearDown();
  }
  static CObjectData& AddSerial(const char* name, const char* prefix, double x, double y) {
    CObjectData& o = *Doc().ObjectAt(Doc().AddObject(0, 0, 0, nullptr));
    o.Kind = okSerialText;
    o.Name = name;
    o.SerialPrefix = prefix;
    o.SerialNumberText = "1";
    o.TextHeight = 2.0;
    EXPECT_TRUE(GenerateCurvesSafely(o, SerialContentText(o)));
    o.MoveBy(x, y, true);
    return o;
  }
  TSpeedButton* Status() { return MainForm->Button("btDataStatus"); }
  // A pseudo-terminal named as the device of COM2 in [SerialDevices]; its master end, -1
  // when none can be made.
  static int PseudoTerminalAsCom2() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    TIniFile(ExePath + "INI\\SETTINGS.INI").WriteString("SerialDevices", "COM2", ptsname(master));
    return master;
  }
  DataItemTab* tab_ = nullptr;
};

TEST(SerialSettingsNormalising, TakesWhatTheButtonTakes) {
  struct Case { const char *port, *baud, *parity, *data, *stop; int p, b; char par; int d, s; };
  const Case cases[] = {{"7", "9600", "x", "8", "1", 1, 9600, 'N', 8, 1},
                        {"0", "-5", "e", "-1", "-3", 1, 1, 'E', 8, 0},
                        {"4", "115200", "odd", "7", "2", 4, 115200, 'O', 7, 2},
                        {"2", "19200", "", "8", "1", 2, 19200, 'N', 8, 1}};
  for (const Case& c : cases) {
    const SerialLineSettings s = NormalisedSerialSettings(c.port, c.baud, c.parity, c.data, c.stop);
    EXPECT_EQ(s.Port, c.p) << c.port;
    EXPECT_EQ(s.Baud, c.b) << c.baud;
    EXPECT_EQ(s.Parity, c.par) << c.parity;
    EXPECT_EQ(s.DataBits, c.d);
    EXPECT_EQ(s.StopBits, c.s);
  }
  EXPECT_THROW(NormalisedSerialSettings("1", "fast", "N", "8", "1"), EConvertError);
}

// A bad number writes nothing; good settings go to [COM] normalised, and the port buttons
// report a device that is missing or a port that is not open.
TEST_F(DataItemTest, SettingsButtonWritesComAndReopens) {
  testsupport::UiScript script;
  tab_->editPort->SetText("7");
  tab_->editBaud->SetText("fast");
  EXPECT_THROW(tab_->SetClick(), EConvertError);
  EXPECT_FALSE(FileExists(ExePath + "INI\\SETTINGS.INI"));
  EXPECT_EQ(tab_->editPort->Text(), "7");
  tab_->editBaud->SetText("9600");
  tab_->editParity->SetText("x");
  win::SetSerialDevicePath(1, "/nonexistent/tty");
  script.ExpectMessageBox(Application->Title(), "打开串口1 时出错", IDOK);
  tab_->SetClick();
  EXPECT_EQ(tab_->editPort->Text(), "1");
  EXPECT_EQ(tab_->editParity->Text(), "N");
  EXPECT_EQ(SerialSettings.Baud, 9600);
  TIniFile ini(ExePath + "INI\\SETTINGS.INI");
  EXPECT_EQ(ini.ReadString("COM", "portnr", ""), "1");
  EXPECT_EQ(ini.ReadString("COM", "baud", ""), "9600");
  EXPECT_EQ(ini.ReadString("COM", "parity", ""), "N");
  EXPECT_EQ(MainForm->stPrompt->Caption(), "串口未打开") << "closing with no open port";
  tab_->CloseClick();
  EXPECT_EQ(MainForm->stPrompt->Caption(), "串口未打开");
  win::SetSerialDevicePath(1, "/dev/ttyS0");
}

// The device of a port comes from [SerialDevices]; the open port is closed by its button
// and by the shutdown.
TEST_F(DataItemTest, OpensTheNamedDeviceAndShutdownClosesIt) {
  const int master = PseudoTerminalAsCom2();
  ASSERT_GE(master, 0);
  tab_->editPort->SetText("2");
  tab_->SetClick();
  EXPECT_EQ(MainForm->stPrompt->Caption(), "打开串口2");
  ASSERT_NE(MainForm->CommPort, nullptr);
  EXPECT_TRUE(MainForm->CommPort->Running());
  tab_->CloseClick();
  EXPECT_EQ(MainForm->stPrompt->Caption(), "串口关闭");
  EXPECT_FALSE(MainForm->CommPort->IsOpen());
  tab_->OpenClick();
  EXPECT_TRUE(MainForm->CommPort->IsOpen());
  bool canClose = false;
  MainForm->FormCloseQuery(MainForm, canClose);
  EXPECT_TRUE(canClose);
  EXPECT_EQ(MainForm->CommPort, nullptr);
  close(master);
  win::SetSerialDevicePath(2, "/dev/ttyS1");
}

// A refused rate gave the port's box naming "SetCommState()" and then the tab's second box
// "打开串口2 时出错": the one box names the step, and the port opens with its old settings.
TEST_F(DataItemTest, RefusedRateShowsOneSerialBox) {
  const int master = PseudoTerminalAsCom2();
  ASSERT_GE(master, 0);
  tab_->editPort->SetText("2");
  tab_->editBaud->SetText("12345");
  {
    testsupport::UiScript script;
    script.Expect(vcl::UiKind::MessageBox, "串口错误", vcl::UiScript::kAny,
                  [](vcl::UiRequest& r) {
                    EXPECT_NE(r.text.find("SetCommState()"), AnsiString::npos) << r.text;
                    return IDOK;
                  });
    tab_->SetClick();
  }
  EXPECT_EQ(MainForm->stPrompt->Caption(), "打开串口2");
  tab_->CloseClick();
  close(master);
  win::SetSerialDevicePath(2, "/dev/ttyS1");
}

// The start-up's set-up reads [COM]: a port outside 1 to 4 is 1, a parity it does not know
// leaves the value as it was, an empty key is its default, a number that is not one stops
// it with the conversion error.
TEST_F(DataItemTest, SetUpReadsComAndOpens) {
  TIniFile ini(ExePath + "INI\\SETTINGS.INI");
  ini.WriteString("COM", "portnr", "9");
  ini.WriteString("COM", "parity", "q");
  ini.WriteString("COM", "baud", "4800");
  win::SetSerialDevicePath(1, "/nonexistent/tty");
  testsupport::UiScript script;
  script.ExpectMessageBox(Application->Title(), "打开串口1 时出错", IDOK);
  tab_->SetUpPort();
  EXPECT_EQ(tab_->editPort->Text(), "1");
  EXPECT_EQ(tab_->editBaud->Text(), "4800");
  EXPECT_EQ(SerialSettings.Parity, 'N');
  EXPECT_NE(MainForm->CommPort, nullptr);
  // A key left without text stopped the set-up with the conversion error: it takes its own
  // default, like a key the section lacks, and the others keep theirs.
  ini.WriteString("COM", "baud", "");
  ini.WriteString("COM", "stopbits", "2");
  script.ExpectMessageBox(Application->Title(), "打开串口1 时出错", IDOK);
  tab_->SetUpPort();
  EXPECT_EQ(tab_->editBaud->Text(), "19200");
  EXPECT_EQ(tab_->editStopbit->Text(), "2");
  EXPECT_EQ(tab_->editPort->Text(), "1");
  ini.WriteString("COM", "parity", "o");
  ini.WriteString("COM", "databits", "eight");
  EXPECT_THROW(tab_->SetUpPort(), EConvertError);
  EXPECT_EQ(SerialSettings.Parity, 'N') << "nothing taken from a broken section";
  win::SetSerialDevicePath(1, "/dev/ttyS0");
}

TEST_F(DataItemTest, ApplyFillsLinkedSerialTextsAndReportsTheStatus) {
  CObjectData& first = AddSerial("Lot", "A", 10000, 20000);
  CObjectData& second = AddSerial("lot", "B", 30000, 20000);
  AddSerial("Other", "C", 50000, 20000);
  const DBOX before = first.Box;
  tab_->SetItems({{"LOT", "A"}});
  tab_->chkAutoMark->SetChecked(false);
  tab_->AutoMarkClick();  // the grid takes typing only then
  ASSERT_TRUE(testsupport::TypeGridValue(tab_->vleItems, 1, "WIDER TEXT"));
  tab_->ApplyClick();
  EXPECT_EQ(first.SerialPrefix.str(), "WIDER TEXT");
  EXPECT_EQ(second.SerialPrefix.str(), "WIDER TEXT");
  EXPECT_EQ(Doc().ObjectAt(2)->SerialPrefix.str(), "C");
  EXPECT_NEAR(first.Box.x0, before.x0, 1e-6);
  EXPECT_NEAR(first.Box.y0, before.y0, 1e-6);
  EXPECT_GT(first.Box.x1 - first.Box.x0, before.x1 - before.x0);
  EXPECT_EQ(Status()->Caption(), "数据正确");
  EXPECT_TRUE(Status()->Enabled());

  // A long value is cut on a character boundary; a blank one makes the objects not
  // markable and, with "<值>不可以为空", the data wrong.
  struct Case { std::vector<DataItem> items; bool noEmpty; const char* status; };
  const Case cases[] = {{{{"lot", "   "}}, true, "数据错误"},
                        {{{"lot", "   "}}, false, "数据正确"},
                        {{{"lot", "X"}, {"missing", "Y"}}, true, "数据错误"}};
  for (const Case& c : cases) {
    tab_->SetItems(c.items);
    tab_->chkNoEmpty->SetChecked(c.noEmpty);
    tab_->ApplyClick();
    EXPECT_EQ(Status()->Caption(), c.status);
    EXPECT_EQ(Status()->Enabled(), AnsiString(c.status) == "数据正确");
    EXPECT_EQ(first.Markable, c.items[0].Value == "X");
  }
  tab_->SetItems({{"lot", std::string(58, 'x') + "错误"}});
  tab_->chkNoEmpty->SetChecked(true);
  tab_->ApplyClick();
  EXPECT_EQ(first.SerialPrefix.str(), std::string(58, 'x'));
}

TEST_F(DataItemTest, AnEmptyTextDeletesTheObjectAndNothingAppliesWhileHidden) {
  CObjectData& only = AddSerial("Lot", "A", 10000, 20000);
  only.SerialNumberText = "";
  only.SerialPrefix = "";  // a blank value keeps the prefix: the text is empty
  tab_->SetItems({{"lot", ""}});
  tab_->chkNoEmpty->SetChecked(false);
  MainForm->tsDolmera->SetTabVisible(false);
  tab_->ApplyClick();
  EXPECT_EQ(Doc().ObjectCount, 1);
  MainForm->tsDolmera->SetTabVisible(true);
  tab_->ApplyClick();
  EXPECT_EQ(Doc().ObjectCount, 0);
}

TEST_F(DataItemTest, LinkNamesTheChosenObjectsAndItemsEditInPlace) {
  AddSerial("Lot", "A", 10000, 20000);
  AddSerial("a b", "B", 30000, 20000);
  AddSerial("Third", "C", 50000, 20000);
  tab_->NewItemClick();
  tab_->NewItemClick();
  ASSERT_EQ(tab_->Items().size(), 2u);
  EXPECT_EQ(tab_->Items()[1].Name, "项目2");
  EXPECT_EQ(tab_->Items()[1].Value, "默认值");
  tab_->vleItems->SetRow(1);
  tab_->vleItems->SetKeys(1, "lot");
  testsupport::UiScript script;
  std::vector<AnsiString> lines;
  std::vector<bool> preselected;
  script.ExpectModal(frmObjSel ? frmObjSel->Caption() : AnsiString(vcl::UiScript::kAny),
                     [&](vcl::UiRequest&) {
                       TListBox* list = frmObjSel->lstboxCanSelObj;
                       for (int i = 0; i < list->Items->Count(); ++i) {
                         lines.push_back(list->Items->Strings(i));
                         preselected.push_back(list->Selected(i));
                       }
                       list->SetSelected(2, true);
                       return mrOk;
                     });
  tab_->LinkClick();
  EXPECT_EQ(lines, (std::vector<AnsiString>{"对象:Lot 1", "对象:a b 2", "对象:Third 3"}));
  EXPECT_EQ(preselected, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(Doc().ObjectAt(2)->Name, "lot");
  EXPECT_EQ(Doc().ObjectAt(1)->Name, "a b");

  tab_->vleItems->SetRow(2);
  tab_->DeleteItemClick();
  ASSERT_EQ(tab_->Items().size(), 1u);
  tab_->vleItems->SetKeys(1, "  first ");
  tab_->DefaultLinkClick();
  EXPECT_EQ(Doc().ObjectAt(0)->Name, "first");
  tab_->AddTemplateClick();
  EXPECT_EQ(tab_->cbTemple->Items->Strings(1), "模板1");
  tab_->cbTemple->SetItemIndex(0);
  tab_->DeleteTemplateClick();
  EXPECT_EQ(tab_->cbTemple->Items->Count(), 2) << "the first item stays";
  tab_->chkAutoMark->SetChecked(false);
  tab_->AutoMarkClick();
  EXPECT_TRUE(tab_->btApplyOnly->Enabled());
  EXPECT_EQ(tab_->vleItems->Color(), clWhite);
}

}  // namespace
}  // namespace markcontrol_test
