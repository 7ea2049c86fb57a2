/*
 * Shows a modal colour picker whose cells are static controls, split between the dialog and a
 * scrolling child view, and reduces every choice of a cell to one byte, m_nColorIndex. The dialog
 * sets it directly for its own cells; the view posts WM_NULL with the address of its id, and
 * WindowProc picks that up. The selection frame moves between the two windows, so a choice in one
 * makes the other wipe its old frame. LayOut measures the title and the By Layer button, so both
 * must exist before it runs, and a pre-selection scrolls the view only after its first paint.
 */
#include "pemrin/ColorDlg.h"

#include "pemrin/ColorDlgIds.h"
#include "pemrin/ColorFrame.h"
#include "pemrin/PemrinStrings.h"
#include "zentha/DrawingHelpers.h"

namespace {

constexpr COLORREF kDefault = 0xFFFFFFFF;
// The cells: no text, sunken, notifying clicks, image centred.
constexpr DWORD kCellStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_SUNKEN | SS_NOTIFY | SS_CENTERIMAGE;
static_assert(kCellStyle == 0x50021300);

constexpr int kRowLength = 10;
constexpr int kHalfGap = 3; // between a row's odd and even halves
constexpr int kFirstViewId = IDC_COLOR_CELL_FIRST + qelv_util::ColorPalette::PALETTE_LARGE_START_INDEX;
constexpr int kLastViewId = IDC_COLOR_CELL_FIRST + qelv_util::ColorPalette::PALETTE_LARGE_END_INDEX;
constexpr BYTE kByLayerIndex = 255;

int IndexOfId(int id)
{
  // 10202 + 38 is 10240, or 40 * 256, so the remainder is the id less 10202: id 10219 gives 10257
  // % 256 = 17. Ids outside 10202 to 10457 wrap round to some valid index, so range tests are made
  // on the id itself.
  return (id + 38) % 256;
}

// The rectangle of a child window in its parent's client coordinates.
CRect ChildRect(CWnd& parent, HWND child)
{
  CRect r;
  ::GetWindowRect(child, &r);
  parent.ScreenToClient(&r);
  return r;
}

} // namespace

// ----- VU21ColorDlgPalette --------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VU21ColorDlgPalette, CScrollView)

BEGIN_MESSAGE_MAP(VU21ColorDlgPalette, CScrollView)
ON_WM_CREATE()
ON_CONTROL_RANGE(STN_CLICKED, kFirstViewId, kLastViewId, &VU21ColorDlgPalette::OnCellClicked)
ON_WM_CTLCOLOR()
ON_MESSAGE(VU21ColorDlgPalette::kPreselectMessage, &VU21ColorDlgPalette::OnPreselectMessage)
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

VU21ColorDlgPalette::VU21ColorDlgPalette() = default;

VU21ColorDlgPalette::~VU21ColorDlgPalette()
{
  // CStatic does not delete itself with its window, so the view owns these objects until here.
  for (CStatic*& cell : m_cells) {
    delete cell;
    cell = nullptr;
  }
}

std::vector<int> VU21ColorDlgPalette::RowIndices(int r) const
{
  if (r < 0 || r >= static_cast<int>(m_oddRows.size()))
    return {};
  std::vector<int> row = m_oddRows[static_cast<size_t>(r)];
  row.insert(row.end(), m_evenRows[static_cast<size_t>(r)].begin(), m_evenRows[static_cast<size_t>(r)].end());
  return row;
}

