// PDF417 encoder. Byte Compaction converts each six-byte group to base 900 with 32-bit
// arithmetic only; a text that does not fit the arrays or the standard's ceiling gets no
// symbol (Row 0) rather than a partial one.
#include "textgeom/pdf417_tpdf417.h"

namespace {

constexpr int kLatchByte = 901;
constexpr int kLatchByte6 = 924;
constexpr int kPad = 900;
constexpr int kModulus = 929;
constexpr int kEcCoefficients[4] = {522, 568, 723, 809};
constexpr int kEcLevelTimes3 = 3;

// Five base-900 digits, least significant first.
struct Base900Number {
  std::int32_t d[5] = {0, 0, 0, 0, 0};
};
// The six bytes of a group, last byte (b5) first.
struct ByteGroup {
  std::int32_t b[6];
};

// Each digit passes its quotient by 900 to the next one. The top digit keeps only its remainder,
// and a six-byte group, below 256^6, stays within five digits.
void Carry(Base900Number& n) {
  for (int i = 0; i < 5; ++i) {
    if (i < 4) n.d[i + 1] += n.d[i] / 900;
    n.d[i] %= 900;
  }
}

void Times(Base900Number& n, std::int32_t factor) {
  for (std::int32_t& digit : n.d) digit *= factor;
  Carry(n);
}

Base900Number AddBase900(const Base900Number& a, const Base900Number& b) {
  Base900Number sum;
  for (int i = 0; i < 5; ++i) sum.d[i] = a.d[i] + b.d[i];
  Carry(sum);
  return sum;
}

// b x 256^power for power 0 to 5.
Base900Number ByteTerm(std::int32_t b, int power) {
  Base900Number n;
  if (power == 0) {
    n.d[0] = b;
  } else if (power == 1) {
    n.d[0] = b * 256 % 900;
    n.d[1] = b * 256 / 900;
  } else {
    n.d[0] = 736;  // 65536 = 72 x 900 + 736
    n.d[1] = 72;
    for (int i = 2; i < power; ++i) Times(n, 256);
    Times(n, b);
  }
  return n;
}

Base900Number SixBytesToBase900(const ByteGroup& g) {
  Base900Number v;
  for (int power = 0; power < 6; ++power) v = AddBase900(v, ByteTerm(g.b[power], power));
  return v;
}

}  // namespace

// The patterns are digit strings of widths, bar then space in turn, as the row builder reads them.
TPdf417::TPdf417() : startPattern("81111113"), stopPattern("711311121") {}

void TPdf417::SetText(const AnsiString& value) {
  // An unchanged text keeps the codewords it already has. An empty text is still compacted but not
  // laid out.
  if (value == text) return;
  text = value;
  CopyTextBytes();
  ByteCompaction();
  if (!text.empty()) Encode();
}

void TPdf417::SetCol(int value) {
  if (value == columnCount) return;
  // Columns are clamped to between 1 and kMaxColumns. A change lays the symbol out again with the
  // current codewords.
  columnCount = value <= 0 ? 1 : value > kMaxColumns ? kMaxColumns : value;
  Encode();
}

void TPdf417::Encode() {
  // A refused layout leaves rowCount 0, so every getter returns 0 and no row is drawn.
  if (!LayoutRows()) return;
  ComputeDescriptor();
  ComputeErrorCorrection();
  FillMatrix();
}

std::int32_t TPdf417::GetCodeword(int c, int r) const {
  if (c < 0 || c >= columnCount || r < 0 || r >= rowCount) return 0;
  return Patterns[c][r];
}

std::int32_t TPdf417::GetLeftword(int r) const {
  // Patterns columns 30 and 31 hold the left and right row indicators.
  return r < 0 || r >= rowCount ? 0 : Patterns[30][r];
}

std::int32_t TPdf417::GetRightword(int r) const {
  return r < 0 || r >= rowCount ? 0 : Patterns[31][r];
}

void TPdf417::CopyTextBytes() {
  // A text beyond the byte buffer is not copied at all; the layout then refuses it.
  textLength = static_cast<int>(text.size());
  // An over-long text leaves TextBytes as it was; ByteCompaction then counts no bytes and
  // LayoutRows refuses the text.
  if (textLength > kMaxTextBytes) return;
  for (int i = 0; i < textLength; ++i) TextBytes[i] = static_cast<unsigned char>(text[i]);
}

