// The status dialog's target elevation: the station measures the prism, which sits above the
// implement's point of interest by the implement's sensor offset above; the dialog shows the point
// of interest, unless the station measures reflectorless onto the point itself.
#include "dovrel/implement/FixedBlade.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalstationStatusDlg.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tstest;

namespace {

// A station whose last measured target and reflectorless mode the test sets.
class MeasuredStation : public CTotalStation {
public:
  using CTotalStation::CTotalStation;
  void Measure(const geo_nee& target) { SetCurrentGrid(target); }
  void SetReflectorless(bool on) { m_bReflectorless.store(on); }
};

class StatusDialogElevation : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    DialogFixture::SetUp();
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", L"Serial Cable"));
    station = std::make_unique<MeasuredStation>(CString(L"TS1"), file, nullptr);
    blade = std::make_unique<CFixedBlade>(L"Blade", file);
    blade->ChangeSensorOffset(1.25, 0.0, 0.0);
  }
  // The target the dialog shows once opened.
  geo_nee Shown(CTotalstationStatusDlg& dlg)
  {
    EXPECT_TRUE(dlg.Create());
    dlgtest::Pump();
    CGeoPoint target = dlg.TargetPoint();
    geo_nee shown{};
    target.GetGrid(shown);
    if (dlg.m_hWnd)
      dlg.DestroyWindow();
    dlgtest::Pump();
    return shown;
  }

  CXMLMachineFile file;
  std::unique_ptr<MeasuredStation> station;
  std::unique_ptr<CFixedBlade> blade;
};

} // namespace

TEST_F(StatusDialogElevation, ThePrismIsLoweredByTheImplementsSensorOffsetUnlessReflectorless)
{
  const struct {
    const char* name;
    bool withImplement;
    bool reflectorless;
    double measured;
    double shown;
  } cases[] = {
      {"prism above the implement", true, false, 100.0, 98.75},
      {"reflectorless onto the point", true, true, 100.0, 100.0},
      {"no implement to lower by", false, false, 100.0, 100.0},
      {"a negative elevation", true, false, -3.5, -4.75},
      {"nothing measured yet", true, false, GEO_UNSET, GEO_UNSET},
  };
  for (const auto& c : cases) {
    station->SetReflectorless(c.reflectorless);
    station->Measure(geo_nee{1200.0, 3400.0, c.measured});
    CTotalstationStatusDlg dlg(station.get(), c.withImplement ? blade.get() : nullptr, nullptr, 0);
    const geo_nee shown = Shown(dlg);
    EXPECT_EQ(shown.elev, c.shown) << c.name;
    // Plan position is the measured one in every case.
    EXPECT_EQ(shown.north, 1200.0) << c.name;
    EXPECT_EQ(shown.east, 3400.0) << c.name;
  }
}

TEST_F(StatusDialogElevation, TheOffsetIsTheImplementsAsTheDialogOpens)
{
  station->Measure(geo_nee{10.0, 20.0, 30.0});
  // Made by the station for the implement it is handed; the offset read is the one the implement
  // has when the dialog opens, and the dialog keeps its snapshot afterwards.
  blade->ChangeSensorOffset(2.0, 0.0, 0.0);
  CTotalstationStatusDlg* dlg = station->CreateStatusDialog(blade.get(), nullptr);
  ASSERT_NE(dlg, nullptr);
  ASSERT_TRUE(dlg->Create());
  dlgtest::Pump();
  CGeoPoint target = dlg->TargetPoint();
  EXPECT_EQ(target.Elevation(), 28.0);
  blade->ChangeSensorOffset(0.5, 0.0, 0.0);
  CGeoPoint still = dlg->TargetPoint();
  EXPECT_EQ(still.Elevation(), 28.0);
  station->EndSensorAdjust();
  dlgtest::Pump();
}