int VU21ColorDlgPalette::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CView::OnCreate(lpCreateStruct) == -1)
    return -1;
  m_hNotify = lpCreateStruct->hwndParent;
  const int first = qelv_util::ColorPalette::PALETTE_LARGE_START_INDEX;
  const int last = qelv_util::ColorPalette::PALETTE_LARGE_END_INDEX;
  m_oddRows.clear();
  m_evenRows.clear();
  for (int start = first; start + kRowLength - 1 <= last; start += kRowLength) {
    std::vector<int> odd, even;
    // A row starting at s gets s+8, s+6, s+4, s+2, s here and s+1, s+3, s+5, s+7, s+9 from the
    // next loop, so the neighbours s and s+1 meet in the middle.
    for (int k = kRowLength - 2; k >= 0; k -= 2)
      odd.push_back(start + k);
    for (int k = 1; k < kRowLength; k += 2)
      even.push_back(start + k);
    m_oddRows.push_back(odd);
    m_evenRows.push_back(even);
  }
  m_nRows = static_cast<int>(m_oddRows.size());

  const int width = lpCreateStruct->cx;
  const int s = ::GetSystemMetrics(SM_CXVSCROLL) / 2;
  // A width of 320 and a scroll bar of 17 give s = 8, a cell of 29 - 8 = 21, a gap of 110 / 13 = 8
  // and a pitch of 29. The left edge is then 27 / 2 - 8 = 5, which keeps the scroll bar's side
  // free.
  m_nCellSize = (width - 24) / 10 - s;
  m_nGap = (width - 10 * m_nCellSize) / 13;
  m_nPitch = m_nCellSize + m_nGap;
  const int x0 = (width - 10 * m_nPitch - kHalfGap) / 2 - s;
  m_nTotalHeight = m_nGap + m_nPitch * m_nRows;
  m_cellIDs.clear();
  for (int r = 0; r < m_nRows; ++r) {
    const std::vector<int> row = RowIndices(r);
    for (int k = 0; k < kRowLength; ++k) {
      const int left = x0 + k * m_nPitch + (k >= kRowLength / 2 ? kHalfGap : 0);
      const int top = x0 + r * m_nPitch;
      const int index = row[static_cast<size_t>(k)];
      const int id = IDC_COLOR_CELL_FIRST + index;
      auto* cell = new CStatic;
      cell->Create(L"", kCellStyle, CRect(left, top, left + m_nCellSize, top + m_nCellSize), this,
                   static_cast<UINT>(id));
      // Stored by palette index, not by place on screen; CellFrame relies on this.
      m_cells[static_cast<size_t>(index - first)] = cell;
      m_cellIDs.push_back(id);
    }
  }
  return 0;
}

void VU21ColorDlgPalette::OnInitialUpdate()
{
  CScrollView::OnInitialUpdate();
  CRect client;
  GetClientRect(&client);
  // Rounds up: 24 rows, a client height of 200 and a total height of 704 give 5503 / 704 = 7
  // visible rows, and below 30 / 7 = 4 pages. The lower limit of 1 keeps that second division away
  // from zero.
  const int visible = std::max(1, (m_nRows * client.Height() + m_nTotalHeight - 1) / std::max(1, m_nTotalHeight));
  m_nRowsPerPage = visible;
  m_nPages = (m_nRows + visible - 1) / visible;
  const int width = 10 * m_nCellSize;
  SetScrollSizes(MM_TEXT, CSize(width, m_nPitch * m_nRows), CSize(width, m_nPitch * visible - m_nGap),
                 CSize(width, m_nPitch));
  m_bInitialUpdateDone = true;
}

CRect VU21ColorDlgPalette::CellFrame(int id) const
{
  const int index = IndexOfId(id) - qelv_util::ColorPalette::PALETTE_LARGE_START_INDEX;
  if (id < kFirstViewId || id > kLastViewId || !m_cells[static_cast<size_t>(index)])
    return CRect(0, 0, 0, 0);
  CRect r = ChildRect(const_cast<VU21ColorDlgPalette&>(*this), m_cells[static_cast<size_t>(index)]->m_hWnd);
  // The focus rectangle and two black rings take three of these four pixels, so the frame stays
  // clear of the cell.
  r.InflateRect(4, 4);
  return r;
}

void VU21ColorDlgPalette::OnDraw(CDC* pDC)
{
  // The scroll view has shifted the origin by the scroll position, but CellFrame returns client
  // coordinates of cells that have already moved. Without this reset the frame would be shifted
  // twice.
  pDC->SetViewportOrg(0, 0);
  const CRect frame = CellFrame(m_nSelectedID);
  if (!frame.IsRectEmpty())
    DrawSelectionFrame(*pDC, frame);
  if (m_bInitialUpdateDone && m_bPreselect) {
    // With the flag cleared, the posted message takes Preselect past its early return. It is
    // posted because Preselect scrolls and repaints, which does not belong inside a paint.
    m_bInitialUpdateDone = false;
    PostMessage(kPreselectMessage, 0, static_cast<LPARAM>(m_nSelectedID));
  }
}

