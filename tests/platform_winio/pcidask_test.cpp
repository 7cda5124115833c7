// The simulated PCI-6208 card: registration and its failures, outputs, inputs, refusals.
#include <gtest/gtest.h>

#include "platform/win/winclock.h"
#include "tests/platform_winio/sim_libraries.h"
#include "tests/support/hwtrace.h"

namespace testsupport {
namespace {

using namespace pcidask;

// Each test resets the simulated hardware and uses the virtual clock. dask is the shared table
// that Card() binds once per process.
class PciDaskTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetHardware();
    win::UseVirtualClock(1);
  }
  const SimCard& dask = Card();
};

// Card type 2 and card number 1 are refused with their own codes. Registering card 0 again
// succeeds and leaves it registered.
TEST_F(PciDaskTest, RegisterCardResults) {
  struct Row {
    std::uint16_t type, number;
    std::int16_t result;
  } rows[] = {
      {2, 0, kErrorUnknownCardType},
      {1, 1, kErrorInvalidCardNumber},
      {1, 0, 0},
      {1, 0, 0},  // registering again keeps card 0
  };
  for (const Row& row : rows) EXPECT_EQ(dask.registerCard(row.type, row.number), row.result);
  EXPECT_TRUE(CardRegistered());
  // A release clears the registration, so a second release finds nothing registered.
  EXPECT_EQ(dask.releaseCard(0), kNoError);
  EXPECT_FALSE(CardRegistered());
  EXPECT_EQ(dask.releaseCard(0), kErrorCardNotRegistered);
}

// FailRegisterCard(1) fails only the next registration. With -1, every attempt fails until
// FailRegisterCard(0) ends the failures.
TEST_F(PciDaskTest, RegisterCardCanBeMadeToFail) {
  FailRegisterCard(1);
  EXPECT_EQ(dask.registerCard(1, 0), kErrorOpenDriverFailed);
  EXPECT_FALSE(CardRegistered());
  EXPECT_EQ(dask.registerCard(1, 0), 0) << "only the next call was to fail";

  dask.releaseCard(0);
  FailRegisterCard(-1);
  // The test checks only for a negative result, not a specific error code.
  for (int i = 0; i < 3; ++i) EXPECT_LT(dask.registerCard(1, 0), 0);
  FailRegisterCard(0);
  EXPECT_EQ(dask.registerCard(1, 0), 0);

  // Refused registrations stay in the record with kRefused set. Here the first entry is the forced
  // failure and the last is the final success.
  const std::vector<SimPciEntry> record = ReadPciRecord();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.front().kind, kRegister | kRefused);
  EXPECT_EQ(record.back().kind, kRegister);
}

// Without registration, writes are refused and leave the analog and line state unchanged. The
// refused read leaves value at 77. The refused writes still decode as rejected events, while the
// read does not appear.
TEST_F(PciDaskTest, UnregisteredCardRefusesAndChangesNothing) {
  std::uint32_t value = 77;
  EXPECT_EQ(dask.writeAnalog(0, 0, 1000), kErrorCardNotRegistered);
  EXPECT_EQ(dask.writeLine(0, 0, 3, 1), kErrorCardNotRegistered);
  EXPECT_EQ(dask.readInput(0, 0, &value), kErrorCardNotRegistered);
  EXPECT_EQ(value, 77u);
  EXPECT_EQ(CardAnalogState(0), 0);
  EXPECT_EQ(CardOutputLines(), 0u);
  EXPECT_EQ(EventTexts(DecodeHardwareRecord()),
            (std::vector<std::string>{"rejected AO0=0x03E8", "rejected DO0 line3=1"}));
}

