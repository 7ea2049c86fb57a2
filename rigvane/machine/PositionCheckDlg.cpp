/*
 * Everything shown hangs on one member, m_current, which a timer tick or a static observation
 * fills. DisplayData derives cut or fill, alignment station and offset, and the deltas to the
 * tab's reference from it, and Refresh writes the results to the controls. Match and a typed bias
 * both go through ValidateAdjustment and then ApplyBias, which shifts m_current and displays
 * again, so the figures agree with the sensor's new bias at once. GEO_UNSET marks a value that is
 * not available, and m_bUpdating keeps the dialog's own writes from being taken for typing.
 */
#include "rigvane/machine/PositionCheckDlg.h"

#include "rigvane/views/TopoPointDetailsDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/ProjectPointsDlg.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/calibration/ElevationCheckDlg.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/views/TopoPointDetailsDlg.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/road/GeoRoad.h"
#include "morvath/RedUruvoformation.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr COLORREF kDefaultColour = 0xFFFFFFFF;
constexpr UINT kSiteCaptionText = 13027; // "Halvex Orvan"
// A surface's answer where it has no elevation.
constexpr double kNoSurfaceElevation = 5e-309;
// The road iterator looks for its element afresh at most this often (ms).
constexpr DWORD kRoadReassessment = 3000;

constexpr const wchar_t* kTitleText = L"Position Check";
// The cut and fill texts are also state: OnButtonMatch compares the label with kFillText to find
// the sign of the distance, which is itself stored without one. The two texts must therefore stay
// different.
constexpr const wchar_t* kCutText = L"Cut to design surface :";
constexpr const wchar_t* kFillText = L"Fill to design surface :";
constexpr const wchar_t* kNullValueText = L"Null value not allowed";
constexpr const wchar_t* kTooLargeText = L"Elevation adjustment cannot exceed %s";
constexpr const wchar_t* kPointLabelText = L"Point:";

// Decimals of an adjustment limit in its refusal, in the length unit.
constexpr int kLimitDecimals = 2;
// Room for a limit typed in another foot than the one it is shown in.
constexpr double kLimitSlack = 1e-9;

bool Set(double value) { return value != GEO_UNSET && value != kNoSurfaceElevation; }

// The largest adjustment taken: the limit, or the limit as its refusal shows it when the rounding
// to the shown decimals put that a hair beyond (0.06 m shows as 0.20 ft), so that the limit typed
// as shown is taken.
double TakenLimit(double limit)
{
  // With feet shown, 0.06 m is 0.19685 ft and is displayed as 0.20 ft, which is 0.06096 m, so that
  // becomes the limit. If rounding lowers the figure instead, max keeps the exact limit.
  return std::max(limit, CQuantityUnits::Instance()->LengthAsEdited(limit, kLimitDecimals)) + kLimitSlack;
}

// The rows each tab shows; every row of the list is hidden on the other tabs.
constexpr UINT kTabRows[5][10] = {
    {CPositionCheckDlg::kCutLabel, CPositionCheckDlg::kCut, CPositionCheckDlg::kMatch},
    {CPositionCheckDlg::kStationLabel, CPositionCheckDlg::kStation, CPositionCheckDlg::kOffsetLabel,
     CPositionCheckDlg::kOffset},
    {CPositionCheckDlg::kControlLabel, CPositionCheckDlg::kControl, CPositionCheckDlg::kDelta1Label,
     CPositionCheckDlg::kDelta1, CPositionCheckDlg::kDelta2Label, CPositionCheckDlg::kDelta2,
     CPositionCheckDlg::kDeltaZLabel, CPositionCheckDlg::kDeltaZ, CPositionCheckDlg::kMatch},
    {CPositionCheckDlg::kDesignPointLabel, CPositionCheckDlg::kDelta1Label, CPositionCheckDlg::kDelta1,
     CPositionCheckDlg::kDelta2Label, CPositionCheckDlg::kDelta2, CPositionCheckDlg::kDeltaZLabel,
     CPositionCheckDlg::kDeltaZ, CPositionCheckDlg::kPointPick, CPositionCheckDlg::kMatch},
    {CPositionCheckDlg::kKnownLabel, CPositionCheckDlg::kKnown, CPositionCheckDlg::kDeltaZLabel,
     CPositionCheckDlg::kDeltaZ, CPositionCheckDlg::kMatch},
};
// ShowTab hides exactly these controls before it shows a tab's own. A control added to kTabRows
// must be added here too, or it stays visible after the operator moves to another tab.
constexpr UINT kAllTabRows[] = {
    CPositionCheckDlg::kCutLabel,     CPositionCheckDlg::kCut,          CPositionCheckDlg::kStationLabel,
    CPositionCheckDlg::kStation,      CPositionCheckDlg::kOffsetLabel,  CPositionCheckDlg::kOffset,
    CPositionCheckDlg::kControlLabel, CPositionCheckDlg::kControl,      CPositionCheckDlg::kDesignPointLabel,
    CPositionCheckDlg::kKnownLabel,   CPositionCheckDlg::kKnown,        CPositionCheckDlg::kDelta1Label,
    CPositionCheckDlg::kDelta1,       CPositionCheckDlg::kDelta2Label,  CPositionCheckDlg::kDelta2,
    CPositionCheckDlg::kDeltaZLabel,  CPositionCheckDlg::kDeltaZ,       CPositionCheckDlg::kPointPick,
    CPositionCheckDlg::kMatch,
};

} // namespace

