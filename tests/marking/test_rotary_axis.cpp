// The rotary stepper axis: homing arithmetic, pulse counting and the pulse trains of each
// output (card, ramped port 0x2A9, CO2 port).
#include <QCoreApplication>
#include <QKeyEvent>

#include "marking/hardware_registry.h"
#include "marking/laser_source.h"
#include "marking/rotary_axis.h"
#include "marking/system_parameters.h"
#include "platform/vcl/vcl_graphics.h"
#include "tests/marking/hardware_fixture.h"
#include "tests/support/device_kinds.h"

namespace marking_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class RotaryAxis : public HardwareTest {
 protected:
  void SetUp() override {
    HardwareTest::SetUp();
    PlsNum = 21600;
    PlsWidth = 1;
    Posi = 0;
    CvCtrlByte = 0;
    MarkingRun::PutStop(false);
    PortBoard().SetControlWord(0);
  }

  // Pulses of the card's line 2, signed by the direction output of the move.
  static int CardPulses() {
    int pulses = 0, sign = 1;
    for (const auto& e : Events()) {
      if (e.kind == testsupport::HwKind::AO && e.id == 2) sign = e.value ? -1 : 1;
      if (e.kind == testsupport::HwKind::CardLine && e.id == 2 && e.value == 1) pulses += sign;
    }
    return pulses;
  }
};

TEST_F(RotaryAxis, HomingAndMovesCountPulses) {
  struct Case {
    const char* name;
    int posi;
    std::function<void()> move;
    int pulses, posiAfter;
  };
  const Case cases[] = {
      {"reset", 500, [] { MoveRotaryAxis(0, 1); }, 0, 0},
      {"unknown method resets", 500, [] { MoveRotaryAxis(7, 1); }, 0, 0},
      {"shorter way forward", 15000, [] { MoveRotaryAxis(1, 1); }, 6600, 21600},
      {"shorter way back", 5000, [] { MoveRotaryAxis(1, 1); }, -5000, 0},
      {"half turn goes forward", 10800, [] { MoveRotaryAxis(1, 1); }, 10800, 21600},
      {"negative half turn goes back", -10800, [] { MoveRotaryAxis(1, 1); }, -10800, -21600},
      {"back the way it came", 25000, [] { MoveRotaryAxis(2, 1); }, -3400, 0},
      {"full turn is no move", 0, [] { MoveRotaryAxis(21600, 0); }, 0, 0},
      {"less than a turn", 0, [] { MoveRotaryAxis(-30000, 0); }, -8400, -8400},
      {"to a negative position", 0, [] { MoveRotaryAxisTo(-100); }, -100, -100},
      {"to a position past a turn", 50, [] { MoveRotaryAxisTo(21700); }, 50, 100},
  };
  UseDevice(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Posi = c.posi;
    Clear();
    c.move();
    EXPECT_EQ(CardPulses(), c.pulses);
    EXPECT_EQ(Posi, c.posiAfter);
  }
}

TEST_F(RotaryAxis, NoPulsesPerTurnMovesNothing) {
  UseDevice(1);
  PlsNum = 0;
  Posi = 40;
  MoveRotaryAxis(100, 0);
  MoveRotaryAxis(1, 1);
  MoveRotaryAxisTo(5);
  EXPECT_THAT(Events(), IsEmpty());
  EXPECT_EQ(Posi, 40);
}

