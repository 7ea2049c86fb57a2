#include "dovrel/gnss/LaserAugmentedDiagnosticsDlg.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "platform/mfc/DataExchange.h"

#include <climits>
#include <cstring>

namespace {

constexpr UINT IDS_PZGPS = 15535;

// Label controls and the text each shows.
constexpr struct {
  int label;
  const wchar_t* text;
} kLabels[] = {
    {16182, L"PZGPS TX id :"},        {16179, L"PZGPS error :"},
    {16180, L"PZGPS gain :"},         {16178, L"PZGPS Angle :"},
    {16212, L"PG height :"},          {16089, L"GPS height :"},
    {16181, L"PZGPS height :"},       {16183, L"pzRTK bias :"},
    {16299, L"TCOR :"},               {16184, L"Gain at zero velocity :"},
    {16186, L"Gain step :"},          {16187, L"Velocity step (m/s) :"},
    {16185, L""},                     {16129, L"Heading :"},
    {16215, L"Pitch @ heading :"},    {16254, L"Roll @ heading :"},
    {16292, L"Status :"},             {16274, L"Settings"},
    {CpzGPSDiagnosticsDlg::kFixedGain, L"Fixed gain"},
    {CpzGPSDiagnosticsDlg::kVariableGain, L"Variable gain"},
    {CpzGPSDiagnosticsDlg::kApplyBias, L"Apply PZGPS bias"},
    {CpzGPSDiagnosticsDlg::kLegacyAttitude, L"Using Legacy Attitude Command"},
    {CpzGPSDiagnosticsDlg::kApply, L"Apply"},
};

double ReadDouble(const std::uint8_t* bytes)
{
  double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

// Redraws an edit only when its value changed.
template <class Edit, class Value> void Show(Edit& edit, Value value)
{
  if constexpr (requires { edit.Value(); }) {
    if (edit.Value() != value) {
      edit.SetValue(value);
      edit.Refresh();
    }
  } else if (edit.m_value != value) {
    edit.m_value = value;
    edit.Refresh();
  }
}

} // namespace

BEGIN_MESSAGE_MAP(CpzGPSDiagnosticsDlg, VU21TabDialog)
ON_MESSAGE(PSM_NEW_POSITION_FAST, &CpzGPSDiagnosticsDlg::OnNewPosition)
ON_BN_CLICKED(CpzGPSDiagnosticsDlg::kFixedGain, &CpzGPSDiagnosticsDlg::OnGainMode)
ON_BN_CLICKED(CpzGPSDiagnosticsDlg::kVariableGain, &CpzGPSDiagnosticsDlg::OnGainMode)
ON_BN_CLICKED(CpzGPSDiagnosticsDlg::kApply, &CpzGPSDiagnosticsDlg::OnApply)
ON_BN_CLICKED(CpzGPSDiagnosticsDlg::kSyncClock, &CpzGPSDiagnosticsDlg::OnSyncClock)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CpzGPSDiagnosticsDlg::CpzGPSDiagnosticsDlg(CpzGPS* receiver, VU21GenericDlg* parent)
    : VU21TabDialog(kTemplate, parent), m_pReceiver(receiver)
{
}

CpzGPSDiagnosticsDlg::~CpzGPSDiagnosticsDlg() = default;

std::wstring CpzGPSDiagnosticsDlg::TabName()
{
  CString text;
  text.LoadString(IDS_PZGPS);
  std::wstring name = text.GetString();
  // Two receivers on one machine get different tab names.
  if (m_pReceiver && (m_pReceiver->MountPosition() == 2 || m_pReceiver->MountPosition() == 6))
    name += L" ";
  return name;
}

void CpzGPSDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kTransmitter, m_transmitter);
  DDX_IntegerControl(pDX, kCode, m_code);
  DDX_IntegerControl(pDX, kGain, m_gain);
  DDX_VerticalAngleControl(pDX, kAngle, m_angle);
  DDX_VerticalDistanceControl(pDX, kPosHeight, m_posHeight);
  DDX_VerticalDistanceControl(pDX, kHeightA, m_heightA);
  DDX_VerticalDistanceControl(pDX, kHeightB, m_heightB);
  DDX_VerticalDistanceControl(pDX, kBias, m_bias);
  DDX_IntegerControl(pDX, kLength, m_length);
  DDX_RealControl(pDX, kTCor, m_tcor);
  DDX_IntegerControl(pDX, kGainAtZero, m_gainAtZero);
  DDX_IntegerControl(pDX, kGainStep, m_gainStep);
  DDX_RealControl(pDX, kVelocityStep, m_velocityStep);
  DDX_RealControl(pDX, kFilterTerm, m_filterTerm);
  DDX_BearingControl(pDX, kHeading, m_heading);
  DDX_GradeControl(pDX, kPitch, m_pitch);
  DDX_GradeControl(pDX, kRoll, m_roll);
  if (pDX->m_bSaveAndValidate)
    m_nGainMode = IsDlgButtonChecked(kVariableGain) == BST_CHECKED ? 1 : 0;
  else {
    CheckDlgButton(kFixedGain, m_nGainMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kVariableGain, m_nGainMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  }
}

