/*
 * Runs the tabbed hand-over dialog: it builds a page object per tab, drives them from one poll
 * timer and copies their results back into its own members on OK. Settings flow from the dialog's
 * members into the pages in OnInitDialog and return only in OnOK, so Cancel leaves them as the
 * caller set them. On each tick the selected status or side page is updated, and an entry that a
 * side page reports as pending is moved into the shared log, which the report page reads through a
 * pointer. The pages exist only between OnInitDialog and OnDestroy; the log and the instrument
 * lists belong to the dialog and outlive them.
 */
#include "rigvane/handover/LPSHandoverLRBtDlg.h"

#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/LPSHandoverTSDlg.h"
#include "rigvane/handover/LPSHandoverTSReportDlg.h"
#include "rigvane/handover/LPSHandoverTSRuleDlg.h"
#include "rigvane/handover/LPSHandoverTSStatusDlg.h"

using namespace handover;

namespace {

// The tabs' positions: the status tab, then the first and (on a two-sided machine) the second
// side page.
constexpr int kStatusTab = 0;
constexpr int kFirstTab = 1;
// Position 2 holds the Rules tab when no second page is shown, so the position alone does not
// identify the second page. OnTimer therefore also checks that the page exists and has a window.
constexpr int kSecondTab = 2;

} // namespace