BEGIN_MESSAGE_MAP(CPositionCheckDlg, VU21GenericDlg)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_BN_CLICKED(CPositionCheckDlg::kOk, &CPositionCheckDlg::OnOK)
  ON_BN_CLICKED(CPositionCheckDlg::kSave, &CPositionCheckDlg::OnButtonSave)
  ON_BN_CLICKED(CPositionCheckDlg::kMeasure, &CPositionCheckDlg::OnButtonMeasure)
  ON_BN_CLICKED(CPositionCheckDlg::kMatch, &CPositionCheckDlg::OnButtonMatch)
  ON_BN_CLICKED(CPositionCheckDlg::kPointPick, &CPositionCheckDlg::OnButtonPointList)
  ON_CBN_SELENDOK(CPositionCheckDlg::kPoints, &CPositionCheckDlg::OnSelendokComboPOIs)
  ON_EN_CHANGE(CPositionCheckDlg::kBias, &CPositionCheckDlg::OnEnChangeEditZAdjust)
  ON_NOTIFY(TCN_SELCHANGING, CPositionCheckDlg::kTabs, &CPositionCheckDlg::OnSelchangingTabReference)
  ON_NOTIFY(TCN_SELCHANGE, CPositionCheckDlg::kTabs, &CPositionCheckDlg::OnSelchangeTabReference)
END_MESSAGE_MAP()

CPositionCheckDlg::CPositionCheckDlg(CMachine* machine, CWnd* parent, UINT templateId)
    : VU21GenericDlg(templateId, parent), m_pMachine(machine),
      m_pProject(CSiteParameters::Instance()->m_pProject), m_timerPeriod(poi_measure::kLivePeriodMs)
{
  // Until the first position arrives the point is unset, so the Ok2DGrid and Ok3DGrid tests
  // further down hold back every calculation that depends on it.
  m_current.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_cutLabelText = kCutText;
  for (CDistanceEdit* edit : std::initializer_list<CDistanceEdit*>{&m_first, &m_second, &m_z, &m_bias, &m_cut,
                                                                    &m_station, &m_offset, &m_known, &m_delta1,
                                                                    &m_delta2, &m_deltaZ})
    edit->m_value = GEO_UNSET;
}

CPositionCheckDlg::~CPositionCheckDlg()
{
  // OnDestroy has normally deleted the buttons and nulled these pointers already. If the window
  // was never created they are still null, and deleting null does nothing.
  delete m_pMeasureButton;
  delete m_pMatchButton;
  delete m_pPickButton;
}

// Runs in both directions: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes the members out. The first run also attaches the control objects to their windows, which
// is why other methods test m_hWnd before using the combo or the tabs.
void CPositionCheckDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_V21ComboControl(pDX, kPoints, m_comboPOIs);
  DDX_HorizontalDistanceControl(pDX, kFirst, m_first);
  DDX_HorizontalDistanceControl(pDX, kSecond, m_second);
  DDX_VerticalDistanceControl(pDX, kZ, m_z);
  DDX_Control(pDX, kFirstLabel, m_firstLabel);
  DDX_Control(pDX, kSecondLabel, m_secondLabel);
  DDX_Control(pDX, kZLabel, m_zLabel);
  DDX_CoordinateControl(pDX, kCoordinates, m_coordinates);
  DDX_VerticalDistanceControl(pDX, kBias, m_bias);
  DDX_Control(pDX, kTabs, m_tabs);
  DDX_VerticalDistanceControl(pDX, kCut, m_cut);
  DDX_StationingControl(pDX, kStation, m_station);
  DDX_HorizontalDistanceControl(pDX, kOffset, m_offset);
  DDX_ControlPointControl(pDX, kControl, m_controlPoints);
  DDX_VerticalDistanceControl(pDX, kKnown, m_known);
  DDX_HorizontalDistanceControl(pDX, kDelta1, m_delta1);
  DDX_HorizontalDistanceControl(pDX, kDelta2, m_delta2);
  DDX_VerticalDistanceControl(pDX, kDeltaZ, m_deltaZ);
}