void CpzGPSDiagnosticsDlg::AskReceiver()
{
  if (!m_pReceiver->CommsConnected())
    return;
  m_gain.SetValue(m_pReceiver->GetPZGpsConservatism());
  m_tcor.SetValue(m_pReceiver->GetPZGpsTCor());
}

void CpzGPSDiagnosticsDlg::ShowSettings()
{
  AskReceiver();
  const XMLpzGPS gains = m_pReceiver->GainSettings();
  m_gainAtZero.SetValue(gains.GainAtZeroVelocity);
  m_gainStep.SetValue(gains.GainStep);
  m_velocityStep.SetValue(gains.VelocityStep);
  CheckDlgButton(kApplyBias, m_pReceiver->ApplySorvikBiasToRTK() ? BST_CHECKED : BST_UNCHECKED);
  m_filterTerm.SetValue(m_pReceiver->SorvikBiasFilterTerm());
}

void CpzGPSDiagnosticsDlg::ReadAttitude()
{
  double heading = m_heading.m_value, pitch = m_pitch.m_value, roll = m_roll.m_value;
  const bool mastless = m_pReceiver->MastlessMode();
  if (mastless)
    m_pReceiver->GetMachineAttitudeInGPSFrameNew(heading, pitch, roll);
  else
    m_pReceiver->GetMachineAttitudeInGPSFrameLegacy(heading, pitch, roll);
  Show(m_heading, heading);
  Show(m_pitch, pitch);
  Show(m_roll, roll);
  CheckDlgButton(kLegacyAttitude, mastless ? BST_UNCHECKED : BST_CHECKED);
}

BOOL CpzGPSDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const auto& entry : kLabels)
    SetDlgItemText(entry.label, entry.text);
  if (!m_pReceiver) {
    UpdateData(FALSE);
    return TRUE;
  }
  m_pReceiver->Attach(this);
  ShowSettings();
  CheckDlgButton(kSyncClock, m_pReceiver->GetSynchroniseClockToEventMarker() ? BST_CHECKED : BST_UNCHECKED);
  m_nGainMode = m_pReceiver->GainSettings().GainVariable ? 1 : 0;
  for (int id : {static_cast<int>(kApplyBias), static_cast<int>(kFilterTerm)})
    if (CWnd* item = GetDlgItem(id))
      item->ShowWindow(SW_HIDE);
  ReadAttitude();
  if (CWnd* item = GetDlgItem(kHeading))
    item->SendMessage(EM_SETREADONLY, TRUE, 0);
  UpdateData(FALSE);
  EnableByGainMode();
  return TRUE;
}

int CpzGPSDiagnosticsDlg::OnSetActive()
{
  if (m_pReceiver) {
    ShowSettings();
    UpdateData(FALSE);
  }
  return VU21TabDialog::OnSetActive();
}

