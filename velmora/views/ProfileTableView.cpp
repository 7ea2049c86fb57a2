/*
 * Shows the vertical elements of the project's current alignment in a virtual list whose cell text
 * is computed on demand, above a drawing of the same profile. The frame owns the splitter and
 * hands each pane its own commands. The table keeps no copy of the profile: it asks the road again
 * for each row and caches just the one element being edited. A successful change follows one path,
 * from the road's vertical operations through UpdateAllViews, which refreshes the list's row
 * count, to an undo step. Printing and text export reuse the cell text shown on screen.
 */
#include "velmora/views/ProfileTableView.h"

#include "pemrin/PrintTitleBlock.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/AlignmentTableResource.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PlanViewLifecycleResource.h"
#include "velmora/resources/PlanViewResource.h"
#include "velmora/resources/ProfileTableResource.h"
#include "velmora/resources/ProfileViewResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/views/PrintedTablePages.h"
#include "velmora/views/RoadProfileView.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <vector>

namespace {

// Marks a value that is not set. It is recognised by exact comparison, so it must be passed around
// as it is, without arithmetic or unit conversion.
constexpr double kPtUnset = 2e-308;
constexpr double kPtInfiniteRadius = 2e100;
constexpr int kPtDefaultWidth = 100;
// The length a vertical point takes when it becomes a curve.
constexpr double kPtNewCurveLength = 0.001;
// The hint of a change to the current alignment: the other views (the profile along the plan's
// line among them) take it again, as after an imported profile.
constexpr LPARAM kAlignmentChanged = 0x8000;

// Null when the running application object is not a CMyVelmoraApp; the callers here test for that
// and fall back to defaults.
CAppSettings* ProfileTableSettings()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  return app ? app->Settings() : nullptr;
}

int ProfileTableMapFontSize()
{
  const CAppSettings* settings = ProfileTableSettings();
  return settings ? settings->mapFontSize : 8;
}

bool IsVerticalCurveType(int type)
{
  return type == georoad_VertSymParabola || type == georoad_VertCircular;
}

// The drawing pane's commands, wherever the focus is.
bool IsProfileDrawingCommand(UINT id)
{
  switch (id) {
  case ID_ZOOM_EXTENTS:
  case ID_MENU_ZOOM_IN:
  case ID_ZOOM_IN:
  case ID_MENU_ZOOM_OUT:
  case ID_ZOOM_OUT:
  case ID_MENU_SCALE_BAR:
  case ID_PAN:
  case ID_SELECT:
    return true;
  default:
    return false;
  }
}

// The table pane's commands: the menu's and the shared table tool bar's.
bool IsProfileTableCommand(UINT id)
{
  // The ID_PT_ and ID_TABLE_ identifiers for adding, inserting and deleting lead to the same
  // handlers. A new table command has to be listed here as well as in the view's message map, or
  // it reaches the table just when the normal command route does.
  switch (id) {
  case ID_PT_ADD_ELEMENT:
  case ID_PT_INSERT_ELEMENT:
  case ID_PT_DELETE_RECORD:
  case ID_PT_SAVE_TEXT:
  case ID_TABLE_ADD:
  case ID_TABLE_INSERT:
  case ID_TABLE_DELETE:
    return true;
  default:
    return false;
  }
}

} // namespace

// ----- The frame ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CProfileTableFrame, CMDIChildWndEx)
BEGIN_MESSAGE_MAP(CProfileTableFrame, CMDIChildWndEx)
ON_COMMAND(ID_PT_PRINT_TABLE, &CProfileTableFrame::OnPrintTable)
ON_COMMAND(ID_PT_PREVIEW_TABLE, &CProfileTableFrame::OnPreviewTable)
ON_COMMAND(ID_PT_PRINT_PROFILE, &CProfileTableFrame::OnPrintProfile)
ON_COMMAND(ID_PT_PREVIEW_PROFILE, &CProfileTableFrame::OnPreviewProfile)
END_MESSAGE_MAP()

BOOL CProfileTableFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
  if (!m_splitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
    return FALSE;
  CRect client;
  GetClientRect(&client);
  // Both panes ask for half the client height. With a height of 601 that is 300 each, and the
  // splitter gives what is left over to the last row.
  const CSize half(client.Width(), client.Height() / 2);
  if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CProfileTableView), half, pContext) ||
      !m_splitter.CreateView(1, 0, RUNTIME_CLASS(CProfileView), half, pContext))
    return FALSE;
  // Set only once both panes exist. Until then Table() and Drawing() return null instead of asking
  // the splitter for a pane it does not have, so a command that arrives early simply takes the
  // frame's route.
  m_splitterMade = true;
  // The template's initial update of the frame and the document's update follow the creation.
  return TRUE;
}

CProfileTableView* CProfileTableFrame::Table() const
{
  return m_splitterMade ? dynamic_cast<CProfileTableView*>(m_splitter.GetPane(0, 0)) : nullptr;
}

CProfileView* CProfileTableFrame::Drawing() const
{
  return m_splitterMade ? dynamic_cast<CProfileView*>(m_splitter.GetPane(1, 0)) : nullptr;
}