BOOL CPositionCheckDlg::OnInitDialog()
{
  // Filling the bias edit raises the same change notice as typing does. Without this flag,
  // OnEnChangeEditZAdjust would validate and apply a bias while the dialog is still being built.
  m_bUpdating = true;
  CQuantityUnits* units = CQuantityUnits::Instance();
  // The units must be in place before the base call below, because its data exchange already
  // formats these edits.
  for (CDistanceEdit* edit : std::initializer_list<CDistanceEdit*>{&m_first, &m_second, &m_z, &m_bias, &m_cut,
                                                                    &m_station, &m_offset, &m_known, &m_delta1,
                                                                    &m_delta2, &m_deltaZ})
    edit->SetUnits(units);
  VU21GenericDlg::OnInitDialog();

  CString title = kTitleText;
  SetWindowText(title);
  SetTitle(kTitle, title);
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {{kBiasLabel, L"\u00B1"},
                {kStationLabel, L"Alignment station:"},
                {kOffsetLabel, L"Alignment offset:"},
                {kControlLabel, kPointLabelText},
                {kKnownLabel, L"Known elevation:"}};
  for (const auto& label : labels)
    SetDlgItemText(label.control, label.text);
  SetDlgItemText(kDelta1Label, units->XDeltaLabel(true));
  SetDlgItemText(kDelta2Label, units->YDeltaLabel(true));
  SetDlgItemText(kDeltaZLabel, units->ZDeltaLabel(true));
  // Save takes the cancel button's place in the base dialog and is relabelled below. Its click is
  // mapped to OnButtonSave, so it does not close the dialog.
  SetOKCancelButtons(kOk, kSave);
  if (VU21BitmapButton* save = CancelButton())
    save->Update(L"Save", kDefaultColour, kDefaultColour, kDefaultColour, nullptr, kDefaultColour, TRUE);
  m_pMeasureButton = new VU21BitmapButton(this, kMeasure, L"Measure...", kDefaultColour, kDefaultColour,
                                          kDefaultColour, nullptr, kDefaultColour, FALSE, false);
  // The coordinate edit receives the addresses of m_current and of the three edits and labels.
  // Refresh later calls it without arguments, so a new position reaches the screen through these
  // pointers.
  m_coordinates.Initialise(&m_current, &m_first, &m_second, &m_z, &m_firstLabel, &m_secondLabel, &m_zLabel, units,
                           false, 0, coordedit_Letters);
  StartLive();

  PointOfInterestName primary;
  if (m_pMachine)
    primary = m_pMachine->GetPOINames(static_cast<PointOfInterestType>(kPointType), m_POINames);
  // Falls back to the first entry when the primary point is not in the list.
  int selection = 0;
  // The combo must keep the order of m_POINames, since Selected uses the combo's item number as
  // the index into that vector. A sorted combo would select the wrong point.
  for (size_t i = 0; i < m_POINames.size(); ++i) {
    m_comboPOIs.AddString(poi_measure::PointText(m_POINames[i]), 0, 0);
    if (m_POINames[i] == primary)
      selection = static_cast<int>(i);
  }
  if (!m_POINames.empty())
    m_comboPOIs.SetCurSel(selection);
  SetDlgItemText(kCutLabel, m_cutLabelText);

  // An alignment without horizontal elements is ignored. m_bHaveRoad then stays false, and
  // DisplayData leaves station and offset unset.
  if (m_pProject)
    if (CGeoRoad* road = m_pProject->CurrentAlignment(); road && road->NumberHorizontalElements() > 0) {
      m_road.Set(road);
      m_road.EnableExtrapolationBeyondRoadExtents(false);
      m_road.ForceStationReassessment(kRoadReassessment);
      m_bHaveRoad = true;
    }
  m_controlPoints.Initialise(m_pProject, nullptr, controlpointcombo_NeedAll);
  if (m_controlPoint < 0)
    m_controlPoints.SetCurSel(-1);
  else
    m_controlPoints.SetCurSelByItemData(static_cast<DWORD>(m_controlPoint));
  // Shows the bias already in force, so that Match and typed changes start from the sensor's real
  // value. Without a primary sensor the edit stays unset, and Match is refused as a null value.
  if (m_pMachine)
    if (CPositionSensor* primarySensor = m_pMachine->PrimarySensor())
      m_bias.m_value = primarySensor->ElevationBias();
  m_pMatchButton = new VU21BitmapButton(this, kMatch, L"Match", kDefaultColour, kDefaultColour, kDefaultColour,
                                        nullptr, kDefaultColour, FALSE, false);
  m_pPickButton = new VU21BitmapButton(this, kPointPick, L"POINTSELECT", L"POINTSELECT", false);
  // A design point may have been chosen before the window existed. ChooseDesignPoint only stored
  // it then, so its label is written here.
  ShowDesignPointLabel();

  // The order must follow the Tab enum, because the selected index is used directly as a Tab value
  // and as the row of kTabRows.
  for (const wchar_t* name : {L"Surface", L"Alignment", L"Control", L"Points", L"Elevation"})
    m_tabs.InsertItem(m_tabs.GetItemCount(), name);
  const int start = m_controlPoint >= 0 ? kTabControl : m_designIndex >= 0 ? kTabPoints : kTabSurface;
  // Selecting a tab from code sends no TCN_SELCHANGE, so ShowTab has to be called explicitly.
  m_tabs.SetCurSel(start);
  ShowTab(start);
  UpdateData(FALSE);
  m_bUpdating = false;
  return TRUE;
}

