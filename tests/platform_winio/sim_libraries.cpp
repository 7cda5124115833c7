#include "tests/platform_winio/sim_libraries.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "tests/support/program_folder.h"

namespace testsupport {
namespace {

void* Open(const char* file) {
  const std::string path = ProgramFolder() + file;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(dlerror());
  return handle;
}

template <class Fn>
Fn Bind(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (!symbol) throw std::runtime_error(std::string("missing export ") + name);
  return reinterpret_cast<Fn>(symbol);
}

SimPorts LoadPorts() {
  void* lib = Open("winio.so");
  return {Bind<winio::InitWinIoFn>(lib, "InitWinIo"), Bind<winio::FreeWinIoFn>(lib, "FreeWinIo"),
          Bind<winio::CheckIoFn>(lib, "check_io"),    Bind<winio::OutPortFn>(lib, "OutPort"),
          Bind<winio::InPortFn>(lib, "InPort"),       Bind<winio::OutPortFn>(lib, "OutPort98"),
          Bind<winio::InPortFn>(lib, "InPort98")};
}

SimCard LoadCard() {
  void* lib = Open("PCI-Dask.so");
  return {Bind<pcidask::RegisterCardFn>(lib, "Register_Card"),
          Bind<pcidask::ReleaseCardFn>(lib, "Release_Card"),
          Bind<pcidask::AoWriteChannelFn>(lib, "AO_WriteChannel"),
          Bind<pcidask::DoWritePortFn>(lib, "DO_WritePort"),
          Bind<pcidask::DoWriteLineFn>(lib, "DO_WriteLine"),
          Bind<pcidask::DoReadLineFn>(lib, "DO_ReadLine"),
          Bind<pcidask::DoReadPortFn>(lib, "DO_ReadPort"),
          Bind<pcidask::DiReadPortFn>(lib, "DI_ReadPort")};
}

}  // namespace

const SimPorts& Ports() {
  static const SimPorts ports = LoadPorts();
  return ports;
}

const SimCard& Card() {
  static const SimCard card = LoadCard();
  return card;
}

}  // namespace testsupport
