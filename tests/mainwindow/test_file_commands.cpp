// File New, Open, Save and Save As: the prompts and dialogs answered through the UI hook,
// the captions and status texts, and what happens to the drawing when the user backs out
// or a file cannot be written.
#include <filesystem>
#include <numeric>
#include <vector>

#include "document/object_data.h"
#include "document/segment.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace mainwindow_test {
namespace {

namespace fs = std::filesystem;
using vcl::UiKind;
using vcl::UiScript;

class FileCommandsTest : public MainWindowTest {
 protected:
  // The window closes without asking about what a test left modified.
  void TearDown() override {
    if (ActiveDocument) ActiveDocument->SaveHistory(0);
    MainWindowTest::TearDown();
  }
  static void AddLine() {
    const double points[] = {1000, 1000, 5000, 5000};
    ActiveDocument->AddObject(META_POLYLINE, 2, 1, points);
  }
  // A change as the editing commands make it: snapshot first, then the edit.
  static void Modify() {
    ActiveDocument->SaveHistory(1);
    AddLine();
  }
  // A drawing with a line, an object without curves and another line.
  static AnsiString WriteDrawing(const char* name) {
    CLayData document;
    const double a[] = {1000, 1000, 5000, 5000}, b[] = {7000, 7000, 9000, 9000};
    document.AddObject(META_POLYLINE, 2, 1, a);
    document.AddObject(0, 0, 1, nullptr);
    document.AddObject(META_POLYLINE, 2, 1, b);
    const AnsiString path = ExePath + name;
    EXPECT_EQ(document.Save(path), 0);
    return path;
  }
  static void AnswerFile(testsupport::UiScript& ui, UiKind kind, const char* caption,
                         const AnsiString& path) {
    ui.Expect(kind, caption, UiScript::kAny, [path](vcl::UiRequest& r) {
      r.value = path;
      return 1;
    });
  }
};

TEST_F(FileCommandsTest, NewAsksForAModifiedDrawing) {
  Start();
  Modify();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("关闭", "当前文件已经修改,要保存它吗？", IDCANCEL);
  MainForm->mnuFileNewClick(MainForm);
  EXPECT_EQ(ActiveDocument->ObjectCount, 1);

  // Yes on a nameless drawing goes to Save As; backing out there keeps the drawing.
  ui.ExpectMessageBox("关闭", UiScript::kAny, IDYES);
  ui.Expect(UiKind::SaveDialog, "另存为", UiScript::kAny, 0);
  MainForm->mnuFileNewClick(MainForm);
  EXPECT_EQ(ActiveDocument->ObjectCount, 1);
  EXPECT_TRUE(ActiveDocument->IsModified());

  ui.ExpectMessageBox("关闭", UiScript::kAny, IDNO);
  MainForm->mnuFileNewClick(MainForm);
  EXPECT_EQ(ActiveDocument->ObjectCount, 0);
  EXPECT_FALSE(ActiveDocument->IsModified());
  EXPECT_EQ(MainForm->Caption(), "激光标刻控制系统(增强版) -- NoName");
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "就绪");
  EXPECT_FALSE(MainForm->Button("spbnUndo")->Enabled());
  EXPECT_FALSE(MainForm->Button("spbnRedo")->Enabled());
}

TEST_F(FileCommandsTest, OpenLoadsTheDrawingAndDropsObjectsWithoutCurves) {
  Start();
  const AnsiString saved = WriteDrawing("job.vq");
  fs::create_directory(Folder() + "Data");
  const AnsiString path = ExePath + "job.VQ";
  testsupport::UiScript ui;
  ui.Expect(UiKind::OpenDialog, "打开", UiScript::kAny, [&](vcl::UiRequest& r) {
    auto* dialog = dynamic_cast<TOpenDialog*>(r.component);
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      EXPECT_EQ(dialog->Filter(), "矢量图形文件(*.vq) |*.vq");
      EXPECT_EQ(dialog->InitialDir(), DataPath);
    }
    r.value = path;
    return 1;
  });
  MainForm->mnuFileOpenClick(MainForm);
  ASSERT_EQ(ActiveDocument->ObjectCount, 2);
  EXPECT_EQ(ActiveDocument->ObjectAt(1)->Box.x0, 7000);
  EXPECT_EQ(ActiveDocument->FileName, path);
  EXPECT_EQ(MainForm->Caption(), "激光标刻系统(增强版) -- " + path);
  EXPECT_EQ(DataPath, ExePath);
  EXPECT_FALSE(ActiveDocument->IsModified());
  for (std::int32_t index : ActiveDocument->SelectedIndexes) EXPECT_LT(index, 2);
}