void VU21ColorDlgPalette::Preselect(int id)
{
  m_bPreselect = true;
  m_nSelectedID = m_nNotifyID = id;
  m_bHasSelection = true;
  if (m_bInitialUpdateDone)
    return; // the first paint posts the pre-selection again
  int row = 0;
  const int index = IndexOfId(id);
  for (int r = 0; r < m_nRows; ++r) {
    const std::vector<int> indices = RowIndices(r);
    if (std::find(indices.begin(), indices.end(), index) != indices.end()) {
      row = r;
      break;
    }
  }
  // Row 3 with a pitch of 29 and a gap of 8 scrolls to 79, leaving space above the row for its
  // frame. Row 0 gives a negative position, which the scroll view limits to 0.
  ScrollToPosition(CPoint(0, row * m_nPitch - m_nGap));
  m_bPreselect = false;
  Select(id);
}

LRESULT VU21ColorDlgPalette::OnPreselectMessage(WPARAM, LPARAM lParam)
{
  Preselect(static_cast<int>(lParam));
  return 0;
}

void VU21ColorDlgPalette::Select(int id)
{
  // The old area must be invalidated before m_rcSelection is overwritten, or the old frame would
  // stay on screen.
  InvalidateRect(&m_rcSelection);
  m_nSelectedID = m_nNotifyID = id;
  m_bHasSelection = true;
  m_rcSelection = CellFrame(id);
  InvalidateRect(&m_rcSelection);
  UpdateWindow();
  // The dialog reads the selected id through the address.
  ::PostMessageW(m_hNotify, WM_NULL, 0, reinterpret_cast<LPARAM>(&m_nNotifyID));
}

void VU21ColorDlgPalette::ClearSelection()
{
  // Id 0 is outside the view's cells, so OnDraw gets an empty rectangle and draws no frame. The -1
  // makes a notice still in the queue fail the dialog's range test, so it cannot replace a cell
  // just clicked there.
  m_nSelectedID = 0;
  m_nNotifyID = -1;
  InvalidateRect(&m_rcSelection);
}

void VU21ColorDlgPalette::OnCellClicked(UINT id)
{
  Select(static_cast<int>(id));
}

BOOL VU21ColorDlgPalette::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
  const BOOL moved = CScrollView::OnScrollBy(sizeScroll, bDoScroll);
  if (moved && bDoScroll && m_nSelectedID != 0) {
    // The frame goes with its cell.
    m_rcSelection = CellFrame(m_nSelectedID);
    InvalidateRect(&m_rcSelection);
  }
  return moved;
}

HBRUSH VU21ColorDlgPalette::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (id >= kFirstViewId && id <= kLastViewId) {
    const COLORREF color = m_palette[static_cast<BYTE>(IndexOfId(id))];
    // The brush is a member because Windows paints with it after this handler has returned.
    m_brCell.DeleteObject();
    m_brCell.CreateSolidBrush(color);
    pDC->SetBkColor(color);
  }
  return static_cast<HBRUSH>(m_brCell.GetSafeHandle());
}

int VU21ColorDlgPalette::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
  // Goes past CView, whose version deals with activating the view in a parent frame window; here
  // the parent is a dialog.
  return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
}

// ----- VU21ColorDlg ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(VU21ColorDlg, VU21GenericDlg)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_CONTROL_RANGE(STN_CLICKED, IDC_COLOR_CELL_FIRST, IDC_COLOR_CELL_FIRST + 8, &VU21ColorDlg::OnCellClicked)
ON_CONTROL_RANGE(STN_CLICKED, IDC_COLOR_CELL_FIRST + 249, IDC_COLOR_CELL_FIRST + 254, &VU21ColorDlg::OnCellClicked)
ON_BN_CLICKED(IDC_COLOR_OK, &VU21ColorDlg::OnOK)
ON_BN_CLICKED(IDC_COLOR_CANCEL, &VU21ColorDlg::OnCancel)
ON_BN_CLICKED(IDC_COLOR_BYLAYER, &VU21ColorDlg::OnByLayer)
ON_BN_CLICKED(IDC_COLOR_SPECIAL, &VU21ColorDlg::OnSpecial)
END_MESSAGE_MAP()

