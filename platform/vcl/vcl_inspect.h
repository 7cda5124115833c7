// What a control shows the operator, as the layer draws it: its caption with the room and
// font it is drawn in, whether it is a button with a picture, how many rows a list holds
// and shows and whether it scrolls. The form check reads forms through these.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class TControl;
class TForm;

namespace vcl {

struct CaptionView {
  QString text;  // as drawn: hot-key marks taken out
  QRect room;    // where it is drawn, in the control's client coordinates
  QFont font;
};
// False for a control that draws no caption of its own (or an empty one).
bool ViewCaption(const TControl* control, CaptionView& view);

// Push buttons and tool buttons.
bool IsButton(const TControl* control);
// A button that shows a picture (glyph or theme icon).
bool ShowsPicture(const TControl* control);

// A control made to hold others, drawn behind them (panel, group box, page, scroll box).
bool IsContainer(const TControl* control);
// A container whose child may be larger than it and moved about inside (the canvas box).
bool ShowsPartOfChildren(const TControl* control);

// A control the operator works from the keyboard once it has the focus: buttons, boxes,
// fields that can be typed in, lists, grids, sliders, up-downs and page controls.
bool TakesKeys(const TControl* control);
// The control of form's window that has the keyboard focus (the form itself when none of
// its controls has it), or null when the focus is in no control of the layer.
TControl* FocusedControl(const TForm* form);

struct ListView {
  int rows = 0;   // rows it holds
  int shown = 0;  // whole rows it shows at once
  bool scrolls = false;
};
// False for a control that is no list (list box, memo, combo list, grid).
bool ViewList(const TControl* control, ListView& view);

}  // namespace vcl
