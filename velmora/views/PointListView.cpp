/*
 * Shows a project's points as a virtual report list whose rows can be sorted, selected, edited in
 * place, pasted and printed. The control stores no cell text: m_sortRecords maps a row to a
 * position in the project's sorted list, and that position gives the layer and point index with
 * which the text is read at paint time. Clicks and keys move a current cell and open an editor;
 * the end of the edit leads to ApplyEdit, which writes the point back, informs the other views and
 * pushes an undo state. Selection is a flag on the project's points, not the control's own. When
 * points are added, removed or moved, the records must be rebuilt before a row is used again,
 * since positions may then name other points.
 */
#include "velmora/views/PointListView.h"

#include "velmora/views/CellTableView.h"

#include "pemrin/InPlaceEditors.h"
#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/WaitCursor.h"
#include "project/PointList.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "velmora/AppSettings.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/CustomProjectionResource.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PlanViewToolsResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/resources/PointListResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/views/PrintedTablePages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

// The view is itself the list control, so the notifications the control sends to its parent come
// back here by reflection. The print commands are mapped to CView's handlers explicitly because
// CView does not map them on its own.
IMPLEMENT_DYNCREATE(CPointListFrame, CMDIChildWndEx)
BEGIN_MESSAGE_MAP(CPointListFrame, CMDIChildWndEx)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CPointListView, CListView)
BEGIN_MESSAGE_MAP(CPointListView, CListView)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, &CPointListView::OnGetDispInfo)
ON_NOTIFY_REFLECT(NM_CLICK, &CPointListView::OnClick)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CPointListView::OnItemChanged)
ON_NOTIFY_REFLECT(LVN_KEYDOWN, &CPointListView::OnListKeyDown)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CPointListView::OnCustomDraw)
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, &CPointListView::OnEndLabelEdit)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CPointListView::OnColumnClick)
ON_WM_LBUTTONDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_DESTROY()
ON_COMMAND(ID_EDIT_CUT, &CPointListView::OnEditCut)
ON_COMMAND(ID_PL_DELETE_POINTS, &CPointListView::OnDeletePoints)
ON_COMMAND(ID_EDIT_COPY, &CPointListView::OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, &CPointListView::OnEditPaste)
ON_COMMAND(ID_PL_SELECT_ALL, &CPointListView::OnSelectAll)
ON_COMMAND(ID_PL_CLEAR_SELECTION, &CPointListView::OnClearSelection)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CPointListView::OnUpdateSelected)
ON_UPDATE_COMMAND_UI(ID_PL_DELETE_POINTS, &CPointListView::OnUpdateSelected)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CPointListView::OnUpdateSelected)
ON_UPDATE_COMMAND_UI(ID_PL_CLEAR_SELECTION, &CPointListView::OnUpdateSelected)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CPointListView::OnUpdatePaste)
ON_UPDATE_COMMAND_UI(ID_PL_SELECT_ALL, &CPointListView::OnUpdateAlways)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CQJ3File* CPointListView::s_clipboardForTests = nullptr;

