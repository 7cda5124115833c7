/*
 * Tests the dialog that scales an imported DXF drawing to a size in millimetres, with the field
 * limit hook fixed at 110 mm on both axes. Show sets the source extent in drawing units before
 * running the form's show handler, which proposes a fitting width, height and units-per-mm ratio.
 * The tests then edit one field and press the same-ratio button or OK. They check how the other
 * two fields and UnitsPerMm are derived from the edited one and clamped to the field.
 */
#include "editing/dxf_convert_form.h"

#include <gtest/gtest.h>

#include "document/import_hooks.h"
#include "tests/support/document_globals.h"
#include "tests/support/ui_script.h"

namespace {

class DxfConvertForm : public testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetDocumentGlobals();
    testsupport::EnsureApplication();
    ImportHooks hooks;
    // With both limits at 110 mm, the proposed size is scaled so that its larger side is 110.
    hooks.FieldLimitsMm = [](double& x, double& y) { x = 110.0, y = 110.0; };
    RegisterImportHooks(hooks);
    // SetUp creates a new dialog each time it runs, and TearDown deletes it.
    dialog = new TdlgReadDxfConvert(nullptr);
  }
  void TearDown() override { delete dialog; }
  void Show(double w, double h) {
    dialog->SourceWidth = w;
    dialog->SourceHeight = h;
    // The sizes must be set first because the show handler reads them.
    dialog->FormShow(dialog);
  }
  void Type(TEdit* entry, const char* text) { entry->SetText(text); }
  TdlgReadDxfConvert* dialog = nullptr;
};

TEST_F(DxfConvertForm, ShowProposesASizeThatFits) {
  struct Row {
    double w, h;
    const char *width, *height, *ratio;
    // For 200 by 100, the width is limited to 110, the height is 55 and the ratio is 200 / 110,
    // shown as 1.82. A 400-high source is limited by height instead, giving 400 / 110 = 3.64.
    bool widthOn, heightOn;
  } rows[] = {
      {200, 100, "110.00", "55.00", "1.82", true, true},
      {300, 0, "110.00", "0.00", "2.73", true, false},  // a horizontal line
      {100, 400, "27.50", "110.00", "3.64", true, true},
      {0.5, 0.25, "1.00", "0.50", "0.50", true, true},  // at least 1 mm
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.w);
    // Each row calls SetUp and TearDown itself, so every row starts with a fresh dialog and hooks.
    SetUp();
    Show(r.w, r.h);
    EXPECT_EQ(dialog->edtWidth->Text(), r.width);
    EXPECT_EQ(dialog->edtHeight->Text(), r.height);
    EXPECT_EQ(dialog->edtGridPerMM->Text(), r.ratio);
    EXPECT_EQ(dialog->edtWidth->Enabled(), r.widthOn);
    EXPECT_EQ(dialog->edtHeight->Enabled(), r.heightOn);
    EXPECT_FALSE(dialog->bitbtnSyn->Enabled());
    EXPECT_EQ(dialog->EditedField, 0);
    TearDown();
  }
  // This dialog is left for the fixture's own TearDown to delete.
  SetUp();
  Show(200, 100);
  EXPECT_DOUBLE_EQ(dialog->UnitsPerMm, 200.0 / 110.0);
  EXPECT_EQ(dialog->labWidU->Caption(), "200.00");
  EXPECT_EQ(dialog->labOrigScale->Caption(), "( With the scale of 1 unit(s) per mm )");
}

TEST_F(DxfConvertForm, SameRatio) {
  Show(200, 100);
  // Editing a field turns on the same-ratio button. Width 50 of 200 units gives 4 units per mm and
  // a height of 100 / 4 = 25.
  Type(dialog->edtWidth, "50");
  EXPECT_TRUE(dialog->bitbtnSyn->Enabled());
  dialog->bitbtnSyn->Click();
  EXPECT_EQ(dialog->edtHeight->Text(), "25");
  EXPECT_EQ(dialog->edtGridPerMM->Text(), "4");
  EXPECT_EQ(dialog->edtWidth->Text(), "50");  // written again by the ratio step
  EXPECT_DOUBLE_EQ(dialog->UnitsPerMm, 4.0);
  EXPECT_EQ(dialog->EditedField, 0);
  EXPECT_FALSE(dialog->bitbtnSyn->Enabled());

  // Ratio 1 would make the width 200 mm, past the 110 mm field, so the ratio falls back to 200 /
  // 110 while the field keeps the typed 1.
  Type(dialog->edtGridPerMM, "1");  // too small a ratio: pulled back to the field
  dialog->bitbtnSyn->Click();
  EXPECT_DOUBLE_EQ(dialog->UnitsPerMm, 200.0 / 110.0);
  EXPECT_EQ(dialog->edtWidth->Text(), "110");
  EXPECT_EQ(dialog->edtHeight->Text(), "55");
  EXPECT_EQ(dialog->edtGridPerMM->Text(), "1");

  // Width 0.5 mm is raised to 1 mm, giving 200 units per mm and a height of 100 / 200 = 0.5.
  Type(dialog->edtWidth, "0.5");  // below 1 mm: width 1
  dialog->bitbtnSyn->Click();
  EXPECT_DOUBLE_EQ(dialog->UnitsPerMm, 200.0);
  EXPECT_EQ(dialog->edtHeight->Text(), "0.5");

  Type(dialog->edtHeight, "abc");  // no number: nothing changes
  dialog->bitbtnSyn->Click();
  EXPECT_DOUBLE_EQ(dialog->UnitsPerMm, 200.0);
  EXPECT_EQ(dialog->EditedField, 0);
}

TEST_F(DxfConvertForm, OkAppliesAnEditedWidth) {
  Show(200, 100);
  Type(dialog->edtWidth, "50");
  // A script with no expectations makes any message box a failure. OK applies the edited width
  // without the same-ratio button: 200 / 50 = 4.
  testsupport::UiScript ui;
  dialog->OKBtn->Click();
  EXPECT_DOUBLE_EQ(dialog->UnitsPerMm, 4.0);
  EXPECT_EQ(dialog->ModalResult(), mrOk);
}

}  // namespace