BOOL CProfileTableFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  // Each pane's commands reach it whichever pane is active; the rest take the frame's route.
  if (nCode == static_cast<int>(CN_COMMAND) || nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
    CView* pane = nullptr;
    if (IsProfileDrawingCommand(nID))
      pane = Drawing();
    else if (IsProfileTableCommand(nID))
      pane = Table();
    // A pane that does not handle the command returns false, and the command then goes on along
    // the frame's normal route instead of being lost.
    if (pane && pane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
      return TRUE;
  }
  return CMDIChildWndEx::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CProfileTableFrame::OnPrintTable()
{
  // The command is sent straight to the table's window, where the message map leads ID_FILE_PRINT
  // to the view's printing. The table is therefore printed even while the drawing is the active
  // pane.
  if (CProfileTableView* table = Table())
    table->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CProfileTableFrame::OnPreviewTable()
{
  if (CProfileTableView* table = Table()) {
    // Unlike printing, preview takes over the frame and gives activation back to the view that was
    // active before it, so the table is made active first.
    SetActiveView(table);
    table->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  }
}

void CProfileTableFrame::OnPrintProfile()
{
  if (CProfileView* drawing = Drawing())
    drawing->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
}

void CProfileTableFrame::OnPreviewProfile()
{
  if (CProfileView* drawing = Drawing()) {
    SetActiveView(drawing);
    drawing->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  }
}

// ----- The table: columns, cells and the cached element ------------------------------------------------

IMPLEMENT_DYNCREATE(CProfileTableView, CCellTableView)
BEGIN_MESSAGE_MAP(CProfileTableView, CCellTableView)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, &CProfileTableView::OnGetDispInfo)
ON_NOTIFY_REFLECT(NM_KILLFOCUS, &CProfileTableView::OnKillFocusNotify)
ON_WM_DESTROY()
ON_COMMAND(ID_PT_ADD_ELEMENT, &CProfileTableView::OnAddElement)
ON_COMMAND(ID_TABLE_ADD, &CProfileTableView::OnAddElement)
ON_COMMAND(ID_PT_INSERT_ELEMENT, &CProfileTableView::OnInsertElement)
ON_COMMAND(ID_TABLE_INSERT, &CProfileTableView::OnInsertElement)
ON_COMMAND(ID_PT_DELETE_RECORD, &CProfileTableView::OnDeleteRecord)
ON_COMMAND(ID_TABLE_DELETE, &CProfileTableView::OnDeleteRecord)
ON_COMMAND(ID_PT_SAVE_TEXT, &CProfileTableView::OnSaveAsText)
ON_UPDATE_COMMAND_UI(ID_PT_ADD_ELEMENT, &CProfileTableView::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_TABLE_ADD, &CProfileTableView::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_PT_SAVE_TEXT, &CProfileTableView::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_PT_INSERT_ELEMENT, &CProfileTableView::OnUpdateNeedsElements)
ON_UPDATE_COMMAND_UI(ID_TABLE_INSERT, &CProfileTableView::OnUpdateNeedsElements)
ON_UPDATE_COMMAND_UI(ID_PT_DELETE_RECORD, &CProfileTableView::OnUpdateNeedsElements)
ON_UPDATE_COMMAND_UI(ID_TABLE_DELETE, &CProfileTableView::OnUpdateNeedsElements)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

CProfileTableView::CProfileTableView()
{
  // The array has no initializer of its own; filling it makes CachedElement() read as empty before
  // the first edit, in step with m_cachedRow being -1.
  m_cachedElement.fill(kPtUnset);
}

CProfileTableView::~CProfileTableView() = default;

// Looked up afresh on each call and null without a document, a project or a current alignment.
// Because the pointer is not kept, the table follows a change of the current alignment without
// being told.
CGeoRoad* CProfileTableView::Road() const
{
  CQJ3Doc* doc = GetDocument();
  return doc && doc->Project() ? doc->Project()->CurrentAlignment() : nullptr;
}

// Falls back to the shared instance when the document has no units of its own, so callers
// dereference the result without a test.
CQuantityUnits* CProfileTableView::Units() const
{
  CQJ3Doc* doc = GetDocument();
  CQuantityUnits* units = doc ? doc->Units() : nullptr;
  return units ? units : CQuantityUnits::Instance();
}

CString CProfileTableView::ColumnTitle(int column)
{
  // The position of a title is the column number used by CellText, CellEditable, the edit code and
  // the print list, so reordering the titles means changing all of these together.
  static const wchar_t* const titles[kColumns] = {L"Element",          L"Sta @ PVI",   L"Elev @ PVI", L"Curve Length",
                                                  L"Radius / K-value", L"Grade @ PVT", L"Grade @ PVC"};
  return column >= 0 && column < kColumns ? CString(titles[column]) : CString();
}

void CProfileTableView::OnInitialUpdate()
{
  CCellTableView::OnInitialUpdate();
  // The columns and type names are made once per view; a repeated initial update would otherwise
  // insert a second set of columns.
  if (!m_columnsMade) {
    // The order of the three names is the numbering of the types: CellText finds a name by using
    // the type as an index, and ElementTypeFromName counts positions to get back to the type. With
    // another order the table would show and write the wrong types.
    m_elementTypeNames.RemoveAll();
    for (UINT id : {IDS_PT_VERTICAL_POINT, IDS_PT_SYM_PARABOLA, IDS_PT_CIRCULAR_CURVE})
      m_elementTypeNames.AddTail(velmora::ResourceString(id));
    CListCtrl& list = GetListCtrl();
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    CAppSettings* settings = ProfileTableSettings();
    for (int c = 0; c < kColumns; ++c) {
      int width = settings ? settings->profileTable.GetColumnWidth(c) : kPtDefaultWidth;
      // A stored width of zero or less would make a column that cannot be seen. A column the user
      // drags shut is saved as 0 and so comes back 100 wide in the next window.
      if (width <= 0)
        width = kPtDefaultWidth;
      list.InsertColumn(c, ColumnTitle(c), c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, width);
    }
    m_columnsMade = true;
  }
  CGeoRoad* road = Road();
  if (road && road->NumberVerticalElements() > 0)
    m_currentRow = 0;
  CCellTableView::OnInitialUpdate();
}

void CProfileTableView::OnUpdate(CView*, LPARAM, CObject*)
{
  // The current cell stays where it is: only Delete moves it, and an undo that takes rows away
  // under it, after which it stays on the last row there is.
  const int rows = RowCount();
  // The list holds no text, just a row count, and asks OnGetDispInfo for what it paints. The flag
  // keeps this call from repainting everything by itself, since the Invalidate below does it: a
  // change can alter values in a row while the count stays the same.
  GetListCtrl().SetItemCountEx(rows, LVSICF_NOINVALIDATEALL);
  // With five rows and row 4 current, an undo that leaves three rows moves the current row to 2.
  // With no rows left it becomes -1, which the commands treat as no current row.
  if (m_currentRow >= rows)
    m_currentRow = rows - 1;
  Invalidate();
}

int CProfileTableView::RowCount() const
{
  CGeoRoad* road = Road();
  return road ? road->NumberVerticalElements() : 0;
}

// Type, station, elevation and curve length can be edited; the radius and the two grades, columns
// 4 to 6, are results and stay locked. A vertical point has no curve, so its length is locked too
// until its type is changed.
bool CProfileTableView::CellEditable(int row, int column) const
{
  CGeoRoad* road = Road();
  if (!road || row < 0 || row >= road->NumberVerticalElements() || column < 0 || column > 3)
    return false;
  return column != 3 || road->NthVerticalType(static_cast<unsigned>(row)) != georoad_VertPoint;
}

int CProfileTableView::ElementTypeFromName(const CString& name) const
{
  // The count goes up after the body, so at a match it is the position of the name just read. The
  // comparison is exact, including upper and lower case.
  int type = 0;
  for (POSITION pos = m_elementTypeNames.GetHeadPosition(); pos; ++type)
    if (m_elementTypeNames.GetNext(pos) == name)
      return type;
  return -1;
}

double CProfileTableView::DisplayedRadius(double radius, const CQuantityUnits& units)
{
  // The two marker values leave before the conversion, because rounding would turn them into
  // ordinary numbers.
  if (radius == kPtUnset || radius == kPtInfiniteRadius)
    return radius;
  // When the display unit is the metre, 1250 becomes 12.5, rounds to 13 and comes back as 1300,
  // while a radius below 50 comes out as 0. Rounding happens in display units so that the figure
  // the user reads is the round one.
  const double display = units.MetresToHDistance(radius);
  return units.HDistanceToMetres(std::round(display / 100) * 100);
}

CString CProfileTableView::CellText(int row, int column) const
{
  CGeoRoad* road = Road();
  // A row past the end gives empty text rather than a call into the road, which matters when the
  // list asks for a row that has just been taken away.
  if (!road || row < 0 || row >= road->NumberVerticalElements())
    return CString();
  const int type = road->NthVerticalType(static_cast<unsigned>(row));
  // Each output starts as unset, so a value that the road does not fill in for this type of
  // element stays recognisable.
  double station = kPtUnset, elevation = kPtUnset, startElevation = kPtUnset, gradeIn = kPtUnset, gradeOut = kPtUnset;
  double startStation = kPtUnset, endStation = kPtUnset, length = kPtUnset;
  road->GetNthVertical(static_cast<unsigned>(row), type, station, elevation, startElevation, gradeIn, gradeOut,
                       startStation, endStation, length);
  const CQuantityUnits& units = *Units();
  const int decimals = units.HDistPrecision();
  wchar_t buffer[128] = {};
  switch (column) {
  case 0: {
    POSITION pos = type >= 0 && type <= 2 ? m_elementTypeNames.FindIndex(type) : nullptr;
    return pos ? m_elementTypeNames.GetAt(pos) : CString();
  }
  case 1:
    return units.FormatStationing(station, decimals, buffer, 128);
  case 2:
    return units.FormatHDistance(elevation, decimals, buffer, 128);
  case 3:
    return units.FormatHDistance(length, decimals, buffer, 128);
  case 4: {
    // The radius is not stored with the element; it is worked out from the type, both grades and
    // the curve length at each request. It therefore changes when a neighbouring edit changes the
    // grades.
    const double radius = CGeoRoad::VerticalCurveRadius(type, gradeIn, gradeOut, length);
    return units.FormatHDistance(DisplayedRadius(radius, units), decimals, buffer, 128);
  }
  case 5:
    return units.FormatGrade(gradeIn, 3, buffer, 128);
  case 6:
    return units.FormatGrade(gradeOut, 3, buffer, 128);
  default:
    return CString();
  }
}

void CProfileTableView::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  LVITEMW& item = info->item;
  // The list supplies the buffer and its size. wcsncpy writes no terminator when the text fills
  // the space it is given, so the last character is set separately: with room for 5, \"12345\" is
  // shown as \"1234\".
  if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
    const CString text = CellText(item.iItem, item.iSubItem);
    std::wcsncpy(item.pszText, text.GetString(), static_cast<std::size_t>(item.cchTextMax - 1));
    item.pszText[item.cchTextMax - 1] = L'\0';
  }
  *pResult = 0;
}

