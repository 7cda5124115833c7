// Explode, combine, weld, close and nearest order on the document alone (see
// selection_commands.h for how the editing commands are split). Each changing command takes
// one undo snapshot before it changes anything.
#pragma once

#include <cstdint>
#include <vector>

class CLayData;
class CObjectData;

// The one selected object becomes one new vector object per curve, appended in curve order
// with its pen and fill mode, none selected; then the object is deleted. False, with no
// snapshot, unless exactly one existing object of at least one curve is selected or when the
// new objects would pass the document's object limit.
bool ExplodeSelected(CLayData& doc);

// The selected objects become one new vector object at the end of the document holding
// their curves in selection order, with the last selected one's pen and fill mode; the
// selection ends empty. The new object's index; -1, with no snapshot, for fewer than two
// selected or for an entry that names no object (nothing is half combined). It never needs
// room beyond the list's limit: the new object is appended after the parts have gone.
std::int32_t CombineSelected(CLayData& doc, bool snapshot = true);
// Combine's work without the snapshot: parts (objects of the list, or built outside it, whose
// curves come first) become one new vector object appended once the listed parts have gone.
std::int32_t CombineObjects(CLayData& doc, const std::vector<CObjectData*>& parts);

// Weld (joins curves whose ends meet) or close (closes every open curve) the selected
// objects in selection order, stopping at an entry that names no object. False, with no
// snapshot, when nothing is selected.
bool WeldSelected(CLayData& doc);
bool CloseSelected(CLayData& doc);

// Every object's curves and then the objects in nearest order, end point to start point.
// False, with no snapshot, for a document of no object.
bool OptimiseOrder(CLayData& doc);

// The display colour of a pen (0 to 6; other pens take pen 0's).
std::int32_t PenDisplayColour(std::int32_t pen);
