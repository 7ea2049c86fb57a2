// The report's configure page itself in a wizard over the active query, on the window layer's
// headless screen: the page loads the query object, "Browse" takes the chosen file, the typed
// idle trigger turns Execute and Save Query on and off, and leaving the page stores its values.
#include "nimqext/tests/PagesTestSupport.h"

#include "nimqext/resources/NimqextResource.h"
#include "nimqext_plugins/jorvex/ConfigureExecuteDlg.h"
#include "nimqext_plugins/jorvex/JorvexQueryObject.h"
#include "nimqext_plugins/jorvex/resources/JorvexResources.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using pagestest::Text;

class JorvexConfigurePage : public pagestest::PagesTest {
protected:
  mst_rpt::JorvexQueryObject& Report()
  {
    if (!query.object)
      query.object = std::make_unique<mst_rpt::JorvexQueryObject>();
    return static_cast<mst_rpt::JorvexQueryObject&>(*query.object);
  }
  void Type(HWND page, int id, const wchar_t* text)
  {
    ::SetDlgItemTextW(page, id, text); // the edit tells its page of the change
    pagestest::Pump();
  }
  void Command(HWND page, int id)
  {
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
    pagestest::Pump();
  }
};

} // namespace

TEST_F(JorvexConfigurePage, BrowseAndTheTypedTriggerDecideExecuteAndLeavingStoresTheValues)
{
  mst_rpt::JorvexQueryObject& report = Report();
  report.m_idleTriggerMs = 30000;
  report.m_exportUtc = true;
  auto& page = Make<mst_rpt::CWPConfigureExecuteDlg>();
  std::vector<mst_rpt::SaveFileRequest> requests;
  page.SetFileChooser([&requests](const mst_rpt::SaveFileRequest& request, CString& chosen) {
    requests.push_back(request);
    chosen = L"/home/op/reports/Status.CSV";
    return true;
  });
  pagestest::HostedWizard& wizard = Open({&page});
  ASSERT_NE(page.m_hWnd, nullptr);
  EXPECT_TRUE(page.Serialise(true)) << "the wizard loads the query's values";
  pagestest::Pump();
  EXPECT_EQ(Text(page.m_hWnd, IDC_IDLE_TRIGGER), L"30.000");
  EXPECT_EQ(Text(page.m_hWnd, IDC_TARGET_FILE), L"") << "no format chosen yet";
  EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, IDC_EXPORT_UTC), static_cast<UINT>(BST_CHECKED));
  // Activation decides the buttons: no file yet.
  page.OnSetActive();
  EXPECT_TRUE(wizard.Shown(IDC_NQ_WIZ_EXECUTE));
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));

  Command(page.m_hWnd, IDC_BROWSE);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_STREQ(requests[0].filter.GetString(), L"Csv files (*.csv)|*.csv|");
  EXPECT_STREQ(requests[0].defaultExtension.GetString(), L"csv");
  EXPECT_EQ(Text(page.m_hWnd, IDC_TARGET_FILE), L"/home/op/reports/Status.CSV");
  EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));
  EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_SAVE_QUERY));

  Type(page.m_hWnd, IDC_IDLE_TRIGGER, L"-2");
  EXPECT_FALSE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE)) << "a negative trigger";
  Type(page.m_hWnd, IDC_IDLE_TRIGGER, L"2.5");
  EXPECT_TRUE(wizard.Enabled(IDC_NQ_WIZ_EXECUTE));

  ::SendMessageW(::GetDlgItem(page.m_hWnd, IDC_EXPORT_HEADINGS), BM_CLICK, 0, 0); // the user's click
  pagestest::Pump();
  EXPECT_EQ(page.OnWizardNext(), 0);
  EXPECT_EQ(report.m_formatIndex, 0);
  EXPECT_STREQ(report.m_fileName.GetString(), L"/home/op/reports/Status.CSV");
  EXPECT_EQ(report.m_idleTriggerMs, 2500u);
  EXPECT_TRUE(report.m_exportUtc);
  EXPECT_TRUE(report.m_exportHeadings);
  // Back stores too.
  Type(page.m_hWnd, IDC_IDLE_TRIGGER, L"4");
  page.OnWizardBack();
  EXPECT_EQ(report.m_idleTriggerMs, 4000u);

  // The wizard's reset: the file goes, the trigger shows the query's.
  page.ResetState();
  EXPECT_EQ(Text(page.m_hWnd, IDC_TARGET_FILE), L"");
  EXPECT_EQ(Text(page.m_hWnd, IDC_IDLE_TRIGGER), L"4.000");
  EXPECT_EQ(::IsDlgButtonChecked(page.m_hWnd, IDC_EXPORT_HEADINGS), static_cast<UINT>(BST_UNCHECKED));
}
