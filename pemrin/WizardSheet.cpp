#include "pemrin/WizardSheet.h"

#include "platform/mfc/MessageMap.h"

namespace {

// The page structure of the third version, which the pages are built with.
constexpr DWORD kPageStructureSize = 52;

} // namespace

// ----- Wizard page ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWizardPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CWizardPage, CPropertyPage)
END_MESSAGE_MAP()

CPropertyPage* CWizardPage::m_finishedPage = nullptr;

CWizardPage::CWizardPage() = default;

CWizardPage::CWizardPage(UINT templateId, CWnd*) : CPropertyPage(templateId, 0, kPageStructureSize) {}

CWizardPage::~CWizardPage() = default;

BOOL CWizardPage::OnWizardCancel()
{
  return TRUE;
}

BOOL CWizardPage::OnQueryCancel()
{
  return OnWizardCancel();
}

LRESULT CWizardPage::OnWizardSensor()
{
  return 0;
}

// ----- Page with one font ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VU21PropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(VU21PropertyPage, CPropertyPage)
END_MESSAGE_MAP()

VU21PropertyPage::VU21PropertyPage() = default;

VU21PropertyPage::VU21PropertyPage(UINT templateId, CWnd*) : CPropertyPage(templateId, 0, kPageStructureSize) {}

VU21PropertyPage::~VU21PropertyPage() = default;

BOOL VU21PropertyPage::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  if (m_pFont && m_pFont->GetSafeHandle()) {
    const WPARAM font = reinterpret_cast<WPARAM>(m_pFont->GetSafeHandle());
    // Every descendant, not only the page's direct children.
    ::EnumChildWindows(
        m_hWnd,
        [](HWND child, LPARAM lParam) -> BOOL {
          ::SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(lParam), FALSE);
          return TRUE;
        },
        static_cast<LPARAM>(font));
  }
  return TRUE;
}

// ----- Wizard sheet ---------------------------------------------------------------------------

CWizardSheet::CWizardSheet() = default;

CWizardSheet::~CWizardSheet() = default;
