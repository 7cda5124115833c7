// The object dialog on its own: the font list and its switch, the sample window, the barcode
// page by symbology, the check boxes that show pages and groups, the key filters and the
// exit repairs of the number fields.
#include "platform/gdi/wingdi.h"
#include "tests/editing/objects_fixture.h"

namespace editing_test {
namespace {

// Of the three font files only the two font extensions get in, and "Romans.SHX" is listed as
// "romans.shx". Each TrueType family appears once, and the whole list is ordered by CompareText,
// so case does not decide the order.
TEST_F(ObjectsTest, FontListHoldsTheTrueTypeFamiliesAndTheFontFilesSortedAsOneList) {
  AddFontFiles({"@simplex.znf", "Romans.SHX", "readme.txt"});
  auto form = NewDialog();
  const std::vector<AnsiString> entries = FontEntries(*form);
  EXPECT_THAT(entries, ::testing::Contains("DejaVu Sans"));
  EXPECT_THAT(entries, ::testing::Contains("@simplex.znf"));
  EXPECT_THAT(entries, ::testing::Contains("romans.shx"));
  EXPECT_THAT(entries, ::testing::Not(::testing::Contains("readme.txt")));
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "DejaVu Sans"), 1);  // one per family
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const AnsiString& a, const AnsiString& b) {
    return CompareText(a, b) < 0;
  }));
  // The fixed font set holds no "Arial": fontconfig's face for it is selected.
  EXPECT_EQ(form->FontNameText(), gdi::SubstituteFaceName("Arial"));

  // Checking cbShx narrows the list to the font files alone and selects the first of them.
  // Unchecking it brings back the TrueType families and the substituted default face.
  form->cbShx->SetChecked(true);
  EXPECT_EQ(FontEntries(*form), (std::vector<AnsiString>{"@simplex.znf", "romans.shx"}));
  EXPECT_EQ(form->FontNameText(), "@simplex.znf");
  form->cbShx->SetChecked(false);
  EXPECT_THAT(FontEntries(*form), ::testing::Not(::testing::Contains("romans.shx")));
  EXPECT_THAT(FontEntries(*form), ::testing::Contains("DejaVu Sans"));
  EXPECT_EQ(form->FontNameText(), gdi::SubstituteFaceName("Arial"));
}

// "Arial" is not installed on Debian: a new text stored an empty font name, and a linear
// barcode lost its human-readable text although its mode asked for it.
TEST_F(ObjectsTest, DefaultFaceNotInstalledGivesFontconfigsFace) {
  ASSERT_EQ(gdi::SubstituteFaceName(""), "");
  const std::string face = gdi::SubstituteFaceName("Arial");
  // The checks below only hold where "Arial" is replaced by some other, non-empty face, as the
  // test's comment describes.
  ASSERT_FALSE(face.empty());
  EXPECT_NE(face, "Arial");
  auto form = NewDialog();
  EXPECT_EQ(form->FontNameText(), face);
  // The substituted face must also be an entry of the list, not only the text shown in the edit.
  EXPECT_GE(form->FontName->Items->IndexOf(face), 0);
}

// The graduation pages showed two "线条数" and two "间距" fields side by side with no group
// to tell them apart: each field lies in the group its page gives it.
TEST_F(ObjectsTest, GraduationFieldsLieInTheirCaptionedGroups) {
  auto form = NewDialog();
  const struct { const char* field; const char* group; bool shown; } cases[] = {
      {"m_data_model_star", "模", true},      {"m_data_model_yx", "模", true},
      {"longline_l", "长线属性", true},       {"longline_w", "长线属性", true},
      {"data_rotat", "数据", true},           {"m_line_long_s", "线条宽度", true},
      {"m_line_long_w", "线条宽度", true},    {"midleline_l", "中线属性", true},
      {"m_fontsize", "数据", true},           {"m_line_middle_s", "线条宽度", true},
      {"m_line_short_s", "线条宽度", true},   {"m_line_short_rule_juli", "扩展", false},
      {"m_fontsize_kz", "数据", true},        {"reticle_line_x_kz", "扩展线条", true},
      {"reticle_line_count", "复制", false}};
  // Each field's direct parent must be a group box with the listed caption, so a field placed on
  // the page itself fails the cast.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto* field = dynamic_cast<TControl*>(form->FindComponent(c.field));
    ASSERT_NE(field, nullptr);
    auto* group = dynamic_cast<TGroupBox*>(field->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Caption(), c.group);
    // These three groups are shown or hidden by check boxes (see
    // CheckBoxesShowAndHideTheirPagesAndGroups), so only their captions are checked here.
    const bool followsACheckBox = group == form->middle_data_GroupBox3 ||
                                  group == form->kzdata_GroupBox4 || group == form->kz_lineGroupBox4;
    if (!followsACheckBox) {
      EXPECT_EQ(group->Visible(), c.shown);
    }
  }
}

