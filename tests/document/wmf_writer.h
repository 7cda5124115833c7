// A small writer of placeable metafiles for the importer's tests and fuzz seeds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wmftest {

class WmfWriter {
 public:
  explicit WmfWriter(bool placeable = true) {
    if (placeable) {
      Word(0xCDD7);
      Word(0x9AC6);
      for (int i = 0; i < 9; ++i) Word(0);  // handle, box, units, reserved, checksum
    }
    Word(1);  // standard header: type, size, version, file size, objects, largest, unused
    Word(9);
    Word(0x300);
    for (int i = 0; i < 6; ++i) Word(0);
  }
  // A record of the function with these parameter words; size gives a wrong size field.
  WmfWriter& Record(std::uint16_t function, const std::vector<std::int16_t>& params,
                    std::int64_t size = -1) {
    const std::uint32_t words = size >= 0 ? static_cast<std::uint32_t>(size)
                                          : static_cast<std::uint32_t>(3 + params.size());
    Word(words & 0xFFFF);
    Word(words >> 16);
    Word(function);
    for (std::int16_t p : params) Word(static_cast<std::uint16_t>(p));
    return *this;
  }
  WmfWriter& Points(std::uint16_t function, std::initializer_list<std::int16_t> xy) {
    std::vector<std::int16_t> params{static_cast<std::int16_t>(xy.size() / 2)};
    params.insert(params.end(), xy);
    return Record(function, params);
  }
  std::string End() {
    Record(0, {});
    return bytes_;
  }

 private:
  void Word(std::uint16_t w) {
    bytes_ += static_cast<char>(w & 0xFF);
    bytes_ += static_cast<char>(w >> 8);
  }
  std::string bytes_;
};

}  // namespace wmftest
