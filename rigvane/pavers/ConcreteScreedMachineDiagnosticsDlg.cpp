/*
 * Shows live readings of the screed on a diagnostics tab: edge elevations, left design slopes and
 * the pitch, roll and bearing of each side, plus a check box for one machine setting. A window
 * timer drives it: each tick copies the readings under the machine's event-processing lock,
 * releases the lock, then moves the copies into the edit members and out to the controls.
 * GEO_UNSET marks a reading that could not be taken. The check box works the other way, from the
 * window to the machine, under the same lock.
 */
#include "rigvane/pavers/ConcreteScreedMachineDiagnosticsDlg.h"

#include "dovrel/implement/Screed.h"
#include "dovrel/sensor/PositionSensor.h"
#include "morvath/Geo7PTrans.h"
#include "platform/base/Sync.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/pavers/ConcreteScreedMachine.h"
#include "zentha/GeoTypes.h"

namespace concrete_screed_diagnostics {
namespace {

// Pairs a control with its string resource and the text used when that resource gives nothing.
// Controls may share a string: 14331 and 14550 both load 13384.
struct Label {
  UINT control;
  UINT text;
  const wchar_t* fallback;
};
constexpr Label kLabels[] = {
    {14331, 13384, L"Elevation"},          {14550, 13384, L"Elevation"},
    {14419, 13575, L"Left Sensor Pitch"},  {14420, 13576, L"Left Sensor Roll"},
    {14582, 13859, L"Right Sensor Pitch"}, {14583, 13860, L"Right Sensor Roll"},
    {14286, 13343, L"Design Long Slope"},  {14287, 13343, L"Design Long Slope"},
    {14284, 13342, L"Design Cross Slope"}, {14285, 13342, L"Design Cross Slope"},
};

// An empty resource counts as a missing one, so a label is not left blank: if 13384 fails to load
// or is empty, the result is "Elevation".
CString Text(UINT id, const wchar_t* fallback)
{
  CString text;
  if (!text.LoadString(id) || text.IsEmpty())
    text = fallback;
  return text;
}

} // namespace
} // namespace concrete_screed_diagnostics

using namespace concrete_screed_diagnostics;

BEGIN_MESSAGE_MAP(CConcreteScreedMachineDiagnosticsDlg, VU21TabDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CConcreteScreedMachineDiagnosticsDlg::kElevation0WhenVelocity0,
              &CConcreteScreedMachineDiagnosticsDlg::OnElevation0WhenVelocity0)
END_MESSAGE_MAP()

CConcreteScreedMachineDiagnosticsDlg::CConcreteScreedMachineDiagnosticsDlg(CConcreteScreedMachine* machine,
                                                                           VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_machine(machine)
{
  // The angle edits start unset, so a data exchange that runs before the first tick does not
  // present a zero as a measured angle. The casts give the list one element type.
  for (CAngleEdit* edit :
       {static_cast<CAngleEdit*>(&m_leftDesignFirst), static_cast<CAngleEdit*>(&m_leftDesignSecond),
        static_cast<CAngleEdit*>(&m_rightDesignFirst), static_cast<CAngleEdit*>(&m_rightDesignSecond),
        static_cast<CAngleEdit*>(&m_leftPitch), static_cast<CAngleEdit*>(&m_leftRoll),
        static_cast<CAngleEdit*>(&m_leftBearing), static_cast<CAngleEdit*>(&m_rightPitch),
        static_cast<CAngleEdit*>(&m_rightRoll), static_cast<CAngleEdit*>(&m_rightBearing)})
    edit->m_value = GEO_UNSET;
}

CConcreteScreedMachineDiagnosticsDlg::~CConcreteScreedMachineDiagnosticsDlg() = default;

// Without a machine the name stays empty, as the string id comes from the machine.
std::wstring CConcreteScreedMachineDiagnosticsDlg::TabName()
{
  CString name;
  if (m_machine)
    name = Text(m_machine->StringID(), L"Concrete Screed Machine");
  return name.GetString();
}

void CConcreteScreedMachineDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, kLeftElevation, m_leftElevation);
  DDX_VerticalDistanceControl(pDX, kRightElevation, m_rightElevation);
  DDX_PercentGradeControl(pDX, kLeftDesignFirst, m_leftDesignFirst);
  DDX_PercentGradeControl(pDX, kLeftDesignSecond, m_leftDesignSecond);
  DDX_PercentGradeControl(pDX, kRightDesignFirst, m_rightDesignFirst);
  DDX_PercentGradeControl(pDX, kRightDesignSecond, m_rightDesignSecond);
  DDX_PercentGradeControl(pDX, kLeftPitch, m_leftPitch);
  DDX_PercentGradeControl(pDX, kLeftRoll, m_leftRoll);
  DDX_BearingControl(pDX, kLeftBearing, m_leftBearing);
  DDX_PercentGradeControl(pDX, kRightPitch, m_rightPitch);
  DDX_PercentGradeControl(pDX, kRightRoll, m_rightRoll);
  DDX_BearingControl(pDX, kRightBearing, m_rightBearing);
  // Binds the check box to its window and does not transfer its state, so the refresh on each tick
  // leaves the user's tick mark alone.
  DDX_Control(pDX, kElevation0WhenVelocity0, m_elevation0WhenVelocity0);
}

