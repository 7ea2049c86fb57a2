#include "dovrel/dialogs/DostrelPlus1ValveAdvancedDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/dialogs/ValveDialogParts.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

#include <cmath>

namespace dp1dlg {

using Valve = CDostrelPlus1::CValveControlInterface;
using Dlg = CDostrelPlus1ValveAdvancedDlg;

enum Integer : size_t { PWM = 0, DITHER_FREQUENCY, DITHER_AMPLITUDE, MAX_CURRENT };
constexpr std::array<UINT, 4> kIntegerIds{Dlg::kPwmFrequency, Dlg::kDitherFrequency, Dlg::kDitherAmplitude,
                                          Dlg::kMaxCurrent};
constexpr std::array<UINT, 4> kDitherRows{Dlg::kDitherFrequency, Dlg::kDitherAmplitude,
                                          Dlg::kDitherFrequencyLabel, Dlg::kDitherAmplitudeLabel};
constexpr std::array<UINT, 2> kMaxCurrentRows{Dlg::kMaxCurrent, Dlg::kMaxCurrentLabel};

// The dialog has no bitmap buttons over its rows.
constexpr std::array<VU21BitmapButton*, 0> kNoButtons{};

template <size_t N> void ShowRows(CWnd& dialog, const std::array<UINT, N>& ids, bool show)
{
  for (UINT id : ids)
    sensordlg::ShowControl(dialog, kNoButtons, id, show);
}

// An empty integer edit gives 0.
int IntegerOf(const CIntegerEdit& edit)
{
  return edit.m_value == valvedlg::kEmpty ? 0 : edit.m_value;
}

} // namespace dp1dlg

BEGIN_MESSAGE_MAP(CDostrelPlus1ValveAdvancedDlg, VU21GenericDlg)
ON_BN_CLICKED(CDostrelPlus1ValveAdvancedDlg::kOk, &CDostrelPlus1ValveAdvancedDlg::OnOK)
ON_BN_CLICKED(CDostrelPlus1ValveAdvancedDlg::kCancel, &CDostrelPlus1ValveAdvancedDlg::OnCancel)
ON_CBN_SELENDOK(CDostrelPlus1ValveAdvancedDlg::kValveType, &CDostrelPlus1ValveAdvancedDlg::OnValveTypeChosen)
END_MESSAGE_MAP()

CDostrelPlus1ValveAdvancedDlg::CDostrelPlus1ValveAdvancedDlg(dp1dlg::Valve* valves, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_valves(valves), m_onEntry(dp1dlg::Valve::DefaultValve())
{
  for (CIntegerEdit& edit : m_integers)
    edit.SetIntegersOnly(true);
  m_minCurrent.SetPrecision(1);
}

CDostrelPlus1ValveAdvancedDlg::~CDostrelPlus1ValveAdvancedDlg() = default;

void CDostrelPlus1ValveAdvancedDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kValveType, m_type);
  for (size_t i = 0; i < dp1dlg::kIntegerIds.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(dp1dlg::kIntegerIds[i]), m_integers[i]);
  DDX_RealControl(pDX, kMinCurrent, m_minCurrent);
}

BOOL CDostrelPlus1ValveAdvancedDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  for (int mode = 0; mode < 3; ++mode)
    m_type.AddString(sensordlg::Text(IDS_MODE_FIRST + static_cast<UINT>(mode)), 0, static_cast<DWORD>(mode));
  CString title = sensordlg::Text(IDS_TITLE);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  XMLDostrelPlus1::ValveParameters valve = dp1dlg::Valve::DefaultValve();
  if (m_valves)
    m_valves->GetValveParameters(kOutput, valve);
  m_onEntry = valve;
  ShowValues(valve);
  ApplyVisibility();
  return TRUE;
}

void CDostrelPlus1ValveAdvancedDlg::ShowValues(const XMLDostrelPlus1::ValveParameters& valve)
{
  m_type.SetCurSelByItemData(static_cast<DWORD>(valve.Mode));
  m_integers[dp1dlg::PWM].m_value = valve.PwmFreq;
  m_integers[dp1dlg::DITHER_FREQUENCY].m_value = valve.DitherFreq;
  m_integers[dp1dlg::DITHER_AMPLITUDE].m_value = valve.DitherAmp;
  m_integers[dp1dlg::MAX_CURRENT].m_value = valve.MaxCurrent;
  m_minCurrent.m_value = valve.MinCurrent / 10.0;
  UpdateData(FALSE);
}

void CDostrelPlus1ValveAdvancedDlg::ApplyVisibility()
{
  const int selected = m_type.GetCurSel();
  if (selected < 0 || selected > 2)
    return; // no valve type chosen: the rows stay as they are
  const int mode = static_cast<int>(m_type.GetItemData(selected));
  dp1dlg::ShowRows(*this, dp1dlg::kDitherRows, mode == dp1dlg::Valve::MODE_PROPORTIONAL_DITHER);
  dp1dlg::ShowRows(*this, dp1dlg::kMaxCurrentRows, mode != dp1dlg::Valve::MODE_ON_OFF);
}

void CDostrelPlus1ValveAdvancedDlg::OnValveTypeChosen()
{
  ApplyVisibility();
}

XMLDostrelPlus1::ValveParameters CDostrelPlus1ValveAdvancedDlg::Shown()
{
  UpdateData(TRUE);
  XMLDostrelPlus1::ValveParameters valve;
  const int selected = m_type.GetCurSel();
  valve.Mode = selected < 0 ? m_onEntry.Mode : static_cast<int>(m_type.GetItemData(selected));
  valve.PwmFreq = dp1dlg::IntegerOf(m_integers[dp1dlg::PWM]);
  valve.DitherFreq = dp1dlg::IntegerOf(m_integers[dp1dlg::DITHER_FREQUENCY]);
  valve.DitherAmp = dp1dlg::IntegerOf(m_integers[dp1dlg::DITHER_AMPLITUDE]);
  valve.MaxCurrent = dp1dlg::IntegerOf(m_integers[dp1dlg::MAX_CURRENT]);
  // Rounded, not truncated: 2.3 shown is 23 tenths, though 2.3 x 10 falls just short of it.
  const double tenths = m_minCurrent.m_value * 10.0;
  valve.MinCurrent =
      std::isfinite(tenths) && std::fabs(tenths) < 2e9 ? static_cast<int>(std::lround(tenths)) : 0;
  // The dialog does not show the valve offset: the output keeps its own.
  valve.ValveOffset = m_onEntry.ValveOffset;
  return valve;
}

void CDostrelPlus1ValveAdvancedDlg::OnOK()
{
  const XMLDostrelPlus1::ValveParameters valve = Shown();
  if (!(valve == m_onEntry)) {
    if (V21MessageBoxB(IDS_CONFIRM_CAPTION, IDS_CONFIRM, MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK)
      return;
    if (m_valves)
      m_valves->SetValveParameters(kOutput, valve);
    m_onEntry = valve;
  }
  VU21GenericDlg::OnOK();
}
