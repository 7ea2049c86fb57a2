// The two-list pages over the site's catalogues: machines and operators, activities and delays,
// materials. Each list entry carries its row's id; an empty selected list of a filter (operators,
// activities, delays, materials) means every row, while machines must be chosen.
#include "nimqext/HostPages.h"

#include "nimqext/pages/PageSupport.h"
#include "nimqext/resources/NimqextResource.h"

#include <algorithm>

namespace nimq_ext {

using pages::HostResources;
using pages::HostText;

namespace {

// Pairs count in the order of the constructors' AddListPair calls, so swapping those calls would
// put each catalogue in the other's lists.
constexpr int kFirstPair = 0;
constexpr int kSecondPair = 1;
// List entries carry the rows' ids, which the object keeps as 32-bit values too.
static_assert(sizeof(DWORD) == sizeof(std::uint32_t));

// Pairs each row's id with a copy of its name, in the catalogue's order, as FillPair takes them. A
// row type needs only GetId and GetName.
template <class Row> std::vector<std::pair<DWORD, CString>> Rows(const std::vector<Row>& rows)
{
  std::vector<std::pair<DWORD, CString>> out;
  out.reserve(rows.size());
  for (const Row& row : rows)
    out.emplace_back(row.GetId(), CString(row.GetName()));
  return out;
}

} // namespace

// ----- Machines and operators ------------------------------------------------------------------

CWPMachineOperatorSelectDlg::CWPMachineOperatorSelectDlg()
    : CWPDualListSelectDlg(IDD_NQ_MACHINE_OPERATOR, HostResources())
{
  AddListPair(IDC_NQ_LIST1_AVAILABLE, IDC_NQ_LIST1_SELECTED, IDC_NQ_LIST1_ADD, IDC_NQ_LIST1_REMOVE);
  AddListPair(IDC_NQ_LIST2_AVAILABLE, IDC_NQ_LIST2_SELECTED, IDC_NQ_LIST2_ADD, IDC_NQ_LIST2_REMOVE);
}

CString CWPMachineOperatorSelectDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_MACHINES);
}

// The option bits are read when the page gets its window, as they are ORed in after construction.
void CWPMachineOperatorSelectDlg::ApplyOptions()
{
  // A limit of 0 goes with CanGoNext accepting one machine or more, a limit of 1 with its demand
  // for exactly one.
  Pair(kFirstPair).limit = (m_flags & kSelectOneMachine) ? 1 : 0;
  const bool operators = (m_flags & kSelectNoOperators) == 0;
  Pair(kSecondPair).shown = operators;
  // The group box and the two labels are not among the ids given to AddListPair, so they are shown
  // or hidden here together with the lists and buttons.
  for (int id : {IDC_NQ_LIST2_GROUP, IDC_NQ_LIST2_AVAILABLE_LABEL, IDC_NQ_LIST2_AVAILABLE, IDC_NQ_LIST2_ADD,
                 IDC_NQ_LIST2_REMOVE, IDC_NQ_LIST2_SELECTED_LABEL, IDC_NQ_LIST2_SELECTED})
    ::ShowWindow(::GetDlgItem(m_hWnd, id), operators ? SW_SHOW : SW_HIDE);
}

