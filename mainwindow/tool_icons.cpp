// The tool buttons' pictures: freedesktop standard icon names for the commands that have
// a fitting one. The hint stays the tooltip; a button whose icon the theme lacks keeps its
// caption. The mark, preview, stop and loop buttons are named by their captions alone.
#include "mainwindow/main_form.h"

namespace {

struct ToolIcon {
  const char* button;
  const char* icon;
};

const ToolIcon kToolIcons[] = {
    {"SpBnNew", "document-new"},
    {"spbnOpenFile", "document-open"},
    {"spbnSaveFile", "document-save"},
    {"spbnFullGraph", "zoom-fit-best"},
    {"spbnToolZoomIn", "zoom-in"},
    {"spbnToolZoomOut", "zoom-out"},
    {"spbnRefresh", "view-refresh"},
    {"spbnUndo", "edit-undo"},
    {"spbnRedo", "edit-redo"},
    {"spbnEdit", "insert-object"},
    {"spbnInfo", "help-about"},
};

}  // namespace

void TMainForm::ApplyToolIcons() {
  for (const ToolIcon& t : kToolIcons) {
    TSpeedButton* button = Button(t.button);
    if (!button || button->HasIcon()) continue;
    if (button->SetIconName(t.icon)) button->SetCaption("");
  }
}
