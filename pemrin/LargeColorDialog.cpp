/*
 * Paints a grid of colour cells at the places of marker controls and lets the user frame one of
 * them. m_nSelected, a cell index or kSpecial, is what clicks change and painting shows;
 * m_clrColor, the result, changes only when the dialog closes with IDOK. Clicking a cell therefore
 * needs OK to take effect, while the transparent and complementary buttons set 0xFFFFFFFF and
 * close at once. Cancel leaves the colour given to the constructor.
 */
#include "pemrin/LargeColorDialog.h"

#include "pemrin/ColorDlgIds.h"
#include "pemrin/ColorFrame.h"
#include "pemrin/PemrinStrings.h"

namespace {

constexpr COLORREF kDefault = 0xFFFFFFFF;
constexpr int kBlack = 5;

} // namespace

// Cell i sits in column i / 6 and row i mod 6 of an 8 x 6 grid.
const int CLargeColorDialog::kCellIDs[kCells] = {
    10082, 10093, 10104, 10115, 10125, 10126, 10127, 10128, 10129, 10083, 10084, 10085,
    10086, 10087, 10088, 10089, 10090, 10091, 10092, 10094, 10095, 10096, 10097, 10098,
    10099, 10100, 10101, 10102, 10103, 10105, 10106, 10107, 10108, 10109, 10110, 10111,
    10112, 10113, 10114, 10116, 10117, 10118, 10119, 10120, 10121, 10122, 10123, 10124};

// COLORREF values hold blue, green and red from the high byte down, so 0x0000FF is red and
// 0xFF0000 is blue.
const COLORREF CLargeColorDialog::kColors[kCells] = {
    // column 0 (rows 0 to 5), then columns 1 to 7
    0x8080FF, 0x0000FF, 0x404080, 0x000080, 0x000040, 0x000000, //
    0x80FFFF, 0x00FFFF, 0x4080FF, 0x0080FF, 0x004080, 0x088080, //
    0x80FF80, 0x00FF80, 0x40FF00, 0x008000, 0x004000, 0x408080, //
    0x80FF00, 0x40FF00, 0x808000, 0x408000, 0x404000, 0x808080, //
    0xFFFF80, 0xFFFF00, 0x804000, 0xFF0000, 0x800000, 0x808040, //
    0xFF8000, 0xC08000, 0xFF8080, 0xA00000, 0x400000, 0xC0C0C0, //
    0xC080FF, 0xC08080, 0x400080, 0x800080, 0x400040, 0x400000, //
    0xFF80FF, 0xFF00FF, 0x8000FF, 0xFF0080, 0x800040, 0xFFFFFF};

BEGIN_MESSAGE_MAP(CLargeColorDialog, VU21GenericDlg)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_COLOR_OK, &CLargeColorDialog::OnOK)
ON_BN_CLICKED(IDC_COLOR_CANCEL, &CLargeColorDialog::OnCancel)
ON_BN_CLICKED(IDC_COLOR_SPECIAL, &CLargeColorDialog::OnSpecial)
ON_BN_CLICKED(IDC_COLOR_COMPLEMENTARY, &CLargeColorDialog::OnSpecial)
END_MESSAGE_MAP()

CLargeColorDialog::CLargeColorDialog(COLORREF clr, CWnd* pParent, UINT n, bool bAllowTransparent,
                                     bool bAllowComplementary)
    : VU21GenericDlg(IDD_LARGE_COLOR_DLG, pParent, n), m_clrColor(clr), m_bAllowTransparent(bAllowTransparent),
      m_bAllowComplementary(bAllowComplementary)
{
  // The first match wins: 0x40FF00 fills cells 14 and 19 and selects 14. A colour in no cell
  // leaves m_nSelected at 5, whose 0x000000 OK would then return.
  for (int i = 0; i < kCells; ++i)
    if (kColors[i] == clr) {
      m_nSelected = i;
      break;
    }
  if (clr == 0xFFFFFFFF && (bAllowTransparent || bAllowComplementary))
    m_nSelected = kSpecial;
}

CLargeColorDialog::~CLargeColorDialog()
{
  // Both pointers are null until OnInitDialog has run, and deleting null does nothing.
  delete m_pTransparentButton;
  delete m_pComplementaryButton;
}

