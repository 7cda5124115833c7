// The main window started on a chosen device type with the mark commands attached, a
// drawing of small squares, and the hardware record read as mirror points and laser
// switching.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "document/parameter_array.h"
#include "document/segment.h"
#include "markcontrol/mark_commands.h"
#include "markcontrol/mark_form.h"
#include "markcontrol/mark_run.h"
#include "marking/galvo_output.h"
#include "marking/hardware_state.h"
#include "marking/layer_mark.h"
#include "marking/marking_run.h"
#include "marking/system_parameters.h"
#include "tests/mainwindow/main_window_fixture.h"

namespace markcontrol_test {

using testsupport::HwEvent;
using testsupport::HwKind;

// A key as the window system delivers it: to the focused widget of the form's window.
inline void PressKey(TForm& form, int key) {
  QWidget* target = form.Widget()->focusWidget();
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target ? target : form.Widget(), &press);
}

// A left click on a control's widget as the window system delivers it.
inline void ClickOn(TControl* control) {
  QWidget* w = control->Widget();
  const QPoint at(5, 5);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    const Qt::MouseButtons down = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton, down, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
  }
}

class MarkTest : public mainwindow_test::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    MarkingBusy = 0;
    PedalLatch = 0;
    MarkingRun::PutStop(false);
    MarkingFlags = 0;
    OnlyMarkSelectedFlag = 0;
  }
  void TearDown() override {
    vcl::SetProcessMessagesCallback(nullptr);
    MarkType = 1;
    if (ActiveDocument) ActiveDocument->Modified = 0;
    MainWindowTest::TearDown();
  }
  // The stepper's pulse mask: the bit the kind is wired to unless motorPls names one ("0" is
  // what a fresh installation writes, and refuses every curved run).
  static void SetStepperMask(int device, const char* motorPls = nullptr) {
    SetRegistry("MotorPls", motorPls ? motorPls : device == 4 ? "128" : "32768");
  }
  void StartOn(int device, int markType = 1, const char* motorPls = nullptr) {
    SetRegistry("DeviceType", std::to_string(device).c_str());
    SetStepperMask(device, motorPls);
    Start();
    ASSERT_NE(MainForm, nullptr);
    AttachMarkCommands(*MainForm);
    MarkType = static_cast<BYTE>(markType);
    testsupport::ClearHardwareRecord();
  }
  static CLayData& Doc() { return *ActiveDocument; }
  // n squares of 2 mm near the field centre.
  static void AddSquares(int n) {
    for (int i = 0; i < n; ++i) {
      const double x0 = 20000.0 + 3000 * i, y0 = 20000, x1 = x0 + 2000, y1 = y0 + 2000;
      const double p[] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
      CObjectData* o = Doc().ObjectAt(Doc().AddObject(0, 0, 1, nullptr));
      o->AddSegment(META_POLYLINE, 5, p, 1);
    }
    Doc().UpdateBounds();
  }
  static std::vector<HwEvent> Events() { return testsupport::DecodeHardwareRecord(); }
  static int GalvoCount() {
    return static_cast<int>(testsupport::GalvoPoints(Events()).size());
  }
  static int LaserOnCount() {
    int n = 0;
    for (const HwEvent& e : Events()) n += e.kind == HwKind::LaserOn;
    return n;
  }
  // Calls seen(point, laser on) for each mirror point of the record; returns whether the
  // laser was on at its end.
  static bool WalkLaserAndPoints(const std::function<void(const HwEvent&, bool)>& seen) {
    bool on = false;
    for (const HwEvent& e : Events()) {
      if (e.kind == HwKind::LaserOn) on = true;
      if (e.kind == HwKind::LaserOff) on = false;
      if (e.kind == HwKind::ControlHigh && !(e.word & 0x0200)) on = false;
      if (e.kind == HwKind::GalvoPoint && seen) seen(e, on);
    }
    return on;
  }
  // The record ends with the laser off and the last mirror write at the park position.
  static void ExpectLaserOffAndParked() {
    EXPECT_EQ(LaserIsOn, 0);
    EXPECT_FALSE(WalkLaserAndPoints(nullptr)) << testsupport::Describe(Events());
    const auto points = testsupport::GalvoPoints(Events());
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back(), (testsupport::GalvoXY{0, 0}))
        << testsupport::Describe(Events());
  }
  static void AtMessageProcessing(int n, std::function<void()> action) {
    auto calls = std::make_shared<int>(0);
    vcl::SetProcessMessagesCallback([calls, n, action] {
      if (++*calls == n) action();
    });
  }
};

}  // namespace markcontrol_test
