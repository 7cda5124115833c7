// Cut, copy, paste and rotate on the document alone (see selection_commands.h for how the
// editing commands are split). The clipboard is the main window's list of the copied
// objects' indexes with a copy of each object beside it: a paste inserts those copies, so it
// pastes what was copied whatever undo, redo, deletion, Open or New did since.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/geometry.h"

class CLayData;
class CObjectData;

// The main window's clipboard members.
struct ObjectClipboard {
  int& count;
  std::vector<int>& indexes;
  std::vector<std::shared_ptr<const CObjectData>>& held;
};

// Replaces the clipboard with the selection's indexes and copies of its objects, in
// selection order. False, the clipboard unchanged, when nothing is selected; a refused
// allocation leaves the clipboard empty.
bool CopySelection(const CLayData& doc, ObjectClipboard clip);

// Takes an undo snapshot and appends a copy of each held object, selecting the copies in
// clipboard order; then the selection box. The number pasted; -1, with no snapshot, for an
// empty clipboard. The selection must be empty.
int PasteClipboard(CLayData& doc, ObjectClipboard clip);

// The offset (whole micrometres) that puts the selection's top-left corner on target, but
// its right and bottom edges no further than the field's.
DPOINT PasteOffset(const CLayData& doc, DPOINT target);

// Takes an undo snapshot and turns the selected objects by degrees (clockwise on the canvas)
// about the centre of their common box in whole micrometres; each records that centre and
// adds the angle to its own. Then the selection box and the document's box. False, with no
// snapshot, when nothing is selected.
bool RotateSelection(CLayData& doc, double degrees);