void CLargeColorDialog::DoDataExchange(CDataExchange*) {}

BOOL CLargeColorDialog::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(IDC_COLOR_OK, IDC_COLOR_CANCEL);
  CString title = PemrinString(10024);
  SetTitle(IDC_COLOR_TITLE, title);
  m_pTransparentButton = new VU21BitmapButton(this, IDC_COLOR_SPECIAL, PemrinString(10229), kDefault, kDefault,
                                              kDefault, nullptr, kDefault, FALSE, false);
  m_pComplementaryButton = new VU21BitmapButton(this, IDC_COLOR_COMPLEMENTARY, PemrinString(10035), kDefault,
                                                kDefault, kDefault, nullptr, kDefault, FALSE, false);
  m_pTransparentButton->ShowWindow(m_bAllowTransparent ? SW_SHOW : SW_HIDE);
  m_pComplementaryButton->ShowWindow(m_bAllowComplementary ? SW_SHOW : SW_HIDE);
  return FALSE; // the focus was set here
}

CRect CLargeColorDialog::CellRect(int i)
{
  // An empty rectangle stands for an index outside the grid or a missing marker; OnPaint skips
  // such cells.
  CRect r(0, 0, 0, 0);
  if (i < 0 || i >= kCells)
    return r;
  if (CWnd* marker = GetDlgItem(kCellIDs[i])) {
    marker->GetWindowRect(&r);
    ScreenToClient(&r);
  }
  return r;
}

CRect CLargeColorDialog::SelectionArea(int selected)
{
  if (selected == kSpecial) {
    // With both buttons allowed the frame goes to the transparent one, because the value
    // 0xFFFFFFFF does not tell them apart.
    VU21BitmapButton* button = m_bAllowTransparent ? m_pTransparentButton
                                : m_bAllowComplementary ? m_pComplementaryButton
                                                        : nullptr;
    CRect r(0, 0, 0, 0);
    if (button && button->m_hWnd) {
      button->GetWindowRect(&r);
      ScreenToClient(&r);
    }
    return r;
  }
  return CellRect(selected);
}

void CLargeColorDialog::OnPaint()
{
  CPaintDC dc(this);
  const COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW);
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  for (int i = 0; i < kCells; ++i) {
    CRect r = CellRect(i);
    if (r.IsRectEmpty())
      continue;
    dc.FillSolidRect(&r, kColors[i]);
    dc.Draw3dRect(&r, dark, light);
    r.InflateRect(1, 1);
    dc.Draw3dRect(&r, dark, light);
  }
  // Drawn after the cells so that no neighbour paints over the frame.
  CRect area = SelectionArea(m_nSelected);
  if (area.IsRectEmpty())
    return;
  area.InflateRect(3, 3);
  DrawSelectionFrame(dc, area, m_nSelected == kSpecial ? 1 : 2);
}

void CLargeColorDialog::OnLButtonDown(UINT nFlags, CPoint point)
{
  for (int i = 0; i < kCells; ++i) {
    // A cell whose rectangle runs from 10 to 40 is hit at 11 to 38.
    const CRect r = CellRect(i);
    // Strictly inside: the cell's border lines do not count.
    if (point.x > r.left && point.x < r.right - 1 && point.y > r.top && point.y < r.bottom - 1) {
      CRect old = SelectionArea(m_nSelected);
      // One pixel more than the 3 that OnPaint adds around the area, so that the erase and repaint
      // take the old frame away.
      old.InflateRect(4, 4);
      InvalidateRect(&old);
      m_nSelected = i;
      CRect now = r;
      now.InflateRect(4, 4);
      InvalidateRect(&now);
      break;
    }
  }
  VU21GenericDlg::OnLButtonDown(nFlags, point);
}

void CLargeColorDialog::OnOK()
{
  if (m_nSelected == kSpecial)
    m_clrColor = 0xFFFFFFFF;
  else if (m_nSelected >= 0 && m_nSelected < kCells)
    m_clrColor = kColors[m_nSelected];
  EndDialog(IDOK);
}

void CLargeColorDialog::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CLargeColorDialog::OnSpecial()
{
  // Serves both buttons; m_nSelected need not change, because the dialog closes here without
  // passing through OnOK.
  m_clrColor = 0xFFFFFFFF;
  EndDialog(IDOK);
}