// The arc and graduation fields gave no unit: the caption at the right of a length says
// "毫米", of an angle "度"; values and counts have none.
TEST_F(ObjectsTest, LengthsAndAnglesShowTheirUnitAtTheRight) {
  auto form = NewDialog();
  const struct { const char* field; const char* unit; } cases[] = {
      {"BeginAngle", "度"},     {"EndAngle", "度"},          {"single_rotat", "度"},
      {"longline_l", "毫米"},   {"data_rotat", "度"},        {"m_data_space", "毫米"},
      {"shortline_l", "毫米"},  {"m_data_ymove_kz", "毫米"}, {"reticle_rotat", "度"},
      {"reticleRadius", "毫米"}, {"reticle_line_y_kz", "毫米"},
      {"ArcBranRadius", nullptr}, {"data_begin", nullptr},   {"longline_w", nullptr},
      {"linecount", nullptr},   {"m_line_long_s", nullptr}};
  // A nullptr unit means no caption may stand at the field's right.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    TEdit* field = Edit(*form, c.field);
    ASSERT_NE(field, nullptr);
    const TWinControl* parent = field->Parent();
    std::vector<AnsiString> right;  // the shown captions on the field's row at its right
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* label = dynamic_cast<TLabel*>(parent->Controls(i));
      // A label counts only if it is visible and starts at or past the field's right edge.
      if (!label || !label->Visible() || label->Left() < field->Left() + field->Width()) continue;
      // The vertical spans must overlap. For a field with Top 10 and Height 21, a label counts
      // when its Top is below 31 and its bottom is below 10.
      if (label->Top() < field->Top() + field->Height() && label->Top() + label->Height() > field->Top())
        right.push_back(label->Caption());
    }
    if (!c.unit) {
      EXPECT_TRUE(right.empty());
      continue;
    }
    // Exactly one caption is expected, so a stray second label on the row fails the test as well.
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0], c.unit);
  }
}

// The hidden font-rotation list and arc-text field had no labels; each has its own, hidden
// (and disabled) as its field is, in front of it.
TEST_F(ObjectsTest, HiddenRotationAndArcTextFieldsHaveTheirLabels) {
  auto form = NewDialog();
  const struct { const char* label; const char* caption; TControl* field; } cases[] = {
      {"lbFontRotate", "字体旋转：", form->cbFontRotate}, {"lbl_ArcBranText", "弧排文本", form->ArcBranText}};
  // Each label shares its field's parent and ends at or left of the field's left edge. Both are
  // hidden, and the label's Enabled state follows the field's.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    auto* label = dynamic_cast<TLabel*>(form->FindComponent(c.label));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), c.caption);
    EXPECT_EQ(label->Parent(), c.field->Parent());
    EXPECT_LE(label->Left() + label->Width(), c.field->Left());
    EXPECT_FALSE(label->Visible());
    EXPECT_FALSE(c.field->Visible());
    EXPECT_EQ(label->Enabled(), c.field->Enabled());
  }
}

TEST_F(ObjectsTest, OnlyTrueTypeFontsEnterTheList) {
  TStringList list;
  LOGFONTA font{};
  std::strcpy(font.lfFaceName, "Fixture Face");
  // The callback returns 1 for both font types, so enumeration goes on. Only the TrueType call
  // adds lfFaceName to the list passed through LPARAM.
  EXPECT_EQ(EnumTrueTypeFontProc(&font, nullptr, 1 /* raster */, reinterpret_cast<LPARAM>(&list)), 1);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(EnumTrueTypeFontProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&list)), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Strings(0), "Fixture Face");
}

