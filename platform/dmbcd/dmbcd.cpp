// Bar2Ddmf on libdmtx. libdmtx numbers module rows from the bottom of the symbol; the answer
// runs from the top. Nothing is written beyond the answer buffer: a symbol whose answer would
// not fit is refused.
#include "platform/dmbcd/dmbcd.h"

#include <dmtx.h>

#include <memory>
#include <string>

namespace {

enum Result : std::int32_t {
  kOk = 0,
  kBadArguments = 1,
  kEncodeFailed = 2,
  kTooLarge = 3,
  kNonStandard = 4,
};

// libdmtx interleaves the error correction of the 144 x 144 symbol differently from the
// standard, so readers reject it; texts that need it are refused like texts beyond it.
constexpr int kNonStandardSymbolRows = 144;

struct EncodeDeleter {
  void operator()(DmtxEncode* enc) const { dmtxEncodeDestroy(&enc); }
};
using EncodePtr = std::unique_ptr<DmtxEncode, EncodeDeleter>;

bool Dark(DmtxEncode* enc, int rows, int topRow, int col) {
  const int status = dmtxSymbolModuleStatus(enc->message, enc->region.sizeIdx,
                                            rows - 1 - topRow, col);
  return (status & DmtxModuleOnRGB) != 0;
}

std::string AnswerOf(DmtxEncode* enc) {
  const int rows = dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, enc->region.sizeIdx);
  const int cols = dmtxGetSymbolAttribute(DmtxSymAttribSymbolCols, enc->region.sizeIdx);
  std::string answer;
  for (int j = 0; j + 1 < rows; j += 2) {
    for (int i = 0; i + 1 < cols; i += 2) {
      const int v = (Dark(enc, rows, j, i) ? 8 : 0) | (Dark(enc, rows, j, i + 1) ? 4 : 0) |
                    (Dark(enc, rows, j + 1, i) ? 2 : 0) | (Dark(enc, rows, j + 1, i + 1) ? 1 : 0);
      answer += static_cast<char>('A' + v);
    }
    answer += "\r\n";
  }
  return answer;
}

}  // namespace

extern "C" std::int32_t Bar2Ddmf(char* text, std::int32_t* length, std::int32_t* shape,
                                 std::int32_t* /*option*/, char* answer) {
  if (!answer) return kBadArguments;
  answer[0] = '\0';
  if (!text || !length || *length < 0 || *length >= dmbcd::kTextBufferBytes) return kBadArguments;
  EncodePtr enc(dmtxEncodeCreate());
  if (!enc) return kEncodeFailed;
  const bool rectangular = shape && *shape == 1;
  dmtxEncodeSetProp(enc.get(), DmtxPropSizeRequest,
                    rectangular ? DmtxSymbolRectAuto : DmtxSymbolSquareAuto);
  dmtxEncodeSetProp(enc.get(), DmtxPropMarginSize, 0);
  dmtxEncodeSetProp(enc.get(), DmtxPropModuleSize, 1);
  if (dmtxEncodeDataMatrix(enc.get(), *length, reinterpret_cast<unsigned char*>(text)) !=
      DmtxPass)
    return kEncodeFailed;
  if (dmtxGetSymbolAttribute(DmtxSymAttribSymbolRows, enc->region.sizeIdx) ==
      kNonStandardSymbolRows)
    return kNonStandard;
  const std::string result = AnswerOf(enc.get());
  if (result.size() + 1 > static_cast<std::size_t>(dmbcd::kAnswerBufferBytes)) return kTooLarge;
  result.copy(answer, result.size());
  answer[result.size()] = '\0';
  return kOk;
}
