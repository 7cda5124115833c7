#include <unistd.h>

#include <filesystem>

#include "document/drawing_file.h"

#include "tests/document/file_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/ui_script.h"

namespace {

using filetest::FileTest;

// A document whose state is its number of objects: state k has k small squares.
class UndoRing : public FileTest {
 protected:
  void Edit() {
    doc.SaveHistory(1);
    const std::vector<double> p = filetest::Square(doc.ObjectCount * 100.0, 0, 50);
    doc.AddObject(META_POLYLINE, 5, 1, p.data());
  }
  std::string Snapshot(int file) { return ReadBytes("His/LayerHis" + std::to_string(file) + ".tmp"); }
  CLayData doc;
};

TEST_F(UndoRing, TwelveEditsNineUndoSteps) {
  for (int i = 0; i < 12; ++i) Edit();
  EXPECT_EQ(doc.HistoryTop, 12);
  EXPECT_EQ(doc.Modified, 1);
  doc.SaveBeforeUndo();
  for (int step = 0; step < 9; ++step) {
    ASSERT_TRUE(doc.CanUndo()) << step;
    doc.Undo();
    EXPECT_EQ(doc.ObjectCount, 11 - step);  // snapshots 12 down to 4 hold states 11 to 3
  }
  EXPECT_FALSE(doc.CanUndo());
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 3);
  EXPECT_EQ(filetest::At<std::uint16_t>(Snapshot(3), 0), 12);  // where undoing started
  while (doc.CanRedo()) doc.Redo();
  EXPECT_EQ(doc.ObjectCount, 12);
  EXPECT_EQ(doc.HistoryPos, 12);
}

TEST_F(UndoRing, NewEditAfterUndoBranches) {
  Edit();  // snapshot 1 = S0
  Edit();  // snapshot 2 = S1
  doc.SaveBeforeUndo();
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 0);
  EXPECT_FALSE(doc.CanUndo());
  Edit();  // snapshot 3 = S0
  EXPECT_FALSE(doc.CanRedo());
  doc.SaveBeforeUndo();
  const int expected[] = {0, 1, 0};
  for (int count : expected) {
    doc.Undo();
    EXPECT_EQ(doc.ObjectCount, count);
  }
}

TEST_F(UndoRing, NewDocumentAndSave) {
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
  doc.Undo();
  doc.Redo();
  EXPECT_EQ(doc.HistoryPos, 0);
  doc.SaveHistory(1);
  EXPECT_EQ(Snapshot(1), std::string(2, '\0'));  // an empty document
  EXPECT_EQ(doc.Modified, 1);
  ASSERT_EQ(doc.Save(PathOf("d.vq")), 0);
  EXPECT_EQ(doc.Modified, 0);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.ReadSnapshot(PathOf("His/LayerHis1.tmp")), kFileOk);
}

// Snapshot files are written over, not emptied first: a smaller state written over a
// larger one must leave none of the old tail behind.
TEST_F(UndoRing, SnapshotWrittenOverALargerOneIsWhole) {
  for (int i = 0; i < 10; ++i) Edit();  // LayerHis0 holds nine squares
  CLayData small;
  ASSERT_EQ(small.WriteSnapshot(PathOf("fresh.tmp")), kFileOk);
  ASSERT_EQ(small.WriteSnapshot(PathOf("His/LayerHis0.tmp")), kFileOk);
  EXPECT_EQ(Snapshot(0), ReadBytes("fresh.tmp"));
  EXPECT_EQ(Snapshot(0), std::string(2, '\0'));
  EXPECT_EQ(doc.ReadSnapshot(PathOf("His/LayerHis0.tmp")), kFileOk);
  EXPECT_EQ(doc.ObjectCount, 0);
}

// A kill during a snapshot's write left a torn His file that no start-up removed; the ring's
// files of a former run go at start, other files of the folder stay.
TEST_F(UndoRing, TornRingFilesOfAFormerRunAreRemovedAtStart) {
  for (int i = 0; i < 3; ++i) Edit();
  const std::string torn = Snapshot(2).substr(0, 7);
  WriteBytes("His/LayerHis2.tmp", torn);
  WriteBytes("His/notes.txt", "kept");
  RemoveUndoRingLeftovers();
  for (int n = 0; n < 10; ++n)
    EXPECT_FALSE(std::filesystem::exists(PathOf("His/LayerHis" + std::to_string(n) + ".tmp"))) << n;
  EXPECT_EQ(ReadBytes("His/notes.txt"), "kept");
  CLayData fresh;  // the new session's ring starts over without them
  fresh.SaveHistory(1);
  EXPECT_EQ(fresh.ReadSnapshot(PathOf("His/LayerHis1.tmp")), kFileOk);
}

