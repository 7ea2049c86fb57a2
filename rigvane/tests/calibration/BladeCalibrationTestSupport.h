// What the blade calibration tests share: a slope sensor that keeps the offset it is given, a
// rotation sensor read as a simulator pushes it, and a blade calibration sheet shown modeless on
// the headless display with the pages a test adds, driven through the sheet's own buttons.
#pragma once

#include "dovrel/implement/RotationSensor.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "rigvane/calibration/CalibrateBladeWizard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bladecaltest {

// A slope sensor reading `slope` whose offset is what it was last given.
class OffsetSlopeSensor : public dialogtest::TestSlopeSensor {
public:
  explicit OffsetSlopeSensor(SlopeSensorAxis axis, double slope = 0.0) : TestSlopeSensor(axis, slope) {}
  bool SetOffset(double value) override
  {
    offsets.push_back(value);
    offset = value;
    return true;
  }
  // The sensor now reads `slope`, valid or not.
  void Read(double slope, bool valid = true)
  {
    NewSlope(slope);
    SetSlopeValid(valid);
  }
  std::vector<double> offsets;
};

// A rotation sensor fed as a simulator feeds it: `rotation` is the raw angle, the offset taken off.
class PushedRotationSensor : public CRotationSensor {
public:
  PushedRotationSensor()
  {
    SetSimulatorMode(true);
    SetRotationValid(true);
  }
  bool SetRotationSensorOffset(double value) override
  {
    offsets.push_back(value);
    return CRotationSensor::SetRotationSensorOffset(value);
  }
  std::vector<double> offsets;
};

// A sheet on the headless display; each added page is given the sheet.
using dialogtest::SheetRun;

inline std::wstring TextOf(CWnd& page, UINT id)
{
  wchar_t text[512] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(id)), text, 512);
  return text;
}

inline bool Shown(CWnd& page, UINT id)
{
  return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != 0;
}

} // namespace bladecaltest
