/*
 * Shows a project's points in a virtual list: texts and selection marks come from the project when
 * the list asks for a row. Three numberings meet here and must not be mixed: the displayed row,
 * the position in the project's sorted list, and the point's index within its layer. GetItemIndex
 * leads from row to position, CallerLayer and CallerPointIndex from position to point. Adding,
 * editing and deleting change the project first and then call Reload, because the mapping from
 * rows to positions is stale until then. Sorting compares the texts of GenerateSortValues, not the
 * displayed ones.
 */
#include "project/ProjectPointsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "project/DesignDialogIds.h"
#include "project/EditPointDlg.h"
#include "project/PointList.h"
#include "project/ProjectStrings.h"
#include "project/QJ3File.h"
#include "zentha/EpochTime.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>

namespace {

constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
constexpr std::uint32_t kNewPointFlags = 0x40009;
constexpr std::uint8_t kPointColour = 6;

// The leading decimal digits of a text as an unsigned number (0 without any).
unsigned long long LeadingNumber(const CString& text)
{
  return std::wcstoull(text.GetString(), nullptr, 10);
}

// The creation time in local time, at the zone's offset on that date (summer time or not, as it
// was then): the short date, a blank and the time; empty when the time does not convert.
CString LocalTimeText(const FILETIME& utc)
{
  SYSTEMTIME universal{}, st{};
  if (!::FileTimeToSystemTime(&utc, &universal) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &st))
    return CString();
  wchar_t text[40];
  std::swprintf(text, 40, L"%02u/%02u/%04u %02u:%02u:%02u", st.wMonth, st.wDay, st.wYear, st.wHour, st.wMinute,
                st.wSecond);
  return CString(text);
}

// The time stays in UTC here, unlike the shown text: at the end of summer time a local hour occurs
// twice, which would mix up the order. A time that does not convert gives an empty text, which
// CompareValues reads as 0.
CString MillisecondsText(const FILETIME& utc)
{
  SYSTEMTIME st{};
  if (!::FileTimeToSystemTime(&utc, &st))
    return CString();
  wchar_t text[24];
  std::swprintf(text, 24, L"%llu", static_cast<unsigned long long>(_systime2javatime(&st)));
  return CString(text);
}

// Any column but 5 and 6 is formatted as the third ordinate, so callers pass only 5 to 7. The sort
// text (`display` 0) must be readable by wcstod in CompareValues.
CString Ordinate(const geo_nee& nez, int column, int display)
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  CString out;
  if (column == 5)
    units->FormatXOrdinate(nez, out, 0, display);
  else if (column == 6)
    units->FormatYOrdinate(nez, out, 0, display);
  else
    units->FormatZOrdinate(nez, out, 0, display);
  return out;
}

} // namespace