void CProfileTableView::OnKillFocusNotify(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
}

bool CProfileTableView::LoadCachedElement(int n)
{
  CGeoRoad* road = Road();
  // A failed load also empties the cache, so values of an earlier element cannot be mistaken for
  // those of the row that was asked for.
  if (!road || n < 0 || n >= road->NumberVerticalElements()) {
    ResetCachedElement();
    return false;
  }
  const unsigned index = static_cast<unsigned>(n);
  double station = kPtUnset, elevation = kPtUnset, startElevation = kPtUnset, gradeIn = kPtUnset, gradeOut = kPtUnset;
  double startStation = kPtUnset, endStation = kPtUnset, length = kPtUnset;
  road->GetNthVertical(index, road->NthVerticalType(index), station, elevation, startElevation, gradeIn, gradeOut,
                       startStation, endStation, length);
  // Lengths and heights are held in metres, as the road gives them. The positions are fixed: the
  // edit code reads station, elevation and length from 0, 1 and 2.
  m_cachedElement = {station, elevation, length, length, gradeIn, gradeOut};
  m_cachedRow = n;
  return true;
}

void CProfileTableView::ResetCachedElement()
{
  // Values and row number are cleared together; the -1 is what makes ApplyCellEdit read the row
  // again when no edit has loaded it.
  m_cachedElement.fill(kPtUnset);
  m_cachedRow = -1;
}

