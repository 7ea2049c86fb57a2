/*
 * A timer copies readings from the machine, its blade and a position sensor into edit controls.
 * The constructor marks the values as unset, and OnInitDialog loads the label texts, starts the
 * timer and ties each coordinate edit to its point, its three distance edits and its labels. From
 * then on each tick runs Refresh, which fills the members under the machine's event-processing
 * lock and then sends them to the window with UpdateData(FALSE), and so through DoDataExchange.
 * OnDestroy stops the timer.
 */
#include "rigvane/graders/GraderDiagnosticsDlg.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/machine/Machine.h"
#include "zentha/GeoTypes.h"

namespace grader_diagnostics {

// Pairs a control with the string resource that gives its text. Several controls may share one
// string, as the three "Northing :" labels do.
struct Label {
  UINT control;
  UINT text;
};
constexpr Label kLabels[] = {
    {14024, 13505}, {14025, 13505},                 // "Heading :"
    {14060, 13752}, {14061, 13752},                 // "Pitch :"
    {14098, 13867}, {14099, 13867},                 // "Roll :"
    {14100, 13874},                                 // "Rotation :"
    {13012, 13174},                                 // "Body:"
    {13008, 13140},                                 // "Blade"
    {13004, 13098},                                 // "Antenna"
    {14037, 13571},                                 // "Left edge"
    {14095, 13855},                                 // "Right edge"
    {14143, 13711}, {14414, 13711}, {14576, 13711}, // "Northing :"
    {14139, 13379}, {14405, 13379}, {14567, 13379}, // "Easting :"
    {14141, 13385}, {14408, 13385}, {14570, 13385}, // "Elevation :"
};

// A pitch as the operator reads it: the frames hold it with the opposite sign.
double Shown(double pitch)
{
  // GEO_UNSET is a marker and not an angle, so it passes through unchanged; negated, it would no
  // longer be recognised as unset. A held pitch of 0.05 is shown as -0.05.
  return pitch == GEO_UNSET ? GEO_UNSET : -pitch;
}

} // namespace grader_diagnostics

using namespace grader_diagnostics;

