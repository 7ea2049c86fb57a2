#include "rigvane/excavators/2DExcavatorObservationDlg.h"

#include "pemrin/BitmapButton.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/SlopeElementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"

namespace {

CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

// The bar's range from the observation's count; a negative count is no steps at all.
unsigned int Steps(const SlopeObservation& observation)
{
  return observation.requiredCount > 0 ? static_cast<unsigned int>(observation.requiredCount) : 0u;
}

} // namespace

BEGIN_MESSAGE_MAP(C2DExcavatorObservationDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(C2DExcavatorObservationDlg::kCancel, &C2DExcavatorObservationDlg::OnCancelButton)
END_MESSAGE_MAP()

C2DExcavatorObservationDlg::C2DExcavatorObservationDlg(SlopeObservation& observation, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_observation(observation)
{
}

C2DExcavatorObservationDlg::~C2DExcavatorObservationDlg()
{
  DeleteButtons();
}

void C2DExcavatorObservationDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Control(dx, kProgress, m_progress);
}

BOOL C2DExcavatorObservationDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  DeleteButtons();
  const CString cancel = TextOr(kCancelText, L"Cancel");
  SetDlgItemText(static_cast<int>(kCancel), cancel);
  m_cancelButton = gnss_page::TextButton(this, kCancel, cancel);
  m_pictureButton = new VU21BitmapButton(this, kPicture, kPictureName, kPictureName, false);
  SetDlgItemText(static_cast<int>(kStatus), TextOr(kMeasuringText, L"Measuring..."));
  m_progress.SetProgress(0);
  m_progress.SetProgressRange(0, Steps(m_observation));
  m_progress.SetStep(1);
  m_progress.SetProgress(0);
  m_timerRunning = SetTimer(kTimer, m_timerPeriod, nullptr) != 0;
  return TRUE;
}

void C2DExcavatorObservationDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  if (static_cast<unsigned int>(m_progress.GetPos()) < Steps(m_observation))
    m_progress.StepIt();
  else
    EndDialog(IDOK);
}

void C2DExcavatorObservationDlg::OnCancelButton()
{
  OnCancel();
}

void C2DExcavatorObservationDlg::DeleteButtons()
{
  delete m_cancelButton;
  m_cancelButton = nullptr;
  delete m_pictureButton;
  m_pictureButton = nullptr;
}

void C2DExcavatorObservationDlg::OnDestroy()
{
  DeleteButtons();
  if (m_timerRunning)
    KillTimer(kTimer);
  m_timerRunning = false;
  VU21GenericDlg::OnDestroy();
}
