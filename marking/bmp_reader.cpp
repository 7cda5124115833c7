/*
 * Reads an uncompressed BMP, from memory or from a file, into a BmpPicture of 0x00RRGGBB pixels
 * stored top row first. ReadHeader checks the file header and the info header, ReadPalette builds
 * the colour table for depths up to 8 bits, and ReadRow expands each stored row through that table
 * or straight from its colour bytes. ReadBmpFile reads only the headers first and has NeededLength
 * check the promised pixel area against the file's length; only then does it read up to the end of
 * the pixels and hand them to ReadBmp. On any failure out stays an empty BmpPicture and the result
 * names the cause, which BmpResultText turns into a message.
 */
#include "marking/bmp_reader.h"

#include <algorithm>
#include <fstream>
#include <new>

#include "platform/win/winpath.h"

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;

// Little-endian reads. U32 widens the top byte to unsigned first, so shifting it by 24 cannot
// reach the sign bit of an int.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Header {
  std::int64_t width = 0, height = 0;  // height below 0: rows top-down
  std::uint32_t bits = 0, compression = kRgb, colours = 0;
  // Info headers store 4-byte palette entries (B, G, R, unused); the 12-byte core header stores
  // 3-byte ones.
  std::size_t paletteAt = 0, entrySize = 4, pixelsAt = 0;
};

bool KnownInfoSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// 32-bit pixels with colour masks are read when the masks are the plain BGR layout.
bool PlainMasks(const std::uint8_t* masks) {
  return U32(masks) == 0x00FF0000 && U32(masks + 4) == 0x0000FF00 && U32(masks + 8) == 0x000000FF;
}

BmpResult ReadHeader(const std::uint8_t* data, std::size_t size, Header& h) {
  // Eighteen bytes are needed: the 14-byte file header plus the info header's own size field.
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return BmpResult::NotBmp;
  h.pixelsAt = U32(data + 10);
  const std::uint32_t infoSize = U32(data + kFileHeaderSize);
  const std::uint8_t* info = data + kFileHeaderSize;
  // The core header has 16-bit unsigned sides, so its height is never negative. It has no
  // compression or colour-count field.
  if (infoSize == kCoreHeaderSize) {
    if (size < kFileHeaderSize + kCoreHeaderSize) return BmpResult::Damaged;
    h.width = U16(info + 4);
    h.height = U16(info + 6);
    h.bits = U16(info + 10);
    h.entrySize = 3;
    h.paletteAt = kFileHeaderSize + kCoreHeaderSize;
  } else if (KnownInfoSize(infoSize)) {
    if (size < kFileHeaderSize + infoSize) return BmpResult::Damaged;
    // Casting through int32 makes a stored height such as 0xFFFFFF9C read as -100, which marks a
    // top-down picture.
    h.width = static_cast<std::int32_t>(U32(info + 4));
    h.height = static_cast<std::int32_t>(U32(info + 8));
    h.bits = U16(info + 14);
    h.compression = U32(info + 16);
    h.colours = U32(info + 32);
    h.paletteAt = kFileHeaderSize + infoSize;
    if (h.compression == kBitFields) {
      // The masks follow a plain info header and stand inside the later ones.
      const std::size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
      if (size < masksAt + 12) return BmpResult::Damaged;
      // Only 32-bit pixels with the plain masks are taken, because they decode exactly like
      // uncompressed BGR bytes.
      if (h.bits != 32 || !PlainMasks(data + masksAt)) return BmpResult::Compressed;
      // Behind a bare 40-byte header the masks sit between the header and the palette, so the
      // palette starts 12 bytes later.
      if (infoSize == kInfoHeaderSize) h.paletteAt += 12;
    } else if (h.compression != kRgb) {
      return BmpResult::Compressed;
    }
  } else {
    return BmpResult::Damaged;
  }
  // Width must be positive, but a negative height is allowed; its size is limited on both sides at
  // 438.
  if (h.width <= 0 || h.height == 0) return BmpResult::Damaged;
  if (BmpFormatOfBitCount(h.bits) == 0) return BmpResult::UnknownFormat;
  if (h.width > kMaxBmpSide || h.height > kMaxBmpSide || h.height < -kMaxBmpSide)
    return BmpResult::TooLarge;
  return BmpResult::Ok;
}

