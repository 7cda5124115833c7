/*
 * Makes the base observer's progress and preview calls do nothing, so only message pumping reaches
 * the window; PlainRunObserver returns one shared instance.
 */
#include "marking/run_observer.h"

#include "marking/marking_ui.h"
#include "marking/run_state.h"

void RunObserver::StartProgress(std::int32_t) {}
void RunObserver::AdvanceProgress(std::int32_t) {}
void RunObserver::PumpMessages() { marking_ui::ProcessPendingMessages(); }
void RunObserver::ClearPreview() {}
void RunObserver::PreviewPoint(std::int32_t, std::int32_t, bool) {}

RunObserver& PlainRunObserver() {
  static auto* plain = new RunObserver();
  return *plain;
}