int CPositionCheckDlg::CurrentTab() const { return m_tabs.m_hWnd ? m_tabs.GetCurSel() : kTabSurface; }

// Can be called before the dialog is shown: the choice is stored, and the Points tab is then the
// opening one unless a control point is preset. The deltas are not recalculated here; they follow
// with the next DisplayData.
void CPositionCheckDlg::ChooseDesignPoint(std::uint16_t layer, int index)
{
  m_designLayer = layer;
  m_designIndex = index;
  if (m_hWnd)
    ShowDesignPointLabel();
}

void CPositionCheckDlg::ShowDesignPointLabel()
{
  CString text;
  if (m_pProject && m_designIndex >= 0 && m_designLayer != 0xFFFF) {
    const auto index = static_cast<std::uint32_t>(m_designIndex);
    const CString name = m_pProject->PointName(m_designLayer, index);
    const CString description = m_pProject->PointDescription(m_designLayer, index);
    if (description.IsEmpty())
      text.Format(L"%s %s", kPointLabelText, name.GetString());
    else
      text.Format(L"%s %s (%s)", kPointLabelText, name.GetString(), description.GetString());
  } else {
    text.Format(L"%s %s", kPointLabelText, L"?");
  }
  SetDlgItemText(kDesignPointLabel, text);
}

void CPositionCheckDlg::ShowTab(int tab)
{
  for (UINT id : kAllTabRows)
    if (CWnd* row = GetDlgItem(id))
      row->ShowWindow(SW_HIDE);
  // Rows shorter than ten are padded with zeros by the language, hence the test for id 0. The
  // range test also covers a tab index of -1, for which everything stays hidden.
  if (tab >= 0 && tab < static_cast<int>(std::size(kTabRows)))
    for (UINT id : kTabRows[tab])
      if (id != 0)
        if (CWnd* row = GetDlgItem(id))
          row->ShowWindow(SW_SHOW);
  // The tab control lies under its rows; the point-pick button above everything.
  if (m_tabs.m_hWnd)
    m_tabs.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (tab == kTabPoints)
    if (CWnd* pick = GetDlgItem(kPointPick))
      pick->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
}

// The pointer refers into m_POINames and is null when nothing is selected. It holds only as long
// as the vector is unchanged; code that needs the name for longer takes a copy, as OnButtonMeasure
// does.
const PointOfInterestName* CPositionCheckDlg::Selected()
{
  if (!m_comboPOIs.m_hWnd)
    return nullptr;
  const int item = m_comboPOIs.GetCurSel();
  if (item < 0 || item >= static_cast<int>(m_POINames.size()))
    return nullptr;
  return &m_POINames[static_cast<size_t>(item)];
}

