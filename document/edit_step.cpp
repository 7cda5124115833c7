#include "document/edit_step.h"

#include <algorithm>
#include <exception>

#include "document/lay_data.h"

namespace {

RingObserver observer = nullptr;
// The innermost open step; steps are scoped, so they close in the reverse order.
CEditStep* openStep = nullptr;

// The window learns of the change; a failure of its own must not end the command.
void TellObserver(CLayData& doc, RingChange change) {
  if (!observer) return;
  try {
    observer(doc, change);
  } catch (...) {
  }
}

}  // namespace

void SetRingObserver(RingObserver o) { observer = o; }

void ResetHistory(CLayData& doc) {
  doc.SaveHistory(0);
  TellObserver(doc, RingChange::Restarted);
}

void UndoStep(CLayData& doc) {
  doc.SaveBeforeUndo();
  doc.Undo();
  TellObserver(doc, RingChange::Moved);
}

void RedoStep(CLayData& doc) {
  doc.Redo();
  TellObserver(doc, RingChange::Moved);
}

CEditStep::CEditStep(CLayData& doc)
    : doc_(doc), enclosing_(openStep), outer_(nullptr), exceptions_(std::uncaught_exceptions()) {
  for (CEditStep* s = enclosing_; s; s = s->enclosing_)
    if (&s->doc_ == &doc_) outer_ = s;
  openStep = this;
}

CEditStep::~CEditStep() {
  openStep = enclosing_;
  if (outer_ || !taken_) return;
  const bool failed = std::uncaught_exceptions() > exceptions_;
  TellObserver(doc_, failed && written_ && RollBack() ? RingChange::StepRolledBack : RingChange::StepTaken);
}

bool CEditStep::Taken() const { return (outer_ ? *outer_ : *this).taken_; }

void CEditStep::Take() {
  CEditStep& owner = Owner();
  if (owner.taken_) return;
  owner.taken_ = true;
  owner.pos_ = doc_.HistoryPos;
  owner.modified_ = doc_.Modified;
  owner.unavailableShown_ = doc_.UndoUnavailableShown;
  const std::size_t selected = std::min(static_cast<std::size_t>(std::max(doc_.SelectedCount, 0)),
                                        doc_.SelectedIndexes.size());
  owner.selection_.assign(doc_.SelectedIndexes.begin(), doc_.SelectedIndexes.begin() + selected);
  const std::int32_t top = doc_.HistoryTop;
  doc_.SaveHistory(1);
  owner.written_ = doc_.HistoryTop == top + 1;
}

// The snapshot is read back as an undo would; then the step is dropped from the ring. Where
// redo was possible, the snapshot has taken the file of the last redo state, so redo ends,
// as it does after any edit. A snapshot that cannot be read leaves the step on the ring, to
// be undone by hand.
bool CEditStep::RollBack() {
  try {
    const std::int32_t written = doc_.HistoryPos;
    doc_.Undo();
    if (doc_.HistoryPos != written - 1) return false;
    doc_.HistoryPos = pos_;
    doc_.HistoryTop = pos_;
    doc_.Modified = modified_;
    doc_.UndoUnavailableShown = unavailableShown_;
    for (std::int32_t index : selection_) doc_.ToggleSelect(index);
    doc_.SelectionBounds();
    return true;
  } catch (...) {
    return false;
  }
}
