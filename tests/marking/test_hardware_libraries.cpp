// Binding and releasing the port-access, card and plot-import libraries by device type.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "marking/galvo_output.h"
#include "marking/laser_source.h"
#include "platform/win/winlib.h"
#include "tests/marking/hardware_fixture.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Texts CallTexts() {
  Texts calls;
  for (const auto& e : testsupport::DecodeHardwareRecord(testsupport::HwInclude::All))
    if (e.kind == testsupport::HwKind::Call) calls.push_back(testsupport::EventText(e));
  return calls;
}

TEST_F(HardwareTest, DeviceTypeZeroBindsTheCard) {
  ActiveDeviceType = 0;
  EXPECT_EQ(BindHardwareLibraries(1), 0);
  EXPECT_EQ(ActiveDeviceType, 1);
  EXPECT_NE(PciDaskModule, nullptr);
  EXPECT_EQ(WinIoModule, nullptr);
  EXPECT_THAT(CallTexts(), ElementsAre("call Register_Card(1,0)"));
  EXPECT_TRUE(testsupport::CardRegistered());
  EXPECT_TRUE(HardwareLibraryBound());
}

TEST_F(HardwareTest, PortBoardTypesInitialisePortAccess) {
  for (int device : {2, 3, 4}) {
    SCOPED_TRACE(device);
    ActiveDeviceType = static_cast<BYTE>(device);
    Clear();
    EXPECT_EQ(BindHardwareLibraries(1), 0);
    EXPECT_THAT(CallTexts(), ElementsAre("call InitWinIo", "call check_io"));
    EXPECT_NE(PortOut, nullptr);
    EXPECT_NE(PortIn, nullptr);
    EXPECT_EQ(PciDaskModule, nullptr);
    EXPECT_TRUE(HardwareLibraryBound());
  }
}

