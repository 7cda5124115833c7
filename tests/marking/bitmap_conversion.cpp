// Photo marking's picture reader and conversion: the header variants and damaged files,
// the contrast stretch, the 4 x 4 patterns and the dither kernels' first pixels.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <utility>

#include "marking/bitmap_convert.h"
#include "marking/bmp_reader.h"
#include "tests/marking/bmp_files.h"
#include "tests/support/engine_globals.h"
#include "tests/support/program_folder.h"

namespace {

using bmp_test::BmpSpec;
using bmp_test::MakeBmp;

BmpResult Read(const std::string& file, BmpPicture& picture) {
  return ReadBmp(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), picture);
}

BmpPicture Picture(const std::string& file) {
  BmpPicture p;
  EXPECT_EQ(Read(file, p), BmpResult::Ok);
  return p;
}

BmpPicture Greys(int width, int height, const std::vector<int>& greys) {
  return Picture(bmp_test::GreyBmp(width, height, greys));
}

// The dialog's order: histogram, grey image at the mode's scale, dot matrix.
void Convert(BitmapConverter& conv, const BmpPicture& picture) {
  ASSERT_TRUE(conv.BuildHistogram(picture, conv.CellSize == 4 ? 17 : 0));
  ASSERT_TRUE(conv.BuildGreyImage(picture, conv.MarkMode + 1));
  ASSERT_EQ(conv.BuildDotMatrix(), ConvertResult::Ok);
}

class BitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::ResetEngineGlobals();
    DitherWideLoops = true;
  }
  void TearDown() override { DitherWideLoops = true; }
};

