// The exports of the simulated hardware libraries as a test calls them: opened from the
// program folder by path, like the system opens them.
#pragma once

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

}  // namespace testsupport