void CProfileTableView::OnDestroy()
{
  // The widths are read while the list window still exists. If the columns were never made there
  // is nothing to read, and saving would overwrite the user's stored widths.
  if (CAppSettings* settings = ProfileTableSettings(); settings && m_columnsMade)
    for (int c = 0; c < kColumns; ++c)
      settings->profileTable.GetColumnWidth(c) = GetListCtrl().GetColumnWidth(c);
  CCellTableView::OnDestroy();
}

// ----- Editing ---------------------------------------------------------------------------------------

bool CProfileTableView::LoadEditRow(int row)
{
  // Takes a snapshot of the element when an edit begins; InitialEditText and ApplyCellEdit work
  // from it.
  return LoadCachedElement(row);
}

bool CProfileTableView::CellChoices(int row, int column, CStringList& choices, int& selected)
{
  CGeoRoad* road = Road();
  // Just the type column offers a list. The current type is preselected by its number, and a type
  // outside 0 to 2 selects the first entry.
  if (column != 0 || !road || row < 0 || row >= road->NumberVerticalElements())
    return false;
  choices.RemoveAll();
  for (POSITION pos = m_elementTypeNames.GetHeadPosition(); pos;)
    choices.AddTail(m_elementTypeNames.GetNext(pos));
  const int type = road->NthVerticalType(static_cast<unsigned>(row));
  selected = type >= 0 && type <= 2 ? type : 0;
  return true;
}

CString CProfileTableView::InitialEditText(int, int column)
{
  // Columns 1, 2 and 3 map to cache positions 0, 1 and 2. The row is not used, because the cache
  // must already hold it from LoadEditRow. The station is offered as a plain number in display
  // units, not in the stationing format the cell shows.
  const int value = column == 1 ? 0 : (column == 2 ? 1 : 2);
  const CQuantityUnits& units = *Units();
  CString text;
  text.Format(L"%.*f", units.HDistPrecision(), units.MetresToHDistance(m_cachedElement[static_cast<size_t>(value)]));
  return text;
}

inplaceEdit_validation CProfileTableView::CellValidation(int, int column) const
{
  // A curve length has to be positive, while stations and elevations may be negative.
  return column == 3 ? inplaceEdit_PositiveReal : inplaceEdit_Real;
}

int CProfileTableView::WriteElement(int n, int type, double station, double elevation, double length)
{
  CGeoRoad* road = Road();
  if (!road)
    return 1;
  // The error starts at 0 so that a refusal without a code can be told from one with a code; the
  // last line turns the former into 1, because 0 means success to the callers.
  georoad_Error error = static_cast<georoad_Error>(0);
  if (road->SetNthVertical(static_cast<unsigned>(n), type, station, elevation, length, &error))
    return 0;
  return error != 0 ? static_cast<int>(error) : 1;
}

