/*
 * Wizard page that lists site machines and hands the chosen client ids to the next page. m_rows
 * holds the data and the list control asks for its texts through OnGetDispInfo. Sorting reorders
 * the list's own index, not m_rows, so a displayed row has to go through m_list.GetItemIndex
 * before it is used on m_rows. Refill rebuilds everything when the filter or date changes, and
 * OnWizardNext writes the choice into the shared recipient vector.
 */
#include "velmora/site/TarvelloClientSelectionDlg.h"

#include "platform/mfc/WaitCursor.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewSelectionResource.h"
#include "velmora/resources/SiteTransfersResource.h"

#include <algorithm>
#include <climits>

using namespace site_selection;

namespace {

struct Column {
  UINT caption;
  int width;
};
// The order must match the column numbers of CellText: the third caption, Last on, is cell column
// 2 and sort column 3.
const Column kColumns[] = {
    {IDS_SELECT_NAME, 120},      {IDS_SELECT_TYPE, 80},        {IDS_SELECT_LAST_ON, 120},
    {IDS_FEEDBACK_ACTIVITY, 80}, {IDS_FEEDBACK_OPERATOR, 80}, {IDS_FEEDBACK_SURFACE, 80},
};

} // namespace

BEGIN_MESSAGE_MAP(CTarvelloClientSelectionDlg, CPropertyPage)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SELECT_ACTIVE_SINCE, &CTarvelloClientSelectionDlg::OnFilterClicked)
ON_BN_CLICKED(IDC_SELECT_ALL, &CTarvelloClientSelectionDlg::OnFilterClicked)
ON_BN_CLICKED(IDC_SELECT_CONNECTED, &CTarvelloClientSelectionDlg::OnFilterClicked)
ON_NOTIFY(NM_CLICK, IDC_SELECT_LIST, &CTarvelloClientSelectionDlg::OnListClick)
ON_NOTIFY(LVN_GETDISPINFO, IDC_SELECT_LIST, &CTarvelloClientSelectionDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_SELECT_LIST, &CTarvelloClientSelectionDlg::OnColumnClick)
ON_NOTIFY(DTN_DATETIMECHANGE, IDC_SELECT_DATE, &CTarvelloClientSelectionDlg::OnDateChange)
END_MESSAGE_MAP()

CTarvelloClientSelectionDlg::CTarvelloClientSelectionDlg(std::vector<std::uint32_t>* recipients)
    : CPropertyPage(IDD_TARVELLO_CLIENT_SELECTION), m_recipients(recipients)
{
}

CTarvelloClientSelectionDlg::~CTarvelloClientSelectionDlg() = default;

CSiteMachineClient* CTarvelloClientSelectionDlg::Site()
{
  return CSiteMachineClient::Instance();
}

void CTarvelloClientSelectionDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SELECT_DATE, m_picker);
  DDX_Control(pDX, IDC_SELECT_LIST, m_list);
  DDX_Radio(pDX, IDC_SELECT_ACTIVE_SINCE, m_filter);
}

BOOL CTarvelloClientSelectionDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  if (CSiteMachineClient* site = Site()) {
    site->RegisterInterest(this);
    // Doubles as the mark that interest was registered; OnDestroy passes it to LoseInterest and
    // does nothing when it is null.
    m_registeredWith = m_hWnd;
  }
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
    m_list.InsertColumn(i, velmora::ResourceString(kColumns[i].caption), LVCFMT_LEFT, kColumns[i].width);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // A week before now: the system's UTC time taken as a local time.
  SYSTEMTIME now{};
  ::GetSystemTime(&now);
  // 604800 seconds are 7 x 86400.
  SYSTEMTIME weekAgo{};
  (CTime(now) - CTimeSpan(604800)).GetAsSystemTime(weekAgo);
  m_picker.SetTime(&weekAgo);
  // Comes last because it reads the picker and fills the columns set up above.
  Refill();
  return TRUE;
}

BOOL CTarvelloClientSelectionDlg::OnSetActive()
{
  PostNextButton();
  return CPropertyPage::OnSetActive();
}

void CTarvelloClientSelectionDlg::OnDestroy()
{
  if (m_registeredWith)
    if (CSiteMachineClient* site = Site())
      site->LoseInterest(m_registeredWith);
  m_registeredWith = nullptr;
  CPropertyPage::OnDestroy();
}

void CTarvelloClientSelectionDlg::Refill()
{
  // Brings the radio buttons' state into m_filter, which the filtering below uses.
  UpdateData(TRUE);
  CWaitCursor wait;
  // Must be read before m_rows is cleared, as the selected rows are turned into ids through it.
  const std::vector<std::uint32_t> chosen = ChosenClients();
  m_rows.clear();
  SYSTEMTIME picked{};
  // Without a valid picker time the limit is 0, so "active since" then lists the machines with a
  // position, however old.
  const std::int64_t since = m_picker.GetTime(&picked) == GDT_VALID ? PickerTimeMs(picked) : 0;
  if (CSiteMachineClient* site = Site())
    m_rows = FilterMachines(CollectMachines(*site), m_filter, since);
  m_list.SetItemCountEx(static_cast<int>(m_rows.size()), 0);
  m_list.InitialiseItemListEx(&CTarvelloClientSelectionDlg::SortValueOf, &CompareSortValues, nullptr);
  // Sorts the new rows by the column last clicked, so a change of filter keeps the user's order.
  m_list.SortItemList(this, m_sortColumn, INT_MAX);
  // Restored by client id, after the sort has settled the rows. A chosen client that the filter no
  // longer lists drops out of the selection.
  ChooseClients(chosen);
  m_list.Invalidate();
}

