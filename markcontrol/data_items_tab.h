// The data-item tab: named items whose values fill the serial-text objects that carry the
// item's name, a template list, and the serial-port settings of [COM] in
// "INI\SETTINGS.INI" with the open and close buttons.
#pragma once

#include <vector>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_valuelist.h"

class TMainForm;
class CLayData;

// The serial line settings in use.
struct SerialLineSettings {
  int Port = 1;
  int Baud = 19200;
  char Parity = 'N';
  int DataBits = 8;
  int StopBits = 1;
};
extern SerialLineSettings SerialSettings;

// The parity letter a text gives (N, O, E for either case), 0 for any other text.
char ParityLetter(const AnsiString& text);
// The settings the settings button takes from the five edit texts: a port outside 1 to 4
// is 1, a negative baud rate 1, a parity other than N/O/E is N, negative data bits 8,
// negative stop bits 0. EConvertError for a number text that is not an integer.
SerialLineSettings NormalisedSerialSettings(const AnsiString& port, const AnsiString& baud,
                                            const AnsiString& parity, const AnsiString& dataBits,
                                            const AnsiString& stopBits);

struct DataItem {
  AnsiString Name;
  AnsiString Value;
};

// Puts the rows into the grid as its "name=value" lines; the grid keeps its current row
// where it can.
void ShowRows(TValueListEditor* grid, const std::vector<DataItem>& rows);
// The grid's lines as typed (the title row not counted).
std::vector<DataItem> RowsOf(const TValueListEditor* grid);

// Writes the item values into the serial-text objects named like them (letter case aside)
// and rebuilds their text in place; an object whose new text has no curve is deleted. True
// when every item matched an object and, with noEmpty, no value was blank.
bool ApplyDataItems(CLayData& document, const std::vector<DataItem>& items, bool noEmpty);

class DataItemTab {
 public:
  explicit DataItemTab(TMainForm& form);

  // The item rows of the grid, values as typed, and the current one, -1 for none.
  std::vector<DataItem> Items() const { return RowsOf(vleItems); }
  void SetItems(const std::vector<DataItem>& items) { ShowRows(vleItems, items); }
  int CurrentItem() const;

  void ApplyClick();
  void LinkClick();
  void NewItemClick();
  void DeleteItemClick();
  void RenameItemClick();
  void DefaultLinkClick();
  void AddTemplateClick();
  void DeleteTemplateClick();
  void RenameTemplateClick();
  void AutoMarkClick();
  void SerialMarkClick();
  void SetClick();
  void OpenClick();
  void CloseClick();
  // Reads [COM] into the edits and SerialSettings, makes the port and opens it.
  void SetUpPort();

  TValueListEditor* vleItems;
  TCheckBox* chkSerialMark;
  TCheckBox* chkAutoMark;
  TCheckBox* chkNoEmpty;
  TComboBox* cbTemple;
  TPanel* pSerialMarkCtrl;
  TButton* btApplyOnly;
  TEdit* editPort;
  TEdit* editBaud;
  TEdit* editParity;
  TEdit* editDatabit;
  TEdit* editStopbit;
  TValueListEditor* vlComm;

 private:
  void BuildPopupMenu();
  void EditsFrom(const SerialLineSettings& settings);
  TMainForm& form_;
};

// Builds the tab's controls on the window's data-item page.
void AttachDataItemTab(TMainForm& form);
// The tab of the window last given one, or null.
DataItemTab* DataItems();
