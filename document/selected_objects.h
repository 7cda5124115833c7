// Moving and scaling the document's selection, on the document alone: the canvas tools and
// the editing commands share them. Neither takes an undo snapshot; the transforms allocate
// nothing, so a selection is never left half moved.
#pragma once

#include <vector>

class CLayData;
class CObjectData;

// The selected objects in selection order (entries that name no object left out).
std::vector<CObjectData*> SelectedObjects(const CLayData& doc);

// Moves every selected object by (dx, dy) micrometres in selection order and shifts the
// selection box with them; then the document's box. Nothing selected: nothing moves.
void MoveSelectedObjects(CLayData& doc, double dx, double dy);
// Scales every selected object about the anchor (micrometres), each point p becoming
// anchor + factor × (p − anchor) per axis; then the selection box and the document's box.
void ScaleSelectedObjects(CLayData& doc, double anchorX, double anchorY, double factorX,
                          double factorY);
