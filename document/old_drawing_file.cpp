// Drawing files of the two older versions ("Zan-o File V3", "Zan-o File VIII"): 1122-byte
// records without a matrix, plain text carried as RTF, and no pen block of use: a read sets
// fixed pen values instead. Each object is fitted into its stored box.
#include <cstring>
#include <new>

#include "document/drawing_file.h"
#include "document/messages.h"
#include "document/engine_hooks.h"
#include "document/lay_data.h"
#include "document/object_record.h"
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "document/regeneration.h"
#include "document/rtf_text.h"
#include "document/variable_content.h"

namespace {

struct FixedPenValue {
  const char* key;
  std::int32_t value;
};

// Three of these are not pen keys: the pen set holds none of them, so SetInt leaves them out.
constexpr FixedPenValue kOldPenValues[15] = {
    {pen_key::kLaserPower, 50},      {pen_key::kQFrequency, 20000},  {pen_key::kPOnStepLong, 5},
    {pen_key::kPLongJumpDelay, 500}, {pen_key::kPOnDelayBef, 500},   {"PLaserOnDelay", 0},
    {pen_key::kPOnDelayMid, 50},     {pen_key::kPOnDelayEnd, 200},   {pen_key::kBigAngleDelay, 500},
    {pen_key::kPOffStepLong, 10},    {"POffDelayBef", 0},            {pen_key::kPOffDelayMid, 20},
    {"POffDelayEnd", 0},             {pen_key::kPlaserspeed, 200},   {pen_key::kPlaseroffspeed, 1500}};

void SetOldPenValues() {
  CParameterArray* pens = CurrentPenSet();
  if (!pens) return;
  for (const FixedPenValue& v : kOldPenValues) pens->SetInt(v.key, v.value);
  pens->SetSectionName(kFirstPenSection);
}

// Scaled about the origin to fill the stored box exactly, then put at its corner.
void FitOldObject(CObjectData& o, const DBOX& stored) {
  double w = o.Box.x1 - o.Box.x0, h = o.Box.y1 - o.Box.y0;
  if (!(w > 0)) w = 1;
  if (!(h > 0)) h = 1;
  o.ScaleBy(0, 0, (stored.x1 - stored.x0) / w, (stored.y1 - stored.y0) / h);
  o.MoveBy(stored.x0, stored.y0, true, nullptr);
}

AnsiString OldContentText(const CObjectData& o) {
  switch (o.Kind) {
    case okText:
      return o.Text.str();
    case okDateText:
      return FormatDateText(static_cast<std::uint32_t>(o.DateFormat));
    default:
      return SerialContentText(o);  // serial, barcodes and arc text alike
  }
}

// The settings the current reader builds from are made to say what the older reader
// showed, so a converted drawing saved and opened again shows the same: an arc text
// takes its serial text as its text, and a serial object counts instead of reading the
// text file that the older reader never read.
void ConvertOldContent(CObjectData& o) {
  if (o.Kind == okArcText) o.Text = SerialContentText(o);
  if (o.Kind == okSerialText) o.SerialSource = 1;
}

// AddedThenCut: the file ended inside the object's curves; it keeps the curves read whole.
enum class OldRead { Added, AddedThenCut, Skipped, Cut, NoMemory };

OldRead ReadOldVector(ByteReader& reader, const OldObjectRecord& record, CObjectData& o) {
  o.SetOldAttributes(record);
  const CurveRead curves = ReadObjectCurves(reader, o);
  if (curves == CurveRead::NoMemory) return OldRead::NoMemory;
  if (curves == CurveRead::Cut && o.SegmentCount == 0) return OldRead::Cut;
  o.UpdateBounds();
  FitOldObject(o, record.Box());
  return curves == CurveRead::Cut ? OldRead::AddedThenCut : OldRead::Added;
}

OldRead ReadOldRegenerated(ByteReader& reader, const OldObjectRecord& record, CObjectData& o) {
  std::string rtf;
  if (record.Kind() == okText) {
    std::uint32_t length = 0;
    if (!reader.Get(length) || length > reader.Remaining()) return OldRead::Cut;
    const std::uint8_t* text = reader.Take(length);
    if (!text) return OldRead::Cut;  // the file turned out shorter than it said
    rtf.assign(reinterpret_cast<const char*>(text), length);
  }
  o.SetOldAttributes(record);
  if (record.Kind() == okText) o.Text = RtfPlainText(rtf);
  ConvertOldContent(o);
  GenerateCurvesNotingMissing(o, OldContentText(o));
  if (o.IsUnbuilt()) return OldRead::Added;  // stands in its stored box, unturned
  if (o.Box.IsEmpty()) return OldRead::Skipped;
  o.RotateBy(o.Centre.x, o.Centre.y, record.Angle());
  FitOldObject(o, record.Box());
  return OldRead::Added;
}

OldRead ReadOldObject(ByteReader& reader, std::unique_ptr<CObjectData>& object) {
  OldObjectRecord record;
  if (!reader.Read(record.Bytes, kOldObjectRecordSize)) return OldRead::Cut;
  if (record.Kind() > okArcText) return OldRead::Skipped;
  try {
    object = std::make_unique<CObjectData>();
    if (record.Kind() == okVector) return ReadOldVector(reader, record, *object);
    return ReadOldRegenerated(reader, record, *object);
  } catch (const std::bad_alloc&) {
    return OldRead::NoMemory;
  }
}

}  // namespace

std::int32_t CLayData::LoadOldVersion(const AnsiString& fileName, std::int32_t mode) {
  FileReader file(fileName);
  if (!file.IsOpen()) return kFileFailed;
  ByteReader& reader = file.Reader();
  std::uint8_t head[kHeaderSize];
  if (!reader.Read(head, kHeaderSize)) return kFileUnknownHeader;
  const std::uint16_t offset = GetField<std::uint16_t>(head, kHeaderTextSize);
  std::memcpy(PenBlock, head + kPenBlockOffset, sizeof PenBlock);
  if (mode < 0) SetOldPenValues();
  std::uint16_t count = 0;
  if (!reader.Seek(offset) || !reader.Get(count)) return kFileOk;
  std::vector<std::unique_ptr<CObjectData>> objects;
  std::int32_t result = kFileOk;
  for (std::uint32_t i = 0; i < count && ObjectCount + std::int32_t(objects.size()) < kMaxObjects;
       ++i) {
    std::unique_ptr<CObjectData> object;
    const OldRead read = ReadOldObject(reader, object);
    if (read == OldRead::AddedThenCut) objects.push_back(std::move(object));
    if (read == OldRead::Cut || read == OldRead::AddedThenCut) break;
    if (read == OldRead::NoMemory) {
      ReportPointAllocationFailure();
      result = kFileNoMemory;
      break;
    }
    if (read == OldRead::Added) objects.push_back(std::move(object));
  }
  AdoptObjects(objects, true);
  UpdateBounds();
  return result;
}
