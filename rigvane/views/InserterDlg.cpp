/*
 * Shows a two-tab dialog for bar inserter settings: one page sets an offset per kind and draws
 * them on a scaled sketch, the other takes stations by measurements or from an imported file. The
 * dialog seeds both pages with copies of its fields before adding them to the tab control. The
 * pages then edit their own copies, and OK reads the points page's controls, checks the
 * measurements, saves a newly imported list, and only then copies the values back and closes. The
 * geometry and validity rules are free functions without window access, so the pages and the OK
 * handler share them.
 */
#include "rigvane/views/InserterDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "rigvane/dialogs/CSVListDlg.h"
#include "rigvane/dialogs/FileHelpers.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <cmath>

namespace inserter {

// The table is indexed by kind, so its order must follow the kind numbering. A kind past the end
// gives 0.
UINT KindTextId(unsigned kind)
{
  static constexpr UINT ids[inserter_KindCount] = {
      CInserterDlg::IDS_CUSTOM,         CInserterDlg::IDS_DOWEL_BAR,       CInserterDlg::IDS_TIE_BAR,
      CInserterDlg::IDS_LEFT_SIDE_BAR, CInserterDlg::IDS_RIGHT_SIDE_BAR, CInserterDlg::IDS_PAINT_ONLY};
  return kind < inserter_KindCount ? ids[kind] : 0;
}

// The slider's middle, 50, is zero offset, and smaller positions give positive offsets, because a
// vertical slider has its minimum at the top. With a range of 2.0, position 25 gives (50 - 25) *
// 2.0 / 100 = 0.5, and the ends 0 and 100 give +1.0 and -1.0.
double SliderToOffset(int position, double range)
{
  return (50 - position) * range / 100.0;
}

// Inverse of SliderToOffset, cut to whole steps towards zero: with a range of 2.0, an offset of
// 0.5 is 25 steps and gives position 25. An unset or non-finite offset, or a range that is not
// positive, rests at the middle, so position 50 can mean either zero or unset.
int OffsetToSlider(double offset, double range)
{
  if (offset == kUnset || !(range > 0.0) || !std::isfinite(offset))
    return 50;
  // The inner clamp comes before the cast because converting a double too large for an int is
  // undefined. The outer one then holds the position to 0..100, so 1.5 with a range of 2.0 gives
  // 50 - 75 = -25 and ends at 0.
  const double steps = std::trunc(offset * 100.0 / range);
  // Offsets beyond the span sit at its ends.
  return std::clamp(50 - static_cast<int>(std::clamp(steps, -1000.0, 1000.0)), 0, 100);
}

// Accepts either nothing entered at all or a complete set. The end may lie below the start but not
// equal it, and an interval of exactly kMinInterval is refused.
bool MeasurementsValid(double start, double end, double interval)
{
  if (start == kUnset && end == kUnset && interval == kUnset)
    return true;
  // The paver makes stations only from a start and an end both set and an interval over the
  // least one (compared as the paver compares it): anything else would be kept and make none.
  return start != kUnset && end != kUnset && end != start && interval > kMinInterval;
}

// Turns offsets and track positions in metres into pixel shapes relative to the sketch area's top
// left corner. The shapes are drawn in list order, so later ones lie over earlier ones. An area
// without width or height gives an empty list, which also keeps the scale from becoming zero.
std::vector<SketchShape> SketchShapes(const SketchInput& in, int areaWidth, int areaHeight)
{
  std::vector<SketchShape> shapes;
  if (areaWidth <= 0 || areaHeight <= 0)
    return shapes;
  // Tracks are stored as pairs, the along position at 2 * i and the lateral one at 2 * i + 1. Even
  // i is on the left and odd i on the right, so t[3] - t[1] is the lateral spread of the first
  // pair.
  const auto& t = in.tracks;
  double across = std::max(in.width + (t[3] - t[1]), in.width + (t[7] - t[5]));
  // Written as a negated comparison so that NaN is caught as well as zero and negative values. The
  // substitute makes this direction's scale one pixel per metre instead of dividing by zero.
  if (!(across > 0.0))
    across = 0.8 * areaWidth;
  double along = std::max({t[0] - t[4], t[2] - t[6], in.range});
  if (!(along > 0.0))
    along = 0.8 * areaHeight;
  // One scale serves both directions, the smaller of the two, so proportions are kept. In a 400 by
  // 300 area with across 8 and along 2, the candidates are 320 / 8 = 40 and 240 / 2 = 120, so 40
  // pixels per metre is used and a width of 8 spans columns 40 to 360.
  const double scale = std::min(0.8 * areaWidth / across, 0.8 * areaHeight / along);
  const double cx = areaWidth / 2.0;
  const double cy = areaHeight / 2.0;
  const auto X = [&](double metres) { return static_cast<int>(std::lround(cx + metres * scale)); };
  // Pixel rows grow downwards, so metres are subtracted: a positive offset appears above the
  // centre line, matching the slider's direction.
  const auto Y = [&](double metres) { return static_cast<int>(std::lround(cy - metres * scale)); };
  const double edge = in.width / 2.0;

  const int trackWidth = areaWidth / 30;
  const int trackHeight = in.fourTrack ? areaHeight / 6 : areaHeight * 2 / 3;
  const int tracks = in.fourTrack ? 4 : 2;
  for (int i = 0; i < tracks; ++i) {
    const double along_ = t[2 * i];
    // The sign of the lateral value is dropped here and the side comes from the index instead, so
    // a track is placed at or outside its own edge whichever sign is stored.
    const double outward = std::fabs(t[2 * i + 1]);
    const bool left = i % 2 == 0;
    const double lateral = left ? -edge - outward : edge + outward;
    const int x = X(lateral);
    const int y = Y(along_);
    shapes.push_back({SketchShape::Rectangle,
                      CRect(x - trackWidth / 2, y - trackHeight / 2, x + trackWidth / 2, y + trackHeight / 2), RGB(0, 0, 0),
                      2});
  }
  shapes.push_back({SketchShape::Rectangle, CRect(X(-edge), Y(edge), X(edge), Y(0.0)), RGB(0, 0, 0), 1});

  const auto set = [&](unsigned kind) { return in.offsets[kind] != kUnset; };
  const int stroke = areaWidth / 20;
  // A stroke is a horizontal line kept in a CRect: left/top and right/bottom are its end points,
  // with top equal to bottom. Such a rectangle counts as empty, so it must not be filtered out
  // with IsRectEmpty.
  const auto strokeAt = [&](double x, double offset, int halfLength, COLORREF colour) {
    const int px = X(x);
    const int py = Y(offset);
    shapes.push_back({SketchShape::Line, CRect(px - halfLength, py, px + halfLength, py), colour, 3});
  };
  // The dowel bar band runs the full width and reaches a tenth of the length to each side of its
  // offset: with a length of 5 and an offset of 1 it covers 0.5 to 1.5.
  if (set(inserter_DowelBar)) {
    const double o = in.offsets[inserter_DowelBar];
    shapes.push_back({SketchShape::Rectangle, CRect(X(-edge), Y(o + 0.1 * in.length), X(edge), Y(o - 0.1 * in.length)),
                      RGB(175, 175, 175), 2});
  }
  // These two kinds are marked at both edges, whereas each side bar below is marked at its own
  // edge alone.
  for (unsigned kind : {inserter_Custom, inserter_TieBar}) {
    if (!set(kind))
      continue;
    const COLORREF colour = kind == inserter_Custom ? RGB(0, 0, 175) : RGB(175, 0, 0);
    strokeAt(-edge, in.offsets[kind], stroke / 2, colour);
    strokeAt(edge, in.offsets[kind], stroke / 2, colour);
  }
  if (set(inserter_LeftSideBar))
    strokeAt(-edge, in.offsets[inserter_LeftSideBar], stroke / 2, RGB(0, 175, 0));
  if (set(inserter_RightSideBar))
    strokeAt(edge, in.offsets[inserter_RightSideBar], stroke / 2, RGB(0, 175, 0));
  if (set(inserter_PaintOnly)) {
    strokeAt(-edge, in.offsets[inserter_PaintOnly], 2, RGB(255, 175, 175));
    strokeAt(edge, in.offsets[inserter_PaintOnly], 2, RGB(255, 175, 175));
  }
  return shapes;
}

} // namespace inserter

