/*
 * Drives a page that compares two instruments tick by tick and switches work from one to the
 * other. UpdateHandover is the periodic entry: it repaints the buttons, reads the slope distances,
 * then lets UpdateDifferences compare positions and renew the offline flags that the Activate
 * handlers test. Both Activate handlers go through HandOver with the roles of the two instruments
 * exchanged; it may fill the single m_entry slot, which the owner learns of from the next tick and
 * empties with GetHandoverEntry. The transition memory is file-scope state shared by all pages of
 * the program, so it outlives a closed dialog. The buttons exist from OnInitDialog to OnDestroy,
 * and UpdateHandover does nothing outside that span.
 */
#include "rigvane/handover/LPSHandoverTSDlg.h"

#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <cmath>
#include <ctime>

using namespace handover;

namespace {

// Whether the last hand-over of the program run left the instrument that took over in
// transition; unset until the first hand-over.
bool s_lastTransitioningKnown = false;
// Has a meaning only while s_lastTransitioningKnown is true; HandOver seeds it on first use and
// rewrites it at its end.
bool s_lastTransitioning = false;

// Formats the time for a hand-over entry. When the clock or its conversion fails, the initial
// values stay and the text reads "-1:-1:-1", so a failure can't pass for midnight.
CString LocalTimeOfDay()
{
  int hour = -1, minute = -1, second = -1;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now != static_cast<std::time_t>(-1) && ::localtime_r(&now, &local)) {
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
  }
  CString text;
  text.Format(L"%02d:%02d:%02d", hour, minute, second);
  return text;
}

} // namespace

// The transition distance field has no change handler here: what the operator types reaches
// m_transitionField through UpdateData(TRUE).
BEGIN_MESSAGE_MAP(CLPSHandoverTSDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(CLPSHandoverTSDlg::kCombo, &CLPSHandoverTSDlg::OnSelectAlternate)
ON_BN_CLICKED(CLPSHandoverTSDlg::kMachineInfo, &CLPSHandoverTSDlg::OnMachineInfo)
ON_BN_CLICKED(CLPSHandoverTSDlg::kMachineActivate, &CLPSHandoverTSDlg::OnActivateMachine)
ON_BN_CLICKED(CLPSHandoverTSDlg::kAlternateInfo, &CLPSHandoverTSDlg::OnAlternateInfo)
ON_BN_CLICKED(CLPSHandoverTSDlg::kAlternateActivate, &CLPSHandoverTSDlg::OnActivateAlternate)
END_MESSAGE_MAP()

CLPSHandoverTSDlg::CLPSHandoverTSDlg(CMachine* machine, CHalvexRoboticTS* instrument,
                                     const std::vector<CHalvexRoboticTS*>& instruments,
                                     VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent, parent), m_instrument(instrument), m_machine(machine)
{
  // Null pointers are dropped here, so code that takes a station from the map needs no null check.
  for (CHalvexRoboticTS* station : instruments)
    if (station)
      m_instruments[station->Name()] = station;
}

// The machine and the instruments are plain pointers that this class doesn't own, so nothing here
// deletes them.
CLPSHandoverTSDlg::~CLPSHandoverTSDlg() = default;

void CLPSHandoverTSDlg::ForgetLastTransition()
{
  // With the known flag cleared, the next HandOver takes the starting state from the instrument
  // itself.
  s_lastTransitioningKnown = false;
  s_lastTransitioning = false;
}

std::vector<CString> CLPSHandoverTSDlg::InstrumentNames() const
{
  std::vector<CString> names;
  for (const auto& [name, station] : m_instruments)
    names.push_back(name);
  return names;
}

// Gives null for an id that isn't one of the four buttons, and also before OnInitDialog has made
// them or after OnDestroy has freed them.
VU21BitmapButton* CLPSHandoverTSDlg::Button(UINT id) const
{
  switch (id) {
  case kMachineInfo:
    return m_buttons[kBtnMachineInfo].get();
  case kMachineActivate:
    return m_buttons[kBtnMachineActivate].get();
  case kAlternateInfo:
    return m_buttons[kBtnAlternateInfo].get();
  case kAlternateActivate:
    return m_buttons[kBtnAlternateActivate].get();
  default:
    return nullptr;
  }
}

// Ties each control to its member, label i to kLabels[i], so the order of kLabels is also the
// order of m_labels.
void CLPSHandoverTSDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (size_t i = 0; i < m_labels.size(); ++i)
    DDX_Control(pDX, static_cast<int>(kLabels[i]), m_labels[i]);
  DDX_NameControl(pDX, kName, m_name);
  DDX_V21ComboControl(pDX, kCombo, m_combo);
  DDX_HorizontalDistanceControl(pDX, kMachineDistance, m_machineDistance);
  DDX_HorizontalDistanceControl(pDX, kAlternateDistance, m_alternateDistance);
  DDX_HorizontalDistanceControl(pDX, kTravelled, m_travelled);
  DDX_HorizontalDistanceControl(pDX, kNorthing, m_northing);
  DDX_HorizontalDistanceControl(pDX, kEasting, m_easting);
  DDX_VerticalDistanceControl(pDX, kElevation, m_elevation);
  DDX_HorizontalDistanceControl(pDX, kHorizontal, m_horizontal);
  DDX_HorizontalDistanceControl(pDX, kTransitionDistance, m_transitionField);
  DDX_Control(pDX, kProgress, m_progress);
}