TEST_F(BitmapTest, ReadsEveryBitCountAndHeaderVersion) {
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const std::vector<std::uint32_t> indices = {0, 1, 2, 3, 3, 2, 1, 0};  // 4 x 2
  const std::vector<std::uint32_t> rgb = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                          0x0000FF, 0x00FF00, 0xFF0000, 0x000000};
  struct Case {
    const char* name;
    int bits;
    std::uint32_t header;
    bool topDown;
    std::uint16_t format;
  };
  const Case cases[] = {
      {"4-bit info", 4, 40, false, 2},  {"8-bit info", 8, 40, false, 3},
      {"24-bit info", 24, 40, false, 6}, {"32-bit info", 32, 40, false, 7},
      {"8-bit core", 8, 12, false, 3},  {"24-bit core", 24, 12, false, 6},
      {"8-bit v4", 8, 108, false, 3},   {"24-bit v5", 24, 124, false, 6},
      {"24-bit top-down", 24, 40, true, 6}, {"4-bit top-down", 4, 40, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec b;
    b.bits = c.bits, b.width = 4, b.height = 2, b.headerSize = c.header, b.topDown = c.topDown;
    if (c.bits <= 8) {
      b.palette = palette;
      // A core header has no colour count: its palette is always full.
      if (c.header == 12) b.palette.resize(std::size_t{1} << c.bits);
      b.pixels = indices;
    } else {
      b.pixels = rgb;
    }
    BmpPicture p = Picture(MakeBmp(b));
    EXPECT_EQ(p.Format, c.format);
    EXPECT_EQ(p.Width, 4);
    EXPECT_EQ(p.Height, 2);
    EXPECT_EQ(p.Pixels, rgb);
  }
  // One bit: the high bit of a byte is the left pixel; a palette of one entry leaves the
  // other index black.
  BmpSpec b;
  b.bits = 1, b.width = 10, b.height = 1, b.palette = {0xFFFFFF};
  b.pixels = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  BmpPicture p = Picture(MakeBmp(b));
  EXPECT_EQ(p.Format, 1);
  EXPECT_EQ(p.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(p.Pixel(1, 0), 0u);
  EXPECT_EQ(p.Pixel(9, 0), 0u);
  // 32 bits with the plain colour masks.
  BmpSpec m;
  m.bits = 32, m.width = 1, m.height = 1, m.compression = 3, m.pixels = {0x123456};
  m.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  EXPECT_EQ(Picture(MakeBmp(m)).Pixel(0, 0), 0x123456u);
}

TEST_F(BitmapTest, RefusesDamagedCompressedAndUnknownFiles) {
  BmpSpec good;
  good.bits = 8, good.width = 3, good.height = 3, good.palette = {0, 0xFFFFFF};
  const std::string file = MakeBmp(good);
  auto with = [](BmpSpec b, auto change) {
    change(b);
    return MakeBmp(b);
  };
  auto patched = [&](std::size_t at, std::uint32_t value, int bytes) {
    std::string f = file;
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return f;
  };
  struct Case {
    const char* name;
    std::string file;
    BmpResult result;
  };
  const Case cases[] = {
      {"empty", "", BmpResult::NotBmp},
      {"no signature", "XM" + file.substr(2), BmpResult::NotBmp},
      {"cut in the info header", file.substr(0, 30), BmpResult::Damaged},
      {"cut in the pixels", file.substr(0, file.size() - 1), BmpResult::Damaged},
      {"pixels offset past the end", patched(10, 0x7FFFFFF0, 4), BmpResult::Damaged},
      {"palette past the pixels", patched(46, 200, 4), BmpResult::Damaged},
      {"unknown header size", patched(14, 41, 4), BmpResult::Damaged},
      {"width 0", patched(18, 0, 4), BmpResult::Damaged},
      {"negative width", patched(18, 0xFFFFFFFF, 4), BmpResult::Damaged},
      {"height 0", patched(22, 0, 4), BmpResult::Damaged},
      {"huge height in a small file", patched(22, 30000, 4), BmpResult::Damaged},
      {"side too large", patched(18, 40000, 4), BmpResult::TooLarge},
      {"run-length 8", patched(30, 1, 4), BmpResult::Compressed},
      {"PNG inside", patched(30, 5, 4), BmpResult::Compressed},
      {"16 bits", with(good, [](BmpSpec& b) { b.bits = 16, b.palette.clear(); }),
       BmpResult::UnknownFormat},
      {"other masks", with(good, [](BmpSpec& b) {
         b.bits = 32, b.palette.clear(), b.compression = 3;
         b.masks = {0xFF, 0xFF00, 0xFF0000};
       }), BmpResult::Compressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpPicture p;
    p.Width = 9;
    EXPECT_EQ(Read(c.file, p), c.result);
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(p.Width, 0);
  }
  BmpPicture p;
  EXPECT_EQ(ReadBmpFile("no/such/file.bmp", p), BmpResult::CannotOpen);
}

TEST_F(BitmapTest, StretchFindsTheLimitsAndTheMean) {
  auto levels = [](std::vector<std::pair<int, int>> counts) {
    std::vector<int> g;
    for (auto [level, n] : counts) g.insert(g.end(), n, level);
    return g;
  };
  struct Case {
    const char* name;
    int width, height;
    std::vector<int> greys;
    int levels;
    bool ok;
    int min, max, threshold;
  };
  const Case cases[] = {
      {"black and white halves", 2, 1, {0, 255}, 0, true, 0, 255, 128},
      {"tails of exactly p stay", 10, 10, levels({{10, 5}, {60, 90}, {200, 5}}), 0, true, 60, 60, 54},
      {"a tail below p moves in", 10, 10, levels({{10, 4}, {60, 90}, {200, 6}}), 0, true, 60, 200, 68},
      {"a span within the levels: no stretch", 10, 10, levels({{100, 4}, {105, 90}, {110, 6}}), 17,
       true, 100, 110, 105},
      {"the same span stretched", 10, 10, levels({{100, 4}, {105, 90}, {110, 6}}), 0, true, 105,
       110, 105},
      {"one grey value", 3, 2, levels({{90, 6}}), 0, true, 90, 90, 90},
      {"a single pixel is refused", 1, 1, {90}, 0, false, 0, 255, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapConverter conv;
    EXPECT_EQ(conv.BuildHistogram(Greys(c.width, c.height, c.greys), c.levels), c.ok);
    EXPECT_EQ(conv.GreyMin, c.min);
    EXPECT_EQ(conv.GreyMax, c.max);
    EXPECT_EQ(conv.GreyThreshold, c.threshold);
  }
  BmpSpec oneBit;
  oneBit.bits = 1, oneBit.width = 8, oneBit.height = 8, oneBit.palette = {0, 0xFFFFFF};
  BitmapConverter conv;
  EXPECT_FALSE(conv.BuildHistogram(Picture(MakeBmp(oneBit)), 0));
  EXPECT_FALSE(conv.BuildGreyImage(Picture(MakeBmp(oneBit)), 1));
}

// More than 65535 pixels of one level: a 16-bit count would wrap below the tail limit and
// push the level away as a tail.
TEST_F(BitmapTest, HistogramCountsDoNotWrapAt16Bits) {
  std::vector<int> greys(257 * 256, 100);
  std::fill_n(greys.begin(), 200, 50);
  BitmapConverter conv;
  ASSERT_TRUE(conv.BuildHistogram(Greys(257, 256, greys), 0));
  EXPECT_EQ(conv.GreyMin, 100);
  EXPECT_EQ(conv.GreyMax, 100);
  EXPECT_EQ(conv.GreyThreshold, 100);
}

// Colour pixels weigh red, green and blue 30 : 59 : 11, in both forms of the packed loops:
// more pixels than go through them at once, and a count no multiple of their width.
TEST_F(BitmapTest, ColourPixelsWeighTheirRedGreenAndBlue) {
  std::mt19937 random(5);
  BmpPicture picture;
  picture.Format = 6, picture.Width = 37, picture.Height = 29;
  picture.Pixels.resize(37 * 29);
  std::array<std::uint32_t, 256> counts{};
  std::vector<int> greys;
  for (auto& pixel : picture.Pixels) {
    pixel = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
    const std::uint32_t red = pixel >> 16, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    greys.push_back(static_cast<int>(30 * red + 59 * green + 11 * blue) / 100);
    ++counts[static_cast<std::size_t>(greys.back())];
  }
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "plain");
    DitherWideLoops = wide;
    BitmapConverter conv;
    ASSERT_TRUE(conv.BuildHistogram(picture, 256));  // levels enough: no tails move
    EXPECT_EQ(conv.GreyHistogram, counts);
    ASSERT_TRUE(conv.BuildGreyImage(picture, 1));
    const int range = conv.GreyMax - conv.GreyMin;
    for (std::size_t i = 0; i < greys.size(); ++i)
      ASSERT_EQ(conv.GreyImage[i], (greys[i] - conv.GreyMin) * 255 / range) << i;
  }
}

TEST_F(BitmapTest, BlackAndWhiteDotsTheDarkSideAndReverseExchangesThem) {
  const BmpPicture half = Greys(4, 2, {0, 0, 255, 255, 0, 0, 255, 255});
  for (std::uint8_t reverse : {0, 1}) {
    BitmapConverter conv;
    conv.ReverseDots = reverse;
    Convert(conv, half);
    ASSERT_EQ(conv.DotRows, 2);
    ASSERT_EQ(conv.DotCols, 4);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(conv.Dot(1, c), (c < 2) != (reverse == 1)) << c;
  }
  // One grey value: range 1, every pixel 0 and the threshold 0: a dot everywhere.
  BitmapConverter flat;
  const BmpPicture grey = Greys(2, 2, {90, 90, 90, 90});
  Convert(flat, grey);
  EXPECT_EQ(flat.GreyThreshold, 0);
  EXPECT_EQ(flat.DotMatrix, std::vector<std::uint8_t>(4, 1));
}

TEST_F(BitmapTest, SixteenLevelsWriteTheirCells) {
  // Grey 15 × level for levels 0 .. 16 and 255 (level 17); 0 and 255 keep the range whole.
  std::vector<int> greys;
  for (int level = 0; level <= 16; ++level) greys.push_back(15 * level);
  greys.push_back(255);
  const BmpPicture picture = Greys(18, 1, greys);
  BitmapConverter conv;
  conv.CellSize = 4;
  Convert(conv, picture);
  ASSERT_EQ(conv.DotRows, 4);
  ASSERT_EQ(conv.DotCols, 72);
  const char* cells[18] = {
      "1111111111111111", "1111101111111111", "1111101111011111", "0111111011111011",
      "1011011111111100", "1011011111100101", "0101111001111010", "0100111001111010",
      "1001011001101001", "1011000110000101", "1010000110000101", "0100100000011010",
      "0000011001100000", "1000000100000100", "0000010000100000", "0000010000000000",
      "0000000000000000", "0000000000000000"};
  for (int level = 0; level < 18; ++level) {
    std::string cell;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) cell += conv.Dot(r, 4 * level + c) ? '1' : '0';
    EXPECT_EQ(cell, cells[level]) << "level " << level;
  }
  // 225 .. 239 is level 15: the one dot at the second row, second column.
  BitmapConverter light;
  light.CellSize = 4;
  const BmpPicture two = Greys(3, 1, {0, 230, 255});
  Convert(light, two);
  EXPECT_EQ(light.Dot(1, 5), 1);
}