// OK and Cancel have their own control ids here instead of IDOK and IDCANCEL, so their clicks need
// explicit entries to reach the handlers.
BEGIN_MESSAGE_MAP(CLPSHandoverLRBtDlg, VU21GenericDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(CLPSHandoverLRBtDlg::kOk, &CLPSHandoverLRBtDlg::OnOK)
ON_BN_CLICKED(CLPSHandoverLRBtDlg::kCancel, &CLPSHandoverLRBtDlg::OnCancel)
END_MESSAGE_MAP()

CLPSHandoverLRBtDlg::CLPSHandoverLRBtDlg(CMachine* machine, int layout, CHalvexRoboticTS* first,
                                         CHalvexRoboticTS* second,
                                         const std::vector<CHalvexRoboticTS*>& candidates, CWnd* parent,
                                         UINT flags)
    : VU21GenericDlg(IDD, parent, flags), m_machine(machine), m_layout(layout), m_firstInstrument(first),
      m_secondInstrument(second), m_candidates(candidates)
{
  // The status page gets a pointer to this list, so the list is complete before any page is made.
  m_statusList.push_back(first);
  if (second)
    m_statusList.push_back(second);
  m_statusList.insert(m_statusList.end(), candidates.begin(), candidates.end());
}

CLPSHandoverLRBtDlg::~CLPSHandoverLRBtDlg()
{
  // The tabs go while the dialog's windows can still let go of them.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CLPSHandoverLRBtDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CLPSHandoverLRBtDlg::OnInitDialog()
{
  // The base call comes first because it runs DoDataExchange, which attaches m_tabs to its
  // control; the tabs are filled further down.
  VU21GenericDlg::OnInitDialog();
  m_status = std::make_unique<CLPSHandoverTSStatusDlg>(m_machine, &m_statusList, this);
  m_first = std::make_unique<CLPSHandoverTSDlg>(m_machine, m_firstInstrument, m_candidates, this);
  if (m_secondInstrument)
    m_second = std::make_unique<CLPSHandoverTSDlg>(m_machine, m_secondInstrument, m_candidates, this);
  m_rules = std::make_unique<CLPSHandoverTSRuleDlg>(this);
  m_report = std::make_unique<CLPSHandoverTSReportDlg>(&m_log, this);

  m_first->SetTransitionDistance(m_firstTransitionDistance);
  if (m_second)
    m_second->SetTransitionDistance(m_secondTransitionDistance);
  m_rules->m_elevationTolerance = m_elevationTolerance;
  m_rules->m_horizontalTolerance = m_horizontalTolerance;
  m_rules->m_prismSeparationTolerance = m_prismSeparationTolerance;
  m_rules->m_transitionMode = m_transitionElevation;

  m_tabs.AddDialogToTab(m_status.get(), Text(text::kStatus));
  // With a second instrument, layout 12 gives Status 0, Left 1, Right 2, Rules 3, Report 4. A
  // one-sided machine gives Status 0, Active 1, Rules 2, Report 3.
  if (m_second && (m_layout == kLayoutLeftRight || m_layout == kLayoutLeftRightToo)) {
    m_tabs.AddDialogToTab(m_first.get(), Text(text::kLeft));
    m_tabs.AddDialogToTab(m_second.get(), Text(text::kRight));
  } else if (m_second && m_layout == kLayoutMainAux) {
    m_tabs.AddDialogToTab(m_first.get(), Text(text::kMain));
    m_tabs.AddDialogToTab(m_second.get(), Text(text::kAux));
  } else {
    // Any other layout shows only the first side: the second page is made but not shown.
    m_tabs.AddDialogToTab(m_first.get(), Text(text::kActive));
  }
  m_tabs.AddDialogToTab(m_rules.get(), Text(text::kRules));
  m_tabs.AddDialogToTab(m_report.get(), Text(text::kReport));
  m_tabs.Initialize(2, 0, 2, 2);

  SetOKCancelButtons(kOk, kCancel);
  // Started last, so that a tick finds the pages built and the tabs in place.
  SetTimer(kPollTimer, m_pollPeriod);
  return TRUE;
}

void CLPSHandoverLRBtDlg::AddHandoverEntry(const LPSHandoverEntry& entry)
{
  // The side label is cleared on the stored copy, which leaves the caller's entry intact.
  m_log.push_back(entry);
  if (!m_secondInstrument)
    m_log.back().side.Empty();
}

bool CLPSHandoverLRBtDlg::GetNextHandoverEntry(CString& time, CString& side, CString& from, CString& to,
                                               double& northing, double& easting, double& elevation,
                                               bool restart)
{
  if (restart)
    m_cursor = 0;
  // With two entries logged, a call with restart yields entry 0, the next call without it entry 1,
  // and a third returns false with the output arguments untouched. The cursor keeps its place
  // between calls.
  if (m_cursor >= m_log.size())
    return false;
  const LPSHandoverEntry& entry = m_log[m_cursor++];
  time = entry.time;
  side = entry.side;
  from = entry.from;
  to = entry.to;
  northing = entry.northing;
  easting = entry.easting;
  elevation = entry.elevation;
  return true;
}

bool CLPSHandoverLRBtDlg::FirstHandoverRequested() const
{
  return IsStandby(m_firstInstrument);
}

bool CLPSHandoverLRBtDlg::SecondHandoverRequested() const
{
  return m_secondInstrument && IsStandby(m_secondInstrument);
}

void CLPSHandoverLRBtDlg::TakeEntry(CLPSHandoverTSDlg& page, UINT side)
{
  LPSHandoverEntry entry;
  if (!page.GetHandoverEntry(entry))
    return;
  entry.side = Text(side);
  AddHandoverEntry(entry);
  m_report->RefreshList();
}

void CLPSHandoverLRBtDlg::ClearCorrections()
{
  std::vector<CHalvexRoboticTS*> all{m_firstInstrument};
  if (m_secondInstrument)
    all.push_back(m_secondInstrument);
  all.insert(all.end(), m_candidates.begin(), m_candidates.end());
  for (CHalvexRoboticTS* station : all) {
    // The candidate list may contain null entries.
    if (!station)
      continue;
    station->SetTransitionNorthingCorrection(0.0);
    station->SetTransitionEastingCorrection(0.0);
    station->SetTransitionElevationCorrection(0.0);
  }
}

void CLPSHandoverLRBtDlg::OnTimer(UINT_PTR id)
{
  if (id != kPollTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  if (!m_status || !m_first || !m_rules || !m_report)
    return;
  // Only the selected tab is driven: a hand-over made on a side page is logged once that page
  // is selected again.
  bool firstPending = false;
  bool secondPending = false;
  const int tab = m_tabs.GetActiveTab();
  // The limits come from the rules page and not from the dialog's own members, which change only
  // on OK.
  const double horizontal = m_rules->m_horizontalTolerance;
  const double elevation = m_rules->m_elevationTolerance;
  const bool transition = m_rules->m_transitionMode;
  if (tab == kStatusTab)
    m_status->Refresh();
  else if (tab == kFirstTab)
    m_first->UpdateHandover(horizontal, elevation, transition, &firstPending);
  else if (tab == kSecondTab && m_second && m_second->m_hWnd)
    m_second->UpdateHandover(horizontal, elevation, transition, &secondPending);
  if (firstPending)
    TakeEntry(*m_first, text::kLeft);
  if (secondPending && m_second)
    TakeEntry(*m_second, text::kRight);
  // Checked on every tick whichever tab is selected, after any new entry has been logged.
  if (m_report->TakeResetRequest())
    ClearCorrections();
  UpdateData(FALSE);
}

// Everything is read from the pages before EndDialog, because closing the window leads to
// OnDestroy, which deletes them.
void CLPSHandoverLRBtDlg::OnOK()
{
  UpdateData(TRUE);
  m_changed = FirstHandoverRequested() || SecondHandoverRequested() || (m_status && m_status->Modified()) ||
              (m_first && m_first->Modified()) || (m_second && m_second->Modified());
  if (m_first) {
    m_newFirst = m_first->AlternateInstrument();
    m_firstTransitionDistance = m_first->TransitionDistanceField();
  }
  if (m_second) {
    m_newSecond = m_second->AlternateInstrument();
    // A second side no tab shows keeps the distance it was given.
    if (m_second->m_hWnd)
      m_secondTransitionDistance = m_second->TransitionDistanceField();
  }
  if (m_rules) {
    // UpdateData needs a window; it brings the typed text into the edit values that are read next.
    if (m_rules->m_hWnd)
      m_rules->UpdateData(TRUE);
    m_horizontalTolerance = m_rules->HorizontalEdit().m_value;
    m_elevationTolerance = m_rules->ElevationEdit().m_value;
    m_prismSeparationTolerance = m_rules->PrismSeparationEdit().m_value;
    // Selection 0 is the transition mode; any other selection stores false.
    m_transitionElevation = m_rules->Mode().GetCurSel() == 0;
  }
  EndDialog(IDOK);
}

// Leaves the changed flag, the new instruments and the settings as they were, but entries logged
// while the dialog ran stay in the log.
void CLPSHandoverLRBtDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CLPSHandoverLRBtDlg::OnDestroy()
{
  // The order matters: the timer stops first, then the page windows go, then the page objects. The
  // resets leave null pointers, which the guard in OnTimer and the checks in OnOK test for.
  KillTimer(kPollTimer);
  for (CWnd* page : std::initializer_list<CWnd*>{m_status.get(), m_first.get(), m_second.get(), m_rules.get(),
                                                 m_report.get()})
    if (page && page->m_hWnd)
      page->DestroyWindow();
  m_status.reset();
  m_first.reset();
  m_second.reset();
  m_rules.reset();
  m_report.reset();
  VU21GenericDlg::OnDestroy();
}
