// The machine factory's setup and options pages: which type's prototype makes them, how long the
// factory keeps them (until it is asked again, frees them or ends), and that a page the caller
// listed before stays the caller's.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace setuptest;

// Test hooks make the pages here, so the tests can judge the factory's ownership by counting: the
// Live() counts of the two test page classes show which objects it has deleted and which it still
// keeps.
class FactoryPagesTest : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    RegisterTestType();
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                    SensorMountPoint mountPoint, CMachineOptionsDlg*) {
      askedSensor = sensorId;
      askedMount = mountPoint;
      pages.push_back(new TestSetupPage(L"A"));
      // A null between two pages: one request adds three entries but creates only two objects, so
      // the tests expect a size of 3 beside a live count of 2, and deletion has to pass over the
      // gap.
      pages.push_back(nullptr);
      pages.push_back(new TestSetupPage(L"B"));
    };
    TestPages().optionsPage = [](const CString&, SensorMountPoint) { return new TestOptionsDlg(); };
  }
  CMachineFactory& Factory() { return *CMachineFactory::Instance(); }
  CString askedSensor;
  SensorMountPoint askedMount = SMP_BODY;
};

TEST_F(FactoryPagesTest, AskingAgainDeletesThePagesHandedOutBefore)
{
  std::vector<CRigvanePage*> first;
  Factory().GetSetupPages(CSetupTestMachine::kType, first, L"GPS", SMP_IMPLEMENT_RIGHT, nullptr);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(TestSetupPage::Live(), 2);
  EXPECT_EQ(askedSensor, CString(L"GPS"));
  EXPECT_EQ(askedMount, SMP_IMPLEMENT_RIGHT);
  // A fresh list for the second request. The pointers in the first one dangle once that call
  // returns, so nothing below reads them.
  std::vector<CRigvanePage*> second;
  Factory().GetSetupPages(CSetupTestMachine::kType, second, L"pzGPS", L"Body");
  EXPECT_EQ(TestSetupPage::Live(), 2) << "the first call's pages are gone";
  // The first call left SMP_IMPLEMENT_RIGHT here, so finding SMP_BODY proves that the second call
  // passed on its own converted value.
  EXPECT_EQ(askedMount, SMP_BODY) << "the text form converts the mount point";
  EXPECT_EQ(TestPages().optionsHandedToSetup, nullptr) << "and hands no options page";

  CMachineOptionsDlg* options = Factory().GetOptionPage(CSetupTestMachine::kType, L"GPS", SMP_BODY);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(TestOptionsDlg::Live(), 1);
  Factory().GetOptionPage(CSetupTestMachine::kType, L"GPS", SMP_BODY);
  EXPECT_EQ(TestOptionsDlg::Live(), 1) << "the options page handed out before is gone";
  EXPECT_EQ(TestSetupPage::Live(), 2) << "asking for the options page keeps the setup pages";
  CMachineFactory::DestroyInstance();
  EXPECT_EQ(TestSetupPage::Live(), 0) << "the factory's end deletes what it kept";
  EXPECT_EQ(TestOptionsDlg::Live(), 0);
}

TEST_F(FactoryPagesTest, FreeingDeletesThePagesAndEmptiesTheWizardsList)
{
  std::vector<CRigvanePage*> pages;
  Factory().GetSetupPages(CSetupTestMachine::kType, pages, L"GPS", SMP_BODY, nullptr);
  // Index 1 is the hook's null entry, so the wizard's list gets only the two real pages. Freeing
  // must empty this list as well, or it would keep pointers to deleted pages.
  CRigvanePage::m_pages = {pages[0], pages[2]};
  Factory().FreeSetupPages();
  EXPECT_EQ(TestSetupPage::Live(), 0);
  EXPECT_TRUE(CRigvanePage::m_pages.empty());
}

TEST_F(FactoryPagesTest, APageTheCallerListedStaysTheCallers)
{
  // This page lives on the stack, so a factory that deleted everything in the list would destroy
  // it twice. The list then holds it and the hook's three entries, four in all.
  TestSetupPage own(L"the caller's");
  std::vector<CRigvanePage*> pages{&own};
  Factory().GetSetupPages(CSetupTestMachine::kType, pages, L"GPS", SMP_BODY, nullptr);
  ASSERT_EQ(pages.size(), 4u);
  Factory().FreeSetupPages();
  EXPECT_EQ(TestSetupPage::Live(), 1) << "only the type's pages were deleted";
}

TEST_F(FactoryPagesTest, AnUnknownTypeHasTheDefaultMachinesPages)
{
  std::vector<CRigvanePage*> pages;
  Factory().GetSetupPages(L"NoSuchType", pages, L"GPS", SMP_BODY, nullptr);
  EXPECT_TRUE(pages.empty());
  EXPECT_EQ(Factory().GetOptionPage(L"NoSuchType", L"GPS", SMP_BODY), nullptr);
  EXPECT_TRUE(TestPages().asked.empty()) << "the test type was not asked";
}

} // namespace