VU21ColorDlg::VU21ColorDlg(CWnd* pParent, UINT n) : VU21GenericDlg(IDD_V21_COLOR_DLG, pParent, n)
{
  Init(qelv_util::ColorPalette::PALETTE_WHITE_INDEX, Neither, false);
}

VU21ColorDlg::VU21ColorDlg(BYTE nIndex, ComplementaryTransparentOption option, bool bByLayer, CWnd* pParent, UINT n)
    : VU21GenericDlg(IDD_V21_COLOR_DLG, pParent, n)
{
  Init(nIndex, option, bByLayer);
}

VU21ColorDlg::VU21ColorDlg(COLORREF clr, bool bTransparent, bool bComplementary, bool bByLayer, CWnd* pParent,
                           UINT n)
    : VU21GenericDlg(IDD_V21_COLOR_DLG, pParent, n)
{
  ComplementaryTransparentOption option = Neither;
  if (bTransparent && !bComplementary)
    option = Transparent;
  else if (bComplementary && !bTransparent)
    option = Complementary;
  // The search uses the default palette, since SetColorPalette can be called only after
  // construction and does not search again.
  Init(m_palette.FindClosestColor(clr), option, bByLayer);
}

void VU21ColorDlg::Init(BYTE index, ComplementaryTransparentOption option, bool byLayer)
{
  m_nColorIndex = m_nInitialIndex = index;
  m_option = option;
  m_bByLayer = byLayer;
  m_clrByLayer = 0xFFFFFFFF;
}

VU21ColorDlg::~VU21ColorDlg()
{
  delete m_pComplTranspButton;
  delete m_pByLayerButton;
  for (CStatic*& cell : m_cells) {
    delete cell;
    cell = nullptr;
  }
}

COLORREF VU21ColorDlg::GetColor()
{
  // OnSpecial sets one of these flags according to m_option and leaves the index alone, so
  // GetColorIndex does not reveal such a choice.
  if (m_bComplementaryChosen)
    return _complementarycolor(m_palette[m_nColorIndex]);
  if (m_bTransparentChosen)
    return V21_TRANSPARENT_COLOR;
  return m_palette[m_nColorIndex];
}

void VU21ColorDlg::DoDataExchange(CDataExchange*) {}

bool VU21ColorDlg::IsDialogCellIndex(int index)
{
  using P = qelv_util::ColorPalette;
  return (index >= P::PALETTE_SECOND_START_INDEX && index <= P::PALETTE_SECOND_END_INDEX) ||
         (index >= P::PALETTE_THIRD_START_INDEX && index <= P::PALETTE_THIRD_END_INDEX);
}

BOOL VU21ColorDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  if (m_option == Complementary || m_option == Transparent) {
    m_pComplTranspButton = new VU21BitmapButton(this, IDC_COLOR_SPECIAL, PemrinString(10035), kDefault, kDefault,
                                                kDefault, nullptr, kDefault, FALSE, false);
  } else if (CWnd* special = GetDlgItem(IDC_COLOR_SPECIAL)) {
    special->ShowWindow(SW_HIDE);
  }
  // Created even when By Layer is not offered, and then hidden, because LayOut takes its top edge
  // as the lower limit of the view.
  m_pByLayerButton = new VU21BitmapButton(this, IDC_COLOR_BYLAYER, PemrinString(10235), m_clrByLayer,
                                          V21_TRANSPARENT_COLOR, m_clrByLayer, nullptr,
                                          _complementarycolor(m_clrByLayer), FALSE, false);
  if (!m_bByLayer)
    m_pByLayerButton->ShowWindow(SW_HIDE);
  SetOKCancelButtons(IDC_COLOR_OK, IDC_COLOR_CANCEL);
  CString title = PemrinString(10024);
  SetTitle(IDC_COLOR_TITLE, title);
  LayOut();
  // 255 marks By Layer as the current choice for OnPaint. A colour of the view is handed on to it,
  // while one in the dialog's own rows needs nothing more, as OnPaint frames it.
  if (m_bByLayer)
    m_nColorIndex = kByLayerIndex;
  else if (m_nColorIndex >= qelv_util::ColorPalette::PALETTE_LARGE_START_INDEX &&
           m_nColorIndex <= qelv_util::ColorPalette::PALETTE_LARGE_END_INDEX && m_pPaletteView)
    m_pPaletteView->Preselect(CtlID());
  return TRUE;
}

