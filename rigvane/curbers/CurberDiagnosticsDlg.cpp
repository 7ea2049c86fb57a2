/*
 * Shows a curber's live slopes, elevations, navigation data and design radii on a diagnostics tab,
 * and lets the user switch the two stop-at-standstill settings. The curber creates and owns the
 * tab, lends it to the page list and destroys it when diagnostics end. A timer drives the refresh:
 * each tick copies the values into a Reading under the curber's event lock, releases the lock,
 * then redraws only the displays whose value changed. The check boxes work the other way and write
 * straight to the curber.
 */
#include "rigvane/curbers/CurberDiagnosticsDlg.h"

#include "dovrel/propulsion/Propulsion.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/curbers/Curber.h"
#include "zentha/GeoTypes.h"

#include <array>
#include <utility>

namespace curber_diagnostics {
namespace {

// The label and group controls and the texts they show.
struct Label {
  UINT control;
  const wchar_t* text;
};
// OnInitDialog writes these texts over whatever the dialog template holds. Several texts occur
// twice because the front and rear groups have their own controls.
constexpr Label kLabels[] = {
    {14627, L"Sensor pitch :"},
    {14635, L"Sensor roll :"},
    {14334, L"Leg Angle :"},
    {14553, L"Leg Angle :"},
    {14339, L"Stationing :"},
    {14558, L"Stationing :"},
    {14342, L"Cross Track :"},
    {14561, L"Cross Track :"},
    {14331, L"Elevation"},
    {14550, L"Elevation"},
    {14286, L"Design Long Slope"},
    {14284, L"Design Cross Slope"},
    {14290, L"Current Element Radius"},
    {14289, L"Next Element Radius"},
    {14288, L"Next Element Distance"},
    {14330, L"Front"},
    {14549, L"Rear"},
    {14179, L"Body"},
};

// The values of one refresh, in the order the displays take them.
struct Reading {
  // Fields start unset, so a value that cannot be read in one refresh shows as unset instead of
  // keeping an old figure.
  double bodyMainSlope = GEO_UNSET;
  double bodyCrossSlope = GEO_UNSET;
  double frontElevation = GEO_UNSET;
  double rearElevation = GEO_UNSET;
  double front[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET}; // stationing, cross track, angle
  double rear[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  double designMainSlope = GEO_UNSET;
  double designCrossSlope = GEO_UNSET;
  double currentRadius = GEO_UNSET;
  double nextRadius = GEO_UNSET;
  double nextDistance = GEO_UNSET;
};

} // namespace
} // namespace curber_diagnostics

using namespace curber_diagnostics;

void CCurber::DiagnosticsDeleter::operator()(CCurberDiagnosticsDlg* tab) const
{
  // The delete stands here because it needs the complete dialog type, which this file includes.
  delete tab;
}

void CCurber::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent)
{
  // The curber keeps ownership and the list only borrows the pointer. A tab left from an earlier
  // call is destroyed by the reset, so pointers to it must be gone by then.
  m_DiagnosticsDlg.reset(new CCurberDiagnosticsDlg(this, parent));
  pages.push_back(m_DiagnosticsDlg.get());
  CMachine::GetDiagnosticPages(pages, parent);
}

void CCurber::EndDiagnostics()
{
  // Pointers handed out by GetDiagnosticPages are dead after this line, so the pages must no
  // longer be in use when diagnostics end.
  m_DiagnosticsDlg.reset();
  CMachine::EndDiagnostics();
  SaveXML(false);
}

BEGIN_MESSAGE_MAP(CCurberDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CCurberDiagnosticsDlg::kElevation0WhenVelocity0, &CCurberDiagnosticsDlg::OnElevation0WhenVelocity0)
ON_BN_CLICKED(CCurberDiagnosticsDlg::kSteering0WhenVelocity0, &CCurberDiagnosticsDlg::OnSteering0WhenVelocity0)
END_MESSAGE_MAP()

