// Photo marking's conversion of a picture into the dot matrix the run burns: grey values,
// the contrast stretch with 5 % tails, then black and white, sixteen grey levels as 4 x 4
// dot cells, or error diffusion with one of five kernels. Integers throughout but the mean.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct BmpPicture;

// One entry of an error-diffusion kernel: the neighbour (dx, dy) gains error x weight /
// the kernel's divisor.
struct DitherEntry {
  std::int32_t dx, dy, weight;
};
struct DitherKernel {
  std::int32_t divisor = 1;
  std::vector<DitherEntry> entries;
};
inline constexpr int kDitherKernelCount = 5;
// The five kernels ("抖动法1" .. "抖动法5").
std::array<DitherKernel, kDitherKernelCount> MakeDitherKernels();

// Whether the conversion may take the AVX2 form of its packed loops where the processor has
// it; both forms give the same values. Off, it takes the plain form everywhere.
inline bool DitherWideLoops = true;

// The grey value of a pixel 0x00RRGGBB: (30 red + 59 green + 11 blue) / 100.
inline std::int32_t GreyOf(std::uint32_t rgb) {
  // Unsigned: the same quotient, and a loop of them packs without wider instructions.
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return static_cast<std::int32_t>((30 * r + 59 * g + 11 * b) / 100);
}

// The 4 x 4 cell of a grey level 0..17: bit (4 × row + column) set for a dot.
std::uint16_t PatternCell(std::int32_t level);

enum class ConvertResult {
  Ok,
  Refused,      // a 1-bit picture or a single pixel
  TooLarge,     // more dots on a side than the field can hold
  OutOfMemory,  // the matrices could not be allocated; none is kept
};

// The conversion's state, as the bitmap dialog owns it.
class BitmapConverter {
 public:
  BitmapConverter();

  // Histogram, stretch limits and mean of the picture; false for a 1-bit picture or one of
  // a single pixel.
  bool BuildHistogram(const BmpPicture& picture, std::int32_t levels);
  // A new grey image at scale × the picture's size, and the threshold normalised like the
  // pixels; false as above, or when memory runs out (no grey image then).
  bool BuildGreyImage(const BmpPicture& picture, std::int32_t scale);
  // Level map (pattern mode), new dot matrix and the conversion into it.
  ConvertResult BuildDotMatrix();
  void BuildLevelMap(std::int32_t levels);
  // Frees the dot matrix (rows and columns 0); the grey image too when both.
  void ClearDots();
  void ClearGrey();
  // The dots a side of a matrix may have: the codes of the field span, plus one.
  static std::int64_t MaxDotsPerSide();
  // Whether the grey image at scale x the picture's size may be allocated.
  static bool GreyImageFits(const BmpPicture& picture, std::int32_t scale);

  std::uint8_t Dot(std::int32_t row, std::int32_t column) const {
    return DotMatrix[static_cast<std::size_t>(row) * static_cast<std::size_t>(DotCols) +
                     static_cast<std::size_t>(column)];
  }
  bool HasDots() const { return !DotMatrix.empty() && DotRows > 0 && DotCols > 0; }

  std::uint16_t BmpFormat = 0;
  std::int32_t DotRows = 0;
  std::int32_t DotCols = 0;
  std::int32_t CellSize = 1;
  std::int32_t GreyMin = 0;
  std::int32_t GreyMax = 255;
  // Counts are 32 bits wide: a picture may hold far more than 65535 pixels of one level.
  std::array<std::uint32_t, 256> GreyHistogram{};
  std::array<std::int32_t, 256> LevelMap{};
  std::int32_t GreyThreshold = 127;
  std::int32_t MarkMode = 0;
  std::int32_t GreyWidth = 0;
  std::int32_t GreyHeight = 0;
  // DotRows rows of DotCols values, 1 a dot; GreyHeight rows of GreyWidth grey values,
  // stored once for each GreyScale x GreyScale block (the picture's own pixels), so
  // GreyImage holds GreyHeight / GreyScale rows of GreyWidth / GreyScale values. The
  // conversions leave it as it is.
  std::vector<std::uint8_t> DotMatrix;
  std::vector<std::int32_t> GreyImage;
  std::int32_t GreyScale = 1;
  std::int32_t DitherMethod = 0;
  std::array<DitherKernel, kDitherKernelCount> DitherKernels;
  std::uint8_t ReverseDots = 0;

 private:
  void PatternConvert();
  void DitherConvert();
  // The kernel the conversion diffuses with; null when it diffuses nothing.
  const DitherKernel* DiffusionKernel() const;
  void SetCell(std::int32_t level, std::int32_t column, std::int32_t row);
  void SetDotBW(std::int32_t level, std::int32_t column, std::int32_t row);
  void SetPatternCell(std::int32_t level, std::int32_t column, std::int32_t row);
  std::int32_t GreyValue(std::int32_t row, std::int32_t column) const {
    const auto perRow = static_cast<std::size_t>(GreyWidth / GreyScale);
    return GreyImage[static_cast<std::size_t>(row / GreyScale) * perRow +
                     static_cast<std::size_t>(column / GreyScale)];
  }
  std::uint8_t& DotAt(std::int32_t row, std::int32_t column) {
    return DotMatrix[static_cast<std::size_t>(row) * static_cast<std::size_t>(DotCols) +
                     static_cast<std::size_t>(column)];
  }
};
