#include "dovrel/machine_controllers/WirtgenMainSlopeCalibrateDlg.h"

#include "dovrel/slope/SlopeSensor.h"

namespace {

constexpr UINT IDS_PROMPT = 15799;
constexpr UINT IDS_RAW_VALUES = 15699;
constexpr UINT IDS_LEFT = 15466;
constexpr UINT IDS_RIGHT = 15726;
constexpr UINT IDS_STATIC = 15853;
constexpr UINT IDS_TITLE = 15511;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr wchar_t kDegreeSign = 176;

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CWirtgenMainSlopeCalibrateDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CWirtgenMainSlopeCalibrateDlg::kOk, &CWirtgenMainSlopeCalibrateDlg::OnBnClickedButtonOk)
ON_BN_CLICKED(CWirtgenMainSlopeCalibrateDlg::kCancel, &CWirtgenMainSlopeCalibrateDlg::OnBnClickedButtonCancel)
END_MESSAGE_MAP()

CWirtgenMainSlopeCalibrateDlg::CWirtgenMainSlopeCalibrateDlg(CSlopeSensor* left, CSlopeSensor* right,
                                                             CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_left(left), m_right(right)
{
}

void CWirtgenMainSlopeCalibrateDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
}

BOOL CWirtgenMainSlopeCalibrateDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kPrompt, Text(IDS_PROMPT));
  SetDlgItemText(kRawValues, Text(IDS_RAW_VALUES));
  SetDlgItemText(kLeftLabel, Text(IDS_LEFT));
  SetDlgItemText(kRightLabel, Text(IDS_RIGHT));
  SetDlgItemText(kLeftValue, Text(IDS_STATIC));
  SetDlgItemText(kRightValue, Text(IDS_STATIC));
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_TITLE);
  SetTitle(kTitle, title);
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  return TRUE;
}

void CWirtgenMainSlopeCalibrateDlg::OnDestroy()
{
  KillTimer(kTimer);
  VU21GenericDlg::OnDestroy();
}

bool CWirtgenMainSlopeCalibrateDlg::Reading(CSlopeSensor* sensor, double& slope)
{
  return sensor && sensor->SlopeValid() && sensor->GetSlope(slope);
}

void CWirtgenMainSlopeCalibrateDlg::ShowReading(CSlopeSensor* sensor, UINT id)
{
  double slope = 0.0;
  if (!Reading(sensor, slope))
    return;
  CString text;
  text.Format(L"%.2f%c", (slope - sensor->GetOffset(false)) / kRadiansPerDegree, kDegreeSign);
  SetDlgItemText(id, text);
}

void CWirtgenMainSlopeCalibrateDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer)
    return;
  ShowReading(m_left, kLeftValue);
  ShowReading(m_right, kRightValue);
}

void CWirtgenMainSlopeCalibrateDlg::Calibrate(CSlopeSensor* sensor)
{
  double slope = 0.0;
  if (Reading(sensor, slope))
    sensor->SetOffset(-(slope - sensor->GetOffset(false)));
}

void CWirtgenMainSlopeCalibrateDlg::OnBnClickedButtonOk()
{
  Calibrate(m_left);
  Calibrate(m_right);
  m_result = IDOK;
  EndDialog(IDOK);
}

void CWirtgenMainSlopeCalibrateDlg::OnBnClickedButtonCancel()
{
  m_result = IDCANCEL;
  EndDialog(IDCANCEL);
}