CCurberDiagnosticsDlg::CCurberDiagnosticsDlg(CCurber* curber, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_curber(curber)
{
  // The angle displays start at the same unset value as a Reading, so the first tick does not
  // redraw an angle that is still unknown.
  for (CAngleEdit* edit : {static_cast<CAngleEdit*>(&m_bodyMainSlope), static_cast<CAngleEdit*>(&m_bodyCrossSlope),
                           static_cast<CAngleEdit*>(&m_frontAngle), static_cast<CAngleEdit*>(&m_rearAngle),
                           static_cast<CAngleEdit*>(&m_designMainSlope),
                           static_cast<CAngleEdit*>(&m_designCrossSlope)})
    edit->m_value = GEO_UNSET;
}

CCurberDiagnosticsDlg::~CCurberDiagnosticsDlg() = default;

std::wstring CCurberDiagnosticsDlg::TabName()
{
  CString name;
  // A missing or empty string resource falls back to the class's identifier, so the tab does not
  // end up without a title. Without a curber the class's own string number is used.
  if (!name.LoadString(m_curber ? m_curber->StringID() : CCurber::kStringId) || name.IsEmpty())
    name = CCurber::StaticIdentifier();
  return name.GetString();
}

void CCurberDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_VerticalAngleControl(pDX, kBodyMainSlope, m_bodyMainSlope);
  DDX_VerticalAngleControl(pDX, kBodyCrossSlope, m_bodyCrossSlope);
  DDX_VerticalAngleControl(pDX, kFrontAngle, m_frontAngle);
  DDX_VerticalAngleControl(pDX, kRearAngle, m_rearAngle);
  DDX_StationingControl(pDX, kFrontStation, m_frontStation);
  DDX_StationingControl(pDX, kRearStation, m_rearStation);
  DDX_HorizontalDistanceControl(pDX, kFrontCrossTrack, m_frontCrossTrack);
  DDX_HorizontalDistanceControl(pDX, kRearCrossTrack, m_rearCrossTrack);
  DDX_VerticalDistanceControl(pDX, kFrontElevation, m_frontElevation);
  DDX_VerticalDistanceControl(pDX, kRearElevation, m_rearElevation);
  DDX_PercentGradeControl(pDX, kDesignMainSlope, m_designMainSlope);
  DDX_PercentGradeControl(pDX, kDesignCrossSlope, m_designCrossSlope);
  DDX_HorizontalDistanceControl(pDX, kCurrentRadius, m_currentRadius);
  DDX_HorizontalDistanceControl(pDX, kNextRadius, m_nextRadius);
  DDX_HorizontalDistanceControl(pDX, kNextDistance, m_nextDistance);
  // The check boxes are bound to their controls here; until this has run, SetCheck and GetCheck
  // have no window to work on.
  DDX_Control(pDX, kElevation0WhenVelocity0, m_elevation0WhenVelocity0);
  DDX_Control(pDX, kSteering0WhenVelocity0, m_steering0WhenVelocity0);
  DDX_Control(pDX, kCrossTrackOnly, m_crossTrackOnly);
}

BOOL CCurberDiagnosticsDlg::OnInitDialog()
{
  // The base class comes first because its initialisation runs the data exchange that attaches the
  // controls used below.
  VU21TabDialog::OnInitDialog();
  for (const Label& label : kLabels)
    SetDlgItemText(static_cast<int>(label.control), label.text);
  if (m_curber) {
    m_elevation0WhenVelocity0.SetCheck(m_curber->Elevation0WhenVelocity0() ? BST_CHECKED : BST_UNCHECKED);
    m_steering0WhenVelocity0.SetCheck(m_curber->Steering0WhenVelocity0() ? BST_CHECKED : BST_UNCHECKED);
    CPropulsion* propulsion = m_curber->GetPropulsion();
    // Without a propulsion the box is simply shown unchecked.
    m_crossTrackOnly.SetCheck(propulsion && propulsion->IsCrossTrackOnly() ? BST_CHECKED : BST_UNCHECKED);
  }
  // The box shows the propulsion's mode; the user cannot change it here.
  m_crossTrackOnly.EnableWindow(FALSE);
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the displays at once instead of leaving them blank for the first timer period.
  Tick();
  return TRUE;
}

void CCurberDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CCurberDiagnosticsDlg::Tick()
{
  // Counts the displays changed by this tick alone, so it is cleared even when there is no curber
  // to read.
  m_lastRedraws = 0;
  if (!m_curber)
    return;
  Reading now;
  {
    // The radius, the navigation records, the elevations and the slopes are the event thread's:
    // they are copied between two of its passes.
    CSingleLock pass(&m_curber->EventProcessingLock(), TRUE);
    now.bodyMainSlope = m_curber->BodyMainSlope();
    now.bodyCrossSlope = m_curber->BodyCrossSlope();
    // The navigation calls need somewhere to put this flag; the tab does not use it.
    bool flag = false;
    m_curber->GetNavigationDataFront(now.front[0], now.front[1], now.front[2], flag);
    now.frontElevation = m_curber->GetFrontElevation();
    now.rearElevation = m_curber->GetRearElevation();
    m_curber->GetNavigationDataRear(now.rear[0], now.rear[1], now.rear[2], flag);
    now.designMainSlope = m_curber->GetDesignMainSlope();
    now.designCrossSlope = m_curber->GetDesignCrossSlope();
    // Without a propulsion, both radii and the next distance stay unset.
    if (CPropulsion* propulsion = m_curber->GetPropulsion()) {
      now.currentRadius = m_curber->GetCurrentRadius();
      now.nextRadius = propulsion->RadiusAtTransition();
      // Without a steering road the propulsion leaves both distances as they are: 0.
      double toEnd = 0.0;
      double fromStart = 0.0;
      propulsion->CalcElementDistances(toEnd, fromStart);
      // The next element begins where the current one ends, so the distance to the current end is
      // shown. The distance from its start is not used.
      now.nextDistance = toEnd;
    }
  }
  // From here on the event lock is released: drawing works on the copies and does not hold up the
  // event thread.
  const bool shown = GetSafeHwnd() != nullptr;
  const auto show = [&](auto& display, double value) {
    // The comparison is exact: 12.50 followed by 12.50 draws nothing, while the smallest change
    // does. The new value is stored and counted even without a window; only the drawing is
    // skipped.
    if (display.m_value == value)
      return;
    display.m_value = value;
    ++m_lastRedraws;
    if (shown && display.GetSafeHwnd())
      display.Refresh();
  };
  show(m_bodyMainSlope, now.bodyMainSlope);
  show(m_bodyCrossSlope, now.bodyCrossSlope);
  show(m_frontElevation, now.frontElevation);
  show(m_rearElevation, now.rearElevation);
  show(m_frontStation, now.front[0]);
  show(m_frontCrossTrack, now.front[1]);
  show(m_frontAngle, now.front[2]);
  show(m_rearStation, now.rear[0]);
  show(m_rearCrossTrack, now.rear[1]);
  show(m_rearAngle, now.rear[2]);
  show(m_designMainSlope, now.designMainSlope);
  show(m_designCrossSlope, now.designCrossSlope);
  show(m_currentRadius, now.currentRadius);
  show(m_nextRadius, now.nextRadius);
  show(m_nextDistance, now.nextDistance);
}

void CCurberDiagnosticsDlg::OnElevation0WhenVelocity0()
{
  // CalcControlData reads this setting the next time it has a speed: the mold is then stopped
  // while the speed is below kStandingSpeed, or released if the box was cleared.
  if (m_curber)
    m_curber->SetElevation0WhenVelocity0(m_elevation0WhenVelocity0.GetCheck() == BST_CHECKED);
}

void CCurberDiagnosticsDlg::OnSteering0WhenVelocity0()
{
  // The same rule for steering: the setting decides whether a standing machine stops the
  // propulsion, independently of the elevation box.
  if (m_curber)
    m_curber->SetSteering0WhenVelocity0(m_steering0WhenVelocity0.GetCheck() == BST_CHECKED);
}

void CCurberDiagnosticsDlg::OnDestroy()
{
  // The timer ends before the base class tears the window down, so no further ticks are requested
  // for it.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
