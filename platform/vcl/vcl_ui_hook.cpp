// The UI hook and its script. The real dialogs shown when no hook is installed belong to
// the widgets layer, which hands them over when it is loaded.
#include <cstdio>
#include <cstdlib>

#include "platform/vcl/vcl_internal.h"
#include "platform/vcl/vcl_run_gate.h"
#include "platform/win/winencoding.h"

namespace vcl {
namespace {

// The installed hook; null means the real dialogs are shown. SetUiHook swaps it and returns the
// one it replaced.
UiHook* gHook = nullptr;
// Set by the widgets layer through SetRealUi. While it is null and no hook is installed, ShowUi
// can only print and abort.
int (*gRealUi)(UiRequest&) = nullptr;
// Run by RunProcessMessagesCallback when set; an empty function means nothing is called.
std::function<void()> gProcessCallback;
// The interactions being shown now, each nested one counted; and a termination's hold.
int gShowing = 0;
bool gTerminationHold = false;

// Report strings are UTF-8: kAny prints as <any>, and any other GBK text is converted and put in
// double quotes.
std::string Quoted(const AnsiString& gbk) {
  if (gbk == UiScript::kAny) return "<any>";
  return "\"" + win::GbkToUtf8(gbk) + "\"";
}

}  // namespace

const char* UiKindName(UiKind kind) {
  switch (kind) {
    case UiKind::MessageBox: return "message box";
    case UiKind::ShowMessage: return "ShowMessage";
    case UiKind::ShowModal: return "ShowModal";
    case UiKind::OpenDialog: return "open dialog";
    case UiKind::SaveDialog: return "save dialog";
    case UiKind::ColorDialog: return "colour dialog";
    case UiKind::InputQuery: return "input query";
    case UiKind::Exception: return "exception box";
    case UiKind::PopupMenu: return "popup menu";
  }
  return "?";
}

UiHook* SetUiHook(UiHook* hook) {
  UiHook* previous = gHook;
  gHook = hook;
  return previous;
}

UiHook* CurrentUiHook() { return gHook; }

int DefaultAnswer(const UiRequest& r) {
  switch (r.kind) {
    case UiKind::MessageBox:
      // Only the low four bits, the button group of the MB_* flags, pick the answer. For example,
      // MB_YESNO combined with an icon flag still gives IDNO.
      switch (r.flags & 0x0F) {
        case MB_OKCANCEL: case MB_YESNOCANCEL: case MB_RETRYCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
      }
    case UiKind::ShowMessage: case UiKind::Exception: return IDOK;
    case UiKind::ShowModal: return mrCancel;
    // Dialogs, queries and popup menus count as cancelled.
    default: return 0;
  }
}

std::string DescribeUi(const UiRequest& r) {
  std::string d = std::string(UiKindName(r.kind)) + " caption " + Quoted(r.caption) + " text " + Quoted(r.text);
  // With at least one hex digit, flags 36 print as "0x24".
  if (r.kind == UiKind::MessageBox) d += " flags 0x" + IntToHex(r.flags, 1);
  return d;
}

int ShowUi(UiRequest& request) {
  // Shown from a message handled with the laser on, the interaction would hold the laser on
  // with the mirrors still until answered: it gets the answer of nobody at once instead.
  if (UiRefusedNow()) {
    std::fprintf(stderr, "vcl: not shown while the laser is on: %s\n", DescribeUi(request).c_str());
    return DefaultAnswer(request);
  }
  // The program is ending: what would open now would wait for an answer nobody gives.
  if (gTerminationHold) {
    std::fprintf(stderr, "vcl: not shown during a termination: %s\n", DescribeUi(request).c_str());
    return DefaultAnswer(request);
  }
  // The count is raised and lowered by scope, so InteractionsShowing stays right even when the
  // hook or the dialog throws. A box opened from inside a modal form counts twice.
  struct Showing {
    Showing() { ++gShowing; }
    ~Showing() { --gShowing; }
    Showing(const Showing&) = delete;
    Showing& operator=(const Showing&) = delete;
  } showing;
  if (gHook) {
    // A hook always gets a way to show the interaction for real when the widgets layer is loaded.
    // The lambda refers back to this same request, which lives only for this call.
    if (!request.real && gRealUi) request.real = [&request] { return gRealUi(request); };
    return gHook->Show(request);
  }
  if (Headless() || !gRealUi) {
    // Nobody can answer on the headless platform, nor without the widgets: say what was
    // shown and stop.
    std::fprintf(stderr, "vcl: unscripted %s\n", DescribeUi(request).c_str());
    std::fflush(stderr);
    std::abort();
  }
  // A real function supplied by the caller, as for modal forms and popup menus, wins over the
  // layer's own dialog of that kind.
  return request.real ? request.real() : gRealUi(request);
}

void SetRealUi(int (*show)(UiRequest& request)) { gRealUi = show; }

int InteractionsShowing() { return gShowing; }

void HoldInteractionsForTermination(bool hold) { gTerminationHold = hold; }

bool InteractionsHeldForTermination() { return gTerminationHold; }

int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
  UiRequest request;
  request.kind = UiKind::MessageBox;
  request.caption = caption;
  request.text = text;
  request.flags = flags;
  return ShowUi(request);
}