namespace {

// The selection handlers cast the combo index straight back to a kind, so entries must stay in the
// order they are added; a sorting combo would mix up the kinds. An unknown selection falls back to
// the dowel bar.
void FillKinds(CComboBox& combo, unsigned selected)
{
  combo.ResetContent();
  for (unsigned kind = 0; kind < inserter_KindCount; ++kind)
    combo.AddString(CInserterDlg::Text(inserter::KindTextId(kind)));
  combo.SetCurSel(static_cast<int>(selected < inserter_KindCount ? selected : inserter_DowelBar));
}

// A control missing from the page is skipped silently.
void ShowItem(CWnd& page, UINT id, bool show)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void Refuse(CWnd* parent, UINT textId)
{
  V21MessageBoxB(0, textId, MB_OK | MB_ICONSTOP, parent);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// POI page

BEGIN_MESSAGE_MAP(CInserterPOIDlg, VU21TabDialog)
ON_WM_VSCROLL()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_EN_CHANGE(CInserterPOIDlg::kOffset, &CInserterPOIDlg::OnChangeOffset)
ON_CBN_SELCHANGE(CInserterPOIDlg::kType, &CInserterPOIDlg::OnSelchangeType)
END_MESSAGE_MAP()

CInserterPOIDlg::CInserterPOIDlg(CInserterDlg& dialog, double range)
    : VU21TabDialog(IDD, &dialog), m_dialog(dialog), m_range(range)
{
}

CInserterPOIDlg::~CInserterPOIDlg() = default;

void CInserterPOIDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kType, m_type);
  DDX_Control(pDX, kSlider, m_slider);
  DDX_HorizontalDistanceControl(pDX, kOffset, m_offset);
}

