// The elevation adjust dialog each total-station kind hands out, with the status page of its
// kind (the plain station its position page), owned by the station: a second call replaces both.
#include "dovrel/dialogs/SensorAdjustDlg.h"
#include "dovrel/mc/LPS.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "dovrel/totalstation/MireloModels.h"
#include "dovrel/totalstation/RoboticTSStatusDlg.h"
#include "dovrel/totalstation/TSElevationAdjustDlg.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalstationStatusDlg.h"
#include "pemrin/XMLMachineFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

enum class Page { Plain, Robotic, LPS };

TEST(AdjustmentDialogs, EachStationKindHandsOutTheAdjustDialogWithItsStatusPage)
{
  CXMLMachineFile file;
  file.NewDocument();
  const struct {
    const char* name;
    std::function<std::unique_ptr<CTotalStation>()> make;
    Page page;
  } cases[] = {
      {"base", [&] { return std::make_unique<CTotalStation>(L"TS", file, nullptr); }, Page::Plain},
      {"robotic", [&] { return std::make_unique<CHalvexRoboticTS>(L"TS", file, nullptr); }, Page::Robotic},
      {"sister brand", [&] { return std::make_unique<CMireloObelvan>(L"TS", file, nullptr); }, Page::Robotic},
      {"machine control", [&] { return std::make_unique<CKorvelmMC>(L"TS", file, nullptr); }, Page::LPS},
      {"runtime-driven", [&] { return std::make_unique<mc::CLPS>(L"TS", file, nullptr); }, Page::LPS},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CTotalStation> station = c.make();
    CSensorAdjustDlg* adjust = station->GetAdjustmentDlg(nullptr, nullptr, 7);
    ASSERT_NE(dynamic_cast<CTSElevationAdjustDlg*>(adjust), nullptr) << c.name;
    CSensorStatusDlg* status = adjust->StatusDlg();
    switch (c.page) {
    case Page::Plain:
      ASSERT_NE(dynamic_cast<CTotalstationStatusDlg*>(status), nullptr) << c.name;
      EXPECT_EQ(status->InfoButtonString(), CString(L"TS info...")) << c.name;
      break;
    case Page::Robotic: EXPECT_NE(dynamic_cast<CRoboticTSStatusDlg*>(status), nullptr) << c.name; break;
    case Page::LPS: EXPECT_NE(dynamic_cast<CLPSStatusDlg*>(status), nullptr) << c.name; break;
    }
    // A second call replaces both; the station frees what it made (the leak checker watches).
    CSensorAdjustDlg* again = station->GetAdjustmentDlg(nullptr, nullptr, 7);
    ASSERT_NE(again, nullptr) << c.name;
    EXPECT_NE(again->StatusDlg(), nullptr) << c.name;
  }
}

} // namespace
