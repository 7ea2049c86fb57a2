/*
 * Shows the paver's live navigation, slope, elevation and steering values on a diagnostics tab and
 * lets the user switch its elevation-0 setting. A timer drives Tick, which copies the values from
 * the paver under the event processing lock, stores them in the edit members once the lock is
 * released and has DoDataExchange write them to the controls. Values start each tick as GEO_UNSET,
 * so a source that is absent does not leave an old reading on screen. The steering kind given to
 * the constructor decides whether the third front and rear values are radii or leg angles. The
 * paver is used through a plain pointer, so it must outlive the tab.
 */
#include "rigvane/pavers/DualPaverDiagnosticsDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/pavers/DualPaver.h"
#include "zentha/GeoTypes.h"

namespace dual_paver_diagnostics {
namespace {

// A road element radius this large is a straight: shown as 0.
constexpr double kStraightRadius = 2e100;

// The label controls and the strings they show.
struct Label {
  // The dialog control that receives the text.
  UINT control;
  UINT text;
  // Shown when the string resource is missing or empty.
  const wchar_t* fallback;
};
// OnInitDialog walks this table once. Several controls share a string id because the same caption
// appears for front and rear or for left and right, so changing one such string changes both
// captions.
constexpr Label kLabels[] = {
    {14339, 14026, L"Stationing :"},        {14558, 14026, L"Stationing :"},
    {14331, 13384, L"Elevation"},           {14550, 13384, L"Elevation"},
    {14419, 13575, L"Left Sensor Pitch"},   {14420, 13576, L"Left Sensor Roll"},
    {14582, 13859, L"Right Sensor Pitch"},  {14583, 13860, L"Right Sensor Roll"},
    {14286, 13343, L"Design Long Slope"},   {14287, 13343, L"Design Long Slope"},
    {14284, 13342, L"Design Cross Slope"},  {14285, 13342, L"Design Cross Slope"},
    {14290, 13382, L"Current Element Radius"}, {14289, 13698, L"Next Element Radius"},
    {14288, 13697, L"Next Element Distance"},
};
// The two cross-track captions have no string id here: OnInitDialog sets them as fixed text, which
// is why they are not in the table.
constexpr UINT kFrontCrossTrackLabel = 14342;
constexpr UINT kRearCrossTrackLabel = 14561;
constexpr UINT kLegAngleText = 13581;

// Loads a string resource and falls back to the given text if loading fails or yields nothing, so
// a caption is not left blank by an incomplete language resource.
CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

double ShownRadius(double radius)
{
  // The exact comparison works because the value is a marker, not a computed radius: 2e100 becomes
  // 0, while 1e6 is shown unchanged. An unset radius passes through as well.
  return radius == kStraightRadius ? 0.0 : radius;
}

} // namespace
} // namespace dual_paver_diagnostics

using namespace dual_paver_diagnostics;

BEGIN_MESSAGE_MAP(CDualPaverDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CDualPaverDiagnosticsDlg::kElevation0WhenVelocity0, &CDualPaverDiagnosticsDlg::OnElevation0WhenVelocity0)
END_MESSAGE_MAP()