namespace {

// Used when the settings hold a width of 0 for a column, which would otherwise leave the column
// invisible.
constexpr int kDefaultWidth = 100;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kSilver = RGB(192, 192, 192);
// Backgrounds within the current row: this one marks a current cell that can be edited, the next
// one the creation time, which cannot.
constexpr COLORREF kCurrentCell = RGB(255, 255, 100);
constexpr COLORREF kCurrentTime = RGB(255, 100, 50);

// The raw type tag of attribute k in a point's attribute format: five characters from 5k, empty
// when the format is shorter (such an attribute shows its raw text).
CString AttributeTag(const CString& format, int attribute)
{
  // Attribute 2, for example, starts at character 10, so the format must have at least 13
  // characters for its tag to be read.
  const int at = 5 * attribute;
  if (format.GetLength() < at + 3)
    return CString();
  return format.Mid(at, 3);
}

// True for the three tags whose attribute holds a number that is converted for display and
// editing; other attributes are plain text.
bool TaggedAttribute(const CString& tag)
{
  return tag == L"%06" || tag == L"%07" || tag == L"%08";
}

// The project's layer names in layer order, the layer cell's choices.
void FillLayerNames(CStringList& names, CQJ3File* project)
{
  // Emptied first, so that a call with no project leaves an empty list and a repeated call does
  // not double the names.
  names.RemoveAll();
  if (project)
    for (std::uint16_t layer = 0; layer < project->NumberOfLayers(); ++layer)
      names.AddTail(CString(project->LayerName(layer)));
}

CString Formatted(const wchar_t* format, double value)
{
  CString text;
  text.Format(format, value);
  return text;
}

// Compares two signed-value keys written with "%f". A key that is no number ("nan", a coordinate
// a file held as such) sorts after every number: compared as equal to all of them, it would leave
// the sort without one order and the numbers around it unsorted.
int CompareNumbers(const CString& a, const CString& b)
{
  const double x = std::wcstod(a.GetString(), nullptr);
  const double y = std::wcstod(b.GetString(), nullptr);
  // With a not a number and b equal to 5 this gives 1 - 0 = 1, so a comes later; with both not
  // numbers it gives 0. The descending order negates the result, which puts such keys first.
  if (std::isnan(x) || std::isnan(y))
    return static_cast<int>(std::isnan(x)) - static_cast<int>(std::isnan(y));
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Compares two "%08X%08X" file-time keys: the high parts, then the low parts, as unsigned.
int CompareTimes(const CString& a, const CString& b)
{
  // The key is 16 hexadecimal digits with the high part in front, so it fills one 64-bit value
  // exactly and a single comparison covers both parts.
  const unsigned long long x = std::wcstoull(a.GetString(), nullptr, 16);
  const unsigned long long y = std::wcstoull(b.GetString(), nullptr, 16);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// The comparison for qsort over an array of record pointers, hence the double indirection. qsort
// passes no context, so the signed sort column is read from the records themselves; both must
// carry the same one. Rows with equal keys end in no particular order, because qsort is not
// stable.
int ComparePointSortRecords(const void* first, const void* second)
{
  const auto* a = *static_cast<const PointSortRecord* const*>(first);
  const auto* b = *static_cast<const PointSortRecord* const*>(second);
  int result = 0;
  // The absolute value chooses how the keys compare and the sign is applied at the end, so column
  // -4 compares as numbers like column 4 and then turns the result round.
  switch (std::abs(a->sortColumn)) {
  case 0:
    result = std::wcstol(a->key.GetString(), nullptr, 10) - std::wcstol(b->key.GetString(), nullptr, 10);
    break;
  case 4:
  case 5:
  case 6:
    result = CompareNumbers(a->key, b->key);
    break;
  case 7:
    result = CompareTimes(a->key, b->key);
    break;
  default:
    // Names, descriptions, layers and attributes compare by character code, so capitals come
    // before small letters and "10" comes before "9".
    result = std::wcscmp(a->key.GetString(), b->key.GetString());
    break;
  }
  return a->sortColumn < 0 ? -result : result;
}

// The creation time in local time, at the zone's offset on that date (summer time or not, as it
// was then): long date and time joined by "%s %s".
CString CreationText(const FILETIME& created)
{
  SYSTEMTIME utc{}, st{};
  // A time that cannot be converted gives an empty cell instead of a made-up date.
  if (!::FileTimeToSystemTime(&created, &utc) || !::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &st))
    return CString();
  std::tm tm{};
  // The C structure counts years from 1900 and months from 0: March 2024 becomes year 124 and
  // month 2. The weekday counts from Sunday as 0 in both structures and is copied as it is.
  tm.tm_year = st.wYear - 1900;
  tm.tm_mon = st.wMonth - 1;
  tm.tm_mday = st.wDay;
  tm.tm_wday = st.wDayOfWeek;
  tm.tm_hour = st.wHour;
  tm.tm_min = st.wMinute;
  tm.tm_sec = st.wSecond;
  std::wstring date, time;
  platform::FormatTimeWindows(L"%A, %B %d, %Y", tm, date);
  platform::FormatTimeWindows(L"%H:%M:%S", tm, time);
  CString text;
  text.Format(L"%s %s", date.c_str(), time.c_str());
  return text;
}

} // namespace

CPointListView::~CPointListView() = default;

// Null when no document is attached or it is of another class; callers test for that.
CQJ3Doc* CPointListView::GetDocument() const
{
  return dynamic_cast<CQJ3Doc*>(m_pDocument);
}

CQJ3File* CPointListView::Project() const
{
  CQJ3Doc* doc = GetDocument();
  return doc ? doc->Project() : nullptr;
}

// Falls back to the shared instance, so that formatting also works before a document is attached
// or when it has no units of its own.
CQuantityUnits* CPointListView::Units() const
{
  CQJ3Doc* doc = GetDocument();
  CQuantityUnits* units = doc ? doc->Units() : nullptr;
  return units ? units : CQuantityUnits::Instance();
}

CQJ3File* CPointListView::Clipboard() const
{
  // The static pointer takes precedence over the application's clipboard project whenever it is
  // set.
  if (s_clipboardForTests)
    return s_clipboardForTests;
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->ClipboardProject() : nullptr;
}

int CPointListView::Coords() const
{
  return static_cast<int>(Units()->Coords());
}

BOOL CPointListView::PreCreateWindow(CREATESTRUCT& cs)
{
  // LVS_OWNERDATA makes the list virtual, so it asks for texts in OnGetDispInfo. It has to be set
  // here, because a list control cannot be switched to it after creation.
  cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA;
  return CListView::PreCreateWindow(cs);
}

CString CPointListView::ColumnTitle(int column, int coords)
{
  static const wchar_t* const fixed[] = {L"Select", L"Name", L"Description", L"Layer"};
  if (column >= 0 && column < 4)
    return fixed[column];
  if (column >= 4 && column <= 6) {
    static const wchar_t* const nee[] = {L"Northing", L"Easting", L"Elevation"};
    static const wchar_t* const ene[] = {L"Easting", L"Northing", L"Elevation"};
    static const wchar_t* const xyz[] = {L"X", L"Y", L"Z"};
    // Value 1 puts the easting first, 2 and 3 use X, Y and Z, and all other values put the
    // northing first. Subtracting 4 turns columns 4 to 6 into indexes 0 to 2.
    const wchar_t* const* titles = coords == 1 ? ene : (coords == 2 || coords == 3 ? xyz : nee);
    return titles[column - 4];
  }
  if (column == 7)
    return L"Created";
  if (column >= 8 && column < kColumns) {
    CString title;
    // The attributes are numbered from 1 for the user: column 8 is attribute 1, while the project
    // is asked for code 0.
    title.Format(L"%s %d", velmora::ResourceString(IDS_PD_ATTRIBUTE).GetString(), column - 7);
    return title;
  }
  return CString();
}

// Makes columns and images before the base class runs, because the base call leads to OnUpdate,
// and RebuildPointSortRecords does nothing until m_columnsMade is set.
void CPointListView::OnInitialUpdate()
{
  CListCtrl& list = GetListCtrl();
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  CAppSettings* settings = app ? app->Settings() : nullptr;
  const int coords = Coords();
  // Remembers the order the titles were made for; OnGetDispInfo compares it with the current one
  // and renames the columns when they differ.
  m_shownCoords = coords;
  for (int c = 0; c < kColumns; ++c) {
    int width = kDefaultWidth;
    if (settings) {
      width = settings->pointList.GetColumnWidth(c);
      if (width == 0)
        width = kDefaultWidth;
    } else {
      static const int defaults[kColumns] = {50,  50,  200, 200, 100, 100, 100,
                                             150, 100, 100, 100, 100, 100, 100};
      width = defaults[c];
    }
    list.InsertColumn(c, ColumnTitle(c, coords), c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, width);
  }
  m_columnsMade = true;
  CBitmap rows, checks;
  // A missing bitmap or a failed image list is tolerated: the list then works without those
  // pictures. White is the transparent colour of the row images, pure blue that of the check
  // images.
  if (m_smallImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1) && rows.LoadBitmap(IDB_PL_ROW_IMAGES))
    m_smallImages.Add(&rows, kWhite);
  if (m_stateImages.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1) && checks.LoadBitmap(IDB_PL_CHECK_IMAGES))
    m_stateImages.Add(&checks, RGB(0, 0, 255));
  list.SetImageList(&m_smallImages, LVSIL_SMALL);
  list.SetImageList(&m_stateImages, LVSIL_STATE);
  FillLayerNames(m_layerNames, Project());
  CListView::OnInitialUpdate();
}

void CPointListView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
  if (bActivate)
    if (CQJ3Doc* doc = GetDocument())
      doc->UpdateTarvelloConnection();
  CListView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Ignores the sender and the hints: whatever changed, the row count and the records are made again
// from the project's sorted list. Editing handlers therefore rely on UpdateAllViews with a null
// sender to refresh this view too.
void CPointListView::OnUpdate(CView*, LPARAM, CObject*)
{
  CQJ3File* project = Project();
  CPointList* sorted = project ? project->SortedList() : nullptr;
  GetListCtrl().SetItemCountEx(sorted ? sorted->GetSize() : 0, LVSICF_NOINVALIDATEALL);
  RebuildPointSortRecords();
  // The current row is an index, not a point, so it is pulled back to the last row: row 9 of a
  // list cut to 4 rows becomes 3, and an empty list gives -1, meaning no current row.
  if (m_currentRow >= RowCount())
    m_currentRow = RowCount() - 1;
  // The anchor is dropped rather than moved, since a range selected from another row would not be
  // what the user began.
  if (m_anchorRow >= RowCount())
    m_anchorRow = -1;
  // Needed because the item count was set with the flag that suppresses the control's own repaint.
  Invalidate();
}