// This is the sensor that serves the selected point, and it need not be the primary one. Positions
// and the design surface come from here, while the bias is read from and written to the primary
// sensor.
CPositionSensor* CPositionCheckDlg::SelectedSensor()
{
  const PointOfInterestName* point = Selected();
  return point && m_pMachine ? m_pMachine->GetPositionSensorForPOI(point->implementName, point->poiName) : nullptr;
}

void CPositionCheckDlg::StartLive()
{
  // Setting a timer with an id already in use on this window replaces it, so calling StartLive
  // while live merely restarts the period.
  SetTimer(poi_measure::kLiveTimer, m_timerPeriod, nullptr);
  m_bLive = true;
}

void CPositionCheckDlg::StopLive()
{
  KillTimer(poi_measure::kLiveTimer);
  m_bLive = false;
}

void CPositionCheckDlg::Refresh()
{
  // Guards the bias edit: UpdateData(FALSE) rewrites its text, and the resulting change notice
  // must not apply the bias again.
  m_bUpdating = true;
  SetDlgItemText(kCutLabel, m_cutLabelText);
  m_coordinates.Refresh();
  UpdateData(FALSE);
  m_bUpdating = false;
}

// Clears only what is derived from the position. The bias and the known elevation are inputs and
// survive a loss of position.
void CPositionCheckDlg::ClearValues()
{
  m_current.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  for (CDistanceEdit* edit :
       std::initializer_list<CDistanceEdit*>{&m_cut, &m_station, &m_offset, &m_delta1, &m_delta2, &m_deltaZ})
    edit->m_value = GEO_UNSET;
  m_cutLabelText = kCutText;
}

// Leaves `reference` untouched when it returns false. The surface and alignment tabs always end
// there, as their figures do not come from a reference point, so their deltas stay unset.
bool CPositionCheckDlg::Reference(int tab, CGeoPoint& reference)
{
  switch (tab) {
  case kTabControl: {
    morvath_CalibrationPoint point{};
    if (!m_controlPoints.m_hWnd || !m_controlPoints.LoadCurSel(point))
      return false;
    reference.SetGrid(point.local);
    return true;
  }
  case kTabPoints:
    if (!m_pProject || m_designIndex < 0 || m_designLayer == 0xFFFF)
      return false;
    reference.SetGrid(m_pProject->PointNEZ(m_designLayer, static_cast<std::uint32_t>(m_designIndex)));
    return true;
  case kTabElevation:
    // The reference borrows its plan position from the current point and differs only in
    // elevation, so the horizontal deltas are nil and the tab shows just the elevation delta.
    if (!Set(m_known.m_value) || !m_current.Ok3DGrid())
      return false;
    reference = m_current;
    reference.SetGridElevation(m_known.m_value);
    return true;
  default:
    return false;
  }
}

