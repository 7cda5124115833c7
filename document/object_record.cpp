// Field-by-field codec between CObjectData and the object records. One table of fields,
// visited by a writer (object to record) and a reader (record to object), keeps the two
// directions from drifting apart.
#include "document/object_record.h"

#include <cstring>
#include <string_view>

#include "document/byte_codec.h"
#include "document/fixed_text.h"
#include "document/object_data.h"

// The one shared record that SaveCurrentAttributes fills and RestoreCurrentAttributes reads.
ObjectRecord CurrentAttributes;

namespace {

// Four doubles 8 bytes apart in the order x0, y0, x1, y1, 32 bytes in all; used by both readers
// and by the record accessors.
DBOX BoxAt(const std::uint8_t* b, std::size_t off) {
  return {GetField<double>(b, off), GetField<double>(b, off + 8), GetField<double>(b, off + 16),
          GetField<double>(b, off + 24)};
}

// Object to record. The record starts zeroed, so gaps and text tails stay zero.
class RecordWriter {
 public:
  // Writes each field at its given offset into a record the caller has already zeroed.
  explicit RecordWriter(std::uint8_t* bytes) : b_(bytes) {}
  void I32(std::size_t off, std::int32_t v) { PutField(b_, off, v); }
  void F64(std::size_t off, double v) { PutField(b_, off, v); }
  void U8(std::size_t off, std::uint8_t v) { b_[off] = v; }
  void Box(std::size_t off, const DBOX& v) {
    F64(off, v.x0);
    F64(off + 8, v.y0);
    F64(off + 16, v.x1);
    F64(off + 24, v.y1);
  }
  void Point(std::size_t off, const DPOINT& v) {
    F64(off, v.x);
    F64(off + 8, v.y);
  }
  // Nine doubles row by row, 72 bytes. Example: at offset 1416 the last value ends at 1488, where
  // CvScale begins.
  void Matrix(std::size_t off, const double (&m)[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) F64(off + 8 * (3 * r + c), m[r][c]);
  }
  // Cut to width - 1 bytes on a character boundary, always terminated.
  void Text(std::size_t off, std::size_t width, std::string_view text) {
    // The text is cut at its first zero byte, then to width − 1 bytes on a GBK character boundary;
    // only those n bytes are copied, so the terminator is a byte the zeroed record already holds.
    // Example: Name has width 256, so at most 255 bytes land from 101 and byte 356 stays zero.
    const std::size_t n = GbkCutLength(text.substr(0, text.find('\0')), width - 1);
    std::memcpy(b_ + off, text.data(), n);
  }
  template <std::size_t N>
  void Fixed(std::size_t off, const FixedText<N>& text) {
    // A fixed text uses its own capacity N as the width of its field.
    Text(off, N, std::string_view(text));
  }

 private:
  std::uint8_t* b_;
};

// Record to object. A text is taken up to its first zero, never beyond limit bytes.
class RecordReader {
 public:
  // textSlack is taken off every text width: 0 lets a text fill its whole field with no
  // terminator, 1 keeps the field's last byte out of the text.
  RecordReader(const std::uint8_t* bytes, std::size_t textSlack)
      : b_(bytes), slack_(textSlack) {}
  void I32(std::size_t off, std::int32_t& v) { v = GetField<std::int32_t>(b_, off); }
  void F64(std::size_t off, double& v) { v = GetField<double>(b_, off); }
  void U8(std::size_t off, std::uint8_t& v) { v = b_[off]; }
  void Box(std::size_t off, DBOX& v) { v = BoxAt(b_, off); }
  void Point(std::size_t off, DPOINT& v) {
    v = DPOINT(GetField<double>(b_, off), GetField<double>(b_, off + 8));
  }
  void Matrix(std::size_t off, double (&m)[3][3]) {
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = GetField<double>(b_, off + 8 * (3 * r + c));
  }
  // Plain and fixed texts both go through View, so both keep the same limit.
  void Text(std::size_t off, std::size_t width, AnsiString& text) { text = View(off, width); }
  template <std::size_t N>
  void Fixed(std::size_t off, FixedText<N>& text) {
    text = View(off, N);
  }

