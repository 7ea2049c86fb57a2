#include "dovrel/dialogs/EbriskPlusSlopeDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

constexpr double kNoValue = 2e-308;
constexpr std::size_t kFrame = 4;

} // namespace

BEGIN_MESSAGE_MAP(CEbriskPlusSlopeDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CEbriskPlusSlopeDlg::kCancel, &CEbriskPlusSlopeDlg::OnCancel)
END_MESSAGE_MAP()

CEbriskPlusSlopeDlg::CEbriskPlusSlopeDlg(CSlopeSensor* sensor1, CSlopeSensor* sensor2, CSlopeSensor* sensor3,
                                         CSlopeSensor* sensor4, CSlopeSensor* sensor5, double angle1,
                                         double angle2, double angle3, double angle4, bool hideFrame, CWnd* parent)
    : VU21GenericDlg(IDD, parent, 0), m_sensors{sensor1, sensor2, sensor3, sensor4, sensor5},
      m_angles{angle1, angle2, angle3, angle4}, m_hideFrame(hideFrame), m_units(CQuantityUnits::LocalInstance())
{
  for (CPercentGradeEdit& edit : m_slopes) {
    edit.SetUnits(m_units);
    edit.m_value = kNoValue;
  }
  for (std::size_t i = 0; i < m_headings.size(); ++i) {
    m_headings[i].SetUnits(m_units);
    m_headings[i].m_value = m_angles[i];
  }
}

CEbriskPlusSlopeDlg::~CEbriskPlusSlopeDlg()
{
  CQuantityUnits::DestroyLocalInstance(m_units);
}

void CEbriskPlusSlopeDlg::DoDataExchange(CDataExchange* pDX)
{
  const bool was = m_writing;
  m_writing = true;
  VU21GenericDlg::DoDataExchange(pDX);
  for (std::size_t i = 0; i < m_slopes.size(); ++i)
    DDX_PercentGradeControl(pDX, static_cast<int>(kSlopeIds[i]), m_slopes[i]);
  for (std::size_t i = 0; i < m_headings.size(); ++i)
    DDX_SignedDegreesControl(pDX, static_cast<int>(kAngleIds[i]), m_headings[i]);
  m_writing = was;
}

BOOL CEbriskPlusSlopeDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  if (VU21BitmapButton* ok = OkButton(); ok && ok->m_hWnd)
    ok->ShowWindow(SW_HIDE);
  CString title = sensordlg::Text(kTitleText);
  SetTitle(kTitle, title);
  if (m_hideFrame)
    for (UINT id : {kSlopeIds[kFrame], kAngleIds[2]})
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(SW_HIDE);
  for (UINT id : kSlopeIds)
    SendDlgItemMessage(static_cast<int>(id), EM_SETREADONLY, TRUE, 0);
  for (UINT id : kAngleIds)
    SendDlgItemMessage(static_cast<int>(id), EM_SETREADONLY, TRUE, 0);
  for (CSignedAngleDegreesEdit& edit : m_headings)
    Show(edit);
  SetTimer(kTimer, kTimerMs, nullptr);
  return TRUE;
}

double CEbriskPlusSlopeDlg::SlopeOf(CSlopeSensor* sensor)
{
  double slope = 0.0;
  return sensor && sensor->SlopeValid() && sensor->GetSlope(slope) ? slope : kNoValue;
}

void CEbriskPlusSlopeDlg::Show(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

void CEbriskPlusSlopeDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer)
    return;
  for (std::size_t i = 0; i < kFrame; ++i) {
    m_slopes[i].m_value = SlopeOf(m_sensors[i]);
    Show(m_slopes[i]);
  }
  if (m_hideFrame)
    return;
  const double frame = SlopeOf(m_sensors[kFrame]);
  m_slopes[kFrame].m_value = frame == kNoValue ? kNoValue : frame + m_angles[3];
  Show(m_slopes[kFrame]);
}

void CEbriskPlusSlopeDlg::OnCancel()
{
  VU21GenericDlg::OnCancel();
}

void CEbriskPlusSlopeDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21GenericDlg::OnDestroy();
}
