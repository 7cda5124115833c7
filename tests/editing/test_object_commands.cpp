// The insert and edit commands of the text-like objects, worked through the object dialog
// as the operator does it: the settings each kind takes, placement in the field centre,
// Cancel, refused input, the item file, the edit of a scaled text, a change of symbology
// and the other selected objects that follow the edited one.
#include <cmath>
#include <filesystem>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "document/field_size.h"
#include "marking/system_parameters.h"

#include "tests/editing/objects_fixture.h"
#include "tests/support/program_folder.h"
#include "platform/gdi/wingdi.h"
#include "tests/textgeom/font_writers.h"

namespace editing_test {
namespace {

// Sets the text of a named dialog control whether it is an edit, combo box or memo. Any other
// control type fails the test with the control's name.
void Set(TfrmObjects& form, const char* control, const AnsiString& text) {
  TComponent* c = form.Control(control);
  if (auto* edit = dynamic_cast<TEdit*>(c)) return edit->SetText(text);
  if (auto* combo = dynamic_cast<TComboBox*>(c)) return combo->SetText(text);
  if (auto* memo = dynamic_cast<TMemo*>(c)) return memo->SetText(text);
  FAIL() << control;
}

// Returns the most recently added object of the active document.
CObjectData* Last() { return ActiveDocument->ObjectAt(ActiveDocument->ObjectCount - 1); }

// Turns each setting into "name=value", so a failed comparison prints which field differed.
std::vector<std::string> Fields(std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::vector<std::string> out;
  for (const auto& [name, value] : fields) out.push_back(std::string(name) + "=" + value);
  return out;
}
std::string D(double v) { return FloatToStr(v); }
std::string I(std::int64_t v) { return std::to_string(v); }

// The move comes from truncated edges and integer halves. (1000 + 5000) / 2 = 3000, and 55000 −
// 3000 = 52000. (2000 + 3000) / 2 = 2500 gives 52500.
TEST(ObjectPlacement, GeneratedBoxCentreGoesToTheFieldCentre) {
  const DPOINT move = MoveToFieldCentre(DBOX{1000.7, 2000.2, 5000.9, 3000.8}, 110000, 110000);
  EXPECT_EQ(move.x, 52000);
  EXPECT_EQ(move.y, 52500);
  // −3.5 truncates to −3, and (−3 + 0) / 2 is −1 in integer division, so x = 5 + 1 = 6. −1.9
  // truncates to −1, and −1 / 2 is 0, so y = 5.
  const DPOINT negative = MoveToFieldCentre(DBOX{-3.5, -1.9, 0, 0}, 11, 11);
  EXPECT_EQ(negative.x, 5 - (-3) / 2);  // halves round towards zero
  EXPECT_EQ(negative.y, 5);
}

// One insert command, named by its menu item. `fill` runs inside the dialog before OK. `settings`
// reads the stored object back as "name=value" strings, for comparison with `expected`.
struct InsertCase {
  const char* item;
  std::function<void(TfrmObjects&)> fill;
  std::function<std::vector<std::string>(const CObjectData&)> settings;
  std::vector<std::string> expected;
};

// The layer colours are set first. The text case then shows its pen colour taken from the table:
// layer 2 gives 65280, which is 0x00FF00.
TEST_F(ObjectsTest, EachInsertCommandStoresTheDialogsSettings) {
  LayerColors[2] = 0x00FF00;
  LayerColors[3] = 0x123456;
  const InsertCase cases[] = {
      {"mnuEditText",
       [](TfrmObjects& f) {
         f.SelectFont("DejaVu Sans");
         Set(f, "memoTxt", "AB\r\nC");
         Set(f, "FontSize", "4");
         Set(f, "FontCol", "0.5");
         Set(f, "FontRow", "2");
         Set(f, "FontFillSpace", "0.1");
         Set(f, "FontFillArg", "45");
         Set(f, "cbLayerNo", "2");
         Set(f, "RepNum", "3");
       },
       [](const CObjectData& o) {
         return Fields({{"Kind", I(o.Kind)}, {"Text", o.Text.str()}, {"FontName", o.FontName},
                           {"TextHeight", D(o.TextHeight)}, {"CharSpacing", D(o.CharSpacing)},
                           {"LineSpacing", D(o.LineSpacing)}, {"Fill1", D(o.Fill1Spacing) + "/" + D(o.Fill1Angle)},
                           {"Pen", I(o.PenIndex) + "/" + I(o.PenColor)}, {"EveryN", I(o.SerialEveryN)},
                           {"CvMoreColSpace", I(o.CvMoreColSpace)}, {"CvAngle", D(o.CvAngle)}});
       },
       {"Kind=1", "Text=AB\r\nC", "FontName=DejaVu Sans", "TextHeight=4", "CharSpacing=0.5",
        "LineSpacing=2", "Fill1=0.1/45", "Pen=2/65280", "EveryN=3", "CvMoreColSpace=100",
        "CvAngle=100"}},
      {"mmuAuto",
       [](TfrmObjects& f) {
         EXPECT_TRUE(f.text_inc->Checked());
         EXPECT_TRUE(f.reticle_start_rotat->Visible());
         Set(f, "FirstChar", "SN");
         Set(f, "StartNum", "42");
         Set(f, "EndChar", "-X");
         Set(f, "IncDig", "-2");
         Set(f, "SigNum", "5");
         Set(f, "reticle_start_rotat", "12.5");
       },
       [](const CObjectData& o) {
         return Fields({{"Kind", I(o.Kind)}, {"Serial", o.SerialPrefix.str() + "|" + o.SerialNumberText.str() + "|" + o.SerialSuffix.str()},
                           {"Inc", I(o.SerialIncrement)}, {"Width", I(o.SerialWidth)}, {"Pad", I(o.SerialPadChar)},
                           {"Source", I(o.SerialSource)}, {"StartAngle", D(o.GradStartAngle)},
                           {"LineSpacing", D(o.LineSpacing)}});
       },
       {"Kind=2", "Serial=SN|42|-X", "Inc=-2", "Width=5", "Pad=48", "Source=1", "StartAngle=12.5",
        "LineSpacing=0"}},
      {"mmuDateTime",
       [](TfrmObjects& f) {
         f.DateTimeStyle->SetItemIndex(8);
         Set(f, "FontRow", "2");
       },
       [](const CObjectData& o) {
         return Fields({{"Kind", I(o.Kind)}, {"DateFormat", I(o.DateFormat)}, {"LineSpacing", D(o.LineSpacing)}});
       },
       {"Kind=3", "DateFormat=8", "LineSpacing=0"}},
      {"mmuBarcode",
       [](TfrmObjects& f) {
         EXPECT_FALSE(f.text_inc->Visible());
         f.BarStyle->SetItemIndex(1);
         Set(f, "FirstChar", "AB");
         Set(f, "StartNum", "123");
         Set(f, "BarWidth", "0.5");
         Set(f, "BarHeight", "1.5");
         Set(f, "BarCol", "4");
         Set(f, "BarAdjX", "-0.1");
         Set(f, "FontCol", "1.5");
         f.cbFXDB->SetItemIndex(2);
       },
       [](const CObjectData& o) {
         return Fields({{"Kind", I(o.Kind)}, {"Type", I(o.BarcodeType)}, {"Module", D(o.ModuleWidth) + "x" + D(o.BarHeight)},
                           {"Columns", I(o.BarcodeColumns)}, {"InsetX", D(o.FillInset)}, {"TextMode", I(o.BarcodeTextMode)},
                           {"CharSpacing", D(o.CharSpacing)}, {"Serial", o.SerialPrefix.str() + o.SerialNumberText.str()}});
       },
       {"Kind=5", "Type=0", "Module=0.5x1.5", "Columns=4", "InsetX=-0.1", "TextMode=2",
        "CharSpacing=0", "Serial=AB123"}},
      {"mnuArcBrand",
       [](TfrmObjects& f) {
         Set(f, "FirstChar", "ARC");
         Set(f, "ArcBranRadius", "15");
         Set(f, "BeginAngle", "10");
         Set(f, "EndAngle", "170");
         Set(f, "single_rotat", "5");
         Set(f, "RepNum", "4");
         f.EqualSpace->SetChecked(false);
       },
       [](const CObjectData& o) {
         return Fields({{"Kind", I(o.Kind)}, {"Text", o.Text.str()}, {"Arc", D(o.ArcRadius) + "/" + D(o.ArcStartAngle) + "/" + D(o.ArcEndAngle) + "/" + D(o.ArcCharRotation)},
                           {"Even", I(o.ArcEvenSpacing)}, {"EveryN", I(o.SerialEveryN)}});
       },
       {"Kind=7", "Text=ARC", "Arc=15/10/170/5", "Even=0", "EveryN=0"}},
      {"N35",
       [](TfrmObjects& f) {
         Set(f, "cbLayerNo", "3");
         Set(f, "linecount", "20");
         Set(f, "reticleRadius", "25");
         Set(f, "m_data_model", "7");
         Set(f, "cbFontRotate", "900");
         f.reticle_fx->SetChecked(true);
       },
       [](const CObjectData& o) {
         return Fields({{"Kind", I(o.Kind)}, {"Pen", I(o.PenIndex) + "/" + I(o.PenColor)}, {"Ticks", I(o.GradTickCount)},
                           {"Radius", D(o.GradRadius)}, {"Modulus", I(o.GradModulus)}, {"Escapement", I(o.FontEscapement)},
                           {"Reversed", I(o.GradReversed)}, {"LongEvery", I(o.GradLongEvery)}});
       },
       {"Kind=10", "Pen=3/255", "Ticks=20", "Radius=25", "Modulus=7", "Escapement=900",
        "Reversed=1", "LongEvery=10"}},
  };
  // One ui script per command, closed before the next, so each command's dialog expectations are
  // used up within its own iteration.
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.item);
    const std::int32_t before = Doc().ObjectCount;
    {
      testsupport::UiScript ui;
      ExpectDialogOk(ui, c.fill);
      MainForm->MenuItem(c.item)->Click();
    }
    ASSERT_EQ(Doc().ObjectCount, before + 1);
    const CObjectData& o = *Last();
    EXPECT_EQ(c.settings(o), c.expected);
    EXPECT_GT(o.SegmentCount, 0);
    EXPECT_TRUE(o.Selected);
    // The move is whole micrometres from truncated edges; an edge that lay left of or above
    // the origin before the move was truncated the other way: up to 2 micrometres off.
    EXPECT_NEAR((std::trunc(o.Box.x0) + std::trunc(o.Box.x1)) / 2, FieldWidthUm / 2, 2);
    EXPECT_NEAR((std::trunc(o.Box.y0) + std::trunc(o.Box.y1)) / 2, FieldHeightUm / 2, 2);
    // The box recorded at creation is the centred one, not the box before the move.
    EXPECT_EQ(o.CreationBox().x0, o.Box.x0);
  }
  // Each joined the selection, which spans them all.
  EXPECT_EQ(Doc().SelectedCount, 6);
  // The main form keeps the selection box in pixels: the document's micrometre box divided by
  // ViewScale.
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[0], Doc().SelectionBox.x0 / ViewScale);
  EXPECT_TRUE(Doc().CanUndo());
  EXPECT_TRUE(MainForm->Button("spbnUndo")->Enabled());
}