void CpzGPSDiagnosticsDlg::EnableByGainMode()
{
  const bool variable = m_nGainMode == 1;
  auto enable = [this](int id, bool on) {
    if (CWnd* item = GetDlgItem(id))
      item->EnableWindow(on ? TRUE : FALSE);
  };
  enable(kGain, !variable);
  for (int id : {static_cast<int>(kGainAtZero), static_cast<int>(kGainStep), static_cast<int>(kVelocityStep), 16184,
                 16186, 16187})
    enable(id, variable);
}

void CpzGPSDiagnosticsDlg::OnGainMode()
{
  UpdateData(TRUE);
  EnableByGainMode();
}

LRESULT CpzGPSDiagnosticsDlg::OnNewPosition(WPARAM, LPARAM)
{
  if (!m_pReceiver)
    return 0;
  if (IsDlgButtonChecked(kReceiverView) == BST_CHECKED) {
    std::uint8_t bytes[49];
    int length = 0;
    bool good = false;
    m_pReceiver->LastSorvikMessage(bytes, length, good);
    Show(m_angle, ReadDouble(bytes + 40));
    Show(m_code, static_cast<int>(bytes[39]));
    Show(m_transmitter, static_cast<int>(bytes[48]));
    Show(m_heightA, ReadDouble(bytes + 16));
    Show(m_heightB, ReadDouble(bytes + 24));
    Show(m_length, length);
    Show(m_bias, good ? 1.0 : 0.0);
  } else {
    Show(m_angle, m_pReceiver->BeamAngle());
    const int code = m_pReceiver->BeamCode();
    Show(m_code, (!m_pReceiver->GetSorvikOn() && code == 0) ? INT_MAX : code);
    Show(m_transmitter, m_pReceiver->CurrentTransmitter());
    Show(m_heightA, m_pReceiver->HeightA());
    Show(m_heightB, m_pReceiver->HeightB());
    Show(m_length, 2);
    Show(m_bias, JGPS_UnsetDouble);
  }
  Show(m_posHeight, m_pReceiver->PosHeight());
  ReadAttitude();
  return 0;
}

void CpzGPSDiagnosticsDlg::OnApply()
{
  if (!m_pReceiver)
    return;
  UpdateData(TRUE);
  if (m_gain.Value() != INT_MAX)
    m_pReceiver->SetPZGpsConservatism(m_gain.Value());
  if (m_tcor.Value() != JGPS_UnsetDouble)
    m_pReceiver->SetPZGpsTCor(static_cast<float>(m_tcor.Value()));
  if (m_filterTerm.Value() != JGPS_UnsetDouble)
    m_pReceiver->SetSorvikBiasFilterTerm(static_cast<float>(m_filterTerm.Value()));
  XMLpzGPS gains = m_pReceiver->GainSettings();
  gains.GainAtZeroVelocity = m_gainAtZero.Value();
  gains.GainStep = m_gainStep.Value();
  gains.VelocityStep = m_velocityStep.Value();
  gains.GainVariable = m_nGainMode == 1;
  m_pReceiver->SetGainSettings(gains);
  m_pReceiver->SetApplySorvikBiasToRTK(IsDlgButtonChecked(kApplyBias) == BST_CHECKED);
  m_pReceiver->SynchroniseClockToEventMarker(IsDlgButtonChecked(kSyncClock) == BST_CHECKED);
}

void CpzGPSDiagnosticsDlg::OnSyncClock()
{
  if (!m_pReceiver)
    return;
  UpdateData(TRUE);
  m_pReceiver->SynchroniseClockToEventMarker(IsDlgButtonChecked(kSyncClock) == BST_CHECKED);
}

void CpzGPSDiagnosticsDlg::OnDestroy()
{
  if (m_pReceiver)
    m_pReceiver->Detach(this);
  VU21TabDialog::OnDestroy();
}
