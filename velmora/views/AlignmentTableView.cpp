/*
 * Shows each horizontal element of the current alignment as a list row and lets its cells be
 * edited in place. The view keeps no copy of the elements: each cell's text is read from the road
 * when asked for, for the screen, the text export and the printed page alike. An edit loads the
 * row into the m_edit fields, works out new values, and rebuilds the element whole through
 * ReplaceElement. Every change follows one order: alter the road, update the views, push the undo
 * state. Row and column numbers are the only link between list and road.
 */
#include "velmora/views/AlignmentTableView.h"

#include "pemrin/InPlaceEditors.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoSpiral.h"
#include "velmora/AppSettings.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/AlignmentTableResource.h"
#include "zentha/GeoTypes.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

// The frame's splitter creates the view by its run-time class. The print and preview commands are
// mapped below because CView implements their handlers but leaves them out of its own message map.
IMPLEMENT_DYNCREATE(CAlignmentTableView, CCellTableView)
BEGIN_MESSAGE_MAP(CAlignmentTableView, CCellTableView)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, &CAlignmentTableView::OnGetDispInfo)
ON_WM_DESTROY()
ON_COMMAND(ID_AT_ADD_ELEMENT, &CAlignmentTableView::OnAddElement)
ON_COMMAND(ID_AT_INSERT_ELEMENT, &CAlignmentTableView::OnInsertElement)
ON_COMMAND(ID_AT_DELETE_ELEMENT, &CAlignmentTableView::OnDeleteElement)
ON_COMMAND(ID_AT_SAVE_AS_TEXT, &CAlignmentTableView::OnSaveAsTextFile)
ON_UPDATE_COMMAND_UI(ID_AT_ADD_ELEMENT, &CAlignmentTableView::OnUpdateHasAlignment)
ON_UPDATE_COMMAND_UI(ID_AT_SAVE_AS_TEXT, &CAlignmentTableView::OnUpdateHasAlignment)
ON_UPDATE_COMMAND_UI(ID_AT_INSERT_ELEMENT, &CAlignmentTableView::OnUpdateHasElements)
ON_UPDATE_COMMAND_UI(ID_AT_DELETE_ELEMENT, &CAlignmentTableView::OnUpdateHasElements)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