void CPositionCheckDlg::DisplayData()
{
  const PointOfInterestName* point = Selected();
  CPositionSensor* sensor = SelectedSensor();
  // Starts from unset so that a missing sensor, implement or surface leaves the field empty
  // instead of keeping the previous position's cut.
  m_cut.m_value = GEO_UNSET;
  double design = GEO_UNSET;
  CImplement* implement = m_pMachine ? m_pMachine->Implement() : nullptr;
  if (point && sensor && implement && m_current.Ok3DGrid()) {
    CGeoSurfaceIterator& surface = sensor->ElevationIterator();
    const geosurf_IntersectionType mode = implement->SurfaceIntersectionMode();
    // Outside vertical mode the surface is met along a direction given by the implement's heading
    // and slopes, each taken as zero if it cannot be supplied. The cut is then the slope distance
    // to the hit, not a height difference.
    if (mode != geosurf_Vertical) {
      double heading = 0.0, mainSlope = 0.0, crossSlope = 0.0;
      if (!implement->GetHeading(heading))
        heading = 0.0;
      if (!implement->GetMainSlope(mainSlope))
        mainSlope = 0.0;
      if (!implement->GetCrossSlope(crossSlope))
        crossSlope = 0.0;
      CGeoPoint hit;
      double along = 0.0, across = 0.0;
      surface.Intersection(m_current, heading, mainSlope, crossSlope, hit, along, across, mode);
      if (hit.Ok3DGrid() && Set(hit.Elevation())) {
        design = hit.Elevation();
        m_cut.m_value = CGeoLine(m_current, hit).GridSlopeDistance();
      }
    } else {
      const double elevation = surface.Elevation(m_current);
      if (Set(elevation)) {
        design = elevation;
        m_cut.m_value = std::fabs(elevation - m_current.Elevation());
      }
    }
  }
  // The distance carries no sign, so the label tells the direction. At elevation 100.00 under a
  // design of 100.25, vertical mode gives 0.25 with the fill text; a point on or above the design,
  // or one without a design elevation, gets the cut text.
  m_cutLabelText = Set(design) && m_current.Elevation() < design ? kFillText : kCutText;

  m_station.m_value = m_offset.m_value = GEO_UNSET;
  // Station and offset need only a plan position, so they can appear when the elevation is
  // missing. An offset without a station means nothing and is unset with it.
  if (m_bHaveRoad && m_current.Ok2DGrid()) {
    double station = GEO_UNSET, offset = GEO_UNSET, deltaZ = 0.0, azimuth = 0.0, grade = 0.0;
    m_road.CenterlineDeltas(m_current, station, offset, deltaZ, azimuth, grade, nullptr);
    m_station.m_value = station;
    m_offset.m_value = station == GEO_UNSET ? GEO_UNSET : offset;
  }

  m_delta1.m_value = m_delta2.m_value = m_deltaZ.m_value = GEO_UNSET;
  CGeoPoint reference;
  if (m_current.Ok3DGrid() && Reference(CurrentTab(), reference) && reference.Ok3DGrid()) {
    // The line runs from the current point to the reference, so the deltas say how far the
    // position has to move. OnButtonMatch relies on this direction when it adds the elevation
    // delta to the bias.
    CGeoLine line(m_current, reference);
    const double dE = line.GridDeltaEast(), dN = line.GridDeltaNorth();
    const units_Coords order = CQuantityUnits::Instance()->Coords();
    // The first delta follows the coordinate order of the units. With 1.5 east and -0.4 north, a
    // north-first order shows -0.4 and then 1.5, any other order 1.5 and then -0.4.
    const bool eastFirst = order != coords_NEE && order != coords_XYZSouthAzimuth;
    m_delta1.m_value = eastFirst ? dE : dN;
    m_delta2.m_value = eastFirst ? dN : dE;
    m_deltaZ.m_value = line.GeoidVDistance();
  }
  Refresh();
}

// Checks the resulting bias as a whole, not the change to it. The unset marker is tested first so
// that it gets its own message and is never compared with the limit as if it were a length.
bool CPositionCheckDlg::ValidateAdjustment(double adjustment, double limit)
{
  if (adjustment == GEO_UNSET) {
    V21MessageBox(L"", kNullValueText, MB_ICONSTOP, this);
    return false;
  }
  if (std::fabs(adjustment) > TakenLimit(limit)) {
    wchar_t shown[64] = {};
    // The message shows the nominal limit at the same number of decimals that TakenLimit uses.
    // Changing one without the other could refuse a value typed exactly as shown.
    CQuantityUnits::Instance()->FormatLength(limit, kLimitDecimals, shown,
                                             static_cast<int>(std::size(shown)));
    CString text;
    text.Format(kTooLargeText, shown);
    V21MessageBox(L"", text, MB_ICONSTOP, this);
    return false;
  }
  return true;
}

void CPositionCheckDlg::ApplyBias(double bias)
{
  CPositionSensor* primary = m_pMachine ? m_pMachine->PrimarySensor() : nullptr;
  if (!primary)
    return;
  // The current point already contains the old bias, so that is taken out before the new one goes
  // in. With 100.02 at a bias of 0.02, a new bias of -0.01 gives 99.99. The old value must be read
  // before SetElevationBias replaces it.
  if (m_current.Ok3DGrid())
    m_current.AdjustGridElevation(-primary->ElevationBias());
  primary->SetElevationBias(bias);
  m_bias.m_value = bias;
  if (m_current.Ok3DGrid())
    m_current.AdjustGridElevation(bias);
  DisplayData();
}

