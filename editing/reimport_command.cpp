// Re-import of the selected vector objects: one chosen file of the import formats (one of
// another extension is read as a plot file) is read again into each of them in selection
// order and fitted into the object's old box, with the rotation the object had. Each read
// takes its own undo snapshot.
#include "editing/reimport_command.h"

#include <cmath>
#include <vector>

#include "document/edit_step.h"
#include "document/lay_data.h"
#include "editing/import_formats.h"
#include "editing/progress_form.h"
#include "mainwindow/main_form.h"

namespace {

// The file's drawing in place of the object's curves; false when nothing usable was read
// (a refused drawing among it).
bool ReadInto(CLayData& doc, CObjectData& object, const AnsiString& path,
              const ImportFormat& format) {
  CEditStep step(doc);
  step.Take();
  object.ClearSegments();
  return format.Read(object, path, nullptr).Status == ImportStatus::Read;
}

// The one factor that fits the new box into the old; a side the new box lacks does not
// count, and with neither the drawing keeps its size.
double FitFactor(const DBOX& old, const DBOX& now) {
  const double w = now.x1 - now.x0, h = now.y1 - now.y0;
  const bool hasW = w > 1e-10, hasH = h > 1e-10;
  const double kx = (old.x1 - old.x0) / w, ky = (old.y1 - old.y0) / h;
  if (hasW && hasH) return std::min(kx, ky);
  if (hasW) return kx;
  if (hasH) return ky;
  return 1.0;
}

void FitIntoOldBox(CObjectData& object, const DBOX& old, const AnsiString& path) {
  object.Name = path;
  const double k = FitFactor(old, object.Box);
  object.RotateBy(object.Centre.x, object.Centre.y, object.Angle);
  object.ScaleBy(object.Box.x0, object.Box.y0, k, k);
  object.MoveBy(old.x0, old.y0, true);
}

}  // namespace

void popUpdateClick(TMainForm& form, TObject* Sender) {
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount <= 0) return;
  CLayData& doc = *ActiveDocument;
  form.OpenDialog->SetTitle("导入");
  form.OpenDialog->SetInitialDir(DataPath);
  form.OpenDialog->SetDefaultExt(ImportFormats().front().Extension);
  form.OpenDialog->SetFilter(ReimportFilter());
  enum : std::uint8_t { kNotAsked = 0, kNoFile = 255, kFileRead = 2 } mode = kNotAsked;
  form.FitView();
  auto* owner = dynamic_cast<TComponent*>(Sender);
  ProgressWindow progress(owner ? owner : &form, doc.SelectedCount);
  progress->SetMouseCapture(true);
  Screen->SetCursor(crHourGlass);
  doc.View = form.LayerView;
  AnsiString path;
  const ImportFormat* format = nullptr;
  const std::vector<std::int32_t> indexes = doc.SelectedIndexes;
  for (std::size_t k = 0; k < indexes.size(); ++k) {
    progress->statxtCap->SetCaption("更新对象日期。\r\n这项进程可能需要几分钟时间,请等待。\r\n在" +
                                    IntToStr(doc.SelectedCount) + "中第" + IntToStr(k + 1) +
                                    "个对象正在加载……");
    CObjectData* object = doc.ObjectAt(indexes[k]);
    if (!object) continue;
    if (object->Kind == okVector) {
      // One step per object read: the read takes its snapshot, the fit belongs to it.
      CEditStep step(doc);
      const DBOX old = object->Box;
      bool read = false;
      if (mode == kNotAsked) {
        mode = kNoFile;
        if (form.OpenDialog->Execute()) {
          path = form.OpenDialog->FileName();
          format = &ReimportFormat(LowerCase(ExtractFileExt(path)));
          DataPath = ExtractFilePath(path);
          if (doc.SelectedCount > 0) form.DeselectAll();
          if (!ReadInto(doc, *object, path, *format)) continue;
          mode = kFileRead;
          read = true;
        }
      } else if (mode == kFileRead) {
        // A later read that gives nothing leaves the object empty; there is nothing to fit.
        read = ReadInto(doc, *object, path, *format) && object->SegmentCount > 0;
      } else {
        continue;
      }
      if (read) FitIntoOldBox(*object, old, path);
      doc.ToggleSelect(object->Index);
    }
    doc.SelectionBounds();
    form.ShowSelectionRange();
    form.RefreshSelBoxPx();
    form.pboxLayer->Invalidate();
  }
  Screen->SetCursor(crDefault);
  doc.UpdateBounds();
}