void ShowMessage(const AnsiString& text) {
  UiRequest request;
  request.kind = UiKind::ShowMessage;
  // ShowMessage always carries the program title as its caption, the same caption a UiScript
  // expectation must match.
  request.caption = ProgramTitle();
  request.text = text;
  request.flags = MB_OK;
  ShowUi(request);
}

void SetProcessMessagesCallback(std::function<void()> callback) { gProcessCallback = std::move(callback); }

void RunProcessMessagesCallback() {
  if (gProcessCallback) gProcessCallback();
}

// ---- UiScript ---------------------------------------------------------------------------

UiScript::UiScript(Reporter reporter) : reporter_(std::move(reporter)), previous_(SetUiHook(this)) {}

// Leftover expectations are reported before the previous hook comes back. Scripts that nest must
// therefore be destroyed in reverse order of creation.
UiScript::~UiScript() {
  Finish();
  SetUiHook(previous_);
}

UiScript& UiScript::Expect(UiKind kind, const AnsiString& caption, const AnsiString& text, int result) {
  // A fixed result is wrapped as an answer function that ignores the request.
  return Expect(kind, caption, text, [result](UiRequest&) { return result; });
}

UiScript& UiScript::Expect(UiKind kind, const AnsiString& caption, const AnsiString& text, Answer answer) {
  expected_.push_back({kind, caption, text, std::move(answer)});
  return *this;
}

// kAny in the caption or text of an expectation matches any request text; the kind must always
// match exactly.
bool UiScript::Matches(const Expectation& e, const UiRequest& r) {
  return e.kind == r.kind && (e.caption == kAny || e.caption == r.caption) &&
         (e.text == kAny || e.text == r.text);
}

std::string UiScript::Describe(const Expectation& e) {
  return std::string(UiKindName(e.kind)) + " caption " + Quoted(e.caption) + " text " + Quoted(e.text);
}

int UiScript::Show(UiRequest& request) {
  const std::string shown = DescribeUi(request);
  shown_.push_back(shown);
  // A mismatch does not consume the front expectation, so a later interaction can still meet it.
  if (expected_.empty() || !Matches(expected_.front(), request)) {
    const std::string wanted = expected_.empty() ? "nothing" : Describe(expected_.front());
    reporter_("unexpected " + shown + "; expected " + wanted);
    return DefaultAnswer(request);
  }
  // The answer is taken out and popped before it runs. An answer that opens further interactions,
  // such as a modal form showing a box, is then matched against the next expectation.
  Answer answer = std::move(expected_.front().answer);
  expected_.pop_front();
  return answer(request);
}

// Finish clears the list, so a Finish followed by the destructor reports only once. The shown list
// is added to give the report context.
void UiScript::Finish() {
  if (expected_.empty()) return;
  std::string message = "expected but not shown:";
  for (const Expectation& e : expected_) message += "\n  " + Describe(e);
  if (!shown_.empty()) {
    message += "\nshown:";
    for (const std::string& s : shown_) message += "\n  " + s;
  }
  expected_.clear();
  reporter_(message);
}

}  // namespace vcl