TEST_F(ObjectsTest, SampleWindowShowsTheSerialTextOrElseTheFontName) {
  auto form = NewDialog();
  const int i = form->FontName->Items->IndexOf("DejaVu Sans");
  ASSERT_GE(i, 0);
  // Drawing the selected item creates and shows the sample window. With FirstChar and StartNum
  // empty, the sample is the font name.
  form->FontNameDrawItem(form->FontName, i, form->FontName->ItemRect(i), TOwnerDrawState{odSelected});
  ASSERT_NE(form->SampleWindow, nullptr);
  EXPECT_TRUE(form->SampleWindow->Visible());
  EXPECT_EQ(form->SampleText, "DejaVu Sans");
  // The window sits 160 pixels left of the form and 70 below its top. For a form at Left 500, Top
  // 200, that is (340, 270).
  EXPECT_EQ(form->SampleWindow->Left(), form->Left() - 180 + 20);
  EXPECT_EQ(form->SampleWindow->Top(), form->Top() + 70);
  form->FirstChar->SetText("A-");
  form->StartNum->SetText("007");
  form->FontNameDrawItem(form->FontName, i, form->FontName->ItemRect(i), TOwnerDrawState{odSelected});
  // The sample joins FirstChar and StartNum as typed, keeping StartNum's leading zeros.
  EXPECT_EQ(form->SampleText, "A-007");
  form->FontNameExit(form->FontName);
  EXPECT_FALSE(form->SampleWindow->Visible());
  // Leaving the list only hides the window. Closing the form frees it and clears the pointer, so a
  // later draw would have to create it again.
  TCloseAction action = caHide;
  form->FormClose(form.get(), action);
  EXPECT_EQ(form->SampleWindow, nullptr);
}

