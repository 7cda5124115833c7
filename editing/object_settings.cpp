// The control-to-setting table of the object dialog and the page setup of each kind.
#include "editing/object_settings.h"

#include <variant>

#include "editing/objects_form.h"
#include "marking/system_parameters.h"

namespace {

// Branch bits.
constexpr unsigned T = 1, S = 2, D = 4, B = 8, A = 16, G = 32;
// A row whose mask is kAll (63) applies to every branch; the other rows combine the single bits,
// so a row with mask S | B | A is read only for serial, barcode and arc objects.
constexpr unsigned kAll = T | S | D | B | A | G;

// The branch's bit is 1 shifted by the enum's underlying value, so the bit a branch tests depends
// on its position in ObjectBranch; for example, value 3 gives 8. The table masks are matched
// against this result.
unsigned Bit(ObjectBranch branch) { return 1u << static_cast<unsigned>(branch); }

// How the control named by a row becomes a value: as parsed text, as raw text, as a checked or
// down state, or as the selected item index.
enum class Conv {
  Int,      // the text as a whole number
  Decimal,  // the text as a floating-point number
  Text,     // the text as it is
  Flag,     // check box or toggle button: 1 or 0
  Index,    // the item index of a list
};
// Which of the two dialog factors a length is shown and read through; None means the value passes
// unchanged.
enum class Scale { None, Horizontal, Vertical };

using A_ = ObjectAttributes;
using Member = std::variant<double A_::*, std::int32_t A_::*, std::uint8_t A_::*, AnsiString A_::*,
                            FixedText<20> A_::*, FixedText<60> A_::*, FixedText<100> A_::*>;

// One row of the dialog table. The masks keep insert and edit apart: CvAngle is read on insert for
// every branch. On edit it is read back for all but barcode, where fillOnly only shows it.
// Likewise text_inc is read only for serial, but barcode and arc edits still fill it.
struct Binding {
  const char* control;
  Conv conv;
  Member member;
  unsigned insert;    // branches whose insert reads it
  unsigned edit;      // branches whose edit fills it and reads it back
  unsigned fillOnly;  // branches whose edit fills it without reading it
  Scale scale = Scale::None;
};

// The strings are the dialog's names for its fields; each maps to the object's stored
// setting of that meaning, whose name and meaning are the ones files keep.
const Binding kBindings[] = {
    {"FontName", Conv::Text, &A_::FontName, kAll, kAll, 0},
    {"FontSize", Conv::Decimal, &A_::TextHeight, kAll, kAll, 0, Scale::Vertical},
    {"NormalWeight", Conv::Int, &A_::NormalWeight, kAll, kAll, 0},
    {"FontItalic", Conv::Flag, &A_::Italic, kAll, kAll, 0},
    {"FontFillSpace", Conv::Decimal, &A_::Fill1Spacing, kAll, kAll, 0},
    {"FontFillArg", Conv::Int, &A_::Fill1Angle, kAll, kAll, 0},
    {"FontFillSpace_2", Conv::Decimal, &A_::Fill2Spacing, kAll, kAll, 0},
    {"FontFillArg_2", Conv::Int, &A_::Fill2Angle, kAll, kAll, 0},
    {"FontCol", Conv::Decimal, &A_::CharSpacing, T | S | D | A | G, kAll, 0, Scale::Horizontal},
    {"FontRow", Conv::Decimal, &A_::LineSpacing, T, T | D, 0, Scale::Vertical},
    {"cbLayerNo", Conv::Int, &A_::PenIndex, kAll, T | S | D | A | G, 0},
    {"CvMoreColSpace", Conv::Int, &A_::CvMoreColSpace, T | S | D | B | A, T | S | D | A, 0},
    {"CvAngle", Conv::Decimal, &A_::CvAngle, kAll, T | S | D | A | G, B},
    {"FirstChar", Conv::Text, &A_::SerialPrefix, S | B | A, S | B | A, 0},
    {"StartNum", Conv::Text, &A_::SerialNumberText, S | B | A, S | B | A, 0},
    {"EndChar", Conv::Text, &A_::SerialSuffix, S | B | A, S | B | A, 0},
    {"IncDig", Conv::Int, &A_::SerialIncrement, S | B | A, S | B | A, 0},
    {"SigNum", Conv::Int, &A_::SerialWidth, S | B | A, S | B | A, 0},
    {"RepNum", Conv::Int, &A_::SerialEveryN, T | S | B, T | S | B | A, 0},
    {"TotalNum", Conv::Int, &A_::SerialMarkCounter, T | S | B, T | S | B | A, 0},
    {"reticle_start_rotat", Conv::Decimal, &A_::GradStartAngle, S | G, S | G, 0},
    {"memoTxt", Conv::Text, &A_::Text, T, T, 0},
    {"text_path", Conv::Text, &A_::TextFileName, S, S, 0},
    {"text_rcl", Conv::Int, &A_::TextFileLastLine, S, S, 0},
    {"text_inc", Conv::Flag, &A_::SerialSource, S, S, B | A},
    {"text_start", Conv::Int, &A_::TextFileFirstLine, S, S, 0},
    {"text_count", Conv::Int, &A_::TextFileCurrentLine, S, S, 0},
    {"DateTimeStyle", Conv::Index, &A_::DateFormat, D, D, 0},
    {"BarMode", Conv::Index, &A_::BarcodeType, B, B, 0},
    {"BarWidth", Conv::Decimal, &A_::ModuleWidth, B, B, 0},
    {"BarFillSpace", Conv::Decimal, &A_::BarFillSpacing, B, B, 0},
    {"BarHeight", Conv::Decimal, &A_::BarHeight, B, B, 0},
    {"BarAdjX", Conv::Decimal, &A_::FillInset, B, B, 0},
    {"BarAdjY", Conv::Decimal, &A_::FillInsetY, B, B, 0},
    {"BarCol", Conv::Int, &A_::BarcodeColumns, B, B, 0},
    {"cbFXDB", Conv::Index, &A_::BarcodeTextMode, B, B, 0},
    {"single_rotat", Conv::Decimal, &A_::ArcCharRotation, A, A, 0},
    {"BeginAngle", Conv::Decimal, &A_::ArcStartAngle, A, A, 0},
    {"ArcBranRadius", Conv::Decimal, &A_::ArcRadius, A, A, 0},
    {"EndAngle", Conv::Decimal, &A_::ArcEndAngle, A, A, 0},
    {"EqualSpace", Conv::Flag, &A_::ArcEvenSpacing, A, A, 0},
    {"cbFontRotate", Conv::Int, &A_::FontEscapement, G, G, 0},
    // Graduation scale.
    {"data_begin", Conv::Decimal, &A_::GradValueStart, G, G, 0},
    {"data_max", Conv::Decimal, &A_::GradValueMax, G, G, 0},
    {"data_ice", Conv::Decimal, &A_::GradValueStep, G, G, 0},
    {"data_format", Conv::Int, &A_::GradValueFormat, G, G, 0},
    {"m_data_fs", Conv::Flag, &A_::GradAbsValues, G, G, 0},
    {"m_data_model_yx", Conv::Flag, &A_::GradModulusOn, G, G, 0},
    {"m_data_model", Conv::Int, &A_::GradModulus, G, G, 0},
    {"m_data_model_star", Conv::Int, &A_::GradModulusStart, G, G, 0},
    {"m_data_model_zl", Conv::Int, &A_::GradModulusStep, G, G, 0},
    {"longline_l", Conv::Decimal, &A_::GradLongLength, G, G, 0},
    {"longline_w", Conv::Int, &A_::GradLongEvery, G, G, 0},
    {"data_rotat", Conv::Decimal, &A_::GradLongLabelAngle, G, G, 0},
    {"data_ymove", Conv::Decimal, &A_::GradLongLabelShift, G, G, 0},
    {"data_space", Conv::Decimal, &A_::GradLongLabelGap, G, G, 0},
    {"m_line_long_s", Conv::Int, &A_::GradLongStrokes, G, G, 0},
    {"m_line_long_w", Conv::Decimal, &A_::GradLongStrokeGap, G, G, 0},
    {"CheckBox1", Conv::Flag, &A_::GradMiddleOn, G, G, 0},
    {"midleline_l", Conv::Decimal, &A_::GradMiddleLength, G, G, 0},
    {"midleline_w", Conv::Int, &A_::GradMiddleEvery, G, G, 0},
    {"m_line_middle_rule", Conv::Int, &A_::GradMiddleRule, G, G, 0},
    {"m_line_middle_rule_juli", Conv::Decimal, &A_::GradMiddleStep, G, G, 0},
    {"m_data_yx", Conv::Flag, &A_::GradMiddleLabelsOn, G, G, 0},
    {"m_fontsize", Conv::Decimal, &A_::GradMiddleLabelSize, G, G, 0},
    {"m_FontCol", Conv::Decimal, &A_::GradMiddleLabelPitch, G, G, 0},
    {"m_data_rotat", Conv::Decimal, &A_::GradMiddleLabelAngle, G, G, 0},
    {"m_data_ymove", Conv::Decimal, &A_::GradMiddleLabelShift, G, G, 0},
    {"m_data_space", Conv::Decimal, &A_::GradMiddleLabelGap, G, G, 0},
    {"m_line_middle_s", Conv::Int, &A_::GradMiddleStrokes, G, G, 0},
    {"m_line_middle_w", Conv::Decimal, &A_::GradMiddleStrokeGap, G, G, 0},
    {"shortline_l", Conv::Decimal, &A_::GradShortLength, G, G, 0},
    {"linecount", Conv::Int, &A_::GradTickCount, G, G, 0},
    {"m_line_short_s", Conv::Int, &A_::GradShortStrokes, G, G, 0},
    {"m_line_short_w", Conv::Decimal, &A_::GradShortStrokeGap, G, G, 0},
    {"m_line_short_rule", Conv::Flag, &A_::GradShortStepped, G, G, 0},
    {"m_line_short_rule_juli", Conv::Decimal, &A_::GradShortStep, G, G, 0},
    {"m_kzdata_yx", Conv::Flag, &A_::GradExtraLabelsOn, G, G, 0},
    {"m_fontsize_kz", Conv::Decimal, &A_::GradExtraLabelSize, G, G, 0},
    {"m_FontCol_kz", Conv::Decimal, &A_::GradExtraLabelPitch, G, G, 0},
    {"m_data_rotat_kz", Conv::Decimal, &A_::GradExtraLabelAngle, G, G, 0},
    {"m_data_ymove_kz", Conv::Decimal, &A_::GradExtraLabelShift, G, G, 0},
    {"m_data_space_kz", Conv::Decimal, &A_::GradExtraLabelGap, G, G, 0},
    {"m_kzdata_fx", Conv::Flag, &A_::GradExtraDescending, G, G, 0},
    {"reticle_rotat", Conv::Decimal, &A_::GradTickAngle, G, G, 0},
    {"reticle_fx", Conv::Flag, &A_::GradReversed, G, G, 0},
    {"reticleRadius", Conv::Decimal, &A_::GradRadius, G, G, 0},
    {"reticle_line_kz", Conv::Flag, &A_::GradExtraLinesOn, G, G, 0},
    {"reticle_line_x_kz", Conv::Decimal, &A_::GradExtraLinesX, G, G, 0},
    {"reticle_line_y_kz", Conv::Decimal, &A_::GradExtraLinesY, G, G, 0},
    {"reticle_line_fx_kz", Conv::Flag, &A_::GradExtraLinesReversed, G, G, 0},
    {"m_line_bottom", Conv::Flag, &A_::GradBaseLine, G, G, 0},
    {"reticle_line_count", Conv::Int, &A_::GradCopyCount, G, G, 0},
    {"reticle_line_x_copy", Conv::Decimal, &A_::GradCopyX, G, G, 0},
    {"reticle_line_y_copy", Conv::Decimal, &A_::GradCopyY, G, G, 0},
};

// ---- Control access ---------------------------------------------------------------------

AnsiString ControlText(const TfrmObjects& form, const char* name) {
  // The font name does not live in a named control; the form's own accessor supplies it. A name
  // matching no edit, memo or combo box yields empty text.
  if (AnsiString(name) == "FontName") return form.FontNameText();
  TComponent* c = form.Control(name);
  if (auto* e = dynamic_cast<TEdit*>(c)) return e->Text();
  if (auto* m = dynamic_cast<TMemo*>(c)) return m->Text();
  if (auto* cb = dynamic_cast<TComboBox*>(c)) return cb->Text();
  return "";
}

// Mirrors ControlText. A control of any other type, or a name the form does not know, is left as
// it was.
void SetControlText(TfrmObjects& form, const char* name, const AnsiString& text) {
  if (AnsiString(name) == "FontName") return form.ShowObjectFont(text);
  TComponent* c = form.Control(name);
  if (auto* e = dynamic_cast<TEdit*>(c)) e->SetText(text);
  if (auto* m = dynamic_cast<TMemo*>(c)) m->SetText(text);
  if (auto* cb = dynamic_cast<TComboBox*>(c)) cb->SetText(text);
}

// -1 when the named control is neither a list box nor a combo box.
int ControlIndex(const TfrmObjects& form, const char* name) {
  TComponent* c = form.Control(name);
  if (auto* l = dynamic_cast<TListBox*>(c)) return l->ItemIndex();
  if (auto* cb = dynamic_cast<TComboBox*>(c)) return cb->ItemIndex();
  return -1;
}

void SetControlIndex(TfrmObjects& form, const char* name, int index) {
  TComponent* c = form.Control(name);
  if (auto* l = dynamic_cast<TListBox*>(c)) l->SetItemIndex(index);
  if (auto* cb = dynamic_cast<TComboBox*>(c)) cb->SetItemIndex(index);
}

// Controls other than check boxes and speed buttons read as off.
bool ControlFlag(const TfrmObjects& form, const char* name) {
  TComponent* c = form.Control(name);
  if (auto* box = dynamic_cast<TCheckBox*>(c)) return box->Checked();
  if (auto* button = dynamic_cast<TSpeedButton*>(c)) return button->Down();
  return false;
}

void SetControlFlag(TfrmObjects& form, const char* name, bool on) {
  TComponent* c = form.Control(name);
  if (auto* box = dynamic_cast<TCheckBox*>(c)) box->SetChecked(on);
  if (auto* button = dynamic_cast<TSpeedButton*>(c)) button->SetDown(on);
}

// The factor that divides a typed value on reading and multiplies a stored one on showing. With a
// horizontal factor of 0.5, a stored spacing of 2.0 shows as 1.00, and a typed 1.00 is read back
// as 2.0. A factor of zero or less falls back to 1.
double ScaleOf(const Binding& b, ObjectBranch branch, const DialogScale& scale) {
  if (branch == ObjectBranch::Graduation) return 1.0;  // shown unscaled
  const double f = b.scale == Scale::Horizontal ? scale.horizontal
                   : b.scale == Scale::Vertical ? scale.vertical
                                                : 1.0;
  return f > 0 ? f : 1.0;  // a collapsed object shows its stored size
}

// ---- Values ---------------------------------------------------------------------------------

// One converted value, before it is stored.
using Value = std::variant<double, std::int32_t, AnsiString>;

// Parsing happens here, before anything is stored. The caller converts every row first, so a parse
// failure leaves the settings untouched.
Value Convert(const TfrmObjects& form, const Binding& b, double factor) {
  switch (b.conv) {
    case Conv::Int:
      return static_cast<std::int32_t>(StrToInt(ControlText(form, b.control)));
    case Conv::Decimal:
      return StrToFloat(ControlText(form, b.control)) / factor;
    case Conv::Text:
      return ControlText(form, b.control);
    case Conv::Flag:
      return static_cast<std::int32_t>(ControlFlag(form, b.control) ? 1 : 0);
    case Conv::Index:
      return static_cast<std::int32_t>(ControlIndex(form, b.control));
  }
  // Reached only for a conv value outside the enumerators; it yields zero.
  return std::int32_t{0};
}

// Narrows a converted value to the field's type; a double cast to an integer type drops its
// fraction, and a text value gives zero.
template <typename To>
To Numeric(const Value& v) {
  if (const auto* d = std::get_if<double>(&v)) return static_cast<To>(*d);
  if (const auto* i = std::get_if<std::int32_t>(&v)) return static_cast<To>(*i);
  return To{};
}

// Stores the value; true when a text had to be cut to fit its field.
bool Store(ObjectAttributes& settings, const Member& member, const Value& v) {
  // The member pointer's type picks the branch. Numeric fields take Numeric of the value, and text
  // fields take the text, or empty text when the value is a number. Only fixed-length fields can
  // report a cut: that is when the stored size comes out smaller than the source.
  return std::visit(
      [&](auto field) -> bool {
        auto& target = settings.*field;
        using F = std::decay_t<decltype(target)>;
        if constexpr (std::is_arithmetic_v<F>) {
          target = Numeric<F>(v);
          return false;
        } else {
          const AnsiString* text = std::get_if<AnsiString>(&v);
          const AnsiString s = text ? *text : AnsiString();
          target = s;
          if constexpr (std::is_same_v<F, AnsiString>)
            return false;
          else
            return target.size() < s.size();
        }
      },
      member);
}

// Gives the text a control shows. A double read as Conv::Int, or an unscaled double, goes through
// FloatToStr. A scaled double is multiplied by the factor and shown with two decimals. Integers go
// through IntToStr, and fixed-length text through its str().
AnsiString Shown(const ObjectAttributes& settings, const Binding& b, double factor, bool scaled) {
  return std::visit(
      [&](auto field) -> AnsiString {
        const auto& value = settings.*field;
        using F = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<F, double>) {
          if (b.conv == Conv::Int) return FloatToStr(value);
          return scaled ? FormatFloat("0.00", value * factor) : FloatToStr(value);
        } else if constexpr (std::is_arithmetic_v<F>) {
          return IntToStr(value);
        } else if constexpr (std::is_same_v<F, AnsiString>) {
          return value;
        } else {
          return value.str();
        }
      },
      b.member);
}

