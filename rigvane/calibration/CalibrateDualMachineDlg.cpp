/*
 * Calibrates two position sensors on one machine against a road alignment. The operator enters
 * where the left control point stands; OnCalibrate checks the entries, observes the left and then
 * the right sensor, and projects both points onto the current alignment. From station, offset and
 * elevation differences it derives how far each sensor lies along, across and above its control
 * point. The six results stay in members for the opener and are set only on the path that ends
 * with IDOK. A failure shows a message and leaves the dialog open.
 */
#include "rigvane/calibration/CalibrateDualMachineDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr COLORREF kDefaultColour = 0xFFFFFFFF;
constexpr int kInstructionPoints = 160; // tenths of a point

constexpr const wchar_t* kTitleText = L"Dual Sensor Calibration";
constexpr const wchar_t* kInstructionText =
    L"1. Ensure the machine is parked parallel to the alignment, is level and is at 0 elevation.\r\n"
    L"2. Enter station and distance from center of alignment of left control point.\r\n"
    L"3. Press Calibrate";
constexpr const wchar_t* kNoImplementText = L"Internal error: implement not set";
constexpr const wchar_t* kFailedText = L"Calibration did not work";
constexpr const wchar_t* kLeftFailedText = L"Left Sensor Observation did not work";
constexpr const wchar_t* kRightFailedText = L"Right Sensor Observation did not work";

// The road sides of a feature.
constexpr int kLeftSide = 1;
constexpr int kCentreLine = 3;

// Null when no project is open or the project has no current alignment; callers must test for it.
CGeoRoad* CurrentAlignment()
{
  CQJ3File* project = CSiteParameters::Instance()->m_pProject;
  return project ? project->CurrentAlignment() : nullptr;
}

// The feature's offset in the template of its side at `station`; 0 for the centre line and where
// the template has no such feature.
double FeatureOffset(CGeoRoadIterator& road, const geotemp_RoadFeature& feature, double station)
{
  if (feature.side == kCentreLine || feature.elementIndex < 0)
    return 0.0;
  CGeoTemplate section;
  road.CalcTemplate(feature.side, station, &section);
  // The marker doubles as the test for a missing feature: if the lookup leaves `h` unset, the
  // offset counts as 0.
  double h = GEO_UNSET, v = GEO_UNSET;
  section.FeatureOffsets(CString(feature.name), h, v, nullptr);
  if (h == GEO_UNSET)
    return 0.0;
  // Puts both sides on one signed axis, negative to the left: a feature 3.5 out gives -3.5 on the
  // left and 3.5 on the right.
  return feature.side == kLeftSide ? -h : h;
}

} // namespace

BEGIN_MESSAGE_MAP(CCalibrateDualMachineDlg, VU21GenericDlg)
  ON_BN_CLICKED(CCalibrateDualMachineDlg::kCalibrate, &CCalibrateDualMachineDlg::OnCalibrate)
  ON_BN_CLICKED(CCalibrateDualMachineDlg::kCancel, &CCalibrateDualMachineDlg::OnCancel)
  ON_STN_CLICKED(CCalibrateDualMachineDlg::kInstruction, &CCalibrateDualMachineDlg::OnInstructionClicked)
END_MESSAGE_MAP()

CCalibrateDualMachineDlg::CCalibrateDualMachineDlg(CPositionSensor* left, CPositionSensor* right,
                                                   CImplement* implement, CWnd* parent, UINT)
    : VU21GenericDlg(IDD, parent), m_pLeftSensor(left), m_pRightSensor(right), m_pImplement(implement)
{
  for (CDistanceEdit* edit : {&m_station, &m_offset, &m_elevation})
    edit->m_value = 0.0;
  m_crossSlope.m_value = 0.0;
  m_mainSlope.m_value = 0.0;
}

CCalibrateDualMachineDlg::~CCalibrateDualMachineDlg()
{
  delete m_pCalibrateButton;
  delete m_pCancelButton;
}

void CCalibrateDualMachineDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_LengthControl(pDX, kStation, m_station);
  DDX_GradeControl(pDX, kCrossSlope, m_crossSlope);
  DDX_GradeControl(pDX, kMainSlope, m_mainSlope);
  DDX_LengthControl(pDX, kOffset, m_offset);
  DDX_LengthControl(pDX, kElevation, m_elevation);
  DDX_RoadFeatureControl(pDX, kFeature, m_feature);
  DDX_Check(pDX, kDownStationing, m_downStationing);
}