 private:
  std::string_view View(std::size_t off, std::size_t width) const {
    const std::size_t limit = width - slack_;
    const char* p = reinterpret_cast<const char*>(b_ + off);
    // strnlen stops at the first zero or at the limit, so a field without a terminator never runs
    // into the next field. Example: a width of 30 with slack 1 gives at most 29 bytes.
    return std::string_view(p, ::strnlen(p, limit));
  }
  const std::uint8_t* b_;
  std::size_t slack_;
};

// The current record's fields in the record's order (Index, which readers never take over,
// is written apart).
template <typename Attrs, typename Io>
void VisitObjectRecord(Attrs& a, Io& io) {
  // Offset 0 holds Index and the fields start at 4. The table leaves gaps, such as 377–381 after
  // SerialPadChar and 1330–1337 between ArcStartAngle and ArcSpareValue; the writer never touches
  // them, so they keep the zeros it starts with.
  io.Box(4, a.Box);
  io.Box(36, a.OriginalBox);
  io.Point(68, a.Centre);
  io.F64(84, a.Angle);
  io.I32(92, a.PenColor);
  io.I32(96, a.BrushColor);
  io.U8(100, a.BrushStyle);
  // Name spans 101 to 356, so Kind follows at 357, the offset kRecordKind names.
  io.Text(101, 256, a.Name);
  io.U8(357, a.Kind);
  io.U8(358, a.Markable);
  io.I32(360, a.SerialWidth);
  io.I32(364, a.SerialIncrement);
  io.I32(368, a.SerialEveryN);
  io.I32(372, a.SerialMarkCounter);
  io.U8(376, a.SerialPadChar);
  io.F64(382, a.GradLongLabelAngle);
  io.F64(390, a.GradLongLabelShift);
  io.F64(398, a.GradRadius);
  io.F64(406, a.GradStartAngle);
  io.F64(414, a.GradTickAngle);
  io.F64(422, a.GradLongLength);
  io.I32(430, a.GradLongEvery);
  io.F64(434, a.GradMiddleLength);
  io.I32(442, a.GradMiddleEvery);
  io.U8(446, a.GradMiddleOn);
  io.F64(448, a.GradShortLength);
  io.I32(456, a.GradTickCount);
  io.U8(460, a.GradReversed);
  io.F64(462, a.GradValueStart);
  io.F64(470, a.GradValueMax);
  io.F64(478, a.GradValueStep);
  io.F64(486, a.GradLongLabelGap);
  io.I32(494, a.GradValueFormat);
  io.U8(498, a.GradMiddleLabelsOn);
  io.F64(500, a.GradMiddleLabelSize);
  io.F64(508, a.GradMiddleLabelPitch);
  io.F64(516, a.GradMiddleLabelAngle);
  io.F64(524, a.GradMiddleLabelShift);
  io.F64(532, a.GradMiddleLabelGap);
  io.I32(540, a.GradLongStrokes);
  io.F64(544, a.GradLongStrokeGap);
  io.I32(552, a.GradMiddleStrokes);
  io.F64(556, a.GradMiddleStrokeGap);
  io.I32(564, a.GradMiddleRule);
  io.F64(568, a.GradMiddleStep);
  io.I32(576, a.GradShortStrokes);
  io.F64(580, a.GradShortStrokeGap);
  io.U8(588, a.GradShortStepped);
  io.F64(590, a.GradShortStep);
  io.U8(598, a.GradBaseLine);
  io.U8(599, a.GradAbsValues);
  io.I32(600, a.GradModulus);
  io.U8(604, a.GradModulusOn);
  io.I32(606, a.GradModulusStart);
  io.I32(610, a.GradModulusStep);
  io.U8(614, a.GradExtraLabelsOn);
  io.F64(616, a.GradExtraLabelSize);
  io.F64(624, a.GradExtraLabelPitch);
  io.F64(632, a.GradExtraLabelAngle);
  io.F64(640, a.GradExtraLabelShift);
  io.F64(648, a.GradExtraLabelGap);
  io.U8(656, a.GradExtraDescending);
  io.U8(657, a.GradExtraLinesOn);
  io.U8(658, a.GradExtraLinesReversed);
  io.F64(660, a.GradExtraLinesX);
  io.F64(668, a.GradExtraLinesY);
  io.I32(676, a.GradCopyCount);
  io.F64(680, a.GradCopyX);
  io.F64(688, a.GradCopyY);
  io.I32(696, a.GradSpareWord);
  io.F64(700, a.TextHeight);
  io.Text(708, 30, a.FontName);
  io.F64(738, a.BoldWeight);
  io.F64(746, a.NormalWeight);
  io.U8(754, a.Italic);
  io.F64(756, a.Fill1Spacing);
  io.F64(764, a.Fill1Angle);
  io.F64(772, a.Fill2Spacing);
  io.F64(780, a.Fill2Angle);
  io.F64(788, a.CharSpacing);
  io.F64(796, a.LineSpacing);
  io.Fixed(804, a.SerialPrefix);
  io.Fixed(864, a.SerialNumberText);
  io.Fixed(884, a.SerialSuffix);
  io.U8(944, a.SerialSource);
  io.Text(945, 101, a.TextFileName);
  io.I32(1046, a.TextFileLastLine);
  io.I32(1050, a.TextFileFirstLine);
  io.I32(1054, a.TextFileCurrentLine);
  io.Text(1058, 100, a.TextFileLineText);
  io.I32(1158, a.BarcodeType);
  io.F64(1162, a.ModuleWidth);
  io.F64(1170, a.BarHeight);
  io.F64(1178, a.FillInset);
  io.F64(1186, a.FillInsetY);
  io.I32(1194, a.BarcodeColumns);
  io.I32(1198, a.BarcodeTextMode);
  io.I32(1202, a.DateFormat);
  io.F64(1206, a.BarFillSpacing);
  io.Fixed(1214, a.Text);
  io.F64(1314, a.ArcRadius);
  io.F64(1322, a.ArcStartAngle);
  io.F64(1338, a.ArcSpareValue);
  io.F64(1346, a.ArcEndAngle);
  io.F64(1354, a.ArcCharRotation);
  io.U8(1362, a.ArcSpareFlag);
  io.U8(1363, a.ArcEvenSpacing);
  io.U8(1364, a.ArrayMember);
  io.I32(1366, a.SpareWordA);
  io.U8(1370, a.ArrayOrigin);
  io.I32(1372, a.SpareWordB);
  io.I32(1376, a.ArrayColumns);
  io.I32(1380, a.ArrayRows);
  io.F64(1384, a.ArraySpacingX);
  io.F64(1392, a.ArraySpacingY);
  io.I32(1400, a.PenIndex);
  io.I32(1404, a.CvMoreColSpace);
  io.F64(1408, a.CvAngle);
  io.Matrix(1416, a.Matrix);
  io.F64(1488, a.CvScale);
  io.U8(1496, a.FillMode);
  io.U8(1497, a.AxisMode);
  // This is the last field; bytes 1499 to 1519 of the 1520-byte record are never visited.
  io.U8(1498, a.RepeatCount);
}

// The older record's fields; the rest of an object keeps the values of a new one.
void ReadOldRecord(ObjectAttributes& a, RecordReader& io) {
  // The old layout shares the offsets up to SerialPadChar at 376 and then goes its own way:
  // TextHeight sits at 390 here but at 700 in the current record.
  io.Box(4, a.Box);
  io.Box(36, a.OriginalBox);
  io.Point(68, a.Centre);
  io.F64(84, a.Angle);
  io.I32(92, a.PenColor);
  io.I32(96, a.BrushColor);
  io.U8(100, a.BrushStyle);
  io.Text(101, 256, a.Name);
  io.U8(357, a.Kind);
  io.U8(358, a.Markable);
  io.I32(360, a.SerialWidth);
  io.I32(364, a.SerialIncrement);
  io.U8(376, a.SerialPadChar);
  io.F64(390, a.TextHeight);
  io.Text(398, 30, a.FontName);
  io.F64(428, a.BoldWeight);
  io.F64(436, a.NormalWeight);
  io.U8(444, a.Italic);
  io.F64(446, a.Fill1Spacing);
  io.F64(454, a.Fill1Angle);
  io.F64(462, a.CharSpacing);
  io.F64(470, a.LineSpacing);
  io.Fixed(478, a.SerialPrefix);
  io.Fixed(538, a.SerialNumberText);
  io.Fixed(558, a.SerialSuffix);
  io.U8(618, a.SerialSource);
  io.Text(619, 101, a.TextFileName);
  io.I32(720, a.TextFileLastLine);
  io.I32(724, a.TextFileFirstLine);
  io.I32(728, a.TextFileCurrentLine);
  io.Text(732, 100, a.TextFileLineText);
  io.I32(832, a.BarcodeType);
  io.F64(836, a.ModuleWidth);
  io.F64(844, a.BarHeight);
  io.F64(852, a.FillInset);
  io.F64(860, a.FillInsetY);
  io.I32(868, a.BarcodeColumns);
  io.I32(872, a.BarcodeTextMode);
  io.I32(876, a.DateFormat);
  io.F64(880, a.BarFillSpacing);
  io.F64(988, a.ArcRadius);
  io.F64(996, a.ArcStartAngle);
  io.F64(1012, a.ArcSpareValue);
  io.F64(1020, a.ArcEndAngle);
  // Here ArcSpareFlag comes before ArcCharRotation: one byte at 1028, then eight from 1030.
  io.U8(1028, a.ArcSpareFlag);
  io.F64(1030, a.ArcCharRotation);
  io.U8(1038, a.ArcEvenSpacing);
  io.U8(1039, a.ArrayMember);
  io.U8(1044, a.ArrayOrigin);
  io.I32(1046, a.SpareWordB);
  io.I32(1050, a.ArrayColumns);
  io.I32(1054, a.ArrayRows);
  io.F64(1058, a.ArraySpacingX);
  io.F64(1066, a.ArraySpacingY);
}

}  // namespace

