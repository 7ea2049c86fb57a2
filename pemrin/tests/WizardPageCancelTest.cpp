// A wizard's Cancel asks its current page: the sheet closes only when the page's OnWizardCancel
// lets it, whether the Cancel button or the close box was pressed.
#include "pemrin/WizardSheet.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/PropSheet.h"

#include <gtest/gtest.h>

namespace wizard_page_cancel_test {

// A page that counts how often it is asked and answers with a settable flag; it refuses until a
// test sets allow.
class AskedPage : public CWizardPage {
public:
  AskedPage() : CWizardPage(IDD_PAGE, nullptr) {}
  BOOL OnWizardCancel() override
  {
    ++asked;
    return allow ? TRUE : FALSE;
  }
  int asked = 0;
  bool allow = false;
};

class WizardPageCancel : public dlgtest::DialogFixture {
protected:
  // Wizard mode is set before the window is created. The sheet is modeless, so the test keeps
  // control and pumps messages itself.
  void Open()
  {
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.Create());
    sheet.ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void TearDown() override
  {
    DialogFixture::TearDown();
    if (sheet.m_hWnd)
      sheet.DestroyWindow();
    dlgtest::Pump();
  }
  void PressCancel()
  {
    HWND cancel = ::GetDlgItem(sheet.m_hWnd, IDCANCEL);
    RECT r{};
    ::GetClientRect(cancel, &r);
    dlgtest::Click(cancel, r.right / 2, r.bottom / 2);
  }
  // Negative while the wizard is still open, and 0 once a cancel has been let through.
  LRESULT Result() { return ::SendMessageW(sheet.m_hWnd, PSM_GETRESULT, 0, 0); }

  // Members are destroyed in reverse order, so the sheet, which was given the pages' addresses,
  // goes before the pages do.
  AskedPage first, second;
  CWizardSheet sheet;
};

TEST_F(WizardPageCancel, TheCurrentPageDecidesWhetherTheWizardCloses)
{
  Open();
  PressCancel();
  EXPECT_EQ(first.asked, 1);
  EXPECT_LT(Result(), 0) << "a page that says no keeps the wizard open";
  sheet.SetActivePage(1);
  dlgtest::Pump();
  // The first page still refuses, so the wizard can close only if the second page's answer is the
  // one that counts.
  second.allow = true;
  PressCancel();
  EXPECT_EQ(first.asked, 1) << "only the current page is asked";
  EXPECT_EQ(second.asked, 1);
  EXPECT_EQ(Result(), 0);
}

TEST_F(WizardPageCancel, TheCloseBoxAsksThePageToo)
{
  Open();
  ::SendMessageW(sheet.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  dlgtest::Pump();
  EXPECT_EQ(first.asked, 1);
  EXPECT_LT(Result(), 0);
  first.allow = true;
  ::SendMessageW(sheet.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  dlgtest::Pump();
  EXPECT_EQ(Result(), 0);
}

} // namespace wizard_page_cancel_test