namespace {

// Used when there are no settings or the stored width is not positive, which would hide the
// column.
constexpr int kAlignmentTableDefaultWidth = 100;
// One arc-second: a smaller azimuth change never asks about the following elements.
constexpr double kOneArcSecond = 4.84813681109536e-6;

// A radius, length or coordinate that holds a value: neither the null value nor infinite.
bool AlignmentTableFinite(double value)
{
  return value != GEO_UNSET && value != GEO_INFINITE;
}

// Only these two types have a Radius2. Compound is not a type of its own but a spiral whose
// Radius2 is finite.
bool IsSpiral(int type)
{
  return type == georoad_HorzEntrySpiral || type == georoad_HorzExitSpiral;
}

// One element as the table shows it: its type, where it starts and its shape values.
struct AlignmentTableElement {
  // Fields that an element's type does not have keep GEO_UNSET, and the formatting turns that into
  // an empty cell.
  int type = georoad_HorzNone;
  double station = GEO_UNSET;
  CGeoPoint start;
  double azimuth = GEO_UNSET;
  double length = GEO_UNSET;
  double radius = GEO_UNSET;
  double radius2 = GEO_UNSET;
  // 1 is right, any other value is shown as left.
  int direction = 1;
};

// The type is read first because GetNthHorizontal fills an object of the matching class through a
// pointer. A null road, a row out of range, an unknown type or a failed read gives false; out may
// then be partly filled and must not be used.
bool ReadAlignmentTableElement(CGeoRoad* road, int row, AlignmentTableElement& out)
{
  if (!road || row < 0 || row >= road->NumberHorizontalElements())
    return false;
  const unsigned n = static_cast<unsigned>(row);
  out.type = road->NthHorizontalType(n);
  switch (out.type) {
  case georoad_HorzLine: {
    CGeoLine line;
    if (!road->GetNthHorizontal(n, out.type, out.station, out.start, out.azimuth, &line))
      return false;
    out.length = line.GridHDistance();
    return true;
  }
  case georoad_HorzArc: {
    CGeoArc arc;
    if (!road->GetNthHorizontal(n, out.type, out.station, out.start, out.azimuth, &arc))
      return false;
    out.length = arc.GridArcLength();
    // radius2 stays unset for an arc, so RadiusOutOf has a case that returns the radius for it.
    out.radius = arc.Radius();
    out.direction = arc.Direction();
    return true;
  }
  case georoad_HorzEntrySpiral: {
    CGeoEntrySpiral spiral;
    if (!road->GetNthHorizontal(n, out.type, out.station, out.start, out.azimuth, &spiral))
      return false;
    out.length = spiral.Length();
    out.radius = spiral.Radius();
    out.radius2 = spiral.Radius2();
    out.direction = spiral.Direction();
    return true;
  }
  case georoad_HorzExitSpiral: {
    CGeoExitSpiral spiral;
    if (!road->GetNthHorizontal(n, out.type, out.station, out.start, out.azimuth, &spiral))
      return false;
    out.length = spiral.Length();
    out.radius = spiral.Radius();
    out.radius2 = spiral.Radius2();
    out.direction = spiral.Direction();
    return true;
  }
  default:
    return false;
  }
}

// The radius column 4 ("Radius in") and column 5 ("Radius out") show: an entry spiral runs from
// its Radius2 to its Radius, every other element from its Radius to its Radius2 (an arc shows
// its radius in both).
double RadiusInOf(const AlignmentTableElement& e)
{
  return e.type == georoad_HorzEntrySpiral ? e.radius2 : e.radius;
}

// An entry spiral with Radius 200 and Radius2 500 shows 500 in and 200 out, an exit spiral with
// the same values 200 in and 500 out. A simple spiral's infinite Radius2 and a line's unset radii
// come out blank.
double RadiusOutOf(const AlignmentTableElement& e)
{
  if (e.type == georoad_HorzEntrySpiral || e.type == georoad_HorzArc)
    return e.radius;
  return e.radius2;
}

// Turns a stored value into display text in the user's units and precision; the null and infinite
// values give an empty string instead of a huge number.
CString AlignmentTableDistance(CQuantityUnits* units, double value, bool stationing)
{
  if (!AlignmentTableFinite(value))
    return CString();
  wchar_t buffer[64] = {};
  if (stationing)
    units->FormatStationing(value, units->HDistPrecision(), buffer, 64);
  else
    units->FormatHDistance(value, units->HDistPrecision(), buffer, 64);
  return buffer;
}

// The alignment's elements built with the vertical angle 0.
CGeoLine MakeLine(const CGeoPoint& start, double azimuth, double length)
{
  CGeoLine line;
  line.Set(start, azimuth, length, 0.0);
  return line;
}

} // namespace

CAlignmentTableView::CAlignmentTableView()
{
  // The order is binding: CellChoices uses an element's type number as its position in this list,
  // and ApplyCellEdit turns the chosen position back into a type. Position 4, the compound spiral,
  // has no type number and is handled separately in both.
  for (UINT id : {IDS_AT_STRAIGHT, IDS_AT_CURVE, IDS_AT_ENTRY_SPIRAL, IDS_AT_EXIT_SPIRAL, IDS_AT_COMPOUND_SPIRAL})
    m_typeNames.AddTail(velmora::ResourceString(id));
  // Right comes first, which CellChoices relies on when it selects 0 for direction 1.
  m_directionNames.AddTail(velmora::ResourceString(IDS_AT_RIGHT));
  m_directionNames.AddTail(velmora::ResourceString(IDS_AT_LEFT));
  ClearEditRow();
}

CAlignmentTableView::~CAlignmentTableView() = default;

// Looked up on each call and not stored, since the project's current alignment can change. Null
// without a document, project or current alignment.
CGeoRoad* CAlignmentTableView::Road() const
{
  CQJ3Doc* doc = GetDocument();
  CQJ3File* project = doc ? doc->Project() : nullptr;
  return project ? project->CurrentAlignment() : nullptr;
}

// Falls back to the shared instance, so callers use the result without testing it.
CQuantityUnits* CAlignmentTableView::Units() const
{
  CQJ3Doc* doc = GetDocument();
  CQuantityUnits* units = doc ? doc->Units() : nullptr;
  return units ? units : CQuantityUnits::Instance();
}

int CAlignmentTableView::Coords() const
{
  return static_cast<int>(Units()->Coords());
}

// 0 without an alignment, which lets loops and list sizing go without a test for null.
int CAlignmentTableView::RowCount() const
{
  CGeoRoad* road = Road();
  return road ? road->NumberHorizontalElements() : 0;
}

BOOL CAlignmentTableView::PreCreateWindow(CREATESTRUCT& cs)
{
  return CCellTableView::PreCreateWindow(cs);
}

