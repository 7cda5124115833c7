#include "document/wmf_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/messages.h"
#include "document/object_data.h"
#include "document/segment.h"
#include "document/progress_meter.h"
#include "platform/win/winpath.h"

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kStandardHeaderSize = 18;

void Tell(const AnsiString& caption, const AnsiString& text) { AskUser(caption, text, MB_OK); }

// The records after the headers, each checked against the file before it is used.
class RecordWalk {
 public:
  explicit RecordWalk(const std::string& body) : body_(body) {}

  // The next record's words (size and function included); false at the end of the walk
  // (the last six bytes) or at a record that is damaged, which Damaged() then tells.
  bool Next() {
    const std::size_t start = kStandardHeaderSize + p_;
    if (body_.size() < 24 || p_ >= body_.size() - 24) return false;
    const std::uint32_t size = Dword(start);
    damaged_ = size < 3 || size > (body_.size() - start) / 2;
    if (damaged_) return false;
    at_ = start;
    words_ = size;
    p_ += 2 * static_cast<std::size_t>(size);
    return true;
  }
  std::uint16_t Function() const { return Word(at_ + 4); }
  // Parameter words after size and function.
  std::size_t Parameters() const { return words_ - 3; }
  std::int16_t Parameter(std::size_t i) const {
    return static_cast<std::int16_t>(Word(at_ + 6 + 2 * i));
  }
  bool Damaged() const { return damaged_; }

 private:
  std::uint16_t Word(std::size_t at) const {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(body_[at]) |
                                      static_cast<std::uint8_t>(body_[at + 1]) << 8);
  }
  std::uint32_t Dword(std::size_t at) const {
    return Word(at) | static_cast<std::uint32_t>(Word(at + 2)) << 16;
  }

  const std::string& body_;
  std::size_t p_ = 0;
  std::size_t at_ = 0;
  std::size_t words_ = 0;
  bool damaged_ = false;
};

// The points of a record from parameter word first on; false when they do not fit it.
bool TakePoints(const RecordWalk& record, std::size_t first, std::size_t count,
                std::vector<double>& points) {
  if (first > record.Parameters() || count > (record.Parameters() - first) / 2) return false;
  points.resize(2 * count);
  for (std::size_t i = 0; i < 2 * count; ++i) points[i] = record.Parameter(first + i);
  return true;
}

// The curves of one record, added to object unless it is null (a check alone); false when
// the record is damaged.
bool AddRecordCurves(const RecordWalk& record, CObjectData* object, std::vector<double>& points) {
  const std::uint16_t function = record.Function();
  if (function == META_POLYGON || function == META_POLYLINE) {
    if (record.Parameters() < 1) return false;
    const std::size_t n = static_cast<std::uint16_t>(record.Parameter(0));
    if (n > (record.Parameters() - 1) / 2) return false;
    if (!object) return true;
    if (!TakePoints(record, 1, n, points)) return false;
    object->AddSegment(function, static_cast<std::int32_t>(n), points.data(), 1);
  } else if (function == META_POLYPOLYGON) {
    if (record.Parameters() < 1) return false;
    const std::size_t m = static_cast<std::uint16_t>(record.Parameter(0));
    if (m > record.Parameters() - 1) return false;
    std::size_t next = 1 + m;
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t n = static_cast<std::uint16_t>(record.Parameter(1 + k));
      if (next > record.Parameters() || n > (record.Parameters() - next) / 2) return false;
      if (object) {
        if (!TakePoints(record, next, n, points)) return false;
        object->AddSegment(META_POLYLINE, static_cast<std::int32_t>(n), points.data(), 1);
      }
      next += 2 * n;
    }
  }
  return true;
}

}  // namespace

std::int32_t ReadWmfFile(CObjectData* object, const AnsiString& path, ProgressMeter* gauge) {
  std::string file;
  if (!win::ReadWholeFile(win::ResolvePath(path), file)) {
    Tell("错误", "找不到该 windows 元文件。");
    return 0;
  }
  if (file.size() < kPlaceableSize) return 0;
  const std::uint32_t key = static_cast<std::uint8_t>(file[0]) |
                            static_cast<std::uint8_t>(file[1]) << 8 |
                            static_cast<std::uint8_t>(file[2]) << 16 |
                            static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[3])) << 24;
  if (key != kPlaceableKey) {
    Tell("错误", "该文件可能为增强型 Windows 元文件。");
    return 0;
  }
  std::string body;
  try {
    body.assign(file, kPlaceableSize);
    file = std::string();
  } catch (const std::bad_alloc&) {
    Tell("Error", "Malloc memory Error!");
    return 0;
  }
  // The first walk also checks every record, so a damaged metafile is refused before any
  // curve is added.
  std::int32_t count = 0;
  std::vector<double> points;
  {
    RecordWalk walk(body);
    while (walk.Next()) {
      if (!AddRecordCurves(walk, nullptr, points)) return 0;
      ++count;
    }
    if (walk.Damaged()) return 0;
  }
  object->Name = path;
  if (gauge) gauge->SetTotal(count);

  RecordWalk walk(body);
  for (std::int32_t k = 0; k < count && walk.Next(); ++k) {
    if (gauge) gauge->SetDone(std::min(k + 2, count));
    try {
      if (!AddRecordCurves(walk, object, points)) break;
    } catch (const std::bad_alloc&) {
      Tell("Serious Error", "Memory alloc Error! It is dangerous if you continue! Exit this program?");
      break;
    }
  }
  object->UpdateBounds();
  return count;
}
