// The scraper machine's six setup pages in the setup wizard's sheet, on the headless screen: a
// single system leaves out the rear receiver's pages, a dual one brings them after the radio
// page; what the pages take goes into the wizard's file, and a scraper machine made from that
// file is built as the pages said.
#include "rigvane/graders/ScraperMachine.h"

#include "dovrel/implement/AgScraper.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/AgMachineSetupDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace scraper_machine_wizard {

class ScraperMachineWizard : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    // The pages come from a scraper machine; they read and write the wizard's file.
    file = MachineFile(setuptest::CSetupTestMachine::kType, L"Leveller 7");
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
    header.CurrentSensorType = L"GPS";
    header.CurrentMountPoint = L"Implement Middle";
    ASSERT_TRUE(file->ModifyHeader(header, 0));
    XMLAgScraper bowls;
    bowls.Scrapers = 1;
    file->CreateRecord(bowls);
    XMLKordel box;
    box.SwitchConfiguration = 1;
    file->CreateRecord(box);
    scraper = std::make_unique<CScraperMachine>(L"Leveller 7", *file);
    scraper->UpdateParametersFromXML(*file);
    RegisterTestType();
    setuptest::TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                               CMachineOptionsDlg* options) {
      scraper->GetSetupPages(pages, L"GPS", SMP_IMPLEMENT_MIDDLE, options);
    };
  }
  void TearDown() override
  {
    SetupWizardFixture::TearDown();
    scraper.reset();
  }
  HWND PageWindow() const { return ActivePage() ? ActivePage()->m_hWnd : nullptr; }
  void Enter(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(PageWindow(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
  }
  void ClickControl(UINT id)
  {
    HWND control = ::GetDlgItem(PageWindow(), static_cast<int>(id));
    ASSERT_NE(control, nullptr) << "no control " << id;
    ClickWindow(control);
    dlgtest::Pump();
  }
  std::string LabelText(UINT id) const
  {
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(PageWindow(), static_cast<int>(id)), text, 64);
    return std::string(CStringA(CString(text)).GetString());
  }
  // One page of the sheet: its kind and receiver, after acting on it as the user would (the
  // system page's choice, the front antenna page's width), then on to the next page or, on the
  // completed page, Finish. The first page of the wizard only moves on.
  void Visit(bool dual, std::vector<std::string>& seen)
  {
    CPropertyPage* page = ActivePage();
    if (dynamic_cast<CCompletedDlg*>(page)) {
      seen.push_back("completed");
      PressFinish();
      return;
    }
    if (dynamic_cast<CAgMachineSetupDlg*>(page)) {
      seen.push_back("system");
      ClickControl(dual ? CAgMachineSetupDlg::kDual : CAgMachineSetupDlg::kSingle);
    } else if (auto* antenna = dynamic_cast<CGPSImplementDlg*>(page)) {
      seen.push_back("antenna " + std::string(CStringA(antenna->m_gpsName).GetString()));
      if (antenna->m_gpsName == CScraperMachine::kFrontReceiverName) {
        Enter(CGPSImplementDlg::kWidth, L"3.5");
        // The antenna 0.3 m behind and 0.2 m inside the bowl's middle, as the labels ask, its
        // slant height measured.
        Enter(CGPSImplementDlg::kHeight, L"2.5");
        Enter(CGPSImplementDlg::kBehind, L"0.3");
        Enter(CGPSImplementDlg::kInside, L"0.2");
        behindLabel = LabelText(CGPSImplementDlg::kBehindLabel);
        insideLabel = LabelText(CGPSImplementDlg::kInsideLabel);
        heightLabel = LabelText(CGPSImplementDlg::kHeightLabel);
      }
    } else if (auto* comms = dynamic_cast<CGPSCommsDlg*>(page)) {
      seen.push_back(comms->m_secondary ? "comms rear" : "comms front");
    } else if (dynamic_cast<CGNSSRadioDlg*>(page)) {
      seen.push_back("radio");
    } else if (!dynamic_cast<CNameAndTypeDlg*>(page)) {
      seen.push_back("other");
    }
    PressNext();
  }
  // The file as the pages left it: the bowl count, the rear receiver's record only for two
  // bowls, the front bowl's width; and a scraper machine made from it.
  void ExpectBuiltAs(bool dual)
  {
    XMLAgScraper bowls;
    ASSERT_TRUE(file->ExtractRecord(bowls, 0));
    EXPECT_EQ(bowls.Scrapers, dual ? 2u : 1u);
    XMLGPS rear;
    rear.Name = CScraperMachine::kRearReceiverName;
    EXPECT_EQ(file->ExtractRecord(rear, 0) && rear.Name == CScraperMachine::kRearReceiverName, dual);
    CScraperMachine built(L"Leveller 7", *file);
    built.UpdateParametersFromXML(*file);
    EXPECT_EQ(built.DualScraperMode(), dual);
    EXPECT_EQ(built.PositionSensors().size(), dual ? 2u : 1u);
    EXPECT_NEAR(built.FrontScraper()->Width(), 3.5, 1e-9);
    // What was entered behind is stored as a negative distance ahead; inside as entered.
    EXPECT_EQ(behindLabel, "Behind (3)");
    EXPECT_EQ(insideLabel, "Inside (2)");
    // The slant height's label names what it asks for, not only its number.
    EXPECT_EQ(heightLabel, "Height (1)");
    XMLImplement bowl;
    bowl.Name = CScraperMachine::kFrontScraperName;
    ASSERT_TRUE(file->ExtractRecord(bowl, 0));
    const auto antenna = std::find_if(bowl.PointsOfInterest.begin(), bowl.PointsOfInterest.end(),
                                      [](const XMLOffset3D& p) { return p.Name == L"Implement Middle"; });
    ASSERT_NE(antenna, bowl.PointsOfInterest.end());
    EXPECT_NEAR(antenna->Ahead, -0.3, 1e-9);
    EXPECT_NEAR(antenna->Right, 0.2, 1e-9);
  }

  using Seen = std::vector<std::string>;
  struct Case {
    bool dual;
    Seen pages;
  };
  static std::vector<Case> Cases()
  {
    return {{false, {"system", "antenna GPS - Front", "comms front", "radio", "completed"}},
            {true,
             {"system", "antenna GPS - Front", "comms front", "radio", "antenna GPS - Rear", "comms rear",
              "completed"}}};
  }

  std::unique_ptr<CScraperMachine> scraper;
  std::string behindLabel, insideLabel, heightLabel;
};