// Codewords[0] is held for the length descriptor and Codewords[1] for the latch, so the data
// starts at index 2; the latch depends only on whether the byte count is a multiple of six.
void TPdf417::ByteCompaction() {
  const int n = textLength > kMaxTextBytes ? 0 : textLength;
  Codewords[1] = n % 6 == 0 ? kLatchByte6 : kLatchByte;
  codewordCount = 2;
  // Each six-byte group becomes five codewords, most significant digit first; the group's first
  // byte is b[5], the 256^5 term. After g groups there are 7 + 5g codewords.
  for (int g = 0; g < n / 6; ++g) {
    ByteGroup group;
    for (int k = 0; k < 6; ++k) group.b[5 - k] = TextBytes[6 * g + k];
    const Base900Number v = SixBytesToBase900(group);
    for (int k = 0; k < 5; ++k) Codewords[2 + 5 * g + k] = static_cast<std::int16_t>(v.d[4 - k]);
    codewordCount = 7 + 5 * g;
  }
  // Bytes past the last whole group go in as codewords of their own value. For example, 13 bytes
  // give two groups (12 codewords) and one single byte, so 13 codewords.
  for (int i = n - n % 6; i < n; ++i) Codewords[codewordCount++] = TextBytes[i];
  Codewords[0] = static_cast<std::int16_t>(codewordCount);
}

// False, with no rows, when the text is too long for the buffer, for 90 rows of the columns
// or for the standard's 928 codewords.
bool TPdf417::LayoutRows() {
  // Four is added for the error-correction codewords. With 13 codewords and 3 columns: total 17,
  // rows 6, pads 1.
  const int total = codewordCount + 4;
  int rows = (total + columnCount - 1) / columnCount;
  // Clamping to kMaxRows can make pads negative, and that case is refused below.
  rows = rows < 3 ? 3 : rows > kMaxRows ? kMaxRows : rows;
  const int pads = rows * columnCount - total;
  if (textLength > kMaxTextBytes || pads < 0 || rows * columnCount > kMaxSymbolCodewords) {
    rowCount = 0;
    padCount = 0;
    return false;
  }
  rowCount = rows;
  padCount = pads;
  return true;
}

void TPdf417::ComputeDescriptor() {
  // The descriptor counts the padding too, so it can only be written once the layout has run.
  Codewords[0] = static_cast<std::int16_t>(codewordCount + padCount);
}

// The data and then the pads are divided through a degree-4 generator modulo 929. Each product
// stays below 929 x 809, well inside int, and the remainders are stored negated.
void TPdf417::ComputeErrorCorrection(const std::int16_t* words, int count, int pads,
                                     std::int16_t ec[4]) {
  int c[4] = {0, 0, 0, 0};
  for (int i = 0; i < count + pads; ++i) {
    const int d = i < count ? words[i] : kPad;
    const int t = (d + c[3]) % kModulus;
    for (int j = 3; j >= 1; --j)
      c[j] = (c[j - 1] + kModulus - t * kEcCoefficients[j] % kModulus) % kModulus;
    c[0] = (kModulus - t * kEcCoefficients[0] % kModulus) % kModulus;
  }
  for (int j = 0; j < 4; ++j) ec[j] = static_cast<std::int16_t>((kModulus - c[j]) % kModulus);
}

void TPdf417::ComputeErrorCorrection() {
  ComputeErrorCorrection(Codewords, codewordCount, padCount, EcCodewords);
}

std::int32_t TPdf417::PatternOf(int r, int value) const {
  return pdf417::kSymbolCharacters[ClusterOfRow(r) / 3][value];
}

// Matrix positions run row by row: data, then pads, then the error-correction codewords,
// highest-degree remainder first.
void TPdf417::FillMatrix() {
  const int total = rowCount * columnCount;
  for (int pos = 0; pos < total; ++pos) {
    int value;
    if (pos < codewordCount)
      value = Codewords[pos];
    else if (pos < codewordCount + padCount)
      value = kPad;
    else
      value = EcCodewords[3 - (pos - codewordCount - padCount)];
    const int r = pos / columnCount;
    Patterns[pos % columnCount][r] = PatternOf(r, value);
  }
  FillRightIndicators();
  FillLeftIndicators();
}

std::int32_t TPdf417::LeftIndicatorPattern(int r) const {
  // Each group of three rows shifts the indicator values by 30. With 6 rows and 3 columns, row 4
  // takes 30 plus 1, 5 or 2 depending on its cluster.
  const int q = 30 * (r / 3);
  switch (ClusterOfRow(r)) {
    case 0: return PatternOf(r, q + (rowCount - 1) / 3);
    case 3: return PatternOf(r, q + (rowCount - 1) % 3 + kEcLevelTimes3);
    default: return PatternOf(r, q + columnCount - 1);
  }
}

std::int32_t TPdf417::RightIndicatorPattern(int r) const {
  const int q = 30 * (r / 3);
  switch (ClusterOfRow(r)) {
    case 0: return PatternOf(r, q + columnCount - 1);
    case 3: return PatternOf(r, q + (rowCount - 1) / 3);
    default: return PatternOf(r, q + (rowCount - 1) % 3 + kEcLevelTimes3);
  }
}

void TPdf417::FillRightIndicators() {
  for (int r = 0; r < rowCount; ++r) Patterns[31][r] = RightIndicatorPattern(r);
}

void TPdf417::FillLeftIndicators() {
  for (int r = 0; r < rowCount; ++r) Patterns[30][r] = LeftIndicatorPattern(r);
}