BOOL CLPSHandoverTSDlg::OnInitDialog()
{
  // The values are set before the base OnInitDialog, which in MFC runs the first data exchange;
  // the fields thus start out as "no value" instead of an arbitrary number.
  for (CDistanceEdit* edit :
       std::initializer_list<CDistanceEdit*>{&m_machineDistance, &m_alternateDistance, &m_travelled,
                                             &m_northing, &m_easting, &m_elevation, &m_horizontal})
    edit->m_value = kNoValue;
  m_transitionField.m_value = m_transitionDistance;
  VU21TabDialog::OnInitDialog();
  m_font.CreatePointFont(180, Text(text::kArialBold));
  // The buttons keep their own fitted font.
  const HFONT font = nullptr;
  m_buttons[kBtnMachineInfo].reset(handover::TextButton(this, kMachineInfo, text::kInfo, font));
  m_buttons[kBtnMachineActivate].reset(handover::TextButton(this, kMachineActivate, text::kActivate, font));
  m_buttons[kBtnAlternateInfo].reset(handover::TextButton(this, kAlternateInfo, text::kInfo, font));
  m_buttons[kBtnAlternateActivate].reset(
      handover::TextButton(this, kAlternateActivate, text::kActivate, font));
  // Just the machine side is painted here, since no alternate is chosen until OnSelectAlternate
  // runs below; the first UpdateHandover paints the other side.
  UpdateActivateButton(m_instrument, m_buttons[kBtnMachineActivate].get(), m_machineOffline);

  for (CStatic& label : m_labels)
    label.SetFont(&m_font);
  m_name.SetFont(&m_font);
  m_combo.SetFont(&m_font);
  for (CWnd* edit :
       std::initializer_list<CWnd*>{&m_machineDistance, &m_alternateDistance, &m_travelled, &m_northing,
                                    &m_easting, &m_elevation, &m_horizontal, &m_transitionField})
    edit->SetFont(&m_font);

  // These nine ids are the ones in kLabels, which binds the labels so that they get m_font above.
  // A new label needs an entry in both places.
  SetDlgItemText(14818, Text(text::kDistanceToTS));
  SetDlgItemText(14820, Text(text::kDistanceToTS));
  SetDlgItemText(14807, Text(text::kDifference));
  SetDlgItemText(14481, Text(text::kNorthing));
  SetDlgItemText(14307, Text(text::kEasting));
  SetDlgItemText(14320, Text(text::kElevation));
  SetDlgItemText(14367, Text(text::kHorizontal));
  SetDlgItemText(14423, Text(text::kTransitionDistance));
  SetDlgItemText(14819, Text(text::kTravelled));

  m_combo.ResetContent();
  for (const auto& [name, station] : m_instruments)
    m_combo.AddString(name, 0, 0);
  if (!m_instruments.empty())
    m_combo.SetCurSel(0);

  m_transitionField.m_value = m_transitionDistance;
  m_transitionField.Refresh();
  // The bar's range is fixed here from m_transitionDistance. That is why SetTransitionDistance has
  // to come before the window is made: a later call would change neither the range nor the field.
  m_progress.SetProgressRange(0, ProgressUpperBound(m_transitionDistance));
  m_progress.SetProgress(0);

  m_name.SetValue(m_instrument ? m_instrument->Name() : CString());
  m_name.Refresh();

  // SetCurSel sends no CBN_SELCHANGE, so the handler is called directly; without this m_alternate
  // would stay null until the operator picked a name.
  OnSelectAlternate();
  RefreshEdits();
  return TRUE;
}