BOOL CWPMachineOperatorSelectDlg::OnInitDialog()
{
  CWPDualListSelectDlg::OnInitDialog();
  // Must come before Serialise, which does nothing while m_query is null.
  m_query = ActiveQueryObject();
  // The limit and the visibility of the second pair are set before Serialise fills the lists.
  ApplyOptions();
  Serialise(true);
  // The lists have just been filled from the query object, so a request noted before the window
  // existed is dropped here.
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

// The catalogues may have been read again (another site) since the page was last shown.
BOOL CWPMachineOperatorSelectDlg::OnSetActive()
{
  if (!CWPDualListSelectDlg::OnSetActive())
    return FALSE;
  // The selection comes from the query object again, not from the controls. Next and Back have
  // stored it there, so leaving the page and returning keeps it.
  Serialise(true);
  UpdateUI();
  return TRUE;
}

void CWPMachineOperatorSelectDlg::ResetState()
{
  // Without a window there are no lists to clear, so the request is only noted in the flags.
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  if (m_query) {
    // An empty selection puts every row back on the available side. The query object keeps its
    // earlier selection until Next or Back stores the lists.
    FillPair(kFirstPair, Rows(m_query->m_machines), {});
    FillPair(kSecondPair, Rows(m_query->m_operators), {});
  }
  UpdateUI();
  CWPDualListSelectDlg::ResetState();
}

// Moves the selection from the query object to the lists, or back when load is false. A false
// result means that the window or the object was absent and nothing was moved.
bool CWPMachineOperatorSelectDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  if (load) {
    std::vector<DWORD> machines;
    // Machines are kept as whole rows but operators as ids, so the machines' ids are gathered
    // first for FillPair.
    for (const Nimbrel::cMachine& m : query.m_selectedMachines)
      machines.push_back(m.GetId());
    FillPair(kFirstPair, Rows(query.m_machines), machines);
    FillPair(kSecondPair, Rows(query.m_operators),
             (m_flags & kSelectNoOperators) ? std::vector<DWORD>{} : query.m_selectedOperatorIds);
    UpdateUI();
    return true;
  }
  const std::vector<DWORD> chosen = SelectedValues(kFirstPair);
  // Names and machines are cleared and refilled together, so an index means the same machine in
  // both vectors.
  query.m_selectedMachines.clear();
  query.m_machineNames.clear();
  // In the order of the site's list, which is the order the run reads them in.
  for (const Nimbrel::cMachine& m : query.m_machines) {
    // The catalogue drives the loop: with rows 3, 7, 9 and the choice 9, 3 the result is 3, 9. A
    // chosen id that the catalogue does not hold is left out.
    if (std::find(chosen.begin(), chosen.end(), m.GetId()) == chosen.end())
      continue;
    query.m_selectedMachines.push_back(m);
    query.m_machineNames.emplace_back(m.GetName());
  }
  // With the operator lists hidden the filter is stored empty, so ids from an earlier use of the
  // object cannot narrow the query unseen.
  query.m_selectedOperatorIds =
      (m_flags & kSelectNoOperators) ? std::vector<std::uint32_t>{} : SelectedValues(kSecondPair);
  return true;
}

// Counts what the selected list holds now, not what the query object has stored. Two machines pass
// normally but fail under kSelectOneMachine.
bool CWPMachineOperatorSelectDlg::CanGoNext() const
{
  const size_t machines = SelectedValues(kFirstPair).size();
  return (m_flags & kSelectOneMachine) ? machines == 1 : machines >= 1;
}

LRESULT CWPMachineOperatorSelectDlg::OnWizardNext()
{
  // A result of -1 keeps the wizard on this page, and nothing is stored in that case.
  if (!CanGoNext())
    return -1;
  Serialise(false);
  return 0;
}

LRESULT CWPMachineOperatorSelectDlg::OnWizardBack()
{
  // Going back stores without asking CanGoNext, so even an empty machine selection is carried into
  // the object.
  Serialise(false);
  return 0;
}

// ----- Activities and delays -------------------------------------------------------------------

CWPActivityDelaySelectDlg::CWPActivityDelaySelectDlg()
    : CWPDualListSelectDlg(IDD_NQ_ACTIVITY_DELAY, HostResources())
{
  AddListPair(IDC_NQ_LIST1_AVAILABLE, IDC_NQ_LIST1_SELECTED, IDC_NQ_LIST1_ADD, IDC_NQ_LIST1_REMOVE);
  AddListPair(IDC_NQ_LIST2_AVAILABLE, IDC_NQ_LIST2_SELECTED, IDC_NQ_LIST2_ADD, IDC_NQ_LIST2_REMOVE);
}

CString CWPActivityDelaySelectDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_ACTIVITIES);
}