// Objects whose curves could not be built were dropped on Open without a word; they stay,
// survive Refresh, and one box names them, while objects with nothing to build still go.
TEST_F(FileCommandsTest, OpenKeepsObjectsThatCannotBeBuiltAndNamesThemOnce) {
  Start();
  CLayData document;
  const double a[] = {1000, 1000, 5000, 5000};
  document.AddObject(META_POLYLINE, 2, 1, a);
  CObjectData& code = *document.ObjectAt(document.AddObject(0, 0, 1, nullptr));
  code.Kind = okLinearBarcode;
  code.BarcodeType = 3;  // Code 39: no lower case
  code.SerialNumberText = "abc";
  code.Name = "code";
  code.Box = DBOX(2000, 2000, 6000, 4000);
  document.AddObject(0, 0, 1, nullptr);  // nothing to build
  const AnsiString path = ExePath + "job.vq";
  ASSERT_EQ(document.Save(path), 0);

  testsupport::UiScript ui;
  AnswerFile(ui, UiKind::OpenDialog, "打开", path);
  ui.Expect(UiKind::MessageBox, "读文件", UiScript::kAny, [](vcl::UiRequest& r) {
    EXPECT_THAT(r.text, ::testing::StartsWith(
                            "以下对象无法生成图形，已保留其设置，不会打标：\r\n对象 2 (code): "));
    EXPECT_THAT(r.text, ::testing::HasSubstr("<abc>"));  // the encoder's own words
    EXPECT_EQ(r.text.find("对象 3"), AnsiString::npos);
    return IDOK;
  });
  MainForm->mnuFileOpenClick(MainForm);
  ASSERT_EQ(ActiveDocument->ObjectCount, 2);
  const CObjectData& kept = *ActiveDocument->ObjectAt(1);
  EXPECT_TRUE(kept.IsUnbuilt());
  EXPECT_EQ(kept.Box.x0, 2000);
  EXPECT_EQ(kept.SerialNumberText, "abc");
  MainForm->spbnRefreshClick(MainForm);
  EXPECT_EQ(ActiveDocument->ObjectCount, 2);
}

// A text whose face lacks some of its characters opened as the rest without a word, while
// the editing commands warn: the Open box names it and the characters left out.
TEST_F(FileCommandsTest, OpenNamesATextWhoseFaceLacksSomeCharacters) {
  Start();
  CLayData document;
  const auto text = [&](const char* name, const char* content) {
    CObjectData& o = *document.ObjectAt(document.AddObject(0, 0, 1, nullptr));
    o.Kind = okText;
    o.FontName = "DejaVu Sans";
    o.TextHeight = 5;
    o.Text = content;
    o.Name = name;
    o.Box = DBOX(2000, 2000, 6000, 4000);
  };
  text("whole", "AB");
  text("partly", "中文AB");
  text("none", "中文");
  const AnsiString path = ExePath + "faces.vq";
  ASSERT_EQ(document.Save(path), 0);

  testsupport::UiScript ui;
  AnswerFile(ui, UiKind::OpenDialog, "打开", path);
  ui.ExpectMessageBox("读文件",
                      "以下对象无法生成图形，已保留其设置，不会打标：\r\n对象 3 (none): 字体 DejaVu Sans 缺少字符：中文"
                      "\r\n\r\n以下对象的字体缺少字符，这些字符不会打标：\r\n对象 2 (partly): 字体 DejaVu Sans 缺少字符：中文",
                      IDOK);
  MainForm->mnuFileOpenClick(MainForm);
  ASSERT_EQ(ActiveDocument->ObjectCount, 3);
  EXPECT_GT(ActiveDocument->ObjectAt(1)->SegmentCount, 0);  // "AB" is built and marks
}

TEST_F(FileCommandsTest, OpenRefusesOtherExtensionsAndUnreadableFiles) {
  Start();
  testsupport::WriteProgramFile("plan.dxf", "0\nSECTION\n");
  testsupport::WriteProgramFile("broken.vq", "not a drawing at all, but long enough to read");
  Modify();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("保存", "当前图形已被修改,保存它吗?", IDNO);
  AnswerFile(ui, UiKind::OpenDialog, "打开", ExePath + "plan.dxf");
  ui.ExpectMessageBox("错误", "加载出错，未知的格式或文件格式出错", IDOK);
  MainForm->mnuFileOpenClick(MainForm);
  // The refused file replaced nothing: the drawing keeps its change and its undo step.
  EXPECT_EQ(ActiveDocument->ObjectCount, 1);
  EXPECT_TRUE(ActiveDocument->IsModified());
  EXPECT_TRUE(ActiveDocument->CanUndo());

  ui.ExpectMessageBox("保存", UiScript::kAny, IDNO);
  AnswerFile(ui, UiKind::OpenDialog, "打开", ExePath + "broken.vq");
  ui.ExpectMessageBox("读文件错", "文件格式错误", IDOK);
  MainForm->mnuFileOpenClick(MainForm);
  EXPECT_EQ(ActiveDocument->ObjectCount, 0);
  EXPECT_EQ(ActiveDocument->FileName, "NoName");
  EXPECT_EQ(MainForm->Panel(StatusPanelHint)->Text(), "新的标记文件(NoName)");
}

