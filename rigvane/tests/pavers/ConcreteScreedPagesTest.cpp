// The concrete screed machine's options page and the pages behind it: which pages a position
// input and a mount point bring, in which order, for which sensor record and with which title.
#include "rigvane/tests/pavers/ConcreteScreedTestSupport.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/pavers/ConcreteScreedDimensionsDlg.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace concrete_screed_pages_test {
namespace {

using namespace screedtest;

// A page as "kind record title" (the LPS pages also give their secondary record and whether
// they hide it; the second comms page is marked "(secondary)").
std::string Describe(CRigvanePage* page)
{
  const auto text = [](const CString& s) { return std::string(CStringA(s).GetString()); };
  if (auto* p = dynamic_cast<CGNSSRadioDlg*>(page))
    return "radio " + text(p->m_gpsName) + " " + std::to_string(p->m_titleID);
  if (auto* p = dynamic_cast<CGPSPrecisionsDlg*>(page))
    return "precisions " + text(p->m_gpsName) + " " + std::to_string(p->m_titleID);
  if (auto* p = dynamic_cast<CGPSCommsDlg*>(page))
    return "comms " + text(p->m_gpsName) + " " + std::to_string(p->m_titleID) + (p->m_secondary ? " (secondary)" : "");
  if (auto* p = dynamic_cast<CSorvikReceiverDlg*>(page))
    return "pzGPS " + text(p->m_name) + " " + std::to_string(p->m_titleId);
  if (auto* p = dynamic_cast<CLPSCommsDlg*>(page))
    return "lps " + text(p->m_primaryName) + " " + std::to_string(p->m_titleId) + " " + text(p->m_secondaryName) +
           (p->m_singleStation ? " hidden" : " shown");
  if (dynamic_cast<CLPSCommsLRBtDlg*>(page))
    return "bluetooth";
  if (auto* p = dynamic_cast<CConcreteScreedDimensionsDlg*>(page))
    return std::string("dimensions ") + text(p->m_leftRecord) + (p->m_leftShown ? " left" : "") +
           (p->m_rightShown ? " right" : "") + (p->m_totalStation ? " prisms" : "");
  return "other";
}

class ConcreteScreedPages : public ::testing::Test {
protected:
  void TearDown() override { CRigvanePage::ResetSharedState(); }
  // The pages for the sensor and mount; with `withOptions` the options page is made first and
  // handed in, the wizard's position input being `wizardInput`.
  std::vector<std::string> Pages(const CString& input, SensorMountPoint mount, bool withOptions,
                                 const CString& wizardInput)
  {
    Made made = MakeScreed(ScreedSpec(mount));
    std::unique_ptr<CMachineOptionsDlg> options(withOptions ? made.machine->GetOptionsPage(input, mount) : nullptr);
    CRigvanePage::m_positionInput = wizardInput;
    std::vector<CRigvanePage*> pages;
    made.machine->GetSetupPages(pages, input, mount, options.get());
    std::vector<std::string> described;
    for (CRigvanePage* page : pages) {
      described.push_back(Describe(page));
      delete page;
    }
    EXPECT_FALSE(pages.empty());
    if (!pages.empty()) {
      EXPECT_EQ(static_cast<CRigvanePage*>(made.machine->DimensionsPage()), pages.front());
    }
    return described;
  }
};

TEST_F(ConcreteScreedPages, TheDimensionsPageComesFirstThenTheSensorsPages)
{
  const CString gps = CGPS::StaticIdentifier();
  const CString pz = CpzGPS::StaticIdentifier();
  const CString station = CTotalStation::StaticIdentifier();
  const struct {
    const char* label;
    CString input;
    SensorMountPoint mount;
    bool options;
    CString wizardInput;
    std::vector<std::string> pages;
  } cases[] = {
      {"left receiver",
       gps,
       SMP_IMPLEMENT_LEFT,
       false,
       L"",
       {"dimensions Implement Left left", "radio Implement Left 13484", "precisions Implement Left 14158",
        "comms Implement Left 13477"}},
      {"right receiver: the right record as the only one",
       gps,
       SMP_IMPLEMENT_RIGHT,
       false,
       L"",
       {"dimensions Implement Right right", "radio Implement Right 13484", "precisions Implement Right 14158",
        "comms Implement Right 13477"}},
      {"both sides shown, the left sensor's pages alone",
       gps,
       SMP_IMPLEMENT_LEFT_AND_RIGHT,
       false,
       L"",
       {"dimensions Implement Left left right", "radio Implement Left 13484", "precisions Implement Left 14158",
        "comms Implement Left 13477"}},
      {"a generic input keeps the comms page with an options page",
       gps,
       SMP_IMPLEMENT_LEFT,
       true,
       L"Generic",
       {"dimensions Implement Left left", "radio Implement Left 13484", "precisions Implement Left 14158",
        "comms Implement Left 13477"}},
      {"another input with an options page has no comms page",
       gps,
       SMP_IMPLEMENT_LEFT,
       true,
       L"Kordel",
       {"dimensions Implement Left left", "radio Implement Left 13484", "precisions Implement Left 14158"}},
      {"two receivers",
       gps,
       SMP_DUAL_SENSORS,
       false,
       L"",
       {"dimensions Implement Left left right", "radio Implement Left 14167", "precisions Implement Left 14166",
        "comms Implement Left 14165", "precisions Implement Right 14199",
        "comms Implement Right 14198 (secondary)"}},
      {"two pzGPS receivers",
       pz,
       SMP_DUAL_SENSORS,
       true,
       L"Kordel",
       {"dimensions Implement Left left right", "radio Implement Left 14167", "precisions Implement Left 14166",
        "pzGPS Implement Left 14169", "precisions Implement Right 14199", "pzGPS Implement Right 14202"}},
      {"a Tervasc station with an options page: the Bluetooth page alone",
       station,
       SMP_IMPLEMENT_LEFT,
       true,
       L"Dostrel-SLR4",
       {"dimensions Implement Left left prisms", "bluetooth"}},
      {"a Tervasc input without an options page takes the station page",
       station,
       SMP_IMPLEMENT_LEFT,
       false,
       L"Dostrel-SLR4",
       {"dimensions Implement Left left prisms", "lps Implement Left 14168 Implement Left Secondary hidden"}},
      {"a right station",
       station,
       SMP_IMPLEMENT_RIGHT,
       false,
       L"",
       {"dimensions Implement Right right prisms", "lps Implement Right 14201 Implement Right Secondary hidden"}},
      {"two stations",
       station,
       SMP_DUAL_SENSORS,
       false,
       L"",
       {"dimensions Implement Left left right prisms", "lps Implement Left 14168 Implement Left Secondary shown",
        "lps Implement Right 14201 Implement Right Secondary shown"}},
      {"both sides on one station: no second station page",
       station,
       SMP_IMPLEMENT_LEFT_AND_RIGHT,
       false,
       L"",
       {"dimensions Implement Left left right prisms", "lps Implement Left 14168 Implement Left Secondary hidden"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Pages(c.input, c.mount, c.options, c.wizardInput), c.pages);
  }
}

TEST_F(ConcreteScreedPages, TheOptionsPageHasNoLengthOrColourAndOffersTheScreedsControllers)
{
  Made made = MakeScreed();
  std::unique_ptr<CMachineOptionsDlg> options(made.machine->GetOptionsPage(CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT));
  auto* page = dynamic_cast<CPaverOptionsDlg*>(options.get());
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->m_showLengthEdit);
  EXPECT_FALSE(page->m_showBodyColourButton);
  const std::vector<ControlInterfaceOption>& controllers = page->ControlInterfaces();
  const auto find = [&](const wchar_t* identifier) -> const ControlInterfaceOption* {
    for (const ControlInterfaceOption& c : controllers)
      if (c.identifier == identifier)
        return &c;
    return nullptr;
  };
  const ControlInterfaceOption* zuzizoru = find(L"Zuzizoru");
  ASSERT_NE(zuzizoru, nullptr);
  EXPECT_EQ(zuzizoru->text, CString(L"Zuzizoru"));
  EXPECT_FALSE(zuzizoru->flags[0]);
  EXPECT_TRUE(zuzizoru->flags[1]) << "the controller is its own sensor input";
  EXPECT_FALSE(zuzizoru->flags[2]);
  const ControlInterfaceOption* kordel = find(L"Kordel");
  ASSERT_NE(kordel, nullptr);
  EXPECT_EQ(kordel->text, CString(L"Hublen"));
  EXPECT_TRUE(kordel->flags[0]);
  EXPECT_FALSE(kordel->flags[1]);
}

} // namespace
} // namespace concrete_screed_pages_test
