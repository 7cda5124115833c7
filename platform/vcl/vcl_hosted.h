// Helpers of the controls that host a Qt widget or paint their own face. Layer-internal.
#pragma once

#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include "platform/vcl/vcl_stdctrls.h"

namespace vcl {

// Makes inner fill its control's widget and hands its key presses to the form first (menu
// shortcuts) and its mouse moves to the control (hints, OnMouseMove).
// keyHook, when set, sees each key press the form did not take (true: consumed).
void HostWidget(TControl* control, QWidget* inner, std::function<bool(QKeyEvent*)> keyHook = {});
// The key and mouse forwarding of HostWidget for one more widget inside the control.
void WatchWidget(TControl* control, QWidget* widget, std::function<bool(QKeyEvent*)> keyHook = {});
// A font as Qt draws it.
QFont ToQFont(const TFont& font);
// Makes inner draw its text in font, or only in its colour when colourOnly. Code changes a
// control's font fields at any time, so they are read each time painted (inner itself or
// the widget inside it that draws the text) is about to paint. With background given, the
// field's base follows that control's colour as well.
void FollowFont(QWidget* inner, QWidget* painted, const TFont* font, bool colourOnly,
                const TControl* background = nullptr);
// One line of text in r, vertically centred, aligned as asked.
void DrawCaption(QPainter& painter, const QRect& r, const AnsiString& text, const TFont& font,
                 TAlignment alignment, bool enabled = true);
// Space (with no Ctrl or Alt) runs press, the key of whatever presses; true when it did.
bool PressOnSpace(WORD key, TShiftState shift, const std::function<void()>& press);
// The dotted frame a control that has the keyboard focus draws inside r.
void DrawFocusFrame(QPainter& painter, const QRect& r);
// The font a control draws in when it has none of its own.
const TFont& DefaultFont();

}  // namespace vcl
