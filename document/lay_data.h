// The document: the singly linked list of graphic objects (with a table of them by index,
// kept in step with every change of the list, and an index of their boxes), the selection (indexes in the
// order selected, and its box), the box of all objects, the pen words of drawing files,
// the undo-ring counters and the canvas it paints on. One document at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/object_data.h"
#include "document/selection_order.h"

class DocumentView;

// The list, its indexes and the count stored in files are 16-bit.
inline constexpr std::int32_t kMaxObjects = 65535;

// Results of the drawing-file and undo-snapshot reads and writes (Save, Load, LoadOldVersion,
// WriteSnapshot, ReadSnapshot); the values are the system's own.
inline constexpr std::int32_t kFileOk = 0;
// Not opened or not read; for a write, not written.
inline constexpr std::int32_t kFileFailed = -1;
// The points of a curve could not be allocated.
inline constexpr std::int32_t kFileNoMemory = -2;
// Load and LoadOldVersion: a header of none of the three versions, or one cut short.
inline constexpr std::int32_t kFileUnknownHeader = 1;
// ReadSnapshot: the snapshot ends inside an object (a write that did not finish); the
// document is left as it was.
inline constexpr std::int32_t kSnapshotDamaged = -3;

// Load's mode: a negative one applies the file's pen block to the current pen set; the
// program always passes this one.
inline constexpr std::int32_t kLoadApplyPens = -6;

class CLayData {
 public:
  // The table holds room for a full list, so appending to it never reallocates or fails.
  CLayData() { objects_.reserve(kMaxObjects); }
  CLayData(const CLayData&) = delete;
  CLayData& operator=(const CLayData&) = delete;
  ~CLayData();

  std::uint8_t IsModified() const { return Modified; }

  // Objects.
  std::int32_t AddObject(std::int32_t code, std::int32_t count, std::uint8_t penWidth,
                         const double* points);
  std::int32_t AddObjectCopy(const CObjectData& source);
  // Appends the object itself as AddObjectCopy would append a copy of it (an import's read
  // object, too large to copy): its index, or -1 (the object is then freed) when full.
  std::int32_t AddObjectAsCopy(std::unique_ptr<CObjectData> object);
  // Appends an object built outside the list, as AddObject appends an empty one that then
  // gets its curves: its index, or -1 (the object is then freed) when full.
  std::int32_t AddObject(std::unique_ptr<CObjectData> object);
  // Whether the list takes added objects once removed of its own have gone: the count the
  // command leaves, not the one before it.
  bool HasRoomFor(std::int64_t added, std::int64_t removed = 0) const {
    return ObjectCount - removed + added <= kMaxObjects;
  }
  CObjectData* ObjectAt(std::int32_t index) const;
  std::int32_t DeleteObject(std::int32_t index);
  // Deletes the objects at the given indexes (each once; indexes outside the list are
  // passed over) in one pass. The number deleted.
  std::int32_t DeleteObjects(const std::vector<std::int32_t>& indexes);
  std::int32_t UpdateBounds();
  std::int32_t MarkableBounds(DBOX& box) const;
  std::int32_t OrderNearest();
  // Puts the objects in the order of the given present indexes (each index once); the
  // selection keeps naming the same objects. False, nothing changed, for anything else.
  bool ReorderObjects(const std::vector<std::int32_t>& order);

  // Alignment of the selection to its first entry, kept inside the field.
  bool AlignHorLeft();
  bool AlignHorCenter();
  bool AlignHorRight();
  bool AlignVerTop();
  bool AlignVerCenter();
  bool AlignVerBottom();

  std::int32_t PaintAll();

  // Selection (canvas pixels become micrometres through ViewScale).
  std::int32_t ToggleSelect(std::int32_t index);
  void ClearSelection();
  void SelectionBounds();
  std::int32_t SelectInRect(std::int32_t px0, std::int32_t py0, std::int32_t px1,
                            std::int32_t py1);
  // indexes needs room for ObjectCount entries.
  std::int32_t HitTest(std::int32_t px, std::int32_t py, std::uint16_t* indexes) const;
  std::int32_t HitTest(std::int32_t px, std::int32_t py, std::vector<std::uint16_t>& indexes) const;

  // Drawing files (current version written; all three versions read).
  std::int32_t Save(const AnsiString& fileName);
  std::int32_t Load(const AnsiString& fileName, std::int32_t mode);
  std::int32_t LoadOldVersion(const AnsiString& fileName, std::int32_t mode);

  // Undo ring of snapshot files in the "His" folder.
  void SaveHistory(std::uint8_t take);
  bool CanUndo() const;
  bool CanRedo() const;
  void SaveBeforeUndo();
  void Undo();
  void Redo();
  std::int32_t WriteSnapshot(const AnsiString& path) const;
  std::int32_t ReadSnapshot(const AnsiString& path);

  // Serial, text-file and date objects made ready for the next piece.
  std::int32_t RefreshVariableObjects();

  std::uint8_t Modified = 0;
  std::int32_t HistoryPos = 0;
  std::int32_t HistoryTop = 0;
  // Set once the user has been told that snapshots cannot be written; cleared by the next
  // snapshot that is.
  bool UndoUnavailableShown = false;
  std::uint16_t PenBlock[15] = {};
  std::int32_t ObjectCount = 0;
  std::int32_t SelectedCount = 0;
  // Indexes of the selected objects in selection order; empty when nothing is selected.
  SelectionOrder SelectedIndexes;
  DBOX SelectionBox = kSelectionEmptyBox;
  DBOX Bounds = kSelectionEmptyBox;
  // The window showing the document, filled by the window side; null: not shown.
  DocumentView* View = nullptr;
  AnsiString FileName = "NoName";
  CObjectData* Head = nullptr;
  CObjectData* Tail = nullptr;

 private:
  void Append(CObjectData* object);
  void DestroyObjects();
  // Appends objects read from a file or snapshot (taking them over), selected or not.
  void AdoptObjects(std::vector<std::unique_ptr<CObjectData>>& objects, bool select);
  const std::vector<CObjectData*>& ObjectTable() const { return objects_; }
  // Links the table's objects in its order and numbers them by position.
  void Relink();
  void SelectionBoundsFrom(const std::vector<CObjectData*>& table);
  std::vector<CObjectData*> SelectedObjects() const;
  template <typename Reference, typename Adjust, typename Delta>
  bool AlignSelection(Reference reference, Adjust adjust, Delta delta, bool horizontal);
  // The objects' boxes by index, for hit tests and rubber bands; rebuilt after the list or
  // any object's box changed.
  const std::vector<DBOX>& BoxIndex() const;

  // Scratch of SelectInRect (whether each position is in the array), kept to spare an
  // allocation per rubber band.
  std::vector<std::uint8_t> inSelection_;
  // The objects of the list by index.
  std::vector<CObjectData*> objects_;
  mutable std::vector<DBOX> boxes_;
  mutable std::uint64_t boxesAt_ = 0;
  mutable bool boxesValid_ = false;
};

// Clears the selected flag of every selected object, then the selection.
void DeselectObjects(CLayData& doc);

// Removes the undo ring's files a former run left: a new document never reads them, and one
// torn by a kill during its write would otherwise stay for good. Called at start-up.
void RemoveUndoRingLeftovers();

// The one document, null until the main window's first File New.
extern CLayData* ActiveDocument;