// Makes one record for each entry of the project's sorted list and sorts them. The old records go
// first, so with no project the view ends with no rows.
void CPointListView::RebuildPointSortRecords()
{
  if (!m_columnsMade)
    return;
  m_sortRecords.clear();
  CQJ3File* project = Project();
  CPointList* sorted = project ? project->SortedList() : nullptr;
  const int rows = sorted ? sorted->GetSize() : 0;
  m_sortRecords.reserve(static_cast<std::size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    auto record = std::make_unique<PointSortRecord>();
    record->position = i;
    m_sortRecords.push_back(std::move(record));
  }
  CreateHeaderArrows();
  SortPointRows();
}

void CPointListView::CreateHeaderArrows()
{
  if (m_headerArrows)
    return;
  // Set before the images are made, so a failure is not tried again at the next rebuild.
  m_headerArrows = true;
  if (!m_headerImages.Create(9, 5, ILC_COLOR24 | ILC_MASK, 2, 0))
    return;
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  // The order of loading fixes the indexes that SortPointRows uses: 0 for ascending, 1 for
  // descending.
  for (UINT id : {IDB_PL_SORT_ASCENDING, IDB_PL_SORT_DESCENDING}) {
    CBitmap arrow;
    if (arrow.LoadBitmap(id))
      m_headerImages.Add(&arrow, face);
  }
  if (CHeaderCtrl* header = GetListCtrl().GetHeaderCtrl())
    header->SetImageList(&m_headerImages);
}

// Gives the text by which a row is sorted. It takes a position in the project's sorted list, not a
// row, and reads the stored values rather than the displayed ones, so units and rounding do not
// affect the order. A position out of range gives an empty key.
CString CPointListView::PointSortKey(int position, int column) const
{
  CQJ3File* project = Project();
  CPointList* sorted = project ? project->SortedList() : nullptr;
  if (!sorted || position < 0 || position >= sorted->GetSize())
    return CString();
  const std::uint16_t layer = sorted->CallerLayer(position);
  const std::uint32_t point = sorted->CallerPointIndex(position);
  const geo_nee& nez = project->PointNEZ(layer, point);
  // The key must follow the same ordinate that the title of the column names, so in these two
  // orders column 4 sorts by easting.
  const bool eastFirst = Coords() == 1 || Coords() == 2;
  switch (column) {
  case 0:
    return (project->PointFlags(layer, point) & qjfile_PtSelected) ? L"1" : L"0";
  case 1:
    return project->PointName(layer, point);
  case 2:
    return project->PointDescription(layer, point);
  case 3:
    return project->LayerName(layer);
  case 4:
    // The key has six decimals, so coordinates that differ by less than that may compare as equal.
    return Formatted(L"%f", eastFirst ? nez.east : nez.north);
  case 5:
    return Formatted(L"%f", eastFirst ? nez.north : nez.east);
  case 6:
    return Formatted(L"%f", nez.elev);
  case 7: {
    const FILETIME t = project->PointCreationTime(layer, point);
    CString key;
    // Eight digits with leading zeros for each part keep the low part at a fixed place, as
    // CompareTimes needs to read the key as one number.
    key.Format(L"%08X%08X", t.dwHighDateTime, t.dwLowDateTime);
    return key;
  }
  default:
    if (column >= 8 && column < kColumns)
      return project->PointExtendedCode(layer, point, static_cast<std::uint16_t>(column - 8));
    return CString();
  }
}

// Fills in all keys, orders the records and moves the arrow in the header. A negative m_sortColumn
// means descending.
void CPointListView::SortPointRows()
{
  const int column = std::abs(m_sortColumn);
  for (std::size_t i = 0; i < m_sortRecords.size(); ++i) {
    PointSortRecord& r = *m_sortRecords[i];
    // An earlier sort has shuffled the records, so the positions are numbered anew; position and
    // key must belong to the same point before sorting. Keys are built once here, which spares the
    // comparison from reading the project.
    r.position = static_cast<int>(i);
    r.sortColumn = m_sortColumn;
    r.key = PointSortKey(static_cast<int>(i), column);
  }
  if (m_sortRecords.size() >= 2) {
    std::vector<PointSortRecord*> order;
    // The space is reserved beforehand so that adding a released pointer cannot fail and lose the
    // record. From the release until the reset below, the raw pointers are the only owners.
    order.reserve(m_sortRecords.size());
    for (auto& r : m_sortRecords)
      order.push_back(r.release());
    std::qsort(order.data(), order.size(), sizeof(PointSortRecord*), &ComparePointSortRecords);
    for (std::size_t i = 0; i < order.size(); ++i)
      m_sortRecords[i].reset(order[i]);
  }
  // The records can be sorted without a window; only the header arrows need one.
  if (!::IsWindow(m_hWnd))
    return;
  CHeaderCtrl* header = GetListCtrl().GetHeaderCtrl();
  if (!header)
    return;
  for (int c = 0; c < header->GetItemCount(); ++c) {
    HDITEM item{};
    item.mask = HDI_FORMAT;
    header->GetItem(c, &item);
    // Clears the arrow from all columns first, so the previously sorted column loses its own. With
    // m_sortColumn at -4, column 4 gets image 1.
    item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
    item.mask = HDI_FORMAT;
    if (c == m_sortColumn || c == -m_sortColumn) {
      item.mask |= HDI_IMAGE;
      item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
      item.iImage = c == m_sortColumn ? 0 : 1;
    }
    header->SetItem(c, &item);
  }
}

// Turns a row on the screen into a position in the project's sorted list; -1 for a row that does
// not exist. Rows and positions agree only while the sort happens to leave the list's order, so a
// row must never be passed to the project directly.
int CPointListView::PositionOfRow(int row) const
{
  if (row < 0 || row >= RowCount())
    return -1;
  return m_sortRecords[static_cast<std::size_t>(row)]->position;
}

// The reverse of PositionOfRow, by a search through the records. A position of -1 finds nothing,
// because the records are numbered from 0.
int CPointListView::RowOfPoint(int position) const
{
  for (int row = 0; row < RowCount(); ++row)
    if (m_sortRecords[static_cast<std::size_t>(row)]->position == position)
      return row;
  return -1;
}

bool CPointListView::RowSelected(int row) const
{
  CQJ3File* project = Project();
  const int position = PositionOfRow(row);
  if (!project || position < 0)
    return false;
  CPointList* sorted = project->SortedList();
  return (project->PointFlags(sorted->CallerLayer(position), sorted->CallerPointIndex(position)) &
          qjfile_PtSelected) != 0;
}

