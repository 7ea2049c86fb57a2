// The setup wizard on the headless screen with real clicks on its sheet: how the page list is
// built from the machine factory, Next and Back to the neighbouring pages, the completed page and
// its buttons, the sheet's results, what a second wizard starts from, and that
// asking the factory again never leaves the sheet holding pages the factory deleted.
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace setuptest;

class WizardTest : public SetupWizardFixture {
protected:
  // A wizard on the test type with three plain setup pages (A, B, C) and no options page.
  void OpenOnThreePages() { OpenOnSetupPages({L"A", L"B", L"C"}); }
  TestSetupPage* Page(int i) { return setupPages[static_cast<size_t>(i)]; }
};

TEST_F(WizardTest, ThePageListIsTheFirstPageTheSetupPagesAndTheCompletedPage)
{
  OpenOnThreePages();
  const std::vector<CPropertyPage*> expected{FirstPage(), Page(0), Page(1), Page(2),
                                             CRigvanePage::m_completedDlg};
  EXPECT_EQ(ListedPages(), expected);
  EXPECT_EQ(SheetPages(), expected) << "index i in the list is index i in the sheet";
  for (CPropertyPage* page : SheetPages())
    EXPECT_EQ(page->m_psp.dwFlags & PSP_HASHELP, 0u) << "no page comes with the help flag";
  EXPECT_TRUE(Sheet()->m_psh.dwFlags & PSH_WIZARD);
  EXPECT_TRUE(Sheet()->m_psh.dwFlags & PSH_NOAPPLYNOW);
  EXPECT_FALSE(Sheet()->m_psh.dwFlags & PSH_HASHELP);
  EXPECT_EQ(TestPages().asked, (std::vector<std::string>{"options", "setup"}));
}

TEST_F(WizardTest, NextAndBackGoToTheNeighbouringPagesWithoutJumps)
{
  OpenOnThreePages();
  PressNext();
  EXPECT_EQ(ActiveIndex(), 2);
  PressNext();
  EXPECT_EQ(ActiveIndex(), 3);
  PressBack();
  EXPECT_EQ(ActiveIndex(), 2);
  PressBack();
  PressBack();
  EXPECT_EQ(ActiveIndex(), 0);
  EXPECT_EQ(Page(0)->departures, 2) << "every departure, Back included, reaches the page";
}

TEST_F(WizardTest, TheLastIndexShowsTheCompletedPageWithBackNextAndFinish)
{
  OpenOnThreePages();
  CRigvanePage::m_wizard->AddJump(Page(0), CRigvanePage::m_completedDlg);
  PressNext();
  EXPECT_EQ(ActivePage(), CRigvanePage::m_completedDlg) << "a jump to the last index";
  EXPECT_TRUE(ButtonEnabled(ID_WIZBACK));
  EXPECT_TRUE(ButtonEnabled(ID_WIZFINISH));
  EXPECT_EQ(DialogsFixture::Text(SheetWindow()), L"Configuration complete !");
  EXPECT_EQ(DialogsFixture::Text(::GetDlgItem(CRigvanePage::m_completedDlg->m_hWnd, CCompletedDlg::kText)),
            L"Machine configuration is complete! Press \"Finish\" to save the configuration file.");
  PressBack();
  EXPECT_EQ(ActivePage(), Page(0)) << "Back on the completed page goes through the flipper";
  Sheet()->SetActivePage(Page(2));
  dlgtest::Pump();
  PressNext();
  EXPECT_EQ(ActivePage(), CRigvanePage::m_completedDlg) << "Next on the page before it";
}

TEST_F(WizardTest, PageFinishedIgnoresANegativeFromAndClampsANegativeTo)
{
  OpenOnThreePages();
  PressNext();
  ASSERT_EQ(ActiveIndex(), 2);
  wizard->PageFinished(-1, 0);
  dlgtest::Pump();
  EXPECT_EQ(ActiveIndex(), 2) << "a negative from index changes nothing";
  EXPECT_TRUE(ButtonEnabled(ID_WIZBACK));
  wizard->PageFinished(2, -5);
  dlgtest::Pump();
  EXPECT_EQ(ActiveIndex(), 0);
  EXPECT_FALSE(ButtonEnabled(ID_WIZBACK)) << "the first page's buttons: Next only";
  EXPECT_TRUE(ButtonEnabled(ID_WIZNEXT));
}

TEST_F(WizardTest, ReloadAndGeometryAreAskedOfEveryPage)
{
  OpenOnThreePages();
  // The first page left once on a new file with the file's own choices: no reload of its own.
  EXPECT_FALSE(wizard->ReloadRequired());
  EXPECT_FALSE(wizard->GeometryChanged());
  Page(2)->reload = true;
  EXPECT_TRUE(wizard->ReloadRequired());
  EXPECT_FALSE(wizard->GeometryChanged());
  Page(1)->geometry = true;
  EXPECT_TRUE(wizard->GeometryChanged());
}

TEST_F(WizardTest, FinishAndCancelGiveTheSheetsResults)
{
  RegisterTestType();
  StartWizard();
  EXPECT_EQ(RunModal({[] { PressNext(); }, [] { PressFinish(); }}), ID_WIZFINISH);
  EXPECT_EQ(ID_WIZFINISH, 12325);
  CloseWizard();
  StartWizard();
  EXPECT_EQ(RunModal({[] { PressNext(); }, [] { PressCancel(); }}), IDCANCEL);
}

