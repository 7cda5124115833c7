/*
 * Loads the simulated port and card libraries with dlopen and binds each export into a table of
 * function pointers. Ports() and Card() open the libraries from the program folder once per
 * process and keep those tables. OwnLibraries loads separate copies for each instance and binds
 * the record exports afresh on every call. A library that fails to open or an export that is
 * missing throws std::runtime_error.
 */
#include "tests/platform_winio/sim_libraries.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "tests/support/program_folder.h"

namespace testsupport {
namespace {

// RTLD_NOW resolves every symbol at load, so unresolved symbols fail here. RTLD_LOCAL keeps a
// copy's symbols from satisfying another copy's lookups.
void* Open(const std::string& path) {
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

// The brace order must match the field order of SimPorts. OutPort98 and InPort98 share the plain
// OutPort and InPort pointer types.
SimPorts BindPorts(void* lib) {
  return {Bind<winio::InitWinIoFn>(lib, "InitWinIo"), Bind<winio::FreeWinIoFn>(lib, "FreeWinIo"),
          Bind<winio::CheckIoFn>(lib, "check_io"),    Bind<winio::OutPortFn>(lib, "OutPort"),
          Bind<winio::InPortFn>(lib, "InPort"),       Bind<winio::OutPortFn>(lib, "OutPort98"),
          Bind<winio::InPortFn>(lib, "InPort98")};
}

SimCard BindCard(void* lib) {
  return {Bind<pcidask::RegisterCardFn>(lib, "Register_Card"),
          Bind<pcidask::ReleaseCardFn>(lib, "Release_Card"),
          Bind<pcidask::AoWriteChannelFn>(lib, "AO_WriteChannel"),
          Bind<pcidask::DoWritePortFn>(lib, "DO_WritePort"),
          Bind<pcidask::DoWriteLineFn>(lib, "DO_WriteLine"),
          Bind<pcidask::DoReadLineFn>(lib, "DO_ReadLine"),
          Bind<pcidask::DoReadPortFn>(lib, "DO_ReadPort"),
          Bind<pcidask::DiReadPortFn>(lib, "DI_ReadPort")};
}

// Sizes the vector from the count export, then shrinks it to the number of entries the read export
// reports it filled, starting at index 0.
template <class Entry, class CountFn, class ReadFn>
std::vector<Entry> Record(void* lib, const char* count, const char* read) {
  std::vector<Entry> entries(Bind<CountFn>(lib, count)());
  entries.resize(Bind<ReadFn>(lib, read)(0, entries.data(), entries.size()));
  return entries;
}

// A folder of its own for each instance: a copy the loader may still hold is never written over.
std::string OwnCopy(const char* file, int instance) {
  // copy_file with default options throws if the target already exists, so each instance number
  // needs a folder that is not yet used.
  const std::string folder = ProgramFolder() + "own" + std::to_string(instance) + "/";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(BuildBinFolder() + "/" + file, folder + file);
  return folder + file;
}

int instances = 0;

}  // namespace

// The static is built on the first call. If opening or binding throws, the next call tries again.
const SimPorts& Ports() {
  static const SimPorts ports = BindPorts(Open(ProgramFolder() + "winio.so"));
  return ports;
}

const SimCard& Card() {
  static const SimCard card = BindCard(Open(ProgramFolder() + "PCI-Dask.so"));
  return card;
}

// Members are built in declaration order, so ++instances runs before cardLibrary_ reads instances,
// and both copies go into the same numbered folder.
OwnLibraries::OwnLibraries()
    : portLibrary_(Open(OwnCopy("winio.so", ++instances))),
      cardLibrary_(Open(OwnCopy("PCI-Dask.so", instances))),
      ports_(BindPorts(portLibrary_)),
      card_(BindCard(cardLibrary_)) {}

OwnLibraries::~OwnLibraries() {
  dlclose(cardLibrary_);
  dlclose(portLibrary_);
}

std::vector<SimWinIoEntry> OwnLibraries::PortRecord() const {
  return Record<SimWinIoEntry, winio::SimRecordCountFn, winio::SimReadRecordFn>(
      portLibrary_, "SimWinIo_RecordCount", "SimWinIo_ReadRecord");
}

std::vector<SimPciEntry> OwnLibraries::CardRecord() const {
  return Record<SimPciEntry, pcidask::SimRecordCountFn, pcidask::SimReadRecordFn>(
      cardLibrary_, "SimPci_RecordCount", "SimPci_ReadRecord");
}

// Looks up the export again on each call instead of keeping it in the bound table.
std::size_t OwnLibraries::PortRecordCount() const {
  return Bind<winio::SimRecordCountFn>(portLibrary_, "SimWinIo_RecordCount")();
}

std::size_t OwnLibraries::PortRecordDropped() const {
  return Bind<winio::SimRecordCountFn>(portLibrary_, "SimWinIo_RecordDropped")();
}

// Applies the same setting to both loaded copies.
void OwnLibraries::SetRecording(bool on) const {
  Bind<winio::SimSetRecordingFn>(portLibrary_, "SimWinIo_SetRecording")(on);
  Bind<pcidask::SimSetRecordingFn>(cardLibrary_, "SimPci_SetRecording")(on);
}

}  // namespace testsupport