// Changes only the flag in the project. The caller repaints the row and informs the other views,
// so a range can be set with one repaint at the end.
void CPointListView::SetRowSelected(int row, bool selected)
{
  CQJ3File* project = Project();
  const int position = PositionOfRow(row);
  if (!project || position < 0)
    return;
  CPointList* sorted = project->SortedList();
  const std::uint16_t layer = sorted->CallerLayer(position);
  const std::uint32_t point = sorted->CallerPointIndex(position);
  if (selected)
    project->SelectPoint(layer, point, qjfile_MainSelection);
  else
    project->DeselectPoint(layer, point, qjfile_MainSelection);
}

// The text shown and printed for a cell, in the user's units. The check column has no text, as its
// state is drawn as an image.
CString CPointListView::CellText(int row, int column) const
{
  CQJ3File* project = Project();
  const int position = PositionOfRow(row);
  if (!project || position < 0 || column <= 0 || column >= kColumns)
    return CString();
  CPointList* sorted = project->SortedList();
  const std::uint16_t layer = sorted->CallerLayer(position);
  const std::uint32_t point = sorted->CallerPointIndex(position);
  CQuantityUnits* units = Units();
  CString text;
  switch (column) {
  case 1:
    return project->PointName(layer, point);
  case 2:
    return project->PointDescription(layer, point);
  case 3:
    return project->LayerName(layer);
  case 4:
    // The whole point is passed, so the unit system decides which ordinate comes first.
    units->FormatXOrdinate(project->PointNEZ(layer, point), text, 0, 1);
    return text;
  case 5:
    units->FormatYOrdinate(project->PointNEZ(layer, point), text, 0, 1);
    return text;
  case 6:
    units->FormatZOrdinate(project->PointNEZ(layer, point), text, 0, 1);
    return text;
  case 7:
    return CreationText(project->PointCreationTime(layer, point));
  default:
    break;
  }
  const int attribute = column - 8;
  const CString raw = project->PointExtendedCode(layer, point, static_cast<std::uint16_t>(attribute));
  const CString tag = AttributeTag(project->PointExtendedCodeFormat(layer, point), attribute);
  // An empty attribute stays empty; converting it would show a zero the point does not have.
  if (!TaggedAttribute(tag) || raw.IsEmpty())
    return raw;
  const double value = std::wcstod(raw.GetString(), nullptr);
  wchar_t buffer[64] = {};
  if (tag == L"%06")
    units->FormatVDistance(value, units->HDistPrecision(), buffer, 64);
  else if (tag == L"%07")
    units->FormatBearing(value, buffer, 64, units->HDistPrecision());
  else
    units->FormatDegreesGrade(value, units->GradientPrecision(), buffer, 64);
  return buffer;
}

// Answers the virtual list's request for a cell's image, state and text at paint time, so a
// changed point is shown as soon as its row is repainted.
void CPointListView::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  // The coordinate cells follow the unit system's order at once; their titles follow here, at
  // the repaint after the order changed, so that no column shows one ordinate under another's.
  if (m_columnsMade && Coords() != m_shownCoords) {
    m_shownCoords = Coords();
    for (int c = 4; c <= 6; ++c) {
      CString title = ColumnTitle(c, m_shownCoords);
      LVCOLUMN column{};
      column.mask = LVCF_TEXT;
      column.pszText = const_cast<LPWSTR>(title.GetString());
      GetListCtrl().SetColumn(c, &column);
    }
  }
  LVITEMW& item = info->item;
  if (item.iSubItem == 0) {
    const bool selected = RowSelected(item.iItem);
    // The image index counts from 0, but the state image index counts from 1, with 0 meaning none.
    // An unselected point therefore has image 0 and state 1, a selected one image 1 and state 2.
    if (item.mask & LVIF_IMAGE)
      item.iImage = selected ? 1 : 0;
    if (item.mask & LVIF_STATE) {
      item.state = (item.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(selected ? 2 : 1);
      item.stateMask |= LVIS_STATEIMAGEMASK;
    }
  }
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    const CString text = CellText(item.iItem, item.iSubItem);
    // wcsncpy adds no terminator when it cuts a text, so the last place is written by hand: a
    // buffer of 260 holds at most 259 characters. The test for a size above 0 keeps both indexes
    // from going below zero.
    std::wcsncpy(item.pszText, text.GetString(), static_cast<std::size_t>(item.cchTextMax - 1));
    item.pszText[item.cchTextMax - 1] = L'\0';
  }
  *pResult = 0;
}

void CPointListView::OnClick(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
}

void CPointListView::OnItemChanged(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
}

void CPointListView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  switch (draw->nmcd.dwDrawStage) {
  // These answers ask the control to go on to items and then to cells; without them the subitem
  // stage below, where the colours are set, would not arrive.
  case CDDS_PREPAINT:
  case CDDS_ITEMPREPAINT:
    *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYSUBITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    // Rows other than the current one keep the control's colours. In the current row a current
    // check column leaves all cells white; otherwise the current cell is coloured, the check cell
    // white and the rest silver.
    if (row == m_currentRow) {
      draw->clrText = kBlack;
      const int column = draw->iSubItem;
      if (m_currentColumn == 0)
        draw->clrTextBk = kWhite;
      else if (column == m_currentColumn)
        draw->clrTextBk = column == 7 ? kCurrentTime : kCurrentCell;
      else
        draw->clrTextBk = column == 0 ? kWhite : kSilver;
    }
    *pResult = CDRF_DODEFAULT;
    return;
  }
  default:
    *pResult = CDRF_DODEFAULT;
  }
}

// Accepts any row number, so callers may pass -1 for no previous row.
void CPointListView::RedrawRow(int row)
{
  if (row >= 0 && row < RowCount())
    GetListCtrl().RedrawItems(row, row);
}

void CPointListView::FocusRow(int row)
{
  if (row < 0 || row >= RowCount())
    return;
  // The mask also covers the selected state while the value leaves it out, so the control's own
  // highlight is removed from the row. The row's colours come from OnCustomDraw instead.
  GetListCtrl().SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED | LVIS_SELECTED);
}

void CPointListView::ClearAllSelections()
{
  if (CQJ3File* project = Project())
    project->ClearSelection(qjfile_AllLayers, qjfile_MainSelection);
}