BEGIN_MESSAGE_MAP(CProjectPointsDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_NOTIFY(LVN_GETDISPINFOW, IDC_DESIGN_LIST, &CProjectPointsDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_DESIGN_LIST, &CProjectPointsDlg::OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_DESIGN_LIST, &CProjectPointsDlg::OnItemChanged)
ON_BN_CLICKED(IDC_DESIGN_NEW, &CProjectPointsDlg::OnNew)
ON_BN_CLICKED(IDC_DESIGN_EDIT, &CProjectPointsDlg::OnEdit)
ON_BN_CLICKED(IDC_DESIGN_DELETE, &CProjectPointsDlg::OnDelete)
ON_BN_CLICKED(IDC_DESIGN_OK, &CProjectPointsDlg::OnOKClicked)
ON_BN_CLICKED(IDC_DESIGN_CANCEL, &CProjectPointsDlg::OnCancelClicked)
END_MESSAGE_MAP()

CProjectPointsDlg::CProjectPointsDlg(CQJ3File* project, qjfile_eSelectionSet set, bool multipleSelection,
                                     CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD_PROJECT_POINTS, parent, centreControlId), m_pProject(project), m_set(set),
      m_multiple(multipleSelection)
{
}

CProjectPointsDlg::~CProjectPointsDlg()
{
  delete m_newButton;
  delete m_editButton;
  delete m_deleteButton;
}

BOOL CProjectPointsDlg::OnInitDialog()
{
  // The base call has to come first: it runs the data exchange that attaches m_list, and the steps
  // below need that control.
  VU21GenericDlg::OnInitDialog();
  CString title = ProjectString(20355);
  SetTitle(IDC_DESIGN_TITLE, title);
  SetOKCancelButtons(IDC_DESIGN_OK, IDC_DESIGN_CANCEL);
  m_newButton = new VU21BitmapButton(this, IDC_DESIGN_NEW, ProjectString(20356), kDefault, kDefault, kDefault,
                                     nullptr, kDefault, 0, false);
  m_editButton = new VU21BitmapButton(this, IDC_DESIGN_EDIT, ProjectString(20332), kDefault, kDefault, kDefault,
                                      nullptr, kDefault, 0, false);
  m_deleteButton = new VU21BitmapButton(this, IDC_DESIGN_DELETE, ProjectString(20333), kDefault, kDefault,
                                        kDefault, nullptr, kDefault, 0, false);

  CClientDC dc(this);
  // The size is in tenths of a point, so 160 asks for 16 points. The list control uses the font
  // without owning it, so the font is a member and not a local.
  m_font.CreatePointFont(160, _V21DefaultFont(), &dc);
  m_list.SetFont(&m_font);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_sortKey = -4;
  CQuantityUnits* units = CQuantityUnits::Instance();
  // The order must match PointColumnText: the heading at index c stands above the texts of column
  // c + 1, so index 3 heads column 4, the creation time.
  const CString headings[7] = {ProjectString(20351),          ProjectString(20357),
                               ProjectString(20358),          ProjectString(20359),
                               CString(units->XOrdinateLabel(false)), CString(units->YOrdinateLabel(false)),
                               CString(units->ZOrdinateLabel(false))};
  const int widths[7] = {100, 180, 180, 210, 180, 180, 180};
  for (int c = 0; c < 7; ++c)
    m_list.InsertColumn(c, headings[c], LVCFMT_LEFT, widths[c]);

  m_list.SetItemCountEx(m_pProject ? m_pProject->SortedList()->GetSize() : 0);
  m_list.InitialiseItemListEx(&CProjectPointsDlg::GenerateSortValues, &CProjectPointsDlg::CompareValues, nullptr);
  m_list.SortItemList(this, m_sortKey, 0x7FFFFFFF);
  m_list.Invalidate();
  m_list.SetFocus();
  // FALSE tells the dialog manager that the focus is already set; TRUE would make it choose a
  // control itself.
  return FALSE;
}

void CProjectPointsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DESIGN_LIST, m_list);
}

void CProjectPointsDlg::OnDestroy()
{
  delete m_newButton;
  delete m_editButton;
  delete m_deleteButton;
  // The destructor deletes the same pointers again, so they must be null from here on.
  m_newButton = m_editButton = m_deleteButton = nullptr;
  VU21GenericDlg::OnDestroy();
}

namespace {

// The text of a column (1 to 7) for a listed point: the shown texts, or with `forSorting` the
// creation time in milliseconds and the ordinates in their sort form.
CString PointColumnText(CPointList* list, int position, int column, bool forSorting)
{
  if (position < 0 || position >= list->GetSize())
    return CString();
  switch (column) {
  case 1:
    return list->Name(position);
  case 2:
    return list->Desc(position);
  case 3:
    return list->Layer(position);
  case 4:
    // Sorting needs the milliseconds because CompareValues reads only the leading number, and in
    // the shown text that would be the month alone.
    return forSorting ? MillisecondsText(list->Time(position)) : LocalTimeText(list->Time(position));
  case 5:
  case 6:
  case 7:
    return Ordinate(list->NEZ(position), column, forSorting ? 0 : 1);
  default:
    return CString();
  }
}

} // namespace

CString CProjectPointsDlg::ColumnText(int position, int column) const
{
  return PointColumnText(m_pProject->SortedList(), position, column, false);
}

CString CProjectPointsDlg::GenerateSortValues(const void* dialog, int position, int key)
{
  const auto* self = static_cast<const CProjectPointsDlg*>(dialog);
  if (!self || !self->m_pProject)
    return CString();
  return PointColumnText(self->m_pProject->SortedList(), position, std::abs(key), true);
}

