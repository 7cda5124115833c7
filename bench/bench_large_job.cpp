// The operator's road through a large job in the window: File > Import of a large bulged DXF
// (beside its reader alone), the repaint of it, F5 twice until the marking-run dialog would
// show, F5 again and again on 1,000 hatched TrueType serial texts, and undo on a drawing of
// many objects, and the first edits after the import (a drag of the selection, the centring
// menu command, a pen change from the pen list and from the properties dialog). The DXF is
// written at run time into the benchmark's temporary folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_memory.h"
#include "bench/bench_temp_folder.h"
#include "document/dxf_import.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/regeneration.h"
#include "editing/align_handlers.h"
#include "editing/import_commands.h"
#include "editing/property_form.h"
#include "editing/selection_handlers.h"
#include "mainwindow/main_form.h"
#include "markcontrol/hardware_tab.h"
#include "markcontrol/mark_commands.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_ui_hook.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kField = 110000.0;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

using benchmemory::MinorFaults;
using benchmemory::ResidentMB;

// Answers the import's file dialog with the chosen file and the marking-run dialog at once
// (its showing ends the F5 being measured); notes any other box.
class Answers : public vcl::UiHook {
 public:
  Answers() : next_(vcl::SetUiHook(this)) {}
  ~Answers() override { vcl::SetUiHook(next_); }
  int Show(vcl::UiRequest& r) override {
    if (r.kind == vcl::UiKind::OpenDialog) {
      r.value = file;
      return 1;
    }
    if (r.kind == vcl::UiKind::ShowModal) {
      ++dialogs;
      return mrCancel;
    }
    unexpected = vcl::DescribeUi(r);
    return vcl::DefaultAnswer(r);
  }
  AnsiString file;
  int dialogs = 0;
  std::string unexpected;

 private:
  vcl::UiHook* next_;
};

// A DXF of curves POLYLINEs of two vertices, the first bulged into a 45 degree arc: after
// the import one curve of 46 points each (800,000 of them: 36.8 M points, 64 MB).
std::string BulgedDxf(int curves) {
  const std::string path = benchfiles::Folder().File("bulged-" + std::to_string(curves) + ".dxf");
  std::ifstream there(path);
  if (there) return path;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  std::fputs("0\nSECTION\n2\nENTITIES\n", f);
  const int perRow = static_cast<int>(std::ceil(std::sqrt(curves)));
  const double pitch = 100.0 / perRow, chord = pitch * 0.7;
  const double bulge = std::tan(45.0 / 4 * M_PI / 180);
  for (int i = 0; i < curves; ++i) {
    const double x = (i % perRow) * pitch, y = (i / perRow) * pitch;
    std::fprintf(f, "0\nPOLYLINE\n70\n0\n0\nVERTEX\n10\n%.5f\n20\n%.5f\n42\n%.6f\n", x, y, bulge);
    std::fprintf(f, "0\nVERTEX\n10\n%.5f\n20\n%.5f\n0\nSEQEND\n", x + chord, y + chord * 0.3);
  }
  std::fputs("0\nENDSEC\n0\nEOF\n", f);
  std::fclose(f);
  return path;
}

// The window as the program has it for these commands, with the engine of pen set 0.
TMainForm& Form() {
  static TMainForm* form = [] {
    ExePath = benchfiles::ProgramFolder();  // undo snapshots go there
    vcl::EnsureQtApplication();
    RegisterSubsystems();
    auto* f = new TMainForm(nullptr);
    f->scrboxLayerPaint->SetAlign(alNone);
    f->scrboxLayerPaint->SetBounds(0, 0, 1200, 900);
    AttachImportCommands(*f);
    AttachSelectionCommands(*f);
    AttachMarkCommands(*f);
    AttachAlignCommands(*f);
    AttachPropertyCommands(*f);
    AttachHardwareTab(*f);
    FieldWidthUm = FieldHeightUm = static_cast<int>(kField);
    UmPerCodeX = UmPerCodeY = kField / 65535;
    GalvoSpanX = GalvoSpanY = 32767;
    MarkType = 1;
    static CLayerMark engine;
    CurrentLayer = 0;
    LayerMarks[0] = &engine;
    return f;
  }();
  return *form;
}

void NewDocument() {
  TMainForm& form = Form();
  delete ActiveDocument;
  ActiveDocument = new CLayData;
  ActiveDocument->View = form.LayerView;
  form.FitView();
}