CDualPaverDiagnosticsDlg::CDualPaverDiagnosticsDlg(CDualPaver* paver, bool radiusFlag, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_paver(paver), m_radiusFlag(radiusFlag)
{
  // The edits are of different classes, so each is cast to the common base to give the braced list
  // a single element type. They start as unset because the dialog's first data exchange can run
  // before the first Tick. An angle edit added to the tab belongs in this list too.
  for (CAngleEdit* edit :
       {static_cast<CAngleEdit*>(&m_frontLegAngle), static_cast<CAngleEdit*>(&m_rearLegAngle),
        static_cast<CAngleEdit*>(&m_leftMainSlope), static_cast<CAngleEdit*>(&m_leftCrossSlope),
        static_cast<CAngleEdit*>(&m_rightMainSlope), static_cast<CAngleEdit*>(&m_rightCrossSlope),
        static_cast<CAngleEdit*>(&m_leftDesignFirst), static_cast<CAngleEdit*>(&m_leftDesignSecond),
        static_cast<CAngleEdit*>(&m_rightDesignFirst), static_cast<CAngleEdit*>(&m_rightDesignSecond),
        static_cast<CAngleEdit*>(&m_leftPitch), static_cast<CAngleEdit*>(&m_leftRoll),
        static_cast<CAngleEdit*>(&m_leftBearing), static_cast<CAngleEdit*>(&m_rightPitch),
        static_cast<CAngleEdit*>(&m_rightRoll), static_cast<CAngleEdit*>(&m_rightBearing)})
    edit->m_value = GEO_UNSET;
}

CDualPaverDiagnosticsDlg::~CDualPaverDiagnosticsDlg() = default;

// Prefers the paver's string resource and falls back to its identifier when the id is 0 or the
// string is empty. Without a paver the name is empty.
std::wstring CDualPaverDiagnosticsDlg::TabName()
{
  CString name;
  if (m_paver && m_paver->StringID() != 0)
    name.LoadString(m_paver->StringID());
  if (name.IsEmpty() && m_paver)
    name = m_paver->Identifier();
  return name.GetString();
}

// Binds each edit member to its control and formats it by kind. Tick relies on it through
// UpdateData(FALSE), so a value that is set there but not bound here does not reach the screen.
void CDualPaverDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_StationingControl(pDX, kFrontStation, m_frontStation);
  DDX_HorizontalDistanceControl(pDX, kFrontCrossTrack, m_frontCrossTrack);
  DDX_VerticalDistanceControl(pDX, kLeftElevation, m_leftElevation);
  DDX_StationingControl(pDX, kRearStation, m_rearStation);
  DDX_HorizontalDistanceControl(pDX, kRearCrossTrack, m_rearCrossTrack);
  DDX_VerticalDistanceControl(pDX, kRightElevation, m_rightElevation);
  // The third value is a distance or an angle by the paver's kind of steering.
  if (m_radiusFlag) {
    // Both variants write to the same two controls, so exactly one pair may be exchanged;
    // otherwise the later call would overwrite the earlier one's text.
    DDX_HorizontalDistanceControl(pDX, kFrontThird, m_frontRadius);
    DDX_HorizontalDistanceControl(pDX, kRearThird, m_rearRadius);
  } else {
    DDX_VerticalAngleControl(pDX, kFrontThird, m_frontLegAngle);
    DDX_VerticalAngleControl(pDX, kRearThird, m_rearLegAngle);
  }
  DDX_PercentGradeControl(pDX, kLeftMainSlope, m_leftMainSlope);
  DDX_PercentGradeControl(pDX, kLeftCrossSlope, m_leftCrossSlope);
  DDX_PercentGradeControl(pDX, kRightMainSlope, m_rightMainSlope);
  DDX_PercentGradeControl(pDX, kRightCrossSlope, m_rightCrossSlope);
  DDX_PercentGradeControl(pDX, kLeftDesignFirst, m_leftDesignFirst);
  DDX_PercentGradeControl(pDX, kLeftDesignSecond, m_leftDesignSecond);
  DDX_PercentGradeControl(pDX, kRightDesignFirst, m_rightDesignFirst);
  DDX_PercentGradeControl(pDX, kRightDesignSecond, m_rightDesignSecond);
  DDX_HorizontalDistanceControl(pDX, kRadiusAtSoftwand, m_radiusAtSoftwand);
  DDX_HorizontalDistanceControl(pDX, kRadiusAtTransition, m_radiusAtTransition);
  DDX_HorizontalDistanceControl(pDX, kElementDistance, m_elementDistance);
  // Pitch and roll are shown as grades like the slopes, which makes them directly comparable; only
  // the rotation about the vertical axis is shown as a bearing.
  DDX_PercentGradeControl(pDX, kLeftPitch, m_leftPitch);
  DDX_PercentGradeControl(pDX, kLeftRoll, m_leftRoll);
  DDX_BearingControl(pDX, kLeftBearing, m_leftBearing);
  DDX_PercentGradeControl(pDX, kRightPitch, m_rightPitch);
  DDX_PercentGradeControl(pDX, kRightRoll, m_rightRoll);
  DDX_BearingControl(pDX, kRightBearing, m_rightBearing);
  // Attaches the check box object to its window; SetCheck and GetCheck work only after that.
  DDX_Control(pDX, kElevation0WhenVelocity0, m_elevation0WhenVelocity0);
}

