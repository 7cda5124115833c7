// PDF417 encoder: a byte string into the rows of a PDF417 symbol (ISO/IEC 15438, Byte
// Compaction, error-correction level 1, 1 to 30 data columns, 3 to 90 rows), handed out as
// pattern numbers (bar and space widths in modules as the digits of one integer).
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

namespace pdf417 {
// Pattern numbers by cluster (0, 3, 6 as index 0, 1, 2) and codeword value.
extern const std::int32_t kSymbolCharacters[3][929];
}  // namespace pdf417

class TPdf417 {
 public:
  static constexpr int kMaxTextBytes = 2000;
  static constexpr int kMaxCodewords = 2700;
  static constexpr int kMaxColumns = 30;
  static constexpr int kMaxRows = 90;
  // The standard's ceiling on the codewords of one symbol, pads and error correction included.
  static constexpr int kMaxSymbolCodewords = 928;

  TPdf417();
  virtual ~TPdf417() = default;

  const AnsiString& Text() const { return text; }
  void SetText(const AnsiString& value);
  int Col() const { return columnCount; }
  void SetCol(int value);
  // 0 when the last layout had no room for the text (no symbol).
  int Row() const { return rowCount; }
  std::int32_t GetCodeword(int c, int r) const;
  std::int32_t GetLeftword(int r) const;
  std::int32_t GetRightword(int r) const;
  const AnsiString& StartPattern() const { return startPattern; }
  const AnsiString& StopPattern() const { return stopPattern; }

  // What the layout used, for inspection.
  int CodewordCount() const { return codewordCount; }
  int PadCount() const { return padCount; }
  std::int16_t CodewordAt(int i) const { return i >= 0 && i < kMaxCodewords ? Codewords[i] : 0; }
  std::int16_t EcCodeword(int i) const { return i >= 0 && i < 4 ? EcCodewords[i] : 0; }

  static int ClusterOfRow(int r) { return (r % 3) * 3; }
  // Error-correction codewords c0..c3 of a codeword sequence (level 1).
  static void ComputeErrorCorrection(const std::int16_t* words, int count, int pads,
                                     std::int16_t ec[4]);

 private:
  void CopyTextBytes();
  void ByteCompaction();
  void Encode();
  bool LayoutRows();
  void ComputeDescriptor();
  void ComputeErrorCorrection();
  void FillMatrix();
  void FillRightIndicators();
  void FillLeftIndicators();
  std::int32_t PatternOf(int r, int value) const;
  std::int32_t LeftIndicatorPattern(int r) const;
  std::int32_t RightIndicatorPattern(int r) const;

  AnsiString text;
  unsigned char TextBytes[kMaxTextBytes] = {};
  int textLength = 0;
  std::int16_t Codewords[kMaxCodewords] = {};
  std::int32_t codewordCount = 0;
  std::int16_t EcCodewords[4] = {};
  std::int32_t padCount = 0;
  std::int32_t columnCount = 1;
  std::int32_t rowCount = 3;
  std::int32_t Patterns[32][kMaxRows] = {};
  AnsiString startPattern;
  AnsiString stopPattern;
};
