/*
 * Builds and drives the main window's data-item tab: a grid of named values written into
 * serial-text objects of the same name, a template list, a shared popup menu, and the serial-port
 * settings kept in INI\SETTINGS.INI. AttachDataItemTab stores the one DataItemTab in a
 * function-static slot, and DataItems reads it from there. Port settings pass from the edit fields
 * through NormalisedSerialSettings into the global SerialSettings and the [COM] section, and then
 * the port is closed and reopened. SetUpPort reads [COM] back at start.
 */
#include "markcontrol/data_items_tab.h"

#include <cstdio>
#include <tuple>
#include <memory>

#include "document/globals.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "document/regeneration.h"
#include "document/variable_content.h"
#include "editing/obj_sel_form.h"
#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"
#include "marking/serial_port.h"
#include "platform/win/winencoding.h"
#include "platform/win/winserial.h"

// These are the settings OpenClick opens with; OpenClick never reads the edit fields, so edited
// values take effect only through SetClick.
SerialLineSettings SerialSettings;

namespace {

std::unique_ptr<DataItemTab>& TabSlot() {
  // The slot is allocated once and never freed, so the tab it holds is not destroyed during static
  // destruction.
  static auto* tab = new std::unique_ptr<DataItemTab>();
  return *tab;
}

AnsiString Formatted(const char* format, int value) {
  char text[96];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

AnsiString SettingsFile() { return ExePath + "INI\\SETTINGS.INI"; }

// The machine's device of each port, from [SerialDevices] ("COM1=/dev/ttyUSB0"); a port
// not named there keeps /dev/ttyS<n-1>.
void MapSerialDevices() {
  TIniFile ini(SettingsFile());
  // COM1 to COM4 are looked up, the same range that NormalisedSerialSettings and SetUpPort keep;
  // an empty value leaves that port's path untouched.
  for (int port = 1; port <= 4; ++port) {
    const AnsiString device = ini.ReadString("SerialDevices", "COM" + IntToStr(port), "");
    if (!device.empty()) win::SetSerialDevicePath(port, device);
  }
}

// The text of a serial object from its prefix, number and suffix, rebuilt in place of its
// old curves. False when the new text gives no curve.
bool RebuildSerialText(CObjectData& object) {
  GenerateCurvesSafely(object, SerialContentText(object));
  object.UpdateBounds();
  return !object.Box.IsEmpty();
}

}  // namespace

// N, O and E are recognised in either case; anything else gives 0, and each caller then picks its
// own fallback.
char ParityLetter(const AnsiString& text) {
  if (text == "N" || text == "n") return 'N';
  if (text == "O" || text == "o") return 'O';
  if (text == "E" || text == "e") return 'E';
  return 0;
}

SerialLineSettings NormalisedSerialSettings(const AnsiString& port, const AnsiString& baud,
                                            const AnsiString& parity, const AnsiString& dataBits,
                                            const AnsiString& stopBits) {
  // Every number is read before anything changes, so a bad one changes nothing.
  SerialLineSettings s;
  s.Port = StrToInt(port);
  s.Baud = StrToInt(baud);
  s.DataBits = StrToInt(dataBits);
  s.StopBits = StrToInt(stopBits);
  // Ports outside 1 to 4 fall back to 1, a negative baud to 1, negative data bits to 8 and
  // negative stop bits to 0; zero baud, data and stop bits pass through unchanged.
  if (s.Port < 1 || s.Port > 4) s.Port = 1;
  if (s.Baud < 0) s.Baud = 1;
  // Only the first character counts, so "even" gives 'E' and an unknown letter gives 'N'.
  const char letter = ParityLetter(parity.substr(0, 1));
  s.Parity = letter ? letter : 'N';
  if (s.DataBits < 0) s.DataBits = 8;
  if (s.StopBits < 0) s.StopBits = 0;
  return s;
}

// Each item updates every serial-text object of its name. An item that matches no object sets ok
// false and stops the pass, so later items are not applied. An empty value switches the object's
// marking off and keeps its old prefix; it counts as a failure only under noEmpty. Without noEmpty
// the result is always true.
bool ApplyDataItems(CLayData& document, const std::vector<DataItem>& items, bool noEmpty) {
  bool ok = true;
  for (const DataItem& item : items) {
    bool matched = false;
    const std::int32_t count = document.ObjectCount;
    for (std::int32_t i = 0; i < count; ++i) {
      CObjectData* object = document.ObjectAt(i);
      if (!object || object->Kind != okSerialText || !win::GbkEqualsNoCase(object->Name, item.Name))
        continue;
      matched = true;
      object->SaveCurrentAttributes();
      // The old box is kept so that its corner can be handed to MoveBy after the curves are
      // rebuilt.
      const DBOX before = object->Box;
      if (Trim(item.Value).empty()) {
        object->Markable = 0;
        if (noEmpty) ok = false;
      } else {
        object->Markable = 1;
        object->SerialPrefix = item.Value;  // the field cuts a longer value at a character
      }
      // Text that yields no curve deletes the object and skips this item's remaining objects, but
      // the item still counts as matched.
      if (!RebuildSerialText(*object)) {
        document.DeleteObject(object->Index);
        break;
      }
      object->ApplyTransform(true, 1, 0, 0, 1, 0, 0);
      object->MoveBy(before.x0, before.y0, true);
    }
    if (!matched) {
      ok = false;
      break;
    }
  }
  return noEmpty ? ok : true;
}

// Every handler created here captures this, so the controls' events call into this DataItemTab.
DataItemTab::DataItemTab(TMainForm& form) : form_(form) {
  using forms::Make;
  using forms::MakeCaptioned;
  TWinControl* page = form.tsDolmera;
  vleItems = Make<TValueListEditor>(&form, page, "vleItems", 4, 4, 250, 150);
  vleItems->TitleCaptions->Clear();
  vleItems->TitleCaptions->Add("项目名");
  vleItems->TitleCaptions->Add("值");
  vleItems->SetHint("使用右键来编辑项目!!!");
  vleItems->SetEnabled(false);
  vleItems->OnDblClick = [this](TObject*) { LinkClick(); };
  // These two buttons get no handlers; the third letter of the name sets the left edge, 4 for
  // spMarkTwo and 64 for spStopTwo.
  for (auto [name, caption, top] : {std::tuple{"spMarkTwo", "标记", 160}, {"spStopTwo", "停止", 160}}) {
    auto* button = MakeCaptioned<TSpeedButton>(&form, page, name, caption,
                                               name[2] == 'M' ? 4 : 64, top, 56, 24);
    (void)button;
  }
  chkSerialMark = MakeCaptioned<TCheckBox>(&form, page, "chkSerialMark", "串口打标/常规打标", 124, 160, 130, 20);
  chkSerialMark->SetChecked(true);
  chkSerialMark->OnClick = [this](TObject*) { SerialMarkClick(); };
  cbTemple = Make<TComboBox>(&form, page, "cbTemple", 4, 188, 250, 22);
  cbTemple->SetStyle(csDropDownList);
  cbTemple->Items->Add("----------");
  cbTemple->SetItemIndex(0);
  pSerialMarkCtrl = Make<TPanel>(&form, page, "pSerialMarkCtrl", 4, 214, 250, 60);
  pSerialMarkCtrl->OnClick = [](TObject*) { SetupSerialMark("DEFAULT"); };
  chkAutoMark = MakeCaptioned<TCheckBox>(&form, pSerialMarkCtrl, "chkAutoMark", "自动打标", 4, 4, 80, 20);
  chkAutoMark->SetChecked(true);
  chkAutoMark->OnClick = [this](TObject*) { AutoMarkClick(); };
  MakeCaptioned<TCheckBox>(&form, pSerialMarkCtrl, "chbMore", "串口设置", 90, 4, 80, 20);
  btApplyOnly = MakeCaptioned<TButton>(&form, pSerialMarkCtrl, "btApplyOnly", "手动更新", 170, 4, 76, 24);
  btApplyOnly->SetEnabled(false);
  btApplyOnly->OnClick = [this](TObject*) { ApplyClick(); };
  chkNoEmpty = MakeCaptioned<TCheckBox>(&form, pSerialMarkCtrl, "chkNoEmpty", "<值>不可以为空", 4, 32, 120, 20);
  chkNoEmpty->SetChecked(true);
  BuildPopupMenu();
  auto* settings = Make<TPanel>(&form, page, "pParaSet", 4, 280, 250, 120);
  settings->SetVisible(false);
  const char* labels[] = {"端口", "波特率", "校验位", "数据位", "停止位"};
  TEdit** edits[] = {&editPort, &editBaud, &editParity, &editDatabit, &editStopbit};
  const char* names[] = {"editPort", "editBaud", "editParity", "editDatabit", "editStopbit"};
  // These default texts match the fallbacks SetUpPort uses when a key is absent.
  const char* texts[] = {"1", "19200", "N", "8", "1"};
  for (int i = 0; i < 5; ++i) {
    forms::MakeLabel(&form, settings, "", labels[i], 4, 4 + i * 18, 50);
    *edits[i] = Make<TEdit>(&form, settings, names[i], 56, 2 + i * 18, 80, 18);
    (*edits[i])->SetText(texts[i]);
  }
  // Each button's handler is a member pointer captured by value, so every lambda calls its own
  // method.
  struct Button { const char* name; const char* caption; void (DataItemTab::*click)(); };
  const Button buttons[] = {{"btSet", "设置参数", &DataItemTab::SetClick},
                            {"btnOpen", "打开串口", &DataItemTab::OpenClick},
                            {"btClose", "关闭串口", &DataItemTab::CloseClick}};
  for (int i = 0; i < 3; ++i) {
    auto* button = MakeCaptioned<TButton>(&form, settings, buttons[i].name, buttons[i].caption,
                                          150, 4 + i * 28, 90, 24);
    button->OnClick = [this, click = buttons[i].click](TObject*) { (this->*click)(); };
  }
  vlComm = Make<TValueListEditor>(&form, page, "vlComm", 4, 404, 250, 110);
  ShowRows(vlComm, {{"旋转角度", "0"}, {"长度(mm)", "5"}, {"间隔(mm)", "1"}, {"步长", "5"}, {"延时(us)", "100"}});
}

// One menu serves both the item grid and the template box. The add lambda attaches a handler only
// when given a member, so the submenu heads and the two list-saving entries get none.
void DataItemTab::BuildPopupMenu() {
  auto* menu = new TPopupMenu(&form_);
  menu->SetName("popmCommon");
  using Click = void (DataItemTab::*)();
  const auto add = [this](TMenuItem* parent, const char* caption, Click click) {
    auto* item = new TMenuItem(&form_);
    item->SetCaption(caption);
    if (click) item->OnClick = [this, click](TObject*) { (this->*click)(); };
    parent->Add(item);
    return item;
  };
  TMenuItem* items = add(menu->Items, "项目操作", nullptr);
  add(items, "新项目", &DataItemTab::NewItemClick);
  add(items, "删除项目", &DataItemTab::DeleteItemClick);
  add(items, "设置关联", &DataItemTab::LinkClick);
  add(items, "重命名", &DataItemTab::RenameItemClick);
  add(items, "默认关联", &DataItemTab::DefaultLinkClick);
  TMenuItem* templates = add(menu->Items, "模板操作", nullptr);
  add(templates, "加入", &DataItemTab::AddTemplateClick);
  add(templates, "删除", &DataItemTab::DeleteTemplateClick);
  add(templates, "重命名", &DataItemTab::RenameTemplateClick);
  add(templates, "保存列表", nullptr);
  add(templates, "保存模板文件", nullptr);
  add(menu->Items, "保存", nullptr)->OnClick = [](TObject*) { SaveItemSettings("DEFAULT"); };
  vleItems->SetPopupMenu(menu);
  cbTemple->SetPopupMenu(menu);
}

int DataItemTab::CurrentItem() const {
  // Grid row 0 holds the titles, so Row() - 1 indexes Strings; a row past the list, or title row
  // 0, gives -1.
  const int row = vleItems->Row() - 1;
  return row < vleItems->Strings->Count() ? row : -1;
}

void ShowRows(TValueListEditor* grid, const std::vector<DataItem>& rows) {
  TStringList lines;
  for (const DataItem& item : rows) lines.Add(item.Name + "=" + item.Value);
  grid->Strings->Assign(lines);
}

std::vector<DataItem> RowsOf(const TValueListEditor* grid) {
  std::vector<DataItem> rows;
  // Rows run from 1 because row 0 is the title row, and column 1 holds the values.
  for (int row = 1; row <= grid->Strings->Count(); ++row)
    rows.push_back({grid->Keys(row), grid->Cells(1, row)});
  return rows;
}

void DataItemTab::ApplyClick() {
  if (!form_.tsDolmera->TabVisible() || !ActiveDocument) return;
  const bool ok = ApplyDataItems(*ActiveDocument, Items(), chkNoEmpty->Checked());
  // The status button, when the form has one, turns lime and enabled on success and red and
  // disabled on failure; the layer box repaints either way.
  if (TSpeedButton* status = form_.Button("btDataStatus")) {
    status->SetCaption(ok ? "数据正确" : "数据错误");
    status->Font->Color = ok ? clLime : clRed;
    status->SetEnabled(ok);
  }
  form_.pboxLayer->Repaint();
}

// Offers the selected objects, or all objects when none is selected, in the object-selection
// dialog, with those already carrying the item's name preselected. On OK, each selected line's
// object takes the item's name.
void DataItemTab::LinkClick() {
  const int row = CurrentItem();
  if (!ActiveDocument || ActiveDocument->ObjectCount <= 0 || row < 0 || vleItems->Keys(row + 1).empty())
    return;
  CLayData& document = *ActiveDocument;
  const AnsiString name = vleItems->Keys(row + 1);
  std::vector<CObjectData*> offered;
  if (document.SelectedCount <= 0) {
    for (std::int32_t i = 0; i < document.ObjectCount; ++i) offered.push_back(document.ObjectAt(i));
  } else {
    for (std::int32_t index : document.SelectedIndexes) offered.push_back(document.ObjectAt(index));
  }
  if (!frmObjSel) Application->CreateForm(frmObjSel);
  TListBox* list = frmObjSel->lstboxCanSelObj;
  list->Items->Clear();
  for (const CObjectData* object : offered)
    if (object) list->Items->Add("对象:" + object->Name + " " + IntToStr(object->Index + 1));
  for (int i = 0; i < list->Items->Count(); ++i)
    if (offered[i] && win::GbkEqualsNoCase(offered[i]->Name, name)) list->SetSelected(i, true);
  const AnsiString lines = IntToStr(list->Items->Count());
  frmObjSel->stxtAllNum->SetCaption(lines);
  frmObjSel->stxtSelectNum->SetCaption(lines);
  if (frmObjSel->ShowModal() != mrOk) return;
  for (int i = 0; i < list->Items->Count(); ++i) {
    if (!list->Selected(i)) continue;
    bool ok = false;
    CObjectData* object = TfrmObjSel::LineObject(list->Items->Strings(i), ok);
    if (!ok) break;  // a name with a blank: the rest of the line is no number
    if (object) object->Name = name;
  }
}

void DataItemTab::NewItemClick() {
  vleItems->Strings->Add(Formatted("项目%d", vleItems->Strings->Count() + 1) + "=默认值");
}

void DataItemTab::DeleteItemClick() {
  const int row = CurrentItem();
  if (row < 0) return;
  // row is a Strings index, one less than the grid row.
  vleItems->Strings->Delete(row);
}

void DataItemTab::RenameItemClick() {
  const int row = CurrentItem();
  if (row < 0) return;
  AnsiString name = vleItems->Keys(row + 1);
  if (!InputQuery("改变项目的名称", "请输入新的项目名称", name)) return;
  // Keys and SetKeys take grid rows, hence row + 1; a cancelled query keeps the old name.
  vleItems->SetKeys(row + 1, name);
}

// Item i names object i in document order; items with blank names and items past the last object
// are skipped.
void DataItemTab::DefaultLinkClick() {
  if (!ActiveDocument || ActiveDocument->ObjectCount < 1) return;
  const std::vector<DataItem> items = Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const AnsiString name = Trim(items[i].Name);
    if (name.empty() || static_cast<std::int32_t>(i + 1) > ActiveDocument->ObjectCount) continue;
    if (CObjectData* object = ActiveDocument->ObjectAt(static_cast<std::int32_t>(i))) object->Name = name;
  }
}