BOOL CInserterPOIDlg::OnInitDialog()
{
  // Units and value are set before the base call so that they are in place when it runs the first
  // data exchange. That call also attaches the combo and slider, which therefore cannot be used
  // before it.
  m_offset.SetUnits(CQuantityUnits::Instance());
  m_offset.m_value = m_offsets[m_kind];
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kTypeLabel, CInserterDlg::Text(CInserterDlg::IDS_TYPE));
  SetDlgItemText(kAheadLabel, CInserterDlg::Text(CInserterDlg::IDS_AHEAD));
  SetDlgItemText(kBehindLabel, CInserterDlg::Text(CInserterDlg::IDS_BEHIND));
  // Filling the controls can raise the same notifications as user input, so the change handlers
  // are held off until the page is set up.
  m_updating = true;
  FillKinds(m_type, inserter_DowelBar);
  m_kind = inserter_DowelBar;
  m_slider.SetRange(0, 100);
  ShowOffset();
  m_updating = false;
  // The sketch control only marks the place. Its rectangle is converted to the page's client
  // coordinates, as the page itself paints there, and it must be known before Redraw sizes the
  // bitmap.
  if (CWnd* area = GetDlgItem(kSketch)) {
    area->GetWindowRect(&m_area);
    ScreenToClient(&m_area);
  }
  Redraw();
  return TRUE;
}

// Puts the current kind's offset into both the edit and the slider. The previous guard state is
// restored rather than cleared, because OnInitDialog calls this with the guard already set and
// still needs it afterwards.
void CInserterPOIDlg::ShowOffset()
{
  const bool was = m_updating;
  m_updating = true;
  m_offset.m_value = m_offsets[m_kind];
  // Writing the edit's text sends EN_CHANGE at once. Without the guard, OnChangeOffset would read
  // the displayed text back over the stored offset.
  UpdateData(FALSE);
  m_slider.SetPos(inserter::OffsetToSlider(m_offsets[m_kind], m_range));
  m_updating = was;
}

// The scroll arguments are ignored and the position is read from the slider. Offsets set this way
// fall on steps of a hundredth of the range.
void CInserterPOIDlg::OnVScroll(UINT, UINT, CScrollBar*)
{
  if (m_updating)
    return;
  m_updating = true;
  m_offsets[m_kind] = inserter::SliderToOffset(m_slider.GetPos(), m_range);
  m_offset.m_value = m_offsets[m_kind];
  UpdateData(FALSE);
  m_updating = false;
  Redraw();
}