// Makes the clicked cell current. A click on a cell that is already current opens its editor, and
// a click in the check column toggles the point and may extend the selection from the anchor.
void CPointListView::OnLButtonDown(UINT nFlags, CPoint point)
{
  CListView::OnLButtonDown(nFlags, point);
  CListCtrl& list = GetListCtrl();
  LVHITTESTINFO hit{};
  hit.pt = point;
  if (list.SubItemHitTest(&hit) < 0 || hit.iItem < 0 || hit.iItem >= RowCount())
    return;
  const int row = hit.iItem;
  const int column = hit.iSubItem;
  const int previousRow = m_currentRow;
  // Must be worked out before the current cell is overwritten, since it tells a second click from
  // a first.
  const bool wasCurrent = row == m_currentRow && column == m_currentColumn;
  m_currentRow = row;
  m_currentColumn = column;
  bool editorOpened = false;
  if (previousRow >= 0) {
    if (previousRow != row)
      RedrawRow(previousRow);
    if (wasCurrent && column != 0 && column != 7) {
      BeginEdit(row, column, 0);
      editorOpened = true;
    }
  }
  RedrawRow(row);
  FocusRow(row);
  if (column != 0)
    return;
  // From here on the click is in the check column. The stored flag is turned over, and the anchor
  // is used with Shift or set by a plain selecting click.
  const bool selected = !RowSelected(row);
  SetRowSelected(row, selected);
  if (m_shiftDown && m_anchorRow >= 0) {
    // The anchor may lie above or below the clicked row, so the two are put in order: anchor 7 and
    // row 3 give low 3 and high 7. The anchor is used up afterwards, and the next range needs a
    // new one.
    const int low = std::min(m_anchorRow, row), high = std::max(m_anchorRow, row);
    for (int r = low; r < high; ++r)
      SetRowSelected(r, true);
    list.RedrawItems(low, high);
    m_anchorRow = -1;
  } else if (selected) {
    m_anchorRow = row;
  }
  RedrawRow(row);
  if (CQJ3Doc* doc = GetDocument())
    doc->UpdateAllViews(editorOpened ? nullptr : this, 0, nullptr);
}

// Accepts any target and limits it to the existing rows, so key handlers may compute freely: Up
// from row 0 gives -1 and stays on 0. The empty list must return first, as clamp needs an upper
// bound not below the lower one.
void CPointListView::MoveToRow(int row)
{
  if (RowCount() == 0)
    return;
  row = std::clamp(row, 0, RowCount() - 1);
  const int previous = m_currentRow;
  m_currentRow = row;
  // When no cell has been current yet, the first move lands on the name column.
  if (m_currentColumn < 0)
    m_currentColumn = 1;
  GetListCtrl().EnsureVisible(row, FALSE);
  if (previous != row)
    RedrawRow(previous);
  RedrawRow(row);
  FocusRow(row);
}

// Moves the current cell when a key is released. Tab and the side arrows change the column and
// return; the other movement keys set a target row, which MoveToRow limits.
void CPointListView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CListView::OnKeyUp(nChar, nRepCnt, nFlags);
  const int count = std::max(1, static_cast<int>(nRepCnt));
  const int startRow = m_currentRow;

  int target = -2;
  switch (nChar) {
  case VK_TAB:
  case VK_LEFT:
  case VK_RIGHT: {
    if (m_currentRow < 0)
      return;
    const bool back = nChar == VK_LEFT || (nChar == VK_TAB && (::GetKeyState(VK_SHIFT) & 0x8000));
    // The keys run round columns 1 to 7: right from 7 goes to 1 and left from 1 goes to 7. A
    // current column outside that range counts as 1 before the step, so right from the check
    // column goes to 2.
    int column = m_currentColumn < 1 || m_currentColumn > 7 ? 1 : m_currentColumn;
    if (back)
      column = column == 1 ? 7 : column - 1;
    else
      column = column == 7 ? 1 : column + 1;
    m_currentColumn = column;
    RedrawRow(m_currentRow);
    FocusRow(m_currentRow);
    return;
  }
  case VK_HOME:
    target = 0;
    break;
  case VK_END:
    target = RowCount() - 1;
    break;
  case VK_UP:
    target = (m_currentRow < 0 ? 0 : m_currentRow) - count;
    break;
  case VK_DOWN:
    target = m_currentRow < 0 ? 0 : m_currentRow + count;
    break;
  case VK_PRIOR:
  case VK_NEXT: {
    CListCtrl& list = GetListCtrl();
    CRect rowRect;
    const int perPage = list.GetCountPerPage();
    if (RowCount() > 0 && list.GetItemRect(list.GetTopIndex(), &rowRect, LVIR_BOUNDS)) {
      // The control scrolls by pixels in report view, so a page is the row height times the rows
      // that fit: 20 rows of 17 pixels give 340. The current row then becomes the top row after
      // scrolling.
      const int step = rowRect.Height() * perPage;
      list.Scroll(CSize(0, nChar == VK_PRIOR ? -step : step));
    }
    target = list.GetTopIndex();
    break;
  }
  case VK_SHIFT:
    m_shiftDown = 0;
    return;
  // The check column and the creation time have no editor.
  case VK_F2:
    if (m_currentRow >= 0 && m_currentColumn != 0 && m_currentColumn != 7)
      BeginEdit(m_currentRow, m_currentColumn, 0);
    return;
  default:
    return;
  }
  // Whether Shift was held when the key went down: a typed Shift+Down may release Shift first.
  const bool extend = m_moveWithShift;
  m_moveWithShift = false;
  if (RowCount() == 0)
    return;
  MoveToRow(target);
  // A move with Shift held selects the points of the rows it passed, both ends included.
  if (extend && startRow >= 0 && startRow != m_currentRow) {
    const int low = std::min(startRow, m_currentRow), high = std::max(startRow, m_currentRow);
    for (int r = low; r <= high; ++r)
      SetRowSelected(r, true);
    GetListCtrl().RedrawItems(low, high);
    if (CQJ3Doc* doc = GetDocument())
      doc->UpdateAllViews(this, 0, nullptr);
  }
}

// Notes the state of Shift when a key goes down, because the move itself happens at the release.
// m_shiftDown serves the range click, m_moveWithShift the next row move.
void CPointListView::OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult)
{
  const auto* key = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR);
  if (key->wVKey == VK_SHIFT)
    m_shiftDown = 1;
  else
    m_moveWithShift = m_shiftDown || (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  *pResult = 0;
}

void CPointListView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
  CListView::OnChar(nChar, nRepCnt, nFlags);
  // A printable character opens the editor of the current cell with that character in place of the
  // old text; control characters such as Tab or Enter are left out.
  if (m_currentRow < 0 || m_currentColumn <= 0 || m_currentColumn == 7 || !std::iswprint(nChar))
    return;
  BeginEdit(m_currentRow, m_currentColumn, static_cast<wchar_t>(nChar));
}

BOOL CPointListView::PreTranslateMessage(MSG* pMsg)
{
  // Only keys aimed at the list itself are taken; in an open editor, which is a window of its own,
  // Escape and Delete keep their usual meaning.
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    if (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL) {
      ClearAllSelections();
      m_anchorRow = -1;
      if (CQJ3Doc* doc = GetDocument())
        doc->UpdateAllViews(nullptr, 0, nullptr);
      // Returning TRUE ends the message here, so the list control does not handle the key as well.
      // Delete is taken even when no point is selected.
      return TRUE;
    }
    if (pMsg->wParam == VK_DELETE) {
      CWaitCursor wait;
      if (AnyPointSelected())
        DeleteSelected(true);
      return TRUE;
    }
  }
  return CListView::PreTranslateMessage(pMsg);
}