// Values typed into the dialog before Cancel must not reach the document. Nothing is added, no
// undo step is recorded, the modified flag stays 0 and the undo button stays disabled.
TEST_F(ObjectsTest, CancelLeavesDocumentUndoAndModifiedFlagAlone) {
  for (const char* item : {"mnuEditText", "mmuAuto", "mmuDateTime", "mmuBarcode", "mnuArcBrand", "N35"}) {
    SCOPED_TRACE(item);
    testsupport::UiScript ui;
    ui.ExpectModal("对象窗口", [](vcl::UiRequest& r) {
      auto& form = dynamic_cast<TfrmObjects&>(*r.component);
      Set(form, "FontSize", "7");
      Set(form, "memoTxt", "typed");
      form.CancelBtn->Click();
      return form.ModalResult();
    });
    MainForm->MenuItem(item)->Click();
  }
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_EQ(Doc().Modified, 0);
  EXPECT_FALSE(MainForm->Button("spbnUndo")->Enabled());
}

// The two kinds of refusal leave the command differently. A pen out of range ends in a message box
// inside Click. A field that is not a number throws EConvertError out of Click.
TEST_F(ObjectsTest, RefusedInputChangesNothing) {
  struct Case {
    const char* control;
    const char* text;
    const char* message;
  };
  // A pen outside 0 to 6 gets the dialogs' own error; a field that holds no number stops
  // the command with the conversion error, which the application's exception box shows.
  const Case cases[] = {
      {"cbLayerNo", "7", "Input a invalidate nember! Correct it please."},
      {"cbLayerNo", "-1", "Input a invalidate nember! Correct it please."},
      {"FontSize", "abc", "'abc' is not a valid floating point value"},
      {"RepNum", "", "'' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + "=" + c.text);
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [&c](TfrmObjects& f) {
      Set(f, "memoTxt", "A");
      Set(f, c.control, c.text);
    });
    if (AnsiString(c.control) == "cbLayerNo") {
      ui.ExpectMessageBox("Error warning", c.message, IDOK);
      MainForm->MenuItem("mnuEditText")->Click();
    } else {
      // The inner handler checks the message and then rethrows, so EXPECT_THROW still sees the
      // exception type.
      EXPECT_THROW(
          {
            try {
              MainForm->MenuItem("mnuEditText")->Click();
            } catch (const EConvertError& e) {
              EXPECT_STREQ(e.what(), c.message);
              throw;
            }
          },
          EConvertError);
    }
  }
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_FALSE(Doc().CanUndo());
  EXPECT_EQ(Doc().Modified, 0);
}

