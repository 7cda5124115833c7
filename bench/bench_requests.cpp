// The beam while other programs send requests: the longest time the laser stays on with the
// mirrors still during a piece of flat work from the marking-run dialog (fibre source on the
// simulated board, real clock), with no clients and with 200 clients sending serial
// characters or mark requests through the local socket all the while. Read from the board's
// record of every port write with its counter time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_flat_job.h"
#include "bench/bench_temp_folder.h"
#include "document/field_size.h"
#include "document/globals.h"
#include "document/lay_data.h"
#include "document/segment.h"
#include "mainwindow/main_form.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/mark_run.h"
#include "markcontrol/serial_control.h"
#include "marking/hardware_libraries.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/system_parameters.h"
#include "marking/window_messages.h"
#include "platform/vcl/vcl.h"
#include "platform/win/winclock.h"
#include "platform/win/winlib.h"
#include "platform/win/winsocket.h"
#include "platform/winio/winio_api.h"

namespace {

constexpr int kSquares = 20;

struct Board {
  winio::SimRecordCountFn count = nullptr;
  winio::SimReadRecordFn read = nullptr;
  winio::SimClearRecordFn clear = nullptr;
  winio::SimSetRecordingFn recording = nullptr;
};

// The main window as the program has it (mark commands, window messages, the listener of the
// local socket) over a drawing of small squares, on the fibre source.
struct Setup {
  TMainForm* form = nullptr;
  CLayerMark engine;
  Board board;
  std::string socket;
  std::string error;

  Setup() {
    benchfiles::LinkBesideProgram("winio.so");
    ExePath = benchfiles::ProgramFolder();
    std::filesystem::create_directory(ExePath + "INI");
    Application->Initialize();
    RegisterSubsystems();  // the window's message pump, as in the program
    win::UseRealClock();
    ActiveDeviceType = kDeviceFiber;
    if (BindHardwareLibraries(1) != 0) {
      error = "winio.so is not beside the program";
      return;
    }
    board.count = reinterpret_cast<winio::SimRecordCountFn>(
        GetProcAddress(WinIoModule, "SimWinIo_RecordCount"));
    board.read = reinterpret_cast<winio::SimReadRecordFn>(
        GetProcAddress(WinIoModule, "SimWinIo_ReadRecord"));
    board.clear = reinterpret_cast<winio::SimClearRecordFn>(
        GetProcAddress(WinIoModule, "SimWinIo_ClearRecord"));
    board.recording = reinterpret_cast<winio::SimSetRecordingFn>(
        GetProcAddress(WinIoModule, "SimWinIo_SetRecording"));
    if (!board.count || !board.read || !board.clear || !board.recording) {
      error = "winio.so keeps no record";
      return;
    }
    board.recording(true);
    benchflat::UseFlatField();
    form = new TMainForm(nullptr);
    MainForm = form;
    AttachMarkCommands(*form);
    delete ActiveDocument;
    ActiveDocument = new CLayData;
    ActiveDocument->View = form->LayerView;
    for (int i = 0; i < kSquares; ++i) {
      const double x = 2000 + (i % 20) * 1400, y = 2000 + (i / 20) * 1400, s = 1000;
      const double p[10] = {x, y, x + s, y, x + s, y + s, x, y + s, x, y};
      ActiveDocument->ObjectAt(ActiveDocument->AddObject(0, 0, 1, nullptr))
          ->AddSegment(META_POLYLINE, 5, p, 1);
    }
    benchflat::BuildFlatJob(engine, ActiveDocument, true);  // the pens' own waits
    socket = ExePath + "run/brevix.sock";
    if (!StartRequestListener(*form, socket, &error)) error = "no listener: " + error;
  }
};

Setup& TheSetup() {
  static Setup* setup = new Setup();  // the window lives to the end of the process
  return *setup;
}

// Clients of the local socket, each sending one request as brevix-send does, all of them
// together every 20 ms (as when a program starts many senders at once), until they are ended.
class Clients {
 public:
  Clients(int count, const std::string& socket, UINT msg, WPARAM wParam) {
    for (int i = 0; i < count; ++i)
      threads_.emplace_back([this, socket, msg, wParam] {
        using Clock = std::chrono::steady_clock;
        constexpr auto kPeriod = std::chrono::milliseconds(20);
        while (!stop_) {
          const auto now = Clock::now().time_since_epoch();
          std::this_thread::sleep_until(Clock::time_point((now / kPeriod + 1) * kPeriod));
          if (win::SendRequest(socket, msg, wParam, 0, nullptr, nullptr)) ++sent_;
        }
      });
  }
  ~Clients() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
  }
  long Sent() const { return sent_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> sent_{0};
  std::vector<std::thread> threads_;
};

// The longest stretch of a piece, in counter ticks, with the laser on and no mirror write:
// from the laser switched on or the last point written to the next point or the laser off.
std::int64_t LongestStillLaserOn(const Board& board) {
  std::vector<SimWinIoEntry> record(board.count());
  record.resize(board.read(0, record.data(), record.size()));
  std::int64_t longest = 0, since = 0;
  bool on = false;
  for (const SimWinIoEntry& e : record) {
    if (e.kind != winio::kOut) continue;
    const bool mirror = e.port >= 0x2A0 && e.port <= 0x2A7;
    const bool control = e.port == 0x2A9;
    if (!mirror && !control) continue;
    if (on) longest = std::max(longest, e.tick - since);
    since = e.tick;
    if (control) on = (e.value & 0x02) != 0;  // the laser bit of the control word's high byte
  }
  return longest;
}

double Milliseconds(std::int64_t ticks) { return double(ticks) * 1000.0 / win::kPerfFrequency; }

// One iteration is one short piece; the clients send all the while. Counters: the median
// over the pieces of each piece's longest still laser-on time (on a busy machine a piece
// now and then loses the processor, which the median leaves out), the longest of all, and
// the requests sent. Arguments: the number of clients; what they send (0 serial
// characters, 1 mark requests).
void BM_LaserOnWithoutMirrorMove(benchmark::State& state) {
  Setup& setup = TheSetup();
  if (!setup.error.empty()) return state.SkipWithError(setup.error.c_str());
  const bool markRequests = state.range(1) != 0;
  Tmark_Form1 dialog(nullptr);
  dialog.CountLimit = 1 << 30;
  // The dialog is open: a mark request is refused, as the mark command refuses it then.
  MarkingBusy = 1;
  std::vector<std::int64_t> longest;
  long sent = 0;
  {
    Clients clients(static_cast<int>(state.range(0)), setup.socket,
                    markRequests ? WM_HARDWARE_NOTIFY : WM_SERIAL_CHAR,
                    markRequests ? kNotifyMarkRequest : 'A');
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0) ? 100 : 0));
    for (auto _ : state) {
      setup.board.clear();
      dialog.RunOnePiece();
      longest.push_back(LongestStillLaserOn(setup.board));
    }
    sent = clients.Sent();
  }
  Application->ProcessMessages();  // what the run left waiting is handled now
  MarkingBusy = 0;
  std::sort(longest.begin(), longest.end());
  state.counters["still_laser_on_median_ms"] = Milliseconds(longest[longest.size() / 2]);
  state.counters["still_laser_on_max_ms"] = Milliseconds(longest.back());
  state.counters["requests"] = double(sent);
}
BENCHMARK(BM_LaserOnWithoutMirrorMove)
    ->Args({0, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
