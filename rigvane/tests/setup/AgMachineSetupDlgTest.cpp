// The agricultural scraper system page under a running wizard sheet with real clicks: the
// control box and scraper records choose the shown system and switches on every activation;
// leaving writes both by modifying only, creates or removes the rear scraper's records and adds
// or removes the wizard's jump past the rear scraper's pages.
#include "rigvane/setup/AgMachineSetupDlg.h"

#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <optional>

namespace agsetuptest {

using namespace setuptest;
using sorviktxtest::ClickCentre;
using Page = CAgMachineSetupDlg;

// Drives the page inside a real modeless wizard and checks both sides of its work: the records in
// the machine file and the page that Next or Back arrives at. Records a test needs are stored
// before Open, since the page takes its switches and system from the file when it is shown. Clicks
// then change the controls, and the file is read again after PressNext, because the page writes
// when it is left. The rear records are found by the two names below, which Open also hands to the
// page, so both sides must use the same ones.
constexpr const wchar_t* kRearGPS = L"GPS - Rear";
constexpr const wchar_t* kRearImplement = L"Scraper - Rear";

class AgMachineSetupPage : public SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    file = MachineFile(CSetupTestMachine::kType, L"Scraper 1");
  }
  // The wizard with the page, the front scraper's last page and the rear scraper's page, moved
  // on to the page.
  void Open()
  {
    RegisterTestType();
    // The callback captures the fixture and sets its page pointers while the wizard is being
    // built, so they are null before the first Open and replaced by each later one.
    TestPages().setupPages = [this](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                                    CMachineOptionsDlg*) {
      page = new Page();
      front = new TestSetupPage(L"front");
      rear = new TestSetupPage(L"rear");
      // The page puts its jump on this one: with a single system, Next from the front page goes to
      // the finished page, past the rear page.
      page->m_jumpFromPage = front;
      page->m_rearGPSName = kRearGPS;
      page->m_rearImplementName = kRearImplement;
      pages.insert(pages.end(), {page, front, rear});
    };
    StartWizard(L"Scraper 1", false);
    OpenModeless();
    // The wizard opens on a page of its own in front of these, so one Next reaches the page under
    // test.
    PressNext();
    ASSERT_EQ(ActivePage(), page);
  }
  HWND Item(UINT id) const { return ::GetDlgItem(page->m_hWnd, static_cast<int>(id)); }
  bool Checked(UINT id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void Click(UINT id) { ClickCentre(Item(id)); }

  // The connection stored here differs in type, port and rate from the serial one the page writes,
  // so a rewrite shows. The cross slope offset stands for the fields that must survive it.
  void StoreControlBox(DWORD switches)
  {
    XMLKordel box;
    box.SwitchConfiguration = switches;
    box.CrossSlopeOffset = 0.25;
    box.Comms.ConnectionType = L"UDP";
    box.Comms.ComPortNum = 4;
    box.Comms.BaudRate = {};
    box.Comms.BaudRate[0] = 9600;
    ASSERT_TRUE(file->CreateRecord(box));
  }
  void StoreScrapers(DWORD scrapers)
  {
    XMLAgScraper record;
    record.Scrapers = scrapers;
    ASSERT_TRUE(file->CreateRecord(record));
  }
  // Reads the file on every call and returns a copy, so a call after PressNext sees what the page
  // wrote. An empty result means that the extraction failed, which the tests take as no record.
  std::optional<XMLKordel> ControlBox() const
  {
    XMLKordel box;
    if (!file->ExtractRecord(box))
      return std::nullopt;
    return box;
  }
  std::optional<DWORD> Scrapers() const
  {
    XMLAgScraper record;
    if (!file->ExtractRecord(record))
      return std::nullopt;
    return record.Scrapers;
  }
  std::optional<XMLGPS> RearReceiver() const
  {
    XMLGPS gps;
    gps.Name = kRearGPS;
    gps.Type = L"GPS";
    // Cleared so that the field mask tells what the extraction filled in. An extraction that fails
    // but has read some field still counts as a record found; the result is empty when it fails
    // and the mask is still 0.
    gps.PresentFields = 0;
    if (!file->ExtractRecord(gps) && gps.PresentFields == 0)
      return std::nullopt;
    return gps;
  }
  std::optional<XMLImplement> RearImplement() const
  {
    XMLImplement implement;
    implement.Name = kRearImplement;
    if (!file->ExtractRecord(implement))
      return std::nullopt;
    return implement;
  }

  Page* page = nullptr;
  TestSetupPage* front = nullptr;
  TestSetupPage* rear = nullptr;
};

