#include "rigvane/excavators/KomatsuCalibrateBladePages.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/calibration/AutoCalibrateBladeWizard.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

namespace komatsu_calibration {
namespace {

constexpr UINT kCaption = 13616;

} // namespace
} // namespace komatsu_calibration

CKomatsuCalibrateBladeWizard::CKomatsuCalibrateBladeWizard() = default;

// ---- The shared page ----

IMPLEMENT_DYNAMIC(CKomatsuCalibratePage, CWizardPage)

BEGIN_MESSAGE_MAP(CKomatsuCalibratePage, CWizardPage)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKomatsuCalibratePage::CKomatsuCalibratePage(UINT templateId, CGPS* receiver, int previousPage)
    : CWizardPage(templateId, nullptr), m_receiver(receiver), m_previousPage(previousPage)
{
}

void CKomatsuCalibratePage::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_Control(dx, static_cast<int>(kProgress), m_progress);
}

void CKomatsuCalibratePage::PrepareProgress()
{
  m_progress.ShowWindow(SW_HIDE);
  m_progress.SetRange(0, 100);
}

BOOL CKomatsuCalibratePage::OnSetActive()
{
  valve_calibration::PostWizardButtons(m_sheet, PSWIZB_NEXT);
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

BOOL CKomatsuCalibratePage::OnKillActive()
{
  UpdateData(TRUE);
  return CWizardPage::OnKillActive();
}

LRESULT CKomatsuCalibratePage::OnWizardBack()
{
  UpdateData(TRUE);
  if (m_previousPage == 0)
    return -1;
  return valve_calibration::MoveTo(m_sheet, m_previousPage - 1);
}

LRESULT CKomatsuCalibratePage::OnWizardNext()
{
  // Nothing is started: the bar shows and the next tick tells the outcome. The page stays.
  if (m_receiver) {
    m_tickCount = 0;
    m_progress.ShowWindow(SW_SHOW);
    SetTimer(kTimer, m_timerPeriod, nullptr);
  }
  return -1;
}

BOOL CKomatsuCalibratePage::OnWizardCancel()
{
  V21MessageBoxB(komatsu_calibration::kCaption, kCancelText, MB_OK, this);
  return TRUE;
}

void CKomatsuCalibratePage::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CKomatsuCalibratePage::OnDestroy()
{
  KillTimer(kTimer);
  CWizardPage::OnDestroy();
}

// ---- The progress pages ----

IMPLEMENT_DYNCREATE(CKomatsuCalibrateBladeDlg, CKomatsuCalibratePage)
IMPLEMENT_DYNCREATE(CKomatsuCalibrateGrowserDlg, CKomatsuCalibrateBladeDlg)

BEGIN_MESSAGE_MAP(CKomatsuCalibrateBladeDlg, CKomatsuCalibratePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKomatsuCalibrateBladeDlg::CKomatsuCalibrateBladeDlg() : CKomatsuCalibrateBladeDlg(nullptr, 0) {}

CKomatsuCalibrateBladeDlg::CKomatsuCalibrateBladeDlg(CGPS* receiver, int previousPage)
    : CKomatsuCalibratePage(IDD, receiver, previousPage)
{
}

BOOL CKomatsuCalibrateBladeDlg::OnInitDialog()
{
  CKomatsuCalibratePage::OnInitDialog();
  if (m_sheet && m_sheet->m_hWnd)
    m_sheet->SetTitle(gnss_page::Text(kTitle));
  valve_calibration::PostWizardButtons(m_sheet, PSWIZB_NEXT);
  gnss_page::SetLabels(*this, {{kAutoCaption, kAutoText}});
  for (UINT id : {kAutoCaption, kAutoState})
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(SW_HIDE);
  SetupPagePicture(*this, kPicture, -1, m_memoryDC, m_bitmap, m_oldBitmap, m_pictureRect);
  PrepareProgress();
  return TRUE;
}

CString CKomatsuCalibrateBladeDlg::AutoStateShown() const
{
  CString text;
  if (CWnd* state = GetDlgItem(static_cast<int>(kAutoState)))
    state->GetWindowText(text);
  return text;
}

void CKomatsuCalibrateBladeDlg::Tick()
{
  ++m_tickCount;
  const bool automatic = m_receiver && m_receiver->AutoStatus();
  SetDlgItemText(static_cast<int>(kAutoState), gnss_page::Text(automatic ? kOnText : kOffText));
  SetDlgItemText(static_cast<int>(kMessage),
                 gnss_page::Text(m_tickCount < m_tickLimit ? kUnrecognised : kTooLong));
  m_progress.ShowWindow(SW_HIDE);
  valve_calibration::PostWizardButtons(m_sheet, 0);
  KillTimer(kTimer);
  UpdateData(FALSE);
}

void CKomatsuCalibrateBladeDlg::OnPaint()
{
  CPaintDC dc(this);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memoryDC, m_bitmap, m_pictureRect);
}

void CKomatsuCalibrateBladeDlg::OnDestroy()
{
  ReleaseSetupPagePicture(m_memoryDC, m_bitmap, m_oldBitmap);
  CKomatsuCalibratePage::OnDestroy();
}

// ---- The text page ----

CKomatsuCalibrateTextDlg::CKomatsuCalibrateTextDlg(CGPS* receiver, const CString& title, const CString& body,
                                                   int previousPage)
    : CKomatsuCalibratePage(IDD, receiver, previousPage), m_title(title), m_body(body)
{
}

BOOL CKomatsuCalibrateTextDlg::OnInitDialog()
{
  CKomatsuCalibratePage::OnInitDialog();
  if (m_sheet && m_sheet->m_hWnd)
    m_sheet->SetTitle(m_title);
  SetDlgItemText(static_cast<int>(kMessage), m_body);
  valve_calibration::PostWizardButtons(m_sheet, PSWIZB_NEXT);
  PrepareProgress();
  return TRUE;
}

void CKomatsuCalibrateTextDlg::Tick()
{
  // The timer runs until the page goes.
  ++m_tickCount;
  UpdateData(FALSE);
}