// Loaded once however often it is bound: one release unloads it. The folder holds a copy of
// its own, not a link: the loader would take a link for the file the record reader holds.
TEST_F(MissingLibraryTest, SecondBindingLoadsNoLibraryAgain) {
  RemoveLibrary("winio.so");
  std::filesystem::copy_file(testsupport::BuildBinFolder() + "/winio.so",
                             testsupport::ProgramFolder() + "winio.so");
  ActiveDeviceType = 2;
  ASSERT_EQ(BindHardwareLibraries(1), 0);
  const HMODULE first = WinIoModule;
  ASSERT_EQ(BindHardwareLibraries(1), 0);
  EXPECT_EQ(WinIoModule, first);
  BindHardwareLibraries(0);
  const std::string path = testsupport::ProgramFolder() + "winio.so";
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(HardwareTest, UnbindingReleasesAndForgetsTheLibrary) {
  UseDevice(1);
  EXPECT_EQ(BindHardwareLibraries(0), 0);
  EXPECT_THAT(CallTexts(), ElementsAre("call Release_Card(0)"));
  EXPECT_EQ(PciDaskModule, nullptr);
  EXPECT_EQ(PciWriteAnalog, nullptr);
  OutputGalvoPoint(1, 2);  // no call into the released library
  LaserOn();

  UseDevice(3);
  EXPECT_EQ(BindHardwareLibraries(0), 0);
  EXPECT_THAT(CallTexts(), ElementsAre("call FreeWinIo"));
  EXPECT_EQ(WinIoModule, nullptr);
  EXPECT_EQ(PortOut, nullptr);
  LaserOn();
  EXPECT_THAT(EventTexts(), IsEmpty());
}

TEST_F(MissingLibraryTest, IsReportedAndRemembered) {
  RemoveLibrary("winio.so");
  auto ui = MakeUiScript();
  ui->ExpectMessageBox("Serious Error", "Error While Loading the dll !", IDOK);
  ActiveDeviceType = 4;
  EXPECT_EQ(BindHardwareLibraries(1), kHardwareBindFailed);
  EXPECT_EQ(HardwareBindResult, kHardwareBindFailed);
  EXPECT_FALSE(HardwareLibraryBound());
  ui->Finish();

  // The outputs find nothing bound and do nothing.
  EXPECT_EQ(PortOut, nullptr);
  LaserOn();
  OutputGalvoPoint(10, 10);

  // The card library is there: a later binding succeeds and the result is 0 again.
  ActiveDeviceType = 1;
  EXPECT_EQ(BindHardwareLibraries(1), 0);
  EXPECT_EQ(HardwareBindResult, 0);
}

TEST_F(MissingLibraryTest, CardLibraryIsReported) {
  RemoveLibrary("PCI-Dask.so");
  auto ui = MakeUiScript();
  ui->ExpectMessageBox("Serious Error", "Error While Loading the dll !", IDOK);
  ActiveDeviceType = 1;
  EXPECT_EQ(BindHardwareLibraries(1), kHardwareBindFailed);
  EXPECT_EQ(PciRegisterCard, nullptr);
}

struct LackingCase {
  int device;
  const char* file;  // replaced by a copy of the Data Matrix library
  const char* message;
};

// A library lacking the card's functions started silently, and marking then counted pieces
// never driven: it is refused at binding, named with the first function it lacks, unloaded.
TEST_F(MissingLibraryTest, LibraryLackingAFunctionIsRefusedAtBinding) {
  const LackingCase cases[] = {
      {1, "PCI-Dask.so", "PCI-Dask.dll 缺少函数 Register_Card，不能驱动硬件！"},
      {2, "winio.so", "winio.dll 缺少函数 OutPort，不能驱动硬件！"},
  };
  const std::string folder = testsupport::ProgramFolder();
  for (const LackingCase& c : cases) {
    SCOPED_TRACE(c.file);
    RemoveLibrary(c.file);
    std::filesystem::copy_file(folder + "dmbcd.so", folder + c.file);
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("Serious Error", c.message, IDOK);
    ActiveDeviceType = static_cast<BYTE>(c.device);
    EXPECT_EQ(BindHardwareLibraries(1), kHardwareBindFailed);
    ui->Finish();
    EXPECT_FALSE(HardwareLibraryBound());
    EXPECT_EQ(PciWriteAnalog, nullptr);
    EXPECT_EQ(PortOut, nullptr);
    ui->ExpectMessageBox("标刻", "没有可用的硬件驱动库，不能标刻。", IDOK);
    EXPECT_TRUE(RefuseRunWithoutHardware());
  }
}

// A truncated PCI-Dask.so crashed the start with SIGBUS inside dlopen: a library file is
// checked to be a whole ELF object first, and a broken one is a library that cannot load.
TEST_F(MissingLibraryTest, TruncatedLibraryIsRefusedBeforeItIsLoaded) {
  const std::string folder = testsupport::ProgramFolder();
  const std::string whole = folder + "PCI-Dask.so";
  std::string why;
  ASSERT_TRUE(win::IsWholeElfObject(whole, why)) << why;
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RemoveLibrary("PCI-Dask.so");
  for (std::size_t keep : {bytes.size() / 2, std::size_t{100}, bytes.size() - 1}) {
    SCOPED_TRACE(keep);
    testsupport::WriteProgramFile("PCI-Dask.so", bytes.substr(0, keep));
    EXPECT_FALSE(win::IsWholeElfObject(whole, why));
    auto ui = MakeUiScript();
    ui->ExpectMessageBox("Serious Error", "Error While Loading the dll !", IDOK);
    ActiveDeviceType = 1;
    EXPECT_EQ(BindHardwareLibraries(1), kHardwareBindFailed);
    EXPECT_FALSE(HardwareLibraryBound());
  }
}

TEST_F(HardwareTest, UnknownDeviceTypeBindsNothing) {
  ActiveDeviceType = kDeviceTypeEnd;
  EXPECT_EQ(BindHardwareLibraries(1), 0);
  EXPECT_EQ(WinIoModule, nullptr);
  EXPECT_EQ(PciDaskModule, nullptr);
  EXPECT_FALSE(HardwareLibraryBound());
  EXPECT_EQ(BindHardwareLibraries(0), 0);
}

// Tralux is bound by every binding and stays loaded: a test that needs it absent or fresh
// unloads what an earlier test of the process bound.
void ForgetTralux() {
  if (TraluxModule) FreeLibrary(TraluxModule);
  TraluxModule = nullptr;
  TraluxReadAll = TraluxReadPlt = nullptr;
}

TEST_F(HardwareTest, AbsentTraluxIsNoError) {
  ForgetTralux();
  RemoveLibrary("Tralux.so");
  UseDevice(2);
  EXPECT_EQ(TraluxModule, nullptr);
  EXPECT_EQ(TraluxReadAll, nullptr);
  EXPECT_EQ(TraluxReadPlt, nullptr);
}

TEST_F(HardwareTest, TraluxIsBoundWhateverTheDevice) {
#ifndef BREVIX_TRALUX_BUILT
  GTEST_SKIP() << "Tralux.so is not part of this build";
#endif
  ForgetTralux();
  const std::string link = testsupport::ProgramFolder() + "Tralux.so";
  if (!std::filesystem::exists(link))  // removed by an earlier test of this process
    std::filesystem::create_symlink(testsupport::BuildBinFolder() + "/Tralux.so", link);
  UseDevice(kDeviceTypeEnd);
  EXPECT_NE(TraluxModule, nullptr);
  EXPECT_NE(TraluxReadAll, nullptr);
  EXPECT_NE(TraluxReadPlt, nullptr);
  BindHardwareLibraries(0);
  EXPECT_NE(TraluxModule, nullptr) << "Tralux stays loaded";
}

}  // namespace
}  // namespace marking_test