// The straight form of the diffusion, pixel by pixel, to hold the row-wise one against.
void ReferenceDither(std::vector<std::int32_t> grey, int w, int h, int threshold,
                     const DitherKernel& k, std::vector<std::uint8_t>& dots) {
  dots.assign(static_cast<std::size_t>(w) * h, 0);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      const int v = grey[i * w + j];
      const int e = v > threshold ? v - 255 : v;
      dots[i * w + j] = v > threshold ? 0 : 1;
      for (const DitherEntry& d : k.entries)
        if (j + d.dx >= 0 && j + d.dx < w && i + d.dy < h)
          grey[(i + d.dy) * w + j + d.dx] += e * d.weight / k.divisor;
    }
}

TEST_F(BitmapTest, DitherKernelsDiffuseAsWorkedByHand) {
  // A grey image of 100s, threshold 127: pixel (0,0) takes a dot and sends its error 100.
  struct Case {
    int kernel;
    std::vector<int> row0;  // values of the first three pixels when they are decided
  };
  const Case cases[] = {{0, {100, 125, 143}}, {1, {100, 116, 127}}, {2, {100, 124, 138}},
                        {3, {100, 119, 132}}, {4, {100, 123, 135}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kernel " << c.kernel + 1);
    BitmapConverter conv;
    conv.MarkMode = 1;
    conv.DitherMethod = c.kernel;
    conv.GreyWidth = 6, conv.GreyHeight = 6;
    conv.GreyImage.assign(36, 100);
    conv.GreyThreshold = 127;
    ASSERT_EQ(conv.BuildDotMatrix(), ConvertResult::Ok);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(conv.Dot(0, j), c.row0[j] > 127 ? 0 : 1) << j;
    if (c.kernel == 0) {
      EXPECT_EQ(conv.Dot(1, 0), 100 + 25 + 15 - 7 > 127 ? 0 : 1);  // (1,0)
    }
    // The grey image is left as it was: the same conversion again gives the same dots.
    EXPECT_EQ(conv.GreyImage, std::vector<std::int32_t>(36, 100));
    const std::vector<std::uint8_t> first = conv.DotMatrix;
    ASSERT_EQ(conv.BuildDotMatrix(), ConvertResult::Ok);
    EXPECT_EQ(conv.DotMatrix, first);
  }
  // The whole matrix against the pixel-by-pixel form, every kernel: a noisy picture, one
  // of values far outside the grey range, and one of grey values with a few far outside
  // in the right halves of the rows (the shares change their arithmetic there). Rows are decided two at a time,
  // so odd row counts and pictures narrower than a kernel's reach are among the sizes; a
  // row wider than the stretches the packed loops take at once comes last. Both forms of
  // those loops: where the processor lacks the wide one, the plain form runs twice.
  std::mt19937 random(7);
  const auto kernels = MakeDitherKernels();
  const std::pair<int, int> sizes[] = {{37, 23}, {1, 6}, {2, 5}, {3, 4},
                                       {4, 1}, {5, 3}, {9, 2}, {600, 7}};
  for (const bool wide : {true, false}) {
    for (const auto& [w, h] : sizes)
      for (int k = 0; k < 3 * kDitherKernelCount; ++k) {
        DitherWideLoops = wide;
        std::vector<std::int32_t> noise(static_cast<std::size_t>(w * h));
        const int kind = k / kDitherKernelCount;
        for (int at = 0; at < w * h; ++at) {
          const auto grey = static_cast<std::int32_t>(random() % 256);
          const bool far = kind == 2 && at % w > w / 2 && at % 31 == 0;
          noise[static_cast<std::size_t>(at)] = kind == 1 ? grey * 19 - 2000 : far ? 4000 : grey;
        }
        BitmapConverter conv;
        conv.MarkMode = 1, conv.DitherMethod = k % kDitherKernelCount;
        conv.GreyWidth = w, conv.GreyHeight = h;
        conv.GreyImage = noise;
        conv.GreyThreshold = 120;
        ASSERT_EQ(conv.BuildDotMatrix(), ConvertResult::Ok);
        std::vector<std::uint8_t> expected;
        ReferenceDither(noise, w, h, 120, kernels[k % kDitherKernelCount], expected);
        EXPECT_EQ(conv.DotMatrix, expected)
            << w << " x " << h << ", case " << k << (wide ? ", wide" : ", plain");
      }
  }
  // A kernel changed from its built-in form is diffused as it stands.
  BitmapConverter changed;
  changed.MarkMode = 1, changed.DitherMethod = 0;
  changed.DitherKernels[0].entries.push_back({2, 1, 6});
  changed.DitherKernels[0].divisor = 38;
  changed.GreyWidth = 37, changed.GreyHeight = 23;
  changed.GreyImage.resize(37 * 23);
  for (auto& v : changed.GreyImage) v = static_cast<std::int32_t>(random() % 256);
  changed.GreyThreshold = 120;
  ASSERT_EQ(changed.BuildDotMatrix(), ConvertResult::Ok);
  std::vector<std::uint8_t> expected;
  ReferenceDither(changed.GreyImage, 37, 23, 120, changed.DitherKernels[0], expected);
  EXPECT_EQ(changed.DotMatrix, expected);
}

// The dither mode keeps one grey value per picture pixel and diffuses over the doubled
// image those values stand for: every kernel against the pixel-by-pixel form of that image.
TEST_F(BitmapTest, DoubledPictureDiffusesAsItsDoubledImage) {
  std::mt19937 random(11);
  std::vector<int> greys(13 * 9);
  for (int& g : greys) g = static_cast<int>(random() % 256);
  const BmpPicture picture = Greys(13, 9, greys);
  const auto kernels = MakeDitherKernels();
  for (int k = 0; k < kDitherKernelCount; ++k) {
    BitmapConverter conv;
    conv.MarkMode = 1;
    conv.DitherMethod = k;
    Convert(conv, picture);
    ASSERT_EQ(conv.GreyImage.size(), greys.size());
    std::vector<std::int32_t> doubled(26 * 18);
    for (int r = 0; r < 18; ++r)
      for (int c = 0; c < 26; ++c) doubled[r * 26 + c] = conv.GreyImage[(r / 2) * 13 + c / 2];
    std::vector<std::uint8_t> expected;
    ReferenceDither(doubled, 26, 18, conv.GreyThreshold, kernels[k], expected);
    EXPECT_EQ(conv.DotMatrix, expected) << "kernel " << k + 1;
  }
}

TEST_F(BitmapTest, DitherModeDoublesThePicture) {
  std::vector<int> greys(100);
  for (int i = 0; i < 100; ++i) greys[i] = i * 2;
  const BmpPicture picture = Greys(10, 10, greys);
  BitmapConverter conv;
  conv.MarkMode = 1;
  conv.DitherMethod = 4;
  Convert(conv, picture);
  EXPECT_EQ(conv.DotRows, 20);
  EXPECT_EQ(conv.DotCols, 20);
}

TEST_F(BitmapTest, AMatrixLargerThanTheFieldIsRefused) {
  BitmapConverter conv;
  conv.GreyWidth = static_cast<std::int32_t>(BitmapConverter::MaxDotsPerSide()) + 1;
  conv.GreyHeight = 1;
  conv.GreyImage.assign(static_cast<std::size_t>(conv.GreyWidth), 0);
  EXPECT_EQ(conv.BuildDotMatrix(), ConvertResult::TooLarge);
  EXPECT_FALSE(conv.HasDots());
  conv.GreyWidth -= 1;
  EXPECT_EQ(conv.BuildDotMatrix(), ConvertResult::Ok);
}

// A 1-bit picture of 32767 x 32767 (a 134 MB file) made the reader allocate 4.3 GB of
// pixels: a picture of more pixels than any matrix of the picture path may hold is refused
// before anything is allocated.
TEST_F(BitmapTest, HugeOneBitPictureIsRefusedBeforeItsPixelsAreAllocated) {
  std::string file = MakeBmp(BmpSpec{1, 1, 1, false, 40, 0, {0x000000, 0xFFFFFF}, {0}, {}});
  const std::size_t pixelsAt = file.size() - 4;
  auto put = [&file](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(18, 32767);
  put(22, 32767);
  file.resize(pixelsAt + std::size_t{4096} * 32767, '\0');  // every row of the picture
  BmpPicture picture;
  EXPECT_EQ(Read(file, picture), BmpResult::TooLarge);
  EXPECT_TRUE(picture.Empty());
  EXPECT_STREQ(BmpResultText(BmpResult::TooLarge), "位图太大");
}

// ReadBmpFile read the whole file, up to 537 MB, before it looked at the header: the header
// and the size it promises are checked first, and nothing past the pixels is read.
TEST_F(BitmapTest, PictureFileIsReadOnlyAsFarAsItsHeaderPromises) {
  const std::string bmp = MakeBmp(BmpSpec{24, 2, 2, false, 40, 0, {}, {1, 2, 3, 4}, {}});
  const std::uint64_t sparse = std::uint64_t{600} << 20;  // past the longest file once read
  struct Case {
    const char* name;
    std::string head;
    std::uint64_t length;
    BmpResult result;
  };
  const Case cases[] = {
      {"picture with a long tail", bmp, sparse, BmpResult::Ok},
      {"no signature, long", "XX" + bmp.substr(2), sparse, BmpResult::NotBmp},
      {"pixels cut short", bmp.substr(0, bmp.size() - 1), bmp.size() - 1, BmpResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteProgramFile("p.bmp", c.head);
    std::filesystem::resize_file(testsupport::ProgramFolder() + "p.bmp", c.length);
    BmpPicture p;
    EXPECT_EQ(ReadBmpFile(testsupport::ProgramFolder() + "p.bmp", p), c.result);
    EXPECT_EQ(p.Width, c.result == BmpResult::Ok ? 2 : 0);
  }
}

TEST_F(BitmapTest, GreyImageIsSizedBeforeItIsAllocated) {
  BmpPicture picture;
  picture.Width = picture.Height = 11585;  // 11585 squared just fits
  EXPECT_TRUE(BitmapConverter::GreyImageFits(picture, 1));
  EXPECT_FALSE(BitmapConverter::GreyImageFits(picture, 2));  // dithering doubles each side
  picture.Width = picture.Height = 32767;
  EXPECT_FALSE(BitmapConverter::GreyImageFits(picture, 3));
}

}  // namespace
