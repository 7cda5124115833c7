// The message boxes of the document model, shown through the class library's UI hook.
#pragma once

#include <cstdint>

#include "platform/win/wintypes.h"

class CLayData;

// Every command that adds objects asks this before it changes anything: true when the
// document takes added objects once removed of its own have gone; otherwise false, after
// the box of the array command ("Warning": the list is full).
bool AdmitObjects(const CLayData& doc, std::int64_t added, std::int64_t removed = 0);
// A message box of the document model through the UI hook; the answer (ID*).
int AskUser(const AnsiString& caption, const AnsiString& text, UINT flags);
// "自动增量已经超越了定义的长度范围,要继续码?" titled "警告", question icon, OK.
void ShowSerialOverflowWarning();
// The readers' box when the points of a curve cannot be allocated ("Serious Error", OK).
void ReportPointAllocationFailure();
// "没有相对应txt文件，或空文件" and "文件读完", titled "错误": a text-file item that cannot be read.
void ReportTextFileMissing();
void ReportTextFileEnded();
// "无法写入撤销记录 <folder>，撤销不可用。" titled "撤销": snapshots cannot be written.
void ReportUndoUnavailable(const AnsiString& folder);
