/*
 * Loads the prism height, prism constant and reflector type from the pole's implement and the
 * total station into a dialog, and writes them back when the user confirms. OnInitDialog fills the
 * controls and decides which are shown or enabled from what the station can change. OnOK reads the
 * controls back, checks them, passes the constant on, lets SendToInstrument update the station and
 * then stores the height in the implement and the pole. The pole, its implement and the station
 * may each be null, and the code tests for that before using them.
 */
#include "rigvane/smallmachines/SetupTotalStationRangepoleDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/SiteParameters.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/smallmachines/RangePolePageSupport.h"

#include <cmath>

using namespace rangepole_pages;

namespace {
constexpr UINT kHeightTitle = 13508;   // "Height of prism"
constexpr UINT kUnitsTitle = 13778;    // "Units:"
constexpr UINT kHeightHint = 13650;    // "Vert. dist. from prism center to pole tip"
constexpr UINT kOffsetTitle = 13789;   // "Prism offset :"
constexpr UINT kNoteText = 13790;      // "Please set prism offset on instrument"
// A millimetre edit's 99 is 0.099 however it was computed: the limit allows for rounding.
constexpr double kRangeSlack = 1e-9;

} // namespace

// The template's buttons have ids of their own instead of IDOK and IDCANCEL, so their clicks have
// to be routed to the handlers here.
BEGIN_MESSAGE_MAP(CSetupTotalStationRangepoleDlg, VU21GenericDlg)
ON_BN_CLICKED(CSetupTotalStationRangepoleDlg::kOk, &CSetupTotalStationRangepoleDlg::OnOK)
ON_BN_CLICKED(CSetupTotalStationRangepoleDlg::kCancel, &CSetupTotalStationRangepoleDlg::OnCancel)
ON_CBN_SELENDOK(CSetupTotalStationRangepoleDlg::kUnits, &CSetupTotalStationRangepoleDlg::OnUnitsChanged)
END_MESSAGE_MAP()

CSetupTotalStationRangepoleDlg::CSetupTotalStationRangepoleDlg(CRangePole* pole, CPositionSensor* station,
                                                               CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_station(dynamic_cast<CTotalStation*>(station)), m_pole(pole)
{
  // Both values stay unset until OnInitDialog loads them, so zero is never mistaken for a loaded
  // value.
  m_height.m_value = GEO_UNSET;
  m_constant.m_value = GEO_UNSET;
}

CSetupTotalStationRangepoleDlg::~CSetupTotalStationRangepoleDlg()
{
  // The window goes while the control members still exist, because members are destroyed only
  // after this body has run.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CSetupTotalStationRangepoleDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kUnits, m_units);
  DDX_LengthControl(pDX, kHeight, m_height);
  DDX_LengthControlmm(pDX, kConstant, m_constant);
  DDX_Control(pDX, kConstantLabel, m_constantLabel);
  DDX_Control(pDX, kHeightLabel, m_heightLabel);
  DDX_Control(pDX, kNote, m_note);
  DDX_V21ComboControl(pDX, kReflector, m_reflector);
}

BOOL CSetupTotalStationRangepoleDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  // The edits get their units before the base initialisation, so any data exchange it runs can
  // already convert.
  m_height.SetUnits(units);
  m_constant.SetUnits(units);
  VU21GenericDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kHeightLabel, kHeightTitle},
                               {kUnitsLabel, kUnitsTitle},
                               {kHeightText, kHeightHint},
                               {kConstantLabel, kOffsetTitle},
                               {kNote, kNoteText}});
  SetOKCancelButtons(kOk, kCancel);
  m_units.Initialise(units, false);
  m_reflector.ShowWindow(SW_HIDE);
  FillReflectorCombo(m_reflector);

  // m_station is null when the sensor passed in is not a total station; type 0 is then selected
  // and the constant stays unset.
  SelectReflector(m_reflector, m_station ? m_station->ReflectorType() : 0);
  CImplement* implement = m_pole ? m_pole->Implement() : nullptr;
  m_height.m_value = implement ? implement->SensorOffsetAbove() : GEO_UNSET;
  m_constant.m_value = m_station ? m_station->PrismConstant() : GEO_UNSET;
  m_height.Refresh();
  m_constant.Refresh();

  const bool heightShown = units->Dimension() != 0;
  for (UINT id : {kHeight, kHeightLabel, kHeightText})
    ShowItem(*this, id, heightShown);

  // The constant's edit and the note about setting it on the instrument exclude each other:
  // exactly one of them is shown.
  const bool changeable = m_station && m_station->CanChangePrismConstant();
  ShowItem(*this, kConstant, changeable);
  ShowItem(*this, kConstantLabel, changeable);
  ShowItem(*this, kNote, !changeable);

  // In reflectorless mode the fields are greyed out and the reflector combo stays hidden, as it
  // was set above.
  if (m_station && m_station->ReflectorlessMode()) {
    for (UINT id : {kConstant, kConstantLabel, kNote, kHeight, kHeightLabel})
      EnableItem(*this, id, false);
  } else {
    ShowItem(*this, kReflector, m_station && m_station->CanChangeReflectorType());
  }
  UpdateData(FALSE);
  return TRUE;
}

