#include "editing/import_commands.h"

#include <memory>

#include "document/dxf_import.h"
#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/import_hooks.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/parameter_array.h"
#include "document/plot_handover.h"
#include "document/plot_import.h"
#include "document/wmf_import.h"
#include "editing/align_commands.h"
#include "editing/dxf_convert_form.h"
#include "editing/import_formats.h"
#include "editing/progress_form.h"
#include "mainwindow/main_form.h"
#include "marking/hardware_libraries.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl_ui_hook.h"

namespace {

const char* const kWmfMessage = "导入文件 -- 重新计算图形单元大小。\r\n这项进程可能需要一些时间，请等待。";

// An import that yields no curves, where its reader has not said why, says so with this.
const char* const kNothingImported = "文件中没有找到可导入的图形！";

void ReportNothingImported() { Application->MessageBox(kNothingImported, "警告", MB_OK); }

// Notes whether a reader showed anything while it lives, so the command adds its own box
// only where the reader said nothing.
class ReaderBoxes : public vcl::UiHook {
 public:
  ReaderBoxes() : next_(vcl::SetUiHook(this)) {}
  ~ReaderBoxes() override { vcl::SetUiHook(next_); }
  ReaderBoxes(const ReaderBoxes&) = delete;
  ReaderBoxes& operator=(const ReaderBoxes&) = delete;
  int Show(vcl::UiRequest& request) override {
    shown_ = true;
    vcl::SetUiHook(next_);
    struct Back {
      ReaderBoxes* self;
      ~Back() { vcl::SetUiHook(self); }
    } back{this};
    return vcl::ShowUi(request);
  }
  bool Shown() const { return shown_; }

 private:
  vcl::UiHook* next_;
  bool shown_ = false;
};

// The screen cursor goes back to the default however the command ends.
struct HourGlass {
  HourGlass() { Screen->SetCursor(crHourGlass); }
  ~HourGlass() { Screen->SetCursor(crDefault); }
};

// The metafile's logical units scaled so that the drawing fills half the field, centred.
void FitMetafile(CObjectData& object, CLayData& doc, std::int32_t count) {
  const DBOX box = object.Box;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const double fx = w >= 1e-10 ? FieldWidthUm / w * 0.5 : 1.0;
  const double fy = h >= 1e-10 ? FieldHeightUm / h * 0.5 : 1.0;
  const double f = std::min(fx, fy);
  frmProgress->statxtCap->SetCaption(kWmfMessage + AnsiString("\r\n它由 ") + IntToStr(count) + "个图形单元组成!");
  frmProgress->cgaugProgress->SetMaxValue(count);
  object.ScaleBy(0, 0, f, f);
  doc.SelectionBox = object.Box;
  const double dx = FieldWidthUm * 0.5 - (object.Box.x0 + object.Box.x1) * 0.5;
  const double dy = FieldHeightUm * 0.5 - (object.Box.y0 + object.Box.y1) * 0.5;
  frmProgress->statxtCap->SetCaption(kWmfMessage + AnsiString("\r\n它由") + IntToStr(count) + "个图形单元组成!");
  object.MoveBy(dx, dy, false, frmProgress->Gauge());
}

// The size dialog for a DXF drawing larger than the field.
bool AskDxfScaleDialog(double width, double height, double& unitsPerMm) {
  std::unique_ptr<TdlgReadDxfConvert> dialog(new TdlgReadDxfConvert(Application));
  dlgReadDxfConvert = dialog.get();
  dialog->SourceWidth = width;
  dialog->SourceHeight = height;
  const bool confirmed = dialog->ShowModal() == mrOk;
  unitsPerMm = dialog->UnitsPerMm;
  dlgReadDxfConvert = nullptr;
  return confirmed;
}

void RegisterImportHooksOfTheSystem() {
  ImportHooks hooks;
  hooks.FieldLimitsMm = [](double& x, double& y) {
    x = SystemParameters ? SystemParameters->GetFloat("MarkMaxX") : FieldWidthUm / 1000.0;
    y = SystemParameters ? SystemParameters->GetFloat("MarkMaxY") : FieldHeightUm / 1000.0;
  };
  hooks.DxfUnitsPerMm = [] { return DxfUnitsPerMm; };
  hooks.PenColor = [](std::int32_t pen) { return LayerColors[pen >= 0 && pen < 7 ? pen : 0]; };
  hooks.AskDxfScale = &AskDxfScaleDialog;
  RegisterImportHooks(hooks);
}

// The whole field in view, the arrow tool's cursor, nothing selected.
void ReadyCanvasForImport(TMainForm& form, CLayData& doc) {
  form.FitView();
  form.pboxLayer->SetCursor(crArrow);
  if (doc.SelectedCount > 0) form.DeselectAll();
}

// The end of every import that selected what it read: centred in the field.
void CentreImportedSelection(TMainForm& form, CLayData& doc) {
  doc.SelectionBounds();
  form.RefreshSelBoxPx();
  CenterSelection(doc);
  form.RefreshSelBoxPx();
}

}  // namespace

void mnuFileImportClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CLayData& doc = *ActiveDocument;
  if (!AdmitObjects(doc, 1)) return;  // every import adds at least one object
  form.OpenDialog->SetTitle("导入");
  form.OpenDialog->SetInitialDir(DataPath);
  form.OpenDialog->SetDefaultExt(ImportFormats().front().Extension);
  form.OpenDialog->SetFilter(ImportFilter());
  if (!form.OpenDialog->Execute()) {
    doc.UpdateBounds();
    form.pboxLayer->Repaint();
    return;
  }
  ReadyCanvasForImport(form, doc);
  const AnsiString path = form.OpenDialog->FileName();
  DataPath = ExtractFilePath(path);
  const AnsiString ext = LowerCase(ExtractFileExt(path));
  const ImportFormat* format = FindImportFormat(ext);
  if (!format) return;
  HourGlass hourGlass;
  CEditStep step(doc);
  std::int32_t idx = -1;
  if (format->Placement == ImportPlacement::ReadFirst) {
    // Read before the snapshot: a refused or failed drawing leaves no undo step. The read
    // object itself goes into the drawing; a copy of a large one would cost more than
    // reading it.
    auto drawing = std::make_unique<CObjectData>();
    ReaderBoxes boxes;
    const ImportResult read = format->Read(*drawing, path, nullptr);
    if (read.Status == ImportStatus::Refused) return;
    if (read.Status != ImportStatus::Read || drawing->SegmentCount <= 0) {
      if (!boxes.Shown()) ReportNothingImported();
      return;
    }
    step.Take();
    idx = doc.AddObjectAsCopy(std::move(drawing));
    if (idx < 0) return;
    doc.View = form.LayerView;
  } else if (format->Placement == ImportPlacement::AsRead) {
    doc.View = form.LayerView;
    // Read outside the list, so the pen objects a reader makes find the room it would hold.
    auto object = std::make_unique<CObjectData>();
    ReaderBoxes boxes;  // the pen objects' limit box, say
    if (format->Read(*object, path, nullptr).Status != ImportStatus::Read) {
      // No pen object either.
      if (doc.SelectedCount <= 0 && !boxes.Shown()) ReportNothingImported();
    } else {
      object->CreationBox() = object->Box;
      step.Take();
      doc.AddObject(std::move(object));
    }
    CentreImportedSelection(form, doc);
    form.spbnRefreshClick(&form);
    form.pboxLayer->Repaint();
    return;
  } else {
    step.Take();
    idx = doc.AddObject(0, 0, 0, nullptr);
    doc.View = form.LayerView;
    CObjectData* object = doc.ObjectAt(idx);
    if (!object) return;
    ProgressWindow progress(&form);
    progress->statxtCap->SetCaption(kWmfMessage);
    ReaderBoxes boxes;
    const ImportResult read = format->Read(*object, path, progress->Gauge());
    if (read.Status != ImportStatus::Read || object->SegmentCount <= 0) {
      doc.DeleteObject(idx);
      if (!boxes.Shown()) ReportNothingImported();
      return;
    }
    FitMetafile(*object, doc, read.Count);
  }
  doc.ToggleSelect(idx);
  doc.SelectionBounds();
  if (CObjectData* object = doc.ObjectAt(idx)) object->CreationBox() = object->Box;
  CentreImportedSelection(form, doc);
  // One paint, with the document box brought up to date: a paint before it would be drawn
  // over before the window ever shows it, and costs as much as this one on a large drawing.
  doc.UpdateBounds();
  form.pboxLayer->Repaint();
}

void plt1Click(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  CLayData& doc = *ActiveDocument;
  if (!AdmitObjects(doc, 1)) return;
  if (!TraluxReadAll) {
    Application->MessageBox("Tralux.dll 或其 readall 未能加载，无法引入plt文件。", "错误", MB_OK);
    return;
  }
  if ((TraluxReadAll() & 0xFF) == 0) {
    doc.UpdateBounds();
    form.pboxLayer->Repaint();
    return;
  }
  ReadyCanvasForImport(form, doc);
  HourGlass hourGlass;
  // The step's snapshot is taken when the reader's pen objects go into the drawing.
  CEditStep step(doc);
  doc.View = form.LayerView;
  // The reader's pen objects take the lines; the placeholder it is given stays outside the list.
  CObjectData placeholder;
  ReaderBoxes boxes;
  ImportPlotLibraryOutput(&placeholder);
  if (doc.SelectedCount <= 0 && !boxes.Shown()) ReportNothingImported();
  CentreImportedSelection(form, doc);
  form.spbnRefreshClick(&form);
  form.pboxLayer->Repaint();
}

void AttachImportCommands(TMainForm& form) {
  RegisterImportHooksOfTheSystem();
  form.BindClicks({{"mnuFileImport", &mnuFileImportClick},
                   {"spbnImport", &mnuFileImportClick},
                   {"plt1", &plt1Click}});
  // The re-import is published without a control of its own.
}