// OK on an empty text takes the undo snapshot before the empty object is deleted. The document
// ends empty, yet an undo step exists.
TEST_F(ObjectsTest, EmptyTextIsDeletedAgainAfterTheSnapshot) {
  testsupport::UiScript ui;
  ExpectDialogOk(ui, [](TfrmObjects&) {});
  MainForm->MenuItem("mnuEditText")->Click();
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_TRUE(Doc().CanUndo());
}

// A text whose face lacks some of its characters showed the rest without a word, and one
// whose face lacks them all vanished. Insert (and edit, through the same build) names them.
TEST_F(ObjectsTest, FaceLackingCharactersOfTheTextIsTold) {
  // A face missing only some characters gives a warning and still places the rest. A face missing
  // all of them gives an error and places nothing. One script is reused, with Finish after each
  // command so that each message is checked where it belongs.
  const char* const note = "字体 DejaVu Sans 缺少字符：中文";
  const auto insert = [](const char* text) {
    return [text](TfrmObjects& f) {
      f.SelectFont("DejaVu Sans");
      Set(f, "memoTxt", text);
    };
  };
  testsupport::UiScript ui;
  ExpectDialogOk(ui, insert("中文AB"));
  ui.ExpectMessageBox("警告", note, IDOK);
  MainForm->MenuItem("mnuEditText")->Click();
  ui.Finish();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_GT(Last()->SegmentCount, 0);

  ExpectDialogOk(ui, insert("中文"));
  ui.ExpectMessageBox("错误", note, IDOK);
  MainForm->MenuItem("mnuEditText")->Click();
  ui.Finish();
  EXPECT_EQ(Doc().ObjectCount, 1);  // nothing to place

  ExpectDialogOk(ui, insert("AB"));  // a face that holds them all says nothing
  MainForm->MenuItem("mnuEditText")->Click();
  EXPECT_EQ(Doc().ObjectCount, 2);
}