TEST_F(FileCommandsTest, NoAtThePromptThenCancelKeepsTheDrawingModified) {
  Start();
  Modify();
  testsupport::UiScript ui;
  ui.ExpectMessageBox("保存", UiScript::kAny, IDNO);
  ui.Expect(UiKind::OpenDialog, "打开", UiScript::kAny, 0);
  MainForm->mnuFileOpenClick(MainForm);
  EXPECT_EQ(ActiveDocument->ObjectCount, 1);
  EXPECT_TRUE(ActiveDocument->IsModified());
  EXPECT_TRUE(ActiveDocument->CanUndo());
}

TEST_F(FileCommandsTest, SaveAndSaveAs) {
  Start();
  // An empty nameless drawing: Save writes nothing and asks nothing.
  MainForm->mnuFileSaveClick(MainForm);
  EXPECT_FALSE(fs::exists(Folder() + "NoName"));

  testsupport::UiScript ui;
  AnswerFile(ui, UiKind::SaveDialog, "另存为", ExePath + "empty.vq");
  MainForm->mnuFileSaveAsClick(MainForm);
  EXPECT_TRUE(fs::exists(Folder() + "empty.vq"));
  EXPECT_EQ(MainForm->Caption(), "激光标刻控制系统(增强版) -- " + ExePath + "empty.vq");

  Modify();
  MainForm->mnuFileSaveClick(MainForm);  // has a name now: no dialog
  EXPECT_FALSE(ActiveDocument->IsModified());
  CLayData reread;
  EXPECT_EQ(reread.Load(ExePath + "empty.vq", 0), 0);
  EXPECT_EQ(reread.ObjectCount, 1);
}

// Regression: once every object was deleted, Save and Exit's Yes wrote nothing and said
// nothing, and the objects were back at the next open.
TEST_F(FileCommandsTest, ADrawingWhoseObjectsWereAllDeletedIsSavedEmpty) {
  Start();
  const AnsiString path = WriteDrawing("job.vq");
  testsupport::UiScript ui;
  const auto open = [&] {
    AnswerFile(ui, UiKind::OpenDialog, "打开", path);
    MainForm->mnuFileOpenClick(MainForm);
  };
  const auto deleteEveryObject = [] {
    ActiveDocument->SaveHistory(1);
    std::vector<std::int32_t> all(static_cast<std::size_t>(ActiveDocument->ObjectCount));
    std::iota(all.begin(), all.end(), 0);
    ActiveDocument->DeleteObjects(all);
  };
  const auto objectsOnFile = [&path] {
    CLayData reread;
    EXPECT_EQ(reread.Load(path, 0), 0);
    return reread.ObjectCount;
  };
  open();
  ASSERT_EQ(ActiveDocument->ObjectCount, 2);
  deleteEveryObject();
  MainForm->mnuFileSaveClick(MainForm);
  EXPECT_EQ(objectsOnFile(), 0);
  EXPECT_FALSE(ActiveDocument->IsModified());
  open();
  EXPECT_EQ(ActiveDocument->ObjectCount, 0);

  Modify();
  MainForm->mnuFileSaveClick(MainForm);
  ASSERT_EQ(objectsOnFile(), 1);
  deleteEveryObject();
  ui.ExpectMessageBox("退出", "当前图形已被修改,保存它吗?", IDYES);
  MainForm->Close();
  EXPECT_FALSE(MainForm->Visible());
  EXPECT_EQ(objectsOnFile(), 0);
}

TEST_F(FileCommandsTest, FailedSaveIsReportedAndKeepsTheDrawingModified) {
  Start();
  Modify();
  const AnsiString bad = ExePath + "no-such-folder\\job.vq";
  testsupport::UiScript ui;
  AnswerFile(ui, UiKind::SaveDialog, "另存为", bad);
  // The box names the path with one kind of separator, one at a time.
  ui.ExpectMessageBox("保存", "无法保存文件 " + ExePath + "no-such-folder/job.vq", IDOK);
  MainForm->mnuFileSaveAsClick(MainForm);
  EXPECT_TRUE(ActiveDocument->IsModified());
  EXPECT_EQ(ActiveDocument->FileName, "NoName");
  EXPECT_FALSE(MainForm->LastSaveSucceeded());
  EXPECT_TRUE(ActiveDocument->CanUndo());
}

}  // namespace
}  // namespace mainwindow_test
