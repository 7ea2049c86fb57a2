#include "rigvane/calibration/ElevationCheckDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemvis/ConnectingToSensorDlg.h"
#include "platform/mfc/MessageMap.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/views/POINameToTransStr.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr COLORREF kDefaultColour = 0xFFFFFFFF;

// Texts of the string table.
constexpr UINT kTitleText = 14138;          // "Blade Wear Check"
constexpr UINT kPointText = 13767;          // "Point:"
constexpr UINT kKnownText = 13545;          // "Known elevation:"
constexpr UINT kCurrentText = 13316;        // "Current elevation:"
constexpr UINT kWithoutText = 14292;        // "(without adjustment)"
constexpr UINT kAdjustmentText = 13386;     // "Blade wear adjustment:"
constexpr UINT kMeasureText = 13213;        // "Measure..."
constexpr UINT kTooLargeText = 13387;       // "Elevation adjustment must be less than %s!"
constexpr UINT kNullValueText = 13713;      // "Null value not allowed"
constexpr UINT kSiteCaptionText = 13027;    // "Halvex Orvan"

// The largest wear adjustment, and the one in US survey feet (0.3 of them).
constexpr double kWearLimit = 0.1;
constexpr double kWearLimitSurveyFeet = 0.3;
// Decimals of the wear limit in its refusal, in the vertical distance unit.
constexpr int kLimitDecimals = 1;
// Room for an adjustment worked out from elevations that carry the last bits of their doubles.
constexpr double kLimitSlack = 1e-9;

// The largest wear adjustment taken: the limit, or the limit as its refusal shows it when the
// rounding to the shown inch fraction put that a hair beyond (0.1 m shows as 0'4" in halves of
// an inch), so that the limit reached as shown is taken.
double TakenLimit(const CQuantityUnits& units, double limit)
{
  return std::max(limit, units.VDistanceAsEdited(limit, kLimitDecimals)) + kLimitSlack;
}

CString Loaded(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace

// ---- The shared measuring steps ----

namespace poi_measure {

bool ConnectSensor(CPositionSensor* sensor, CWnd* parent)
{
  if (!sensor)
    return false;
  if (sensor->CommsConnected())
    return true;
  sensor->OpenComms(true);
  CConnectingToSensorDlg* connecting = sensor->ConnectionDialog(Loaded(kSiteCaptionText), parent);
  if (connecting && connecting->DoModal() == IDOK)
    return true;
  sensor->CloseComms();
  return connecting && connecting->SimulationChosen();
}

bool ObserveStatic(CPositionSensor* sensor, CGeoPoint& observed)
{
  if (!sensor)
    return false;
  SensorObservation observation;
  observation.requiredCount = sensor->RequiredStaticMeasurementCount();
  observation.maxHorizontalPrecision = sensor->MaxAllowableStaticHorzPrecisions();
  observation.maxVerticalPrecision = sensor->MaxAllowableStaticVertPrecisions();
  observation.reduceBySensorHeight = false;
  observation.moveToPrimaryPOI = false;
  if (!sensor->MakeObservation(observation))
    return false;
  observed = observation.point;
  return true;
}

bool PlaceObservation(CMachine* machine, CGeoPoint& observed, const PointOfInterestName& point, CGeoPoint& out)
{
  if (!machine)
    return false;
  CGeoPoint checked = observed;
  if (machine->PositionCheck(checked, point.implementName, point.poiName)) {
    out = checked;
    return true;
  }
  CGeoPoint local;
  if (!machine->GetPointOfInterest(point.implementName, point.poiName, local, false))
    return false;
  double rotX = 0.0, rotY = 0.0, rotZ = 0.0;
  if (CGeo7PTrans* frame = machine->GetTransForPOI(point.poiName)) {
    rotX = frame->RotX();
    rotY = frame->RotY();
    rotZ = frame->RotZ();
  }
  // Scales Y and Z of 0 take the common scale.
  CGeo7PTrans toGrid(geo_nee{0.0, 0.0, 0.0}, rotX, rotY, rotZ, observed.Easting(), observed.Northing(),
                     observed.Elevation(), 1.0, 0.0, 0.0);
  local.GridTransform(toGrid);
  out = local;
  return true;
}

CString PointText(const PointOfInterestName& point)
{
  const CPOIName_To_TransStr names;
  const CString name = names.GetTransString(point.poiName);
  if (point.implementName.IsEmpty())
    return name;
  return names.GetTransString(point.implementName) + L": " + name;
}

} // namespace poi_measure

// ---- The dialog ----

BEGIN_MESSAGE_MAP(CElevationCheckDlg, VU21GenericDlg)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_BN_CLICKED(CElevationCheckDlg::kOk, &CElevationCheckDlg::OnOK)
  ON_BN_CLICKED(CElevationCheckDlg::kCancel, &CElevationCheckDlg::OnCancel)
  ON_BN_CLICKED(CElevationCheckDlg::kMeasure, &CElevationCheckDlg::OnButtonMeasure)
  ON_CBN_SELENDOK(CElevationCheckDlg::kPoints, &CElevationCheckDlg::OnSelendokComboPOIs)
END_MESSAGE_MAP()

CElevationCheckDlg::CElevationCheckDlg(CMachine* machine, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_pMachine(machine)
{
  m_CurrentPosition.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  for (CVerticalDistanceEdit* edit : {&m_editKnownElevation, &m_editCurrentElevation, &m_editAdjustment})
    edit->m_value = GEO_UNSET;
}

CElevationCheckDlg::~CElevationCheckDlg() { delete m_pMeasureButton; }

void CElevationCheckDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, kKnownElevation, m_editKnownElevation);
  DDX_VerticalDistanceControl(pDX, kCurrentElevation, m_editCurrentElevation);
  DDX_VerticalDistanceControl(pDX, kAdjustment, m_editAdjustment);
  DDX_V21ComboControl(pDX, kPoints, m_comboPOIs);
}