TEST_F(PciDaskTest, OutputsKeepTheirState) {
  ASSERT_EQ(dask.registerCard(1, 0), 0);
  EXPECT_EQ(dask.writeAnalog(0, 0, -1), kNoError);
  EXPECT_EQ(dask.writeAnalog(0, 2, 0x3FFF), kNoError);
  EXPECT_EQ(CardAnalogState(0), 0xFFFF);
  EXPECT_EQ(CardAnalogState(2), 0x3FFF);

  EXPECT_EQ(dask.writeLine(0, 0, 3, 1), kNoError);
  EXPECT_EQ(dask.writeLine(0, 0, 0, 5), kNoError) << "any non-zero state sets the line";
  EXPECT_EQ(CardOutputLines(), 0x9u);
  std::uint16_t state = 9;
  EXPECT_EQ(dask.readLine(0, 0, 3, &state), kNoError);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(dask.readLine(0, 0, 2, &state), kNoError);
  EXPECT_EQ(state, 0);

  // 0x1F is cut to the four line bits, so reading the port back gives 0xF.
  EXPECT_EQ(dask.writePort(0, 0, 0x1F), kNoError);  // only four lines exist
  std::uint32_t lines = 0;
  EXPECT_EQ(dask.readPort(0, 0, &lines), kNoError);
  EXPECT_EQ(lines, 0xFu);
  EXPECT_EQ(dask.writePort(0, 0, 0), kNoError);
  EXPECT_EQ(CardOutputLines(), 0u);
}

// A card number other than 0 counts as unregistered rather than as a bad channel. Null output
// pointers are refused before anything is read.
TEST_F(PciDaskTest, BadChannelsAndPointersAreRefused) {
  ASSERT_EQ(dask.registerCard(1, 0), 0);
  std::uint16_t state = 0;
  std::uint32_t value = 0;
  EXPECT_EQ(dask.writeAnalog(0, kAnalogChannels, 1), kErrorInvalidIoChannel);
  EXPECT_EQ(dask.writeAnalog(1, 0, 1), kErrorCardNotRegistered);
  EXPECT_EQ(dask.writeLine(0, 0, kDigitalLines, 1), kErrorInvalidIoChannel);
  EXPECT_EQ(dask.writeLine(0, 1, 0, 1), kErrorInvalidIoChannel);
  EXPECT_EQ(dask.writePort(0, 1, 1), kErrorInvalidIoChannel);
  EXPECT_EQ(dask.readLine(0, 0, 7, &state), kErrorInvalidIoChannel);
  EXPECT_EQ(dask.readInput(0, 1, &value), kErrorInvalidIoChannel);
  EXPECT_EQ(dask.readInput(0, 0, nullptr), kErrorNullPointer);
  EXPECT_EQ(dask.readPort(0, 0, nullptr), kErrorNullPointer);
  EXPECT_EQ(dask.readLine(0, 0, 0, nullptr), kErrorNullPointer);
  EXPECT_EQ(CardOutputLines(), 0u);
  EXPECT_EQ(CardAnalogState(0), 0);
  // Every entry except the one successful registration carries kRefused.
  for (const SimPciEntry& e : ReadPciRecord()) {
    if (e.kind != kRegister) {
      EXPECT_TRUE(e.kind & kRefused) << int(e.kind);
    }
  }
}

// The input port first reads kIdleInput. After that it reads whatever SetCardInput last set,
// including 0.
TEST_F(PciDaskTest, InputPortReadsTheSetValue) {
  ASSERT_EQ(dask.registerCard(1, 0), 0);
  std::uint32_t value = 0;
  EXPECT_EQ(dask.readInput(0, 0, &value), kNoError);
  EXPECT_EQ(value, kIdleInput) << "the trigger input is released at load";
  SetCardInput(0);
  EXPECT_EQ(dask.readInput(0, 0, &value), kNoError);
  EXPECT_EQ(value, 0u);
  SetCardInput(0x55);
  EXPECT_EQ(dask.readInput(0, 0, &value), kNoError);
  EXPECT_EQ(value, 0x55u);
}

}  // namespace
}  // namespace testsupport