// The compound flag counts for spirals only; a line or an arc ignores it.
CString CAlignmentTableView::ElementTypeName(int type, bool compound)
{
  if (IsSpiral(type) && compound)
    return velmora::ResourceString(IDS_AT_COMPOUND_SPIRAL);
  switch (type) {
  case georoad_HorzLine:
    return velmora::ResourceString(IDS_AT_STRAIGHT);
  case georoad_HorzArc:
    return velmora::ResourceString(IDS_AT_CURVE);
  case georoad_HorzEntrySpiral:
    return velmora::ResourceString(IDS_AT_ENTRY_SPIRAL);
  case georoad_HorzExitSpiral:
    return velmora::ResourceString(IDS_AT_EXIT_SPIRAL);
  default:
    return CString();
  }
}

CString CAlignmentTableView::ExportHeading(int column)
{
  static const UINT ids[kColumns] = {IDS_AT_START_STATION, IDS_AT_ELEMENT,    IDS_AT_CURVE_DIR, IDS_AT_LENGTH,
                                     IDS_AT_RADIUS_IN,     IDS_AT_RADIUS_OUT, IDS_AT_START_N,   IDS_AT_START_E,
                                     IDS_AT_START_AZI,     IDS_AT_END_STATION};
  return column >= 0 && column < kColumns ? velmora::ResourceString(ids[column]) : CString();
}

// Only the two coordinate columns depend on the order: 0 gives north then east, 1 east then north,
// and any other value X then Y.
CString CAlignmentTableView::ColumnHeading(int column, int coords)
{
  if (column == 6 || column == 7) {
    UINT id = 0;
    if (coords == 0)
      id = column == 6 ? IDS_AT_START_N : IDS_AT_START_E;
    else if (coords == 1)
      id = column == 6 ? IDS_AT_START_E : IDS_AT_START_N;
    else
      id = column == 6 ? IDS_AT_START_X : IDS_AT_START_Y;
    return velmora::ResourceString(id);
  }
  return ExportHeading(column);
}

// The one source of cell text for the list, the export and the printout, so a change here shows in
// all three. A row that can't be read gives an empty string, which covers a list still asking for
// rows that are gone.
CString CAlignmentTableView::CellText(int row, int column) const
{
  AlignmentTableElement e;
  if (!ReadAlignmentTableElement(Road(), row, e))
    return CString();
  CQuantityUnits* units = Units();
  CString text;
  switch (column) {
  case 0:
    text = AlignmentTableDistance(units, e.station, true);
    break;
  case 1:
    // A finite Radius2 is what makes the label say compound.
    text = ElementTypeName(e.type, IsSpiral(e.type) && AlignmentTableFinite(e.radius2));
    break;
  case 2:
    if (e.type != georoad_HorzLine)
      text = velmora::ResourceString(e.direction == 1 ? IDS_AT_RIGHT : IDS_AT_LEFT);
    break;
  case 3:
    text = AlignmentTableDistance(units, e.length, false);
    break;
  case 4:
    text = AlignmentTableDistance(units, RadiusInOf(e), false);
    break;
  case 5:
    text = AlignmentTableDistance(units, RadiusOutOf(e), false);
    break;
  case 6:
  case 7: {
    geo_nee nee{};
    e.start.GetGrid(nee);
    if (column == 6)
      units->FormatXOrdinate(nee, text, 0, 1);
    else
      units->FormatYOrdinate(nee, text, 0, 1);
    break;
  }
  case 8:
    if (e.azimuth != GEO_UNSET) {
      wchar_t buffer[64] = {};
      units->FormatBearing(e.azimuth, buffer, 64, 4);
      text = buffer;
    }
    break;
  case 9:
    // The end station is derived, not stored: a start of 1000 and a length of 250 show 1250. Both
    // must hold a value, as adding to a null value would give a meaningless number.
    if (AlignmentTableFinite(e.station) && AlignmentTableFinite(e.length))
      text = AlignmentTableDistance(units, e.station + e.length, true);
    break;
  default:
    break;
  }
  // A label longer than its column holds is cut to fit.
  if (text.GetLength() > kMaxLabel)
    text = text.Left(kMaxLabel);
  return text;
}

