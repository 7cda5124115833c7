// The memo as the user meets it: keys typed into the Qt widget reach Text and Lines, the
// byte limit holds on whole GBK characters, text set from code shows and comes back
// unchanged; the edits draw in their font colour.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "platform/vcl/vcl.h"
#include "platform/vcl/vcl_memo.h"
#include "tests/support/ui_script.h"

namespace {

class MemoTest : public testing::Test {
 protected:
  MemoTest() {
    testsupport::EnsureApplication();
    memo = new TMemo(&form);
    memo->SetParent(&form);
    memo->OnChange = [this](TObject*) { ++changes; };
    editor = memo->Widget()->findChild<QPlainTextEdit*>();
  }

  void Type(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(editor, &press);
  }
  void TypeText(const QString& text) {
    for (QChar c : text) Type(Qt::Key_unknown, QString(c));
  }

  TForm form{nullptr};
  TMemo* memo;
  QPlainTextEdit* editor;
  int changes = 0;
};

TEST_F(MemoTest, TypedKeysReachTextAndLinesAndEnterBreaksTheLine) {
  ASSERT_NE(editor, nullptr);
  // Enter must not reach the form's default button while the memo has the keys.
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->SetDefault(true);
  int clicks = 0;
  ok->OnClick = [&clicks](TObject*) { ++clicks; };

  TypeText("ab");
  Type(Qt::Key_Return, "\r");
  TypeText(QStringLiteral("中c"));
  EXPECT_EQ(memo->Text(), "ab\r\n中c");
  ASSERT_EQ(memo->Lines->Count(), 2);
  EXPECT_EQ(memo->Lines->Strings(1), "中c");
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(clicks, 0);
  Type(Qt::Key_Backspace, "\b");
  EXPECT_EQ(memo->Text(), "ab\r\n中");

  memo->SetReadOnly(true);
  TypeText("x");
  EXPECT_EQ(memo->Text(), "ab\r\n中");
}

TEST_F(MemoTest, TheLimitCountsGbkBytesAndKeepsWholeCharacters) {
  memo->SetMaxLength(6);
  TypeText(QStringLiteral("a中"));  // 3 bytes
  Type(Qt::Key_Return, "\r");       // CR LF: 5
  TypeText(QStringLiteral("文"));   // would be 7
  EXPECT_EQ(memo->Text(), "a中\r\n");
  TypeText("b");
  EXPECT_EQ(memo->Text(), "a中\r\nb");
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("a中\nb"));

  // A paste in the middle keeps the part that fits, cut before a character it would split.
  memo->SetText("ab");
  QTextCursor at = editor->textCursor();
  at.setPosition(1);
  editor->setTextCursor(at);
  editor->insertPlainText(QStringLiteral("xy文字"));
  EXPECT_EQ(memo->Text(), "axy文b");

  // Text from code is not cut; typing more adds nothing, deleting still works.
  memo->SetText("0123456789");
  editor->moveCursor(QTextCursor::End);
  TypeText("z");
  EXPECT_EQ(memo->Text(), "0123456789");
  Type(Qt::Key_Backspace, "\b");
  EXPECT_EQ(memo->Text(), "012345678");
}

TEST_F(MemoTest, GbkTextFromCodeShowsAndRoundTrips) {
  const AnsiString text = "激光打标\r\n第二行 ABC";
  memo->SetText(text);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("激光打标\n第二行 ABC"));
  EXPECT_EQ(memo->Text(), text);
  ASSERT_EQ(memo->Lines->Count(), 2);
  EXPECT_EQ(memo->Lines->Strings(0), "激光打标");
  EXPECT_EQ(changes, 1);
  memo->SetText(text);
  EXPECT_EQ(changes, 1);  // the same text again runs nothing

  // Lines changed from code show at once and run OnChange, as the class library's do.
  memo->Lines->Add("三");
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("激光打标\n第二行 ABC\n三"));
  EXPECT_EQ(memo->Text(), "激光打标\r\n第二行 ABC\r\n三");
  EXPECT_EQ(changes, 2);
  memo->Lines->Clear();
  EXPECT_TRUE(editor->toPlainText().isEmpty());
  EXPECT_EQ(memo->Text(), "");
}

TEST_F(MemoTest, SettingsReachTheWidget) {
  memo->SetWordWrap(false);
  memo->SetScrollBars(ssVertical);
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  memo->SetWordWrap(true);
  memo->SetScrollBars(ssBoth);
  EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  memo->Font->Name = "DejaVu Sans";
  memo->Font->Size = 14;
  memo->Font->Color = clRed;
  memo->SetBounds(0, 0, 200, 100);
  (void)editor->grab();
  EXPECT_EQ(editor->font().pointSize(), 14);
  EXPECT_EQ(editor->palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
}

TEST(EditFontTest, TheTextColourIsDrawnAsChangedFromCode) {
  testsupport::EnsureApplication();
  TForm form(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  QLineEdit* line = edit->Widget()->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  edit->Font->Color = clBlue;
  (void)line->grab();
  EXPECT_EQ(line->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0, 255));
  edit->Font->Color = clBlack;
  (void)line->grab();
  EXPECT_EQ(line->palette().color(QPalette::Inactive, QPalette::Text), QColor(0, 0, 0));
}

}  // namespace