// A station has to stay strictly between its neighbours' PVI stations: between 100 and 200, 150
// passes and 100 is refused. The first and last rows have one neighbour to respect, a single
// element none. Just the PVI stations are compared here; whatever else the road requires is
// checked when WriteElement runs. The first row can also move the whole profile, if the user
// agrees.
void CProfileTableView::ApplyStationEdit(int row, int& error, int type, double station)
{
  CGeoRoad* road = Road();
  if (!road)
    return;
  const int count = road->NumberVerticalElements();
  // These are copied out of the cache because moving the whole profile loads other elements into
  // it.
  const double old = m_cachedElement[0];
  const double elevation = m_cachedElement[1];
  const double length = m_cachedElement[2];
  if (count > 1) {
    if (row == 0) {
      // An unchanged first station ends here with no error, before the user is asked about the
      // further elements.
      if (station == old)
        return;
      const int answer = AfxMessageBox(velmora::ResourceString(IDS_PT_APPLY_TO_FURTHER), MB_YESNO | MB_ICONQUESTION);
      if (answer == IDYES) {
        // The whole profile moves by the difference, each element with its own type, elevation
        // and length, in the order that never lets one element overrun its unmoved neighbour.
        const double delta = station - old;
        for (int k = 0; k < count; ++k) {
          // With stations 0, 100 and 200 and a move of +150, the writes go 200 to 350, 100 to 250,
          // then 0 to 150. Starting at the front would put the first element at 150, beyond the
          // second one still at 100. A move backwards runs from the first element to the last for
          // the same reason.
          const int n = delta > 0 ? count - 1 - k : k;
          if (!LoadCachedElement(n))
            break;
          error = WriteElement(n, road->NthVerticalType(static_cast<unsigned>(n)), m_cachedElement[0] + delta,
                               m_cachedElement[1], m_cachedElement[2]);
          if (error != 0)
            break;
        }
        return;
      }
      // Reached when the user moves the first element alone. Writing the test as a negated
      // comparison also refuses a station that is not a number, since such a comparison is false.
      if (!(station < road->NthPVIStation(1))) {
        error = 1;
        return;
      }
    } else if (row == count - 1) {
      if (!(station > road->NthPVIStation(row - 1))) {
        error = 1;
        return;
      }
    } else if (!(station > road->NthPVIStation(row - 1) && station < road->NthPVIStation(row + 1))) {
      error = 1;
      return;
    }
  }
  error = WriteElement(row, type, station, elevation, length);
}

// Chooses the write by the element's present type and the edited column, and passes the values
// that were not edited back unchanged, because the road takes station, elevation and length
// together. Combinations without a branch, such as the length of a vertical point, write nothing.
void CProfileTableView::ApplyCellEdit(int row, int column, const CString& text)
{
  CGeoRoad* road = Road();
  CQJ3Doc* doc = GetDocument();
  if (!road || !doc || row < 0 || row >= road->NumberVerticalElements())
    return;
  // The values the edit began from; an edit that arrives without its beginning reads them now.
  if (m_cachedRow != row)
    LoadCachedElement(row);
  // -1 stands both for a column that is not the type and for a name that is not in the list; in
  // either case no type change is written.
  const int newType = column == 0 ? ElementTypeFromName(text) : -1;
  const double value = column == 0 ? 0.0 : CellDistance(*Units(), text);
  const double station = m_cachedElement[0];
  const double elevation = m_cachedElement[1];
  const double length = m_cachedElement[2];
  const int type = road->NthVerticalType(static_cast<unsigned>(row));
  int error = 0;
  if (type == georoad_VertPoint) {
    // A point brings no usable curve length, so the new curve starts with a tiny one, which the
    // user can then edit because column 3 is unlocked for curves.
    if (column == 0 && newType >= 0 && newType != georoad_VertPoint)
      error = WriteElement(row, newType, station, elevation, kPtNewCurveLength);
    else if (column == 1)
      ApplyStationEdit(row, error, type, value);
    else if (column == 2)
      error = WriteElement(row, georoad_VertPoint, station, value, length);
  } else if (IsVerticalCurveType(type)) {
    // Switching between the curve types keeps station, elevation and length; choosing the type it
    // already has writes nothing.
    if (column == 0 && newType >= 0 && newType != type)
      error = WriteElement(row, newType, station, elevation, length);
    else if (column == 1)
      ApplyStationEdit(row, error, type, value);
    else if (column == 2)
      error = WriteElement(row, type, station, value, length);
    else if (column == 3)
      error = WriteElement(row, type, station, elevation, value);
  }
  if (error != 0)
    AfxMessageBox(velmora::ResourceString(IDS_PT_CHANGE_REJECTED), MB_ICONEXCLAMATION);
  // No sender is given, so this table is updated along with the other views and shows what the
  // road holds now, not what was typed.
  doc->UpdateAllViews(nullptr, kAlignmentChanged, nullptr);
  doc->PushUndoState(IDS_PT_UNDO_EDIT, IDS_PT_REDO_EDIT);
  // The snapshot no longer matches the road after the write, so the next edit has to load its row
  // again.
  ResetCachedElement();
}

// ----- Element commands ------------------------------------------------------------------------------

