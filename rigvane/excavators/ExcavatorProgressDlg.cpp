/*
 * A timer drives the bar one step per tick up to Steps(), and the dialog then closes itself with
 * IDOK; the cancel button ends it through OnCancel instead. Started runs just before the timer is
 * set and Stopped when the window is destroyed, so both ways out pass through Stopped.
 */
#include "rigvane/excavators/ExcavatorProgressDlg.h"

#include "pemrin/BitmapButton.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

namespace excavator_progress {
namespace {

// The built-in wording stands in when the text lookup gives an empty string.
CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

} // namespace
} // namespace excavator_progress

BEGIN_MESSAGE_MAP(CExcavatorProgressDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CExcavatorProgressDlg::kCancel, &CExcavatorProgressDlg::OnCancelButton)
END_MESSAGE_MAP()

CExcavatorProgressDlg::CExcavatorProgressDlg(UINT timerPeriodMs, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_timerPeriod(timerPeriodMs)
{
}

CExcavatorProgressDlg::~CExcavatorProgressDlg()
{
  DeleteButtons();
}

void CExcavatorProgressDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Control(dx, kProgress, m_progress);
}

BOOL CExcavatorProgressDlg::OnInitDialog()
{
  using excavator_progress::TextOr;
  VU21GenericDlg::OnInitDialog();
  // Frees any buttons left from an earlier opening before new ones are made.
  DeleteButtons();
  const CString cancel = TextOr(kCancelText, L"Cancel");
  SetDlgItemText(static_cast<int>(kCancel), cancel);
  m_cancelButton = gnss_page::TextButton(this, kCancel, cancel);
  m_pictureButton = new VU21BitmapButton(this, kPicture, kPictureName, kPictureName, false);
  SetDlgItemText(static_cast<int>(kStatus), TextOr(kMeasuringText, L"Measuring..."));
  m_progress.SetProgress(0);
  m_progress.SetProgressRange(0, Steps());
  m_progress.SetStep(1);
  m_progress.SetProgress(0);
  Started();
  m_timerRunning = SetTimer(kTimer, m_timerPeriod, nullptr) != 0;
  return TRUE;
}

void CExcavatorProgressDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  // The tick that finds the bar full closes the dialog, so N steps take N + 1 ticks: 10 steps at
  // 100 ms last about 1.1 seconds, with the full bar visible for the last period.
  if (static_cast<unsigned int>(m_progress.GetPos()) < Steps())
    m_progress.StepIt();
  else
    EndDialog(IDOK);
}

void CExcavatorProgressDlg::OnCancelButton()
{
  OnCancel();
}

void CExcavatorProgressDlg::DeleteButtons()
{
  // The pointers are cleared after deletion because OnDestroy and the destructor both come through
  // here.
  delete m_cancelButton;
  m_cancelButton = nullptr;
  delete m_pictureButton;
  m_pictureButton = nullptr;
}

void CExcavatorProgressDlg::OnDestroy()
{
  DeleteButtons();
  if (m_timerRunning)
    KillTimer(kTimer);
  m_timerRunning = false;
  Stopped();
  VU21GenericDlg::OnDestroy();
}
