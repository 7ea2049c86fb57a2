// The snow groomer's setup pages: which pages the wizard gets for each mount and options choice,
// and how each antenna page is set for the blade's right and left antennas.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "pemrin/SensorMountPoint.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/smallmachines/SnowGroomerBoomDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace groomer_pages_test {

using namespace groomertest;

std::vector<std::string> Kinds(const std::vector<CRigvanePage*>& pages)
{
  std::vector<std::string> kinds;
  for (CRigvanePage* page : pages) {
    if (auto* antenna = dynamic_cast<CGPSImplementDlg*>(page))
      kinds.push_back(antenna->m_firstAntenna ? "right antenna" : "left antenna");
    else if (dynamic_cast<CSnowGroomerBoomDlg*>(page))
      kinds.push_back("boom");
    else if (dynamic_cast<CGPSPrecisionsDlg*>(page))
      kinds.push_back("precisions");
    else if (dynamic_cast<CGPSCommsDlg*>(page))
      kinds.push_back("comms");
    else if (dynamic_cast<CGNSSRadioDlg*>(page))
      kinds.push_back("radio");
    else
      kinds.push_back("other");
  }
  return kinds;
}

TEST(SnowGroomerPages, TheWizardGetsTheAntennaPagesOfItsMountAndTheReceiverPages)
{
  using K = std::vector<std::string>;
  const struct {
    SensorMountPoint mount;
    const wchar_t* positionInput;
    bool options;
    K kinds;
  } cases[] = {
      {SMP_BODY, L"Dostrel", false, {"right antenna", "precisions", "comms", "radio"}},
      {SMP_BODY, L"Dostrel", true, {"right antenna", "precisions", "radio"}},
      {SMP_BODY, L"Generic", true, {"right antenna", "precisions", "comms", "radio"}},
      {SMP_BODY_LEFT_AND_RIGHT, L"Dostrel", false, {"right antenna", "left antenna", "boom", "precisions", "comms", "radio"}},
      {SMP_BODY_LEFT_AND_RIGHT, L"Dostrel", true, {"right antenna", "left antenna", "boom", "precisions", "radio"}},
  };
  CMachineOptionsDlg options(0);
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mount << " " << CStringA(c.positionInput).GetString() << " " << c.options);
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_positionInput = c.positionInput;
    std::vector<CRigvanePage*> pages{nullptr};
    groomer.GetSetupPages(pages, L"GPS", c.mount, c.options ? &options : nullptr);
    std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
    EXPECT_EQ(Kinds(pages), c.kinds);
    const CString sensorName = IdentifierFromSensorMountPoint(c.mount);
    for (CRigvanePage* page : pages) {
      if (auto* antenna = dynamic_cast<CGPSImplementDlg*>(page)) {
        const bool right = antenna->m_firstAntenna;
        EXPECT_EQ(antenna->m_titleID, 14208u);
        EXPECT_EQ(antenna->m_gpsName, right ? sensorName : CString(L"Body Left"));
        EXPECT_EQ(antenna->m_gpsType, CString(L"GPS"));
        EXPECT_EQ(antenna->m_antennaName,
                  CString(right ? L"Snow Groomer Right Antenna" : L"Snow Groomer Left Antenna"));
        EXPECT_EQ(antenna->m_mountedOn, CString(right ? L"Body" : L"Body Left"));
        EXPECT_EQ(antenna->m_implementName, CString(L"Blade"));
        EXPECT_EQ(antenna->m_implementType, CString(L"Snow Plough"));
        EXPECT_EQ(antenna->m_toFrontElement, CString(L"ToFront"));
        EXPECT_EQ(antenna->m_bitmapID, right ? 13290u : 14825u);
        EXPECT_EQ(antenna->m_toFront, right);
        EXPECT_FALSE(antenna->m_slantAbove);
        EXPECT_EQ(antenna->m_hideAbove, !right);
      }
      if (auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(page)) {
        EXPECT_EQ(precisions->m_gpsName, sensorName);
      }
      if (auto* comms = dynamic_cast<CGPSCommsDlg*>(page)) {
        EXPECT_EQ(comms->m_gpsName, sensorName);
      }
      if (auto* radio = dynamic_cast<CGNSSRadioDlg*>(page)) {
        EXPECT_EQ(radio->m_gpsName, sensorName);
        EXPECT_EQ(radio->m_implementName, CString(L"Body"));
      }
    }
  }
  CRigvanePage::ResetSharedState();
}

TEST(SnowGroomerPages, AnUnpicturedMountKeepsThePagesOwnDefaults)
{
  auto file = GroomerFile({});
  TestGroomer groomer(kGroomerName, *file);
  CRigvanePage::ResetSharedState();
  std::vector<CRigvanePage*> pages;
  groomer.GetSetupPages(pages, L"GPS", SMP_BODY_MIDDLE, nullptr);
  std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
  auto* antenna = dynamic_cast<CGPSImplementDlg*>(pages.front());
  ASSERT_NE(antenna, nullptr);
  const CGPSImplementDlg defaults;
  EXPECT_EQ(antenna->m_bitmapID, defaults.m_bitmapID);
  EXPECT_EQ(antenna->m_slantAbove, defaults.m_slantAbove);
  EXPECT_FALSE(antenna->m_toFront);
  EXPECT_EQ(Kinds(pages), (std::vector<std::string>{"right antenna", "precisions", "comms", "radio"}));
  CRigvanePage::ResetSharedState();
}

} // namespace groomer_pages_test
