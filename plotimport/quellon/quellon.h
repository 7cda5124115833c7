// Quellon: DXF and HPGL plot files to G-code text, a G-code parser and arc routines, as plain
// C exports. Callers own the records below and pass them by address; every motion reaches
// the caller through the context's item callback. Each call keeps its scratch state to
// itself, so conversions on different threads do not disturb each other.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct MotionItem;
struct ConversionContext;

// The item's result is not looked at. Called on the caller's thread.
using QuellonItemCallback = std::int32_t (*)(MotionItem* item, ConversionContext* context);
// Gets the address of the context's phase field; its result is not looked at.
using QuellonProgressCallback = std::int32_t (*)(std::int32_t* phase);
// Gets the address of two doubles (x, y); non-zero goes on.
using QuellonPointCallback = std::int32_t (*)(double* point);

// Run states of ConversionContext::state.
inline constexpr std::int32_t kQuellonStopped = 0;
inline constexpr std::int32_t kQuellonRunning = 1;
inline constexpr std::int32_t kQuellonPause = 2;
inline constexpr std::int32_t kQuellonResume = 3;

// Progress phases.
inline constexpr std::int32_t kQuellonPhaseStart = 0;
inline constexpr std::int32_t kQuellonPhaseEnd = 1;
inline constexpr std::int32_t kQuellonPhaseStep = 2;

// Callers may append fields of their own behind these.
struct ConversionContext {
  std::int32_t state;          // 1 while running; the caller writes 0 to stop (parser: 2 pause, 3 resume)
  std::uint8_t reserved[100];
  std::int32_t phase;          // 0 start, 2 after each step, 1 at the end
  std::int32_t position;       // bytes of the input consumed
  std::int32_t total;          // size of the input in bytes
  void* spare;
  QuellonItemCallback itemCallback;
  QuellonProgressCallback progressCallback;
  double xScale;               // applied by the HPGL converter only
  double yScale;
};

struct MotionPoint {
  double x, y, z;
};

struct MotionItem {
  std::int32_t letter;  // 'G', 'C', 'D', 'F', 'M', 'S'; 0 for the item that ends a run
  std::int32_t code;    // G number, truncated word value, -1 for the end item
  std::int32_t axes;    // bit 0 X, bit 1 Y, bit 2 Z
  MotionPoint first;
  MotionPoint second;
  MotionPoint centre;
  double cValue;
};

struct ArcPoint {
  double x, y;
};

struct ArcRecord {
  std::int32_t direction;  // 1 counter-clockwise, -1 clockwise, 0 no arc
  ArcPoint start;
  ArcPoint centre;
  ArcPoint end;
};

// Ordinals of the Windows library, for hosts that bind by number: 1 RV_ASSAY_CNC_BUFFER,
// 2 RV_ASSAY_CNC_FILE, 3 RV_COMPLE_ANGLE, 4 RV_COMPLIE_ARC, 5 RV_DELAY, 6 RV_DXF2CNC_FILE,
// 7 RV_GET_AXIS, 8 RV_PLT2CNC_FILE, 9 RV_PROCESS_MSG.

// Parses up to length bytes (or the first zero byte). The state word at the end; 0 for no text.
std::int32_t RV_ASSAY_CNC_BUFFER(const char* text, std::int32_t length, ConversionContext* context);
// 0 when the file cannot be opened or read into memory, else as RV_ASSAY_CNC_BUFFER.
std::int32_t RV_ASSAY_CNC_FILE(const char* path, ConversionContext* context);
// Start angle and sweep of the arc in degrees.
void RV_COMPLE_ANGLE(const ArcRecord* arc, double* startAngle, double* sweep);
// Walks the arc in steps of about step; 1 when the callback accepted every point.
std::int32_t RV_COMPLIE_ARC(QuellonPointCallback callback, const ArcRecord* arc, double step);
std::int32_t RV_DELAY();
// 1, or 0 when the DXF file cannot be opened. output may be null.
std::int32_t RV_DXF2CNC_FILE(const char* dxfPath, const char* outputPath, ConversionContext* context);
// The numbers of the bits set in axes, lowest first (room for 32); returns how many.
std::int32_t RV_GET_AXIS(std::int32_t axes, std::int16_t* numbers);
// 1, or 0 when the plot file cannot be opened or read into memory. output may be null.
std::int32_t RV_PLT2CNC_FILE(const char* pltPath, const char* outputPath, ConversionContext* context);
std::int32_t RV_PROCESS_MSG();

}  // extern "C"

// Fields in the documented order, each at its natural alignment (64-bit pointers).
static_assert(offsetof(ConversionContext, phase) == 104);
static_assert(offsetof(ConversionContext, position) == 108);
static_assert(offsetof(ConversionContext, total) == 112);
static_assert(offsetof(ConversionContext, spare) == 120);
static_assert(offsetof(ConversionContext, itemCallback) == 128);
static_assert(offsetof(ConversionContext, progressCallback) == 136);
static_assert(offsetof(ConversionContext, xScale) == 144);
static_assert(offsetof(ConversionContext, yScale) == 152);
static_assert(sizeof(ConversionContext) == 160);
static_assert(offsetof(MotionItem, first) == 16);
static_assert(offsetof(MotionItem, second) == 40);
static_assert(offsetof(MotionItem, centre) == 64);
static_assert(offsetof(MotionItem, cValue) == 88);
static_assert(sizeof(MotionItem) == 96);
static_assert(offsetof(ArcRecord, start) == 8);
static_assert(offsetof(ArcRecord, centre) == 24);
static_assert(offsetof(ArcRecord, end) == 40);
static_assert(sizeof(ArcRecord) == 56);