// File > Import of the file into a new document, its dialogs answered by answers.
void ImportIntoNewDocument(const std::string& path, Answers& answers) {
  TMainForm& form = Form();
  NewDocument();
  answers.file = path;
  mnuFileImportClick(form, &form);
}

// File > Import of the DXF (argument: curves) against its reader alone into an object.
void BM_ImportBulgedDxf(benchmark::State& state) {
  const std::string path = BulgedDxf(static_cast<int>(state.range(0)));
  TMainForm& form = Form();
  double reader = 0, command = 0, points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NewDocument();
    {
      CObjectData alone;
      const Clock::time_point start = Clock::now();
      ReadDxfFile(&alone, path);
      reader += Seconds(start);
    }
    Answers answers;
    answers.file = path;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    mnuFileImportClick(form, &form);
    command += Seconds(start);
    state.PauseTiming();
    if (!answers.unexpected.empty()) state.SkipWithError(answers.unexpected.c_str());
    if (ActiveDocument->ObjectCount != 1) state.SkipWithError("nothing imported");
    points = 0;
    for (const SSegmentVector* c = ActiveDocument->Head->FirstSegment; c; c = c->Next)
      points += c->PointCount;
    state.ResumeTiming();
  }
  state.counters["reader_s"] = reader / double(state.iterations());
  state.counters["import_s"] = command / double(state.iterations());
  state.counters["import_per_reader"] = reader > 0 ? command / reader : 0;
  state.counters["points_M"] = points / 1e6;
}
BENCHMARK(BM_ImportBulgedDxf)->Arg(800000)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// What the operator sees on the canvas, as one number to compare between builds.
std::uint32_t PictureHash(TMainForm& form, double* inked = nullptr) {
  std::uint32_t hash = 2166136261u;
  double count = 0;
  TCanvas* canvas = form.pboxLayer->Canvas;
  const TRect seen = form.pboxLayer->VisibleRect();
  for (int y = seen.Top; y < seen.Bottom; ++y)
    for (int x = seen.Left; x < seen.Right; ++x) {
      const TColor c = canvas->Pixels(x, y);
      hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
      count += c != canvas->Pixels(seen.Left, seen.Top);
    }
  if (inked) *inked = count;
  return hash % 1000000007u;
}

