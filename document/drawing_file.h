// The object section shared by drawing files and undo snapshots (object count, then each
// object's record and, for vector objects, its curves), its writer and its reader, and the
// pieces the older-version reader shares with the current one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/byte_codec.h"
#include "document/geometry.h"
#include "document/lay_data.h"
#include "platform/win/wintypes.h"

class CLayData;
class CObjectData;

// Header texts of the three versions; only the first is written.
inline constexpr const char* kDrawingFileHeader = "NXF VIII";
inline constexpr const char* kOldHeaderV3 = "Zan-o File V3";
inline constexpr const char* kOldHeaderV8 = "Zan-o File VIII";
inline constexpr std::size_t kHeaderTextSize = 20;
inline constexpr std::size_t kPenBlockOffset = 22;
inline constexpr std::size_t kHeaderSize = 52;  // header text, section offset, pen block
inline constexpr std::uint16_t kSectionOffset = 514;

enum class SectionFlavour { DrawingFile, Snapshot };

// Takes the bytes of an object section in order; false stops the writing.
using SectionOutput = std::function<bool(const char* bytes, std::size_t size)>;
// Writes the object section of the document's objects in list order: records and curve
// fields in pieces of about a megabyte, long point arrays straight from the curves. False
// when output refused a piece.
bool WriteObjectSection(const CLayData& document, const SectionOutput& output);
// The same appended to out.
void AppendObjectSection(std::string& out, const CLayData& document);

struct SectionRead {
  std::vector<std::unique_ptr<CObjectData>> objects;
  std::int32_t result = kFileOk;  // or kFileNoMemory when points could not be allocated
  bool cut = false;         // the data ended inside an object
};
// Reads an object section from the reader's place, at most room objects. The objects are
// placed (drawing files: not yet selected; that happens as they join the document).
SectionRead ReadObjectSection(ByteReader& reader, SectionFlavour flavour, std::int32_t room);

// Reads the curves of a vector object (count, then code, point count and doubles each).
enum class CurveRead { Ok, Cut, NoMemory };
CurveRead ReadObjectCurves(ByteReader& reader, CObjectData& object);

// A drawing or snapshot file open for reading in pieces, so that opening a large drawing
// never holds the whole file beside the objects made from it.
class FileReader {
 public:
  static constexpr std::size_t kWindow = 1 << 20;
  explicit FileReader(const AnsiString& path, std::size_t window = kWindow);
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader();
  // False when the file could not be opened (or is no regular file).
  bool IsOpen() const { return fd_ >= 0; }
  std::size_t Size() const { return size_; }
  ByteReader& Reader() { return reader_; }

 private:
  int fd_ = -1;
  std::size_t size_ = 0;
  ByteReader reader_;
};

// The header text: the first 20 bytes of head (size bytes) up to the first zero.
std::string HeaderText(const std::uint8_t* head, std::size_t size);

