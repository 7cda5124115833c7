// The form check: every form of the program opened offscreen on a 1280 x 800 screen as the
// operator opens it (the main window in each device layout, every dialog through its
// command, every tab page), read through the layer as the operator sees it. A breach is a
// visible control outside its parent, two visible siblings that overlap (neither a
// container holding the other), a button with neither caption nor picture, a caption
// wider or taller than the room it is drawn in, a form not wholly on the screen, a list
// that holds more rows than it shows and cannot scroll, or a control the operator works
// from the keyboard (a button, box, field, list) that Tab or Shift+Tab pressed on the
// form's window does not reach, or that Tab reaches and that looks the same focused as
// unfocused (a field's text and caret aside: only a frame or mark counts).
//
// Every breach is printed as "form | kind | controls | bounds". The test fails on a breach
// whose "form | kind | controls" is not listed in form_check_expected.txt (the known ones,
// to be mended); with BREVIX_FORM_CHECK_ALL=1 it fails on every breach. With
// BREVIX_SCREENSHOTS=DIR it writes a PNG of every form and page into DIR.
#include <QAbstractScrollArea>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "document/segment.h"
#include "editing/dxf_convert_form.h"
#include "editing/obj_sel_form.h"
#include "editing/objects_form.h"
#include "editing/progress_form.h"
#include "marking/hardware_state.h"
#include "marking/laser_source.h"
#include "platform/vcl/vcl_inspect.h"
#include "tests/mainwindow/main_window_fixture.h"
#include "tests/support/device_kinds.h"
#include "tests/support/ui_script.h"

namespace {

constexpr int kScreenWidth = 1280, kScreenHeight = 800;
// The window manager's frame around a window that is not maximised: Left and Top are the
// frame's corner.
constexpr int kFrameBorder = 4, kTitleBar = 30;

std::string Utf8(const AnsiString& gbk) { return win::GbkToUtf8(gbk); }
std::string Utf8(const QString& text) { return text.toStdString(); }

std::string BoundsText(const TControl* c) {
  return "(" + std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " +
         std::to_string(c->Width()) + "x" + std::to_string(c->Height()) + ")";
}

std::string NameOf(const TControl* c) {
  if (!c->Name().empty()) return Utf8(c->Name());
  const TWinControl* parent = c->Parent();
  int index = 0;
  if (parent)
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (parent->Controls(i) == c) index = i;
  return (parent ? NameOf(parent) + "/" : std::string()) + Utf8(c->ClassName()) + "#" +
         std::to_string(index);
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool HasArea(const TControl* c) { return c->Width() > 0 && c->Height() > 0; }

// One breach; its key (without the bounds) is what the expected list names.
struct Breach {
  std::string form, kind, controls, detail;
  std::string Key() const { return form + " | " + kind + " | " + controls; }
  std::string Line() const { return Key() + " | " + detail; }
};

class FormChecker {
 public:
  // focusShown: the controls ("form | control") whose focus a check of the same form has
  // seen already, in another page or state.
  FormChecker(std::string form, std::set<std::string>& focusShown)
      : form_(std::move(form)), focusShown_(focusShown) {}
  const std::vector<Breach>& Breaches() const { return breaches_; }

  void Check(TForm& form) {
    if (!form.Parent()) CheckOnScreen(form);
    Walk(form);
    if (!form.Parent()) CheckTabWalk(form);
  }

 private:
  void Add(const std::string& kind, const std::string& controls, const std::string& detail) {
    breaches_.push_back({form_, kind, controls, detail});
  }

  void CheckOnScreen(TForm& form) {
    TRect outer = form.BoundsRect();
    if (form.WindowState() != wsMaximized) {
      outer.Right += 2 * kFrameBorder;
      outer.Bottom += kTitleBar + kFrameBorder;
    }
    if (!Inside(outer, Rect(0, 0, kScreenWidth, kScreenHeight)))
      Add("off screen", NameOf(&form),
          BoundsText(&form) + " with its frame " + std::to_string(outer.Left) + "," +
              std::to_string(outer.Top) + ".." + std::to_string(outer.Right) + "," +
              std::to_string(outer.Bottom) + " on " + std::to_string(kScreenWidth) + "x" +
              std::to_string(kScreenHeight));
  }

  // Controls the operator works from the keyboard that show and are enabled now, but for
  // those their form keeps out of the tab order.
  static void CollectKeyControls(const TWinControl& parent, std::vector<TControl*>& out) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
      TControl* c = parent.Controls(i);
      if (!c->Visible() || !c->Enabled()) continue;
      if (vcl::TakesKeys(c) && c->TabStop()) out.push_back(c);
      if (auto* w = dynamic_cast<TWinControl*>(c)) CollectKeyControls(*w, out);
    }
  }