// Looks up the chosen name in m_instruments. With no selection it tries the combo's own text
// instead, and a name that isn't in the map leaves the earlier alternate and m_selectedName as
// they were.
void CLPSHandoverTSDlg::OnSelectAlternate()
{
  CString name;
  const int item = m_combo.GetCurSel();
  if (item != CB_ERR)
    m_combo.GetLBText(item, name);
  else
    m_combo.GetWindowText(name);
  const auto found = m_instruments.find(name);
  if (found == m_instruments.end())
    return;
  m_selectedName = name;
  m_alternate = found->second;
}

// Stores the measured distance, or kNoValue for a null station or a failed reading. It sets just
// the value; the caller has to run RefreshEdits to show it.
void CLPSHandoverTSDlg::ShowDistance(CHalvexRoboticTS* station, CHorizontalDistanceEdit& edit)
{
  geo_hvd hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  edit.m_value = station && station->GetTargetHVD(&hvd) ? hvd.d : kNoValue;
}

void CLPSHandoverTSDlg::UpdateHandover(double horizontalTolerance, double elevationTolerance,
                                       bool transitionMode, bool* entryPending)
{
  // On this early return *entryPending isn't written, so the caller should give it a value
  // beforehand.
  if (!m_instrument || !m_buttons[kBtnMachineInfo] || !m_buttons[kBtnMachineActivate])
    return;
  // Kept for HandOver, which runs later from a button click and has no other source for the mode.
  m_transitionMode = transitionMode;
  // The buttons are painted with the offline flags of the previous tick, because UpdateDifferences
  // sets the new ones further down.
  UpdateTrackingButton(m_instrument, m_buttons[kBtnMachineInfo].get(), m_machineOffline);
  UpdateActivateButton(m_instrument, m_buttons[kBtnMachineActivate].get(), m_machineOffline);
  ShowDistance(m_instrument, m_machineDistance);
  if (m_alternate && m_buttons[kBtnAlternateInfo] && m_buttons[kBtnAlternateActivate]) {
    UpdateTrackingButton(m_alternate, m_buttons[kBtnAlternateInfo].get(), m_alternateOffline);
    UpdateActivateButton(m_alternate, m_buttons[kBtnAlternateActivate].get(), m_alternateOffline);
    ShowDistance(m_alternate, m_alternateDistance);
  }
  // Must follow the ShowDistance calls: for an offline instrument it replaces the distance they
  // stored with kNoValue.
  UpdateDifferences(horizontalTolerance, elevationTolerance);
  // The alternate may be changed only while the machine instrument is the one in use.
  const bool standby = IsStandby(m_instrument);
  // The present state is compared first, so the timer calls EnableWindow just when the state has
  // to change.
  const bool enabled = m_combo.IsWindowEnabled() != FALSE;
  if (standby && enabled)
    m_combo.EnableWindow(FALSE);
  else if (!standby && !enabled)
    m_combo.EnableWindow(TRUE);
  // Reports without clearing: the answer stays true on later ticks until GetHandoverEntry takes
  // the entry.
  if (entryPending)
    *entryPending = m_entryPending;
  RefreshEdits();
}

void CLPSHandoverTSDlg::Highlight(CDistanceEdit& edit, bool on)
{
  edit.OverrideColor(kHighlightText, kHighlightBack, on);
}

