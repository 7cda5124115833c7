/*
 * Routes the main window's private messages. A hardware notification either runs the test mark or
 * colours the eight status lamps from its status value, and a serial-character message only shows
 * the prompt again. AttachSerialControl builds any lamps not yet on pHardwareInfo, hooks the memo,
 * attaches the data-item and trimming tabs, and installs both message hooks. StartRequestListener
 * opens a local socket that forwards those two message kinds to the window handle; at most one
 * listener is held at a time.
 */
#include "markcontrol/serial_control.h"

#include <cstdio>
#include <memory>

#include "platform/vcl/vcl_form_building.h"
#include "mainwindow/main_form.h"
#include "markcontrol/data_items_tab.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/trimming_tab.h"
#include "marking/window_messages.h"
#include "platform/win/winsocket.h"

namespace {

struct Lamp {
  const char* name;
  const char* label;
};
// The index in this table is the status bit; name is the component name StatusLamp looks up, and
// label is the caption shown.
constexpr Lamp kLamps[8] = {{"stPump", "水泵"},        {"stScanner", "振镜"},
                            {"stPower", "激光电源"},   {"stQDriver", "声光驱动"},
                            {"stReserve1", "预留1"}, {"stReserve2", "预留2"},
                            {"stReserve3", "预留3"}, {"stReserve4", "预留4"}};

// The slot is allocated once and never deleted, so it stays usable even during static destruction.
std::unique_ptr<win::MessageListener>& Listener() {
  static auto* listener = new std::unique_ptr<win::MessageListener>();
  return *listener;
}

void OnMarkRequest(TMainForm& form, TMessage& message) {
  if (message.WParam == kNotifyMarkRequest) {
    mnuMarkTestClick(form, &form);
  } else if (message.WParam == kNotifyInputStatus) {
    // A set bit paints its lamp red and a clear bit paints it lime. For example, LParam 5 makes
    // stPump and stPower red and the other six lime.
    for (int bit = 0; bit < 8; ++bit)
      if (TStaticText* lamp = StatusLamp(form, bit))
        lamp->SetColor(message.LParam & (1 << bit) ? clRed : clLime);
    char text[32];
    // The whole LParam is printed in decimal, not only its low byte.
    std::snprintf(text, sizeof text, "当前值%lld", static_cast<long long>(message.LParam));
    form.PromptText = text;
  }
  // This runs for every WParam, so an unknown notification still shows the current PromptText.
  form.stPrompt->SetCaption(form.PromptText);
}

}  // namespace

TStaticText* StatusLamp(TMainForm& form, int bit) {
  // Keeps the kLamps index in range.
  if (bit < 0 || bit > 7) return nullptr;
  return dynamic_cast<TStaticText*>(form.FindComponent(kLamps[bit].name));
}

void AttachSerialControl(TMainForm& form) {
  for (int bit = 0; bit < 8; ++bit) {
    if (StatusLamp(form, bit)) continue;
    // Four lamps per row, 62 px apart, with rows 22 px apart. Bit 5, for example, gets left 4 +
    // 1*62 = 66 and top 4 + 1*22 = 26.
    auto* lamp = forms::MakeCaptioned<TStaticText>(&form, form.pHardwareInfo, kLamps[bit].name,
                                                    kLamps[bit].label, 4 + (bit % 4) * 62,
                                                    4 + (bit / 4) * 22, 60, 18);
    lamp->SetColor(clLime);
  }
  // The hooks capture the form by reference, so the form must outlive them.
  form.MemoInfo->OnDblClick = [&form](TObject* s) { MemoInfoDblClick(form, s); };
  AttachDataItemTab(form);
  AttachTrimmingTab(form);
  form.OnHardwareNotify = [&form](TMessage& m) { OnMarkRequest(form, m); };
  // The byte itself is used by nothing; the prompt is shown again.
  form.OnSerialChar = [&form](TMessage&) { form.stPrompt->SetCaption(form.PromptText); };
}

void MemoInfoDblClick(TMainForm& form, TObject*) { form.MemoInfo->SetText(""); }

bool StartRequestListener(TMainForm& form, std::string* error) {
  return StartRequestListener(form, win::MessageSocketPath(), error);
}

bool StartRequestListener(TMainForm& form, const std::string& path, std::string* error) {
  // Stopping first means a failed start leaves no listener running.
  StopRequestListener();
  auto listener = std::make_unique<win::MessageListener>();
  if (!listener->Start(form.Handle(), {WM_HARDWARE_NOTIFY, WM_SERIAL_CHAR}, path)) {
    if (error) *error = listener->LastErrorText();
    return false;
  }
  // The listener is stored only after Start succeeds; on failure the local one is destroyed here.
  Listener() = std::move(listener);
  return true;
}

void StopRequestListener() {
  // Stop is called before the listener is released.
  if (Listener()) Listener()->Stop();
  Listener().reset();
}
