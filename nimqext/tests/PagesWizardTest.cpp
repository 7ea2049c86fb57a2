// The wizard dialog's own buttons as a plug-in's page uses them (Execute in Next's place, Save
// Query, Done), the page caption, the flag word's deferred reset, and the execute status page
// when the run cannot start.
#include "nimqext/tests/PagesTestSupport.h"

#include "nimqext/HostErrors.h"

namespace {

using namespace nimq_ext;
using pagestest::Click;
using pagestest::Text;

// A page as a plug-in's configure page behaves: Execute and Save Query follow its completeness.
class ConfigurePage : public CWizardPage {
public:
  explicit ConfigurePage(HINSTANCE resources) : CWizardPage(IDD_NQ_AREA, resources)
  {
    m_flags |= kPagePluginOwn;
  }
  CString GetTitle() override { return L"Configure"; }
  bool Serialise(bool load) override
  {
    serialised.push_back(load);
    return true;
  }
  void ResetState() override
  {
    ++resets;
    CWizardPage::ResetState();
  }
  BOOL OnSetActive() override
  {
    CWizardPage::OnSetActive();
    Offer();
    return TRUE;
  }
  LRESULT OnWizardNext() override
  {
    Serialise(false);
    return 0;
  }
  void Offer()
  {
    GetWizardDialog()->SetExecuteButtons(complete);
    GetWizardDialog()->EnableSaveQuery(complete);
  }
  bool complete = false;
  int resets = 0;
  std::vector<bool> serialised;
};

class WizardButtons : public pagestest::PagesTest {
protected:
  HINSTANCE HostModule() { return Make<CWPMaterialSelectDlg>().Resources(); }
};

// Execute stands where Next was, disabled until the page is complete; pressing it stores the
// page (its OnWizardNext) and goes on; Save Query follows the page and hands over to the handler
// after the page stored its values.
TEST_F(WizardButtons, ExecuteTakesNextsPlaceAndSaveQueryFollowsThePage)
{
  auto& first = Make<CWPMaterialSelectDlg>();
  auto& configure = Make<ConfigurePage>(HostModule());
  auto& last = Make<CWPMaterialSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&first, &configure, &last});
  int saves = 0;
  wizard.SetSaveQueryHandler([&] {
    ++saves;
    EXPECT_EQ(configure.serialised, (std::vector<bool>{false})) << "the page stores before the save";
  });
  EXPECT_FALSE(wizard.Shown(IDC_NQ_WIZ_EXECUTE));
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
  wchar_t caption[128] = {};
  ::GetWindowTextW(wizard.m_hWnd, caption, 128);
  EXPECT_STREQ(caption, L"Test query - Materials");

  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  EXPECT_TRUE(wizard.Shown(IDC_NQ_WIZ_EXECUTE));
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));
  EXPECT_FALSE(wizard.Shown(ID_WIZNEXT));
  EXPECT_TRUE(wizard.Enabled(ID_WIZBACK));
  Click(wizard.Button(IDC_NQ_WIZ_SAVE_QUERY));
  EXPECT_EQ(saves, 0) << "Save Query is off while the page is incomplete";
  ::GetWindowTextW(wizard.m_hWnd, caption, 128);
  EXPECT_STREQ(caption, L"Test query - Configure");

  // Enter does nothing while Execute is off (and never cancels the wizard).
  platform::gui::InjectKeyPress(VK_RETURN);
  pagestest::Pump();
  ASSERT_NE(::SendMessageW(wizard.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
  EXPECT_EQ(wizard.GetActiveIndex(), 1);
  EXPECT_TRUE(configure.serialised.empty());

  configure.complete = true;
  configure.Offer();
  ASSERT_TRUE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));
  ASSERT_TRUE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));
  Click(wizard.Button(IDC_NQ_WIZ_SAVE_QUERY));
  EXPECT_EQ(saves, 1);

  // Enter in the page presses Execute once it is on.
  ::SetFocus(::GetDlgItem(configure.m_hWnd, IDC_NQ_AREA_ENABLE));
  platform::gui::InjectKeyPress(VK_RETURN);
  pagestest::Pump();
  EXPECT_EQ(wizard.GetActiveIndex(), 2);
  EXPECT_EQ(configure.serialised, (std::vector<bool>{false, false}));
  EXPECT_FALSE(wizard.Shown(IDC_NQ_WIZ_EXECUTE)) << "the next page has Next again";
  EXPECT_TRUE(wizard.Shown(ID_WIZNEXT));

  // The results page's end of the wizard: Done alone.
  wizard.SetDoneButtons();
  pagestest::Pump();
  EXPECT_TRUE(wizard.Shown(ID_WIZFINISH));
  EXPECT_EQ(Text(wizard.m_hWnd, ID_WIZFINISH), L"Done");
  for (int id : {ID_WIZBACK, ID_WIZNEXT, IDCANCEL, IDC_NQ_WIZ_EXECUTE})
    EXPECT_FALSE(wizard.Shown(id)) << id;
}