// One repaint of the canvas with the imported drawing in the fitted view.
void BM_RepaintBulgedDxf(benchmark::State& state) {
  const std::string path = BulgedDxf(static_cast<int>(state.range(0)));
  TMainForm& form = Form();
  {
    Answers answers;
    ImportIntoNewDocument(path, answers);
  }
  if (ActiveDocument->ObjectCount != 1) return state.SkipWithError("nothing imported");
  for (auto _ : state) form.pboxLayer->Repaint();
  double inked = 0;
  state.counters["picture_hash"] = benchmark::Counter(PictureHash(form, &inked));
  state.counters["inked_pixels"] = inked;
}
BENCHMARK(BM_RepaintBulgedDxf)->Arg(800000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// F5 twice on the imported DXF, each until the marking-run dialog shows; the time is the
// second's, the counters both, the resident memory after each and the page faults of the
// second.
void BM_SecondF5OnBulgedDxf(benchmark::State& state) {
  const std::string path = BulgedDxf(static_cast<int>(state.range(0)));
  TMainForm& form = Form();
  double first = 0, second = 0, rssFirst = 0, rssSecond = 0, faultsSecond = 0;
  for (auto _ : state) {
    Answers answers;
    ImportIntoNewDocument(path, answers);
    Clock::time_point start = Clock::now();
    mnuMarkTestClick(form, &form);
    first = Seconds(start);
    rssFirst = ResidentMB();
    const double faults = MinorFaults();
    start = Clock::now();
    mnuMarkTestClick(form, &form);
    second = Seconds(start);
    faultsSecond = MinorFaults() - faults;
    rssSecond = ResidentMB();
    state.SetIterationTime(second);
    if (answers.dialogs != 2) state.SkipWithError("the marking-run dialog did not show twice");
    if (!answers.unexpected.empty()) state.SkipWithError(answers.unexpected.c_str());
  }
  state.counters["first_s"] = first;
  state.counters["second_s"] = second;
  state.counters["rss_first_MB"] = rssFirst;
  state.counters["rss_second_MB"] = rssSecond;
  state.counters["second_faults"] = faultsSecond;
  NewDocument();
}
BENCHMARK(BM_SecondF5OnBulgedDxf)
    ->Arg(100000)
    ->Arg(200000)
    ->Arg(800000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// F5 ten times on 1,000 hatched TrueType serial texts: the resident memory after the first
// and the last, and its growth.
void BM_F5OnThousandSerialTexts(benchmark::State& state) {
  TMainForm& form = Form();
  NewDocument();
  CLayData& doc = *ActiveDocument;
  for (int i = 0; i < 1000; ++i) {
    CObjectData& o = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
    o.Kind = okSerialText;
    o.FontName = "WenQuanYi Zen Hei";
    o.TextHeight = 0.6;
    o.Fill1Spacing = 0.04;
    o.SerialWidth = 6;
    o.SerialIncrement = 1;
    o.SerialNumberText = std::to_string(100000 + i);
    o.SerialPrefix = "LOT ";
    const double x = 1000 + (i % 25) * 4000.0, y = 1000 + (i / 25) * 2500.0;
    o.Box = DBOX(x, y, x + 3500, y + 2000);
    GenerateCurvesSafely(o, "LOT " + std::to_string(100000 + i));
    o.MoveBy(x, y, true, nullptr);
  }
  doc.UpdateBounds();
  if (!doc.Head->FirstSegment) return state.SkipWithError("the texts have no curves (font missing?)");
  Answers answers;
  double first = 0, last = 0, peak = 0;
  for (auto _ : state) {
    for (int press = 0; press < 10; ++press) {
      mnuMarkTestClick(form, &form);
      last = ResidentMB();
      if (press == 0) first = last;
      peak = std::max(peak, last);
    }
  }
  if (answers.dialogs != 10 * state.iterations()) state.SkipWithError("the dialog did not show");
  if (!answers.unexpected.empty()) state.SkipWithError(answers.unexpected.c_str());
  state.counters["rss_first_MB"] = first;
  state.counters["rss_last_MB"] = last;
  state.counters["rss_growth_pct"] = first > 0 ? (peak - first) * 100 / first : 0;
  NewDocument();
}
BENCHMARK(BM_F5OnThousandSerialTexts)->Iterations(1)->Unit(benchmark::kMillisecond);

// Undo (the toolbar button) on a drawing of count small squares, one step back.
void BM_UndoOnObjects(benchmark::State& state) {
  TMainForm& form = Form();
  NewDocument();
  CLayData& doc = *ActiveDocument;
  const int count = static_cast<int>(state.range(0));
  const int perRow = static_cast<int>(std::ceil(std::sqrt(count)));
  const double pitch = kField / perRow;
  for (int i = 0; i < count; ++i) {
    const double x = (i % perRow) * pitch, y = (i / perRow) * pitch, s = pitch * 0.8;
    const double p[10] = {x, y, x + s, y, x + s, y + s, x, y + s, x, y};
    doc.AddObject(META_POLYLINE, 5, 1, p);
  }
  doc.SaveHistory(1);
  double firstMs = -1;
  for (auto _ : state) {
    state.PauseTiming();
    ActiveDocument->HistoryPos = ActiveDocument->HistoryTop = 1;
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    spbnUndoClick(form, &form);
    if (firstMs < 0) firstMs = Seconds(start) * 1e3;
  }
  state.counters["first_undo_ms"] = firstMs;
  if (ActiveDocument->ObjectCount != count) state.SkipWithError("objects lost");
  state.SetItemsProcessed(state.iterations() * count);
  NewDocument();
}
BENCHMARK(BM_UndoOnObjects)->Arg(8000)->Arg(65535)->Iterations(10)->Unit(benchmark::kMillisecond);

// The edits of the operator after the import, each through the window.
enum class Edit { Drag, Centre, PenList, PenDialog };

// Answers the properties dialog: the pen field set and applied, then OK.
class PenAnswer : public Answers {
 public:
  int Show(vcl::UiRequest& r) override {
    auto* dialog = r.kind == vcl::UiKind::ShowModal ? dynamic_cast<TfrmProperty*>(r.component) : nullptr;
    if (!dialog) return Answers::Show(r);
    dialog->leObjLayerNo->SetText(IntToStr(pen));
    dialog->btApplyInfo->Click();
    dialog->bitbtnOk->Click();
    return mrOk;
  }
  int pen = 0;
};

// A drag of the selection's centre mark by dx canvas pixels, pressed, moved and released.
void DragSelection(TMainForm& form, int dx) {
  const int cx = static_cast<int>(form.SelBoxPx[0] + form.SelBoxPx[2]) / 2;
  const int cy = static_cast<int>(form.SelBoxPx[1] + form.SelBoxPx[3]) / 2;
  CurrentTool = tcArrow;
  DragState = dsIdle;
  form.pboxLayer->MouseMove(TShiftState(), cx, cy);
  form.pboxLayer->MouseDown(mbLeft, TShiftState{ssLeft}, cx, cy);
  form.pboxLayer->MouseMove(TShiftState{ssLeft}, cx + dx, cy);
  form.pboxLayer->MouseUp(mbLeft, TShiftState(), cx + dx, cy);
}

// FNV-1a of a file's bytes (the undo snapshot), to compare between builds.
std::uint32_t FileHash(const std::string& path) {
  std::uint32_t hash = 2166136261u;
  std::ifstream in(path, std::ios::binary);
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i)
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 16777619u;
  }
  return hash % 1000000007u;
}