void CProfileTableView::OnAddElement()
{
  CGeoRoad* road = Road();
  CQJ3Doc* doc = GetDocument();
  if (!road || !doc)
    return;
  const int n = RowCount();
  // The first element of an empty profile is placed at station 0 and elevation 0.
  double station = 0, elevation = 0;
  if (n > 0 && LoadCachedElement(n - 1)) {
    const double length = m_cachedElement[2];
    // The new point goes past the last element by its whole curve length plus the step. With the
    // last PVI at station 500, elevation 20 and length 100, it lands at 600.003 and 20.003, clear
    // of a curve that reaches half its length beyond the PVI. An unset length counts as 0.
    station = m_cachedElement[0] + kNewElementStep + (length == kPtUnset ? 0.0 : length);
    elevation = m_cachedElement[1] + kNewElementStep;
    // The cache was borrowed to read the last element; it is emptied so that a later edit does not
    // take it for its own snapshot.
    ResetCachedElement();
  }
  georoad_Error error = static_cast<georoad_Error>(0);
  road->AddVertical(georoad_VertPoint, station, elevation, kPtUnset, &error);
  const int previous = m_currentRow;
  m_currentColumn = 0;
  m_currentRow = RowCount() - 1;
  // The row that was current before is repainted, since the current cell has moved to the new last
  // row.
  if (previous >= 0 && previous != m_currentRow)
    RedrawRow(previous);
  doc->UpdateAllViews(nullptr, kAlignmentChanged, nullptr);
  if (m_currentRow >= 0) {
    // This has to follow UpdateAllViews: the list learns of the added row in OnUpdate, and before
    // that it has no such row to scroll to.
    GetListCtrl().EnsureVisible(m_currentRow, FALSE);
    FocusRow(m_currentRow);
  }
  doc->PushUndoState(IDS_PT_UNDO_ADD, IDS_PT_REDO_ADD);
}

void CProfileTableView::OnInsertElement()
{
  // An open edit is finished before the row is read, because inserting shifts the numbers of the
  // rows from here on.
  EndOpenCellEdit(*this);
  CGeoRoad* road = Road();
  CQJ3Doc* doc = GetDocument();
  const int row = m_currentRow;
  if (!road || !doc || row < 0 || row >= RowCount())
    return;
  // Before the first row the new point takes the step back, so 100 gives 99.997. Elsewhere it goes
  // halfway to the row before: between 200 and 300 that is 250.
  const double station =
      row == 0 ? road->NthPVIStation(0) - kNewElementStep : (road->NthPVIStation(row) + road->NthPVIStation(row - 1)) / 2;
  const double elevation = road->NthPVIElevation(row) + kNewElementStep;
  georoad_Error error = static_cast<georoad_Error>(0);
  // A point halfway to the row before may lie on that row's curve or this one's: the alignment
  // refuses it, which the table says as it says a refused edit, and the profile is unchanged.
  if (!road->InsertVertical(static_cast<unsigned>(row), georoad_VertPoint, station, elevation, kPtUnset,
                            &error)) {
    AfxMessageBox(velmora::ResourceString(IDS_PT_CHANGE_REJECTED), MB_ICONEXCLAMATION);
    return;
  }
  doc->UpdateAllViews(nullptr, kAlignmentChanged, nullptr);
  GetListCtrl().EnsureVisible(row, FALSE);
  // The new element took over this row number and the former one moved down by one, so the
  // unchanged current row now means the new element.
  FocusRow(row);
  doc->PushUndoState(IDS_PT_UNDO_INSERT, IDS_PT_REDO_INSERT);
}

void CProfileTableView::OnDeleteRecord()
{
  // As with inserting, an open edit is finished while its row number still names the same element.
  EndOpenCellEdit(*this);
  CGeoRoad* road = Road();
  CQJ3Doc* doc = GetDocument();
  if (!road || !doc || m_currentRow < 0 || m_currentRow >= RowCount())
    return;
  georoad_Error error = static_cast<georoad_Error>(0);
  // The first row before a curve would leave the curve first, with no grade in: the alignment
  // refuses it, which the table says as it says a refused edit, and the profile is unchanged.
  if (!road->DeleteNthVertical(static_cast<unsigned>(m_currentRow), &error)) {
    AfxMessageBox(velmora::ResourceString(IDS_PT_CHANGE_REJECTED), MB_ICONEXCLAMATION);
    return;
  }
  // The next element moves up into the deleted row's number, so the current row changes only when
  // the last row went: of four rows, deleting row 3 leaves row 2 current. Deleting the only row
  // gives -1, and the scrolling and focusing below are skipped.
  if (m_currentRow >= RowCount())
    --m_currentRow;
  doc->UpdateAllViews(nullptr, kAlignmentChanged, nullptr);
  if (m_currentRow >= 0) {
    GetListCtrl().EnsureVisible(m_currentRow, FALSE);
    FocusRow(m_currentRow);
  }
  doc->PushUndoState(IDS_PT_UNDO_DELETE, IDS_PT_REDO_DELETE);
}

void CProfileTableView::OnUpdateNeedsAlignment(CCmdUI* pCmdUI)
{
  // Without a current alignment there is nothing to add to or to save.
  pCmdUI->Enable(Road() != nullptr);
}