void CSetupTotalStationRangepoleDlg::OnUnitsChanged()
{
  m_units.SaveSelection();
  // Writing the members back to the controls redraws the lengths in the newly chosen unit; the
  // stored values do not change.
  UpdateData(FALSE);
}

UINT CSetupTotalStationRangepoleDlg::CaptionId() const
{
  return CSiteParameters::Instance()->m_nCaptionString;
}

void CSetupTotalStationRangepoleDlg::OnOK()
{
  UpdateData(TRUE);
  const double height = m_height.m_value;
  const double constant = m_constant.m_value;
  // This test comes before the reflectorless one, so an unset value keeps the dialog open in that
  // mode too.
  if (height == GEO_UNSET || constant == GEO_UNSET) {
    V21MessageBoxB(CaptionId(), kNullValue, MB_ICONERROR, this);
    return;
  }
  // Closes without storing anything, the height included.
  if (!m_station || m_station->ReflectorlessMode()) {
    VU21GenericDlg::OnOK();
    return;
  }
  if (m_station->CanChangePrismConstant()) {
    // With the slack, a typed 99 mm passes even if it computes to slightly more than 0.099, while
    // 99.1 mm (0.0991) is refused. The negated comparison also refuses a NaN.
    if (!(std::fabs(constant) <= kMaxConstant + kRangeSlack)) {
      const CString message = OffsetRangeMessage(kOffsetRange, true);
      V21MessageBox(Text(CaptionId()), message, MB_ICONERROR, this);
      return;
    }
    // A sister-brand instrument takes the constant only with its reflector type below.
    if (!m_station->IsMireloTS())
      if (CPositionSensor* primary = m_pole ? m_pole->PrimarySensor() : nullptr)
        primary->SetPrismConstant(constant, true);
  }
  SendToInstrument(*m_station, constant);
  // Implement and pole receive the same height and must stay in step; OnInitDialog reads it back
  // from the implement.
  if (CImplement* implement = m_pole ? m_pole->Implement() : nullptr)
    implement->ChangeSensorOffset(height, 0.0, 0.0);
  if (m_pole)
    m_pole->SetPoleHeight(height);
  VU21GenericDlg::OnOK();
}

void CSetupTotalStationRangepoleDlg::SendToInstrument(CTotalStation& station, double constant)
{
  // Fast positioning is paused while the settings change and resumes at the end only if it was
  // active on entry.
  const bool fast = station.FastPositioningActive();
  if (fast)
    station.StopFastPositioning();
  const int currentType = station.ReflectorType();
  const double currentConstant = station.PrismConstant();
  if (station.CanChangeReflectorType()) {
    const int chosen = static_cast<int>(m_reflector.GetCurSelItemData());
    // With the type unchanged, only a differing constant is sent. A new type takes the constant
    // along in the same call, so going from type 1 to type 2 sends both even if the constant is
    // the same.
    if (chosen == currentType) {
      if (constant != currentConstant)
        station.SetPrismConstant(constant, true);
    } else {
      station.SetReflectorType(chosen, constant, true);
    }
  } else if (station.CanChangePrismConstant()) {
    station.SetPrismConstant(constant, true);
  }
  if (fast)
    station.StartFastPositioning();
}