BOOL CDualPaverDiagnosticsDlg::OnInitDialog()
{
  // Must run first: its data exchange attaches the check box that is set further down.
  VU21TabDialog::OnInitDialog();
  for (const Label& label : kLabels)
    SetDlgItemText(static_cast<int>(label.control), Text(label.text, label.fallback));
  SetDlgItemText(static_cast<int>(kFrontCrossTrackLabel), L"Front Cross Track");
  SetDlgItemText(static_cast<int>(kRearCrossTrackLabel), L"Rear Cross Track");
  const CString legAngle = Text(kLegAngleText, L"Leg Angle :");
  // The captions follow the same flag as the exchange of the third values, so caption and unit
  // agree.
  SetDlgItemText(static_cast<int>(kFrontThirdLabel), m_radiusFlag ? CString(L"Left Radius") : legAngle);
  SetDlgItemText(static_cast<int>(kRearThirdLabel), m_radiusFlag ? CString(L"Right Radius") : legAngle);
  // The box is set only here; Tick does not refresh it, so a change made elsewhere while the tab
  // is open does not show.
  if (m_paver)
    m_elevation0WhenVelocity0.SetCheck(m_paver->Elevation0WhenVelocity0() ? BST_CHECKED : BST_UNCHECKED);
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the tab at once instead of leaving it unset until the first timer period has passed.
  Tick();
  return TRUE;
}

void CDualPaverDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  // Ticks of other timers are ignored.
  if (id == kTimer)
    Tick();
}