TEST_F(ScraperMachineWizard, ASingleSystemSkipsTheRearPagesAndADualOneBringsThemAfterTheRadio)
{
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.dual ? "dual" : "single");
    StartWizard(L"Leveller 7", false);
    OpenModeless();
    Seen seen;
    for (int guard = 0; guard < 12 && ActivePage() && (seen.empty() || seen.back() != "completed"); ++guard)
      Visit(c.dual, seen);
    EXPECT_EQ(seen, c.pages);
    CloseWizard();
    ExpectBuiltAs(c.dual);
  }
}

TEST_F(ScraperMachineWizard, RunModallyThePagesComeInTheSameOrderAndFinishKeepsWhatTheyTook)
{
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.dual ? "dual" : "single");
    StartWizard(L"Leveller 7", false);
    Seen seen;
    // The first page, then one step for each page the case expects.
    std::vector<std::function<void()>> steps(c.pages.size() + 1, [&] { Visit(c.dual, seen); });
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    EXPECT_EQ(wizard->RunWizard(), ID_WIZFINISH);
    EXPECT_FALSE(script.GaveUp()) << "the script's steps left the wizard open";
    EXPECT_EQ(seen, c.pages);
    CloseWizard();
    ExpectBuiltAs(c.dual);
  }
}

} // namespace scraper_machine_wizard
