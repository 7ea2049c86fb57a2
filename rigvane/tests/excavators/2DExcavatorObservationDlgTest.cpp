// The excavator's observation dialog run modally on the headless screen: the bar fills one step
// per tick of timer 27 and the dialog ends with OK on the tick after the last step (at once for
// no steps); Cancel ends it early. The test sends the ticks; the dialog's own timer is set out
// of reach.
#include "rigvane/excavators/2DExcavatorObservationDlg.h"

#include "pemrin/BitmapButton.h"
#include "rigvane/dialogs/SlopeElementDlg.h"
#include "rigvane/tests/dialogs/MachineDialogsTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <string>

namespace excavator_observation_test {

using Dlg = C2DExcavatorObservationDlg;
constexpr UINT kOutOfReach = 0x7FFFFFFF;

class ExcavatorObservationDlgTest : public dialogtest::DialogsFixture {
protected:
  static void Tick(Dlg& dlg, UINT_PTR id = Dlg::kTimer)
  {
    ::SendMessageW(dlg.m_hWnd, WM_TIMER, id, 0);
    dlgtest::Pump();
  }
  static bool Up(Dlg& dlg) { return ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd); }
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

TEST_F(ExcavatorObservationDlgTest, TheBarFillsOneStepPerTickAndTheTickAfterTheLastEndsWithOk)
{
  for (const int steps : {0, 1, 3, 30}) {
    SCOPED_TRACE(steps);
    SlopeObservation observation;
    observation.requiredCount = steps;
    Dlg dlg(observation, nullptr);
    dlg.SetTimerPeriod(kOutOfReach);
    std::wstring status;
    bool timer = false;
    int lower = -1, upper = -1;
    std::vector<int> positions;
    bool upBeforeLast = false;
    script.Run({[&] {
      status = Text(Item(dlg, Dlg::kStatus));
      timer = dlg.TimerRunning();
      PBRANGE range{};
      ::SendMessageW(Item(dlg, Dlg::kProgress), PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
      lower = range.iLow;
      upper = range.iHigh;
      positions.push_back(dlg.Progress().GetPos());
      for (int i = 0; i < steps; ++i) {
        Tick(dlg);
        positions.push_back(dlg.Progress().GetPos());
      }
      upBeforeLast = Up(dlg);
      Tick(dlg);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(status, L"Measuring...");
    EXPECT_TRUE(timer);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, steps);
    ASSERT_EQ(positions.size(), static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i)
      EXPECT_EQ(positions[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(upBeforeLast) << "the bar's last step leaves the dialog up for one more tick";
    EXPECT_FALSE(dlg.TimerRunning()) << "the timer is stopped with the dialog";
  }
}

TEST_F(ExcavatorObservationDlgTest, CancelBeforeTheBarIsFullEndsWithCancel)
{
  SlopeObservation observation;
  observation.requiredCount = 30;
  Dlg dlg(observation, nullptr);
  dlg.SetTimerPeriod(kOutOfReach);
  std::wstring cancelText;
  bool pictureMade = false;
  int position = -1;
  script.Run({[&] {
    Tick(dlg);
    Tick(dlg);
    // Another timer of the window is not the pacing one.
    Tick(dlg, 5);
    position = dlg.Progress().GetPos();
    ASSERT_NE(dlg.CancelBitmapButton(), nullptr);
    cancelText = Text(dlg.CancelBitmapButton()->m_hWnd);
    pictureMade = dlg.PictureButton() != nullptr;
    ClickWindow(dlg.CancelBitmapButton());
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(position, 2);
  EXPECT_EQ(cancelText, L"Cancel");
  EXPECT_TRUE(pictureMade);
  EXPECT_FALSE(dlg.TimerRunning());
  EXPECT_EQ(dlg.CancelBitmapButton(), nullptr) << "the buttons go with the window";
}

} // namespace excavator_observation_test