// The text is "a" followed by 60 two-byte characters, 121 bytes. The stored text keeps 99 bytes,
// so the cut falls between whole characters, and a message box says so.
TEST_F(ObjectsTest, LongGbkTextIsCutOnACharacterBoundaryAndTheUserTold) {
  AnsiString text = "a";
  for (int i = 0; i < 60; ++i) text += "刻";
  testsupport::UiScript ui;
  ExpectDialogOk(ui, [&text](TfrmObjects& f) {
    f.SelectFont("WenQuanYi Zen Hei");  // a face that has the characters
    Set(f, "memoTxt", text);
  });
  ui.ExpectMessageBox("警告", "文本超出对象的容量，已在整字处截断。", IDOK);
  MainForm->MenuItem("mnuEditText")->Click();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Last()->Text.str(), text.substr(0, 99));  // "a" and 49 whole characters
}

// The question offers only OK and its answer changes nothing: the number keeps its length.
TEST_F(ObjectsTest, ANumberLongerThanItsWidthAsksAndKeepsItsLength) {
  testsupport::UiScript ui;
  ExpectDialogOk(ui, [](TfrmObjects& f) {
    Set(f, "StartNum", "12345");
    Set(f, "SigNum", "2");
  });
  ui.Expect(vcl::UiKind::MessageBox, "警告", "自动增量已经超越了定义的长度范围,要继续码?",
            [](vcl::UiRequest& request) {
              EXPECT_EQ(request.flags, static_cast<UINT>(MB_OK | MB_ICONQUESTION));
              return IDOK;
            });
  MainForm->MenuItem("mmuAuto")->Click();
  ui.Finish();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Last()->SerialNumberText.str(), "12345");
  EXPECT_GT(Last()->SegmentCount, 0);
}