// Decides by row, type and compound state which cells open an editor. The end station never does,
// because it is computed.
bool CAlignmentTableView::CellEditable(int row, int column) const
{
  CGeoRoad* road = Road();
  if (!road || row < 0 || row >= road->NumberHorizontalElements())
    return false;
  const int type = road->NthHorizontalType(static_cast<unsigned>(row));
  AlignmentTableElement e;
  const bool compound = ReadAlignmentTableElement(road, row, e) && IsSpiral(type) && e.radius2 != GEO_INFINITE;
  switch (column) {
  case 0:
  case 6:
  case 7:
    // Station and coordinates are open in the first row only; ApplyCellEdit changes them through
    // the start point of the whole alignment.
    return row == 0;
  case 1:
  case 3:
  case 8:
    return true;
  case 2:
    return type != georoad_HorzLine;
  case 4:
    // The end of a simple spiral that joins the tangent has no radius to edit. That is the radius
    // in for an entry spiral and the radius out for an exit spiral, so those cells open only for a
    // compound one.
    return type == georoad_HorzArc || type == georoad_HorzExitSpiral ||
           (type == georoad_HorzEntrySpiral && compound);
  case 5:
    return type == georoad_HorzEntrySpiral || (type == georoad_HorzExitSpiral && compound);
  default:
    return false;
  }
}

// ----- Window life ----------------------------------------------------------------------------

void CAlignmentTableView::OnInitialUpdate()
{
  CListCtrl& list = GetListCtrl();
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  CAppSettings* settings = app ? app->Settings() : nullptr;
  // Remembers the order the headings are made for; OnGetDispInfo compares against it later.
  m_shownCoords = Coords();
  // The flag keeps a second initial update from inserting the columns again, and tells OnDestroy
  // that there are widths worth saving.
  if (!m_columnsMade) {
    for (int c = 0; c < kColumns; ++c) {
      int width = settings ? settings->alignmentTable.GetColumnWidth(c) : kAlignmentTableDefaultWidth;
      if (width <= 0)
        width = kAlignmentTableDefaultWidth;
      list.InsertColumn(c, ColumnHeading(c, m_shownCoords), c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT, width);
    }
    m_columnsMade = true;
  }
  if (RowCount() > 0) {
    m_currentRow = 0;
    FocusRow(0);
  }
  CCellTableView::OnInitialUpdate();
}

void CAlignmentTableView::OnUpdate(CView*, LPARAM, CObject*)
{
  const int rows = RowCount();
  // The list holds only a count and asks for text on demand. The flag stops it from repainting by
  // itself, since the Invalidate below repaints everything once.
  GetListCtrl().SetItemCountEx(rows, LVSICF_NOINVALIDATEALL);
  // An undo may take rows away under the current cell: it stays on the last row there is.
  if (m_currentRow >= rows)
    m_currentRow = rows - 1;
  Invalidate();
}

void CAlignmentTableView::OnDestroy()
{
  auto* app = dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
  // Runs before the base class call, while the list can still report its widths. Without columns
  // the stored widths are left alone.
  if (CAppSettings* settings = app ? app->Settings() : nullptr; settings && m_columnsMade)
    for (int c = 0; c < kColumns; ++c)
      settings->alignmentTable.GetColumnWidth(c) = GetListCtrl().GetColumnWidth(c);
  CCellTableView::OnDestroy();
}

void CAlignmentTableView::RetitleCoordinateColumns()
{
  CListCtrl& list = GetListCtrl();
  // Only columns 6 and 7 have headings that follow the coordinate order.
  for (int c : {6, 7}) {
    CString heading = ColumnHeading(c, m_shownCoords);
    LVCOLUMN lvc{};
    lvc.mask = LVCF_TEXT;
    // The structure wants a writable pointer, but SetColumn only reads the text; heading must stay
    // alive until the call is done.
    lvc.pszText = const_cast<LPWSTR>(heading.GetString());
    list.SetColumn(c, &lvc);
  }
}

void CAlignmentTableView::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
  *pResult = 0;
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(pNMHDR);
  // A change of coordinate order is noticed when the list next asks for text. m_shownCoords is set
  // before the headings are changed, so a request arriving meanwhile does not start the change
  // again.
  if (m_columnsMade && Coords() != m_shownCoords) {
    m_shownCoords = Coords();
    RetitleCoordinateColumns();
  }
  LVITEMW& item = info->item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0)
    return;
  const CString text = CellText(item.iItem, item.iSubItem);
  // One place is kept for the terminating null: a buffer of 16 takes at most 15 characters.
  const int n = std::min(text.GetLength(), item.cchTextMax - 1);
  wmemcpy(item.pszText, text.GetString(), static_cast<std::size_t>(n));
  item.pszText[n] = L'\0';
}

// ----- Editing --------------------------------------------------------------------------------

void CAlignmentTableView::ClearEditRow()
{
  // Puts every field back to no value. The row -1 matches no real row, so the next ApplyCellEdit
  // has to load its row afresh.
  m_editStation = m_editLength = m_editRadius = m_editRadius2 = m_editAzimuth = GEO_UNSET;
  m_editStart.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_editDirection = 1;
  m_editRow = -1;
}