BOOL CCalibrateDualMachineDlg::OnInitDialog()
{
  // Units are set before the base OnInitDialog, since MFC fills the controls there and the first
  // display should already use them.
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (CDistanceEdit* edit : {&m_station, &m_offset, &m_elevation})
    edit->SetUnits(units);
  m_crossSlope.SetUnits(units);
  m_mainSlope.SetUnits(units);
  VU21GenericDlg::OnInitDialog();

  CString title = kTitleText;
  SetTitle(kTitle, title);
  const struct {
    UINT control;
    const wchar_t* text;
  } labels[] = {{kStationLabel, L"Station"},   {kCrossSlopeLabel, L"Cross Slope"}, {kMainSlopeLabel, L"Main Slope"},
                {kOffsetLabel, L"Offset dist"}, {kElevationLabel, L"Elevation"},    {kFeatureLabel, L"Offset from"}};
  for (const auto& label : labels)
    SetDlgItemText(label.control, label.text);
  SetDlgItemText(kInstruction, kInstructionText);
  // The font is a member because the control keeps only its handle; a local one would be destroyed
  // while still in use.
  if (m_instructionFont.CreatePointFont(kInstructionPoints, _V21DefaultFont()))
    if (CWnd* instruction = GetDlgItem(kInstruction))
      instruction->SetFont(&m_instructionFont);

  // Without an alignment the feature list is not filled, and OnCalibrate refuses to run.
  if (CGeoRoad* road = CurrentAlignment()) {
    m_feature.Initialise(road);
    m_feature.SetCurSel(kCentreLine, CString(kCentreLineFeatureName));
  }

  m_pCalibrateButton = new VU21BitmapButton(this, kCalibrate, L"Calibrate...", kDefaultColour, kDefaultColour,
                                            kDefaultColour, nullptr, kDefaultColour, FALSE, false);
  m_pCancelButton = new VU21BitmapButton(this, kCancel, L"Cancel", kDefaultColour, kDefaultColour, kDefaultColour,
                                         nullptr, kDefaultColour, FALSE, false);
  UpdateData(FALSE);
  return TRUE;
}

void CCalibrateDualMachineDlg::Fail(const wchar_t* text)
{
  VU21MessageBox box(L"Error", text, MB_OK | MB_ICONEXCLAMATION, this);
  box.DoModal();
}

// The sensor must not be null; OnCalibrate checks that first. The precision limits come from the
// sensor itself, and `position` is written only on success.
bool CCalibrateDualMachineDlg::Observe(CPositionSensor* sensor, CGeoPoint& position)
{
  SensorObservation observation;
  observation.requiredCount = kMeasurements;
  observation.maxHorizontalPrecision = sensor->MaxAllowableStaticHorzPrecisions();
  observation.maxVerticalPrecision = sensor->MaxAllowableStaticVertPrecisions();
  if (!sensor->MakeObservation(observation))
    return false;
  position = observation.point;
  return true;
}

// Closing the window comes here: it leaves as Cancel does. Observations start only from the
// Calibrate button, never from a close.
void CCalibrateDualMachineDlg::OnOK() { OnCancel(); }

void CCalibrateDualMachineDlg::OnCancel() { EndDialog(IDCANCEL); }

