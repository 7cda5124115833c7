/*
 * Builds message-box requests for the UI hook, and wraps the document model's warnings and error
 * reports around them. Every report discards the user's answer.
 */
#include "document/messages.h"

#include "document/alloc_failure.h"
#include "document/lay_data.h"
#include "platform/vcl/vcl_ui_hook.h"

// Returns whatever ShowUi returns for the request.
int AskUser(const AnsiString& caption, const AnsiString& text, UINT flags) {
  vcl::UiRequest request;
  request.kind = vcl::UiKind::MessageBox;
  request.caption = caption;
  request.text = text;
  request.flags = flags;
  return vcl::ShowUi(request);
}

namespace {

// The same box with the answer dropped.
void Ask(const AnsiString& caption, const AnsiString& text, UINT flags) { AskUser(caption, text, flags); }

}  // namespace

// With 65530 objects, adding 10 and removing 4 leaves 65536, over kMaxObjects: the box is shown
// and false is returned.
bool AdmitObjects(const CLayData& doc, std::int64_t added, std::int64_t removed) {
  if (doc.HasRoomFor(added, removed)) return true;
  Ask("Warning", "阵列的对象数超出了图形对象的上限，请减少行数或列数！", MB_OK);
  return false;
}

void ShowSerialOverflowWarning() {
  Ask("警告", "自动增量已经超越了定义的长度范围,要继续码?", MB_OK | MB_ICONQUESTION);
}

void ReportAllocationFailure() {
  Ask("Serious Error", "Memory alloc Error! It is dangerous if you continue! Exit this program?",
      MB_YESNO);
}

void ReportAlignmentAllocationFailure() {
  Ask("Memory Error", "The memory alloc error, the routine is aboarted", MB_YESNO);
}

void ReportPointAllocationFailure() {
  Ask("Serious Error", "Memory alloc Error! It is dangerous if you continue! Exit this program?",
      MB_OK);
}

void ReportTextFileMissing() { Ask("错误", "没有相对应txt文件，或空文件", MB_OK); }

void ReportTextFileEnded() { Ask("错误", "文件读完", MB_OK); }

void ReportUndoUnavailable(const AnsiString& folder) {
  Ask("撤销", "无法写入撤销记录 " + folder + "，撤销不可用。", MB_OK | MB_ICONEXCLAMATION);
}