// MFC also calls this to ask whether a command is enabled or which handler it has. The tests for
// the code and for a null pHandlerInfo let an edit end only when the command is really carried
// out.
BOOL CPointListView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // Undo and Redo read another project in under the rows: an editor still open would end on its
  // row afterwards and give its text to whichever point the row then shows. It ends first, as
  // before Delete and Paste, and its text is the last change.
  if (nCode == CN_COMMAND && !pHandlerInfo && (nID == ID_EDIT_UNDO || nID == ID_EDIT_REDO))
    CCellTableView::EndOpenCellEdit(*this);
  return CListView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Opens the editor for a cell: a list for the layer, a text field for the others. A typed
// character of 0 starts from the present value, any other starts with that character alone; the
// layer list ignores it.
void CPointListView::BeginEdit(int row, int column, wchar_t typed)
{
  CQJ3File* project = Project();
  const int position = PositionOfRow(row);
  if (!project || position < 0)
    return;
  CPointList* sorted = project->SortedList();
  const std::uint16_t layer = sorted->CallerLayer(position);
  const std::uint32_t point = sorted->CallerPointIndex(position);
  if (column == 3) {
    // The choices are the layers the project has now: a layer made or renamed since the list
    // opened would be missing, and the list would open on the first layer, where leaving it
    // as it opened would move the point.
    FillLayerNames(m_layerNames, project);
    int selected = 0, i = 0;
    const CString current = project->LayerName(layer);
    for (POSITION pos = m_layerNames.GetHeadPosition(); pos; ++i)
      if (m_layerNames.GetNext(pos) == current)
        selected = i;
    ShowCellList(row, column, selected);
    return;
  }
  if (column <= 0 || column == 7 || column >= kColumns)
    return;
  CString text;
  int validation = inplaceEdit_None;
  CQuantityUnits* units = Units();
  if (typed) {
    text.Format(L"%c", typed);
    // The coordinate fields take numbers only, also when the edit starts with a typed character.
    if (column >= 4 && column <= 6)
      validation = inplaceEdit_Real;
  } else if (column == 1) {
    text = project->PointName(layer, point);
  } else if (column == 2) {
    text = project->PointDescription(layer, point);
  } else if (column >= 4 && column <= 6) {
    const geo_nee& nez = project->PointNEZ(layer, point);
    const bool eastFirst = Coords() == 1 || Coords() == 2;
    // Comparing the two conditions chooses the ordinate. With the easting first, column 4 gives
    // true == true and the easting, column 5 false == true and the northing; with the northing
    // first both turn round.
    const double value = column == 6 ? nez.elev : ((column == 4) == eastFirst ? nez.east : nez.north);
    // The elevation is shown in the vertical unit, the grid coordinates in the horizontal one.
    if (column == 6)
      text.Format(L"%.*f", units->VDistPrecision(), units->MetresToVDistance(value));
    else
      text.Format(L"%.*f", units->HDistPrecision(), units->MetresToHDistance(value));
    validation = inplaceEdit_Real;
  } else {
    const int attribute = column - 8;
    text = project->PointExtendedCode(layer, point, static_cast<std::uint16_t>(attribute));
    const CString tag = AttributeTag(project->PointExtendedCodeFormat(layer, point), attribute);
    if (TaggedAttribute(tag)) {
      validation = inplaceEdit_Real;
      const double value = std::wcstod(text.GetString(), nullptr);
      wchar_t buffer[64] = {};
      // The value is written in the form meant for editing, without relying on the text in the
      // cell, which is formatted for reading.
      if (tag == L"%06")
        units->FormatVDistanceForEdit(value, units->VDistPrecision(), buffer, 64);
      else
        units->FormatAngleForEdit(value, buffer, 64);
      text = buffer;
    }
  }
  if (typed) {
    const int attribute = column - 8;
    // A typed start skipped the branch that reads the attribute's tag, so the numeric check for
    // tagged attributes is set here.
    if (column >= 8 &&
        TaggedAttribute(AttributeTag(project->PointExtendedCodeFormat(layer, point), attribute)))
      validation = inplaceEdit_Real;
  }
  EditCell(column, row, text, validation, typed != 0);
}

// False when the cell has no rectangle for an editor; EditCell and ShowCellList then open nothing
// and return null.
bool CPointListView::CellRect(int row, int column, CRect& rect)
{
  return CCellTableView::CellEditorRect(GetListCtrl(), *this, row, column, rect);
}

CInPlaceEdit* CPointListView::EditCell(int column, int row, const CString& text, int validation, bool typed)
{
  CRect rect;
  if (!CellRect(row, column, rect))
    return nullptr;
  return CCellTableView::CreateCellEdit(GetListCtrl(), *this, row, column, text,
                                        static_cast<inplaceEdit_validation>(validation), typed, rect);
}

CInPlaceComboBox* CPointListView::ShowCellList(int row, int column, int selected)
{
  CRect rect;
  if (!CellRect(row, column, rect))
    return nullptr;
  // The layer list keeps the row's height.
  return CCellTableView::CreateCellList(GetListCtrl(), *this, row, column, &m_layerNames, selected, rect,
                                        rect.Height() - 2);
}

// The result 0 tells the control not to take the text itself; a virtual list keeps none. The
// accepted text goes to the project through ApplyEdit, and the row is painted from there.
void CPointListView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  const auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  CString text;
  if (CCellTableView::AcceptedEditText(*info, RowCount(), text))
    ApplyEdit(info->item.iItem, info->item.iSubItem, text);
}

