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

// Appends the object section of the document's objects in list order.
void AppendObjectSection(std::string& out, const CLayData& document);
// The same in pieces: whenever out holds chunk bytes or more, and once at the end, flush
// takes them (and empties out); false from flush stops the writing and is returned.
bool WriteObjectSection(const CLayData& document, std::string& out, std::size_t chunk,
                        const std::function<bool(std::string&)>& flush);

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

// The whole file; false when it cannot be opened or read.
bool ReadFileImage(const AnsiString& path, std::string& image);
// The header text: the first 20 bytes up to the first zero.
std::string HeaderText(const std::string& image);