void CPositionCheckDlg::OnButtonMatch()
{
  UpdateData(TRUE);
  if (!m_current.Ok3DGrid())
    return;
  // Proposals build on the existing bias because the displayed position already includes it.
  const double bias = m_bias.m_value;
  double proposed = GEO_UNSET;
  switch (CurrentTab()) {
  case kTabSurface:
    // A cut lowers the bias and a fill raises it: from 0.02, a cut of 0.03 proposes -0.01 and a
    // fill of 0.03 proposes 0.05.
    if (Set(m_cut.m_value) && bias != GEO_UNSET)
      proposed = bias - (m_cutLabelText == kFillText ? -m_cut.m_value : m_cut.m_value);
    break;
  case kTabControl:
  case kTabPoints:
  case kTabElevation:
    // The delta is signed towards the reference and is simply added. A bias of 0.01 with a delta
    // of 0.03 gives 0.04; with a delta of 0.08 it gives 0.09, which the 0.06 limit refuses.
    if (m_deltaZ.m_value != GEO_UNSET && bias != GEO_UNSET)
      proposed = bias + m_deltaZ.m_value;
    break;
  default:
    proposed = 0.0;
    break;
  }
  // An unset proposal, for instance with no surface under the point, ends in the null value
  // message and the bias stays as it was.
  if (ValidateAdjustment(proposed, kBiasLimit))
    ApplyBias(proposed);
}

void CPositionCheckDlg::OnEnChangeEditZAdjust()
{
  // Notices can arrive before the edit is attached, or because the dialog itself is writing the
  // text; neither is an entry by the operator.
  if (m_bUpdating || !m_bias.m_hWnd)
    return;
  UpdateData(TRUE);
  // The changed text is the value, whether typed, pasted or answered on the keypad.
  CDataExchange typed(this, TRUE);
  m_bias.Exchange(&typed, kBias, CQuantityEdit::SaveRule::Always);
  // A refused entry changes neither the sensor nor the current point; only an accepted one reaches
  // ApplyBias.
  if (ValidateAdjustment(m_bias.m_value, kBiasLimit)) {
    m_bUpdating = true;
    ApplyBias(m_bias.m_value);
    m_bUpdating = false;
  }
}