  // Tab, and Shift+Tab, pressed on the form's window once round its walk reach each of
  // them; the focus goes back where it was.
  void CheckTabWalk(TForm& form) {
    std::vector<TControl*> wanted;
    CollectKeyControls(form, wanted);
    if (wanted.empty()) return;
    TControl* was = vcl::FocusedControl(&form);
    const int round = static_cast<int>(std::max(wanted.size(), vcl::TabStops(&form).size()) + 1);
    for (const bool backwards : {false, true}) {
      const std::vector<TControl*> walked =
          backwards ? testsupport::TabWalk(form, round, true) : TabWalkCheckingFocus(form, wanted, round);
      const std::set<TControl*> reached(walked.begin(), walked.end());
      for (TControl* c : wanted)
        if (!reached.count(c)) Add(backwards ? "not reached by Shift+Tab" : "not reached by Tab", NameOf(c), BoundsText(c));
    }
    if (auto* w = dynamic_cast<TWinControl*>(was); w && w != &form && w->CanFocus()) w->SetFocus();
  }

  // Where a text field draws its text, caret and selection, in c's coordinates: those
  // change with the focus whether or not the field shows it, so only the rest counts.
  static std::vector<QRect> TextAreas(const TControl* c) {
    QWidget* outer = c->Widget();
    std::vector<QRect> areas;
    QList<QLineEdit*> edits = outer->findChildren<QLineEdit*>();
    if (auto* self = qobject_cast<QLineEdit*>(outer)) edits.append(self);
    for (QLineEdit* edit : edits) {
      if (!edit->isVisibleTo(outer) && edit != outer) continue;
      QRect text = edit->rect();
      if (edit->hasFrame()) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
      }
      areas.push_back(QRect(edit->mapTo(outer, text.topLeft()), text.size()));
    }
    QList<QAbstractScrollArea*> views = outer->findChildren<QAbstractScrollArea*>();
    if (auto* self = qobject_cast<QAbstractScrollArea*>(outer)) views.append(self);
    for (QAbstractScrollArea* view : views)
      if (qobject_cast<QPlainTextEdit*>(view) || qobject_cast<QTextEdit*>(view))
        areas.push_back(QRect(view->viewport()->mapTo(outer, QPoint(0, 0)), view->viewport()->size()));
    return areas;
  }

  static QImage Picture(const TControl* c, const std::vector<QRect>& masked) {
    QImage image = c->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    for (const QRect& r : masked) painter.fillRect(r, Qt::magenta);
    return image;
  }

  // Presses Tab as testsupport::TabWalk does; each control of wanted that it reaches must
  // look different focused (after the press that reached it) from unfocused (after the
  // next press), its text areas aside. The walk is once round and one more, so each
  // control has a next press. A control is looked at once for its form.
  std::vector<TControl*> TabWalkCheckingFocus(TForm& form, const std::vector<TControl*>& wanted, int presses) {
    std::set<TControl*> checked;
    for (TControl* c : wanted)
      if (!focusShown_.count(form_ + " | " + NameOf(c))) checked.insert(c);
    std::vector<TControl*> walked;
    TControl* last = nullptr;
    std::vector<QRect> masked;
    QImage focused;
    for (int i = 0; i < presses; ++i) {
      testsupport::SystemKey(form.Widget(), Qt::Key_Tab);
      Application->ProcessMessages();
      TControl* now = vcl::FocusedControl(&form);
      walked.push_back(now);
      // The offscreen screen activates every window it shows, one that takes no focus (the
      // font sample) too; a window manager leaves the form active, and only an active form
      // draws its focus.
      if ((last || checked.count(now)) && !form.Widget()->isActiveWindow()) {
        form.Widget()->activateWindow();
        Application->ProcessMessages();
      }
      if (last && last != now) {
        checked.erase(last);
        focusShown_.insert(form_ + " | " + NameOf(last));
        if (Picture(last, masked) == focused) Add("focus not shown", NameOf(last), BoundsText(last));
        last = nullptr;
      }
      if (!last && checked.count(now)) {
        last = now;
        masked = TextAreas(now);
        focused = Picture(now, masked);
      }
    }
    return walked;
  }

  void CheckControl(TWinControl& parent, TControl* c) {
    const std::string name = NameOf(c);
    const TRect client = Rect(0, 0, parent.ClientWidth(), parent.ClientHeight());
    // A child that covers its parent whole is a view into something larger (a zoomed
    // preview), shown in part as the canvas is in its scroll box.
    const bool view = Inside(client, c->BoundsRect());
    if (!vcl::ShowsPartOfChildren(&parent) && !view && !Inside(c->BoundsRect(), client))
      Add("outside parent", name + " in " + NameOf(&parent),
          BoundsText(c) + " in client " + std::to_string(parent.ClientWidth()) + "x" +
              std::to_string(parent.ClientHeight()));
    vcl::CaptionView caption;
    const bool hasCaption = vcl::ViewCaption(c, caption);
    if (vcl::IsButton(c) && !hasCaption && !vcl::ShowsPicture(c))
      Add("button without caption or picture", name, BoundsText(c));
    if (hasCaption) {
      const QFontMetrics metrics(caption.font);
      int width = 0, lines = 0;
      for (const QString& line : caption.text.split('\n')) {
        QString l = line;
        l.remove('\r');
        width = std::max(width, metrics.horizontalAdvance(l));
        ++lines;
      }
      const int height = lines * metrics.height();
      if (width > caption.room.width() || height > caption.room.height())
        Add("text does not fit", name,
            BoundsText(c) + " \"" + Utf8(caption.text) + "\" needs " + std::to_string(width) +
                "x" + std::to_string(height) + ", room " + std::to_string(caption.room.width()) +
                "x" + std::to_string(caption.room.height()));
    }
    vcl::ListView list;
    if (vcl::ViewList(c, list) && list.rows > list.shown && !list.scrolls)
      Add("list cannot scroll", name,
          BoundsText(c) + " holds " + std::to_string(list.rows) + " rows, shows " +
              std::to_string(list.shown));
  }

  void Walk(TWinControl& parent) {
    std::vector<TControl*> shown;
    for (int i = 0; i < parent.ControlCount(); ++i)
      if (parent.Controls(i)->Visible()) shown.push_back(parent.Controls(i));
    for (TControl* c : shown) {
      CheckControl(parent, c);
      if (auto* w = dynamic_cast<TWinControl*>(c)) Walk(*w);
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        TControl* a = shown[i];
        TControl* b = shown[j];
        if (!HasArea(a) || !HasArea(b) || !Overlap(a->BoundsRect(), b->BoundsRect())) continue;
        if (vcl::IsContainer(a) && Inside(b->BoundsRect(), a->BoundsRect())) continue;
        if (vcl::IsContainer(b) && Inside(a->BoundsRect(), b->BoundsRect())) continue;
        std::string first = NameOf(a), second = NameOf(b);
        std::string bounds = BoundsText(a) + " " + BoundsText(b);
        if (second < first) {
          std::swap(first, second);
          bounds = BoundsText(b) + " " + BoundsText(a);
        }
        Add("overlap", first + " & " + second, bounds);
      }
  }

  std::string form_;
  std::set<std::string>& focusShown_;
  std::vector<Breach> breaches_;
};

