// The one road of every blocking user interaction: message boxes, ShowMessage, modal forms,
// file and colour dialogs, input queries and the exception box. Without a hook the real Qt
// dialogs are shown; tests install a UiScript that answers each interaction from an ordered
// list of expectations and reports anything unexpected or left over.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/vcl_graphics.h"

class TComponent;

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;

namespace vcl {

enum class UiKind { MessageBox, ShowMessage, ShowModal, OpenDialog, SaveDialog, ColorDialog,
                    InputQuery, Exception, PopupMenu };
// "message box", "ShowMessage", "ShowModal", "open dialog", ...
const char* UiKindName(UiKind kind);

// One interaction. caption and text are GBK: the box caption and text, the form's Caption
// and Name, the dialog's Title and Filter, the query's caption and prompt, the application
// title and the exception message.
struct UiRequest {
  UiKind kind = UiKind::MessageBox;
  AnsiString caption;
  AnsiString text;
  UINT flags = 0;                    // MB_* of a message box
  TComponent* component = nullptr;   // the form or dialog shown, else null
  AnsiString value;                  // in/out: file name of a dialog, text of a query
  TColor color = clBlack;            // in/out: colour dialog
  // How the interaction is shown for real when no hook is installed (modal forms, popup
  // menus); empty: the layer's own Qt dialog of that kind. A hook gets it always filled, so a
  // test can show a box or dialog for real (what ends one that waits for its operator).
  std::function<int()> real;
};

// The result: ID* for message boxes, the modal result for forms, 1 (chosen) or 0
// (cancelled) for dialogs and queries, ignored for ShowMessage and the exception box.
class UiHook {
 public:
  virtual ~UiHook() = default;
  virtual int Show(UiRequest& request) = 0;
};

// Installs the hook (null: the real dialogs); returns the one it replaces.
UiHook* SetUiHook(UiHook* hook);
UiHook* CurrentUiHook();
// Shows an interaction through the hook, or as a real dialog when none is installed. With
// no hook on the headless (offscreen) platform, or in a program without the widgets layer,
// nothing could answer: the interaction is printed and the process aborts rather than
// waiting for ever. While the run gate says the laser is on (vcl_run_gate.h), and while a
// termination closes what is open (TForm::CloseAllForTermination), nothing is shown: the
// interaction is printed and gets DefaultAnswer.
int ShowUi(UiRequest& request);
// The answer an interaction gets when nobody answers it: Cancel, No or Abort where the box
// has one, else OK; mrCancel for forms; 0 for dialogs and queries.
int DefaultAnswer(const UiRequest& request);
// One line that says what was shown, in UTF-8 (for reports).
std::string DescribeUi(const UiRequest& request);

// Called by every Application->ProcessMessages after the pending events and messages (a
// test presses stop in the middle of a run); empty: none.
void SetProcessMessagesCallback(std::function<void()> callback);

// What Application->ProcessMessages does, without the widgets: the pending Qt events, the
// pending window messages, then the callback above.
void ProcessMessages();
// The pending Qt events less the user's input (keys, mouse, touch), which stay queued for the
// next ProcessMessages, then the pending window messages that no hold keeps queued
// (winmessage.h); no callback.
void ProcessMessagesWithoutInput();
// Application->Title: the caption of ShowMessage and of the exception box; by default the
// executable's name without extension. Application->ExeName: the executable's full path.
AnsiString ProgramTitle();
void SetProgramTitle(const AnsiString& title);
AnsiString ExecutableName();
// Application->MessageBox (the button pressed, ID*) and ShowMessage, through the hook.
int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);
void ShowMessage(const AnsiString& text);

// A scripted hook: each interaction must match the next expectation by kind, caption and
// text (kAny matches every text), which answers it with a fixed result or a function. A
// mismatch is reported and answered with DefaultAnswer; Finish (also run by the destructor)
// reports every expectation left over. Installs itself while it lives.
class UiScript : public UiHook {
 public:
  using Reporter = std::function<void(const std::string& message)>;
  using Answer = std::function<int(UiRequest& request)>;
  static constexpr const char* kAny = "\x01*any*";

  explicit UiScript(Reporter reporter);
  ~UiScript() override;
  UiScript(const UiScript&) = delete;
  UiScript& operator=(const UiScript&) = delete;

  UiScript& Expect(UiKind kind, const AnsiString& caption, const AnsiString& text, int result);
  UiScript& Expect(UiKind kind, const AnsiString& caption, const AnsiString& text, Answer answer);
  UiScript& ExpectMessageBox(const AnsiString& caption, const AnsiString& text, int result) {
    return Expect(UiKind::MessageBox, caption, text, result);
  }
  // A modal form matched by its Caption, answered by a function that works its controls.
  UiScript& ExpectModal(const AnsiString& caption, Answer answer) {
    return Expect(UiKind::ShowModal, caption, kAny, std::move(answer));
  }

  int Show(UiRequest& request) override;
  // Reports the expectations not yet met (once) and clears them.
  void Finish();
  std::size_t Pending() const { return expected_.size(); }
  // Every interaction shown so far, described as by DescribeUi.
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  struct Expectation {
    UiKind kind;
    AnsiString caption;
    AnsiString text;
    Answer answer;
  };
  static bool Matches(const Expectation& e, const UiRequest& request);
  static std::string Describe(const Expectation& e);

  Reporter reporter_;
  UiHook* previous_ = nullptr;
  std::deque<Expectation> expected_;
  std::vector<std::string> shown_;
};

}  // namespace vcl