// Reads everything into locals inside the locked block and touches the controls only after it. The
// event thread is thus held up for the reading but not for the drawing.
void CDualPaverDiagnosticsDlg::Tick()
{
  if (!m_paver)
    return;
  double front[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double rear[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double leftDesign[2] = {GEO_UNSET, GEO_UNSET};
  double rightDesign[2] = {GEO_UNSET, GEO_UNSET};
  double slopes[4] = {GEO_UNSET, GEO_UNSET, GEO_UNSET, GEO_UNSET}; // left cross, left main, right cross, right main
  double left[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};              // pitch, roll, bearing
  double right[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double elevations[2] = {GEO_UNSET, GEO_UNSET};
  double distances[2] = {GEO_UNSET, GEO_UNSET};
  double radii[2] = {GEO_UNSET, GEO_UNSET};
  {
    // The screed, the sensors' surfaces and the propulsion are the event thread's: they are read
    // between two of its passes, so that one tick never mixes two passes' values.
    CSingleLock pass(&m_paver->EventProcessingLock(), TRUE);
    // Both navigation calls need this argument, but the tab does not use its value.
    bool flag = false;
    m_paver->GetNavigationDataFront(front[0], front[1], front[2], flag);
    m_paver->GetNavigationDataRear(rear[0], rear[1], rear[2], flag);
    // Left slopes come from the primary sensor's surface and right slopes from the secondary's,
    // the same pairing CalcControlData uses for the edges. Either sensor may be absent, and its
    // pair then stays unset.
    if (CImplement* implement = m_paver->Implement()) {
      if (CPositionSensor* primary = m_paver->PrimarySensor())
        implement->GetLeftDesignSlopes(&primary->ElevationIterator(), leftDesign[0], leftDesign[1]);
      if (CPositionSensor* secondary = m_paver->SecondaryPositionSensor())
        implement->GetRightDesignSlopes(&secondary->ElevationIterator(), rightDesign[0], rightDesign[1]);
    }
    if (CScreed* screed = m_paver->Screed()) {
      elevations[0] = screed->GetLeftElevation();
      elevations[1] = screed->GetRightElevation();
      // The indexes follow the order noted at the array: 0 and 1 are the left cross and main
      // slope, 2 and 3 the right ones. The assignments to the edits below depend on it.
      screed->GetCrossSlope(slopes[0]);
      screed->GetMainSlope(slopes[1]);
      screed->GetCrossSlopeRight(slopes[2]);
      screed->GetMainSlopeRight(slopes[3]);
      if (CGeo7PTrans* trans = screed->LeftTrans()) {
        // Pitch is the rotation about X with its sign turned, so a RotX of 0.02 gives -0.02; roll
        // and bearing are taken as they are. The right side below must use the same signs for the
        // two to be comparable.
        left[0] = -trans->RotX();
        left[1] = trans->RotY();
        left[2] = trans->RotZ();
      }
      if (CGeo7PTrans* trans = screed->RightTrans()) {
        right[0] = -trans->RotX();
        right[1] = trans->RotY();
        right[2] = trans->RotZ();
      }
    }
    if (CPropulsion* propulsion = m_paver->Propulsion()) {
      // Only the first of the two distances is shown.
      propulsion->CalcElementDistances(distances[0], distances[1]);
      radii[0] = ShownRadius(propulsion->RadiusAtSoftwand());
      radii[1] = ShownRadius(propulsion->RadiusAtTransition());
    }
  }
  m_frontStation.m_value = front[0];
  m_frontCrossTrack.m_value = front[1];
  // The value goes into both members whatever it means; m_radiusFlag then decides in
  // DoDataExchange which of them is displayed.
  m_frontRadius.m_value = m_frontLegAngle.m_value = front[2];
  m_leftElevation.m_value = elevations[0];
  m_rearStation.m_value = rear[0];
  m_rearCrossTrack.m_value = rear[1];
  m_rearRadius.m_value = m_rearLegAngle.m_value = rear[2];
  m_rightElevation.m_value = elevations[1];
  m_leftDesignFirst.m_value = leftDesign[0];
  m_leftDesignSecond.m_value = leftDesign[1];
  m_rightDesignFirst.m_value = rightDesign[0];
  m_rightDesignSecond.m_value = rightDesign[1];
  m_leftCrossSlope.m_value = slopes[0];
  m_leftMainSlope.m_value = slopes[1];
  m_rightCrossSlope.m_value = slopes[2];
  m_rightMainSlope.m_value = slopes[3];
  m_leftPitch.m_value = left[0];
  m_leftRoll.m_value = left[1];
  m_leftBearing.m_value = left[2];
  m_rightPitch.m_value = right[0];
  m_rightRoll.m_value = right[1];
  m_rightBearing.m_value = right[2];
  m_elementDistance.m_value = distances[0];
  m_radiusAtSoftwand.m_value = radii[0];
  m_radiusAtTransition.m_value = radii[1];
  // The exchange needs an existing window, so without one the values are only stored in the
  // members.
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

// Passes the box's state to the paver, where it takes effect with the next control pass:
// UpdateSpeed may then report a stop below 0.01. Nothing is stored here;
// CDualPaver::EndDiagnostics saves the paver when the diagnostics end.
void CDualPaverDiagnosticsDlg::OnElevation0WhenVelocity0()
{
  if (!m_paver)
    return;
  // Read before the lock is taken, so the control is not accessed while the event thread is held
  // up.
  const bool on = m_elevation0WhenVelocity0.GetCheck() == BST_CHECKED;
  // The screed's flag is read by the event thread's passes: it changes between two of them.
  CSingleLock pass(&m_paver->EventProcessingLock(), TRUE);
  m_paver->SetElevation0WhenVelocity0(on);
}

void CDualPaverDiagnosticsDlg::OnDestroy()
{
  // Stopped while the window handle is still valid, before the base class handles the destruction.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
