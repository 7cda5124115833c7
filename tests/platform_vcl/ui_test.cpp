// The UI hook and its script, modal forms, message processing, exception dispatch, timers
// and the gauge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_internal.h"
#include "platform/win/winencoding.h"
#include "platform/win/winmessage.h"
#include "tests/support/program_folder.h"
#include "tests/support/ui_script.h"

namespace {

// Each test first makes sure the application exists and sets its title, because the ShowMessage
// and exception expectations below match the caption "Brevix".
class UiTest : public testing::Test {
 protected:
  UiTest() {
    testsupport::EnsureApplication();
    Application->SetTitle("Brevix");
  }
};

// The script itself, with a reporter the test reads.
class CapturedScriptTest : public UiTest {
 protected:
  std::vector<std::string> reports;
  // Every report is appended here so a test can count reports and search their text. It captures
  // this, so a script built with it must not outlive the fixture.
  vcl::UiScript::Reporter reporter = [this](const std::string& m) { reports.push_back(m); };
};

// The first box matches by caption with any text and is answered IDYES. The second box does not
// match the next expectation (ShowMessage), so it is reported, answered IDCANCEL and leaves that
// expectation queued. ShowMessage("done") then consumes it, which leaves nothing pending.
TEST_F(CapturedScriptTest, AnswersInOrderAndReportsAnUnexpectedBox) {
  vcl::UiScript script(reporter);
  // ExpectMessageBox takes the caption first and then the text, while Application->MessageBox
  // takes the text first and then the caption.
  script.ExpectMessageBox("\xbe\xaf\xb8\xe6", vcl::UiScript::kAny, IDYES)
      .Expect(vcl::UiKind::ShowMessage, "Brevix", "done", 0);
  EXPECT_EQ(Application->MessageBox("\xd2\xaa\xbc\xcc\xd0\xf8\xc2\xf0?", "\xbe\xaf\xb8\xe6",
                                    MB_YESNO | MB_ICONQUESTION), IDYES);
  // Not what comes next: reported, answered as nobody pressed anything, and left in place.
  EXPECT_EQ(Application->MessageBox("Really?", "Question", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("unexpected message box caption \"Question\" text \"Really?\""), std::string::npos);
  EXPECT_NE(reports[0].find("expected ShowMessage"), std::string::npos);
  ShowMessage("done");
  EXPECT_EQ(script.Pending(), 0u);
  EXPECT_EQ(reports.size(), 1u);
  // Shown records every request, matched or not: two boxes plus the ShowMessage, three in all.
  EXPECT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].find("message box caption \"\xe8\xad\xa6\xe5\x91\x8a\""), 0u);  // UTF-8
}

TEST_F(CapturedScriptTest, ReportsAnExpectationLeftOverWithWhatWasShown) {
  {
    // The script lives in an inner scope so that its destructor runs before the checks after the
    // block. The destructor reports any expectations left over and uninstalls the hook.
    vcl::UiScript script(reporter);
    script.ExpectMessageBox("Serious Error", "Error While Loading the dll !", IDOK);
    script.Expect(vcl::UiKind::OpenDialog, vcl::UiScript::kAny, vcl::UiScript::kAny, 1);
    // This consumes the first expectation. The open-dialog expectation stays unmet until the
    // script is destroyed, so no report has been made yet.
    Application->MessageBox("Error While Loading the dll !", "Serious Error", MB_OK);
    EXPECT_TRUE(reports.empty());
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("expected but not shown:\n  open dialog"), std::string::npos);
  EXPECT_NE(reports[0].find("shown:\n  message box caption \"Serious Error\""), std::string::npos);
  EXPECT_EQ(vcl::CurrentUiHook(), nullptr);  // uninstalled with the script
}

TEST_F(CapturedScriptTest, ReportsABoxWhenNothingIsExpected) {
  vcl::UiScript script(reporter);
  vcl::UiRequest request;
  request.kind = vcl::UiKind::InputQuery;
  request.caption = "Name";
  // With no expectations queued, ShowUi answers 0 and reports the request with "; expected
  // nothing".
  EXPECT_EQ(vcl::ShowUi(request), 0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("; expected nothing"), std::string::npos);
}

