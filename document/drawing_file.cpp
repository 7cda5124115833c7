// Drawing files (".vq"): the 514-byte head (header text, section offset, pen block) and the
// object section. Reading goes through the file in pieces and checks every count and
// length against what remains before it allocates or reads; saving streams the file into
// a temporary file that then replaces the target, so a failed save leaves the old file
// whole.
#include "document/drawing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

#include "document/engine_hooks.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "document/object_record.h"
#include "document/parameter_array.h"
#include "document/pen_keys.h"
#include "document/regeneration.h"
#include "document/variable_content.h"
#include "platform/win/winpath.h"

namespace {

int OpenRegularFile(const AnsiString& path) {
  const int fd = ::open(win::ResolvePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::size_t FileSize(int fd) {
  struct stat info {};
  return fd >= 0 && ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

std::size_t ReadAt(int fd, std::uint64_t offset, void* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, static_cast<char*>(out) + done, n - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // a file that shrank while being read ends where it ended
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

FileReader::FileReader(const AnsiString& path, std::size_t window)
    : fd_(OpenRegularFile(path)),
      size_(FileSize(fd_)),
      reader_([this](std::uint64_t offset, void* out,
                     std::size_t n) { return ReadAt(fd_, offset, out, n); },
              size_, window) {}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::string HeaderText(const std::uint8_t* head, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(head);
  return std::string(text, ::strnlen(text, std::min(size, kHeaderTextSize)));
}

// ---- Writing ----------------------------------------------------------------------------

namespace {

bool IsStoredCode(std::int16_t code) {
  return code == META_POLYGON || code == META_POLYLINE || code == META_ELLIPSE ||
         code == META_ARC || code == SEG_LINE;
}

std::size_t StoredDoubles(std::int16_t code, std::int32_t count) {
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  return 2 * n + (code == META_ARC ? 1 : 0);
}

template <typename Fn>
void ForEachStoredCurve(const CObjectData& object, Fn fn) {
  std::int32_t n = 0;
  for (const SSegmentVector* c = object.FirstSegment; c && n < object.SegmentCount;
       c = c->Next, ++n)
    if (IsStoredCode(c->Code)) fn(*c);
}

// Gathers the small fields of a section and hands them on in pieces; point arrays longer
// than a piece pass straight through from where they lie.
class SectionPieces {
 public:
  explicit SectionPieces(const SectionOutput& output) : output_(output) {
    bytes_.reserve(kPiece + kObjectRecordSize + 16);
  }
  template <typename T>
  void Field(T value) {
    AppendField(bytes_, value);
  }
  void Bytes(const void* data, std::size_t size) {
    if (size < kPiece) {
      bytes_.append(static_cast<const char*>(data), size);
    } else if (Flush()) {
      ok_ = output_(static_cast<const char*>(data), size);
    }
    if (bytes_.size() >= kPiece) Flush();
  }
  void Zeros(std::size_t size) {
    static const char zeros[4096] = {};
    for (; size > 0 && ok_; size -= std::min(size, sizeof zeros))
      Bytes(zeros, std::min(size, sizeof zeros));
  }
  bool Flush() {
    if (ok_ && !bytes_.empty()) ok_ = output_(bytes_.data(), bytes_.size());
    bytes_.clear();
    return ok_;
  }
  bool Ok() const { return ok_; }

 private:
  static constexpr std::size_t kPiece = 1 << 20;
  const SectionOutput& output_;
  std::string bytes_;
  bool ok_ = true;
};

void WriteCurves(SectionPieces& out, const CObjectData& object) {
  std::uint32_t count = 0;
  ForEachStoredCurve(object, [&](const SSegmentVector&) { ++count; });
  out.Field(count);
  ForEachStoredCurve(object, [&](const SSegmentVector& c) {
    if (!out.Ok()) return;
    out.Field(c.Code);
    out.Field(static_cast<std::uint32_t>(std::max(c.PointCount, 0)));
    const std::size_t want = StoredDoubles(c.Code, c.PointCount);
    const std::size_t have = std::min(want, c.Points.size());
    out.Bytes(c.Points.data(), have * sizeof(double));
    out.Zeros((want - have) * sizeof(double));  // never short of what the count says
  });
}

std::size_t SectionSizeEstimate(const CLayData& document) {
  std::size_t size = 2;
  for (const CObjectData* o = document.Head; o; o = o->Next) {
    size += kObjectRecordSize;
    if (o->Kind != okVector) continue;
    size += 4;
    ForEachStoredCurve(*o, [&](const SSegmentVector& c) {
      size += 6 + 8 * StoredDoubles(c.Code, c.PointCount);
    });
  }
  return size;
}

}  // namespace

bool WriteObjectSection(const CLayData& document, const SectionOutput& output) {
  std::int32_t listed = 0;
  for (const CObjectData* o = document.Head; o && listed < document.ObjectCount; o = o->Next)
    ++listed;
  const std::int32_t count = std::min(listed, kMaxObjects);
  SectionPieces out(output);
  out.Field(static_cast<std::uint16_t>(count));
  const CObjectData* o = document.Head;
  for (std::int32_t i = 0; i < count && out.Ok(); ++i, o = o->Next) {
    o->SaveCurrentAttributes();
    if (o->Kind == okVector) CurrentAttributes.SetAngle(0.0);
    out.Bytes(CurrentAttributes.Bytes, kObjectRecordSize);
    if (o->Kind == okVector) WriteCurves(out, *o);
  }
  return out.Flush();
}

void AppendObjectSection(std::string& out, const CLayData& document) {
  out.reserve(out.size() + SectionSizeEstimate(document));
  WriteObjectSection(document, [&out](const char* bytes, std::size_t size) {
    out.append(bytes, size);
    return true;
  });
}

// ---- Reading ----------------------------------------------------------------------------

namespace {

// Doubles a curve code needs before CObjectData::AddSegment may read it.
std::size_t DoublesNeeded(std::int16_t code) {
  switch (code) {
    case META_POLYGON:
    case META_POLYLINE:
      return 0;
    case META_ARC:
      return 9;
    default:
      return 4;
  }
}

}  // namespace

CurveRead ReadObjectCurves(ByteReader& reader, CObjectData& object) {
  std::uint32_t count = 0;
  if (!reader.Get(count)) return CurveRead::Cut;
  std::vector<double> buffer;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int16_t code = 0;
    std::uint32_t n = 0;
    if (!reader.Get(code) || !reader.Get(n)) return CurveRead::Cut;
    const std::uint64_t doubles = 2 * std::uint64_t{n} + (code == META_ARC ? 1 : 0);
    if (doubles * sizeof(double) > reader.Remaining()) return CurveRead::Cut;
    try {
      buffer.resize(static_cast<std::size_t>(doubles) + 1);
    } catch (const std::bad_alloc&) {
      return CurveRead::NoMemory;
    }
    // A file may still turn out shorter than it said while it is read.
    if (!reader.Read(buffer.data(), static_cast<std::size_t>(doubles) * sizeof(double)))
      return CurveRead::Cut;
    // A curve whose code is not stored, or whose data is too short for its code, is
    // never built from bytes the file did not hold.
    if (!IsStoredCode(code) || doubles < DoublesNeeded(code) || n > INT32_MAX) continue;
    if (object.AddSegment(code, static_cast<std::int32_t>(n), buffer.data(), 1) ==
        kSegmentNoMemory)
      return CurveRead::NoMemory;
  }
  return CurveRead::Ok;
}

namespace {

bool IsRegeneratedKind(std::uint8_t kind) {
  return (kind >= okText && kind <= okArcText) || kind == okGraduation;
}

// The item of a text-file object as a drawing file's reader takes it.
AnsiString TextFileContent(CObjectData& o) {
  AnsiString item;
  std::int32_t ended = 0;
  if (!ReadTextFileItem(o.TextFileName, item, o.TextFileFirstLine + o.TextFileCurrentLine, ended))
    ReportTextFileMissing();
  if (ended == 0) ReportTextFileEnded();
  o.TextFileLineText = item;
  return o.SerialPrefix.str() + item + o.SerialSuffix.str();
}

AnsiString ContentText(CObjectData& o, SectionFlavour flavour) {
  switch (o.Kind) {
    case okText:
    case okArcText:
      return o.Text.str();
    case okSerialText:
      if (o.SerialSource == 0 && flavour == SectionFlavour::DrawingFile) return TextFileContent(o);
      return SerialContentText(o);
    case okDateText:
      return FormatDateText(static_cast<std::uint32_t>(o.DateFormat));
    case okDataMatrix:
    case okPdf417:
    case okLinearBarcode:
      return SerialContentText(o);
    default:
      return "";
  }
}

void PlaceObject(CObjectData& o, const DBOX& stored) {
  o.ApplyTransform(true, 1, 0, 0, 1, 0, 0);
  o.MoveBy(stored.x0, stored.y0, true, nullptr);
}

// AddedThenCut: the data ended inside the object's curves; it keeps the curves read whole.
enum class ObjectRead { Added, AddedThenCut, Skipped, Cut, NoMemory };

ObjectRead ReadVectorObject(ByteReader& reader, const ObjectRecord& record,
                            std::unique_ptr<CObjectData>& object) {
  object = std::make_unique<CObjectData>();
  const CurveRead curves = ReadObjectCurves(reader, *object);
  if (curves == CurveRead::NoMemory) return ObjectRead::NoMemory;
  if (curves == CurveRead::Cut && object->SegmentCount == 0) return ObjectRead::Cut;
  // Placed while its matrix is still the identity, so the curves stay as stored; then the
  // stored box, matrix and everything else are taken over.
  PlaceObject(*object, record.Box());
  CurrentAttributes = record;
  object->RestoreCurrentAttributes();
  if (curves == CurveRead::Ok) return ObjectRead::Added;
  object->UpdateBounds();  // the stored box covers curves that were cut off
  return ObjectRead::AddedThenCut;
}

ObjectRead ReadRegeneratedObject(const ObjectRecord& record, SectionFlavour flavour,
                                 std::unique_ptr<CObjectData>& object) {
  object = std::make_unique<CObjectData>();
  CurrentAttributes = record;
  object->RestoreCurrentAttributes();
  GenerateCurvesNotingMissing(*object, ContentText(*object, flavour));
  // Kept as stored when it could not be built here, so that a save writes it back.
  if (object->IsUnbuilt()) return ObjectRead::Added;
  if (object->Box.IsEmpty()) return ObjectRead::Skipped;  // renders nothing
  // Graduations too take their stored matrix: an undo must give back the drawing as it was,
  // stretched or turned, as reopening the saved file does.
  PlaceObject(*object, record.Box());
  return ObjectRead::Added;
}

ObjectRead ReadOneObject(ByteReader& reader, SectionFlavour flavour,
                         std::unique_ptr<CObjectData>& object) {
  ObjectRecord record;
  if (!reader.Read(record.Bytes, kObjectRecordSize)) return ObjectRead::Cut;
  CurrentAttributes = record;
  try {
    if (record.Kind() == okVector) return ReadVectorObject(reader, record, object);
    if (IsRegeneratedKind(record.Kind())) return ReadRegeneratedObject(record, flavour, object);
  } catch (const std::bad_alloc&) {
    return ObjectRead::NoMemory;
  }
  return ObjectRead::Skipped;
}

}  // namespace

SectionRead ReadObjectSection(ByteReader& reader, SectionFlavour flavour, std::int32_t room) {
  SectionRead read;
  std::uint16_t count = 0;
  if (!reader.Get(count)) {
    read.cut = true;
    return read;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    if (static_cast<std::int32_t>(read.objects.size()) >= room) break;  // the list is full
    std::unique_ptr<CObjectData> object;
    const ObjectRead result = ReadOneObject(reader, flavour, object);
    if (result == ObjectRead::AddedThenCut) read.objects.push_back(std::move(object));
    if (result == ObjectRead::Cut || result == ObjectRead::AddedThenCut) {
      read.cut = true;
      break;
    }
    if (result == ObjectRead::NoMemory) {
      ReportPointAllocationFailure();
      read.result = kFileNoMemory;
      break;
    }
    if (result == ObjectRead::Added) read.objects.push_back(std::move(object));
  }
  return read;
}

// ---- The document's side ------------------------------------------------------------------

namespace {

// Each word keeps the low 16 bits of its value.
void RefreshPenBlock(std::uint16_t (&block)[15]) {
  const CParameterArray* pens = CurrentPenSet();
  if (!pens) return;
  for (const PenBlockWord& w : kPenBlockWords) {
    const std::int32_t value = w.getFloat ? TruncToInt(pens->GetFloat(w.key)) : pens->GetInt(w.key);
    block[w.word] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value));
  }
}

void ApplyPenBlock(const std::uint16_t (&block)[15]) {
  CParameterArray* pens = CurrentPenSet();
  if (!pens) return;
  for (const PenBlockWord& w : kPenBlockWords) {
    if (w.setFloat)
      pens->SetFloat(w.key, block[w.word]);
    else
      pens->SetInt(w.key, block[w.word]);
  }
  pens->SetSectionName(kFirstPenSection);
}

}  // namespace

void CLayData::AdoptObjects(std::vector<std::unique_ptr<CObjectData>>& objects, bool select) {
  for (std::unique_ptr<CObjectData>& owned : objects) {
    CObjectData* object = owned.release();
    Append(object);
    if (!select) continue;
    try {
      SelectedIndexes.push_back(object->Index);
      object->Selected = 1;
    } catch (const std::bad_alloc&) {
      // stays unselected, as a failed ToggleSelect leaves it
    }
  }
  objects.clear();
  if (!select) return;
  SelectedCount = static_cast<std::int32_t>(SelectedIndexes.size());
  SelectionBounds();
}

std::int32_t CLayData::Save(const AnsiString& fileName) {
  if (!fileName.empty()) FileName = fileName;
  RefreshPenBlock(PenBlock);
  std::string head(kSectionOffset, '\0');
  std::memcpy(head.data(), kDrawingFileHeader, std::strlen(kDrawingFileHeader));
  PutField(reinterpret_cast<std::uint8_t*>(head.data()), kHeaderTextSize, kSectionOffset);
  std::memcpy(head.data() + kPenBlockOffset, PenBlock, sizeof PenBlock);
  const bool written = win::WriteFileAtomic(FileName, [&](const win::FilePut& put) {
    return put(head) && WriteObjectSection(*this, [&put](const char* bytes, std::size_t size) {
             return put(std::string_view(bytes, size));
           });
  });
  if (!written) return kFileFailed;
  SaveHistory(0);
  return kFileOk;
}

std::int32_t CLayData::Load(const AnsiString& fileName, std::int32_t mode) {
  FileReader file(fileName);
  if (!file.IsOpen()) return kFileFailed;
  ByteReader& reader = file.Reader();
  std::uint8_t head[kHeaderSize] = {};
  const std::size_t headSize = std::min(file.Size(), kHeaderSize);
  if (!reader.Read(head, headSize)) return kFileFailed;  // it shrank before its head was read
  const std::string header = HeaderText(head, headSize);
  if (header == kOldHeaderV3 || header == kOldHeaderV8) return LoadOldVersion(fileName, mode);
  if (header != kDrawingFileHeader || headSize < kHeaderSize) return kFileUnknownHeader;
  const std::uint16_t offset = GetField<std::uint16_t>(head, kHeaderTextSize);
  std::memcpy(PenBlock, head + kPenBlockOffset, sizeof PenBlock);
  if (mode < 0) ApplyPenBlock(PenBlock);
  if (!reader.Seek(offset)) return kFileOk;  // no section: an empty drawing
  SectionRead read = ReadObjectSection(reader, SectionFlavour::DrawingFile,
                                       kMaxObjects - ObjectCount);
  AdoptObjects(read.objects, true);
  UpdateBounds();
  return read.result;
}