BOOL CElevationCheckDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (CVerticalDistanceEdit* edit : {&m_editKnownElevation, &m_editCurrentElevation, &m_editAdjustment})
    edit->SetUnits(units);
  VU21GenericDlg::OnInitDialog();

  const struct {
    UINT control;
    UINT text;
  } labels[] = {{kPointLabel, kPointText},
                {kKnownLabel, kKnownText},
                {kCurrentLabel, kCurrentText},
                {kCurrentLabel2, kWithoutText},
                {kAdjustmentLabel, kAdjustmentText}};
  for (const auto& label : labels)
    SetDlgItemText(label.control, Loaded(label.text));
  SetOKCancelButtons(kOk, kCancel);
  CString title = Loaded(kTitleText);
  SetTitle(kTitle, title);
  m_pMeasureButton = new VU21BitmapButton(this, kMeasure, Loaded(kMeasureText), kDefaultColour, kDefaultColour,
                                          kDefaultColour, nullptr, kDefaultColour, FALSE, false);

  StartLive();

  PointOfInterestName primary;
  if (m_pMachine)
    primary = m_pMachine->GetPOINames(static_cast<PointOfInterestType>(kPointType), m_POINames);
  int selection = 0;
  for (size_t i = 0; i < m_POINames.size(); ++i) {
    m_comboPOIs.AddString(poi_measure::PointText(m_POINames[i]), 0, 0);
    if (m_POINames[i] == primary)
      selection = static_cast<int>(i);
  }
  if (!m_POINames.empty())
    m_comboPOIs.SetCurSel(selection);

  m_editAdjustment.SetReadOnly(TRUE);
  UpdateData(FALSE);
  return TRUE;
}

const PointOfInterestName* CElevationCheckDlg::Selected()
{
  if (!m_comboPOIs.m_hWnd)
    return nullptr;
  const int item = m_comboPOIs.GetCurSel();
  if (item < 0 || item >= static_cast<int>(m_POINames.size()))
    return nullptr;
  return &m_POINames[static_cast<size_t>(item)];
}

void CElevationCheckDlg::StartLive()
{
  SetTimer(poi_measure::kLiveTimer, m_timerPeriod, nullptr);
  m_bLive = true;
}

void CElevationCheckDlg::StopLive()
{
  KillTimer(poi_measure::kLiveTimer);
  m_bLive = false;
}

void CElevationCheckDlg::DisplayData()
{
  const PointOfInterestName* point = Selected();
  if (!point || !m_pMachine || !m_pMachine->GetPositionSensorForPOI(point->implementName, point->poiName))
    return;
  // The elevation the point would have without the present wear adjustment. A copy is lowered:
  // the position itself stays as measured, whatever number of times it is shown.
  CGeoPoint shown = m_CurrentPosition;
  CImplement* implement = m_pMachine->Implement();
  if (implement && shown.Elevation() != GEO_UNSET)
    shown.AdjustGridElevation(-implement->GetWearAdjustment());
  m_editCurrentElevation.m_value = shown.Elevation();
  const double known = m_editKnownElevation.m_value;
  const double current = m_editCurrentElevation.m_value;
  m_editAdjustment.m_value = known == GEO_UNSET || current == GEO_UNSET ? GEO_UNSET : known - current;
  RefreshLiveValues();
}