// Takes both positions through IsOnline, which also decides the offline flags, and fills the
// difference fields. Unless both instruments are online there is nothing to subtract, so the
// differences, the travelled distance and the bar are blanked together.
void CLPSHandoverTSDlg::UpdateDifferences(double horizontalTolerance, double elevationTolerance)
{
  CGeoPoint machine, alternate;
  m_machineOffline = !IsOnline(m_instrument, &machine);
  m_alternateOffline = !IsOnline(m_alternate, &alternate);
  if (m_machineOffline)
    m_machineDistance.m_value = kNoValue;
  if (m_alternateOffline)
    m_alternateDistance.m_value = kNoValue;
  // Past this block both instruments are dereferenced without a null check, so the method depends
  // on IsOnline having returned false for an alternate not yet chosen.
  if (m_machineOffline || m_alternateOffline) {
    // The tolerance colours keep their last state.
    for (CDistanceEdit* edit : std::initializer_list<CDistanceEdit*>{&m_northing, &m_easting, &m_elevation,
                                                                     &m_horizontal, &m_travelled})
      edit->m_value = kNoValue;
    m_progress.SetProgress(0);
    RefreshEdits();
    return;
  }
  const double north = machine.Northing() - alternate.Northing();
  const double east = machine.Easting() - alternate.Easting();
  const double elev = machine.Elevation() - alternate.Elevation();
  // Northing and easting share one test on the combined distance. With north 0.03, east -0.04 and
  // a tolerance of 0.04, horizontal is 0.05, so both fields are highlighted although neither is
  // beyond 0.04 by itself.
  const double horizontal = std::sqrt(east * east + north * north);
  m_northing.m_value = north;
  m_easting.m_value = east;
  m_elevation.m_value = elev;
  m_horizontal.m_value = horizontal;
  // Strictly beyond: a difference equal to its tolerance is within it; NaN compares false.
  m_horizontalHighlight = std::fabs(horizontalTolerance) < std::fabs(horizontal);
  m_elevationHighlight = std::fabs(elevationTolerance) < std::fabs(elev);
  Highlight(m_northing, m_horizontalHighlight);
  Highlight(m_easting, m_horizontalHighlight);
  Highlight(m_elevation, m_elevationHighlight);

  // The machine instrument is asked first, so its distance wins if both are in transition. With
  // neither in transition, kNoValue goes to the field and through ProgressPosition to the bar.
  double travelled = kNoValue;
  if (m_instrument->isTransitioning())
    travelled = m_instrument->CurrentTransitionDistance();
  else if (m_alternate->isTransitioning())
    travelled = m_alternate->CurrentTransitionDistance();
  m_travelled.m_value = travelled;
  m_progress.SetProgress(ProgressPosition(travelled));
  RefreshEdits();
}

// Shows the stored values, and does nothing without a window. m_transitionField is left out
// because it is the operator's input, which the timer must not disturb while it is being typed.
void CLPSHandoverTSDlg::RefreshEdits()
{
  if (!m_hWnd)
    return;
  for (CQuantityEdit* edit :
       std::initializer_list<CQuantityEdit*>{&m_machineDistance, &m_alternateDistance, &m_travelled,
                                             &m_northing, &m_easting, &m_elevation, &m_horizontal})
    edit->Refresh();
}

void CLPSHandoverTSDlg::UpdateTrackingButton(CHalvexRoboticTS* station, VU21BitmapButton* button,
                                             bool offline)
{
  ShowTracking(station, button, offline);
}

void CLPSHandoverTSDlg::UpdateActivateButton(CHalvexRoboticTS* station, VU21BitmapButton* button,
                                             bool offline)
{
  ShowActivate(station, button, offline);
}

// Makes the machine instrument take over, so it is passed as the receiving side. The offline flag
// tested is the one from the last tick, while tracking is asked at the moment of the click.
void CLPSHandoverTSDlg::OnActivateMachine()
{
  if (!m_instrument || m_machineOffline || !m_instrument->IsTracking())
    return;
  UpdateData(TRUE);
  HandOver(m_alternate, m_buttons[kBtnAlternateActivate].get(), m_instrument,
           m_buttons[kBtnMachineActivate].get());
}

void CLPSHandoverTSDlg::OnActivateAlternate()
{
  if (!m_alternate || m_alternateOffline || !m_alternate->IsTracking())
    return;
  UpdateData(TRUE);
  HandOver(m_instrument, m_buttons[kBtnMachineActivate].get(), m_alternate,
           m_buttons[kBtnAlternateActivate].get());
}

