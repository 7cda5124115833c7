// The undo ring: whole-document snapshots (the object section of a drawing file) in ten
// reused files "His\LayerHis0.tmp" .. "LayerHis9.tmp" under the program folder. A snapshot
// that was not written never counts as one, and one that cannot be read whole changes
// nothing, so undo and redo never leave a half-restored document.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "document/drawing_file.h"
#include "document/engine_hooks.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/messages.h"
#include "platform/vcl/vcl_system.h"
#include "platform/win/winpath.h"

namespace {

AnsiString SnapshotPath(std::int32_t number) {
  return ExePath + "His\\LayerHis" + std::to_string(number % 10) + ".tmp";
}

// Snapshots are scratch files: no flush to the disk, but a write that fails leaves no file
// behind that a later undo could take for a snapshot. The ring's old file is written over
// and cut to the new length rather than emptied first: emptying a large file costs more
// than writing it (its blocks freed, then found again, and a write-out forced at close),
// while pages it still has in the cache are written over in place.
bool WriteSnapshotFile(const AnsiString& path, const CLayData& document) {
  const std::string target = win::ResolvePath(path);
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  off_t length = 0;
  bool written = WriteObjectSection(document, [fd, &length](const char* bytes, std::size_t size) {
    length += static_cast<off_t>(size);
    return win::WriteAll(fd, std::string_view(bytes, size));
  });
  written = written && ::ftruncate(fd, length) == 0;
  if (::close(fd) == 0 && written) return true;
  ::unlink(target.c_str());
  return false;
}

}  // namespace

std::int32_t CLayData::WriteSnapshot(const AnsiString& path) const {
  return WriteSnapshotFile(path, *this) ? kFileOk : kFileFailed;
}

std::int32_t CLayData::ReadSnapshot(const AnsiString& path) {
  FileReader file(path);
  if (!file.IsOpen()) return kFileFailed;
  SectionRead read = ReadObjectSection(file.Reader(), SectionFlavour::Snapshot, kMaxObjects);
  if (read.result != kFileOk) return read.result;
  if (read.cut) return kSnapshotDamaged;
  ClearSelection();
  for (CObjectData* object = Head; object; object = object->Next) ReleaseObjectStepLists(*object);
  DestroyObjects();
  AdoptObjects(read.objects, false);
  UpdateBounds();
  return kFileOk;
}

// An edit whose snapshot could not be written still marks the document modified; the
// counters stay, and redo ends, since the states above belong to another branch now.
void CLayData::SaveHistory(std::uint8_t take) {
  if (take == 0) {
    HistoryPos = 0;
    HistoryTop = 0;
    Modified = 0;
    return;
  }
  Modified = 1;
  const AnsiString folder = ExePath + "His";
  const bool written = (DirectoryExists(folder) || CreateDir(folder)) &&
                       WriteSnapshot(SnapshotPath(HistoryTop + 1)) == kFileOk;
  if (!written) {
    HistoryTop = HistoryPos;
    // A read-only or full program folder: the edit goes on, but the user learns once that
    // it cannot be undone.
    if (!UndoUnavailableShown) ReportUndoUnavailable(folder);
    UndoUnavailableShown = true;
    return;
  }
  UndoUnavailableShown = false;
  HistoryTop = HistoryTop + 1;
  HistoryPos = HistoryTop;
}

bool CLayData::CanUndo() const {
  return HistoryTop > 0 && HistoryPos > 0 && HistoryTop - HistoryPos < 9;
}

bool CLayData::CanRedo() const { return HistoryTop >= 1 && HistoryTop != HistoryPos; }

// Without this state on file a redo back to it must fail rather than bring back the stale
// snapshot ten numbers older that the file may still hold.
void CLayData::SaveBeforeUndo() {
  if (HistoryPos != HistoryTop) return;
  const AnsiString path = SnapshotPath(HistoryPos + 1);
  if (WriteSnapshot(path) != kFileOk) ::unlink(win::ResolvePath(path).c_str());
}

void CLayData::Undo() {
  if (!CanUndo()) return;
  if (ReadSnapshot(SnapshotPath(HistoryPos)) != kFileOk) return;
  --HistoryPos;
}

void CLayData::Redo() {
  if (!CanRedo()) return;
  const std::int32_t next = HistoryPos + 1;
  if (next < HistoryTop) {
    if (ReadSnapshot(SnapshotPath(next + 1)) == kFileOk) HistoryPos = next;
  } else if (ReadSnapshot(SnapshotPath(HistoryTop + 1)) == kFileOk) {
    HistoryPos = HistoryTop;
  }
}

void RemoveUndoRingLeftovers() {
  for (std::int32_t n = 0; n < 10; ++n) ::unlink(win::ResolvePath(SnapshotPath(n)).c_str());
}
