// The wheel loader's setup pages: which pages the wizard gets for one and for two receivers, and
// how each antenna page is set for the body's main and auxiliary antennas.
#include "rigvane/tests/smallmachines/WheelLoaderTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/SensorMountPoint.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/RigvanePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wheelloader_pages_test {

using namespace loadertest;

// Owns the pages that GetSetupPages puts in the list and deletes them when it goes out of scope,
// so a failed ASSERT that returns early frees them too. A copy would delete the same pages twice,
// so it is handed on by its list.
struct Pages {
  ~Pages()
  {
    for (CRigvanePage* page : list)
      delete page;
  }
  std::vector<CRigvanePage*> list;
};

// Turns the pages into words in list order, so one comparison checks both which pages came and
// their sequence. An unexpected class becomes "other" rather than being skipped, which makes the
// comparison fail.
std::vector<std::string> Kinds(const std::vector<CRigvanePage*>& pages)
{
  std::vector<std::string> kinds;
  for (CRigvanePage* page : pages) {
    if (auto* antenna = dynamic_cast<CGPSImplementDlg*>(page))
      kinds.push_back(antenna->m_antennaName == CLoaderBucket::kMainAntenna ? "main antenna" : "aux antenna");
    else if (dynamic_cast<CGPSPrecisionsDlg*>(page))
      kinds.push_back("precisions");
    else if (dynamic_cast<CGNSSRadioDlg*>(page))
      kinds.push_back("radio");
    else
      kinds.push_back("other");
  }
  return kinds;
}

TEST(WheelLoaderPages, TheWizardGetsTheAntennaPagesOfItsReceiversAndTheReceiverPages)
{
  using K = std::vector<std::string>;
  // The lower-case row gets the same three pages as "GPS": the two-receiver choice is matched with
  // its case.
  const struct {
    const wchar_t* positionInput;
    K kinds;
  } cases[] = {
      {L"GPS", {"main antenna", "precisions", "radio"}},
      {L"GPS+GPS", {"main antenna", "aux antenna", "precisions", "radio"}},
      {L"gps+gps", {"main antenna", "precisions", "radio"}},
  };
  auto loader = MountedLoader();
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.positionInput).GetString());
    // A new list for each case, declared after the loader so that the pages are deleted while the
    // machine still exists.
    Pages pages;
    loader->GetSetupPages(pages.list, c.positionInput, SMP_BODY, nullptr);
    EXPECT_EQ(Kinds(pages.list), c.kinds);
    // These checks pass over pages of other classes; that the precisions and radio pages are there
    // at all is settled by the comparison of kinds above.
    for (CRigvanePage* page : pages.list) {
      if (auto* precisions = dynamic_cast<CGPSPrecisionsDlg*>(page)) {
        EXPECT_EQ(precisions->m_gpsName, CString(L"Body"));
        EXPECT_EQ(precisions->m_gpsType, CGPS::StaticIdentifier());
      }
      if (auto* radio = dynamic_cast<CGNSSRadioDlg*>(page)) {
        EXPECT_EQ(radio->m_gpsName, CString(L"Body"));
        EXPECT_EQ(radio->m_gpsType, CGPS::StaticIdentifier());
        // The radio page names the main antenna in the two-receiver case as well.
        EXPECT_EQ(radio->m_implementName, CString(CLoaderBucket::kMainAntenna));
      }
    }
  }
}

TEST(WheelLoaderPages, EachAntennaPageIsSetForItsAntenna)
{
  auto loader = MountedLoader();
  Pages pages;
  loader->GetSetupPages(pages.list, L"GPS+GPS", SMP_BODY, nullptr);
  // The loop below indexes pages 0 and 1, so a shorter list has to end the test here.
  ASSERT_GE(pages.list.size(), 2u);
  struct Expected {
    UINT title, picture;
    const wchar_t* antenna;
    int insideSign;
    bool widthShown;
  };
  // The rows stand in the order of the page list, main antenna first, because one index reads
  // both.
  const Expected expected[] = {{14282, 13226, CLoaderBucket::kMainAntenna, 1, true},
                               {14281, 13227, CLoaderBucket::kAuxAntenna, 0, false}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* page = dynamic_cast<CGPSImplementDlg*>(pages.list[static_cast<size_t>(i)]);
    ASSERT_NE(page, nullptr);
    const Expected& e = expected[i];
    EXPECT_EQ(page->m_titleID, e.title);
    EXPECT_EQ(page->m_bitmapID, e.picture);
    EXPECT_EQ(page->m_antennaName, CString(e.antenna));
    EXPECT_EQ(page->m_gpsName, CString(L"Body"));
    EXPECT_EQ(page->m_gpsType, CGPS::StaticIdentifier());
    EXPECT_EQ(page->m_mountedOn, CString(L"Body"));
    EXPECT_EQ(page->m_implementName, CString(L"Loader Bucket"));
    EXPECT_EQ(page->m_insideLabel, CString(L"To center(2)"));
    EXPECT_EQ(page->m_behindLabel, CString(L"To pivot(3)"));
    EXPECT_EQ(page->m_insideSign, e.insideSign);
    EXPECT_TRUE(page->m_behindNegated);
    EXPECT_EQ(page->m_widthFromMachine, e.widthShown);
    EXPECT_EQ(page->m_hideWidth, !e.widthShown);
    // The main antenna is the receiver record's first antenna, the auxiliary one its second (were
    // both first, the auxiliary page would write its antenna over the main one's).
    EXPECT_EQ(page->m_firstAntenna, i == 0);
    // Loading the text ties the numeric title to the words a user sees; a missing string resource
    // ends the test.
    CString title;
    ASSERT_TRUE(title.LoadString(e.title));
    EXPECT_EQ(title, CString(i == 0 ? L"Wheel Loader Antenna" : L"Wheel Loader Antenna (Aux)"));
  }
}

} // namespace wheelloader_pages_test