// The palette as 0x00RRGGBB; entries past its end read as black.
BmpResult ReadPalette(const std::uint8_t* data, std::size_t size, const Header& h,
                      std::vector<std::uint32_t>& palette) {
  if (h.bits > 8) return BmpResult::Ok;
  const std::uint32_t full = 1u << h.bits;
  // For 8 bits with colours 0 or 300, count is 256. With colours 16, only 16 entries are read.
  const std::uint32_t count = h.colours == 0 || h.colours > full ? full : h.colours;
  const std::size_t end = h.paletteAt + static_cast<std::size_t>(count) * h.entrySize;
  // The palette has to end inside the file and before the pixel data.
  if (end > size || end > h.pixelsAt) return BmpResult::Damaged;
  // The table always has 2^bits entries, so any index a pixel can hold is in range. Entries the
  // file doesn't give stay black.
  palette.assign(full, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + h.paletteAt + static_cast<std::size_t>(i) * h.entrySize;
    palette[i] = static_cast<std::uint32_t>(e[2]) << 16 | e[1] << 8 | e[0];
  }
  return BmpResult::Ok;
}

void ReadRow(const std::uint8_t* row, const Header& h, const std::vector<std::uint32_t>& palette,
             std::uint32_t* out) {
  const auto width = static_cast<std::size_t>(h.width);
  switch (h.bits) {
    case 1:
      // The most significant bit comes first: x = 10 reads byte 1 with a shift of 5.
      for (std::size_t x = 0; x < width; ++x) out[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
      break;
    case 4:
      for (std::size_t x = 0; x < width; ++x)
        out[x] = palette[x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F];
      break;
    case 8:
      for (std::size_t x = 0; x < width; ++x) out[x] = palette[row[x]];
      break;
    // For 24 and 32 bits each pixel is B, G, R, and the fourth byte of a 32-bit pixel is ignored.
    default: {
      const std::size_t bytes = h.bits / 8;
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = row + x * bytes;
        out[x] = static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
      }
      break;
    }
  }
}

}  // namespace

std::uint16_t BmpFormatOfBitCount(std::uint32_t bits) {
  switch (bits) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 24: return 6;
    case 32: return 7;
    default: return 0;
  }
}

BmpResult ReadBmp(const std::uint8_t* data, std::size_t size, BmpPicture& out) {
  out = BmpPicture{};
  Header h;
  if (const BmpResult r = ReadHeader(data, size, h); r != BmpResult::Ok) return r;
  std::vector<std::uint32_t> palette;
  if (const BmpResult r = ReadPalette(data, size, h, palette); r != BmpResult::Ok) return r;
  const bool topDown = h.height < 0;
  const std::int64_t rows = topDown ? -h.height : h.height;
  // Rows are padded to whole 4-byte words. Width 3 at 24 bits is 72 bits, (72 + 31) / 32 = 3
  // words, so a stride of 12 bytes.
  const std::size_t stride = static_cast<std::size_t>((h.width * h.bits + 31) / 32 * 4);
  // Sides of at most 32767 keep this product far inside 64 bits.
  const std::size_t area = stride * static_cast<std::size_t>(rows);
  // pixelsAt is tested first so that size - pixelsAt cannot wrap around.
  if (h.pixelsAt > size || size - h.pixelsAt < area) return BmpResult::Damaged;
  if (h.width * rows > kMaxBitmapValues) return BmpResult::TooLarge;
  BmpPicture picture;
  try {
    // A failed allocation becomes OutOfMemory rather than an exception.
    picture.Pixels.resize(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(rows));
  } catch (const std::bad_alloc&) {
    return BmpResult::OutOfMemory;
  }
  picture.Format = BmpFormatOfBitCount(h.bits);
  picture.Width = static_cast<std::int32_t>(h.width);
  picture.Height = static_cast<std::int32_t>(rows);
  for (std::int64_t r = 0; r < rows; ++r) {
    // Bottom-up files store the last picture row first, so picture row r comes from stored row
    // rows - 1 - r.
    const std::int64_t stored = topDown ? r : rows - 1 - r;
    ReadRow(data + h.pixelsAt + static_cast<std::size_t>(stored) * stride, h, palette,
            picture.Pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(h.width));
  }
  // out is replaced only here, after every row has been read.
  out = std::move(picture);
  return BmpResult::Ok;
}

