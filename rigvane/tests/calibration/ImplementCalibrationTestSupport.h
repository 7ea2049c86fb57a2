// What the implement calibration tests share: a machine laid out in its own frame (edges,
// sensors, tracks) and turned onto the grid at a heading, a sensor whose static observations a
// test scripts, and a fixture on the headless display that answers the sheet's message boxes
// and keeps their texts.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/MessageBoxIds.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/WizardSheet.h"
#include "rigvane/calibration/ImplementCalibrateWizard.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "testsupport/ModalScript.h"
#include "zentha/GeoTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace implcaltest {

// A local offset: ahead, above, right (metres).
struct Local {
  double ahead = 0.0, above = 0.0, right = 0.0;
};

// The grid point `local` away from `base` on a machine heading `heading` (radians from grid
// north, clockwise).
inline geo_nee At(const geo_nee& base, double heading, const Local& local)
{
  const double c = std::cos(heading), s = std::sin(heading);
  return geo_nee{base.north + local.ahead * c - local.right * s,
                 base.east + local.ahead * s + local.right * c, base.elev + local.above};
}

inline CGeoPoint Point(const geo_nee& p)
{
  return CGeoPoint(p.north, p.east, p.elev);
}

// A sensor whose static observation answers a scripted point (or fails), keeping the requests.
class ObservingSensor : public CNoPositionSensor {
public:
  bool MakeObservation(SensorObservation& observation) override
  {
    requests.push_back(observation);
    if (!observed)
      return false;
    observation.point = *observed;
    return true;
  }
  double MaxAllowableStaticHorzPrecisions() override { return 0.025; }
  double MaxAllowableStaticVertPrecisions() override { return 0.04; }

  std::optional<CGeoPoint> observed;
  std::vector<SensorObservation> requests;
};

class CalibrationFixture : public dialogtest::DialogsFixture {
protected:
  // Metres everywhere, three dimensions.
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->SetHorizontalDistance(hdist_Meters);
    units->SetVerticalDistance(vdist_Meters);
    units->SetLength(length_Meters);
    units->SetDimension(dimension_3D);
  }
  // Runs `action`; every control-set message box it shows is read and answered with OK.
  template <class Action> std::vector<std::wstring> Answering(Action action)
  {
    std::vector<std::wstring> texts;
    testsupport::ModalScript script(50, testsupport::ModalScript::Start::Dialog);
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < 3; ++i)
      steps.push_back([&] { AnswerBox(texts); });
    script.Run(steps);
    action();
    script.Stop();
    return texts;
  }
  static void AnswerBox(std::vector<std::wstring>& texts)
  {
    auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
    if (!box)
      return;
    CString caption;
    box->GetWindowText(caption);
    texts.push_back(std::wstring(caption.GetString()) + L"|" + Text(Item(*box, IDC_MESSAGE_TEXT)));
    ClickWindow(box->YesOkButton());
  }
};

} // namespace implcaltest

// ---- Pages in a sheet ----

namespace implcaltest {

// A click in the middle of the window, through the window manager.
inline void ClickCentre(HWND window)
{
  RECT r{};
  ::GetClientRect(window, &r);
  dlgtest::Click(window, r.right / 2, r.bottom / 2);
}

// A calibration sheet shown modeless on the headless display with the pages a test adds (each
// given the sheet, as a machine does), driven through the sheet's own buttons; made for the
// two-edge mode unless told another.
template <class Sheet = CImplementCalibrateWizard> class SheetRun : public dialogtest::SheetRun<Sheet> {
public:
  explicit SheetRun(int mode = implcal_TwoEdges) : dialogtest::SheetRun<Sheet>(mode) {}
};

} // namespace implcaltest