TEST_F(AgMachineSetupPage, TheRecordsChooseTheShownSystemAndSwitches)
{
  // A missing record and a value without a button of its own end the same way: simple switches and
  // a single system. The last row shows it with 7 and 5, the fourth with no control box and the
  // third with no scraper record.
  const struct {
    std::optional<DWORD> switches; // the control box's configuration; none: no record
    std::optional<DWORD> scrapers;
    UINT shownSwitch;
    UINT shownSystem;
  } cases[] = {
      {2, 2, Page::kSimple, Page::kDual},
      {3, 1, Page::kSmartKnobs, Page::kSingle},
      {4, std::nullopt, Page::kRemoteSwitch, Page::kSingle},
      {std::nullopt, 2, Page::kSimple, Page::kDual},
      {7, 5, Page::kSimple, Page::kSingle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "switches " << c.switches.value_or(0) << " scrapers "
                                    << c.scrapers.value_or(0));
    // Each row needs a new file: the third stores no scraper record and would otherwise find the 1
    // left by the second. The old wizard is closed before its file is replaced.
    CloseWizard();
    file = MachineFile(CSetupTestMachine::kType, L"Scraper 1");
    if (c.switches)
      StoreControlBox(*c.switches);
    if (c.scrapers)
      StoreScrapers(*c.scrapers);
    Open();
    EXPECT_TRUE(Checked(c.shownSwitch));
    EXPECT_TRUE(Checked(c.shownSystem));
    EXPECT_TRUE(::IsWindowEnabled(Item(Page::kDual)));
    // The button exists but is hidden, which is why the advanced option test sends its command
    // instead of clicking it.
    EXPECT_FALSE(::IsWindowVisible(Item(Page::kTitleButton)));
  }
  EXPECT_NE(Text(SheetWindow()).find(L"Ag Scraper System"), std::wstring::npos);
}

TEST_F(AgMachineSetupPage, LeavingRewritesTheControlBoxConnectionAndItsSwitchConfiguration)
{
  // The stored configuration depends on both choices: simple switches give 2 with a dual system
  // but 1 with a single one. Smart knobs give 3 and the remote switch 4 in the rows here.
  const struct {
    UINT system;
    UINT switches;
    DWORD configuration;
    DWORD scrapers;
  } cases[] = {
      {Page::kDual, Page::kSimple, 2, 2},
      {Page::kSingle, Page::kSimple, 1, 1},
      {Page::kSingle, Page::kSmartKnobs, 3, 1},
      {Page::kDual, Page::kRemoteSwitch, 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "system " << c.system << " switches " << c.switches);
    CloseWizard();
    file = MachineFile(CSetupTestMachine::kType, L"Scraper 1");
    // Starting from switches 2 and one scraper, each row changes at least one stored value: the
    // first moves the scrapers from 1 to 2, the second the switches from 2 to 1.
    StoreControlBox(2);
    StoreScrapers(1);
    Open();
    Click(c.system);
    Click(c.switches);
    PressNext();
    EXPECT_EQ(ActivePage(), front);
    // Stops the test when the record is gone, since the lines below dereference the optional.
    ASSERT_TRUE(ControlBox());
    EXPECT_EQ(ControlBox()->SwitchConfiguration, c.configuration);
    EXPECT_EQ(ControlBox()->Comms.ConnectionType, CString(L"Serial Cable"));
    EXPECT_EQ(ControlBox()->Comms.ComPortNum, 1);
    EXPECT_EQ(ControlBox()->Comms.BaudRateIndex, 0);
    EXPECT_EQ(ControlBox()->Comms.BaudRate[0], 57600u);
    EXPECT_EQ(ControlBox()->Comms.DataBits, 8);
    EXPECT_DOUBLE_EQ(ControlBox()->CrossSlopeOffset, 0.25) << "the record's other fields stay";
    EXPECT_EQ(Scrapers(), c.scrapers);
  }
}