int CProjectPointsDlg::CompareValues(int key, const CString* a, const CString* b)
{
  switch (std::abs(key)) {
  case 1: {
    // When both names start with a number, "9" comes before "12", which a text comparison would
    // reverse. A name such as "P7" has no leading digits and reads as 0, so that pair falls
    // through to the text comparison at the end; a name "0" does the same.
    const unsigned long long na = LeadingNumber(*a), nb = LeadingNumber(*b);
    if (na != 0 && nb != 0)
      return na < nb ? -1 : na > nb ? 1 : 0;
    break;
  }
  case 4: {
    const unsigned long long ta = LeadingNumber(*a), tb = LeadingNumber(*b);
    return ta < tb ? -1 : ta > tb ? 1 : 0;
  }
  case 5:
  case 6:
  case 7: {
    // Ordinates within a millimetre are equal. The difference in millimetres of two ordinates
    // of a site can exceed an int, so only its sign is kept. An ordinate that is no number
    // ("nan", as a project file can hold it) sorts after every number: compared as equal to all
    // of them, it would leave the sort without one order.
    const double x = std::wcstod(a->GetString(), nullptr), y = std::wcstod(b->GetString(), nullptr);
    if (std::isnan(x) || std::isnan(y))
      return static_cast<int>(std::isnan(x)) - static_cast<int>(std::isnan(y));
    // Truncation makes the tolerance: 10.0004 and 10.0 differ by 0.4 millimetres, which becomes 0
    // and counts as equal, while 10.5 and 10.0 give 500 and so 1.
    const double d = std::trunc((x - y) * 1000.0);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
  }
  default:
    break;
  }
  return a->CompareNoCase(b->GetString());
}

void CProjectPointsDlg::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  *pResult = 0;
  if (!m_pProject)
    return;
  const int position = m_list.GetItemIndex(info->item.iItem);
  CPointList* list = m_pProject->SortedList();
  if (position < 0 || position >= list->GetSize())
    return;
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    const CString text = ColumnText(position, info->item.iSubItem + 1);
    // wcsncpy writes no terminator when the text fills the space, so the last character is set by
    // hand: a cchTextMax of 10 shows at most 9 characters.
    std::wcsncpy(info->item.pszText, text.GetString(), static_cast<std::size_t>(info->item.cchTextMax - 1));
    info->item.pszText[info->item.cchTextMax - 1] = L'\0';
  }
  // The row shows whether its point is in the dialog's set; the focus mark is not kept.
  const bool selected =
      m_pProject->PointIsSelected(list->CallerLayer(position), list->CallerPointIndex(position), m_set);
  info->item.mask |= LVIF_STATE;
  info->item.stateMask |= LVIS_SELECTED | LVIS_FOCUSED;
  info->item.state = (info->item.state & ~(LVIS_SELECTED | LVIS_FOCUSED)) | (selected ? LVIS_SELECTED : 0);
}

void CProjectPointsDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  if (m_list.GetItemCount() == 0)
    return;
  const int column = info->iSubItem + 1;
  // A repeated click on one heading flips the sign, and another heading starts positive: from the
  // initial -4, a click on the fourth heading gives 4, a further one -4, and a click on the first
  // gives 1.
  m_sortKey = std::abs(m_sortKey) == column ? -m_sortKey : column;
  m_list.SortItemList(this, m_sortKey, 0x7FFFFFFF);
  m_list.Invalidate();
}

void CProjectPointsDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
  // Only a change that leaves the row both selected and focused counts as a choice. The
  // deselecting in OnDelete reports neither bit and so does not touch the project's set. An item
  // of -1, which a virtual list reports for a change to all rows, is ignored too.
  if (!m_pProject || info->iItem < 0 || (info->uNewState & both) != both)
    return;
  CPointList* list = m_pProject->SortedList();
  const int position = m_list.GetItemIndex(info->iItem);
  if (position < 0 || position >= list->GetSize())
    return;
  const std::uint16_t layer = list->CallerLayer(position);
  const std::uint32_t point = list->CallerPointIndex(position);
  // In single mode the set is emptied first, so the test below finds the point unselected and
  // selects it; choosing the same row again keeps it chosen. In multiple mode the same test turns
  // each choice into a toggle.
  if (!m_multiple)
    m_pProject->ClearPointSelection(qjfile_AllLayers, m_set);
  if (m_pProject->PointIsSelected(layer, point, m_set))
    m_pProject->DeselectPoint(layer, point, m_set);
  else
    m_pProject->SelectPoint(layer, point, m_set);
  // Other rows may have lost their mark, and marks are read only when rows are requested, so the
  // whole list is repainted.
  m_list.Invalidate();
}

void CProjectPointsDlg::Reload()
{
  m_list.SetItemCountEx(m_pProject->SortedList()->GetSize());
  m_list.RefreshItemList();
  m_list.SortItemList(this, m_sortKey, 0x7FFFFFFF);
  m_list.Invalidate();
}