TEST_F(UiTest, AnUnscriptedBoxOnTheHeadlessPlatformStopsAndSaysWhatWasShown) {
  // The threadsafe style re-runs the test binary for the child, so the abort happens in a fresh
  // process rather than in a forked copy of the running application.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(Application->MessageBox("Hello", "Caption", MB_OK),
               "unscripted message box caption \"Caption\" text \"Hello\"");
}

TEST_F(UiTest, DialogsAndQueriesHandTheirAnswerBack) {
  testsupport::UiScript script;
  // The handler sees the dialog's current file name in r.value and writes the chosen name back
  // there. Returning 1 makes Execute report success.
  script.Expect(vcl::UiKind::OpenDialog, "Open", "Drawings|*.vq", [](vcl::UiRequest& r) {
    EXPECT_EQ(r.value, "old.vq");
    r.value = "C:\\Data\\new.vq";
    return 1;
  });
  // Answering 0 makes Execute return false, and the file name set before it stays unchanged.
  script.Expect(vcl::UiKind::SaveDialog, vcl::UiScript::kAny, vcl::UiScript::kAny, 0);
  script.Expect(vcl::UiKind::InputQuery, "Count", "How many?", [](vcl::UiRequest& r) {
    r.value = "12";
    return 1;
  });
  TOpenDialog open(nullptr);
  open.SetTitle("Open");
  open.SetFilter("Drawings|*.vq");
  open.SetFileName("old.vq");
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), "C:\\Data\\new.vq");
  TSaveDialog save(nullptr);
  save.SetFileName("keep.vq");
  EXPECT_FALSE(save.Execute());
  EXPECT_EQ(save.FileName(), "keep.vq");
  // The starting value is handed to the handler in r.value, and the handler's r.value becomes the
  // new value.
  AnsiString value = "1";
  EXPECT_TRUE(InputQuery("Count", "How many?", value));
  EXPECT_EQ(value, "12");
}