void CProfileTableView::OnUpdateNeedsElements(CCmdUI* pCmdUI)
{
  // The row count is also 0 without an alignment, so this one test covers both cases.
  pCmdUI->Enable(RowCount() > 0);
}

// ----- Text export -----------------------------------------------------------------------------------

CString CProfileTableView::TextTable(const SYSTEMTIME& now) const
{
  CQJ3Doc* doc = GetDocument();
  CGeoRoad* road = Road();
  // The time comes from the caller, so the same profile and the same time give the same text.
  wchar_t when[128] = {};
  Units()->FormatSystemTime(now, when, 128);
  CString all, line;
  line.Format(L"%s: %s\n", L"Runtime", when);
  all += line;
  line.Format(L"%s: %s\n", L"File name", doc ? doc->GetPathName().GetString() : L"");
  all += line;
  line.Format(L"%s: ", L"Road name");
  all += line;
  line.Format(L"%s\n\n", road ? road->Name().GetString() : L"");
  all += line;
  // The widths of the headings and the rows below differ by field but add up: the first two
  // headings take 14 and 14 characters, the first two cells 15 and 13, so both reach 28 and the
  // remaining fields of 13 line up. A change to one format needs its counterpart changed too.
  line.Format(L"   %7s    ", L"Element");
  all += line;
  line.Format(L"   %9s  ", L"Sta @ PVI");
  all += line;
  line.Format(L"  %10s ", L"Elev @ PVI");
  all += line;
  line.Format(L"%12s ", L"Curve Length");
  all += line;
  line.Format(L" %11s ", L"Grade @ PVT");
  all += line;
  line.Format(L" %11s \n", L"Grade @ PVC");
  all += line;
  for (int row = 0; row < RowCount(); ++row) {
    line.Format(L"%14s ", CellText(row, 0).GetString());
    all += line;
    // Column 4, the radius, is left out, as it is in print; column 6 is written separately because
    // it ends the line.
    for (int column : {1, 2, 3, 5}) {
      line.Format(L"%12s ", CellText(row, column).GetString());
      all += line;
    }
    line.Format(L"%12s \n", CellText(row, 6).GetString());
    all += line;
  }
  return all;
}

bool CProfileTableView::WriteTextTable(const CString& path) const
{
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Text-file lines end in CR LF, in the narrow encoding, as the alignment table's export.
  CString text = TextTable(now);
  // Each line feed gets a carriage return, so TextTable has to end its lines with a bare line
  // feed; one that already had both would end up with two carriage returns.
  text.Replace(L"\n", L"\r\n");
  const CStringA narrow(text);
  return platform::WriteFileAtomically(
      std::wstring(path.GetString()),
      std::string_view(narrow.GetString(), static_cast<std::size_t>(narrow.GetLength())));
}

void CProfileTableView::OnSaveAsText()
{
  CQJ3Doc* doc = GetDocument();
  if (!doc || !Road())
    return;
  // Through UTF-8: the wide forms of std::filesystem::path take no letter beyond ASCII.
  const std::filesystem::path documentPath(platform::PathToUtf8(doc->GetPathName().GetString()));
  // The document's name without its extension is suggested for the text file, in the document's
  // own folder. A document without a path gives an empty name and folder.
  const CString name = platform::PathFromUtf8(documentPath.stem().string()).c_str();
  const CString folder = platform::PathFromUtf8(documentPath.parent_path().string()).c_str();
  CFileDialog dialog(FALSE, L"txt", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"Table Files (*.txt)|*.txt||",
                     this);
  // The dialog structure keeps just this pointer, so the folder string has to live until DoModal
  // returns; a temporary would be gone by then.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() != IDOK)
    return;
  bool written = false;
  {
    // The inner block ends the wait cursor before a message box can appear.
    CWaitCursor wait;
    written = WriteTextTable(dialog.GetPathName());
  }
  // A file that cannot be written says so instead of leaving the user to find no file.
  if (!written) {
    CString message;
    message.Format(velmora::ResourceString(IDS_AT_EXPORT_FAILED).GetString(), dialog.GetPathName().GetString());
    AfxMessageBox(message, MB_ICONEXCLAMATION | MB_OK);
  }
}

// ----- Printing --------------------------------------------------------------------------------------

void CProfileTableView::OnDraw(CDC*)
{
  // A printing DC gets its pages from OnPrint; the screen is the control's own painting.
}

BOOL CProfileTableView::OnPreparePrinting(CPrintInfo* pInfo)
{
  // A first guess; the pages are counted from the rows a page holds once the printer is known.
  pInfo->SetMaxPage(static_cast<UINT>(RowCount() / 60 + 1));
  const BOOL ok = DoPreparePrinting(pInfo);
  // Outside preview, a false result can simply mean that the user cancelled the print dialog, so
  // the message is kept for preview, which shows no dialog.
  if (!ok && pInfo->m_bPreview)
    AfxMessageBox(velmora::ResourceString(IDS_PV_PRINTER_SETUP_PROBLEM), MB_ICONEXCLAMATION);
  return ok;
}