// Copies one element into the m_edit fields that ReplaceElement and ApplyCellEdit build from. When
// the row can't be read they are cleared, so no values of an earlier row are left behind.
bool CAlignmentTableView::LoadEditRow(int row)
{
  AlignmentTableElement e;
  if (!ReadAlignmentTableElement(Road(), row, e)) {
    ClearEditRow();
    return false;
  }
  m_editRow = row;
  m_editStation = e.station;
  m_editStart = e.start;
  m_editAzimuth = e.azimuth;
  m_editLength = e.length;
  m_editRadius = e.radius;
  m_editRadius2 = e.radius2;
  // A line keeps the direction the row had.
  if (e.type != georoad_HorzLine)
    m_editDirection = e.direction;
  return true;
}

// False means the column has no list and is edited as text. The choices are appended, so the
// caller passes an empty list.
bool CAlignmentTableView::CellChoices(int row, int column, CStringList& choices, int& selected)
{
  AlignmentTableElement e;
  if (!ReadAlignmentTableElement(Road(), row, e))
    return false;
  if (column == 1) {
    for (POSITION pos = m_typeNames.GetHeadPosition(); pos;)
      choices.AddTail(m_typeNames.GetNext(pos));
    // A compound spiral selects position 4; otherwise the type number itself is the position.
    selected = IsSpiral(e.type) && AlignmentTableFinite(e.radius2) ? 4 : e.type;
    return true;
  }
  if (column == 2) {
    for (POSITION pos = m_directionNames.GetHeadPosition(); pos;)
      choices.AddTail(m_directionNames.GetNext(pos));
    selected = e.direction == 1 ? 0 : 1;
    return true;
  }
  return false;
}

// Gives the bare number in the user's unit, without the formatting of the displayed cell. A
// missing or infinite value opens an empty editor.
CString CAlignmentTableView::InitialEditText(int row, int column)
{
  AlignmentTableElement e;
  if (!ReadAlignmentTableElement(Road(), row, e))
    return CString();
  CQuantityUnits* units = Units();
  double metres = GEO_UNSET;
  switch (column) {
  case 0:
    metres = e.station;
    break;
  case 3:
    metres = e.length;
    break;
  case 4:
    metres = RadiusInOf(e);
    break;
  case 5:
    metres = RadiusOutOf(e);
    break;
  case 6:
  case 7: {
    geo_nee nee{};
    e.start.GetGrid(nee);
    const int coords = Coords();
    // Orders 0 and 3 put north in column 6. With order 1, column 6 gives (true == false), so it
    // edits the east value and column 7 the north one.
    const bool northFirst = coords == 0 || coords == 3;
    metres = (column == 6) == northFirst ? nee.north : nee.east;
    break;
  }
  case 8: {
    wchar_t buffer[64] = {};
    units->FormatAngleForEdit(e.azimuth, buffer, 64);
    // Returned directly, because an angle must not go through the distance conversion below.
    return buffer;
  }
  default:
    return CString();
  }
  if (!AlignmentTableFinite(metres))
    return CString();
  CString text;
  text.Format(L"%.*f", units->HDistPrecision(), units->MetresToHDistance(metres));
  return text;
}

// Length and both radii have to be positive; stations, coordinates and azimuths may be negative.
inplaceEdit_validation CAlignmentTableView::CellValidation(int, int column) const
{
  return column >= 3 && column <= 5 ? inplaceEdit_PositiveReal : inplaceEdit_Real;
}

// Builds a new element of the given type and puts it in place of the row's old one. The start
// point comes from m_editStart, so LoadEditRow must have succeeded first. A line ignores the radii
// and direction, and an arc ignores radius2. False means no alignment, an unknown type or a
// refusal by the road.
bool CAlignmentTableView::ReplaceElement(int row, int type, double length, double radius, double radius2,
                                         int direction, double azimuth, bool tangential)
{
  CGeoRoad* road = Road();
  if (!road)
    return false;
  const unsigned n = static_cast<unsigned>(row);
  const int tangency = tangential ? 1 : 0;
  switch (type) {
  case georoad_HorzLine: {
    CGeoLine line = MakeLine(m_editStart, azimuth, length);
    return road->SetNthHorizontal(n, type, &line, tangency) != 0;
  }
  case georoad_HorzArc: {
    CGeoArc arc;
    // The arc takes radius, length, direction and the spirals direction, radius, length, radius2.
    // The compiler converts between these number types silently, so a mixed-up order would go
    // unnoticed.
    arc.Set(m_editStart, azimuth, radius, length, direction, 0.0);
    return road->SetNthHorizontal(n, type, &arc, tangency) != 0;
  }
  case georoad_HorzEntrySpiral: {
    CGeoEntrySpiral spiral;
    spiral.Set(m_editStart, azimuth, direction, radius, length, radius2);
    return road->SetNthHorizontal(n, type, &spiral, tangency) != 0;
  }
  case georoad_HorzExitSpiral: {
    CGeoExitSpiral spiral;
    spiral.Set(m_editStart, azimuth, direction, radius, length, radius2);
    return road->SetNthHorizontal(n, type, &spiral, tangency) != 0;
  }
  default:
    return false;
  }
}