TEST_F(UndoRing, RestoredObjectsAreUnselectedAndRegenerated) {
  filetest::RegisterFakeGenerators();
  CObjectData& t = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
  t.Kind = okSerialText;
  t.SerialSource = 0;  // a snapshot never reads the item file
  t.SerialNumberText = "5";
  filetest::AddBlock(&t, "x");
  t.MoveBy(300, 400, true);
  CObjectData& g = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
  g.Kind = okGraduation;
  filetest::AddBlock(&g, "GRADGRAD");  // 8000 x 1000, stored box
  g.MoveBy(1000, 2000, true);
  doc.ToggleSelect(0);
  doc.SaveHistory(1);
  doc.DeleteObject(1);
  doc.SaveBeforeUndo();
  filetest::GeneratedTexts.clear();
  doc.Undo();
  ASSERT_EQ(doc.ObjectCount, 2);
  EXPECT_EQ(filetest::GeneratedTexts, (std::vector<std::string>{"5", "GRAD"}));
  EXPECT_EQ(doc.SelectedCount, 0);
  EXPECT_EQ(doc.ObjectAt(0)->Selected, 0);
  EXPECT_DOUBLE_EQ(doc.ObjectAt(0)->Box.x0, 300);
  // The graduation is rebuilt by its generator (4000 wide), not kept at its stored 8000.
  const DBOX& b = doc.ObjectAt(1)->Box;
  EXPECT_DOUBLE_EQ(b.x0, 1000);
  EXPECT_DOUBLE_EQ(b.y0, 2000);
  EXPECT_DOUBLE_EQ(b.x1 - b.x0, 4000);
}

// A graduation stretched unevenly and turned came back from a snapshot scaled evenly into
// its box, half as wide: undoing an edit elsewhere changed it. It now comes back as
// reopening the drawing brings it back.
TEST_F(UndoRing, StretchedGraduationComesBackAsTheDrawingFileBringsIt) {
  filetest::RegisterFakeGenerators();
  CObjectData& g = *doc.ObjectAt(doc.AddObject(0, 0, 0, nullptr));
  g.Kind = okGraduation;
  filetest::AddBlock(&g, "GRAD");  // 4000 x 1000, as the generator builds it
  g.ApplyTransform(true, 2, 0, 0, 1, 0, 0);
  g.RotateBy(g.Centre.x, g.Centre.y, 30);
  g.MoveBy(1000, 2000, true);
  const DBOX before = g.Box;
  ASSERT_EQ(doc.Save(PathOf("g.vq")), kFileOk);
  CLayData reopened;
  ASSERT_EQ(reopened.Load(PathOf("g.vq"), 0), kFileOk);
  const DBOX fromFile = reopened.ObjectAt(0)->Box;
  doc.SaveHistory(1);
  doc.DeleteObject(0);
  doc.SaveBeforeUndo();
  doc.Undo();
  ASSERT_EQ(doc.ObjectCount, 1);
  const DBOX& b = doc.ObjectAt(0)->Box;
  for (const DBOX* expected : {&fromFile, &before}) {
    EXPECT_NEAR(b.x0, expected->x0, 1e-6);
    EXPECT_NEAR(b.y0, expected->y0, 1e-6);
    EXPECT_NEAR(b.x1, expected->x1, 1e-6);
    EXPECT_NEAR(b.y1, expected->y1, 1e-6);
  }
}

// The faults of the ring: an edit whose snapshot could not be made still marks the document
// modified without adding a step; an unreadable snapshot changes nothing.
// The user was not told that undo had stopped working; once is enough.
TEST_F(UndoRing, NoHisFolderStillMarksModifiedAndSaysOnceThatUndoIsUnavailable) {
  testsupport::WriteProgramFile("His", "a file where the folder should be");
  testsupport::UiScript ui;
  ui.ExpectMessageBox("撤销", "无法写入撤销记录 " + ExePath + "His，撤销不可用。", IDOK);
  Edit();
  Edit();
  EXPECT_EQ(doc.Modified, 1);
  EXPECT_EQ(doc.HistoryTop, 0);
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(UndoRing, UnwrittenSnapshotDoesNotCount) {
  for (int i = 0; i < 40; ++i) Edit();
  const testsupport::FileSizeLimit limit(4096);
  ASSERT_TRUE(limit.Active());
  testsupport::UiScript ui;
  ui.ExpectMessageBox("撤销", vcl::UiScript::kAny, IDOK);
  Edit();  // 40 objects do not fit
  EXPECT_EQ(doc.HistoryTop, 40);
  EXPECT_EQ(doc.ObjectCount, 41);
  doc.SaveBeforeUndo();  // cannot be written either: redo to here must fail, not restore junk
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 39);
  doc.Redo();
  EXPECT_EQ(doc.ObjectCount, 39);
  EXPECT_EQ(doc.HistoryPos, 39);
}

TEST_F(UndoRing, UnreadableSnapshotLeavesTheDocument) {
  Edit();
  Edit();
  Edit();
  doc.SaveBeforeUndo();
  std::string cut = Snapshot(3);
  cut.resize(cut.size() - 10);
  WriteBytes("His/LayerHis3.tmp", cut);
  doc.ToggleSelect(1);
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 3);
  EXPECT_EQ(doc.HistoryPos, 3);
  EXPECT_EQ(doc.SelectedCount, 1);
  EXPECT_EQ(doc.ReadSnapshot(PathOf("His/LayerHis3.tmp")), kSnapshotDamaged);
  EXPECT_EQ(doc.ReadSnapshot(PathOf("His/none.tmp")), kFileFailed);
  ::unlink(win::ResolvePath(PathOf("His/LayerHis3.tmp")).c_str());
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 3);
  WriteBytes("His/LayerHis3.tmp", std::string(2, '\0'));
  doc.Undo();
  EXPECT_EQ(doc.ObjectCount, 0);
  EXPECT_EQ(doc.HistoryPos, 2);
}

}  // namespace