// The integer a flag or index control is set from; text members give 0.
std::int32_t IntOf(const ObjectAttributes& settings, const Member& member) {
  return std::visit(
      [&](auto field) -> std::int32_t {
        const auto& value = settings.*field;
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(value)>>)
          return static_cast<std::int32_t>(value);
        else
          return 0;
      },
      member);
}

// The barcode kinds are the three codes from okDataMatrix upward. The style index is clamped to
// 0..2, so an index of -1 gives okDataMatrix and 5 gives okDataMatrix + 2.
std::uint8_t KindOf(const TfrmObjects& form, ObjectBranch branch) {
  switch (branch) {
    case ObjectBranch::Text: return okText;
    case ObjectBranch::Serial: return okSerialText;
    case ObjectBranch::Date: return okDateText;
    case ObjectBranch::Barcode:
      return static_cast<std::uint8_t>(okDataMatrix + std::clamp(form.BarStyle->ItemIndex(), 0, 2));
    case ObjectBranch::Arc: return okArcText;
    case ObjectBranch::Graduation: return okGraduation;
  }
  return okText;
}

}  // namespace

// Inverse of KindOf, with all three barcode codes mapped to one branch. Any other kind gives
// nothing; the edit command then opens no dialog.
std::optional<ObjectBranch> BranchOfKind(std::uint8_t kind) {
  switch (kind) {
    case okText: return ObjectBranch::Text;
    case okSerialText: return ObjectBranch::Serial;
    case okDateText: return ObjectBranch::Date;
    case okDataMatrix:
    case okPdf417:
    case okLinearBarcode: return ObjectBranch::Barcode;
    case okArcText: return ObjectBranch::Arc;
    case okGraduation: return ObjectBranch::Graduation;
    default: return std::nullopt;
  }
}

