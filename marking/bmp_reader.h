// The reader of the picture files of photo marking (Windows BMP): the file and info headers
// of every version, 1-, 4-, 8-, 24- and 32-bit pixels, bottom-up and top-down rows. Every
// size and offset is checked against the file before a byte is read; compressed pixels and
// damaged headers are refused with a reason the dialog can show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A picture as it was read: its pixel format code (1 one bit, 2 four bits, 3 eight bits,
// 6 24 bits, 7 32 bits per pixel) and its pixels as 0x00RRGGBB, top row first.
struct BmpPicture {
  std::uint16_t Format = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::vector<std::uint32_t> Pixels;

  std::uint32_t Pixel(std::int32_t column, std::int32_t row) const {
    return Pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(column)];
  }
  bool Empty() const { return Pixels.empty(); }
};

enum class BmpResult {
  Ok,
  CannotOpen,
  NotBmp,         // no "BM" signature or too short for the headers
  Damaged,        // a header, palette or pixel area that the file does not hold
  Compressed,     // run-length, JPEG, PNG or colour-mask pixels other than plain BGR
  UnknownFormat,  // a bit count other than 1, 4, 8, 24 and 32
  TooLarge,       // a side above kMaxBmpSide, or more than kMaxBitmapValues pixels
  OutOfMemory,
};

// The longest side a picture may have (the dot matrix of photo marking counts in 16 bits).
inline constexpr std::int32_t kMaxBmpSide = 32767;
// The most values any image of the picture path holds (the picture, its grey image, its dot
// matrix), checked before each is allocated: a picture with more pixels could never become
// a dot matrix, and a 1-bit one of 32767 x 32767 would take 4.3 GB as pixels.
inline constexpr std::int64_t kMaxBitmapValues = std::int64_t{1} << 27;

// The pixel format code of a bit count; 0 for the bit counts this system does not mark.
std::uint16_t BmpFormatOfBitCount(std::uint32_t bits);

// Reads a picture from the bytes of a file; out is cleared unless the result is Ok.
BmpResult ReadBmp(const std::uint8_t* data, std::size_t size, BmpPicture& out);
// Reads the file (a system path, backslashes allowed).
BmpResult ReadBmpFile(const std::string& path, BmpPicture& out);
// What the message box says of a result (GBK).
const char* BmpResultText(BmpResult result);