// The typed value is stored as it is, even where the slider has to stop at an end. The edit is not
// written back, which would disturb the text while the user is typing.
void CInserterPOIDlg::OnChangeOffset()
{
  if (m_updating)
    return;
  m_updating = true;
  UpdateData(TRUE);
  m_offsets[m_kind] = m_offset.m_value;
  m_slider.SetPos(inserter::OffsetToSlider(m_offset.m_value, m_range));
  m_updating = false;
  Redraw();
}

// No redraw is needed, since the sketch shows the offsets of every kind that is set and does not
// depend on which one is selected.
void CInserterPOIDlg::OnSelchangeType()
{
  const int at = m_type.GetCurSel();
  if (at < 0 || at >= static_cast<int>(inserter_KindCount))
    return;
  m_kind = static_cast<unsigned>(at);
  ShowOffset();
}

// Rebuilds the shapes and paints them into an off-screen bitmap that OnPaint copies to the window.
// The shapes are computed before the window check, so m_shapes is current even when nothing can be
// drawn.
void CInserterPOIDlg::Redraw()
{
  inserter::SketchInput input;
  input.offsets = m_offsets;
  input.range = m_range;
  input.width = m_width;
  input.length = m_length;
  input.fourTrack = m_fourTrack;
  input.tracks = m_tracks;
  m_shapes = inserter::SketchShapes(input, m_area.Width(), m_area.Height());
  if (!GetSafeHwnd() || m_area.IsRectEmpty())
    return;
  CClientDC screen(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&screen))
    return;
  // The bitmap is made once and reused, which relies on m_area keeping its size. It is created
  // from the screen DC because a fresh memory DC holds a monochrome bitmap and would yield one
  // without colours.
  if (!m_bitmap.GetSafeHandle() && !m_bitmap.CreateCompatibleBitmap(&screen, m_area.Width(), m_area.Height()))
    return;
  CBitmap* old = memory.SelectObject(&m_bitmap);
  memory.FillSolidRect(0, 0, m_area.Width(), m_area.Height(), ::GetSysColor(COLOR_BTNFACE));
  memory.SetBkMode(TRANSPARENT);
  // With the null brush, rectangles are outlines and do not cover what was drawn before them.
  CGdiObject* oldBrush = memory.SelectStockObject(NULL_BRUSH);
  for (const inserter::SketchShape& shape : m_shapes) {
    CPen pen(PS_SOLID, shape.penWidth, shape.colour);
    CPen* oldPen = memory.SelectObject(&pen);
    if (shape.kind == inserter::SketchShape::Rectangle) {
      memory.Rectangle(&shape.rect);
    } else {
      memory.MoveTo(shape.rect.left, shape.rect.top);
      memory.LineTo(shape.rect.right, shape.rect.bottom);
    }
    // The pen must leave the DC before it is destroyed at the end of this pass, as GDI does not
    // delete a selected object.
    memory.SelectObject(oldPen);
  }
  memory.SelectObject(oldBrush);
  // A bitmap can be selected into only one DC at a time, so it is released here for OnPaint to
  // select it into its own.
  memory.SelectObject(old);
  // No background erase is requested: the bitmap covers the whole area, and erasing first would
  // flicker.
  InvalidateRect(&m_area, FALSE);
}

void CInserterPOIDlg::OnPaint()
{
  // The paint DC is constructed before any early return because it validates the update region;
  // otherwise Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_bitmap.GetSafeHandle())
    return;
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc))
    return;
  CBitmap* old = memory.SelectObject(&m_bitmap);
  dc.BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}

void CInserterPOIDlg::OnDestroy()
{
  m_bitmap.DeleteObject();
  VU21TabDialog::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// Points page

BEGIN_MESSAGE_MAP(CInserterPointsDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(CInserterPointsDlg::kImport, &CInserterPointsDlg::OnImport)
ON_BN_CLICKED(CInserterPointsDlg::kManual, &CInserterPointsDlg::OnManual)
END_MESSAGE_MAP()

CInserterPointsDlg::CInserterPointsDlg(CInserterDlg& dialog) : VU21TabDialog(IDD, &dialog), m_dialog(dialog) {}

CInserterPointsDlg::~CInserterPointsDlg() = default;

void CInserterPointsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kAlignment, m_alignmentCombo);
  DDX_Control(pDX, kType, m_type);
  DDX_Control(pDX, kList, m_list);
  DDX_HorizontalDistanceControl(pDX, kStart, m_startEdit);
  DDX_HorizontalDistanceControl(pDX, kEnd, m_endEdit);
  DDX_HorizontalDistanceControl(pDX, kInterval, m_intervalEdit);
}