void CollectPageControls(TWinControl& parent, std::vector<TPageControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    if (auto* pages = dynamic_cast<TPageControl*>(parent.Controls(i))) out.push_back(pages);
    if (auto* w = dynamic_cast<TWinControl*>(parent.Controls(i))) CollectPageControls(*w, out);
  }
}

std::string FileSafe(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return name;
}

// What one run of the check found: every breach of every form, each once.
class Findings {
 public:
  static Findings& Instance() {
    static Findings findings;
    return findings;
  }

  // Checks the form as it stands and with each tab page of its page controls shown; file is
  // the screenshot's name (without extension).
  void CheckForm(TForm& form, const std::string& label, const std::string& file) {
    Application->ProcessMessages();
    Record(form, label, file);
    std::vector<TPageControl*> pageControls;
    CollectPageControls(form, pageControls);
    for (TPageControl* pages : pageControls) {
      if (!pages->Visible()) continue;
      TTabSheet* was = pages->ActivePage();
      for (int i = 0; i < pages->PageCount(); ++i) {
        TTabSheet* page = pages->Pages(i);
        if (!page->TabVisible() || page == was) continue;
        pages->SetActivePage(page);
        Application->ProcessMessages();
        Record(form, label, file + "-" + FileSafe(Utf8(page->Name())));
      }
      pages->SetActivePage(was);
    }
  }

