// Distributing the selection: the worker on the main window's document with a scripted
// answer to the field question, and the dialog with its kept settings.
#include "editing/distribute_commands.h"
#include "editing/distribute_form.h"
#include "tests/editing/canvas_fixture.h"

namespace editing_test {
namespace {

class DistributeTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    DistributeMode = 17;
    DistributeGap = 5.0;
    DistributeWorkedOut = false;
  }
  void TearDown() override {
    DistributeMode = 17;
    DistributeGap = 5.0;
    DistributeWorkedOut = false;
    CanvasTest::TearDown();
  }
  // Objects 10, 20 and 30 mm wide from x = 5 mm, 10 mm tall, each 1 mm lower than the last.
  static void AddThree() {
    AddRect(5000, 1000, 15000, 11000);
    AddRect(20000, 2000, 40000, 12000);
    AddRect(60000, 3000, 90000, 13000);
  }
  static std::vector<double> Lefts(bool vertical = false) {
    std::vector<double> v;
    for (int i = 0; i < Doc().ObjectCount; ++i)
      v.push_back((vertical ? BoxOf(i).y0 : BoxOf(i).x0) / 1000);
    return v;
  }
};

TEST_F(DistributeTest, WorkersPlaceTheReferenceLinesAtThePitch) {
  struct Case {
    const char* what;
    BYTE mode;
    double pitchMm;  // kWorkedOut: from the selection's extent
    std::vector<int> order;
    int asked;  // -1 not asked, else the answer (1 yes)
    int result;
    std::vector<double> lefts;
  };
  constexpr double kWorkedOut = -1e300;
  const Case cases[] = {
      {"left edges, yes", 0, 40, {0, 1, 2}, 1, 0, {0, 40, 80}},
      {"left edges, no", 0, 40, {0, 1, 2}, 0, -1, {5, 20, 60}},
      {"left edges fit", 0, 30, {0, 1, 2}, -1, 0, {5, 35, 65}},
      {"touching", 3, 0, {0, 1, 2}, -1, 0, {5, 15, 35}},
      {"centres", 1, 25, {0, 1, 2}, -1, 0, {5, 25, 45}},
      {"right edges", 2, 20, {0, 1, 2}, -1, 0, {5, 15, 25}},
      {"worked-out gap", 3, kWorkedOut, {0, 1, 2}, -1, 0, {5, 27.5, 60}},
      {"worked-out lefts", 0, kWorkedOut, {0, 1, 2}, -1, 0, {5, 32.5, 60}},
      {"rightmost first", 0, 30, {2, 0, 1}, -1, 0, {35, 65, 5}},
      {"too wide, yes", 0, 60, {0, 1, 2}, 1, 0, {0, 40, 80}},
      {"no such line", 4, 10, {0, 1, 2}, -1, -1, {5, 20, 60}},
      // A typed negative gap was once taken for the worked-out option.
      {"typed negative gap overlaps", 3, -5, {0, 1, 2}, -1, 0, {5, 10, 25}},
      {"typed negative pitch of centres", 1, -5, {0, 1, 2}, -1, 0, {5, -5, -15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeselectObjects(Doc());
    while (Doc().ObjectCount > 0) Doc().DeleteObject(0);
    AddThree();
    for (int i : c.order) Doc().ToggleSelect(i);
    Doc().SelectionBounds();
    int asked = 0;
    const auto confirm = [&](const char* text) {
      EXPECT_STREQ(text, kDistributeBeyondH);
      ++asked;
      return c.asked == 1;
    };
    const bool workedOut = c.pitchMm == kWorkedOut;
    EXPECT_EQ(DistributeSelection(Doc(), c.mode, workedOut ? 0 : c.pitchMm * 1000, workedOut, confirm),
              c.result);
    EXPECT_EQ(asked, c.asked >= 0 ? 1 : 0);
    const std::vector<double> lefts = Lefts();
    ASSERT_EQ(lefts.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(lefts[i], c.lefts[i], 1e-9) << i;
    EXPECT_DOUBLE_EQ(BoxOf(1).y0, 2000);  // the other axis stays
  }
}

TEST_F(DistributeTest, VerticalWorkerAsksItsOwnQuestion) {
  AddRect(1000, 5000, 2000, 15000);
  AddRect(1000, 20000, 2000, 40000);
  AddRect(1000, 60000, 2000, 90000);
  Select({0, 1, 2});
  const auto confirm = [](const char* text) {
    EXPECT_STREQ(text, kDistributeBeyondV);
    return true;
  };
  EXPECT_EQ(DistributeSelection(Doc(), 16, 40000, false, confirm), 0);
  EXPECT_EQ(Lefts(true), (std::vector<double>{0, 40, 80}));
}

TEST_F(DistributeTest, CommandAsksAndKeepsItsSettings) {
  AddThree();
  Select({0, 1, 2});
  MainForm->RefreshSelBoxPx();
  const std::string before = SavedBytes();
  testsupport::UiScript ui;
  // The first use opens with vertical centres and the worked-out pitch.
  ui.ExpectModal("分布", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TdlgDistribute*>(request.component);
    d->OnShow(d);
    EXPECT_TRUE(d->radbtnMidLine->Checked());
    EXPECT_TRUE(d->radbtnVertial->Checked());
    EXPECT_TRUE(d->radbtnManualGap->Checked());
    EXPECT_EQ(d->edtGapDis->Text(), "5");
    d->radbtnHorizon->SetChecked(true);
    EXPECT_EQ(d->radbtnTopLine->Caption(), "以左侧为基准");
    EXPECT_TRUE(d->imgDistributeH->Visible());
    d->radbtnTopLine->SetChecked(true);
    d->edtGapDis->SetText("40");
    d->OKBtn->Click();
    return d->ModalResult();
  });
  ui.ExpectMessageBox("Warning", kDistributeBeyondH, IDNO);
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_TRUE(SavedBytes() == before);
  EXPECT_EQ(DistributeMode, 0);
  EXPECT_DOUBLE_EQ(DistributeGap, 40);

  // Cancel keeps the last settings; the next use shows them and Yes pulls the row back.
  ui.ExpectModal("分布", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TdlgDistribute*>(request.component);
    d->OnShow(d);
    d->radbtnGagLine->SetChecked(true);
    d->CancelBtn->Click();
    return d->ModalResult();
  });
  MainForm->Button("spbnDistribute")->Click();
  EXPECT_EQ(DistributeMode, 0);
  ui.ExpectModal("分布", [](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TdlgDistribute*>(request.component);
    d->OnShow(d);
    EXPECT_TRUE(d->radbtnTopLine->Checked());
    EXPECT_TRUE(d->radbtnHorizon->Checked());
    EXPECT_EQ(d->edtGapDis->Text(), "40");
    d->OKBtn->Click();
    return d->ModalResult();
  });
  ui.ExpectMessageBox("Warning", kDistributeBeyondH, IDYES);
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_EQ(Lefts(), (std::vector<double>{0, 40, 80}));
  EXPECT_DOUBLE_EQ(MainForm->SelBoxPx[2], 110000 / ViewScale);
  EXPECT_EQ(Doc().Modified, 1);
  ExpectUndoRestores(before);
}

// The dialog stored a typed negative gap as the worked-out option, so it was dropped; it is
// kept as typed, shown again as typed, and the "0" of the largest-spacing option still
// counts as a typed gap.
TEST_F(DistributeTest, TypedNegativeGapIsUsedAsTyped) {
  AddThree();
  Select({0, 1, 2});
  testsupport::UiScript ui;
  const auto choose = [&ui](bool manual, const char* text, const char* shown) {
    ui.ExpectModal("分布", [=](vcl::UiRequest& request) {
      auto* d = dynamic_cast<TdlgDistribute*>(request.component);
      d->OnShow(d);
      if (shown) {
        EXPECT_EQ(d->edtGapDis->Text(), shown);
      }
      d->radbtnHorizon->SetChecked(true);
      d->radbtnGagLine->SetChecked(true);
      (manual ? d->radbtnManualGap : d->radbtnBigGap)->SetChecked(true);
      d->edtGapDis->SetText(text);
      d->OKBtn->Click();
      return d->ModalResult();
    });
  };
  choose(true, "-5", nullptr);
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_DOUBLE_EQ(DistributeGap, -5);
  EXPECT_FALSE(DistributeWorkedOut);
  EXPECT_EQ(Lefts(), (std::vector<double>{5, 10, 25}));
  choose(false, "-5", "-5");
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_TRUE(DistributeWorkedOut);
  EXPECT_EQ(Lefts(), (std::vector<double>{5, 10, 25}));  // worked out over 5..55: gap -5 again
  choose(false, "0", "-5");
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_FALSE(DistributeWorkedOut);
  EXPECT_EQ(Lefts(), (std::vector<double>{5, 15, 35}));
}

TEST_F(DistributeTest, OneObjectShowsNothing) {
  AddThree();
  Select({1});
  testsupport::UiScript ui;  // any dialog would be unexpected
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_EQ(Doc().HistoryTop, 0);
}

// Keys that would make the pitch no number are dropped without a word; OK with a field
// that holds none says so once and stays open.
TEST_F(DistributeTest, PitchFieldRefusesKeysAndOkChecksIt) {
  AddThree();
  Select({0, 1, 2});
  testsupport::UiScript ui;
  ui.ExpectModal("分布", [&ui](vcl::UiRequest& request) {
    auto* d = dynamic_cast<TdlgDistribute*>(request.component);
    d->OnShow(d);
    TEdit* e = d->edtGapDis;
    e->SetText("");
    for (char key : std::string("-1a.5.x")) {
      e->OnKeyPress(e, key);
      if (!key) continue;
      AnsiString t = e->Text();
      t.insert(e->SelStart(), 1, key);
      const int at = e->SelStart() + 1;
      e->SetText(t);
      e->SetSelStart(at);
    }
    EXPECT_EQ(e->Text(), "-1.5");
    e->SetText("-");
    ui.ExpectMessageBox("Error warning", "Input a invalidate nember! Correct it please.", IDOK);
    d->OKBtn->Click();
    EXPECT_EQ(d->ModalResult(), mrNone);
    d->CancelBtn->Click();
    return d->ModalResult();
  });
  MainForm->MenuItem("mnuDistrabute")->Click();
  EXPECT_EQ(DistributeMode, 17);
}

}  // namespace
}  // namespace editing_test