BOOL CConcreteScreedMachineDiagnosticsDlg::OnInitDialog()
{
  // Must come before the SetCheck below, which needs the check box already attached by a data
  // exchange.
  VU21TabDialog::OnInitDialog();
  for (const Label& label : kLabels)
    SetDlgItemText(static_cast<int>(label.control), Text(label.text, label.fallback));
  if (m_machine) {
    bool on = false;
    {
      // The screed's flag is read by the event thread's passes: taken between two of them.
      CSingleLock pass(&m_machine->EventProcessingLock(), TRUE);
      on = m_machine->Elevation0WhenVelocity0();
    }
    m_elevation0WhenVelocity0.SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
  }
  SetTimer(kTimer, kTimerPeriodMs, nullptr);
  // Fills the fields at once instead of leaving them unset for the first timer period.
  Tick();
  return TRUE;
}

void CConcreteScreedMachineDiagnosticsDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    Tick();
}

void CConcreteScreedMachineDiagnosticsDlg::Tick()
{
  if (!m_machine)
    return;
  // Locals hold the readings so that the lock covers just the copying, not the slower control
  // updates. They start unset, so a missing screed, sensor or transform overwrites the previous
  // tick's value instead of leaving it on display.
  double elevations[2] = {GEO_UNSET, GEO_UNSET};
  double design[2] = {GEO_UNSET, GEO_UNSET};
  double left[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET}; // pitch, roll, bearing
  double right[3] = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
  {
    // The screed and the sensor's surface are rewritten by the event thread's passes: one tick
    // reads them between two passes, never while one is writing them.
    CSingleLock pass(&m_machine->EventProcessingLock(), TRUE);
    if (CScreed* screed = m_machine->Screed()) {
      elevations[0] = screed->GetLeftElevation();
      elevations[1] = screed->GetRightElevation();
      // The design slopes are looked up through the primary sensor's elevation iterator, so
      // without that sensor both stay unset.
      if (CPositionSensor* primary = m_machine->PrimarySensor())
        screed->GetLeftDesignSlopes(&primary->ElevationIterator(), design[0], design[1]);
      if (CGeo7PTrans* trans = screed->LeftTrans()) {
        // Pitch is shown with the opposite sign to the rotation about X: a RotX of 0.02 becomes
        // -0.02. Roll and bearing keep their sign.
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
  }
  m_leftElevation.m_value = elevations[0];
  m_rightElevation.m_value = elevations[1];
  m_leftDesignFirst.m_value = design[0];
  m_leftDesignSecond.m_value = design[1];
  m_rightDesignFirst.m_value = GEO_UNSET;
  m_rightDesignSecond.m_value = GEO_UNSET;
  m_leftPitch.m_value = left[0];
  m_leftRoll.m_value = left[1];
  m_leftBearing.m_value = left[2];
  m_rightPitch.m_value = right[0];
  m_rightRoll.m_value = right[1];
  m_rightBearing.m_value = right[2];
  // UpdateData needs a window; without one the values just stay in the members.
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

void CConcreteScreedMachineDiagnosticsDlg::OnElevation0WhenVelocity0()
{
  if (!m_machine)
    return;
  // The control is read before the lock is taken, so the event thread waits only for the flag to
  // be set.
  const bool on = m_elevation0WhenVelocity0.GetCheck() == BST_CHECKED;
  // The screed's flag is read by the event thread's passes: it changes between two of them.
  CSingleLock pass(&m_machine->EventProcessingLock(), TRUE);
  m_machine->SetElevation0WhenVelocity0(on);
}

void CConcreteScreedMachineDiagnosticsDlg::OnDestroy()
{
  // Stops the ticks while the window still exists. The machine destroys this window before it
  // frees the page, so no tick reaches a deleted page.
  KillTimer(kTimer);
  VU21TabDialog::OnDestroy();
}
