// The drill's setup pages by the sensor and the wizard's position input: the drill's five pages
// first, then the receiver's communications page (without an options page, or for the generic
// position input), precisions and radio pages (for a receiver only), each on the "Cab" record.
#include "rigvane/tests/drills/DrillTestSupport.h"

#include "rigvane/drills/DrillAntennaPages.h"
#include "rigvane/drills/DrillBoomAndSensorsDlg.h"
#include "rigvane/drills/DrillHeadsDlg.h"
#include "rigvane/drills/DrillSwingBoomDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace drill_setup_pages_test {

enum Kind { kMounts, kHeights, kFrame, kSwing, kFeeders, kComms, kPrecisions, kRadio, kOther };

Kind KindOf(CRigvanePage* page)
{
  if (dynamic_cast<CDrillGPSAntennaMounts*>(page))
    return kMounts;
  if (dynamic_cast<CDrillGPSAntennaHeights*>(page))
    return kHeights;
  if (dynamic_cast<CDrillBoomAndSensorsDlg*>(page))
    return kFrame;
  if (dynamic_cast<CDrillSwingBoomDlg*>(page))
    return kSwing;
  if (dynamic_cast<CDrillHeadsDlg*>(page))
    return kFeeders;
  if (dynamic_cast<CGPSCommsDlg*>(page))
    return kComms;
  if (dynamic_cast<CGPSPrecisionsDlg*>(page))
    return kPrecisions;
  if (dynamic_cast<CGNSSRadioDlg*>(page))
    return kRadio;
  return kOther;
}

// The wizard's position input for one test, put back after it.
struct PositionInput {
  explicit PositionInput(const wchar_t* input) : before(CRigvanePage::m_positionInput)
  {
    CRigvanePage::m_positionInput = input;
  }
  ~PositionInput() { CRigvanePage::m_positionInput = before; }
  CString before;
};

} // namespace drill_setup_pages_test

using namespace drill_setup_pages_test;

TEST(DrillSetupPages, TheDrillsPagesThenTheReceiversByTheSensorAndThePositionInput)
{
  struct Case {
    const char* what;
    const wchar_t* sensor;
    bool options;
    const wchar_t* positionInput;
    std::vector<Kind> pages;
  };
  const std::vector<Kind> drill = {kMounts, kHeights, kFrame, kSwing, kFeeders};
  const auto with = [&](std::vector<Kind> more) {
    std::vector<Kind> all = drill;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"a receiver without an options page", L"GPS", false, L"Hublen", with({kComms, kPrecisions, kRadio})},
      {"a receiver's name holding its identifier", L"Main GPS", true, L"Generic",
       with({kComms, kPrecisions, kRadio})},
      {"a receiver on another position input", L"GPS", true, L"Hublen", with({kPrecisions, kRadio})},
      {"no receiver, the generic input", L"Vendrak", true, L"Generic", drill},
      {"no receiver, another input", L"Vendrak", true, L"Hublen", drill},
      {"no receiver, no options page", L"Vendrak", false, L"Hublen", with({kComms})},
  };
  const auto rig = drilltest::DrillFromRecord(XMLDrill());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PositionInput input(c.positionInput);
    CMachineOptionsDlg options(13214);
    std::vector<CRigvanePage*> pages = {nullptr}; // cleared first
    rig->GetSetupPages(pages, c.sensor, SMP_BODY, c.options ? &options : nullptr);
    std::vector<Kind> kinds;
    for (CRigvanePage* page : pages)
      kinds.push_back(KindOf(page));
    EXPECT_EQ(kinds, c.pages);
    for (CRigvanePage* page : pages) {
      if (auto* comms = dynamic_cast<CGPSCommsDlg*>(page)) {
        EXPECT_EQ(comms->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(comms->m_gpsType, std::wstring(c.sensor).find(L"GPS") != std::wstring::npos
                                        ? CString(L"GPS")
                                        : CString(c.sensor));
      }
      if (auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(page)) {
        EXPECT_EQ(precisions->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(precisions->m_gpsType, CString(L"GPS"));
      }
      if (auto* radio = dynamic_cast<CGNSSRadioDlg*>(page)) {
        EXPECT_EQ(radio->m_gpsName, CString(L"Cab"));
        EXPECT_EQ(radio->m_implementName, CString(L"Body"));
      }
      delete page;
    }
  }
}