void DataItemTab::AddTemplateClick() {
  // The count includes the placeholder line, so the first template added is 模板1.
  cbTemple->Items->Add(Formatted("模板%d", cbTemple->Items->Count()));
}

void DataItemTab::DeleteTemplateClick() {
  const int index = cbTemple->ItemIndex();
  // Index 0 is the dashed placeholder, which is never deleted or renamed, and nothing happens
  // without a selection.
  if (index <= 0) return;
  cbTemple->Items->Delete(index);
  cbTemple->SetItemIndex(0);
}

void DataItemTab::RenameTemplateClick() {
  const int index = cbTemple->ItemIndex();
  if (index <= 0) return;
  AnsiString name = cbTemple->Items->Strings(index);
  if (!InputQuery("改变模板的名称", "请输入新名称", name)) return;
  cbTemple->Items->SetStrings(index, name);
  cbTemple->SetItemIndex(index);
}

void DataItemTab::AutoMarkClick() {
  // Automatic marking greys and locks the grid and disables the manual update button; manual
  // marking re-enables both.
  const bool automatic = chkAutoMark->Checked();
  btApplyOnly->SetEnabled(!automatic);
  vleItems->SetEnabled(!automatic);
  vleItems->SetColor(automatic ? clGray : clWhite);
}

void DataItemTab::SerialMarkClick() {
  const bool serial = chkSerialMark->Checked();
  vleItems->SetEnabled(serial);
  pSerialMarkCtrl->SetEnabled(serial);
}