  void Note(const std::string& note) { notes_.insert(note); }

  const std::map<std::string, Breach>& All() const { return all_; }
  const std::set<std::string>& Notes() const { return notes_; }

 private:
  void Record(TForm& form, const std::string& label, const std::string& file) {
    FormChecker checker(label, focusShown_);
    checker.Check(form);
    for (const Breach& b : checker.Breaches()) all_.emplace(b.Line(), b);
    if (const char* dir = std::getenv("BREVIX_SCREENSHOTS"); dir && *dir) {
      QDir().mkpath(QString::fromLocal8Bit(dir));
      const QString path = QString::fromLocal8Bit(dir) + "/" + QString::fromStdString(file) + ".png";
      if (!form.Widget()->grab().save(path)) Note("screenshot not written: " + path.toStdString());
    }
  }

  std::map<std::string, Breach> all_;
  std::set<std::string> notes_;
  std::set<std::string> focusShown_;
};

std::string FormLabel(const TForm& form) {
  return Utf8(form.ClassName()) + " \"" + Utf8(form.Caption()) + "\"";
}

// Controls that open a further dialog from a dialog, clicked (or, marked "2x", double
// clicked) while it is checked.
const std::map<std::string, std::vector<std::string>> kSubDialogs = {
    {"TScaleForm", {"spbnParameterA"}},
    {"TdlgTestB", {"spbnParaAdjust", "2x imgBmpPrev"}},
};

// Answers every interaction: a modal form is checked (with its sub-dialogs) and cancelled;
// boxes and file dialogs get the answer nobody gives.
class CheckingHook : public vcl::UiHook {
 public:
  // what names the command in the screenshots' names.
  explicit CheckingHook(std::string what) : what_(FileSafe(what)), previous_(vcl::SetUiHook(this)) {}
  ~CheckingHook() override { vcl::SetUiHook(previous_); }
  int modals = 0;

  int Show(vcl::UiRequest& request) override {
    if (request.kind != vcl::UiKind::ShowModal) return vcl::DefaultAnswer(request);
    auto* form = dynamic_cast<TForm*>(request.component);
    if (!form) return mrCancel;
    ++modals;
    const std::string name = Utf8(form->ClassName());
    Findings::Instance().CheckForm(*form, FormLabel(*form), name + "-" + what_ + (modals > 1 ? "-" + std::to_string(modals) : ""));
    if (auto* objects = dynamic_cast<TfrmObjects*>(form)) CheckSampleWindow(*objects);
    if (auto it = kSubDialogs.find(name); it != kSubDialogs.end()) {
      for (const std::string& entry : it->second) {
        const bool twice = entry.rfind("2x ", 0) == 0;
        const std::string button = twice ? entry.substr(3) : entry;
        auto* control = dynamic_cast<TControl*>(form->FindComponent(button));
        if (!control) Findings::Instance().Note(name + ": no control " + button);
        else if (!twice) control->Click();
        else if (control->OnDblClick) control->OnDblClick(control);
      }
    }
    return mrCancel;
  }