BOOL CInserterPointsDlg::OnInitDialog()
{
  // Units and values go in ahead of the base call, as on the other page, so the first exchange
  // already has them.
  for (CHorizontalDistanceEdit* edit : {&m_startEdit, &m_endEdit, &m_intervalEdit})
    edit->SetUnits(CQuantityUnits::Instance());
  m_startEdit.m_value = m_start;
  m_endEdit.m_value = m_end;
  m_intervalEdit.m_value = m_interval;
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kTypeLabel, CInserterDlg::Text(CInserterDlg::IDS_TYPE));
  SetDlgItemText(kStartLabel, CInserterDlg::Text(CInserterDlg::IDS_START));
  SetDlgItemText(kEndLabel, CInserterDlg::Text(CInserterDlg::IDS_END));
  SetDlgItemText(kIntervalLabel, CInserterDlg::Text(CInserterDlg::IDS_INTERVAL));
  // The stored kind, not the first bar's: OK without a visit of this page keeps the creator's.
  FillKinds(m_type, m_kind);

  m_alignmentCombo.ResetContent();
  // Without a design the list stays empty. A stored name selects the entry equal to it, the last
  // one if names repeat, and selects nothing if none matches; the design's current alignment is
  // used only when no name is stored.
  if (CQJ3File* design = m_dialog.m_designFile) {
    int selected = -1;
    for (std::uint16_t i = 0; i < design->NumberOfAlignments(); ++i) {
      CGeoRoad* road = design->Alignment(i);
      // A missing road still adds an empty entry, so that combo positions keep matching the
      // design's alignment indices, on which the current-index selection below relies.
      const CString name = road ? CString(road->Name()) : CString();
      const int at = m_alignmentCombo.AddString(name);
      if (!m_alignment.IsEmpty() && name == m_alignment)
        selected = at;
    }
    if (m_alignment.IsEmpty() && design->NumberOfAlignments() > 0)
      selected = design->CurrentAlignmentIndex();
    if (selected >= 0 && selected < m_alignmentCombo.GetCount())
      m_alignmentCombo.SetCurSel(selected);
  }

  CRect client;
  m_list.GetClientRect(&client);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The size is in tenths of a point, so 140 is 14 points. The list control uses the font without
  // owning it, so m_listFont has to last as long as the list's window.
  m_listFont.CreatePointFont(140, L"Arial bold");
  m_list.SetFont(&m_listFont);
  m_list.InsertColumn(0, CInserterDlg::Text(CInserterDlg::IDS_STATION), LVCFMT_LEFT, client.Width() * 6 / 10);
  m_list.InsertColumn(1, CInserterDlg::Text(CInserterDlg::IDS_TYPE), LVCFMT_LEFT, client.Width() * 3 / 10);
  FillList();

  m_importButton.reset(dlgfile_TextButton(this, kImport, CInserterDlg::Text(CInserterDlg::IDS_IMPORT).GetString()));
  m_manualButton.reset(dlgfile_TextButton(this, kManual, CInserterDlg::Text(CInserterDlg::IDS_MANUAL).GetString()));
  ShowMode();
  return TRUE;
}

