// The insert and edit commands of the text-like objects. Every value is converted and every
// item read before the document changes, so a bad field, a refused pen or a missing item
// file leaves the document, the undo ring and the modified flag as they were.
#include "editing/object_commands.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "document/edit_step.h"
#include "document/field_size.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/object_data.h"
#include "document/regeneration.h"
#include "document/variable_content.h"
#include "editing/object_settings.h"
#include "editing/objects_form.h"
#include "mainwindow/main_form.h"

namespace {

const char* const kBadNumber = "Input a invalidate nember! Correct it please.";
const char* const kBadNumberCaption = "Error warning";
const char* const kShortened = "文本超出对象的容量，已在整字处截断。";
const char* const kNoItemFile = "没有相对应文件，或空文件";
const char* const kItemsEnded = "文件读完";

std::int64_t Trunc(double v) { return static_cast<std::int64_t>(std::trunc(v)); }

// The content text the generator of the settings' kind builds from; nothing when the item
// file of a file-mode serial text cannot be read (after saying so). A file-mode text stores
// the item read, inserted or edited alike, so the refresh before a mark advances it.
std::optional<AnsiString> ContentText(ObjectAttributes& settings) {
  CObjectData view;
  static_cast<ObjectAttributes&>(view) = settings;
  switch (settings.Kind) {
    case okText: return settings.Text.str();
    case okDateText: return FormatDateText(static_cast<std::uint32_t>(settings.DateFormat));
    case okGraduation: return AnsiString();
    case okArcText:
      settings.Text = SerialContentText(view);
      return settings.Text.str();
    case okSerialText:
      if (settings.SerialSource == 0) break;
      [[fallthrough]];
    default: return SerialContentText(view);
  }
  AnsiString item;
  std::int32_t ended = 0;
  if (!ReadTextFileItem(nullptr, settings.TextFileName, item,
                        settings.TextFileCurrentLine + settings.TextFileFirstLine, ended)) {
    Application->MessageBox(kNoItemFile, "错误", MB_OK);
    return std::nullopt;
  }
  if (!ended) Application->MessageBox(kItemsEnded, "错误", MB_OK);
  settings.TextFileLineText = item;
  return settings.SerialPrefix.str() + item + settings.SerialSuffix.str();
}

// Reads the dialog into settings and composes the content; nothing when the dialog holds
// something that must not be stored (after saying so). Conversion errors propagate.
std::optional<AnsiString> TakeDialog(const TfrmObjects& form, ObjectBranch branch, bool edit,
                                     const DialogScale& scale, ObjectAttributes& settings) {
  const DialogReading reading = ReadObjectDialog(form, branch, edit, scale, settings);
  if (reading.penRefused) {
    Application->MessageBox(kBadNumber, kBadNumberCaption, MB_OK);
    return std::nullopt;
  }
  if (reading.shortened) Application->MessageBox(kShortened, "警告", MB_OK);
  return ContentText(settings);
}

// Builds the curves; says why when they could not be built, and which characters are left
// out when the face lacks some of the text.
void Generate(CObjectData& object, const AnsiString& text) {
  GenerateCurvesSafely(object, text);
  if (object.SegmentCount <= 0 && !object.BuildFailure.empty()) {
    Application->MessageBox(object.BuildFailure, "错误", MB_OK);
    return;
  }
  const AnsiString lacking = MissingCharactersNote(object, text);
  if (!lacking.empty()) Application->MessageBox(lacking, "警告", MB_OK);
}

// Takes over the settings read without touching what the document keeps for the object.
void ApplySettings(CObjectData& object, const ObjectAttributes& settings) {
  const std::int32_t index = object.Index;
  const std::uint8_t selected = object.Selected;
  static_cast<ObjectAttributes&>(object) = settings;
  object.Index = index;
  object.Selected = selected;
}

// The rebuilt object joins the selection and keeps its box as the box it was made in.
void SelectRebuilt(TMainForm& window, CLayData& doc, CObjectData& object) {
  doc.ToggleSelect(object.Index);
  doc.SelectionBounds();
  object.CreationBox() = object.Box;
  window.RefreshSelBoxPx();
}

std::unique_ptr<TfrmObjects> MakeDialog(TMainForm& owner) {
  return std::make_unique<TfrmObjects>(&owner);
}

}  // namespace

DPOINT MoveToFieldCentre(const DBOX& box, std::int32_t fieldWidthUm, std::int32_t fieldHeightUm) {
  const std::int64_t cx = (Trunc(box.x0) + Trunc(box.x1)) / 2;
  const std::int64_t cy = (Trunc(box.y0) + Trunc(box.y1)) / 2;
  return {static_cast<double>(fieldWidthUm / 2 - cx), static_cast<double>(fieldHeightUm / 2 - cy)};
}

// ---- Insert -------------------------------------------------------------------------------