// Applies the text of one finished cell edit. The column picks the branch, and each branch changes
// one value and passes the others on as loaded, since an element can only be replaced whole.
void CAlignmentTableView::ApplyCellEdit(int row, int column, const CString& text)
{
  CGeoRoad* road = Road();
  CQJ3Doc* doc = GetDocument();
  if (!road || !doc || row < 0 || row >= road->NumberHorizontalElements())
    return;
  // The values the edit started from; a notification for another row than the one the last
  // edit loaded reads its row afresh.
  AlignmentTableElement e;
  if (!ReadAlignmentTableElement(road, row, e))
    return;
  if (m_editRow != row)
    LoadEditRow(row);
  CQuantityUnits* units = Units();
  const int type = e.type;
  // The loaded values in short form: radius, Radius2, length and azimuth.
  const double R = m_editRadius, R2 = m_editRadius2, L = m_editLength, A = m_editAzimuth;
  const int D = m_editDirection;
  // The last element has none after it, so an azimuth change there needs no question about the
  // following ones.
  const bool lastRow = row == road->NumberHorizontalElements() - 1;
  // A spiral's Radius2 stays when it has a value, else the spiral ends on a tangent.
  const double keptR2 = AlignmentTableFinite(R2) ? R2 : GEO_INFINITE;
  // Tolerance for recognising the placeholder length and radius, which may not come back from the
  // road bit for bit.
  auto nearly = [](double a, double b) { return std::fabs(a - b) < 1e-6; };

  if (column == 1) {
    // Stays -1 when the text matches no name, and then nothing is rebuilt.
    int newType = -1;
    bool compound = false;
    int index = 0;
    for (POSITION pos = m_typeNames.GetHeadPosition(); pos; ++index)
      if (m_typeNames.GetNext(pos) == text) {
        newType = index;
        break;
      }
    if (newType == 4) {
      // Compound only adds a second radius: an exit spiral stays an exit spiral, and any other
      // element becomes an entry spiral.
      newType = type == georoad_HorzExitSpiral ? georoad_HorzExitSpiral : georoad_HorzEntrySpiral;
      compound = true;
    }
    // Choosing the type the element already has changes nothing, except that a spiral may switch
    // between simple and compound. A simple entry spiral set to compound gives true != false and
    // is rebuilt.
    const bool rebuild = newType >= 0 && (newType != type || (IsSpiral(newType) && newType == type &&
                                                              compound != (R2 != GEO_INFINITE)));
    if (rebuild) {
      const bool fromLine = type == georoad_HorzLine;
      const int direction = fromLine ? 1 : D;
      double radius = R;
      // A line has no radius to carry over, so its length serves as one: a line of 120 becomes a
      // curve of radius 120. A line still at the placeholder length gets the placeholder radius.
      if (fromLine)
        radius = nearly(L, kPlaceholderLength) ? kPlaceholderRadius : L;
      double radius2 = GEO_INFINITE;
      // A new compound spiral without a second radius starts with twice the first, for example 600
      // for a radius of 300.
      if (compound)
        radius2 = AlignmentTableFinite(R2) ? R2 : 2.0 * radius;
      if (newType == georoad_HorzLine)
        ReplaceElement(row, newType, L, GEO_UNSET, GEO_UNSET, direction, A, false);
      else if (newType == georoad_HorzArc)
        ReplaceElement(row, newType, L, radius, GEO_UNSET, direction, A, false);
      else
        ReplaceElement(row, newType, L, radius, radius2, direction, A, false);
    }
  } else if (column == 0 || column == 6 || column == 7) {
    if (row == 0) {
      const double V = CellDistance(*units, text);
      geo_nee nee{};
      // The present start is read first, so that editing one coordinate leaves the other as it
      // was.
      m_editStart.GetGrid(nee);
      double station = m_editStation;
      if (column == 0) {
        station = V;
      } else {
        const int coords = Coords();
        const bool northFirst = coords == 0 || coords == 3;
        // The same rule as in InitialEditText; if the two differed, a typed north would be stored
        // as east.
        if ((column == 6) == northFirst)
          nee.north = V;
        else
          nee.east = V;
      }
      // Station and both coordinates are always passed together, and the station interval is
      // handed back unchanged.
      road->SetPOBInfo(station, nee.north, nee.east, road->StationInterval(), false);
    }
  } else if (column == 8) {
    const double V = units->ParseBearing(text.GetString());
    bool tangential = false;
    // The question comes only if elements follow and the azimuth has moved by more than one
    // arc-second, so rounding in the displayed angle does not raise it. The answer goes to the
    // road as the tangency flag.
    if (!lastRow && std::fabs(geo_grid_divergence(A, V)) > kOneArcSecond)
      tangential = AfxMessageBox(velmora::ResourceString(IDS_AT_FORCE_TANGENTIAL), MB_YESNO | MB_ICONQUESTION) ==
                   IDYES;
    ReplaceElement(row, type, L, R, IsSpiral(type) ? keptR2 : GEO_UNSET, D, V, tangential);
  } else if (column == 2) {
    // Any text other than the name for right counts as left.
    const int direction = text == velmora::ResourceString(IDS_AT_RIGHT) ? 1 : 0;
    ReplaceElement(row, type, L, R, IsSpiral(type) ? keptR2 : GEO_UNSET, direction, A, false);
  } else if (column >= 3 && column <= 5) {
    const double V = CellDistance(*units, text);
    // Take an entry spiral running from 500 to 200. Setting its radius in to 100 makes the radius
    // grow, so it becomes an exit spiral from 100 to 200; setting its radius out to 800 makes it
    // an exit spiral from 500 to 800. Exit spirals turn into entry spirals the same way.
    const bool compound = IsSpiral(type) && AlignmentTableFinite(R2);
    // A compound spiral whose radius edit reverses its change of radius becomes the other kind.
    if (compound && type == georoad_HorzEntrySpiral && column == 4 && V < R)
      ReplaceElement(row, georoad_HorzExitSpiral, L, V, R, D, A, false);
    else if (compound && type == georoad_HorzEntrySpiral && column == 5 && V > R2)
      ReplaceElement(row, georoad_HorzExitSpiral, L, R2, V, D, A, false);
    else if (compound && type == georoad_HorzExitSpiral && column == 4 && V > R2)
      ReplaceElement(row, georoad_HorzEntrySpiral, L, R2, V, D, A, false);
    else if (compound && type == georoad_HorzExitSpiral && column == 5 && V < R)
      ReplaceElement(row, georoad_HorzEntrySpiral, L, V, R, D, A, false);
    else if (column == 3) {
      double radius = R, radius2 = IsSpiral(type) ? keptR2 : GEO_UNSET;
      // An element still on the placeholder radius takes the new length as its radius too.
      if (type != georoad_HorzLine && nearly(R, kPlaceholderRadius)) {
        // A new curve given the length 80 also gets the radius 80. Once the radius has been set to
        // something else, a length edit leaves it alone.
        radius = V;
        if (compound)
          radius2 = type == georoad_HorzEntrySpiral ? 2.0 * V : V / 2.0;
      }
      ReplaceElement(row, type, V, radius, radius2, D, A, false);
    } else if (column == 4) {
      // Radius in is stored as Radius2 for an entry spiral and as Radius for an arc or exit
      // spiral, the reverse of RadiusInOf.
      if (type == georoad_HorzArc)
        ReplaceElement(row, type, L, V, GEO_UNSET, D, A, false);
      else if (type == georoad_HorzEntrySpiral)
        ReplaceElement(row, type, L, R, V, D, A, false);
      else if (type == georoad_HorzExitSpiral)
        ReplaceElement(row, type, L, V, keptR2, D, A, false);
    } else {
      // Radius out is stored as Radius for an entry spiral and as Radius2 for an exit spiral.
      if (type == georoad_HorzEntrySpiral)
        ReplaceElement(row, type, L, V, keptR2, D, A, false);
      else if (type == georoad_HorzExitSpiral)
        ReplaceElement(row, type, L, R, V, D, A, false);
    }
  }
  doc->UpdateAllViews(nullptr, kHorizontalHint, nullptr);
  doc->PushUndoState(IDS_AT_UNDO_EDIT_ELEMENT, IDS_AT_REDO_EDIT_ELEMENT);
  // The loaded values are out of date after the change, so the next edit must read its row again.
  ClearEditRow();
}