namespace {

// The largest header the reader knows, with the colour masks behind a plain one.
constexpr std::size_t kLongestHeader = kFileHeaderSize + 124 + 12;

// The bytes a picture needs, from its headers alone: its pixel area's end. A header the
// reader refuses, a picture too large, or a file shorter than that ends here.
BmpResult NeededLength(const std::uint8_t* head, std::size_t headSize, std::int64_t fileLength,
                       std::size_t& needed) {
  Header h;
  if (const BmpResult r = ReadHeader(head, headSize, h); r != BmpResult::Ok) return r;
  const std::int64_t rows = h.height < 0 ? -h.height : h.height;
  if (h.width * rows > kMaxBitmapValues) return BmpResult::TooLarge;
  // This is the same stride formula as ReadBmp's, in 64 bits, so a header promising a huge area
  // cannot overflow.
  const std::int64_t stride = (h.width * h.bits + 31) / 32 * 4;
  const std::int64_t end = static_cast<std::int64_t>(h.pixelsAt) + stride * rows;
  // A file shorter than its pixel area is refused before any large buffer is allocated.
  if (end > fileLength) return BmpResult::Damaged;
  needed = static_cast<std::size_t>(end);
  return BmpResult::Ok;
}

}  // namespace

BmpResult ReadBmpFile(const std::string& path, BmpPicture& out) {
  out = BmpPicture{};
  std::ifstream stream(win::ResolvePath(path), std::ios::binary);
  if (!stream) return BmpResult::CannotOpen;
  stream.seekg(0, std::ios::end);
  // tellg returns -1 on failure.
  const std::int64_t length = stream.tellg();
  if (length < 0) return BmpResult::CannotOpen;
  stream.seekg(0, std::ios::beg);
  // The headers first: what they promise is checked against the file's size before the
  // rest is read, and nothing past the pixels is read at all.
  std::uint8_t head[kLongestHeader] = {};
  // A file shorter than the longest header is read as far as it goes; ReadHeader then refuses it
  // as NotBmp or Damaged.
  const auto headSize = static_cast<std::size_t>(std::min<std::int64_t>(length, kLongestHeader));
  if (!stream.read(reinterpret_cast<char*>(head), static_cast<std::streamsize>(headSize)))
    return BmpResult::CannotOpen;
  std::size_t needed = 0;
  if (const BmpResult r = NeededLength(head, headSize, length, needed); r != BmpResult::Ok)
    return r;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(needed);
  } catch (const std::bad_alloc&) {
    return BmpResult::OutOfMemory;
  }
  // The read starts again from offset 0 because ReadBmp takes offsets from the start of the file.
  stream.seekg(0, std::ios::beg);
  if (!stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(needed)))
    return BmpResult::CannotOpen;
  return ReadBmp(bytes.data(), bytes.size(), out);
}

const char* BmpResultText(BmpResult result) {
  switch (result) {
    // Ok has no message.
    case BmpResult::Ok: return "";
    case BmpResult::CannotOpen: return "无法打开文件";
    case BmpResult::NotBmp: return "不是位图文件";
    case BmpResult::Damaged: return "位图文件已损坏";
    case BmpResult::Compressed: return "不支持压缩的位图";
    case BmpResult::UnknownFormat: return "不可确认的格式";
    case BmpResult::TooLarge: return "位图太大";
    case BmpResult::OutOfMemory: return "内存不足";
  }
  return "";
}