// Each check returns before a result member is written, so after a failure the operator can
// correct the entries and press Calibrate again.
void CCalibrateDualMachineDlg::OnCalibrate()
{
  if (!m_pImplement) {
    Fail(kNoImplementText);
    return;
  }
  UpdateData(TRUE);
  CGeoRoad* road = CurrentAlignment();
  const double S0 = m_station.m_value, X = m_crossSlope.m_value, M = m_mainSlope.m_value;
  const double D = m_offset.m_value, E = m_elevation.m_value;
  // An emptied field has no number to compute with.
  const bool entered = S0 != GEO_UNSET && X != GEO_UNSET && M != GEO_UNSET && D != GEO_UNSET && E != GEO_UNSET;
  // Tested before the observations, so the operator does not wait for measurements that could not
  // be used.
  if (!m_pLeftSensor || !m_pRightSensor || !road || road->NumberHorizontalElements() < 1 || !entered) {
    Fail(kFailedText);
    return;
  }

  CGeoPoint L, R;
  if (!Observe(m_pLeftSensor, L)) {
    Fail(kLeftFailedText);
    return;
  }
  if (!Observe(m_pRightSensor, R)) {
    Fail(kRightFailedText);
    return;
  }

  CGeoRoadIterator alignment(road);
  alignment.ForceStation(S0);
  // Preset to the no-value marker so that a failed projection can be recognised below. `deltaZ`,
  // `azimuth` and `grade` only receive outputs; no result uses them.
  double sL = GEO_UNSET, oL = GEO_UNSET, sR = GEO_UNSET, oR = GEO_UNSET;
  double deltaZ = 0.0, azimuth = 0.0, grade = 0.0;
  alignment.CenterlineDeltas(L, sL, oL, deltaZ, azimuth, grade, nullptr);
  alignment.CenterlineDeltas(R, sR, oR, deltaZ, azimuth, grade, nullptr);
  CGeoPoint P;
  // Only the elevation of this point is used later, as the base of the height reference.
  alignment.CenterlinePoint(S0, D, 0.0, P, azimuth, nullptr, nullptr);
  // A sensor beside the alignment's ends, or a station off it, has no place on it: the results
  // would be made of the no-value marker.
  if (sL == GEO_UNSET || oL == GEO_UNSET || sR == GEO_UNSET || oR == GEO_UNSET || P.Elevation() == GEO_UNSET) {
    Fail(kFailedText);
    return;
  }

  geotemp_RoadFeature feature;
  std::wcsncpy(feature.name, kCentreLineFeatureName, 33);
  if (m_feature.m_hWnd)
    m_feature.LoadCurSel(&feature);
  // Measures from the chosen feature instead of the centre line: a left sensor at -5.0 with the
  // feature at -3.5 becomes -1.5. Each sensor uses the feature's offset at its own station,
  // because the template can change along the road.
  oL -= FeatureOffset(alignment, feature, sL);
  oR -= FeatureOffset(alignment, feature, sR);

  // Facing down the stationing, left and right change places, so -1.5 becomes 1.5. This has to
  // follow the feature subtraction, which works in the alignment's own sense.
  const bool down = m_downStationing != 0;
  if (down) {
    oL = -oL;
    oR = -oR;
  }

  // Used as the right control point's place relative to the left one: easting across, northing
  // along, elevation up. It therefore enters only the right sensor's results.
  CGeoPoint W = m_pImplement->RightControlOffset();
  // The entered elevation is a height above the alignment. With P at 100.0, E at 0.2 and the left
  // sensor at 103.2, `dzL` is 3.0.
  const double zRef = P.Elevation() + E;
  const double dzL = L.Elevation() - zRef;
  const double dzR = R.Elevation() - (W.Elevation() + zRef);
  // The slopes are used as angles in radians. V is the length of the vector (tx, tm, 1): 1 on a
  // level machine, about 1.01 when both tangents are 0.1, which stretches a rise of 3.0 to about
  // 3.03. With both slopes zero, the slope terms below vanish and plain differences remain.
  const double tx = std::tan(X), tm = std::tan(M);
  const double V = std::sqrt(tx * tx + tm * tm + 1.0);

  m_leftAbove = V * dzL;
  m_rightAbove = V * dzR;
  m_leftAlong = (down ? -(sL - S0) : sL - S0) + tm * m_leftAbove;
  // The control offset is subtracted in the machine's direction either way. With sR 102, S0 100
  // and a northing of 0.5, the first part is 1.5 going up and -2.5 going down.
  m_rightAlong = (down ? -(sR - S0 + W.Northing()) : sR - S0 - W.Northing()) + tm * m_rightAbove;
  m_leftAcross = (oL - D) + tx * m_leftAbove;
  // The right control point lies at D plus its easting: with `oR` 4.0, D 1.0 and easting 2.5, the
  // sensor is 0.5 beyond it, before the slope term.
  m_rightAcross = oR - (W.Easting() + D) + tx * m_rightAbove;
  // IDOK is returned from here alone, so it tells the opener that all six results are set.
  EndDialog(IDOK);
}