 private:
  // The sample window shows when the list draws its first entry selected.
  static void CheckSampleWindow(TfrmObjects& form) {
    if (form.FontName->Items->Count() == 0) return;
    form.FontNameDrawItem(form.FontName, 0, form.FontName->ItemRect(0), TOwnerDrawState{odSelected});
    if (!form.SampleWindow || !form.SampleWindow->Visible()) {
      Findings::Instance().Note("TfrmObjects: the sample window did not show");
      return;
    }
    Findings::Instance().CheckForm(*form.SampleWindow, "TfrmObjects SampleWindow", "TfrmObjects-SampleWindow");
    form.SampleWindow->Hide();
  }

  std::string what_;
  vcl::UiHook* previous_;
};

struct Layout {
  const char* name;
  BYTE device;
};
// The layout of every kind in the table of sources, named by the kind.
std::vector<Layout> EveryLayout() {
  std::vector<Layout> layouts;
  for (int device : testsupport::EveryDeviceType()) {
    const BYTE type = static_cast<BYTE>(device);
    layouts.push_back({LaserSourceOf(type).ShortName(), type});
  }
  return layouts;
}

// A dialog and the command that opens it.
struct Opening {
  const char* what;
  std::function<void(TMainForm&)> open;
};

std::function<void(TMainForm&)> Menu(const char* item) {
  return [item](TMainForm& form) {
    if (TMenuItem* m = form.MenuItem(item)) m->Click();
    else Findings::Instance().Note(std::string("no menu item ") + item);
  };
}

const std::vector<Opening>& Openings() {
  static const std::vector<Opening> openings = {
      {"font manager", Menu("mnuCHPoint")},
      {"rotate", Menu("mnuRotateObj")},
      {"properties", Menu("N20")},
      {"size and position", Menu("N28")},
      {"distribute", Menu("mnuDistrabute")},
      {"array", Menu("mnuArray")},
      {"offset copy", Menu("mnuDuplicate")},
      {"text", Menu("mnuEditText")},
      {"graduation", Menu("N35")},
      {"arc text", Menu("mnuArcBrand")},
      {"barcode", Menu("mmuBarcode")},
      {"serial number", Menu("mmuAuto")},
      {"date and time", Menu("mmuDateTime")},
      {"fill", Menu("FillBlocks")},
      {"approximate copy", Menu("RectCopy")},
      {"object order", Menu("mlJHSX")},
      {"choose objects", Menu("ChooseGphy")},
      {"optical adjustment", Menu("mnuOpticalAdjust")},
      {"general settings", Menu("mnuLaserType")},
      {"pen parameters", Menu("mnuMarkParaAdjust")},
      {"about", Menu("HelpAboutItem")},
      {"marking run", Menu("mnuMarkTest")},
      {"preview", Menu("mnuPreview")},
      {"bitmap marking", Menu("menuMarkBmp")},
      {"DXF size", [](TMainForm&) {
         TdlgReadDxfConvert dialog(Application);
         dialog.SourceWidth = 300;
         dialog.SourceHeight = 200;
         dialog.ShowModal();
       }},
      {"progress", [](TMainForm& form) {
         ProgressWindow progress(&form);
         Findings::Instance().CheckForm(*frmProgress, FormLabel(*frmProgress), "TfrmProgress");
       }},
  };
  return openings;
}

class FormCheck : public mainwindow_test::MainWindowTest, public ::testing::WithParamInterface<Layout> {
 protected:
  void TearDown() override {
    delete frmObjSel;
    frmObjSel = nullptr;
    if (ActiveDocument) ActiveDocument->Modified = 0;
    MainWindowTest::TearDown();
  }