// Sets which tab pages the object's kind shows and which opens first. On edit it also sets the
// increment box from the object.
void ShowBranchPages(TfrmObjects& form, ObjectBranch branch, const ObjectAttributes* object) {
  TTabSheet* const pages[] = {form.tsText,    form.tsTextCon, form.tsTimeAndDate, form.tsArcBrand,
                              form.tsBarcode, form.tsreticle, form.tsFontSet};
  std::vector<TTabSheet*> shown;
  switch (branch) {
    case ObjectBranch::Text: shown = {form.tsText}; break;
    case ObjectBranch::Serial: shown = {form.tsTextCon}; break;
    case ObjectBranch::Date: shown = {form.tsTimeAndDate}; break;
    case ObjectBranch::Barcode: shown = {form.tsBarcode, form.tsTextCon}; break;
    case ObjectBranch::Arc: shown = {form.tsArcBrand, form.tsTextCon}; break;
    case ObjectBranch::Graduation: shown = {form.tsreticle}; break;
  }
  // The font page is shown for every branch.
  shown.push_back(form.tsFontSet);
  // Every page in the list is hidden unless the branch shows it, so pages left visible by a
  // previous kind do not linger.
  for (TTabSheet* page : pages)
    page->SetTabVisible(std::find(shown.begin(), shown.end(), page) != shown.end());
  // The page opened first is the first one the kind shows.
  for (TTabSheet* page : pages)
    if (page->TabVisible()) {
      // The first visible page in the list order opens, not the first one named in shown. A
      // barcode or arc therefore opens on tsTextCon, which comes before tsBarcode and tsArcBrand
      // in the list.
      form.pcObject->SetActivePage(page);
      break;
    }
  // Branches that carry a counter, whose increment box is set below.
  const bool counter = branch == ObjectBranch::Serial || branch == ObjectBranch::Barcode ||
                       branch == ObjectBranch::Arc;
  // Inserting any counter kind starts the box checked. Serial is always checked here, even on
  // edit, because the fill that follows sets it from the object's SerialSource.
  if (counter && (!object || branch == ObjectBranch::Serial)) form.text_inc->SetChecked(true);
  // A barcode or arc being edited shows its stored source before the box is hidden. That value is
  // filled but never read back, because those branches only have text_inc in fillOnly.
  if (object && (branch == ObjectBranch::Barcode || branch == ObjectBranch::Arc))
    form.text_inc->SetChecked(object->SerialSource != 0);
  // For barcode and arc the box stays set but out of reach.
  if (branch == ObjectBranch::Barcode || branch == ObjectBranch::Arc) form.text_inc->SetVisible(false);
  if (branch == ObjectBranch::Serial || branch == ObjectBranch::Graduation) {
    // This rotation field is made visible for serial and graduation; nothing in this function
    // hides it for other branches.
    form.reticle_start_rotat->SetVisible(true);
    form.Label_rotat->SetVisible(true);
  }
}

