// The picture files of photo marking, read and, when they read, converted in each mode.
#include "marking/bitmap_convert.h"
#include "marking/bmp_reader.h"
#include "tests/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BmpPicture picture;
  if (ReadBmp(data, size, picture) != BmpResult::Ok) return 0;
  // Keep conversions of large pictures short: the reader is what is fuzzed.
  if (static_cast<std::int64_t>(picture.Width) * picture.Height > 4096) return 0;
  for (int mode = 0; mode < 2; ++mode) {
    BitmapConverter conv;
    conv.MarkMode = mode;
    conv.CellSize = mode == 0 ? 4 : 1;
    conv.DitherMethod = static_cast<int>(size % kDitherKernelCount);
    if (!conv.BuildHistogram(picture, conv.CellSize == 4 ? 17 : 0)) continue;
    if (conv.BuildGreyImage(picture, mode + 1)) conv.BuildDotMatrix();
  }
  return 0;
}