// A reset asked for before the page has its window waits in the flag word (bit 0), next to the
// plug-in page's own bit 3; a host page clears the pending bits when it comes.
TEST_F(WizardButtons, ResetWaitsInTheFlagWordForThePagesWindow)
{
  auto& first = Make<ConfigurePage>(HostModule());
  first.ResetState();
  EXPECT_EQ(first.m_flags & kPageResetPending, static_cast<DWORD>(kPageResetPending));
  EXPECT_EQ(first.resets, 1);
  EXPECT_EQ(first.m_flags & kPagePluginOwn, static_cast<DWORD>(kPagePluginOwn));

  // Host pages read the object when they come, so a pending reset leaves the object's values.
  auto& dates = Make<CWPDateTimeSelectDlg>();
  dates.ResetState();
  EXPECT_EQ(dates.m_flags & kPageResetPending, static_cast<DWORD>(kPageResetPending));
  Object().m_startTime = 1714550400;
  Object().m_endTime = 1714550400 + 3600;
  pagestest::HostedWizard& wizard = Open({&dates, &Make<CWPMaterialSelectDlg>()});
  EXPECT_EQ(dates.m_flags & (kPageResetPending | kPageLoadPending), 0u);
  Click(wizard.Button(ID_WIZNEXT));
  EXPECT_EQ(Object().m_startTime, 1714550400);
  EXPECT_EQ(Object().m_endTime, 1714550400 + 3600);
}

// A run that cannot start leaves the status page with the object's reason and Back to mend it;
// the wizard does not go on and Abort is not offered.
TEST_F(WizardButtons, ExecuteStatusShowsWhyTheRunDidNotStart)
{
  auto& first = Make<CWPMaterialSelectDlg>();
  auto& status = Make<CWPExecuteStatusDlg>();
  auto& results = Make<CWPMaterialSelectDlg>();
  pagestest::HostedWizard& wizard = Open({&first, &status, &results});
  ASSERT_EQ(Object().m_connectionState, kNotConnected);
  Click(wizard.Button(ID_WIZNEXT));
  ASSERT_EQ(wizard.GetActiveIndex(), 1);
  EXPECT_EQ(Object().m_errorCode.load(), static_cast<unsigned>(kHostErrNotConnected));
  EXPECT_EQ(Text(status.m_hWnd, IDC_NQ_STATUS),
            std::wstring(Object().TranslateErrorCode(kHostErrNotConnected).GetString()));
  EXPECT_FALSE(Text(status.m_hWnd, IDC_NQ_STATUS).empty());
  EXPECT_TRUE(wizard.Enabled(ID_WIZBACK));
  EXPECT_FALSE(wizard.Enabled(ID_WIZNEXT));
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(status.m_hWnd, IDC_NQ_ABORT)));
  EXPECT_FALSE(wizard.RunCompleted());
  Click(wizard.Button(ID_WIZBACK));
  EXPECT_EQ(wizard.GetActiveIndex(), 0);
}

} // namespace