void CProjectPointsDlg::OnNew()
{
  if (!m_pProject)
    return;
  const std::uint16_t layer = m_pProject->DefaultLayer();
  CEditPointDlg editor(m_pProject, this);
  editor.m_layer = layer;
  if (layer < m_pProject->NumberOfLayers()) {
    editor.m_name = m_pProject->NextPtName(layer);
    editor.m_description = m_pProject->LastPtDescriptor(layer);
  }
  if (editor.DoModal() == IDOK) {
    m_pProject->ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
    const int added = m_pProject->AddPoint(editor.m_name.GetString(), editor.m_description.GetString(),
                                           editor.m_point, editor.m_layer, kNewPointFlags, 0, kPointColour, nullptr,
                                           static_cast<std::vector<CString>*>(nullptr));
    // Despite its name this holds a sorted-list position. GetListIndex turns it into a displayed
    // row, and only after Reload has rebuilt the mapping.
    std::int32_t row = -1;
    if (added) {
      // The new point is the last of its layer: if the layer now counts 5 points, its index is 4.
      const std::uint32_t point = m_pProject->NumberOfPoints(editor.m_layer, 1) - 1;
      m_pProject->SelectPoint(editor.m_layer, point, m_set);
      row = m_pProject->PointListIndex(editor.m_layer, point);
    }
    Reload();
    if (row >= 0 && row != ptlist_NotListed)
      m_list.EnsureVisible(m_list.GetListIndex(row), FALSE);
    m_pProject->SetDefaultLayer(editor.m_layer);
  }
  m_list.SetFocus();
}

void CProjectPointsDlg::OnEdit()
{
  if (!m_pProject)
    return;
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  const int row = pos ? m_list.GetNextSelectedItem(pos) : -1;
  CPointList* list = m_pProject->SortedList();
  const int position = row >= 0 ? m_list.GetItemIndex(row) : -1;
  if (position < 0 || position >= list->GetSize())
    return;
  const std::uint16_t layer = list->CallerLayer(position);
  const std::uint32_t point = list->CallerPointIndex(position);
  CEditPointDlg editor(m_pProject, this);
  std::uint32_t flags = 0;
  std::uint64_t created = 0;
  // The flags and the creation time are read so that they can be handed back: both branches below
  // pass on the original `created`.
  m_pProject->GetPoint(layer, point, editor.m_name, editor.m_description, editor.m_point, flags, created, nullptr,
                       nullptr, nullptr);
  editor.m_layer = layer;
  if (editor.DoModal() == IDOK) {
    flags |= 0x40;
    if (editor.m_layer == layer) {
      m_pProject->SetPoint(layer, point, editor.m_name.GetString(), editor.m_description.GetString(), editor.m_point,
                           flags, created, kPointColour, nullptr, nullptr);
    } else {
      // Another layer means removing the point and adding it there. After the purge, `layer` and
      // `point` no longer name the edited point.
      m_pProject->DeletePoint(layer, point);
      m_pProject->PurgeDeletedPoints(nullptr);
      m_pProject->AddPoint(editor.m_name.GetString(), editor.m_description.GetString(), editor.m_point,
                           editor.m_layer, flags, created, kPointColour, nullptr,
                           static_cast<std::vector<CString>*>(nullptr));
    }
    Reload();
  }
  m_list.SetFocus();
}

void CProjectPointsDlg::OnDelete()
{
  if (!m_pProject || m_list.GetSelectedCount() == 0)
    return;
  if (V21MessageBoxB(0, 20360, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
    return;
  int last = -1;
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  while (pos) {
    const int row = m_list.GetNextSelectedItem(pos);
    // GetNextSelectedItem has already moved `pos` past this row, so clearing the mark does not
    // disturb the walk. The project's own set is unaffected, and DeleteSelectedPoints below still
    // needs it.
    m_list.SetItemState(row, 0, LVIS_SELECTED);
    last = row;
  }
  m_pProject->DeleteSelectedPoints(m_set);
  m_pProject->PurgeDeletedPoints(nullptr);
  Reload();
  const int rows = m_list.GetItemCount();
  if (rows == 0)
    return;
  // The number of the last selected row is used again, limited to the rows left: with `last` 7 and
  // 5 rows left, row 4 is taken.
  const int row = last < rows ? last : rows - 1;
  CPointList* list = m_pProject->SortedList();
  const int position = m_list.GetItemIndex(row);
  if (position >= 0 && position < list->GetSize())
    m_pProject->SelectPoint(list->CallerLayer(position), list->CallerPointIndex(position), qjfile_MainSelection);
  m_list.EnsureVisible(row, FALSE);
  m_list.SetFocus();
}