// Regression: a Data Matrix with its content left empty said "错误" with the kit's internal
// text. No content is no symbol: no curves, no object and no box.
TEST_F(ObjectsTest, AnEmptyDataMatrixAddsNothingAndSaysNothing) {
  // The Data Matrix library is linked into the program folder from the build folder when absent,
  // so the symbol with content can be built.
  const std::filesystem::path kit = testsupport::ProgramFolder() + "dmbcd.so";
  if (!std::filesystem::exists(kit))
    std::filesystem::create_symlink(testsupport::BuildBinFolder() + "/dmbcd.so", kit);
  // Empty content comes first, then "AB". Only the second adds an object, and the empty one raises
  // no message box.
  for (const char* content : {"", "AB"}) {
    SCOPED_TRACE(content);
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [content](TfrmObjects& f) {
      f.BarStyle->SetItemIndex(0);
      Set(f, "FirstChar", content);
      Set(f, "StartNum", "");
    });
    MainForm->MenuItem("mmuBarcode")->Click();
  }
  ASSERT_EQ(Doc().ObjectCount, 1);  // the symbol with content
  EXPECT_EQ(Last()->Kind, okDataMatrix);
  EXPECT_GT(Last()->SegmentCount, 0);
}

// The script is a member, so each test queues the dialog, clicks the menu item and then calls
// Finish on the same script.
class ItemFileTest : public ObjectsTest {
 protected:
  // Unchecking text_inc puts the serial into file mode. The object then shows the item at
  // text_start + text_count from the file.
  void InsertFileItem(const AnsiString& path, int start, int current) {
    ExpectDialogOk(ui, [=](TfrmObjects& f) {
      f.text_inc->SetChecked(false);
      Set(f, "FirstChar", "<");
      Set(f, "EndChar", ">");
      Set(f, "text_path", path);
      Set(f, "text_start", IntToStr(start));
      Set(f, "text_count", IntToStr(current));
    });
  }
  AnsiString Items(const char* content) {
    const std::string path = Folder() + "/items.txt";
    std::ofstream(path) << content;
    return path;
  }
  testsupport::UiScript ui;
};

TEST_F(ItemFileTest, FileModeShowsItemStartPlusCurrent) {
  // Items are split at blanks and line ends alike: 2 + 3 = 5 picks "i5", which stands on the
  // second line.
  InsertFileItem(Items("i0 i1 i2\ni3 i4 i5 i6"), 2, 3);
  MainForm->MenuItem("mmuAuto")->Click();
  ui.Finish();
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Last()->CounterMode(), 0);
  EXPECT_EQ(Last()->ItemText(), "i5");
  EXPECT_GT(Last()->SegmentCount, 0);
}

// Item 1 + 5 = 6 lies past the two items in the file. The user is told the file has ended, and the
// object is still added.
TEST_F(ItemFileTest, AFileThatEndsFirstSaysSoAndStillInserts) {
  InsertFileItem(Items("i0 i1"), 1, 5);
  ui.ExpectMessageBox("错误", "文件读完", IDOK);
  MainForm->MenuItem("mmuAuto")->Click();
  ui.Finish();
  EXPECT_EQ(Doc().ObjectCount, 1);
}

// A path with no file adds no object and no undo step.
TEST_F(ItemFileTest, AMissingFileSaysSoAndAddsNothing) {
  InsertFileItem(Folder() + "/none.txt", 0, 0);
  ui.ExpectMessageBox("错误", "没有相对应文件，或空文件", IDOK);
  MainForm->MenuItem("mmuAuto")->Click();
  ui.Finish();
  EXPECT_EQ(Doc().ObjectCount, 0);
  EXPECT_FALSE(Doc().CanUndo());
}

// ---- Edit -----------------------------------------------------------------------------------

class EditTest : public ObjectsTest {
 protected:
  CObjectData* InsertText(const char* text, double height = 5) {
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [=](TfrmObjects& f) {
      f.SelectFont("DejaVu Sans");
      Set(f, "memoTxt", text);
      Set(f, "FontSize", FloatToStr(height));
    });
    MainForm->MenuItem("mnuEditText")->Click();
    return Last();
  }
  CObjectData* InsertBarcode(int style) {
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [=](TfrmObjects& f) {
      f.BarStyle->SetItemIndex(style);
      if (style == 2) f.BarMode->SetItemIndex(3);  // code 39 takes letters
      Set(f, "FirstChar", "AB");
      Set(f, "StartNum", "123");
      Set(f, "BarWidth", "0.5");
      Set(f, "BarHeight", "0.5");
    });
    MainForm->MenuItem("mmuBarcode")->Click();
    return Last();
  }
  // Clears the whole selection before selecting the given indexes, so that earlier inserts, each
  // selected when created, do not stay selected.
  static void SelectOnly(std::initializer_list<int> indexes) {
    DeselectObjects(Doc());
    Select(indexes);
  }
  // Opens the object dialog through the popup's edit item, which edits the selected objects.
  static void Edit(std::function<void(TfrmObjects&)> fill) {
    testsupport::UiScript ui;
    ExpectDialogOk(ui, std::move(fill));
    MainForm->MenuItem("pmnuEdit")->Click();
  }
};