// Writes back the values actually in use, so the fields show whatever normalisation changed.
void DataItemTab::EditsFrom(const SerialLineSettings& s) {
  editPort->SetText(IntToStr(s.Port));
  editBaud->SetText(IntToStr(s.Baud));
  editParity->SetText(AnsiString(1, s.Parity));
  editDatabit->SetText(IntToStr(s.DataBits));
  editStopbit->SetText(IntToStr(s.StopBits));
}

// The values go to the fields, to SerialSettings and to [COM]. The port is then closed and
// reopened so the new settings take effect at once; if no port was open, the close only sets its
// not-open prompt.
void DataItemTab::SetClick() {
  const SerialLineSettings s = NormalisedSerialSettings(
      editPort->Text(), editBaud->Text(), editParity->Text(), editDatabit->Text(), editStopbit->Text());
  EditsFrom(s);
  SerialSettings = s;
  TIniFile ini(SettingsFile());
  ini.WriteString("COM", "portnr", IntToStr(s.Port));
  ini.WriteString("COM", "baud", IntToStr(s.Baud));
  ini.WriteString("COM", "parity", AnsiString(1, s.Parity));
  ini.WriteString("COM", "databits", IntToStr(s.DataBits));
  ini.WriteString("COM", "stopbits", IntToStr(s.StopBits));
  CloseClick();
  OpenClick();
}

