// The class-library stand-in: everything the system's code uses of it, in one include.
// Conventions: a property X of a component, list or file is a getter X() and a setter
// SetX(v); pens, brushes, fonts, points and rectangles have public fields; sub-objects are
// public pointers (Canvas, Pen, Brush, Font); handlers are std::function members OnXxx
// taking TObject* Sender; texts are GBK AnsiStrings, converted to Qt only inside the layer.
#pragma once

#include "platform/vcl/vcl_system.h"
#include "platform/vcl/vcl_classes.h"
#include "platform/vcl/vcl_graphics.h"
#include "platform/vcl/vcl_ui_hook.h"
#include "platform/vcl/vcl_run_gate.h"
#include "platform/vcl/vcl_controls.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "platform/vcl/vcl_extctrls.h"
#include "platform/vcl/vcl_dialogs.h"
#include "platform/vcl/vcl_filectrl.h"
#include "platform/vcl/vcl_image.h"
#include "platform/vcl/vcl_comctrls.h"
