#include "marking/run_observer.h"

#include "marking/marking_run.h"
#include "marking/marking_ui.h"

void RunObserver::StartProgress(std::int32_t) {}
void RunObserver::AdvanceProgress(std::int32_t) {}
void RunObserver::PumpMessages() { marking_ui::ProcessPendingMessages(); }
bool RunObserver::StopRequested() const { return MarkingRun::StopAsked(); }
void RunObserver::ClearPreview() {}
void RunObserver::PreviewPoint(std::int32_t, std::int32_t, bool) {}

RunObserver& PlainRunObserver() {
  static auto* plain = new RunObserver();
  return *plain;
}