BOOL CWPActivityDelaySelectDlg::OnInitDialog()
{
  CWPDualListSelectDlg::OnInitDialog();
  m_query = ActiveQueryObject();
  // Needs the object fetched just above, as Serialise returns early without it.
  Serialise(true);
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

BOOL CWPActivityDelaySelectDlg::OnSetActive()
{
  if (!CWPDualListSelectDlg::OnSetActive())
    return FALSE;
  Serialise(true);
  return TRUE;
}

// Clears both filters in the lists alone, or notes the request if the window does not exist yet.
void CWPActivityDelaySelectDlg::ResetState()
{
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  if (m_query) {
    FillPair(kFirstPair, Rows(m_query->m_activities), {});
    FillPair(kSecondPair, Rows(m_query->m_delays), {});
  }
  UpdateUI();
  CWPDualListSelectDlg::ResetState();
}

bool CWPActivityDelaySelectDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  if (load) {
    // Both filters are kept as plain ids, so they go to FillPair as they are, with no conversion
    // as for machines.
    FillPair(kFirstPair, Rows(query.m_activities), query.m_selectedActivityIds);
    FillPair(kSecondPair, Rows(query.m_delays), query.m_selectedDelayIds);
    UpdateUI();
    return true;
  }
  query.m_selectedActivityIds = SelectedValues(kFirstPair);
  query.m_selectedDelayIds = SelectedValues(kSecondPair);
  return true;
}

LRESULT CWPActivityDelaySelectDlg::OnWizardNext()
{
  // No check comes first, since both lists may be left empty here.
  Serialise(false);
  return 0;
}

LRESULT CWPActivityDelaySelectDlg::OnWizardBack()
{
  Serialise(false);
  return 0;
}

// ----- Materials -------------------------------------------------------------------------------

CWPMaterialSelectDlg::CWPMaterialSelectDlg() : CWPDualListSelectDlg(IDD_NQ_MATERIAL, HostResources())
{
  AddListPair(IDC_NQ_LIST1_AVAILABLE, IDC_NQ_LIST1_SELECTED, IDC_NQ_LIST1_ADD, IDC_NQ_LIST1_REMOVE);
}

CString CWPMaterialSelectDlg::GetTitle()
{
  return HostText(IDS_NQ_TITLE_MATERIALS);
}

BOOL CWPMaterialSelectDlg::OnInitDialog()
{
  CWPDualListSelectDlg::OnInitDialog();
  m_query = ActiveQueryObject();
  Serialise(true);
  m_flags &= ~static_cast<DWORD>(kPageResetPending | kPageLoadPending);
  return TRUE;
}

BOOL CWPMaterialSelectDlg::OnSetActive()
{
  if (!CWPDualListSelectDlg::OnSetActive())
    return FALSE;
  // Filled again on each activation, so the list follows the catalogue and selection the object
  // holds now.
  Serialise(true);
  return TRUE;
}

void CWPMaterialSelectDlg::ResetState()
{
  if (!m_hWnd) {
    m_flags |= kPageResetPending;
    return;
  }
  // Without a query object the list keeps its rows, while the interface is still updated and the
  // base class still reset.
  if (m_query)
    FillPair(kFirstPair, Rows(m_query->m_materials), {});
  UpdateUI();
  CWPDualListSelectDlg::ResetState();
}

bool CWPMaterialSelectDlg::Serialise(bool load)
{
  if (!m_hWnd || !m_query)
    return false;
  QueryObject& query = *m_query;
  if (load) {
    FillPair(kFirstPair, Rows(query.m_materials), query.m_selectedMaterialIds);
    UpdateUI();
    return true;
  }
  // Replaces the stored ids as a whole, so removing every material from the list empties the
  // filter.
  query.m_selectedMaterialIds = SelectedValues(kFirstPair);
  return true;
}

LRESULT CWPMaterialSelectDlg::OnWizardNext()
{
  // The result of Serialise is not looked at, and the wizard moves on even when it had no object
  // to store into.
  Serialise(false);
  return 0;
}

LRESULT CWPMaterialSelectDlg::OnWizardBack()
{
  Serialise(false);
  return 0;
}

} // namespace nimq_ext