// The text is stretched to twice its height. The dialog shows the visible height, 10.00. Entering
// 10 stores the text's own height, 5, and the rebuilt text keeps the stretched box's left and top
// edges and its height.
TEST_F(EditTest, ScaledTextShowsItsVisibleHeightAndStoresTheOwnOne) {
  CObjectData* text = InsertText("Hi");
  const DBOX box = text->Box;
  text->ScaleBy(box.x0, box.y0, 1, 2);
  text->RotateBy(box.x0, box.y0, 0);
  const DBOX scaled = text->Box;
  SelectOnly({0});
  Edit([](TfrmObjects& f) {
    EXPECT_EQ(f.FontSize->Text(), "10.00");
    EXPECT_EQ(f.FontCol->Text(), "0.00");
    EXPECT_TRUE(f.tsText->TabVisible());
    EXPECT_FALSE(f.tsBarcode->TabVisible());
    EXPECT_EQ(f.FontNameText(), "DejaVu Sans");
    Set(f, "FontSize", "10");
  });
  ASSERT_EQ(Doc().ObjectCount, 1);
  text = Doc().ObjectAt(0);
  EXPECT_DOUBLE_EQ(text->TextHeight, 5);
  EXPECT_NEAR(text->Box.x0, scaled.x0, 1);
  EXPECT_NEAR(text->Box.y1, scaled.y1, 1);
  EXPECT_NEAR(text->Box.y1 - text->Box.y0, scaled.y1 - scaled.y0, 1);
  EXPECT_TRUE(text->Selected);
}

// A new symbology is built at the old box's x0, y0 corner and keeps the pen index set by hand. The
// layer combo is not applied to the edited object.
TEST_F(EditTest, BarcodeTakesANewSymbologyAtItsCornerAndKeepsItsPen) {
  CObjectData* code = InsertBarcode(0);
  code->PenIndex = 4;
  const DBOX box = code->Box;
  SelectOnly({0});
  Edit([](TfrmObjects& f) {
    EXPECT_EQ(f.BarStyle->ItemIndex(), 0);
    EXPECT_EQ(f.FirstChar->Text(), "AB");
    EXPECT_EQ(f.BarWidth->Text(), "0.5");
    EXPECT_EQ(f.cbLayerNo->Text(), "0");  // shows its default, is not read
    f.BarStyle->SetItemIndex(1);
  });
  code = Doc().ObjectAt(0);
  EXPECT_EQ(code->Kind, okPdf417);
  EXPECT_EQ(code->PenIndex, 4);
  EXPECT_GT(code->SegmentCount, 0);
  EXPECT_NEAR(code->Box.x0, box.x0, 1e-6);
  EXPECT_NEAR(code->Box.y0, box.y0, 1e-6);
}

// With three objects selected, the edit changes the font of both texts. The second text is rebuilt
// at its own place, 20 mm away from the first. The barcode keeps its font and curves.
TEST_F(EditTest, OtherSelectedTextsFollowAndABarcodeIsLeftAlone) {
  InsertText("One");
  CObjectData* second = InsertText("Two", 3);
  second->MoveBy(-20000, -20000, false);
  const DBOX secondBox = second->Box;
  CObjectData* code = InsertBarcode(2);
  const AnsiString codeFont = code->FontName;
  const std::int32_t codeSegments = code->SegmentCount;
  SelectOnly({0, 1, 2});
  Edit([](TfrmObjects& f) { f.SelectFont("DejaVu Serif"); });
  EXPECT_EQ(Doc().ObjectAt(0)->FontName, "DejaVu Serif");
  EXPECT_EQ(Doc().ObjectAt(1)->FontName, "DejaVu Serif");
  EXPECT_NEAR(Doc().ObjectAt(1)->Box.x0, secondBox.x0, 1);  // at its own place
  EXPECT_NEAR(Doc().ObjectAt(1)->Box.y0, secondBox.y0, 1);
  EXPECT_EQ(Doc().ObjectAt(2)->FontName, codeFont);
  EXPECT_EQ(Doc().ObjectAt(2)->SegmentCount, codeSegments);
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1, 2}));
}