// Rebuilds the rows from m_points, with stations converted from metres to the display unit. Before
// the window exists it does nothing, and OnInitDialog fills the list later. A selection that is
// negative or past the last row is ignored.
void CInserterPointsDlg::FillList()
{
  if (!m_list.GetSafeHwnd())
    return;
  m_list.DeleteAllItems();
  CQuantityUnits* units = CQuantityUnits::Instance();
  for (std::size_t i = 0; i < m_points.size(); ++i) {
    CString station;
    station.Format(L"%0.3f", units->MetresToHDistance(m_points[i].station));
    CString kind;
    kind.Format(L"f%d", int(m_points[i].code));
    const int row = m_list.InsertItem(static_cast<int>(i), station);
    m_list.SetItemText(row, 1, kind);
  }
  if (m_selection >= 0 && m_selection < m_list.GetItemCount()) {
    m_list.EnsureVisible(m_selection, FALSE);
    m_list.SetItemState(m_selection, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(m_selection);
    m_list.SetFocus();
  }
}

// Shows either the imported list or the measurement fields with the type, according to m_import.
// The alignment applies to both modes and stays visible.
void CInserterPointsDlg::ShowMode()
{
  const bool manual = !m_import;
  ShowItem(*this, kList, m_import);
  for (UINT id : {kStart, kStartLabel, kEnd, kEndLabel, kInterval, kIntervalLabel, kType, kTypeLabel})
    ShowItem(*this, id, manual);
  ShowItem(*this, kAlignment, true);
  ShowItem(*this, kAlignmentLabel, true);
}

// Copies the stored fields into the controls, the reverse of StoreControls except for the
// alignment, which is not rewritten here.
void CInserterPointsDlg::ShowStored()
{
  if (!GetSafeHwnd())
    return;
  m_type.SetCurSel(static_cast<int>(m_kind < inserter_KindCount ? m_kind : inserter_DowelBar));
  m_startEdit.m_value = m_start;
  m_endEdit.m_value = m_end;
  m_intervalEdit.m_value = m_interval;
  UpdateData(FALSE);
}

// Reads the controls into the page's fields without checking them, so callers validate afterwards.
// Without a window it leaves the fields alone, and with no type selected the earlier kind stays.
void CInserterPointsDlg::StoreControls()
{
  if (!GetSafeHwnd())
    return;
  UpdateData(TRUE);
  m_start = m_startEdit.m_value;
  m_end = m_endEdit.m_value;
  m_interval = m_intervalEdit.m_value;
  const int kind = m_type.GetCurSel();
  if (kind >= 0 && kind < static_cast<int>(inserter_KindCount))
    m_kind = static_cast<unsigned>(kind);
  m_alignmentCombo.GetWindowText(m_alignment);
}

int CInserterPointsDlg::OnSetActive()
{
  ShowStored();
  return 1;
}

// The controls are stored first so that the check sees what was just typed. A refused set
// therefore remains in the fields; the result 0 reports the refusal.
int CInserterPointsDlg::OnKillActive()
{
  StoreControls();
  // In import mode the start, end and interval are hidden and the paver works from the list.
  if (m_import || inserter::MeasurementsValid(m_start, m_end, m_interval))
    return 1;
  Refuse(this, CInserterDlg::IDS_INVALID_MEASUREMENT);
  return 0;
}

// The points read earlier are kept, but OK does not write them while the page is in manual mode.
void CInserterPointsDlg::OnManual()
{
  m_import = false;
  ShowMode();
}

void CInserterPointsDlg::OnImport()
{
  CString path;
  // Cancel on the file list reads nothing.
  if (!m_dialog.m_chooseImportFile || !m_dialog.m_chooseImportFile(this, path))
    return;
  ImportFile(path);
}

// Reads into a local list first, so a file that cannot be read or has fewer than
// kMinImportedPoints points leaves the present list and mode untouched.
void CInserterPointsDlg::ImportFile(const CString& path)
{
  std::vector<InserterPoint> read;
  if (!CDualPaver::ReadInserterPointsFromFile(path, read)) {
    Refuse(this, CInserterDlg::IDS_FAILED_TO_LOAD);
    return;
  }
  if (read.size() < inserter::kMinImportedPoints) {
    Refuse(this, CInserterDlg::IDS_FAILED_TO_PARSE);
    return;
  }
  // The data folder's file is written on OK: a Cancel leaves the list the machine reads from it.
  m_points = std::move(read);
  // Tells OK that this list came from a file chosen here; a list handed over by the dialog is not
  // written again.
  m_imported = true;
  FillList();
  m_import = true;
  ShowMode();
}

void CInserterPointsDlg::OnDestroy()
{
  m_importButton.reset();
  m_manualButton.reset();
  m_listFont.DeleteObject();
  VU21TabDialog::OnDestroy();
}

// ---------------------------------------------------------------------------------------------
// The dialog

BEGIN_MESSAGE_MAP(CInserterDlg, VU21GenericDlg)
ON_BN_CLICKED(CInserterDlg::kOk, &CInserterDlg::OnBnClickedOk)
ON_BN_CLICKED(CInserterDlg::kCancel, &CInserterDlg::OnBnClickedCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CInserterDlg::CInserterDlg(double range, CWnd* parent, UINT templateId)
    : VU21GenericDlg(templateId, parent), m_range(range)
{
  // The default chooser opens the modal file list and reports false unless it ends with OK. It is
  // held in a member, so another chooser can be put in its place before the points page calls it.
  m_chooseImportFile = [](CWnd* owner, CString& path) {
    CCSVListDlg list(CString(), owner, 0);
    if (list.DoModal() != IDOK)
      return false;
    path = list.GetPath();
    return true;
  };
}

CInserterDlg::~CInserterDlg() = default;

// An id without a string resource gives an empty text rather than an error.
CString CInserterDlg::Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

void CInserterDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CInserterDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The pages receive their values before they go to the tab control, because their OnInitDialog
  // reads these fields to fill the controls. The design file is not copied; the points page reads
  // it through its reference to the dialog.
  m_poiPage = std::make_unique<CInserterPOIDlg>(*this, m_range);
  m_poiPage->m_offsets = m_offsets;
  m_poiPage->m_width = m_width;
  m_poiPage->m_length = m_length;
  m_poiPage->m_fourTrack = m_fourTrack;
  m_poiPage->m_tracks = m_tracks;

  m_pointsPage = std::make_unique<CInserterPointsDlg>(*this);
  m_pointsPage->m_alignment = m_alignment;
  m_pointsPage->m_kind = m_kind;
  m_pointsPage->m_start = m_start;
  m_pointsPage->m_end = m_end;
  m_pointsPage->m_interval = m_interval;
  m_pointsPage->m_import = m_import;
  m_pointsPage->m_selection = m_selection;
  m_pointsPage->m_points = m_points;

  m_tabs.AddDialogToTab(m_poiPage.get(), Text(IDS_POI));
  m_tabs.AddDialogToTab(m_pointsPage.get(), Text(IDS_POINTS));
  m_tabs.Initialize(2, 0, 2, 2);
  m_tabs.SetActiveTab(0);
  SetOKCancelButtons(kOk, kCancel);
  return TRUE;
}

// Every check that can refuse comes before the first assignment, so a refusal leaves the dialog's
// own fields as they were.
void CInserterDlg::OnBnClickedOk()
{
  CInserterPointsDlg& points = *m_pointsPage;
  points.StoreControls();
  // Only the shown start, end and interval are checked: in import mode the user can neither see
  // nor change them, and the paver works from the list.
  if (!points.m_import && !inserter::MeasurementsValid(points.m_start, points.m_end, points.m_interval)) {
    Refuse(this, IDS_INVALID_MEASUREMENT);
    return;
  }
  // Points imported here become the data folder's list only now, and a list that cannot be
  // saved keeps the dialog open with nothing changed.
  if (points.m_import && points.m_imported &&
      !CDualPaver::WriteInserterPointsToInternalFile(points.m_points)) {
    Refuse(this, IDS_FAILED_TO_SAVE);
    return;
  }
  // The offsets need no storing step, since the first page's handlers update them on each change.
  m_offsets = m_poiPage->m_offsets;
  m_alignment = points.m_alignment;
  m_kind = points.m_kind;
  m_start = points.m_start;
  m_end = points.m_end;
  m_interval = points.m_interval;
  m_import = points.m_import;
  m_points = points.m_points;
  EndDialog(IDOK);
}

// Storing here changes the page's fields only; the dialog's fields keep their values because the
// copying back is done in OnBnClickedOk.
void CInserterDlg::OnBnClickedCancel()
{
  if (m_pointsPage)
    m_pointsPage->StoreControls();
  EndDialog(IDCANCEL);
}

void CInserterDlg::OnDestroy()
{
  // This must come before the windows are destroyed, since the control contents go with them and
  // StoreControls does nothing without a window.
  if (m_pointsPage && m_pointsPage->GetSafeHwnd())
    m_pointsPage->StoreControls();
  // The pages' windows go with the dialog's; the objects stay until the dialog object goes, so
  // that nothing holding a page (the tab control's entries) points at freed memory meanwhile.
  for (CWnd* page : {static_cast<CWnd*>(m_poiPage.get()), static_cast<CWnd*>(m_pointsPage.get())}) {
    if (page && page->GetSafeHwnd())
      page->DestroyWindow();
  }
  VU21GenericDlg::OnDestroy();
}