// Writes an edited cell back to its point. The point is read whole, one field is changed and it is
// stored whole, so the other fields keep their values. A layer edit instead removes the point and
// adds it to the other layer.
void CPointListView::ApplyEdit(int row, int column, const CString& text)
{
  CQJ3File* project = Project();
  CQJ3Doc* doc = GetDocument();
  const int position = PositionOfRow(row);
  if (!project || !doc || position < 0)
    return;
  CPointList* sorted = project->SortedList();
  const std::uint16_t layer = sorted->CallerLayer(position);
  const std::uint32_t point = sorted->CallerPointIndex(position);
  CString name, description;
  CGeoPoint where;
  std::uint32_t flags = 0;
  std::uint64_t created = 0;
  std::uint8_t colour = 0;
  wchar_t format[68] = {};
  std::vector<CString> codes;
  if (!project->GetPoint(layer, point, name, description, where, flags, created, &colour, format, &codes))
    return;
  CQuantityUnits* units = Units();
  int newPosition = position;
  bool layerChanged = false;
  if (column == 3) {
    const std::uint16_t target = project->NamedLayerIndex(text.GetString());
    // A name that matches no layer and the layer the point is already in both end the edit here,
    // with no change and no undo state.
    if (target >= project->NumberOfLayers())
      return;
    if (target == layer)
      return;
    // The copies read above are what survives: once the point is deleted and purged, layer and
    // point no longer name it, so the code below uses the new position only. The deleted flag is
    // masked out so the new point does not start as deleted.
    project->DeletePoint(layer, point);
    project->PurgeDeletedPoints(nullptr);
    project->AddPoint(name, description, where, target, flags & ~qjfile_PtDeleted, created, colour, format,
                      &codes);
    // The added point is taken to be the last of its layer: with 12 points it has index 11, which
    // is then turned into its position in the sorted list. -1 means it cannot be followed.
    const std::uint32_t count = project->NumberOfPoints(target, 1);
    newPosition = count ? project->PointListIndex(target, count - 1) : -1;
    layerChanged = true;
  } else {
    if (column == 1) {
      name = text;
    } else if (column == 2) {
      description = text;
    } else if (column >= 4 && column <= 6) {
      geo_nee nez{};
      where.GetGrid(nez);
      const double value = column == 6 ? CCellTableView::CellVDistance(*units, text)
                                       : CCellTableView::CellDistance(*units, text);
      const bool eastFirst = Coords() == 1 || Coords() == 2;
      if (column == 6)
        nez.elev = value;
      else if ((column == 4) == eastFirst)
        nez.east = value;
      else
        nez.north = value;
      where.SetGrid(nez);
    } else if (column >= 8 && column < kColumns) {
      const std::size_t attribute = static_cast<std::size_t>(column - 8);
      // A point may hold fewer codes than the list has attribute columns: editing the fifth
      // attribute of a point with two codes makes the list five long, with empty ones between.
      if (codes.size() <= attribute)
        codes.resize(attribute + 1);
      const CString tag = AttributeTag(CString(format), static_cast<int>(attribute));
      if (TaggedAttribute(tag)) {
        const double value =
            tag == L"%06" ? units->ParseVDistance(text.GetString()) : units->ParseBearing(text.GetString());
        // Stored with 12 decimals whatever the display precision, so reading the text back loses
        // little.
        codes[attribute].Format(L"%0.*f", 12, value);
      } else {
        codes[attribute] = text;
      }
    } else {
      return;
    }
    project->SetPoint(layer, point, name, description, where, flags, created, colour, format, &codes);
  }
  // A point in another place, elevation or layer has the cut of where it now is.
  if (layerChanged || (column >= 4 && column <= 6))
    project->RecalcPointSurfaceCuts(nullptr);
  // Such an edit can change where the row belongs, so the records are rebuilt and the point is
  // looked up again to stay current and visible. Other edits leave the order of the rows alone and
  // repaint one row.
  if (layerChanged || column == std::abs(m_sortColumn)) {
    RebuildPointSortRecords();
    GetListCtrl().SetItemCountEx(RowCount(), LVSICF_NOINVALIDATEALL);
    Invalidate();
    const int moved = RowOfPoint(newPosition);
    m_currentRow = moved;
    if (moved >= 0) {
      GetListCtrl().EnsureVisible(moved, FALSE);
      FocusRow(moved);
    }
  } else {
    RedrawRow(row);
  }
  // This view has refreshed itself above, so it is left out as the sender. The undo state comes
  // last because it must hold the finished change.
  doc->UpdateAllViews(this, 0, nullptr);
  doc->PushUndoState(IDS_PV_UNDO_EDIT_POINT, IDS_PV_REDO_EDIT_POINT);
}

void CPointListView::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  // An open editor belongs to a row number; after sorting, that row may show another point, so its
  // text is stored first.
  CCellTableView::EndOpenCellEdit(*this);
  if (RowCount() == 0)
    return;
  const auto* info = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
  const int column = info->iSubItem;
  // The position identifies the point across the sort, while the row number does not, so the
  // current cell stays with its point.
  const int noted = m_currentRow >= 0 ? PositionOfRow(m_currentRow) : -1;
  // Clicking column 4 gives 4, again -4, and a third time 4, because 4 no longer equals the stored
  // -4.
  m_sortColumn = column == m_sortColumn ? -column : column;
  SortPointRows();
  if (noted >= 0)
    m_currentRow = RowOfPoint(noted);
  Invalidate();
}

void CPointListView::OnDestroy()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  // The widths are saved while the window still exists. Without the test for made columns, a view
  // destroyed early would overwrite the stored widths with those of columns that do not exist.
  if (CAppSettings* settings = app ? app->Settings() : nullptr; settings && m_columnsMade)
    for (int c = 0; c < kColumns; ++c)
      settings->pointList.GetColumnWidth(c) = GetListCtrl().GetColumnWidth(c);
  m_sortRecords.clear();
  CListView::OnDestroy();
}

bool CPointListView::AnyPointSelected() const
{
  CQJ3File* project = Project();
  return project && project->TotalNumberSelectedPoints() > 0;
}

// Deletes the selected points for the key and the commands. Ending the edit comes first, since
// deletion shifts the rows, and it is stored as a change of its own before this one.
void CPointListView::DeleteSelected(bool resetAnchor)
{
  CCellTableView::EndOpenCellEdit(*this);
  CQJ3File* project = Project();
  CQJ3Doc* doc = GetDocument();
  if (!project || !doc || !AnyPointSelected())
    return;
  project->DeleteSelectedPoints(qjfile_MainSelection);
  // Deleting marks the points and purging removes them; both come before the views are updated, so
  // that the rebuilt records do not include them.
  project->PurgeDeletedPoints(nullptr);
  if (resetAnchor)
    m_anchorRow = -1;
  doc->UpdateAllViews(nullptr, 0, nullptr);
  doc->PushUndoState(IDS_UNDO_DELETE_ENTITIES, IDS_REDO_DELETE_ENTITIES);
}

void CPointListView::OnEditCut()
{
  DeleteSelected(true);
}

void CPointListView::OnDeletePoints()
{
  DeleteSelected(false);
}

// Replaces the clipboard project's content with the selected points. Without a selection it
// returns before the reset, so the earlier content is kept.
void CPointListView::OnEditCopy()
{
  CQJ3File* project = Project();
  CQJ3File* clipboard = Clipboard();
  if (!project || !clipboard || !AnyPointSelected())
    return;
  CProgressBar bar(velmora::ResourceString(IDS_PV_COPYING_TO_CLIPBOARD), 50, 100);
  clipboard->Reset();
  // Under this project's name, as the plan view's copy: its paste refuses the same project's content.
  clipboard->SetName(project->Name());
  clipboard->CopySelectedPoints(*project, &bar);
}

// Adds the clipboard's points to the project. The views are updated after the cuts are calculated,
// so they show finished points, and the undo state follows as the last step.
void CPointListView::OnEditPaste()
{
  CCellTableView::EndOpenCellEdit(*this);
  CQJ3File* project = Project();
  CQJ3File* clipboard = Clipboard();
  CQJ3Doc* doc = GetDocument();
  if (!project || !clipboard || !doc || clipboard->NumberOfPoints(qjfile_AllLayers, 0) == 0)
    return;
  CWaitCursor wait;
  // CopySelectedPoints takes selected points only, so all visible points of the clipboard project
  // are selected first.
  clipboard->SelectAllVisiblePoints(nullptr);
  {
    // The block ends the progress bar before the cuts are calculated and the views redrawn.
    CProgressBar bar(velmora::ResourceString(IDS_PV_ADDING_POINTS), 50, 100);
    project->CopySelectedPoints(*clipboard, &bar);
  }
  // The pasted points come without cuts; they take theirs from where they now are.
  project->RecalcPointSurfaceCuts(nullptr);
  doc->UpdateAllViews(nullptr, 1, nullptr);
  doc->PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
}