TEST_F(UiTest, ShowModalIsAnsweredByAFunctionThatWorksTheForm) {
  testsupport::UiScript script;
  auto* form = new TForm(nullptr);
  form->SetName("dlgReadDxfConvert");
  form->SetCaption("DXF\xcd\xbc\xd0\xce\xb4\xf3\xd0\xa1\xb5\xf7\xd5\xfb");
  std::vector<std::string> events;
  form->OnShow = [&](TObject*) { events.push_back("show"); };
  form->OnClose = [&](TObject*, TCloseAction& action) {
    events.push_back("close");
    EXPECT_EQ(action, caHide);
  };
  // The handler runs while the form is shown and modal. It returns mrNone, so ShowModal takes the
  // form's own ModalResult, which the handler set to mrOk after Close had set it to mrCancel.
  script.ExpectModal(form->Caption(), [&](vcl::UiRequest& r) {
    EXPECT_EQ(r.component, form);
    // r.text carries the form's name, not its caption.
    EXPECT_EQ(r.text, "dlgReadDxfConvert");
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->Modal());
    form->Close();  // a modal form closes by getting a modal result
    EXPECT_EQ(form->ModalResult(), mrCancel);
    form->SetModalResult(mrOk);
    return mrNone;
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_EQ(events, (std::vector<std::string>{"show", "close"}));
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(form->Modal());

  // The same form can be shown modally again. This time a plain result answers it without any
  // handler.
  script.Expect(vcl::UiKind::ShowModal, form->Caption(), vcl::UiScript::kAny, mrCancel);
  EXPECT_EQ(form->ShowModal(), mrCancel);
  delete form;
}

TEST_F(UiTest, ProcessMessagesDispatchesWindowMessagesAndCallsTheTestCallback) {
  struct MessageForm : TForm {
    using TForm::TForm;
    void Dispatch(TMessage& m) override {
      if (m.Msg == WM_USER + 1) received.push_back(static_cast<int>(m.WParam));
      else TForm::Dispatch(m);
    }
    std::vector<int> received;
  };
  MessageForm form(nullptr);
  int calls = 0;
  // The callback runs once for each ProcessMessages call. Passing nullptr removes it, which the
  // second call shows.
  vcl::SetProcessMessagesCallback([&] { ++calls; });
  PostMessage(form.Handle(), WM_USER + 1, 1, 0);
  // PostMessage only queues the message. Nothing is dispatched until messages are processed.
  EXPECT_TRUE(form.received.empty());
  Application->ProcessMessages();
  EXPECT_EQ(form.received, std::vector<int>{1});
  EXPECT_EQ(calls, 1);
  vcl::SetProcessMessagesCallback(nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(calls, 1);
}

// Only the event loop runs here, as between runs: one wake-up serves every message queued
// before it runs, and a message queued while it dispatches must wake the loop again.
TEST_F(UiTest, TheEventLoopWakesForMessagesQueuedByOtherThreads) {
  struct MessageForm : TForm {
    using TForm::TForm;
    void Dispatch(TMessage& m) override {
      if (m.Msg != WM_USER + 1) return TForm::Dispatch(m);
      received.push_back(static_cast<int>(m.WParam));
      // The posting thread is joined, so message 3 is already queued before Dispatch returns. The
      // loop must then wake once more to deliver it.
      if (m.WParam == 2) std::thread([h = Handle()] { PostMessage(h, WM_USER + 1, 3, 0); }).join();
    }
    std::vector<int> received;
  };
  MessageForm form(nullptr);
  // Both messages are queued from another thread before the loop runs at all, so one wake-up must
  // deliver both.
  std::thread([h = form.Handle()] {
    PostMessage(h, WM_USER + 1, 1, 0);
    PostMessage(h, WM_USER + 1, 2, 0);
  }).join();
  // The ten-second deadline makes a lost wake-up fail the test instead of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (form.received.size() < 3 && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(form.received, (std::vector<int>{1, 2, 3}));
}

TEST_F(UiTest, AnExceptionInAHandlerReachesTheExceptionBox) {
  testsupport::UiScript script;
  script.Expect(vcl::UiKind::Exception, "Brevix", "'x' is not a valid integer value.", 0);
  script.Expect(vcl::UiKind::Exception, "Brevix", "stopped!", 0);  // ends beyond '.': kept
  TTimer timer(nullptr);
  timer.SetInterval(100);
  timer.OnTimer = [](TObject*) { StrToInt("x"); };
  // Fire reports that the handler ran even though it threw. The exception is caught inside and
  // shown in the box.
  EXPECT_TRUE(timer.Fire());

  // A mouse click from the window system: the exception stops at the dispatch.
  TForm form(nullptr);
  auto* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw Exception("stopped!"); };
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), box->Widget()->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box->Widget(), &press);
  EXPECT_TRUE(box->MouseCapture());
  EXPECT_EQ(script.Pending(), 0u);

  // OnException takes the place of the box.
  std::string seen;
  // OnException takes the exception instead of the box. Both box expectations are already
  // consumed, so no box is expected here.
  Application->OnException = [&](TObject*, const Exception& e) { seen = e.ClassName() + ": " + e.Message; };
  EXPECT_TRUE(timer.Fire());
  Application->OnException = nullptr;
  EXPECT_EQ(seen, "EConvertError: 'x' is not a valid integer value");
}

TEST_F(UiTest, MouseCaptureAndClickFollowTheClassLibrary) {
  TForm form(nullptr);
  auto* box = new TPaintBox(&form);
  box->SetParent(&form);
  box->SetBounds(0, 0, 50, 50);
  std::vector<std::string> events;
  box->OnClick = [&](TObject*) { events.push_back("click"); };
  box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
  // A left press takes the capture and the matching release gives it up. A click fires only when
  // the release lands inside the 50x50 bounds, and it fires before OnMouseUp.
  box->MouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  EXPECT_TRUE(box->MouseCapture());
  box->MouseUp(mbLeft, TShiftState{}, 10, 10);
  EXPECT_FALSE(box->MouseCapture());
  box->MouseDown(mbLeft, TShiftState{ssLeft}, 10, 10);
  box->MouseUp(mbLeft, TShiftState{}, 80, 10);  // released outside: no click
  EXPECT_EQ(events, (std::vector<std::string>{"click", "up", "up"}));
  // A control being disabled loses the capture: no press could end it any more.
  box->SetMouseCapture(true);
  // Enabling an already enabled control keeps the capture. Only disabling it drops the capture.
  box->SetEnabled(true);
  EXPECT_TRUE(box->MouseCapture());
  box->SetEnabled(false);
  EXPECT_FALSE(box->MouseCapture());
}