// The live refresh shows the two values it works out and leaves the known elevation alone: the
// user may be typing it (a refresh of every control put its last value back between keys).
void CElevationCheckDlg::RefreshLiveValues()
{
  m_editCurrentElevation.Refresh();
  m_editAdjustment.Refresh();
}

void CElevationCheckDlg::OnTimer(UINT_PTR id)
{
  if (id != poi_measure::kLiveTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  const PointOfInterestName* point = Selected();
  CPositionSensor* sensor =
      point && m_pMachine ? m_pMachine->GetPositionSensorForPOI(point->implementName, point->poiName) : nullptr;
  if (!sensor)
    return;
  if (sensor->CommsConnected() && CSiteParameters::Instance()->LocalizationIsCalibrated()) {
    CGeoPoint scratch;
    m_bHavePosition = sensor->GetPosition(scratch);
    if (m_bHavePosition &&
        m_pMachine->GetPointOfInterest(point->implementName, point->poiName, m_CurrentPosition, true))
      DisplayData();
  }
  if (!m_bHavePosition) {
    m_CurrentPosition.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
    m_editCurrentElevation.m_value = GEO_UNSET;
    m_editAdjustment.m_value = GEO_UNSET;
    RefreshLiveValues();
  }
}

void CElevationCheckDlg::OnSelendokComboPOIs() { StartLive(); }

void CElevationCheckDlg::OnButtonMeasure()
{
  UpdateData(TRUE);
  const PointOfInterestName* point = Selected();
  CPositionSensor* sensor =
      point && m_pMachine ? m_pMachine->GetPositionSensorForPOI(point->implementName, point->poiName) : nullptr;
  if (!sensor)
    return;
  if (!poi_measure::ConnectSensor(sensor, this))
    return;
  // The connection dialog ran modally: the list may have changed under it.
  point = Selected();
  if (!point) {
    V21MessageBoxB(kSiteCaptionText, kNullValueText, MB_ICONSTOP, this);
    return;
  }
  const PointOfInterestName chosen = *point;
  CGeoPoint observed;
  if (!poi_measure::ObserveStatic(sensor, observed))
    return;
  StopLive();
  CGeoPoint placed;
  if (!poi_measure::PlaceObservation(m_pMachine, observed, chosen, placed)) {
    StartLive();
    return;
  }
  // The measured values stay on screen until a point is chosen again.
  m_CurrentPosition = placed;
  DisplayData();
}

void CElevationCheckDlg::OnOK()
{
  UpdateData(TRUE);
  const double adjustment = m_editAdjustment.m_value;
  CImplement* implement = m_pMachine ? m_pMachine->Implement() : nullptr;
  if (adjustment == GEO_UNSET || !implement) {
    EndDialog(IDOK);
    return;
  }
  CQuantityUnits* units = CQuantityUnits::Instance();
  double limit = kWearLimit;
  if (units->VerticalDistance() == vdist_USSurveyFeet)
    limit = units->VDistanceToMetres(kWearLimitSurveyFeet);
  if (std::fabs(adjustment) > TakenLimit(*units, limit)) {
    wchar_t shown[64] = {};
    units->FormatVDistance(limit, kLimitDecimals, shown, static_cast<int>(std::size(shown)));
    CString text;
    text.Format(Loaded(kTooLargeText).GetString(), shown);
    V21MessageBox(Loaded(kSiteCaptionText), text, MB_ICONSTOP, this);
    return;
  }
  implement->SetWearAdjustment(adjustment);
  EndDialog(IDOK);
}

void CElevationCheckDlg::OnCancel() { EndDialog(IDCANCEL); }

void CElevationCheckDlg::OnDestroy()
{
  // After OK and after Cancel alike, the chosen point becomes the machine's checking point.
  if (const PointOfInterestName* point = Selected(); point && m_pMachine)
    m_pMachine->SetPrimaryPOI(static_cast<PointOfInterestType>(kPointType), point->poiName, point->implementName);
  delete m_pMeasureButton;
  m_pMeasureButton = nullptr;
  StopLive();
  VU21GenericDlg::OnDestroy();
}