// Pushes the stored settings of an object into the dialog through every row whose edit or fillOnly
// mask has the branch's bit.
void FillObjectDialog(TfrmObjects& form, ObjectBranch branch, const ObjectAttributes& object,
                      const DialogScale& scale) {
  // Each row is tested against this single bit.
  const unsigned bit = Bit(branch);
  // The symbology switches the barcode page before its mode list is filled.
  if (branch == ObjectBranch::Barcode)
    form.BarStyle->SetItemIndex(std::clamp(object.Kind - okDataMatrix, 0, 2));
  for (const Binding& b : kBindings) {
    // Rows that neither fill nor read back for this branch keep the dialog's own contents.
    if (!((b.edit | b.fillOnly) & bit)) continue;
    switch (b.conv) {
      case Conv::Flag:
        SetControlFlag(form, b.control, IntOf(object, b.member) != 0);
        break;
      case Conv::Index:
        SetControlIndex(form, b.control, IntOf(object, b.member));
        break;
      default: {
        // Graduation values are shown as stored even when their row has a scale.
        const bool scaled = b.scale != Scale::None && branch != ObjectBranch::Graduation;
        SetControlText(form, b.control, Shown(object, b, ScaleOf(b, branch, scale), scaled));
      }
    }
  }
}

// Reads the dialog into settings in three passes: convert every row, check the pen, then store. A
// refused pen returns before any store, so settings keep their old values.
DialogReading ReadObjectDialog(const TfrmObjects& form, ObjectBranch branch, bool edit,
                               const DialogScale& scale, ObjectAttributes& settings) {
  // Rows are chosen by the insert mask on insert and by the edit mask on edit; fillOnly rows are
  // never read.
  const unsigned bit = Bit(branch);
  std::vector<std::pair<const Binding*, Value>> values;
  for (const Binding& b : kBindings)
    if ((edit ? b.edit : b.insert) & bit)
      values.emplace_back(&b, Convert(form, b, ScaleOf(b, branch, edit ? scale : DialogScale{})));
  DialogReading reading;
  bool penRead = false;
  for (const auto& [b, v] : values) {
    // A member variant equals this one only when it holds the same type and the same member
    // pointer, so only the cbLayerNo row passes.
    if (b->member != Member(&A_::PenIndex)) continue;
    penRead = true;
    const std::int32_t pen = Numeric<std::int32_t>(v);
    // Pens 0 to 6 are accepted; 7 or -1 refuses the whole reading.
    if (pen < 0 || pen > 6) {
      reading.penRefused = true;
      return reading;
    }
  }
  // Any single cut text marks the whole reading as shortened.
  for (const auto& [b, v] : values) reading.shortened |= Store(settings, b->member, v);
  // Kind comes from the branch after storing, so no table row can set it.
  settings.Kind = KindOf(form, branch);
  // Counter branches always pad their numbers with '0'.
  if (branch == ObjectBranch::Serial || branch == ObjectBranch::Barcode || branch == ObjectBranch::Arc)
    settings.SerialPadChar = '0';
  // The colour follows the pen only when a pen was read and checked to lie in 0..6. Graduation
  // keeps its stored colour.
  if (penRead && branch != ObjectBranch::Graduation)
    settings.PenColor = LayerColors[settings.PenIndex];
  return reading;
}
