// The dozer through the whole setup wizard, with the machine factory's own dozer type and real
// clicks and keys: a new dozer file on a GNSS receiver shows the dozer's options page, the
// choices made there decide the pages that follow, Finish leaves a file from which the factory
// makes a CBullDozer with the chosen records.
#include "dovrel/gnss/GPS.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/tests/dozers/DozerPageKinds.h"
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace setuptest;

std::string KindOf(CPropertyPage* page) { return dozerpagestest::PageKind(page); }

class BullDozerWizardTest : public SetupWizardFixture {
protected:
  void NewDozerFile()
  {
    file = MachineFile(CBullDozer::StaticIdentifier(), L"Dozer 1");
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentMountPoint = L"Implement Middle";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
  }
  void Choose(UINT id, const wchar_t* text)
  {
    CPropertyPage* page = ActivePage();
    ASSERT_NE(page, nullptr);
    auto* combo = static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
    ASSERT_NE(combo, nullptr);
    const int item = combo->FindStringExact(-1, text);
    ASSERT_GE(item, 0) << "no entry " << CStringA(text).GetString();
    sorviktxtest::Pick(page->m_hWnd, id, item);
  }
  // Next until the completed page; the pages passed, in order.
  std::vector<std::string> NextToTheEnd()
  {
    std::vector<std::string> passed;
    for (int step = 0; step < 12 && !dynamic_cast<CCompletedDlg*>(ActivePage()); ++step) {
      passed.push_back(KindOf(ActivePage()));
      CPropertyPage* before = ActivePage();
      PressNext();
      if (ActivePage() == before)
        break; // the page kept itself
    }
    return passed;
  }
};

TEST_F(BullDozerWizardTest, ANewGNSSDozerFinishedGivesTheFactorysDozerWithTheChosenRecords)
{
  NewDozerFile();
  StartWizard(L"Dozer 1", true);
  OpenModeless();
  PressNext();
  ASSERT_NE(dynamic_cast<CDozerOptionsDlg*>(ActivePage()), nullptr) << KindOf(ActivePage());
  Choose(CMachineOptionsDlg::kPositionInput, L"Custom");
  Choose(CMachineOptionsDlg::kControlInterface, L"Kordel");
  Choose(CMachineOptionsDlg::kAuxiliarySystem, L"DO1");

  const std::vector<std::string> passed = NextToTheEnd();
  EXPECT_EQ(passed, (std::vector<std::string>{"options", "implement", "comms", "precisions", "radio"}))
      << (boxes.empty() ? std::wstring() : boxes[0].text).c_str();
  ASSERT_NE(dynamic_cast<CCompletedDlg*>(ActivePage()), nullptr);
  PressFinish();

  XMLMachine header;
  ASSERT_TRUE(file->ExtractHeader(header, 0));
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Generic"));
  EXPECT_EQ(header.CurrentControlType, CString(L"Kordel"));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"DO1"));
  XMLGPS gps;
  gps.Name = L"Implement Middle";
  gps.Type = CGPS::StaticIdentifier();
  EXPECT_TRUE(file->ExtractRecord(gps, 0)) << "the receiver's record was written by its pages";

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Dozer 1", file.get()));
  auto* dozer = dynamic_cast<CBullDozer*>(machine.get());
  ASSERT_NE(dozer, nullptr) << "the factory made no dozer of the file";
  EXPECT_EQ(dozer->Name(), CString(L"Dozer 1"));
  EXPECT_EQ(dozer->SensorInput(), CString(L"DO1"));
  EXPECT_NE(dynamic_cast<CGPS*>(dozer->PositionSensor()), nullptr) << "the dozer's receiver from the file";
}

} // namespace

namespace {

// The dozer offers no prism on its first page (a total station is never chosen there), so a
// total-station dozer's pages are asked of the factory directly, as the options page asks them.
TEST_F(BullDozerWizardTest, TheFactorysTotalStationDozerGetsTheStationPagesByPositionInput)
{
  const struct {
    const wchar_t* positionInput;
    bool controlBox;
  } cases[] = {{L"Kordel", false}, {L"Hublen-SLR4", true}, {L"Dostrel-SLR4", true}, {L"Vendrak", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.positionInput).GetString());
    CRigvanePage::m_positionInput = c.positionInput;
    // Owned by the factory.
    CMachineOptionsDlg* options = CMachineFactory::Instance()->GetOptionPage(
        CBullDozer::StaticIdentifier(), L"TotalStation", SMP_IMPLEMENT_MIDDLE);
    ASSERT_NE(dynamic_cast<CDozerOptionsDlg*>(options), nullptr);
    std::vector<CRigvanePage*> pages;
    CMachineFactory::Instance()->GetSetupPages(CBullDozer::StaticIdentifier(), pages, L"TotalStation",
                                               SMP_IMPLEMENT_MIDDLE, options);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(dynamic_cast<CGPSImplementDlg*>(pages[0]), nullptr);
    if (c.controlBox) {
      EXPECT_NE(dynamic_cast<mc::CLPSCommsDlg*>(pages[1]), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<CLPSCommsDlg*>(pages[1]), nullptr);
    }
    CMachineFactory::Instance()->FreeSetupPages();
  }
}

} // namespace
