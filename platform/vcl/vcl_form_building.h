// Building forms' controls in code: each control named, placed on its parent
// and owned by the form.
#pragma once

#include <algorithm>

#include "platform/vcl/vcl.h"

namespace forms {

template <typename T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
        int height) {
  auto* control = new T(owner);
  control->SetName(name);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// A control with a caption (label, button, check box, group box).
template <typename T>
T* MakeCaptioned(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                 int left, int top, int width, int height) {
  T* control = Make<T>(owner, parent, name, left, top, width, height);
  control->SetCaption(caption);
  return control;
}

inline TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name,
                         const char* caption, int left, int top, int width = 110) {
  return MakeCaptioned<TLabel>(owner, parent, name, caption, left, top, width, 16);
}

// Centres the form on the screen.
inline void CentreOnScreen(TForm& form) {
  form.SetBounds(std::max((Screen->Width() - form.Width()) / 2, 0),
                 std::max((Screen->Height() - form.Height()) / 2, 0), form.Width(), form.Height());
}

}  // namespace forms