// Without a port object (the set-up runs only while the tab shows at start) the button
// makes one, so the port can still be opened.
void DataItemTab::OpenClick() {
  if (!form_.CommPort) form_.CommPort = new TSerialPort;
  MapSerialDevices();
  const SerialLineSettings& s = SerialSettings;
  // The port watches received characters and CTS changes. Its thread starts only after a
  // successful open; a failed open only shows a message.
  if (form_.CommPort->Open(form_.Handle(), s.Port, static_cast<DWORD>(s.Baud), s.Parity,
                           s.DataBits, s.StopBits, EV_RXCHAR | EV_CTS, 512)) {
    form_.CommPort->StartThread();
    form_.stPrompt->SetCaption(Formatted("打开串口%d", s.Port));
  } else {
    Application->MessageBox(Formatted("打开串口%d 时出错", s.Port), Application->Title(), MB_OK);
  }
}

void DataItemTab::CloseClick() {
  // With no port object, or a port that is closed, only the prompt changes.
  if (!form_.CommPort || !form_.CommPort->IsOpen()) {
    form_.stPrompt->SetCaption("串口未打开");
    return;
  }
  form_.CommPort->Close();
  form_.stPrompt->SetCaption("串口关闭");
}

// Reads [COM] at start into SerialSettings and the fields, then opens the port. Unlike
// NormalisedSerialSettings, it keeps negative baud, data and stop bits, tests the whole parity
// text, and keeps the earlier parity when that text is not a known letter.
void DataItemTab::SetUpPort() {
  const TIniFile ini(SettingsFile());
  // A key left without text is one the section lacks: it takes its own default, and the
  // others keep theirs.
  const auto read = [&ini](const char* key, const char* fallback) {
    const AnsiString text = ini.ReadString("COM", key, fallback);
    return text.empty() ? AnsiString(fallback) : text;
  };
  const AnsiString port = read("portnr", "1");
  const AnsiString baud = read("baud", "19200");
  const AnsiString parity = read("parity", "N");
  const AnsiString dataBits = read("databits", "8");
  const AnsiString stopBits = read("stopbits", "1");
  SerialLineSettings s = SerialSettings;
  // StrToInt raises on a bad number before SerialSettings or the fields change.
  s.Port = StrToInt(port);
  s.Baud = StrToInt(baud);
  s.DataBits = StrToInt(dataBits);
  s.StopBits = StrToInt(stopBits);
  if (s.Port < 1 || s.Port > 4) s.Port = 1;
  if (const char letter = ParityLetter(parity)) s.Parity = letter;
  EditsFrom(s);
  SerialSettings = s;
  if (!form_.CommPort) form_.CommPort = new TSerialPort;
  OpenClick();
}

// A second call destroys the earlier tab and replaces it.
void AttachDataItemTab(TMainForm& form) { TabSlot() = std::make_unique<DataItemTab>(form); }

// Null until AttachDataItemTab has run.
DataItemTab* DataItems() { return TabSlot().get(); }
