// The file commands New, Open, Save and Save As on the one document, and the loading of a
// drawing that the start-up shares. Each command ends with a fresh undo ring.
#include "document/edit_step.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/object_data.h"
#include "mainwindow/main_form.h"
#include "marking/engine_startup.h"
#include "marking/laser_source.h"
#include "marking/layer_mark.h"
#include "platform/win/winpath.h"

namespace {
const char* const kNewCaption = "激光标刻控制系统(增强版) -- ";
const char* const kOpenedCaption = "激光标刻系统(增强版) -- ";

void ReportSaveFailure(const AnsiString& path) {
  Application->MessageBox(("无法保存文件 " + win::DisplayPath(path)).c_str(), "保存", MB_OK | MB_ICONERROR);
}

// Lines listed in full before the rest is summed up, so the box fits the screen.
constexpr int kListedUnbuilt = 20;

// The objects of one kind, each with its note, under a heading; empty when there is none.
template <typename Which>
AnsiString NotedObjects(const CLayData& document, const char* heading, Which which) {
  AnsiString lines;
  int count = 0;
  for (const CObjectData* o = document.Head; o; o = o->Next) {
    if (!which(*o)) continue;
    if (++count <= kListedUnbuilt)
      lines += "\r\n对象 " + IntToStr(o->Index + 1) + " (" + o->Name + "): " + o->BuildFailure;
  }
  if (count == 0) return "";
  if (count > kListedUnbuilt) lines += "\r\n……共 " + IntToStr(count) + " 个对象";
  return heading + lines;
}

// One box for the whole drawing naming each object that could not be built here and why,
// and each text whose face lacks some of its characters and which.
void ReportUnbuiltObjects(const CLayData& document) {
  const AnsiString unbuilt = NotedObjects(document, "以下对象无法生成图形，已保留其设置，不会打标：",
                                          [](const CObjectData& o) { return o.IsUnbuilt(); });
  const AnsiString lacking = NotedObjects(
      document, "以下对象的字体缺少字符，这些字符不会打标：",
      [](const CObjectData& o) { return o.SegmentCount > 0 && !o.BuildFailure.empty(); });
  if (unbuilt.empty() && lacking.empty()) return;
  const AnsiString text = unbuilt + (unbuilt.empty() || lacking.empty() ? "" : "\r\n\r\n") + lacking;
  Application->MessageBox(text.c_str(), "读文件", MB_OK | MB_ICONWARNING);
}
}  // namespace

// Yes saves first; a save that wrote nothing keeps the drawing, as Cancel does, so no
// change is lost without the user's No.
bool TMainForm::SaveBeforeReplacing(TObject* Sender, const char* text, const char* title) {
  if (!ActiveDocument || !ActiveDocument->IsModified()) return true;
  const int answer = Application->MessageBox(text, title, MB_YESNOCANCEL);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) {
    mnuFileSaveClick(Sender);
    if (!lastSaveOk_) return false;
  }
  return true;
}

void TMainForm::mnuFileNewClick(TObject* Sender) {
  if (!Sender) return;
  if (!SaveBeforeReplacing(Sender, "当前文件已经修改,要保存它吗？", "关闭")) return;
  delete ActiveDocument;
  ActiveDocument = nullptr;
  LaserOff();
  ActiveDocument = new CLayData;
  ActiveDocument->View = LayerView;
  NewPenEngine();
  SetCaption(kNewCaption + ActiveDocument->FileName);
  FitView();
  Panel(StatusPanelHint)->SetText("就绪");
  ResetHistory(*ActiveDocument);
  pboxLayer->Repaint();
}

bool TMainForm::AcceptDrawingExtension(const AnsiString& path) {
  if (LowerCase(ExtractFileExt(path)) == ".vq") return true;
  Application->MessageBox("加载出错，未知的格式或文件格式出错", "错误", MB_OK);
  return false;
}

void TMainForm::LoadDrawing(const AnsiString& path) {
  if (ActiveDocument->Load(path, kLoadApplyPens) != kFileOk) {
    Application->MessageBox("文件格式错误", "读文件错", MB_OK);
    mnuFileNewClick(this);
    Panel(StatusPanelHint)->SetText("新的标记文件(NoName)");
  } else {
    ActiveDocument->FileName = path;
    SetCaption(kOpenedCaption + path);
    Panel(StatusPanelHint)->SetText("标记文件(" + path);
    ReportUnbuiltObjects(*ActiveDocument);
  }
}

// The drawing on screen is replaced only once a file has been chosen: a cancelled dialog or
// a refused extension leaves it as it was, modified flag and undo ring included.
void TMainForm::mnuFileOpenClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  if (!SaveBeforeReplacing(Sender, "当前图形已被修改,保存它吗?", "保存")) return;
  OpenDialog->SetTitle("打开");
  OpenDialog->SetInitialDir(DataPath);
  OpenDialog->SetFilter("矢量图形文件(*.vq) |*.vq");
  OpenDialog->SetDefaultExt(".vq");
  OpenDialog->SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});
  if (!OpenDialog->Execute()) return;
  const AnsiString path = OpenDialog->FileName();
  DataPath = ExtractFilePath(path);
  if (!AcceptDrawingExtension(path)) return;
  // The user has answered for the old drawing; File New must not ask again.
  ResetHistory(*ActiveDocument);
  mnuFileNewClick(Sender);
  LoadDrawing(path);
  Screen->SetCursor(crDefault);
  RefreshSelBoxPx();
  ResetHistory(*ActiveDocument);
  DropObjectsWithoutCurves();
  pboxLayer->Repaint();
}

void TMainForm::mnuFileSaveClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  lastSaveOk_ = true;
  // An empty drawing nobody changed has nothing to save; one whose objects were deleted is
  // written empty, or its file would bring them back at the next open.
  if (ActiveDocument->ObjectCount == 0 && !ActiveDocument->IsModified()) return;
  if (ActiveDocument->FileName == "NoName") {
    mnuFileSaveAsClick(Sender);
    return;
  }
  lastSaveOk_ = ActiveDocument->Save("") == 0;
  if (!lastSaveOk_) {
    ReportSaveFailure(ActiveDocument->FileName);
    return;
  }
  ResetHistory(*ActiveDocument);
}

void TMainForm::mnuFileSaveAsClick(TObject* Sender) {
  if (!Sender || !ActiveDocument) return;
  lastSaveOk_ = false;
  SaveDialog->SetTitle("另存为");
  SaveDialog->SetInitialDir(DataPath);
  SaveDialog->SetFilter("矢量图形文件(*.vq)|*.vq");
  SaveDialog->SetDefaultExt(".vq");
  SaveDialog->SetOptions({ofOverwritePrompt, ofHideReadOnly, ofPathMustExist,
                          ofNoTestFileCreate, ofNoDereferenceLinks});
  if (!SaveDialog->Execute()) return;
  const AnsiString previous = ActiveDocument->FileName;
  ActiveDocument->FileName = SaveDialog->FileName();
  if (ActiveDocument->Save("") != 0) {
    ReportSaveFailure(ActiveDocument->FileName);
    ActiveDocument->FileName = previous;
    return;
  }
  lastSaveOk_ = true;
  ResetHistory(*ActiveDocument);
  SetCaption(kNewCaption + ActiveDocument->FileName);
}