TEST_F(ObjectsTest, BarcodePageFollowsTheSymbology) {
  auto form = NewDialog();
  struct Case {
    int style;
    const char* width;
    const char* mode;
    bool columns;
    int modes;
    const char* firstMode;
  };
  const Case cases[] = {{1, "单元宽(mm)：", "压缩模式：", true, 1, "字节压缩模式"},
                        {0, "单元宽(mm)：", "输出图样：", false, 2, "正方形"},
                        {2, "窄条宽(mm)：", "条码名称：", true, 23, "25 interleaved"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Clearing the mode index first shows that the style handler itself selects entry 0, rather
    // than an index left over from the previous style.
    form->BarMode->SetItemIndex(-1);
    form->BarStyle->SetItemIndex(c.style);  // runs the click handler
    EXPECT_EQ(form->lblBarW->Caption(), c.width);
    EXPECT_EQ(form->lbMode->Caption(), c.mode);
    EXPECT_EQ(form->BarCol->Visible(), c.columns);
    EXPECT_EQ(form->lblBL->Visible(), c.columns);
    EXPECT_EQ(form->BarMode->Items->Count(), c.modes);
    EXPECT_EQ(form->BarMode->ItemIndex(), 0);
    EXPECT_EQ(form->BarMode->Text(), c.firstMode);
  }
  // After the loop the last style set is 2. So the list checked here holds its 23 entries, and
  // index 22 is its last one.
  EXPECT_EQ(form->lblBL->Caption(), "比        率：");
  EXPECT_EQ(form->BarMode->Items->Strings(22), "EAN128C");
}

TEST_F(ObjectsTest, CurvedSurfaceRatiosShowOnlyInCurvedModes) {
  // MarkType is read when the dialog is built, so a new dialog is made for each value.
  for (BYTE type : {1, 2}) {
    MarkType = type;
    auto form = NewDialog();
    EXPECT_EQ(form->CvAngle->Visible(), type >= 2);
    EXPECT_EQ(form->CvMoreColSpace->Visible(), type >= 2);
    EXPECT_EQ(form->lbAngle->Visible(), type >= 2);
  }
}

TEST_F(ObjectsTest, CheckBoxesShowAndHideTheirPagesAndGroups) {
  auto form = NewDialog();
  EXPECT_FALSE(form->middle_data_GroupBox3->Visible());
  EXPECT_FALSE(form->kzdata_GroupBox4->Visible());
  EXPECT_FALSE(form->kz_lineGroupBox4->Visible());
  EXPECT_TRUE(form->tstext_txt->TabVisible());
  EXPECT_FALSE(form->tstext_inc->TabVisible());

  // text_inc swaps which of the two text pages is shown.
  form->text_inc->SetChecked(true);
  EXPECT_TRUE(form->tstext_inc->TabVisible());
  EXPECT_FALSE(form->tstext_txt->TabVisible());
  form->m_data_yx->SetChecked(true);
  EXPECT_TRUE(form->middle_data_GroupBox3->Visible());
  EXPECT_TRUE(form->longSheet1->TabVisible());
  form->reticle_line_kz->SetChecked(true);
  EXPECT_TRUE(form->kz_lineGroupBox4->Visible());

  form->m_kzdata_yx->SetChecked(true);
  EXPECT_TRUE(form->kzdata_GroupBox4->Visible());
  // Checking m_data_model_yx unchecks m_kzdata_yx and hides kz_datakSheet1. Unchecking it shows
  // the page again but leaves m_kzdata_yx unchecked.
  form->m_data_model_yx->SetChecked(true);
  EXPECT_FALSE(form->m_kzdata_yx->Checked());
  EXPECT_FALSE(form->kz_datakSheet1->TabVisible());
  form->m_data_model_yx->SetChecked(false);
  EXPECT_TRUE(form->kz_datakSheet1->TabVisible());
  EXPECT_FALSE(form->m_kzdata_yx->Checked());
}

TEST(ObjectKeyFilters, SignAndPointRules) {
  using F = KeyFilter;
  struct Case {
    F filter;
    const char* text;
    int selStart, selLength;
    char key;
    bool passes;
  };
  // Worked rules from the rows. A sign passes only at position 0, and only if no sign is already
  // there outside the selection; "-12" with its "-" selected accepts "+". For "+1-2", the "-" at
  // index 2 does not block a new leading "-". A point is refused by integer filters and by a
  // decimal that already has one, unless the selection covers it.
  const Case cases[] = {
      {F::UnsignedInteger, "12", 1, 0, '7', true},  {F::UnsignedInteger, "12", 1, 0, '\b', true},
      {F::UnsignedInteger, "12", 1, 0, 'a', false}, {F::UnsignedInteger, "", 0, 0, '-', false},
      {F::UnsignedInteger, "12", 0, 0, '+', true},  {F::UnsignedInteger, "12", 1, 0, '+', false},
      {F::UnsignedInteger, "+12", 0, 1, '+', true}, {F::UnsignedInteger, "12", 0, 0, '.', false},
      {F::SignedDecimal, "12", 2, 0, '-', false},   {F::SignedDecimal, "12", 0, 0, '-', true},
      {F::SignedDecimal, "-12", 0, 1, '+', true},   {F::SignedDecimal, "-12", 1, 0, '+', false},
      {F::SignedDecimal, "-12", 0, 0, '-', false},  {F::SignedDecimal, "1.2", 1, 0, '.', false},
      {F::SignedDecimal, "+1-2", 0, 1, '-', true},  {F::SignedInteger, "5", 0, 0, '-', true},
      {F::SignedInteger, "5", 0, 0, '.', false},    {F::UnsignedDecimal, "0.5", 3, 0, '.', false},
      {F::UnsignedDecimal, "0.5", 1, 1, '.', true}, {F::UnsignedDecimal, "0.5", 0, 3, '.', true},
      {F::UnsignedDecimal, "05", 1, 0, '.', true},  {F::UnsignedDecimal, "5", 0, 0, '-', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " key " + c.key + " at " + std::to_string(c.selStart));
    EXPECT_EQ(KeyPasses(c.filter, c.text, c.selStart, c.selLength, c.key), c.passes);
  }
}

TEST_F(ObjectsTest, KeyPressHandlersDiscardWhatTheirFilterRefuses) {
  auto form = NewDialog();
  TEdit* edit = form->BarAdjX;
  edit->SetText("12");
  edit->SetSelStart(2);
  char key = '-';
  // The handler discards a refused key by setting it to 0. BarAdjX is signed, so "-" passes at
  // position 0 but not at the end.
  edit->OnKeyPress(edit, key);
  EXPECT_EQ(key, 0);
  edit->SetSelStart(0);
  key = '-';
  edit->OnKeyPress(edit, key);
  EXPECT_EQ(key, '-');
  edit->SetText("-12");
  edit->SetSelStart(0);
  edit->SetSelLength(1);
  key = '+';
  edit->OnKeyPress(edit, key);
  EXPECT_EQ(key, '+');
  key = '-';
  // FontFillArg refuses "-" even though its caret is not placed, so its filter takes no sign at
  // all.
  form->FontFillArg->OnKeyPress(form->FontFillArg, key);
  EXPECT_EQ(key, 0);
}

TEST_F(ObjectsTest, LeavingANumberFieldRepairsItsText) {
  auto form = NewDialog();
  struct Case {
    const char* field;
    const char* typed;
    const char* after;
  };
  // For FontFillArg, 179 is kept, 200 becomes "0" and an empty text "30". An empty BarWidth
  // becomes "2.0", and a lone "-" or "." becomes "0".
  const Case cases[] = {
      {"FontFillArg", "200", "0"},     {"FontFillArg", "179", "179"},    {"FontFillArg", "", "30"},
      {"FontFillArg_2", "x", "30"},    {"NormalWeight", "950", "400"},   {"NormalWeight", "700", "700"},
      {"NormalWeight", "", "400"},     {"SigNum", "x", "0"},             {"IncDig", "-3", "-3"},
      {"IncDig", "", "0"},             {"BarCol", "", "1"},              {"BarWidth", "", "2.0"},
      {"BarHeight", "1.5", "1.5"},     {"BarAdjX", "-", "0"},            {"BarFillSpace", "0.2", "0.2"},
      {"FontCol", ".", "0"},           {"CvMoreColSpace", "", "0"},      {"CvAngle", "99.5", "99.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
    TEdit* edit = Edit(*form, c.field);
    ASSERT_NE(edit, nullptr);
    // Entering turns the text blue and leaving turns it black again. The exit handler is what
    // repairs the text.
    edit->OnEnter(edit);
    EXPECT_EQ(edit->Font->Color, clBlue);
    edit->SetText(c.typed);
    edit->OnExit(edit);
    EXPECT_EQ(edit->Text(), c.after);
    EXPECT_EQ(edit->Font->Color, clBlack);
  }
}

TEST_F(ObjectsTest, ByteFieldsAreCutOnACharacterBoundary) {
  auto form = NewDialog();
  AnsiString text;
  // Each character here is two bytes, so after the one-byte "x" every whole character ends at an
  // odd byte count.
  for (int i = 0; i < 25; ++i) text += "字";  // 50 bytes
  form->FirstChar->SetText("x" + text);
  // The cut keeps 18 whole characters (37 bytes) rather than half of the 19th.
  EXPECT_EQ(form->FirstChar->Text(), "x" + text.substr(0, 36));  // 37 bytes: no half character
  form->StartNum->SetText("12345678901234");
  // StartNum keeps only its first 10 characters.
  EXPECT_EQ(form->StartNum->Text(), "1234567890");
}

TEST_F(ObjectsTest, ItemFileButtonTakesTheChosenPath) {
  auto form = NewDialog();
  testsupport::UiScript ui;
  // The first scripted open dialog returns a path with result 1. The next returns 0, standing for
  // cancel.
  ui.Expect(vcl::UiKind::OpenDialog, "导入", vcl::UiScript::kAny, [](vcl::UiRequest& r) {
    r.value = "/tmp/items.txt";
    return 1;
  });
  ui.Expect(vcl::UiKind::OpenDialog, "导入", vcl::UiScript::kAny, 0);
  form->Button1->Click();
  EXPECT_EQ(form->text_path->Text(), "/tmp/items.txt");
  EXPECT_EQ(form->OpenDialog1->DefaultExt(), ".txt");
  // A cancelled dialog leaves text_path as it was.
  form->Button1->Click();  // cancelled
  EXPECT_EQ(form->text_path->Text(), "/tmp/items.txt");
}

}  // namespace
}  // namespace editing_test