void CPositionCheckDlg::OnTimer(UINT_PTR id)
{
  if (id != poi_measure::kLiveTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  const PointOfInterestName* point = Selected();
  CPositionSensor* sensor = SelectedSensor();
  if (!point || !sensor)
    return;
  if (sensor->CommsConnected()) {
    CGeoPoint scratch;
    // Only the success of this call matters: it tells whether the sensor has a position at all.
    // The coordinates shown are those of the selected point of interest, which the machine
    // computes in the next call. m_pMachine needs no test there, because SelectedSensor returns
    // null without a machine.
    m_bHavePosition = sensor->GetPosition(scratch);
    if (m_bHavePosition && m_pMachine->GetPointOfInterest(point->implementName, point->poiName, m_current, true))
      DisplayData();
  }
  // Without a position the old figures are wiped, so that a stale cut or delta cannot be matched.
  if (!m_bHavePosition) {
    ClearValues();
    Refresh();
  }
}

// Nothing is recalculated here; the new point's values appear with the next tick. This also ends
// the hold on a static observation.
void CPositionCheckDlg::OnSelendokComboPOIs() { StartLive(); }

void CPositionCheckDlg::OnSelchangingTabReference(NMHDR*, LRESULT* result)
{
  // A zero result lets the tab change go ahead.
  if (result)
    *result = 0;
}

void CPositionCheckDlg::OnSelchangeTabReference(NMHDR*, LRESULT* result)
{
  ShowTab(CurrentTab());
  // The deltas depend on the tab's reference, so they are worked out again from the same position,
  // which also serves while live refresh is stopped.
  DisplayData();
  if (result)
    *result = 0;
}

void CPositionCheckDlg::OnButtonPointList()
{
  UpdateData(TRUE);
  if (m_pProject) {
    CProjectPointsDlg points(m_pProject, qjfile_MainSelection, false, this);
    if (points.DoModal() == IDOK) {
      // Only the first selected point is used, with the layer at the same index. Cancelling or an
      // empty selection keeps the earlier design point.
      const CQJ3SelectionSet* chosen = m_pProject->Selection(qjfile_MainSelection);
      if (chosen && chosen->points.GetSize() > 0 && chosen->pointLayers.GetSize() > 0)
        ChooseDesignPoint(chosen->pointLayers[0], static_cast<int>(chosen->points[0]));
    }
  }
  DisplayData();
}

void CPositionCheckDlg::OnButtonMeasure()
{
  UpdateData(TRUE);
  CPositionSensor* sensor = SelectedSensor();
  if (!sensor)
    return;
  if (!poi_measure::ConnectSensor(sensor, this))
    return;
  const PointOfInterestName* point = Selected();
  if (!point) {
    V21MessageBox(L"", kNullValueText, MB_ICONSTOP, this);
    return;
  }
  // Copied so that the observation is placed for the point selected now, whatever the combo holds
  // once the observation has finished.
  const PointOfInterestName chosen = *point;
  CGeoPoint observed;
  // Live refresh is still running if this fails, so there is nothing to restore.
  if (!poi_measure::ObserveStatic(sensor, observed))
    return;
  // Stopped before m_current is set, since the next tick would otherwise overwrite the static
  // result. If the placement fails, live refresh starts again.
  StopLive();
  CGeoPoint placed;
  if (!poi_measure::PlaceObservation(m_pMachine, observed, chosen, placed)) {
    StartLive();
    return;
  }
  m_current = placed;
  // The observed point may lie on another element than the last live one, so the iterator is made
  // to look again before the station is computed.
  if (m_bHaveRoad)
    m_road.ForceStationReassessment(kRoadReassessment);
  DisplayData();
}

bool CPositionCheckDlg::AskPointDetails(std::uint16_t& layer, CString& description)
{
  // The machine's topo point details dialog decides the layer and the description; the machine
  // makes it and takes it back.
  CTopoPointDetailsDlg* details = nullptr;
  if (!m_pMachine || !m_pMachine->GetTopoPointDetailsDialog(&details, this, 0) || !details)
    return false;
  details->SetProject(m_pProject);
  // The dialog holds the layer as a signed number, with -1 for none, so 0xFFFF is translated on
  // the way in. A negative layer on the way out counts as no choice, even after OK.
  details->m_layer = layer == 0xFFFF ? std::int16_t(-1) : static_cast<std::int16_t>(layer);
  details->m_description = description;
  const INT_PTR result = details->DoModal();
  const bool chosen = result == IDOK && details->m_layer >= 0;
  if (chosen) {
    layer = static_cast<std::uint16_t>(details->m_layer);
    description = details->m_description;
  }
  // Must come after the layer and description have been copied out, because the dialog goes back
  // to the machine here. It is handed back after a cancel as well.
  m_pMachine->EndTopoPointDetailsDialog(details, static_cast<unsigned>(result));
  return chosen;
}

void CPositionCheckDlg::OnButtonSave()
{
  UpdateData(TRUE);
  CSiteParameters* site = CSiteParameters::Instance();
  // Saving needs both a position from the sensor and a full three-dimensional point; otherwise the
  // button only resumes live refresh.
  if (m_pProject && m_bHavePosition && m_current.Ok3DGrid()) {
    // The layer used last and that layer's last description are the proposals, so consecutive
    // points can be saved with little typing.
    std::uint16_t layer = m_pProject->NamedLayerIndex(site->m_strLastPointLayer.GetString());
    const wchar_t* last = m_pProject->LastPtDescriptor(layer);
    CString description = last ? last : L"";
    if (AskPointDetails(layer, description) && layer != 0xFFFF) {
      // The name is requested only after the layer is confirmed, as the next name depends on the
      // layer the operator picked.
      const wchar_t* next = m_pProject->NextPtName(layer);
      const CString name = next ? next : L"";
      CGeoPoint saved = m_current;
      if (m_pProject->AddPoint(name.GetString(), description.GetString(), saved, layer, kSavedPointFlags, 0,
                               kSavedPointKind, nullptr, static_cast<std::vector<CString>*>(nullptr)) != 0)
        _successbeep();
      if (const wchar_t* layerName = m_pProject->LayerName(layer))
        site->m_strLastPointLayer = layerName;
    }
  }
  // Reached on every path, including a cancelled save, so a static observation is held only until
  // Save is pressed.
  StartLive();
}

// Nothing is left to commit, because an accepted bias goes to the sensor at once. For the same
// reason OnCancel does not take a bias back.
void CPositionCheckDlg::OnOK() { EndDialog(IDOK); }

void CPositionCheckDlg::OnCancel() { EndDialog(IDCANCEL); }

void CPositionCheckDlg::OnDestroy()
{
  // The selection has to be read while the combo still has its window; WM_DESTROY reaches the
  // dialog before its child windows are destroyed. The chosen point becomes the machine's primary
  // one however the dialog was closed.
  if (const PointOfInterestName* point = Selected(); point && m_pMachine)
    m_pMachine->SetPrimaryPOI(static_cast<PointOfInterestType>(kPointType), point->poiName, point->implementName);
  // The pointers are nulled because the destructor deletes them again.
  for (VU21BitmapButton** button : {&m_pMeasureButton, &m_pMatchButton, &m_pPickButton}) {
    delete *button;
    *button = nullptr;
  }
  StopLive();
  VU21GenericDlg::OnDestroy();
}
