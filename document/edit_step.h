// One editing command's undo step: the snapshot of the document taken where the command
// first really changes it, and the window told once, when the command ends, so its undo
// buttons follow. A command that returns before taking the snapshot leaves no step; one
// that an exception ends after taking it is undone: the document comes back from the
// snapshot with its selection, and the ring's counters and modified flag are as before
// (only a redo that was still possible ends). A snapshot that could not be written brings
// nothing back: the change stays, as one that cannot be undone.
#pragma once

#include <cstdint>
#include <vector>

class CLayData;

// What changed in the undo ring, for the window that shows it.
enum class RingChange {
  // An edit step ended with its snapshot on the ring.
  StepTaken,
  // An exception ended the step: the document was brought back from its snapshot.
  StepRolledBack,
  // The ring was started afresh (a new, opened or saved drawing).
  Restarted,
  // Undo or redo moved the drawing along the ring.
  Moved,
};

// The window's side, called after every change of the ring above; null tells no one.
using RingObserver = void (*)(CLayData& doc, RingChange change);
void SetRingObserver(RingObserver observer);

// Nothing to undo or redo and the drawing unmodified: after File New, Open and Save.
void ResetHistory(CLayData& doc);
// The Undo and Redo commands: one step back (the drawing as it is kept first, for the redo)
// or forward.
void UndoStep(CLayData& doc);
void RedoStep(CLayData& doc);

// A scoped step: open it where the command starts, call Take() just before the first
// change (after every check that can still return), let it end with the command. A step
// opened while another is open on the same document joins that one: one snapshot, and the
// outer one ends the step. Steps live on the window thread, inside the life of their
// document.
class CEditStep {
 public:
  explicit CEditStep(CLayData& doc);
  ~CEditStep();
  CEditStep(const CEditStep&) = delete;
  CEditStep& operator=(const CEditStep&) = delete;

  // The snapshot of the document as it is now; the second and later calls of a step do
  // nothing.
  void Take();
  bool Taken() const;

 private:
  CEditStep& Owner() { return outer_ ? *outer_ : *this; }
  bool RollBack();

  CLayData& doc_;
  CEditStep* enclosing_;
  // The outermost step open on the same document; null when this is it.
  CEditStep* outer_;
  int exceptions_;
  bool taken_ = false;
  // Whether the snapshot reached the ring; one that could not be written restores nothing.
  bool written_ = false;
  // The ring and selection as the snapshot found them.
  std::int32_t pos_ = 0;
  std::uint8_t modified_ = 0;
  bool unavailableShown_ = false;
  std::vector<std::int32_t> selection_;
};