  static void AddRect(double x0, double y0, double x1, double y1) {
    const std::int32_t index = ActiveDocument->AddObject(0, 0, 1, nullptr);
    const double p[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
    ActiveDocument->ObjectAt(index)->AddSegment(META_POLYLINE, 5, p, 1);
  }
};

std::set<std::string> ExpectedKeys() {
  std::set<std::string> keys;
  std::ifstream in(BREVIX_FORM_CHECK_EXPECTED);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The key is the line up to the third separator (the bounds may change).
    std::size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = line.find(" | ", at + (i ? 3 : 0));
    keys.insert(at == std::string::npos ? line : line.substr(0, at));
  }
  return keys;
}

TEST_P(FormCheck, EveryFormOfTheLayoutShowsWhatTheOperatorNeeds) {
  const Layout& layout = GetParam();
  ASSERT_EQ(Screen->Width(), kScreenWidth) << "the check runs on a 1280 x 800 offscreen screen";
  ASSERT_EQ(Screen->Height(), kScreenHeight);
  SetRegistry("DeviceType", std::to_string(layout.device).c_str());
  CommandLineParams.clear();
  Application->SetTitle("衡洲激光标刻控制系统(V4.1.2)");
  Application->CreateForm(MainForm);
  ASSERT_TRUE(MainForm->StartupSucceeded());
  AttachProgramCommands(*MainForm);
  Application->CreateForm(frmObjSel);
  MainForm->Show();

  Findings& findings = Findings::Instance();
  const std::map<std::string, Breach> before = findings.All();
  const std::string mainLabel = std::string("TMainForm[") + layout.name + "]";
  const std::string mainFile = std::string("main-") + layout.name;
  findings.CheckForm(*MainForm, mainLabel, mainFile);
  // The flyout bars of the align and centre buttons, opened by a long press.
  for (const char* button : {"spbnToolAlignH", "spbnToolAlignV", "spbnToolPosition"}) {
    TSpeedButton* b = MainForm->Button(button);
    if (!b || !b->OnMouseDown) continue;
    b->OnMouseDown(b, mbLeft, TShiftState(), 1, 1);
    MainForm->timProcess->Fire();
    findings.CheckForm(*MainForm, mainLabel, mainFile + "-" + button);
    if (b->OnMouseUp) b->OnMouseUp(b, mbLeft, TShiftState(), 1, 1);
    for (const char* bar : {"toolbarAlignH", "toolbarAlignV", "toolbarPosition"})
      if (auto* p = dynamic_cast<TControl*>(MainForm->FindComponent(bar))) p->Hide();
  }

  // A few objects, all selected, for the commands that work on a selection.
  AddRect(10000, 10000, 20000, 20000);
  AddRect(30000, 10000, 40000, 25000);
  AddRect(15000, 30000, 35000, 40000);
  ActiveDocument->UpdateBounds();
  MainForm->MenuItem("SelectAll")->Click();
  for (const Opening& o : Openings()) {
    SCOPED_TRACE(o.what);
    CheckingHook hook(o.what);
    o.open(*MainForm);
    Application->ProcessMessages();
    if (hook.modals == 0 && std::string(o.what) != "progress")
      findings.Note(std::string(o.what) + ": the command showed no dialog");
    if (ActiveDocument && ActiveDocument->SelectedCount == 0) MainForm->MenuItem("SelectAll")->Click();
  }

  const bool all = std::getenv("BREVIX_FORM_CHECK_ALL") && *std::getenv("BREVIX_FORM_CHECK_ALL") == '1';
  const std::set<std::string> expected = ExpectedKeys();
  std::vector<std::string> failing;
  for (const auto& [line, breach] : findings.All()) {
    if (before.count(line)) continue;
    std::printf("breach: %s\n", line.c_str());
    if (all || !expected.count(breach.Key())) failing.push_back(line);
  }
  for (const std::string& note : findings.Notes()) std::printf("note: %s\n", note.c_str());
  EXPECT_TRUE(failing.empty()) << failing.size() << (all ? " breaches" : " breaches not in the expected list")
                               << ":\n" << ::testing::PrintToString(failing);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FormCheck, ::testing::ValuesIn(EveryLayout()),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