TEST_F(AgMachineSetupPage, ASingleSystemRemovesTheRearRecordsAndSkipsTheRearPages)
{
  StoreControlBox(2);
  StoreScrapers(2);
  XMLGPS gps;
  gps.Name = kRearGPS;
  // A mark: a receiver record the page creates itself gets another antenna type, so finding this
  // one later proves that the record was not replaced.
  gps.Antenna.Type = L"Patch";
  ASSERT_TRUE(file->CreateRecord(gps));
  XMLImplement implement;
  implement.Name = kRearImplement;
  ASSERT_TRUE(file->CreateRecord(implement));
  Open();
  ASSERT_TRUE(Checked(Page::kDual));
  PressNext();
  PressNext();
  EXPECT_EQ(ActivePage(), rear) << "a dual system shows the rear scraper's pages";
  EXPECT_EQ(RearReceiver()->Antenna.Type, CString(L"Patch")) << "an existing rear record is kept";

  PressBack();
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  Click(Page::kSingle);
  PressNext();
  // The rear records go when the page itself is left, before the front page and its jump come into
  // play.
  EXPECT_FALSE(RearReceiver());
  EXPECT_FALSE(RearImplement());
  EXPECT_EQ(Scrapers(), 1u);
  PressNext();
  EXPECT_EQ(ActivePage(), CRigvanePage::m_completedDlg) << "the jump page goes to the finished page";
  PressBack();
  EXPECT_EQ(ActivePage(), front) << "Back from the finished page returns to the jump page";
}

TEST_F(AgMachineSetupPage, BackToADualSystemRecreatesTheRearRecordsOnlyWhenMissing)
{
  // No rear records are stored and the system is single, so the first pass puts the jump in place
  // that the second pass has to take away.
  StoreScrapers(1);
  Open();
  PressNext();
  PressNext();
  ASSERT_EQ(ActivePage(), CRigvanePage::m_completedDlg);
  PressBack();
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  Click(Page::kDual);
  PressNext();
  ASSERT_TRUE(RearReceiver());
  EXPECT_EQ(RearReceiver()->Antenna.Type, CString(L"Halvex MC Type 1"));
  ASSERT_TRUE(RearImplement());
  ASSERT_EQ(RearImplement()->PointsOfInterest.size(), 1u);
  const XMLOffset3D point = RearImplement()->PointsOfInterest[0];
  EXPECT_EQ(point.Name, CString(L"Implement Middle"));
  EXPECT_DOUBLE_EQ(point.Above, 0.5);
  EXPECT_DOUBLE_EQ(point.Ahead, 0.0);
  EXPECT_DOUBLE_EQ(point.Right, 0.0);
  PressNext();
  EXPECT_EQ(ActivePage(), rear) << "the jump is gone";

  // Leaving again with the records present adds none.
  XMLImplement changed = *RearImplement();
  // The width is a mark too: if it is still 4.5 after another pass, the existing record was left
  // alone.
  changed.Width = 4.5;
  ASSERT_TRUE(file->ModifyRecord(changed, false));
  PressBack();
  PressBack();
  ASSERT_EQ(ActivePage(), page);
  PressNext();
  EXPECT_DOUBLE_EQ(RearImplement()->Width, 4.5);
  XMLGPS second;
  second.Name = kRearGPS;
  second.Type = L"GPS";
  // Removing one record and then finding none shows that the second pass added no duplicate; a
  // second record of the same name would still be found.
  ASSERT_TRUE(file->RemoveRecord(second));
  EXPECT_FALSE(RearReceiver()) << "one rear receiver record only";
}

TEST_F(AgMachineSetupPage, AFileWithoutTheControlBoxOrScraperRecordGainsNeither)
{
  Open();
  Click(Page::kDual);
  Click(Page::kSmartKnobs);
  PressNext();
  EXPECT_FALSE(ControlBox());
  EXPECT_FALSE(Scrapers());
  EXPECT_TRUE(RearReceiver()) << "the rear records follow the chosen system";
  // Going back activates the page again, and it reads the file, not its earlier clicks. The dual
  // system and smart knobs had no record to be stored in, so both choices are lost.
  PressBack();
  EXPECT_TRUE(Checked(Page::kSingle)) << "without a scraper record the page shows a single system again";
  EXPECT_TRUE(Checked(Page::kSimple));
}

TEST_F(AgMachineSetupPage, TheTitleButtonShowsTheAdvancedOptionDialog)
{
  Open();
  bool ticked = false;
  // The command sent below does not return until the dialog is closed, so the steps that operate
  // the dialog are handed to the script first.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    HWND dialog = ::GetActiveWindow();
    HWND box = ::GetDlgItem(dialog, static_cast<int>(CDialogCheckBox::kAdvanced));
    ASSERT_NE(box, nullptr) << "the advanced option dialog is up";
    ClickCentre(box);
    // Read before OK is clicked, as the box is gone once the dialog closes.
    ticked = ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    ClickCentre(::GetDlgItem(dialog, IDOK));
  }});
  // The title button is hidden: its command comes as the button would send it.
  ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kTitleButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(Page::kTitleButton)));
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(ticked);
  EXPECT_EQ(page->m_checkBoxDialog.m_advanced, 1);
  EXPECT_EQ(ActivePage(), page);
}

} // namespace agsetuptest