std::vector<std::uint32_t> CTarvelloClientSelectionDlg::ChosenClients() const
{
  std::vector<std::uint32_t> ids;
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  while (pos) {
    // The selection gives displayed rows; the bounds check skips one that has no entry in m_rows.
    const int index = m_list.GetItemIndex(m_list.GetNextSelectedItem(pos));
    if (index >= 0 && index < static_cast<int>(m_rows.size()))
      ids.push_back(m_rows[static_cast<size_t>(index)].clientId);
  }
  return ids;
}

void CTarvelloClientSelectionDlg::ChooseClients(const std::vector<std::uint32_t>& clientIds)
{
  // Item -1 stands for all items. The selection belongs to row positions, so without this a row
  // would stay selected after a sort although it now shows another client.
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    // If client 7 moves from row 0 to row 3, row 3 maps to its entry in m_rows and is the one
    // selected.
    const int index = m_list.GetItemIndex(row);
    if (index >= 0 && index < static_cast<int>(m_rows.size()) &&
        std::find(clientIds.begin(), clientIds.end(), m_rows[static_cast<size_t>(index)].clientId) !=
            clientIds.end())
      m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
}

// Static because the list calls it through a plain function pointer; `page` is the `this` given to
// SortItemList. `item` indexes m_rows directly and `column` counts from 1.
CString CTarvelloClientSelectionDlg::SortValueOf(const void* page, int item, int column)
{
  const auto& rows = static_cast<const CTarvelloClientSelectionDlg*>(page)->m_rows;
  return item >= 0 && item < static_cast<int>(rows.size()) ? SortValue(rows[static_cast<size_t>(item)], column)
                                                          : CString();
}

void CTarvelloClientSelectionDlg::OnFilterClicked()
{
  Refill();
}

void CTarvelloClientSelectionDlg::OnDateChange(NMHDR*, LRESULT* result)
{
  Refill();
  *result = 0;
}

void CTarvelloClientSelectionDlg::OnListClick(NMHDR*, LRESULT* result)
{
  PostNextButton();
  *result = 0;
}

void CTarvelloClientSelectionDlg::PostNextButton()
{
  // Next is enabled only with at least one machine selected. The message is posted, not sent, so
  // the sheet handles it after the current notification or page activation is done.
  if (CWnd* sheet = GetParent())
    sheet->PostMessage(PSM_SETWIZBUTTONS, 0, m_list.GetSelectedCount() > 0 ? PSWIZB_NEXT : 0);
}

void CTarvelloClientSelectionDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  *result = 0;
  // The text goes into the control's own buffer, so there must be a text request, a buffer and
  // room for at least the terminator.
  if (!(info->item.mask & LVIF_TEXT) || !info->item.pszText || info->item.cchTextMax <= 0)
    return;
  const int index = m_list.GetItemIndex(info->item.iItem);
  CString text;
  if (index >= 0 && index < static_cast<int>(m_rows.size()))
    text = CellText(m_rows[static_cast<size_t>(index)], info->item.iSubItem);
  // wcsncpy writes no terminator when the text fills the count. With a cchTextMax of 260 at most
  // 259 characters are copied and the next line ends the text at index 259.
  wcsncpy(info->item.pszText, text.GetString(), static_cast<size_t>(info->item.cchTextMax) - 1);
  info->item.pszText[info->item.cchTextMax - 1] = L'\0';
}

void CTarvelloClientSelectionDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  *result = 0;
  if (m_rows.empty())
    return;
  // The notification counts columns from 0 and sorting from 1: a click on Last on arrives as 2 and
  // sorts column 3.
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem + 1;
  // Taken before the sort, while the selected rows still show the clients the user picked.
  const std::vector<std::uint32_t> chosen = ChosenClients();
  m_list.SortItemList(this, column, INT_MAX);
  ChooseClients(chosen);
  // Kept for the next Refill. A click on an empty list returns earlier and leaves it unchanged.
  m_sortColumn = column;
  m_list.Invalidate();
}

// Replaces the recipients instead of adding to them, so coming back and choosing again leaves no
// earlier ids behind.
LRESULT CTarvelloClientSelectionDlg::OnWizardNext()
{
  // -1 keeps the wizard on this page, as there is no list to take the choice.
  if (!m_recipients)
    return -1;
  *m_recipients = ChosenClients();
  return CPropertyPage::OnWizardNext();
}