// The accessors read straight from the bytes at the header's offsets, without a reader; the old
// record shares the box and angle offsets.
DBOX ObjectRecord::Box() const { return BoxAt(Bytes, kRecordBox); }
DPOINT ObjectRecord::Centre() const {
  return {GetField<double>(Bytes, kRecordCentre), GetField<double>(Bytes, kRecordCentre + 8)};
}
double ObjectRecord::Angle() const { return GetField<double>(Bytes, kRecordAngle); }
void ObjectRecord::SetAngle(double degrees) { PutField(Bytes, kRecordAngle, degrees); }

DBOX OldObjectRecord::Box() const { return BoxAt(Bytes, kRecordBox); }
double OldObjectRecord::Angle() const { return GetField<double>(Bytes, kRecordAngle); }

void CObjectData::SaveCurrentAttributes() const {
  // The whole record is zeroed first, which the writer relies on for gaps, text tails and
  // terminators.
  std::memset(CurrentAttributes.Bytes, 0, sizeof CurrentAttributes.Bytes);
  RecordWriter io(CurrentAttributes.Bytes);
  // Index is written outside the shared table because readers never restore it.
  io.I32(0, Index);
  VisitObjectRecord(static_cast<const ObjectAttributes&>(*this), io);
}

// The object keeps its list position: a stored index says nothing about where the record
// now stands, and the list's numbering must stay 0, 1, 2, ...
void CObjectData::RestoreCurrentAttributes() {
  RecordReader io(CurrentAttributes.Bytes, 0);
  VisitObjectRecord(static_cast<ObjectAttributes&>(*this), io);
  // The box was replaced wholesale, so the change is noted; FontEscapement has no field in the
  // record and is reset to 0.
  NoteObjectBoxChanged();
  FontEscapement = 0;
}

void CObjectData::SetOldAttributes(const OldObjectRecord& record) {
  // Slack 1: each old text is read at most one byte short of its field.
  RecordReader io(record.Bytes, 1);
  ReadOldRecord(*this, io);
  // These five fields have no place in the old layout and are set to zero after the read rather
  // than keeping what the object held.
  SerialEveryN = 0;
  SerialMarkCounter = 0;
  Fill2Spacing = 0.0;
  Fill2Angle = 0.0;
  SpareWordA = 0;
}