TEST_F(WizardTest, ANewWizardStartsFromFreshChoices)
{
  RegisterTestType();
  StartWizard();
  OpenModeless();
  PressNext();
  EXPECT_EQ(SharedChoices::MachineType(), CString(CSetupTestMachine::kType));
  CRigvanePage::m_controlType = L"Kordel";
  CRigvanePage::m_onlyCommsAllowed = L"UDP";
  CRigvanePage::SetSensorPlacement(14459, 3);
  CloseWizard();

  file.reset();
  StartWizard(L"Rig 2");
  EXPECT_TRUE(SharedChoices::MachineType().IsEmpty()) << "a second run never inherits the first's type";
  EXPECT_TRUE(SharedChoices::SensorType().IsEmpty());
  EXPECT_EQ(SharedChoices::MountPoint(), SMP_IMPLEMENT_MIDDLE);
  EXPECT_TRUE(CRigvanePage::m_controlType.IsEmpty());
  EXPECT_TRUE(CRigvanePage::m_onlyCommsAllowed.IsEmpty());
  EXPECT_TRUE(CRigvanePage::SensorPlacements(3, true).IsEmpty());
  EXPECT_EQ(CRigvanePage::m_machineName, CString(L"Rig 2"));
}

TEST_F(WizardTest, OverwritingAnotherMachineFileIsAskedFirst)
{
  std::ofstream(dataFolder / "Rig 1.mx3") << "x";
  const CString ownPath = CString(dataFolder.wstring().c_str()) + L"\\Rig 1.mx3";
  const struct {
    const char* name;
    const wchar_t* machine;
    bool newMachine;
    bool openedFromThatFile;
    int answer;
    bool asked, result;
  } cases[] = {
      {"no such file", L"Rig 2", true, false, IDNO, false, true},
      {"a new machine over a file", L"Rig 1", true, true, IDNO, true, false},
      {"a new machine, Yes", L"Rig 1", true, true, IDYES, true, true},
      {"editing that very file", L"Rig 1", false, true, IDNO, false, true},
      {"editing another file", L"Rig 1", false, false, IDNO, true, false},
  };
  for (const auto& c : cases) {
    file = MachineFile(CSetupTestMachine::kType, c.machine);
    if (c.openedFromThatFile) {
      ASSERT_TRUE(file->WriteToFile(ownPath, true));
      ASSERT_TRUE(file->ReadFromFile(ownPath));
    }
    StartWizard(c.machine, c.newMachine);
    boxes.clear();
    answer = c.answer;
    EXPECT_EQ(wizard->ConfirmOverwrite(), c.result) << c.name;
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked) {
      EXPECT_EQ(boxes[0].text, L"File exists already !\r\nDo you want to overwrite it?") << c.name;
    }
    CloseWizard();
    std::ofstream(dataFolder / "Rig 1.mx3") << "x";
  }
}

// The factory deletes the pages it handed out whenever it is asked again: the sheet gives them
// up first, so going back and asking again leaves it holding only the new pages, or none (under
// the address sanitizer a deleted page in the sheet is a use after free).
TEST_F(WizardTest, AskingTheFactoryAgainLeavesNoDeletedPageInTheSheet)
{
  RegisterTestType();
  TestPages().optionsPage = [](const CString&, SensorMountPoint) { return new TestOptionsDlg(); };
  TestPages().setupPages = [](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                              CMachineOptionsDlg*) {
    pages.push_back(new TestSetupPage(L"A"));
    pages.push_back(new TestSetupPage(L"B"));
  };
  StartWizard();
  OpenModeless();
  PressNext();
  ASSERT_EQ(SheetPages().size(), 5u);
  PressNext();
  ASSERT_EQ(ActiveIndex(), 2) << "the options page's Next rebuilt the pages behind it";
  EXPECT_EQ(TestSetupPage::Live(), 2) << "the setup pages of the first request are gone";
  EXPECT_EQ(SheetPages().size(), 5u);

  PressBack();
  PressBack();
  ASSERT_EQ(ActiveIndex(), 0);
  PressNext(); // the same type again: new pages in place of the old ones
  EXPECT_EQ(TestOptionsDlg::Live(), 1);
  EXPECT_EQ(TestSetupPage::Live(), 2);
  EXPECT_EQ(SheetPages(), ListedPages());

  PressBack();
  // Asked again, the factory now hands out no options page and no setup pages.
  TestPages().optionsPage = [](const CString&, SensorMountPoint) -> CMachineOptionsDlg* { return nullptr; };
  TestPages().setupPages = [](std::vector<CRigvanePage*>&, const CString&, SensorMountPoint, CMachineOptionsDlg*) {};
  PressNext();
  EXPECT_EQ(SheetPages(), (std::vector<CPropertyPage*>{FirstPage(), CRigvanePage::m_completedDlg}));
  EXPECT_EQ(ListedPages(), SheetPages());
  EXPECT_EQ(TestOptionsDlg::Live(), 0) << "the factory deleted the options page it handed out";
  EXPECT_EQ(TestSetupPage::Live(), 0);
  EXPECT_EQ(ActivePage(), CRigvanePage::m_completedDlg);
  EXPECT_EQ(DeletedWhileInSheet(), 0) << "the factory deleted pages the sheet still held";
}

} // namespace