void VU21ColorDlg::LayOut()
{
  CRect window;
  GetWindowRect(&window);
  const int W = window.Width();
  // A window 320 wide gives cells of 33 - 1 = 32, a gap of 32 / 18 + 1 = 2 and a margin of 14 / 2
  // - 1 = 6, so nine cells run from 6 to 310.
  const int b = (W - 18) / 9 - 1;
  const int g = (W - 9 * b) / 18 + 1;
  m_nMargin = (W - 9 * (b + g)) / 2 - 1;
  int top = 2;
  if (m_titleButton && m_titleButton->m_hWnd)
    top = ChildRect(*this, m_titleButton->m_hWnd).bottom + 4;
  m_cellIDs.clear();
  size_t made = 0;
  auto makeCell = [&](int index, const CRect& r) {
    auto* cell = new CStatic;
    cell->Create(L"", kCellStyle, r, this, static_cast<UINT>(IDC_COLOR_CELL_FIRST + index));
    // Nine basic colours and six greys fill the 15 slots exactly, so a wider index range needs a
    // larger array.
    m_cells[made++] = cell;
    m_cellIDs.push_back(IDC_COLOR_CELL_FIRST + index);
    if (index == m_nColorIndex) {
      m_rcSelection = r;
      ::InflateRect(&m_rcSelection, 4, 4);
    }
  };
  const int firstBottom = top + b;
  for (int k = 0; k <= qelv_util::ColorPalette::PALETTE_SECOND_END_INDEX; ++k) {
    const int left = m_nMargin + k * (b + g);
    makeCell(k, CRect(left, top, left + b, firstBottom));
  }
  const int secondTop = firstBottom + g;
  const int secondBottom = firstBottom + b;
  for (int index = qelv_util::ColorPalette::PALETTE_THIRD_START_INDEX;
       index <= qelv_util::ColorPalette::PALETTE_THIRD_END_INDEX; ++index) {
    const int left = m_nMargin + (index - qelv_util::ColorPalette::PALETTE_THIRD_START_INDEX) * (b + g);
    makeCell(index, CRect(left, secondTop, left + b, secondBottom));
  }
  m_nPaletteTop = secondBottom + 2 * g;

  int bottom = m_nPaletteTop + 100;
  if (m_pByLayerButton && m_pByLayerButton->m_hWnd)
    bottom = ChildRect(*this, m_pByLayerButton->m_hWnd).top - 5;
  m_pPaletteView = static_cast<VU21ColorDlgPalette*>(RUNTIME_CLASS(VU21ColorDlgPalette)->CreateObject());
  if (!m_pPaletteView->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, CRect(2, m_nPaletteTop, W - 8, bottom), this,
                              IDC_COLOR_PALETTE_VIEW)) {
    delete m_pPaletteView;
    m_pPaletteView = nullptr;
    return;
  }
  // Called by hand because no frame window sends the initial update here. It sets the scroll
  // sizes, so the view is shown only afterwards.
  m_pPaletteView->OnInitialUpdate();
  m_pPaletteView->ShowWindow(SW_SHOW);
}