namespace {

struct ProfileTablePrintMetrics {
  int columnWidth = 0;
  int right = 0;
  int rowHeight = 1;
  int mapHeight = 0;
};

// The table's measures on the DC in the low-metric mapping with the print font selected.
ProfileTablePrintMetrics MeasureProfileTablePrint(CDC* pDC)
{
  ProfileTablePrintMetrics m;
  const int width = pDC->GetDeviceCaps(HORZSIZE);
  // HORZSIZE is in millimetres and the mapping counts tenths of them. A width of 200 gives a right
  // edge of 1980 and six columns of 326, since 1960 / 6 is cut to a whole number. From the left
  // margin of 20 the columns end at 1976, which is why the right edge is passed along separately.
  m.right = 10 * width - 20;
  m.columnWidth = (10 * width - 40) / 6;
  m.rowHeight = velmora::views::PrintRowHeight(*pDC);
  m.mapHeight = velmora::views::PrintMapHeight(*pDC, 20);
  return m;
}

// The printed columns: every list column but the radius.
constexpr int kProfileTablePrintedColumns[6] = {0, 1, 2, 3, 5, 6};

} // namespace

void CProfileTableView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
  // The pages are counted from the rows one page holds; a fixed count of 60 rows a page lost rows
  // or printed blank pages.
  const ProfileTablePrintMetrics m = velmora::views::MeasureInPrintFont(
      *pDC, ProfileTableMapFontSize(), velmora::ResourceString(IDS_PLAN_FONT_FACE),
      [](CDC& dc) { return MeasureProfileTablePrint(&dc); });
  if (pInfo) {
    // OnPrint works out the rows per page with the same measures and helpers. The two must stay
    // alike, or the page count set here would not fit the rows that the pages print.
    const int perPage = velmora::views::PrintRowsPerPage(m.mapHeight, m.rowHeight);
    pInfo->SetMaxPage(static_cast<UINT>(velmora::views::PrintPageCount(RowCount(), perPage)));
  }
}

void CProfileTableView::PrintTableHeader(CDC* pDC, int columnWidth, int right, int rowHeight)
{
  std::vector<velmora::views::PrintedCell> cells;
  for (int column : kProfileTablePrintedColumns)
    cells.push_back({columnWidth, ColumnTitle(column), DT_CENTER});
  // Heights grow upwards in this mapping, so positions down the page are negative; the header
  // starts 20 units below the top.
  velmora::views::PrintTableRow(*pDC, 20, -20, rowHeight, cells, right);
}

void CProfileTableView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  CFont font;
  CFont* old = velmora::views::BeginPrintedTablePage(*pDC, font, ProfileTableMapFontSize(),
                                                     velmora::ResourceString(IDS_PLAN_FONT_FACE));
  m_printPage = static_cast<int>(pInfo->m_nCurPage);
  const ProfileTablePrintMetrics m = MeasureProfileTablePrint(pDC);
  PrintTableHeader(pDC, m.columnWidth, m.right, m.rowHeight);
  const int perPage = velmora::views::PrintRowsPerPage(m.mapHeight, m.rowHeight);
  // Pages count from 1 and rows from 0: with 40 rows a page, page 3 starts at row 80. The loop
  // also stops at the row count, so the last page may be partly filled.
  const int first = (m_printPage - 1) * perPage;
  for (int k = 0; k < perPage && first + k < RowCount(); ++k) {
    // The element centred, the figures to the right with two blanks after them.
    std::vector<velmora::views::PrintedCell> cells;
    for (int column : kProfileTablePrintedColumns) {
      const CString text = CellText(first + k, column);
      if (cells.empty())
        cells.push_back({m.columnWidth, text, DT_CENTER});
      else
        cells.push_back({m.columnWidth, text + L"  ", DT_RIGHT});
    }
    // The k + 1 leaves one row height for the header, so row 0 of the page sits directly below it.
    velmora::views::PrintTableRow(*pDC, 20, -20 - (k + 1) * m.rowHeight, m.rowHeight, cells, m.right);
  }
  CPrintTitleBlock block(pDC);
  const CAppSettings* settings = ProfileTableSettings();
  CQJ3Doc* doc = GetDocument();
  CGeoRoad* road = Road();
  const CString title =
      velmora::ResourceString(IDS_PROFILE_ROAD_NAME) + L": " + (road ? road->Name() : CString());
  block.SetStrings(settings ? settings->printTitleCompany.GetString() : L"", title,
                   doc ? doc->GetPathName().GetString() : L"", doc ? doc->GetTitle().GetString() : L"");
  if (settings)
    block.SetCommentString(settings->printTitleComment);
  block.SetCurrentPageNum(static_cast<unsigned short>(m_printPage), 1);
  block.SetMaxPageNum(static_cast<unsigned short>(pInfo->GetMaxPage()));
  block.SetFontSize(static_cast<unsigned short>(ProfileTableMapFontSize()));
  block.PrintTitleBlock(0);
  // The earlier font is selected back before this one is deleted, because GDI does not properly
  // delete a font that is still selected into a device context.
  pDC->SelectObject(old);
  font.DeleteObject();
  CCellTableView::OnPrint(pDC, pInfo);
}