TEST_F(UiTest, TimersFireOnlyWhileTheyWouldRun) {
  TTimer timer(nullptr);
  int ticks = 0;
  // Fire refuses to run without an OnTimer handler, while the timer is disabled, or when the
  // interval is 0. This is why ticks ends at 1.
  EXPECT_FALSE(timer.Fire());
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    ++ticks;
  };
  EXPECT_TRUE(timer.Fire());
  timer.SetEnabled(false);
  EXPECT_FALSE(timer.Fire());
  timer.SetEnabled(true);
  timer.SetInterval(0);
  EXPECT_FALSE(timer.Fire());
  EXPECT_EQ(ticks, 1);
}

TEST_F(UiTest, GaugeIsKnownByItsClassNameAndKeepsProgressInRange) {
  TForm form(nullptr);
  TObject* object = new TCGauge(&form);
  EXPECT_EQ(object->ClassName(), "TCGauge");
  auto* gauge = dynamic_cast<TCGauge*>(object);
  ASSERT_NE(gauge, nullptr);
  gauge->SetKind(gkPie);
  gauge->SetForeColor(clBlue);
  gauge->SetMaxValue(200);
  gauge->SetProgress(50);
  // The percentage is Progress * 100 / MaxValue, here 50 * 100 / 200 = 25.
  EXPECT_EQ(gauge->PercentDone(), 25);
  gauge->SetProgress(500);
  // Progress is clamped to MaxValue, so 500 becomes 200.
  EXPECT_EQ(gauge->Progress(), 200);
  gauge->SetMaxValue(0);  // an import of no records
  // A zero maximum pulls Progress down to 0, and PercentDone gives 0 rather than dividing by zero.
  EXPECT_EQ(gauge->Progress(), 0);
  EXPECT_EQ(gauge->PercentDone(), 0);
  EXPECT_THROW(gauge->SetMaxValue(-1), EInvalidOperation);
  // ClassName is checked on a temporary with no owner, so nothing else keeps it.
  EXPECT_EQ(TPaintBox(nullptr).ClassName(), "TPaintBox");
}

TEST_F(UiTest, ControlBaseKeepsItsProperties) {
  TForm form(nullptr);
  form.SetBounds(10, 20, 300, 200);
  auto* box = new TPaintBox(&form);
  // Being owned by the form does not make the box its child. Only SetParent adds it to
  // ControlCount.
  EXPECT_EQ(box->Parent(), nullptr);
  box->SetParent(&form);
  EXPECT_EQ(form.ControlCount(), 1);
  box->SetBounds(5, 6, 70, 80);
  // BoundsRect gives the right and bottom edges as left plus width and top plus height: 5 + 70 =
  // 75, 6 + 80 = 86.
  EXPECT_EQ(box->BoundsRect(), Rect(5, 6, 75, 86));
  box->SetHint("\xcc\xe1\xca\xbe");
  box->SetShowHint(true);
  box->SetCursor(crCross);
  box->SetEnabled(false);
  EXPECT_EQ(box->Hint(), "\xcc\xe1\xca\xbe");
  EXPECT_EQ(box->Cursor(), crCross);
  EXPECT_FALSE(box->Enabled());
  // A control starts visible, while the form stays hidden until it is shown.
  EXPECT_TRUE(box->Visible());
  EXPECT_FALSE(form.Visible());
  delete box;
  // Deleting the box removes it both from the parent's controls and from the owner's components.
  EXPECT_EQ(form.ControlCount(), 0);
  EXPECT_EQ(form.ComponentCount(), 0);
}

}  // namespace

// ---- Qt dialogs in the program's language -------------------------------------------------