// Moves the work from one instrument to the other and decides whether that gives an entry. For
// example, in transition mode with the flag false, a first hand-over that starts a transition
// stores true and gives no entry; if the next one leaves its receiver out of transition, the test
// sees true then false and the entry is made.
void CLPSHandoverTSDlg::HandOver(CHalvexRoboticTS* from, VU21BitmapButton* fromButton, CHalvexRoboticTS* to,
                                 VU21BitmapButton* toButton)
{
  if (!from || !to)
    return;
  // Seeded before takeOverSensor, so the first hand-over of the program is compared with the state
  // the receiver had before it took over.
  if (!s_lastTransitioningKnown) {
    s_lastTransitioning = to->isTransitioning();
    s_lastTransitioningKnown = true;
  }
  // Both corrections are read before takeOverSensor and cancelTransition, so that neither call can
  // alter the values subtracted below.
  const double northCorrection = from->GetTransitionNorthingCorrection();
  const double eastCorrection = from->GetTransitionEastingCorrection();
  to->takeOverSensor(from, m_transitionMode, m_transitionDistance);
  from->cancelTransition();
  // HandOver is called in both directions, so the offline flag is picked by comparing with
  // m_instrument, not by the role.
  UpdateActivateButton(from, fromButton, from == m_instrument ? m_machineOffline : m_alternateOffline);
  UpdateActivateButton(to, toButton, to == m_instrument ? m_machineOffline : m_alternateOffline);
  const bool transitioning = to->isTransitioning();
  if ((s_lastTransitioning && !transitioning) || !m_transitionMode) {
    const geo_nee last = to->LastTransition();
    // The giving instrument's earlier correction is taken out: a last northing of 0.120 with a
    // correction of 0.020 is recorded as 0.100. Elevation is recorded as it comes.
    m_entry.northing = last.north - northCorrection;
    m_entry.easting = last.east - eastCorrection;
    m_entry.elevation = last.elev;
    m_entry.time = LocalTimeOfDay();
    m_entry.from = from->Name();
    m_entry.to = to->Name();
    // There is one slot, so the owner has to take an entry before the next one is written over it.
    m_entryPending = true;
  }
  // Stored after the test above, which needs the value left by the previous hand-over.
  s_lastTransitioning = transitioning;
  // Reached also when a transition has just started and no entry was made: the active sensor
  // changes at the hand-over, not at the end of the transition.
  if (m_machine)
    m_machine->SwapActivePositionSensors();
}

bool CLPSHandoverTSDlg::GetHandoverEntry(CString& time, CString& from, CString& to, double& northing,
                                         double& easting, double& elevation)
{
  time = m_entry.time;
  from = m_entry.from;
  to = m_entry.to;
  northing = m_entry.northing;
  easting = m_entry.easting;
  elevation = m_entry.elevation;
  const bool pending = m_entryPending;
  m_entryPending = false;
  return pending;
}

bool CLPSHandoverTSDlg::GetHandoverEntry(LPSHandoverEntry& entry)
{
  // The overload below doesn't set the side, so a reused record would otherwise keep its old
  // label.
  entry.side.Empty();
  return GetHandoverEntry(entry.time, entry.from, entry.to, entry.northing, entry.easting, entry.elevation);
}

// With a window the text is read first; without one the value of the last exchange is returned.
// The result doesn't alter m_transitionDistance, which HandOver goes on using.
double CLPSHandoverTSDlg::TransitionDistanceField()
{
  if (m_hWnd)
    UpdateData(TRUE);
  return m_transitionField.m_value;
}

// Runs the status dialog modally, so the owner's timer can still call UpdateHandover while it is
// open. m_modified is set and not cleared again, so one changed dialog marks the page for good.
void CLPSHandoverTSDlg::RunStatus(CHalvexRoboticTS* station)
{
  if (!station)
    return;
  std::unique_ptr<CSensorStatusDlg> status;
  if (m_makeStatus)
    status = m_makeStatus(station, m_machine);
  else
    status =
        std::make_unique<CLPSStatusDlg>(station, m_machine ? m_machine->Implement() : nullptr, nullptr, 0);
  // A maker may return null, which means no dialog is run.
  if (!status)
    return;
  status->DoModal();
  if (status->Changed())
    m_modified = true;
}

void CLPSHandoverTSDlg::OnMachineInfo()
{
  RunStatus(m_instrument);
}

void CLPSHandoverTSDlg::OnAlternateInfo()
{
  RunStatus(m_alternate);
}

void CLPSHandoverTSDlg::OnDestroy()
{
  // Freed while the page window still exists; the null pointers then make a late UpdateHandover
  // return at once.
  for (auto& button : m_buttons)
    button.reset();
  VU21TabDialog::OnDestroy();
}