namespace {

void InsertObject(TMainForm& window, ObjectBranch branch) {
  if (!ActiveDocument) return;
  CLayData& doc = *ActiveDocument;
  if (!AdmitObjects(doc, 1)) return;
  auto form = MakeDialog(window);
  ShowBranchPages(*form, branch, nullptr);
  if (form->ShowModal() != mrOk) return;
  CObjectData fresh;
  ObjectAttributes settings = fresh;
  const std::optional<AnsiString> text = TakeDialog(*form, branch, false, {}, settings);
  if (!text) return;

  CEditStep step(doc);
  step.Take();
  // A failed add names no object (its low 16 bits would name one that is there).
  const std::int32_t index = doc.AddObject(0, 0, 1, nullptr);
  CObjectData* object = doc.ObjectAt(index);
  if (!object) return;
  ApplySettings(*object, settings);
  Generate(*object, *text);
  if (object->Box.IsEmpty()) {
    doc.DeleteObject(index);
  } else {
    const DPOINT move = MoveToFieldCentre(object->Box, FieldWidthUm, FieldHeightUm);
    object->MoveBy(move.x, move.y, false, nullptr);
    SelectRebuilt(window, doc, *object);
  }
  form.reset();
  window.pboxLayer->Invalidate();
}

}  // namespace

void mnuEditTextClick(TMainForm& window, TObject*) { InsertObject(window, ObjectBranch::Text); }
void mmuAutoClick(TMainForm& window, TObject*) { InsertObject(window, ObjectBranch::Serial); }
void mmuDateTimeClick(TMainForm& window, TObject*) { InsertObject(window, ObjectBranch::Date); }
void mmuBarcodeClick(TMainForm& window, TObject*) { InsertObject(window, ObjectBranch::Barcode); }
void mnuArcBrandClick(TMainForm& window, TObject*) { InsertObject(window, ObjectBranch::Arc); }
void N35Click(TMainForm& window, TObject*) { InsertObject(window, ObjectBranch::Graduation); }
void pmnuArrayClick(TMainForm&, TObject*) {}

// ---- Edit ---------------------------------------------------------------------------------

namespace {

double VectorLength(const CObjectData& object, double x, double y) {
  object.TransformVector(x, y);
  return std::hypot(x, y) * 0.1;
}

}  // namespace

void pmnuEditClick(TMainForm& window, TObject* Sender) {
  if (!Sender || !ActiveDocument || ActiveDocument->SelectedCount < 1) return;
  CLayData& doc = *ActiveDocument;
  const std::size_t count = std::min(static_cast<std::size_t>(doc.SelectedCount),
                                     doc.SelectedIndexes.size());
  if (count == 0) return;
  CObjectData* object = doc.ObjectAt(doc.SelectedIndexes[0]);
  if (!object) return;
  // A first object that is no text-like kind opens nothing and changes nothing.
  const std::optional<ObjectBranch> branch = BranchOfKind(object->Kind);
  if (!branch) return;
  // The others are held as objects: their indexes move when the first one is deleted.
  std::vector<CObjectData*> others;
  for (std::size_t i = 1; i < count; ++i)
    if (CObjectData* other = doc.ObjectAt(doc.SelectedIndexes[i]); other && other != object)
      others.push_back(other);
  const DialogScale scale{VectorLength(*object, 10, 0), VectorLength(*object, 0, 10)};

  auto form = MakeDialog(window);
  ShowBranchPages(*form, *branch, object);
  FillObjectDialog(*form, *branch, *object, scale);
  const DBOX savedBox = object->Box;
  if (form->ShowModal() != mrOk) return;
  ObjectAttributes settings = *object;
  const std::optional<AnsiString> text = TakeDialog(*form, *branch, true, scale, settings);
  if (!text) return;

  CEditStep step(doc);
  step.Take();
  window.DeselectAll();
  ApplySettings(*object, settings);
  object->ClearSegments();
  Generate(*object, *text);
  CObjectData* edited = object;
  if (object->Box.IsEmpty()) {
    doc.DeleteObject(object->Index);
    edited = nullptr;  // no template for the others
  } else {
    object->ApplyTransform(true, 1, 0, 0, 1, 0, 0);
    if (object->Kind != okText) object->MoveBy(savedBox.x0, savedBox.y0, true, nullptr);
    SelectRebuilt(window, doc, *object);
  }
  form.reset();
  for (CObjectData* other : others) {
    if (edited) other->Regenerate(edited);
    SelectRebuilt(window, doc, *other);
  }
  window.ShowSelectionRange();
  window.pboxLayer->Invalidate();
}

void AttachObjectCommands(TMainForm& form) {
  form.BindClicks({{"mnuEditText", &mnuEditTextClick},
                   {"spbtnTextt", &mnuEditTextClick},
                   {"mmuAuto", &mmuAutoClick},
                   {"spbnAddText", &mmuAutoClick},
                   {"mmuDateTime", &mmuDateTimeClick},
                   {"mmuBarcode", &mmuBarcodeClick},
                   {"mnuArcBrand", &mnuArcBrandClick},
                   {"spbnArcBran", &mnuArcBrandClick},
                   {"N35", &N35Click},
                   {"pmnuArray", &pmnuArrayClick},
                   {"pmnuEdit", &pmnuEditClick},
                   {"spbnEdit", &pmnuEditClick}});
}