// The first ten edits of one kind after File > Import of the DXF (argument: curves), each
// until the canvas has been painted again; the counters the slowest and the first, the
// picture after the last and the bytes of its undo snapshot.
void BM_FirstEditsOnBulgedDxf(benchmark::State& state, Edit edit) {
  const std::string path = BulgedDxf(static_cast<int>(state.range(0)));
  TMainForm& form = Form();
  PenAnswer answers;
  ImportIntoNewDocument(path, answers);
  Application->ProcessMessages();
  if (ActiveDocument->ObjectCount != 1 || ActiveDocument->SelectedCount != 1)
    return state.SkipWithError("nothing imported and selected");
  const std::int32_t top = ActiveDocument->HistoryTop;  // the import's own step
  double first = -1, slowest = 0;
  int n = 0;
  for (auto _ : state) {
    const int sign = n % 2 ? -1 : 1;
    if (edit == Edit::Centre) {
      state.PauseTiming();
      form.MoveSelection(sign * 7, sign * 3, 0);  // off the centre, without an undo step
      state.ResumeTiming();
    }
    const Clock::time_point start = Clock::now();
    switch (edit) {
      case Edit::Drag: DragSelection(form, sign * 5); break;
      case Edit::Centre: form.MenuItem("N7")->Click(); break;
      case Edit::PenList:
        form.lbLayerPara->SetItemIndex(1 + n % 2);
        form.lbLayerPara->OnDblClick(form.lbLayerPara);
        break;
      case Edit::PenDialog:
        answers.pen = 1 + n % 2;
        popPropertiesClick(form, &form);
        break;
    }
    // The paint the edit asked for; the window stays hidden here, so it is made by hand.
    Application->ProcessMessages();
    if (edit != Edit::PenList) form.pboxLayer->Repaint();
    const double took = Seconds(start);
    if (first < 0) first = took;
    slowest = std::max(slowest, took);
    ++n;
  }
  if (!answers.unexpected.empty()) state.SkipWithError(answers.unexpected.c_str());
  if (edit != Edit::PenList && ActiveDocument->HistoryTop != top + n)
    state.SkipWithError("an edit took no undo step");
  if (edit == Edit::PenDialog && ActiveDocument->Head->PenIndex != 1 + (n - 1) % 2)
    state.SkipWithError("the pen did not change");
  state.counters["first_s"] = first;
  state.counters["slowest_s"] = slowest;
  state.counters["picture_hash"] = benchmark::Counter(PictureHash(form));
  if (ActiveDocument->HistoryTop > 0)
    state.counters["snapshot_hash"] = benchmark::Counter(FileHash(
        benchfiles::ProgramFolder() + "His/LayerHis" + std::to_string(ActiveDocument->HistoryTop % 10) + ".tmp"));
  NewDocument();
}
BENCHMARK_CAPTURE(BM_FirstEditsOnBulgedDxf, drag, Edit::Drag)
    ->Arg(800000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstEditsOnBulgedDxf, centre, Edit::Centre)
    ->Arg(800000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstEditsOnBulgedDxf, pen_list, Edit::PenList)
    ->Arg(800000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FirstEditsOnBulgedDxf, pen_dialog, Edit::PenDialog)
    ->Arg(800000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