// ----- Element commands -----------------------------------------------------------------------

void CAlignmentTableView::Changed(UINT undoId, UINT redoId)
{
  // The common end of adding, inserting and deleting. It expects the road to be changed and
  // m_currentRow to be set already.
  CQJ3Doc* doc = GetDocument();
  if (!doc)
    return;
  // With a null sender this view is updated too. Its OnUpdate sets the new row count, which must
  // happen before EnsureVisible, as the list cannot scroll to a row it doesn't know of.
  doc->UpdateAllViews(nullptr, kHorizontalHint, nullptr);
  if (m_currentRow >= 0) {
    GetListCtrl().EnsureVisible(m_currentRow, FALSE);
    FocusRow(m_currentRow);
  }
  doc->PushUndoState(undoId, redoId);
}

// Appends a line that continues from the alignment's end point in its end direction. In an empty
// alignment it starts at 0, 0 with azimuth 0.
void CAlignmentTableView::AddElement()
{
  CGeoRoad* road = Road();
  if (!road)
    return;
  CGeoPoint start(0.0, 0.0, GEO_UNSET);
  double azimuth = 0.0;
  if (road->NumberHorizontalElements() > 0) {
    start = road->EndPtHorizontal();
    azimuth = road->EndAzimuthHorizontal();
  }
  CGeoLine line = MakeLine(start, azimuth, kPlaceholderLength);
  if (!road->AddHorizontal(georoad_HorzLine, &line))
    return;
  const int previous = m_currentRow;
  // Puts the cursor on the length cell, the value that still holds a placeholder.
  m_currentColumn = 3;
  m_currentRow = road->NumberHorizontalElements() - 1;
  if (previous >= 0 && previous != m_currentRow)
    RedrawRow(previous);
  Changed(IDS_AT_UNDO_ADD_ELEMENT, IDS_AT_REDO_ADD_ELEMENT);
}