TEST_F(RotaryAxis, TraceOfTwoPulsesByDevice) {
  MotorAdd = 0x2AB;
  struct Case {
    const char* name;
    int device;
    int amount;
    BYTE cvCtrl;
    Texts expected;
  };
  const Case cases[] = {
      {"card forward", 1, 2, 0, {"ao2=0x0000", "line2=1", "line2=0", "line2=1", "line2=0"}},
      {"card back", 1, -2, 0, {"ao2=0x3FFF", "line2=1", "line2=0", "line2=1", "line2=0"}},
      {"card reversed forward", 1, 2, 1,
       {"ao2=0x3FFF", "line2=1", "line2=0", "line2=1", "line2=0"}},
      {"co2 forward", 4, 2, 0,
       {"out 0x2AB=0x01", "out 0x2AB=0x81", "out 0x2AB=0x01", "out 0x2AB=0x81",
        "out 0x2AB=0x01"}},
      {"co2 back", 4, -2, 0,
       {"out 0x2AB=0x41", "out 0x2AB=0xC1", "out 0x2AB=0x41", "out 0x2AB=0xC1",
        "out 0x2AB=0x41"}},
      {"fibre ramped back", 3, -2, 0,
       {"ctl-high 0x41 word=0x4100", "ctl-high 0xC1 word=0xC100", "ctl-high 0x41 word=0x4100",
        "ctl-high 0xC1 word=0xC100", "ctl-high 0x41 word=0x4100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseDevice(c.device);
    const bool port2A9 = c.device != 4;
    MotorPls = port2A9 ? 0x8000 : 0x80;
    MotorDir = port2A9 ? 0x4000 : 0x40;
    PortBoard().SetControlWord(port2A9 ? 0x0100 : 0x0001);  // another output that must stay on
    CvCtrlByte = c.cvCtrl;
    Posi = 0;
    c.amount > 0 ? MoveRotaryAxis(c.amount, 0) : MoveRotaryAxisTo(c.amount);
    EXPECT_THAT(EventTexts(), ElementsAreArray(c.expected));
    EXPECT_EQ(Posi, c.amount);
  }
}

TEST_F(RotaryAxis, CardAndCo2PulsesLastPlsWidth) {
  PlsWidth = 50;
  UseDevice(1);
  MoveRotaryAxis(1, 0);
  auto events = Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(Gap(events, 1, 2), Us(50));

  MotorPls = 0x80;
  UseDevice(4);
  MoveRotaryAxis(2, 0);
  events = Events();
  ASSERT_EQ(events.size(), 5u);
  for (std::size_t i = 2; i < events.size(); ++i) EXPECT_EQ(Gap(events, i - 1, i), Us(50));
}

// The period falls from 5000 µs by 127 µs a pulse (39 ramp steps for an end period of 50 µs)
// and, on a short move, rises again over its second half.
TEST_F(RotaryAxis, RampedMoveAcceleratesAndBrakes) {
  UseDevice(2);
  MotorPls = 0x8000;
  PlsWidth = 50;
  MoveRotaryAxis(10, 0);
  std::vector<testsupport::HwEvent> rising;
  for (const auto& e : Events())
    if (e.value == 0x80) rising.push_back(e);
  ASSERT_EQ(rising.size(), 10u);
  const int periods[] = {5000, 4873, 4746, 4619, 4492, 4365, 4238, 4365, 4492, 4619};
  for (std::size_t i = 1; i < rising.size(); ++i)
    EXPECT_EQ(Gap(rising, i - 1, i),
              TimerWait(Us(periods[i - 1] / 2)) + TimerWait(Us(periods[i])))
        << i;
  EXPECT_EQ(Posi, 10);
}

TEST_F(RotaryAxis, RampReturnsPulsesDone) {
  UseDevice(3);
  MotorPls = 0x8000;
  std::int32_t pulses = -3;
  EXPECT_EQ(RampMove(pulses, 100, 5000, 50), -3);
  EXPECT_EQ(pulses, -3);
  std::int32_t none = 0;
  EXPECT_EQ(RampMove(none, 100, 0, 0), 0) << "periods of nothing do not divide by zero";
}

// A stop already asked for ends the move after its first pulse; the stop button, pressed
// while messages are processed between pulses, after the pulse it interrupts; and so does Esc
// (a regression: the ramped move never saw it), taken by the run gate as the run's stop
// instead of reaching a window, whose Cancel button would close a dialog under the move.
// Posi counts only the pulses that went out. Esc after the move is the window's again.
TEST_F(RotaryAxis, StopOrEscEndsTheMove) {
  vcl::EnsureQtApplication();
  struct KeyCounter : QObject {
    int keys = 0;
    bool event(QEvent* e) override {
      keys += e->type() == QEvent::KeyPress;
      return QObject::event(e);
    }
  } window;
  for (int device : testsupport::EveryDeviceType()) {
    SCOPED_TRACE(device);
    UseDevice(device);
    const bool motorPort = LaserSourceOf(static_cast<BYTE>(device)).Stepper() == StepperOutput::MotorPort;
    MotorPls = motorPort ? 0x80 : 0x8000;
    Posi = 0;
    {
      const MarkingRun run(RunStart::Window);
      MarkingRun::AskStop();
      MoveRotaryAxis(100, 0);
    }
    EXPECT_EQ(Posi, 1);

    // The key posted a round of messages before the stop button's press: the move ends where
    // the press ends it.
    int ended[2] = {};
    for (const bool esc : {false, true}) {
      SCOPED_TRACE(esc ? "Esc" : "stop button");
      Posi = 0;
      int calls = 0;
      vcl::SetProcessMessagesCallback([&calls, &window, esc] {
        ++calls;
        if (esc && calls == 3)
          QCoreApplication::postEvent(
              &window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        if (!esc && calls == 4) MarkingRun::AskStop();
      });
      {
        const MarkingRun run(RunStart::Window);
        MoveRotaryAxis(-100, 0);
        EXPECT_TRUE(MarkingRun::StopAsked());
      }
      vcl::SetProcessMessagesCallback(nullptr);
      ended[esc] = Posi;
    }
    EXPECT_LT(ended[0], 0);
    EXPECT_GT(ended[0], -100);
    EXPECT_EQ(ended[1], ended[0]) << "Esc did not end the move where the stop button does";
    EXPECT_EQ(window.keys, 0);
    QCoreApplication::postEvent(
        &window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.keys, 1) << "Esc outside a move was taken";
    window.keys = 0;
  }
}

TEST_F(RotaryAxis, RampedMoveStampsTheRunStart) {
  UseDevice(2);
  MarkStartStamp = 0;
  const std::int64_t before = Now();
  MoveRotaryAxis(0, 0);
  EXPECT_EQ(MarkStartStamp, before);
  UseDevice(1);
  MarkStartStamp = 0;
  MoveRotaryAxis(5, 0);
  EXPECT_EQ(MarkStartStamp, 0);
}

}  // namespace
}  // namespace marking_test