BEGIN_MESSAGE_MAP(CGraderDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CGraderDiagnosticsDlg::CGraderDiagnosticsDlg(CMachine* grader, CImplement* blade, CPositionSensor* sensor,
                                             VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_grader(grader), m_blade(blade), m_sensor(sensor)
{
  // The edits are of different classes, and a braced list needs a single element type, hence the
  // casts to their common base CAngleEdit.
  for (CAngleEdit* edit : {static_cast<CAngleEdit*>(&m_bodyHeading), static_cast<CAngleEdit*>(&m_bodyPitch),
                           static_cast<CAngleEdit*>(&m_bodyRoll), static_cast<CAngleEdit*>(&m_bladeHeading),
                           static_cast<CAngleEdit*>(&m_bladePitch), static_cast<CAngleEdit*>(&m_bladeRoll),
                           static_cast<CAngleEdit*>(&m_bladeRotation)})
    edit->m_value = GEO_UNSET;
  // The points start unset too, so one that has not been read yet is not taken for a real position
  // at zero.
  for (CGeoPoint* point : {&m_antennaPoint, &m_leftEdgePoint, &m_rightEdgePoint})
    *point = CGeoPoint(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

CGraderDiagnosticsDlg::~CGraderDiagnosticsDlg() = default;

std::wstring CGraderDiagnosticsDlg::TabName()
{
  CString name;
  // Without a grader the name stays empty, and the tab gets an empty string.
  if (m_grader)
    name.LoadString(m_grader->StringID());
  return name.GetString();
}

void CGraderDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_BearingControl(pDX, kBodyHeading, m_bodyHeading);
  DDX_GradeControl(pDX, kBodyPitch, m_bodyPitch);
  DDX_GradeControl(pDX, kBodyRoll, m_bodyRoll);
  DDX_BearingControl(pDX, kBladeHeading, m_bladeHeading);
  DDX_GradeControl(pDX, kBladePitch, m_bladePitch);
  DDX_GradeControl(pDX, kBladeRoll, m_bladeRoll);
  DDX_SignedDegreesControl(pDX, kBladeRotation, m_bladeRotation);
  // m_labels is filled row by row: antenna, left edge, right edge, each as northing, easting,
  // elevation. The left edge's elevation label is therefore m_labels[1 * 3 + 2], index 5, which
  // OnInitDialog hands to m_leftEdge. The two places must keep the same order.
  const UINT* labelIds[3] = {kAntennaLabels, kLeftLabels, kRightLabels};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      DDX_Control(pDX, static_cast<int>(labelIds[row][column]), m_labels[row * 3 + column]);
  // The coordinate edits before their edits: they put their points into the edits' values.
  DDX_CoordinateControl(pDX, kAntenna, m_antenna);
  DDX_CoordinateControl(pDX, kLeftEdge, m_leftEdge);
  DDX_CoordinateControl(pDX, kRightEdge, m_rightEdge);
  DDX_HorizontalDistanceControl(pDX, kAntennaNorthing, m_antennaNorthing);
  DDX_HorizontalDistanceControl(pDX, kAntennaEasting, m_antennaEasting);
  DDX_VerticalDistanceControl(pDX, kAntennaElevation, m_antennaElevation);
  DDX_HorizontalDistanceControl(pDX, kLeftNorthing, m_leftNorthing);
  DDX_HorizontalDistanceControl(pDX, kLeftEasting, m_leftEasting);
  DDX_VerticalDistanceControl(pDX, kLeftElevation, m_leftElevation);
  DDX_HorizontalDistanceControl(pDX, kRightNorthing, m_rightNorthing);
  DDX_HorizontalDistanceControl(pDX, kRightEasting, m_rightEasting);
  DDX_VerticalDistanceControl(pDX, kRightElevation, m_rightElevation);
  DDX_DescriptionControl(pDX, kDescription, m_description);
}

BOOL CGraderDiagnosticsDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  for (const Label& label : kLabels) {
    CString text;
    // If a string can't be loaded, the control keeps the text it already has.
    if (text.LoadString(label.text))
      SetDlgItemText(static_cast<int>(label.control), text);
  }
  // The period is read here once, so a later SetRefreshPeriod does not alter a timer that is
  // already running.
  SetTimer(kTimer, m_refreshPeriod, nullptr);
  CQuantityUnits* units = CQuantityUnits::Instance();
  // The coordinate edit is given the address of the point, so Refresh only has to assign to
  // m_antennaPoint for the new position to reach the three distance edits.
  m_antenna.Initialise(&m_antennaPoint, &m_antennaNorthing, &m_antennaEasting, &m_antennaElevation,
                       &m_labels[0], &m_labels[1], &m_labels[2], units, false, 0, coordedit_Words);
  m_leftEdge.Initialise(&m_leftEdgePoint, &m_leftNorthing, &m_leftEasting, &m_leftElevation, &m_labels[3],
                        &m_labels[4], &m_labels[5], units, false, 0, coordedit_Words);
  m_rightEdge.Initialise(&m_rightEdgePoint, &m_rightNorthing, &m_rightEasting, &m_rightElevation,
                         &m_labels[6], &m_labels[7], &m_labels[8], units, false, 0, coordedit_Words);
  // The first tick comes a full period later; until then the page shows the values the members
  // hold now.
  UpdateData(FALSE);
  return TRUE;
}

void CGraderDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Refresh();
}

void CGraderDiagnosticsDlg::Refresh()
{
  // Without a grader there is no lock to take and nothing to read: the members keep their values,
  // and only the controls are updated.
  if (m_grader) {
    // The frames and the sensor's position are the event thread's: read between two passes.
    CSingleLock pass(&m_grader->EventProcessingLock(), TRUE);
    m_bodyHeading.m_value = m_grader->Bearing();
    m_bodyPitch.m_value = Shown(m_grader->Body().RotX());
    m_bodyRoll.m_value = m_grader->Body().RotY();
    if (m_blade) {
      double heading = GEO_UNSET;
      // A failed read clears the heading, so an old one does not linger on the page.
      m_bladeHeading.m_value = m_blade->GetHeading(heading) ? heading : GEO_UNSET;
      m_bladePitch.m_value = Shown(m_blade->Trans().RotX());
      m_bladeRoll.m_value = m_blade->Trans().RotY();
      double rotation = GEO_UNSET;
      if (m_blade->GetRotation(rotation))
        m_bladeRotation.m_value = rotation;
      // One variable serves both reads. Each point is assigned only after its own read succeeds,
      // so a failed read leaves the last known edge on show.
      CGeoPoint edge;
      if (m_blade->LeftEdge(edge, true, false))
        m_leftEdgePoint = edge;
      if (m_blade->RightEdge(edge, true, false))
        m_rightEdgePoint = edge;
    }
    CGeoPoint antenna;
    // Once FollowSensor has set a callback, its answer is final, even when it is null. There is no
    // falling back to m_sensor, which may have been deleted by then.
    CPositionSensor* sensor = m_currentSensor ? m_currentSensor() : m_sensor;
    if (sensor && sensor->GetPosition(antenna))
      m_antennaPoint = antenna;
  }
  // The lock was released at the end of the block above, so the event thread does not wait while
  // the controls are updated.
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CGraderDiagnosticsDlg::OnDestroy()
{
  // The window handle is still valid during WM_DESTROY, and KillTimer needs it.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
