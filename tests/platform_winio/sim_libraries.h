// The exports of the simulated hardware libraries as a test calls them: opened from the
// program folder by path, like the system opens them.
#pragma once

#include <string>
#include <vector>

#include "platform/pcidask/pcidask_api.h"
#include "platform/winio/winio_api.h"

namespace testsupport {

struct SimPorts {
  winio::InitWinIoFn init;
  winio::FreeWinIoFn free;
  winio::CheckIoFn check;
  winio::OutPortFn out;
  winio::InPortFn in;
  winio::OutPortFn out98;
  winio::InPortFn in98;
};

struct SimCard {
  pcidask::RegisterCardFn registerCard;
  pcidask::ReleaseCardFn releaseCard;
  pcidask::AoWriteChannelFn writeAnalog;
  pcidask::DoWritePortFn writePort;
  pcidask::DoWriteLineFn writeLine;
  pcidask::DoReadLineFn readLine;
  pcidask::DoReadPortFn readPort;
  pcidask::DiReadPortFn readInput;
};

const SimPorts& Ports();
const SimCard& Card();

// Both libraries loaded once more, as instances of their own: copies (not links) in a
// folder below the program folder, so the loader cannot take them for the shared ones.
// Whatever a library reads when it is loaded (the hardware log's name) is read afresh.
// Unloaded, which flushes the log, when this goes.
class OwnLibraries {
 public:
  OwnLibraries();
  ~OwnLibraries();
  OwnLibraries(const OwnLibraries&) = delete;
  OwnLibraries& operator=(const OwnLibraries&) = delete;

  const SimPorts& ports() const { return ports_; }
  const SimCard& card() const { return card_; }
  std::vector<SimWinIoEntry> PortRecord() const;
  std::vector<SimPciEntry> CardRecord() const;
  std::size_t PortRecordCount() const;
  std::size_t PortRecordDropped() const;
  // Off when the libraries are loaded.
  void SetRecording(bool on) const;

 private:
  void* portLibrary_ = nullptr;
  void* cardLibrary_ = nullptr;
  SimPorts ports_{};
  SimCard card_{};
};

}  // namespace testsupport