namespace {

// Standard buttons spoke English in a program whose every text is Chinese.
TEST(QtDialogs, StandardButtonsAreChinese) {
  vcl::EnsureQtApplication();
  QMessageBox box;
  // toStdString yields UTF-8, so the expected literals are converted with GbkToUtf8 before the
  // comparison.
  EXPECT_EQ(box.addButton(QMessageBox::Yes)->text().toStdString(), win::GbkToUtf8("是(&Y)"));
  EXPECT_EQ(box.addButton(QMessageBox::Cancel)->text().toStdString(), win::GbkToUtf8("取消"));
}

// A description that already shows its pattern showed it twice.
TEST(QtDialogs, FilterShowsEachPatternOnce) {
  // In the first row the description already holds the pattern, so it is kept as it is. Other
  // descriptions get their patterns added in parentheses, the ';' separators become spaces, and
  // the entries are joined with ";;".
  const struct {
    const char* filter;
    const char* expected;
  } rows[] = {
      {"矢量图形文件(*.vq)|*.vq", "矢量图形文件(*.vq)"},
      {"Text|*.txt|All|*.*", "Text (*.txt);;All (*.*)"},
      {"Pictures|*.bmp;*.jpg", "Pictures (*.bmp *.jpg)"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(vcl::QtFilter(row.filter).toStdString(), win::GbkToUtf8(row.expected)) << row.filter;
}

// The save dialog's list said "Folder", "unknown" and English dates in a Chinese dialog.
TEST(QtDialogs, FileDialogListsItsFilesInChinese) {
  vcl::EnsureQtApplication();
  // Three bytes with no recognisable kind give the size column "3" and an unknown type.
  testsupport::WriteProgramFile("Data/b.vq", std::string("\0\1\2", 3));  // no known kind
  const QString folder = QString::fromStdString(testsupport::ProgramFolder() + "Data");
  // The wait for exactly two rows further down relies on Data holding only this folder and b.vq.
  ASSERT_TRUE(QDir(folder).mkdir("sub"));
  TSaveDialog dialog(nullptr);
  dialog.SetTitle("另存为");
  dialog.SetInitialDir(vcl::FromQString(folder));
  dialog.SetFilter("矢量图形文件(*.vq)|*.vq");
  std::map<std::string, std::vector<std::string>> rows;  // UTF-8
  testsupport::UiScript ui;
  // The zero-delay timer fires inside the real dialog's own event loop, which r.real() starts, so
  // it can inspect the dialog that is actually shown and then close it.
  ui.Expect(vcl::UiKind::SaveDialog, "另存为", vcl::UiScript::kAny, [&](vcl::UiRequest& r) {
    QTimer::singleShot(0, [&] {
      auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(shown, nullptr);
      EXPECT_EQ(shown->windowTitle(), vcl::ToQString("另存为"));
      auto* list = shown->findChild<QTreeView*>();
      ASSERT_NE(list, nullptr);
      const QAbstractItemModel* files = list->model();
      // The folder is read on a thread of the toolkit's own.
      EXPECT_TRUE(QTest::qWaitFor([&] { return files->rowCount(list->rootIndex()) == 2; }));
      for (int row = 0; row < files->rowCount(list->rootIndex()); ++row) {
        const auto text = [&](int column) {
          return files->index(row, column, list->rootIndex()).data().toString().toStdString();
        };
        // Columns 0 to 3 hold the name, size, type and date, and each row is keyed by its name.
        rows[text(0)] = {text(1), text(2), text(3)};
      }
      // Rejecting the dialog ends r.real() with a cancel, so Execute returns false.
      shown->reject();
    });
    return r.real();
  });
  EXPECT_FALSE(dialog.Execute());
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // Each expected date is the file's modification time in the Chinese short format. The folder's
  // size column is expected to be empty.
  const auto date = [&](const char* name) {
    return chinese.toString(QFileInfo(folder + "/" + name).lastModified(), QLocale::ShortFormat).toStdString();
  };
  using Row = std::vector<std::string>;
  EXPECT_EQ(rows["sub"], (Row{"", win::GbkToUtf8("文件夹"), date("sub")}));
  EXPECT_EQ(rows["b.vq"], (Row{win::GbkToUtf8("3 字节"), win::GbkToUtf8("未知"), date("b.vq")}));
}

TEST(QtDialogs, MessageBoxIsWideEnoughForItsCaption) {
  vcl::EnsureQtApplication();
  QMessageBox box(QMessageBox::Information, vcl::ToQString("一个很长很长很长很长很长很长很长很长的标题"),
                  vcl::ToQString("短"));
  // The window title is much longer than the text, so the box is first widened for its caption and
  // then laid out again. After that its width must exceed the width of the caption's text.
  vcl::WidenForCaption(box);
  box.adjustSize();
  EXPECT_GT(box.width(), box.fontMetrics().horizontalAdvance(box.windowTitle()));
}

}  // namespace
