// After each marked piece: serial numbers count on, text-file objects move to their next
// item, date objects take the current time; each object so changed is regenerated, put
// back at its corner and, on the flat path, gets new step lists. All progress lives in the
// objects' own fields, so it is saved with the drawing.
#include <charconv>
#include <limits>

#include "document/engine_hooks.h"
#include "document/document_view.h"
#include "document/drawing_file.h"
#include "document/messages.h"
#include "document/lay_data.h"
#include "document/regeneration.h"
#include "document/variable_content.h"

namespace {

bool IsCounterKind(std::uint8_t kind) {
  return kind == okSerialText || kind == okDataMatrix || kind == okPdf417 ||
         kind == okLinearBarcode || kind == okArcText;
}

bool IsTextFileObject(const CObjectData& o) {
  return o.Kind == okSerialText && o.SerialSource == 0;
}

bool IsDue(const CObjectData& o) {
  if (o.Kind == okDateText) return true;
  if (!IsCounterKind(o.Kind) || o.SerialIncrement == 0) return false;
  return IsTextFileObject(o) ? !o.TextFileLineText.empty() : !o.SerialNumberText.empty();
}

void AdvanceItemPosition(CObjectData& o) {
  if (o.TextFileCurrentLine == o.TextFileLastLine && o.TextFileLastLine != 0)
    o.TextFileCurrentLine = 0;
  else
    ++o.TextFileCurrentLine;
}

bool EveryNDue(const CObjectData& o) {
  if (o.Kind == okDateText || o.SerialEveryN == 0) return true;
  return o.SerialEveryN > 0 && o.SerialMarkCounter > 0 &&
         o.SerialMarkCounter % o.SerialEveryN == 0;
}

// The number as a 64-bit decimal, 0 when the text is not one. Numbers of any length the
// object dialog allows, and their sums, never wrap into a repeated serial; at the end of the
// 64-bit range the number stays where it is.
AnsiString NextSerialText(CObjectData& o) {
  const std::string_view text = o.SerialNumberText;
  const char* end = text.data() + text.size();
  std::int64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end) value = 0;
  std::int64_t next = value;
  const bool beyond = error == std::errc::result_out_of_range && rest == end;
  if (!beyond && !__builtin_add_overflow(value, std::int64_t{o.SerialIncrement}, &next))
    o.SerialNumberText = std::to_string(next);
  return SerialContentText(o);
}

AnsiString NextTextFileItem(CObjectData& o) {
  AnsiString item = o.TextFileLineText;
  std::int32_t ended = 0;
  if (!ReadTextFileItem(o.TextFileName, item, o.TextFileFirstLine + o.TextFileCurrentLine, ended))
    ReportTextFileEnded();
  if (ended == 0 && o.TextFileLastLine == 0) ReportTextFileEnded();
  o.TextFileLineText = item;
  return o.SerialPrefix.str() + item + o.SerialSuffix.str();
}

AnsiString NextText(CObjectData& o) {
  if (o.Kind == okDateText) return FormatDateText(static_cast<std::uint32_t>(o.DateFormat));
  if (IsTextFileObject(o)) return NextTextFileItem(o);
  return NextSerialText(o);
}

// Regenerates a due object; false when its every-N step is not due yet.
bool RefreshObject(CObjectData& o, bool flat) {
  const double x0 = o.Box.x0, y0 = o.Box.y0;
  if (IsTextFileObject(o)) AdvanceItemPosition(o);
  if (o.SerialMarkCounter < std::numeric_limits<std::int32_t>::max()) ++o.SerialMarkCounter;
  if (!EveryNDue(o)) return false;
  GenerateCurvesSafely(o, NextText(o));
  // An object left without curves keeps its matrix: moving an empty box would compose a
  // meaningless translation into it.
  if (o.SegmentCount > 0 && !o.Box.IsEmpty()) {
    o.ApplyTransform(true, 1, 0, 0, 1, 0, 0);
    o.MoveBy(x0, y0, true, nullptr);
  }
  if (flat) RebuildObjectStepLists(o);
  return true;
}

}  // namespace

std::int32_t CLayData::RefreshVariableObjects() {
  const bool flat = FlatMarkingPath();
  bool regenerated = false;
  std::int32_t n = 0;
  for (CObjectData* o = Head; o && n < ObjectCount; o = o->Next, ++n)
    if (IsDue(*o) && RefreshObject(*o, flat)) regenerated = true;
  if (!regenerated) return 0;
  if (View) View->Invalidate();
  return 1;
}