// Puts a short line in front of the current element, with that element's start and azimuth. The
// current row number stays as it is and so refers to the new line afterwards.
void CAlignmentTableView::InsertElement()
{
  CGeoRoad* road = Road();
  if (!road || m_currentRow < 0 || !LoadEditRow(m_currentRow))
    return;
  CGeoLine line = MakeLine(m_editStart, m_editAzimuth, kInsertedLength);
  const bool inserted = road->InsertHorizontal(static_cast<unsigned>(m_currentRow), georoad_HorzLine, &line, 1) != 0;
  // Cleared before the result is tested, so a refused insertion leaves no loaded row either.
  ClearEditRow();
  if (!inserted)
    return;
  m_currentColumn = 3;
  Changed(IDS_AT_UNDO_INSERT_ELEMENT, IDS_AT_REDO_INSERT_ELEMENT);
}

void CAlignmentTableView::DeleteElement()
{
  CGeoRoad* road = Road();
  if (!road || m_currentRow < 0 || m_currentRow >= road->NumberHorizontalElements())
    return;
  // Worked out before the deletion, because the number of elements changes with it.
  const bool wasLast = m_currentRow == road->NumberHorizontalElements() - 1;
  if (!road->DeleteNthHorizontal(static_cast<unsigned>(m_currentRow), 1))
    return;
  // After the last row goes, the cursor moves to the row above. Deleting the only element gives
  // -1, and Changed then sets no focus. Elsewhere the next element takes over the number.
  if (wasLast)
    --m_currentRow;
  Changed(IDS_AT_UNDO_DELETE_ELEMENT, IDS_AT_REDO_DELETE_ELEMENT);
}

// Appending shifts no row numbers, so an open cell editor still points at its own element.
void CAlignmentTableView::OnAddElement()
{
  AddElement();
}

void CAlignmentTableView::OnInsertElement()
{
  // ApplyCellEdit finds its element by row number, and an insertion shifts the numbers, so an open
  // edit is dealt with first.
  EndOpenCellEdit(*this);
  InsertElement();
}

void CAlignmentTableView::OnDeleteElement()
{
  // Must come before the deletion for the same reason: the row number would then stand for another
  // element.
  EndOpenCellEdit(*this);
  DeleteElement();
}

// Adding and saving as text need only an alignment, even an empty one.
void CAlignmentTableView::OnUpdateHasAlignment(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(Road() != nullptr);
}

// Inserting and deleting work on an existing row, so an empty table disables them.
void CAlignmentTableView::OnUpdateHasElements(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(RowCount() > 0);
}