void CPointListView::OnSelectAll()
{
  CQJ3File* project = Project();
  CQJ3Doc* doc = GetDocument();
  if (!project || !doc)
    return;
  CProgressBar bar(velmora::ResourceString(IDS_PV_BUILDING_SELECTION), 50, 100);
  // Selecting changes flags only and pushes no undo state; the null sender makes this view repaint
  // its check marks as well.
  project->SelectAllVisiblePoints(&bar);
  doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CPointListView::OnClearSelection()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc)
    return;
  ClearAllSelections();
  doc->UpdateAllViews(nullptr, 0, nullptr);
}

void CPointListView::OnUpdateSelected(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(AnyPointSelected());
}

// Uses the same test as OnEditPaste, so the command is enabled when there are points to paste.
void CPointListView::OnUpdatePaste(CCmdUI* pCmdUI)
{
  const CQJ3File* clipboard = Clipboard();
  pCmdUI->Enable(clipboard && clipboard->NumberOfPoints(qjfile_AllLayers, 0) > 0);
}

void CPointListView::OnUpdateAlways(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(TRUE);
}

// ----- Printing --------------------------------------------------------------------------------------

void CPointListView::OnDraw(CDC*)
{
  // A printing DC gets its pages from OnPrint; the screen is the control's own painting.
}

BOOL CPointListView::OnPreparePrinting(CPrintInfo* pInfo)
{
  return DoPreparePrinting(pInfo);
}

namespace {

// The measures of a page that the header, the rows and the page count share, so that all three use
// the same layout.
struct PrintMetrics {
  int columnWidth = 0;
  int right = 0;
  int rowHeight = 1;
  int mapHeight = 0;
};

int MapFontSize()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  const CAppSettings* settings = app ? app->Settings() : nullptr;
  // The size is 8 without settings. Page count, table and title block all take it from here, as a
  // different size would change the rows per page.
  return settings ? settings->mapFontSize : 8;
}

// The table's measures on the DC with the print font selected, in low-metric units.
PrintMetrics MeasurePrint(CDC* pDC)
{
  PrintMetrics m;
  // HORZSIZE is in millimetres and the table in tenths of them, with a margin of 100 on each side.
  // A width of 210 gives a right edge of 2000 and six columns of 1900 / 6 = 316, which end at
  // 1996.
  const int width = pDC->GetDeviceCaps(HORZSIZE);
  m.right = 10 * width - 100;
  m.columnWidth = (10 * width - 200) / 6;
  m.rowHeight = velmora::views::PrintRowHeight(*pDC);
  m.mapHeight = velmora::views::PrintMapHeight(*pDC, 100);
  return m;
}

} // namespace

// Counts the pages once a printer DC exists, as the row height depends on it. It measures with the
// same font as OnPrint, so that both find the same number of rows for a page.
void CPointListView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  const PrintMetrics m = velmora::views::MeasureInPrintFont(*pDC, MapFontSize(), L"MS Sans Serif",
                                                            [](CDC& dc) { return MeasurePrint(&dc); });
  const int pages =
      velmora::views::PrintPageCount(RowCount(), velmora::views::PrintRowsPerPage(m.mapHeight, m.rowHeight));
  // The last page is only ever lowered, so a smaller limit already set stays.
  if (pInfo && static_cast<int>(pInfo->GetMaxPage()) > pages)
    pInfo->SetMaxPage(static_cast<UINT>(pages));
}

void CPointListView::PrintPointListHeader(CDC* pDC, int columnWidth, int right, int rowHeight)
{
  std::vector<velmora::views::PrintedCell> cells;
  // Name, description, layer and the three coordinates are printed; the check column, the creation
  // time and the attributes are not.
  for (int column = 1; column <= 6; ++column)
    cells.push_back({columnWidth, ColumnTitle(column, Coords()), DT_CENTER});
  velmora::views::PrintTableRow(*pDC, 100, -100, rowHeight, cells, right);
}

void CPointListView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  CFont font;
  CFont* old = velmora::views::BeginPrintedTablePage(*pDC, font, MapFontSize(), L"MS Sans Serif");
  m_printPage = static_cast<int>(pInfo->m_nCurPage);
  const PrintMetrics m = MeasurePrint(pDC);
  PrintPointListHeader(pDC, m.columnWidth, m.right, m.rowHeight);
  const int perPage = velmora::views::PrintRowsPerPage(m.mapHeight, m.rowHeight);
  // Pages count from 1: with 40 rows a page, page 3 starts at row 80. Rows follow the order on the
  // screen, as CellText goes through the sort records.
  const int first = (m_printPage - 1) * perPage;
  for (int k = 0; k < perPage && first + k < RowCount(); ++k) {
    std::vector<velmora::views::PrintedCell> cells;
    for (int column = 1; column <= 6; ++column)
      cells.push_back({m.columnWidth, CellText(first + k, column), DT_CENTER});
    // Heights run downward as negative values. The header takes the first place at -100, hence k +
    // 1: with a row height of 50, row 0 is printed at -150.
    velmora::views::PrintTableRow(*pDC, 100, -100 - (k + 1) * m.rowHeight, m.rowHeight, cells, m.right);
  }
  CPrintTitleBlock block(pDC);
  block.SetMargins(100);
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  const CAppSettings* settings = app ? app->Settings() : nullptr;
  CQJ3Doc* doc = GetDocument();
  const CString path = doc ? doc->GetPathName() : CString();
  const CString title = doc ? doc->GetTitle() : CString();
  // Without settings the company is an empty text and the comment is left unset, while the page
  // numbers and the document's path and title are still printed.
  block.SetStrings(settings ? settings->printTitleCompany.GetString() : L"",
                   velmora::ResourceString(IDS_PL_REF_ALIGNMENT), path, title);
  if (settings)
    block.SetCommentString(settings->printTitleComment);
  block.SetCurrentPageNum(static_cast<unsigned short>(m_printPage), 1);
  block.SetMaxPageNum(static_cast<unsigned short>(pInfo->GetMaxPage()));
  block.SetFontSize(static_cast<unsigned short>(MapFontSize()));
  block.PrintTitleBlock(0);
  // The old font goes back first, because GDI does not allow a font to be deleted while it is
  // selected into a DC.
  pDC->SelectObject(old);
  font.DeleteObject();
  // The base class calls OnDraw, which is empty here, so nothing is drawn over the finished page.
  CListView::OnPrint(pDC, pInfo);
}