// Emptying the text of the first selected object deletes it, and the remaining text's selection
// survives. The deletion still leaves an undo step.
TEST_F(EditTest, ADeletedTemplateRebuildsNothingAndTheOthersKeepTheirSelection) {
  InsertText("One");
  InsertText("Two");
  SelectOnly({0, 1});
  Edit([](TfrmObjects& f) { Set(f, "memoTxt", ""); });
  ASSERT_EQ(Doc().ObjectCount, 1);
  EXPECT_EQ(Doc().ObjectAt(0)->Text.str(), "Two");
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
  EXPECT_TRUE(Doc().CanUndo());
}

// The first selected object is a plain rectangle. The edit opens no dialog and leaves the
// selection as it was.
TEST_F(EditTest, VectorFirstObjectOpensNothingAndKeepsTheSelection) {
  AddRect(1000, 1000, 2000, 2000);
  InsertText("One");
  SelectOnly({0, 1});
  MainForm->MenuItem("pmnuEdit")->Click();  // no dialog expected
  EXPECT_EQ(Selection(), (std::vector<int>{0, 1}));
}

// Two dialogs are queued in order. The first is cancelled after a change; the second gets a
// non-numeric line spacing, and its EConvertError escapes the second click.
TEST_F(EditTest, CancelAndRefusedEditChangeNothing) {
  InsertText("One");
  SelectOnly({0});
  const int undoBefore = Doc().CanUndo();
  const DBOX box = Doc().ObjectAt(0)->Box;
  {
    testsupport::UiScript ui;
    ui.ExpectModal("对象窗口", [](vcl::UiRequest& r) {
      auto& form = dynamic_cast<TfrmObjects&>(*r.component);
      Set(form, "FontSize", "9");
      form.CancelBtn->Click();
      return form.ModalResult();
    });
    ExpectDialogOk(ui, [](TfrmObjects& f) { Set(f, "FontRow", "x"); });
    MainForm->MenuItem("pmnuEdit")->Click();
    EXPECT_THROW(MainForm->MenuItem("pmnuEdit")->Click(), EConvertError);
  }
  // Neither attempt may change the undo state, the height, the curves, the box or the selection.
  EXPECT_EQ(Doc().CanUndo(), undoBefore);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->TextHeight, 5);
  EXPECT_GT(Doc().ObjectAt(0)->SegmentCount, 0);
  EXPECT_EQ(Doc().ObjectAt(0)->Box.x1, box.x1);
  EXPECT_EQ(Selection(), (std::vector<int>{0}));
}

// The graduation is scaled by 2 after insertion. Unlike a text, its dialog still shows the sizes
// entered, 4 and 1.5, and its tick count.
TEST_F(EditTest, GraduationShowsItsSizesUnscaled) {
  {
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [](TfrmObjects& f) {
      Set(f, "FontSize", "4");
      Set(f, "FontCol", "1.5");
      Set(f, "linecount", "20");
    });
    MainForm->MenuItem("N35")->Click();
  }
  CObjectData* scale = Last();
  scale->ScaleBy(scale->Box.x0, scale->Box.y0, 2, 2);
  SelectOnly({0});
  Edit([](TfrmObjects& f) {
    EXPECT_EQ(f.FontSize->Text(), "4");
    EXPECT_EQ(f.FontCol->Text(), "1.5");
    EXPECT_EQ(dynamic_cast<TEdit*>(f.Control("linecount"))->Text(), "20");
    EXPECT_TRUE(f.reticle_start_rotat->Visible());
    EXPECT_TRUE(f.tsreticle->TabVisible());
    Set(f, "linecount", "30");
  });
  EXPECT_EQ(Doc().ObjectAt(0)->GradTickCount, 30);
  EXPECT_DOUBLE_EQ(Doc().ObjectAt(0)->TextHeight, 4);
}

// Item 0 of the file is "i" and item 1 + 2 = 3 is the long one, so the two inserts differ more
// than twofold in width.
TEST_F(EditTest, FileModeEditReadsItemStartPlusCurrent) {
  const std::string path = Folder() + "/items.txt";
  std::ofstream(path) << "i i i WWWWWWWWWWWW i";
  auto insert = [&](int start, int current) {
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [&](TfrmObjects& f) {
      f.text_inc->SetChecked(false);
      Set(f, "text_path", path);
      Set(f, "text_start", IntToStr(start));
      Set(f, "text_count", IntToStr(current));
    });
    MainForm->MenuItem("mmuAuto")->Click();
    return Last()->Box.x1 - Last()->Box.x0;
  };
  const double narrow = insert(0, 0);
  const double wide = insert(1, 2);
  ASSERT_GT(wide, 2 * narrow);
  SelectOnly({0});
  // Editing the first object to start 1, current 2 must read item 3 again, giving the wide
  // object's width.
  Edit([](TfrmObjects& f) {
    EXPECT_FALSE(f.text_inc->Checked());
    Set(f, "text_start", "1");
    Set(f, "text_count", "2");
  });
  const CObjectData* edited = Doc().ObjectAt(0);
  EXPECT_EQ(edited->ItemStart(), 1);
  EXPECT_EQ(edited->ItemCurrent(), 2);
  EXPECT_NEAR(edited->Box.x1 - edited->Box.x0, wide, 1);
  EXPECT_EQ(edited->ItemText(), "WWWWWWWWWWWW");  // the item the edit read
}

