// Saving the system parameter set (about 75 keys) to INI\System.Ini, as the window does at
// Exit: argument 0 writes it key by key, each key a replacement of the file (how the set was
// saved before), 1 saves it with CParameterArray::SaveToIni, one replacement for the set.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_temp_folder.h"
#include "document/globals.h"
#include "document/parameter_array.h"
#include "marking/system_parameters.h"
#include "platform/win/winpath.h"

namespace {

void BM_SaveSystemParameters(benchmark::State& state) {
  ExePath = benchfiles::ProgramFolder();
  win::ResetProgramFolder();
  std::filesystem::create_directory(ExePath + "INI");
  LoadSystemParameters();
  CParameterArray set("Pass0");  // the system set's lines in a plain set
  set.SetText(SystemParameters->Text());
  for (auto _ : state) {
    if (state.range(0) == 0) {
      TIniFile ini(CParameterArray::IniPath("System.Ini"));
      for (int i = 0; i < set.Count(); ++i)
        ini.WriteString(set.SectionName, set.Names(i), set.Values(set.Names(i)));
    } else if (!set.SaveToIni("System.Ini", 0)) {
      state.SkipWithError("System.Ini not written");
    }
  }
  state.counters["keys"] = set.Count();
}
BENCHMARK(BM_SaveSystemParameters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
