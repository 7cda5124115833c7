// Small BMP files made in the tests: any bit count, header version, row order and
// compression field, with palette indices (up to 8 bits) or 0xRRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmp_test {

struct BmpSpec {
  int bits = 24;
  int width = 1;
  int height = 1;
  bool topDown = false;
  std::uint32_t headerSize = 40;  // 12 core, 40 info, 108 v4, 124 v5
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint32_t> pixels;   // top row first: indices, or 0xRRGGBB
  std::vector<std::uint32_t> masks;    // written after a 40-byte header (bit fields)
};

inline void Put(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string MakeBmp(const BmpSpec& b) {
  const bool core = b.headerSize == 12;
  std::string info;
  Put(info, b.headerSize, 4);
  if (core) {
    Put(info, static_cast<std::uint32_t>(b.width), 2);
    Put(info, static_cast<std::uint32_t>(b.height), 2);
    Put(info, 1, 2);
    Put(info, static_cast<std::uint32_t>(b.bits), 2);
  } else {
    Put(info, static_cast<std::uint32_t>(b.width), 4);
    Put(info, static_cast<std::uint32_t>(b.topDown ? -b.height : b.height), 4);
    Put(info, 1, 2);
    Put(info, static_cast<std::uint32_t>(b.bits), 2);
    Put(info, b.compression, 4);
    Put(info, 0, 4);
    Put(info, 2835, 4);
    Put(info, 2835, 4);
    Put(info, static_cast<std::uint32_t>(b.palette.size()), 4);
    Put(info, 0, 4);
    if (b.headerSize > 40) {
      for (std::size_t i = 0; i < 3; ++i) Put(info, i < b.masks.size() ? b.masks[i] : 0, 4);
      info.resize(b.headerSize, '\0');
    }
  }
  if (b.headerSize == 40)
    for (std::uint32_t m : b.masks) Put(info, m, 4);
  for (std::uint32_t c : b.palette) Put(info, c, core ? 3 : 4);
  const std::size_t stride = (static_cast<std::size_t>(b.width) * b.bits + 31) / 32 * 4;
  std::string pixels;
  for (int r = 0; r < b.height; ++r) {
    const int row = b.topDown ? r : b.height - 1 - r;
    std::string line(stride, '\0');
    for (int x = 0; x < b.width; ++x) {
      const std::size_t at = static_cast<std::size_t>(row) * b.width + x;
      const std::uint32_t v = at < b.pixels.size() ? b.pixels[at] : 0;
      switch (b.bits) {
        case 1: line[x / 8] = static_cast<char>(line[x / 8] | (v & 1) << (7 - x % 8)); break;
        case 4: line[x / 2] = static_cast<char>(line[x / 2] | (x % 2 ? v & 0xF : (v & 0xF) << 4)); break;
        case 8: line[x] = static_cast<char>(v); break;
        default:
          for (int k = 0; k < b.bits / 8; ++k)
            line[static_cast<std::size_t>(x) * (b.bits / 8) + k] =
                static_cast<char>(k < 3 ? (v >> (8 * k)) & 0xFF : 0);
      }
    }
    pixels += line;
  }
  std::string file = "BM";
  Put(file, static_cast<std::uint32_t>(14 + info.size() + pixels.size()), 4);
  Put(file, 0, 4);
  Put(file, static_cast<std::uint32_t>(14 + info.size()), 4);
  return file + info + pixels;
}

// A 24-bit picture of grey values (red = green = blue, so the grey value is the value).
inline std::string GreyBmp(int width, int height, const std::vector<int>& greys) {
  BmpSpec b;
  b.width = width;
  b.height = height;
  for (int g : greys) b.pixels.push_back(static_cast<std::uint32_t>(g * 0x010101));
  return MakeBmp(b);
}

}  // namespace bmp_test
