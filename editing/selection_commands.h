// The selection commands on the document alone: select all, delete, choosing objects from a
// list, and what the canvas context menu offers. They know no window, so they run and are
// tested on a bare document. Every editing command is split this way: its logic here, on
// the document and its selection, asking for input through a function that returns the
// answer (nothing when cancelled) and changes nothing itself; the main window's handler
// (selection_handlers.cpp) checks its sender, calls the logic and shows the result.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/win/wintypes.h"

class CLayData;

// Selects every object in list order, hidden ones too, after deselecting; then takes the
// selection box. No undo snapshot.
void SelectAllObjects(CLayData& doc);

// Takes an undo snapshot and deletes the selected objects, clearing every ArrayFlag first
// when a selected object has one; the selection ends empty. False, with no snapshot, when
// nothing is selected.
bool DeleteSelectedObjects(CLayData& doc);

// Shows the lines and returns the numbers of those chosen, or nothing when cancelled.
using ChooseLines =
    std::function<std::optional<std::vector<int>>(const std::vector<AnsiString>& lines)>;
// Offers the selected objects in selection order, deselecting them while the list is open,
// or every object when none is selected, one line "对象 <index + 1>" each; selects the
// chosen ones in list order and takes the selection box. False when cancelled: a selection
// cleared for the list stays cleared. No undo snapshot.
bool ChooseObjects(CLayData& doc, const ChooseLines& choose);

// What the canvas context menu offers for the document's selection.
struct GraphPopupState {
  bool order;      // mlJHSX enabled: more than one object
  bool selection;  // popCopy, popSizePos, popRotate, popDelete enabled; ClearFillSeg shown
  bool edit;       // pmnuEdit shown and spbnEdit enabled: the first selected is no vector
  bool single;     // FillBlocks and RectCopy shown: exactly one selected
  bool explode;    // DeRect shown: exactly one selected, of more than one curve
  bool combine;    // UnionRect shown: more than one selected
  bool choose;     // ChooseGphy shown: any object
  bool array;      // pmnuArray shown: every selected object has its ArrayFlag
};
GraphPopupState GraphPopupStateOf(const CLayData& doc);
