// Lining up the selection and centring it in the marking field, on the document alone: the
// main window's align and auto-centre commands and the import commands share them.
#pragma once

class CLayData;

enum class CentreAxes { Both, XOnly, YOnly };

// The move, in whole canvas pixels, that brings the centre of the selection box onto the
// field's centre; the centre is thus reached to within one pixel.
struct PixelMove {
  int dx = 0;
  int dy = 0;
};
PixelMove CentringMove(const CLayData& doc);

// Moves the selection by CentringMove (on the axes asked for) at ViewScale micrometres per
// pixel, with its selection box, then the document's box. No undo snapshot. False, with
// nothing moved, when nothing is selected.
bool CenterSelection(CLayData& doc, CentreAxes axes = CentreAxes::Both);