// "Arial" is not installed on Debian: the new barcode stored an empty font name and lost its
// human-readable text without a word, although its mode asked for the text.
TEST_F(EditTest, NewLinearBarcodeShowsItsTextInTheDefaultFace) {
  // Style 2 with mode 3 is a linear code that takes letters. Text mode 0 shows the readable text
  // and mode 2 does not, so the first must have more curves.
  auto insert = [this](int textMode) {
    testsupport::UiScript ui;
    ExpectDialogOk(ui, [=](TfrmObjects& f) {
      f.BarStyle->SetItemIndex(2);
      f.BarMode->SetItemIndex(3);
      f.cbFXDB->SetItemIndex(textMode);
      Set(f, "FirstChar", "AB");
      Set(f, "BarWidth", "0.5");
    });
    MainForm->MenuItem("mmuBarcode")->Click();
    return Last();
  };
  const CObjectData* withText = insert(0);
  // The face stored is whatever the platform substitutes for "Arial", not an empty name.
  EXPECT_EQ(withText->FontName, gdi::SubstituteFaceName("Arial"));
  const CObjectData* without = insert(2);
  EXPECT_GT(withText->SegmentCount, without->SegmentCount);
}

// The font list was empty when the program started outside its folder, and an untouched
// OK then stored the empty entry: a stroke text became TrueType. A font the list lacks
// stays the object's font.
TEST_F(EditTest, UntouchedEditKeepsAFontTheListLacks) {
  // A stroke font with one glyph for 'A' is written so that the text can be built. The stroke font
  // list is then emptied, so the dialog lacks both names tried.
  const std::vector<std::uint16_t> codes{StrokeCodeOfByte('A')};
  fontwriters::WriteFont("Chinese.set", fontwriters::StrokeIndex(codes));
  fontwriters::WriteFont("romans.znf", fontwriters::StrokeFont(
      codes, {{codes[0], fontwriters::Strokes({{{0, 0}, {20, 30}}})}}));
  StrokeFontList->Clear();
  InsertText("A");
  for (const char* font : {"romans.znf", "No Such Face"}) {
    SCOPED_TRACE(font);
    Doc().ObjectAt(0)->FontName = font;
    SelectOnly({0});
    // The dialog shows the object's font as it stands, and OK without a change stores it back
    // unchanged.
    Edit([&](TfrmObjects& f) { EXPECT_EQ(f.FontNameText(), font); });
    ASSERT_EQ(Doc().ObjectCount, 1);
    EXPECT_EQ(Doc().ObjectAt(0)->FontName, font);
  }
}

// Sends a left-button mouse event to the canvas widget. A release reports no button held, and
// every other type reports the left button held.
void SendCanvasMouse(QEvent::Type type, int x, int y) {
  QWidget* widget = MainForm->pboxLayer->Widget();
  const QPointF at(x, y);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A double click on the canvas opened the object dialog whatever the tool, also while a
// polyline was being drawn; it does nothing, and the edit command keeps its button.
TEST_F(EditTest, CanvasDoubleClickOpensNoDialog) {
  InsertText("One");
  SelectOnly({0});
  for (const char* tool : {"spbnLines", "spbnToolArrow"}) {
    SCOPED_TRACE(tool);
    MainForm->Button(tool)->Click();
    testsupport::UiScript ui;  // no dialog expected
    // Press, release, double-click, release: the order in which a real double click arrives. The
    // empty script fails if any dialog opens.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
      SendCanvasMouse(type, 5, 5);
  }
  EXPECT_EQ(Doc().ObjectAt(0)->Text.str(), "One");
  SelectOnly({0});
  // The edit command still opens the dialog and changes the text.
  Edit([](TfrmObjects& f) { Set(f, "memoTxt", "Two"); });
  EXPECT_EQ(Doc().ObjectAt(0)->Text.str(), "Two");
}

}  // namespace
}  // namespace editing_test