void VU21ColorDlg::OnPaint()
{
  // Needed even when no frame is drawn: it validates the update region, without which WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  if (m_bByLayer && m_nColorIndex == kByLayerIndex && m_pByLayerButton && m_pByLayerButton->m_hWnd) {
    CRect r = ChildRect(*this, m_pByLayerButton->m_hWnd);
    r.InflateRect(3, 3);
    m_rcByLayer = r;
    DrawSelectionFrame(dc, r);
  } else if (IsDialogCellIndex(m_nColorIndex)) {
    if (CWnd* cell = GetDlgItem(CtlID())) {
      CRect r = ChildRect(*this, cell->m_hWnd);
      // Two pixels lie within the four that SelectionUpdate invalidates, so an old frame is wiped
      // completely.
      r.InflateRect(2, 2);
      DrawSelectionFrame(dc, r);
    }
  }
}

void VU21ColorDlg::OnDestroy()
{
  // The view deletes itself with its window.
  m_pPaletteView = nullptr;
  VU21GenericDlg::OnDestroy();
}

HBRUSH VU21ColorDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
  const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  if (std::find(m_cellIDs.begin(), m_cellIDs.end(), id) != m_cellIDs.end()) {
    const COLORREF color = m_palette[static_cast<BYTE>(IndexOfId(id))];
    m_brCell.DeleteObject();
    m_brCell.CreateSolidBrush(color);
    pDC->SetBkColor(color);
    return static_cast<HBRUSH>(m_brCell.GetSafeHandle());
  }
  return VU21GenericDlg::OnCtlColor(pDC, pWnd, nCtlColor);
}

void VU21ColorDlg::OnCellClicked(UINT id)
{
  m_nColorIndex = static_cast<BYTE>(IndexOfId(static_cast<int>(id)));
  if (m_pPaletteView)
    m_pPaletteView->ClearSelection();
  SelectionUpdate();
}

LRESULT VU21ColorDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // The view's selection: the address of its posted id. Read only while that view is alive.
  if (message == WM_NULL && lParam && m_pPaletteView &&
      lParam == reinterpret_cast<LPARAM>(&m_pPaletteView->NotifyID())) {
    // The id is read from the view, not from the message, so two quick clicks both yield the
    // latest cell.
    const int id = m_pPaletteView->NotifyID();
    if (id >= kFirstViewId && id <= kLastViewId) {
      m_nColorIndex = static_cast<BYTE>(IndexOfId(id));
      SelectionUpdate();
    }
    return 0;
  }
  return VU21GenericDlg::WindowProc(message, wParam, lParam);
}

void VU21ColorDlg::SelectionUpdate()
{
  if (m_pPaletteView)
    m_pPaletteView->InvalidateRect(&m_pPaletteView->SelectionRect());
  // The old area goes first, before it is replaced below. For a colour chosen in the view no new
  // area is set, and the dialog's frame just disappears.
  InvalidateRect(&m_rcSelection);
  if (IsDialogCellIndex(m_nColorIndex))
    if (CWnd* cell = GetDlgItem(CtlID())) {
      m_rcSelection = ChildRect(*this, cell->m_hWnd);
      ::InflateRect(&m_rcSelection, 4, 4);
      InvalidateRect(&m_rcSelection);
    }
  // Emptied after use, so only the first choice of a cell repaints the area round the By Layer
  // button.
  if (m_bByLayer && !::IsRectEmpty(&m_rcByLayer)) {
    InvalidateRect(&m_rcByLayer);
    ::SetRectEmpty(&m_rcByLayer);
  }
  UpdateWindow();
}

void VU21ColorDlg::OnOK()
{
  EndDialog(IDOK);
}

void VU21ColorDlg::OnCancel()
{
  // Undoes the clicks and also the 255 set at the start for By Layer, so the caller gets back the
  // index it passed in.
  m_nColorIndex = m_nInitialIndex;
  EndDialog(IDCANCEL);
}

void VU21ColorDlg::OnByLayer()
{
  // The result is the palette index nearest to the layer's colour, looked up here instead of
  // returning the 255 marker.
  m_nColorIndex = m_palette.FindClosestColor(m_clrByLayer);
  EndDialog(IDOK);
}

void VU21ColorDlg::OnSpecial()
{
  if (m_option == Complementary)
    m_bComplementaryChosen = true;
  else if (m_option == Transparent)
    m_bTransparentChosen = true;
  EndDialog(IDOK);
}
