/*
 * Implements the wizard pages for blade wear entry on one shared base that handles navigation,
 * sheet title, picture and text font. Values travel from the constructor into plain members, from
 * there into the edits before each data exchange, and back into the members when the page is left
 * or accepted. Next and Finish on the pages that take a measurement go through a check that can
 * hold the wizard where it is. Pages move the sheet by index, so each page's index must match the
 * order in which the owner adds it. The picture lives in a memory DC from dialog creation to
 * window destruction and is copied out on every paint.
 */
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "pemrin/ControlFonts.h"
#include "pemrin/V21MessageBox.h"
#include "platform/gui/PropSheet.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

#include <cmath>

namespace {

using gnss_page::Text;

constexpr UINT IDS_BLADE_WEAR = 13154;
constexpr UINT IDS_NULL_VALUE = 13713;
constexpr UINT IDS_INVALID_MEASUREMENT = 13533;
constexpr UINT IDS_SLANT = 14500;
constexpr UINT IDS_ABOVE = 14518;
constexpr UINT IDS_GEOMETRY_TEXT = 14532;
constexpr UINT IDS_BOLTS_TEXT = 14529;
constexpr UINT IDS_MARK_BOLTS = 14531;
constexpr UINT IDS_BLADE_GEOMETRY = 14523;
constexpr UINT IDS_APPLY_TEXT = 14528;

// The colour the pictures leave out: pure blue.
constexpr COLORREF kPictureTransparent = RGB(0, 0, 255);

// The stop-icon refusal of a measurement page, captioned "Blade Wear".
void Refuse(CWnd* page, UINT textId)
{
  V21MessageBoxB(IDS_BLADE_WEAR, textId, MB_OK | MB_ICONSTOP, page);
}

// A control id absent from the template is passed over, so pages that share a template can call
// this freely.
void ShowControl(CWnd& page, UINT id, bool show)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

} // namespace

// ---- CYalbrinWizardPage ----

BEGIN_MESSAGE_MAP(CYalbrinWizardPage, CWizardPage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CYalbrinWizardPage::CYalbrinWizardPage(UINT templateId, UINT pictureId, int pageIndex, bool lastPage, bool textFont)
    : CWizardPage(templateId, nullptr), m_nPageIndex(pageIndex), m_bLastPage(lastPage), m_pictureId(pictureId),
      m_withTextFont(textFont)
{
}

// OnDestroy has normally released the picture already. The second call then finds no handles and
// does nothing, while a page whose window was never created also ends cleanly.
CYalbrinWizardPage::~CYalbrinWizardPage()
{
  ReleasePicture();
}

// The index decides Back and the last-page flag decides Finish or Next. Page 0 of two gets Next
// alone, page 1 as the last gets Back and Finish, and a single page gets Finish alone.
DWORD CYalbrinWizardPage::WizardButtons() const
{
  if (m_bLastPage)
    return m_nPageIndex == 0 ? PSWIZB_FINISH : (PSWIZB_BACK | PSWIZB_FINISH);
  return m_nPageIndex == 0 ? PSWIZB_NEXT : (PSWIZB_BACK | PSWIZB_NEXT);
}

CPropertySheet* CYalbrinWizardPage::Sheet()
{
  return m_pWizard ? m_pWizard : GetParent();
}

LRESULT CYalbrinWizardPage::GoTo(int index)
{
  if (CPropertySheet* sheet = Sheet())
    sheet->SetActivePage(index);
  // The sheet has already been moved by SetActivePage. Any other answer to a wizard notification
  // could let the framework make its own move on top of this one.
  return -1;
}

void CYalbrinWizardPage::SetSheetTitle(const CString& title)
{
  if (CPropertySheet* sheet = Sheet())
    sheet->SetTitle(title);
}

// Undoes LoadPicture in reverse order and copes with a load that stopped halfway. GDI does not
// delete a bitmap that is still selected into a DC, so the DC's earlier bitmap goes back in first,
// then the DC goes, then the picture.
void CYalbrinWizardPage::ReleasePicture()
{
  if (m_memDC.m_hDC) {
    if (m_previousBitmap)
      ::SelectObject(m_memDC.m_hDC, m_previousBitmap);
    m_memDC.DeleteDC();
  }
  m_previousBitmap = nullptr;
  if (m_picture.m_hObject)
    m_picture.DeleteObject();
  m_pictureLoaded = false;
}

// Starts from a clean state so that a repeated call leaks nothing. An early return leaves
// m_pictureLoaded false, which OnPaint takes as nothing to draw; a DC created before the failure
// stays in m_memDC until ReleasePicture.
void CYalbrinWizardPage::LoadPicture()
{
  ReleasePicture();
  CClientDC pageDC(this);
  if (!m_memDC.CreateCompatibleDC(&pageDC))
    return;
  // The pictures come with the resource library; without one the page draws none.
  if (m_pictureId == 0 || !m_picture.LoadBitmap(m_pictureId))
    return;
  // The handle returned here is the bitmap the new DC came with. It is kept because ReleasePicture
  // has to select it back before the picture can be deleted.
  m_previousBitmap = ::SelectObject(m_memDC.m_hDC, m_picture.m_hObject);
  m_pictureLoaded = true;
}

BOOL CYalbrinWizardPage::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  SetSheetTitle(m_strTitle);
  if (CWnd* frame = GetDlgItem(static_cast<int>(kPictureFrame))) {
    // GetWindowRect answers in screen coordinates, while OnPaint draws in the page's client
    // coordinates, hence the conversion. Without the frame control the rectangle keeps its earlier
    // value.
    frame->GetWindowRect(&m_pictureRect);
    ScreenToClient(&m_pictureRect);
  }
  LoadPicture();
  if (m_withTextFont) {
    // CreatePointFont counts in tenths of a point, so 14 points are passed as 140. The font is a
    // member because a control does not own the font it is given: it must last as long as the
    // control uses it.
    if (m_textFont.CreatePointFont(kTextPoints * 10, _V21DialogFont()))
      if (CWnd* text = GetDlgItem(static_cast<int>(kText)))
        text->SetFont(&m_textFont);
  }
  return TRUE;
}

// Buttons and title belong to the sheet and are shared by its pages, so each page sets its own
// again whenever it becomes active. UpdateData(FALSE) then puts the edit values on screen, which
// is why derived pages load their edits before calling this.
BOOL CYalbrinWizardPage::OnSetActive()
{
  if (CPropertySheet* sheet = Sheet(); sheet && sheet->m_hWnd)
    ::PostMessageW(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(WizardButtons()));
  SetSheetTitle(m_strTitle);
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

// The fields are read even on page 0, where there is no page to go back to and the answer -1 keeps
// the sheet in place.
LRESULT CYalbrinWizardPage::OnWizardBack()
{
  UpdateData(TRUE);
  if (m_nPageIndex == 0)
    return -1;
  return GoTo(m_nPageIndex - 1);
}

LRESULT CYalbrinWizardPage::OnWizardNext()
{
  UpdateData(TRUE);
  // No upper limit is tested here: a last page shows Finish in place of Next, so this index is
  // expected to exist.
  return GoTo(m_nPageIndex + 1);
}

void CYalbrinWizardPage::OnPaint()
{
  CPaintDC dc(this);
  if (!m_pictureLoaded)
    return;
  BITMAP info{};
  m_picture.GetBitmap(&info);
  // Drawn at the frame's top left corner in the bitmap's own size, without scaling. The frame's
  // width and height play no part, so a larger bitmap extends beyond the frame.
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, info.bmWidth, info.bmHeight,
                  m_memDC.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight, kPictureTransparent);
}

void CYalbrinWizardPage::OnDestroy()
{
  ReleasePicture();
  CWizardPage::OnDestroy();
}

// ---- CYalbrinBladeWearSetupDlg ----

CYalbrinBladeWearSetupDlg::CYalbrinBladeWearSetupDlg(CString title, double slant, double above, double horizontal,
                                                     int pageIndex, bool lastPage)
    : CYalbrinWizardPage(IDD, kPicture, pageIndex, lastPage, true), m_dSlant(slant), m_dAbove(above),
      m_dHorizontal(horizontal)
{
  m_strTitle = title;
  // A measurement below the reference can be typed.
  m_slantEdit.SetPositiveOnly(false);
  // Both edits must admit a minus sign, since AcceptMeasurements has a rule of its own for
  // negative pairs.
  m_aboveEdit.SetPositiveOnly(false);
}

CYalbrinBladeWearSetupDlg::~CYalbrinBladeWearSetupDlg() = default;

void CYalbrinBladeWearSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  CYalbrinWizardPage::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kSlant), m_slantEdit);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kAbove), m_aboveEdit);
}

BOOL CYalbrinBladeWearSetupDlg::OnInitDialog()
{
  // The edits get their values before the base call because the dialog's initialisation performs
  // the first transfer to the controls.
  m_slantEdit.m_value = m_dSlant;
  m_aboveEdit.m_value = m_dAbove;
  CYalbrinWizardPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kSlantLabel), Text(IDS_SLANT));
  SetDlgItemText(static_cast<int>(kAboveLabel), Text(IDS_ABOVE));
  SetDlgItemText(static_cast<int>(kText), Text(IDS_GEOMETRY_TEXT));
  return TRUE;
}

BOOL CYalbrinBladeWearSetupDlg::OnSetActive()
{
  // Reloads the edits from the members, so a user who returns to the page sees what OnKillActive
  // last stored.
  m_slantEdit.m_value = m_dSlant;
  m_aboveEdit.m_value = m_dAbove;
  return CYalbrinWizardPage::OnSetActive();
}

BOOL CYalbrinBladeWearSetupDlg::OnKillActive()
{
  UpdateData(TRUE);
  // Taken as typed: the checks belong to Next and Finish; the third side stays as it was.
  m_dSlant = m_slantEdit.m_value;
  // Until AcceptMeasurements succeeds, m_dHorizontal may therefore belong to an earlier pair of
  // distances than the two members beside it.
  m_dAbove = m_aboveEdit.m_value;
  return CWizardPage::OnKillActive();
}

// Nothing is stored until both checks pass, so a refusal leaves the three members as they were.
// Slant 0.5 and above 0.3 give sqrt(0.25 - 0.09) = 0.4. Slant 0.3 and above -0.5 pass the first
// comparison but fail on the squares, 0.25 against 0.09. Equal positive values are accepted and
// give 0.
bool CYalbrinBladeWearSetupDlg::AcceptMeasurements()
{
  UpdateData(TRUE);
  const double slant = m_slantEdit.m_value;
  const double above = m_aboveEdit.m_value;
  // Tested before the geometry: the marker is a tiny positive number, so an empty field would
  // otherwise be calculated with as if it were nearly zero. Exact comparison works because the
  // marker is stored and not computed.
  if (slant == GEO_UNSET || above == GEO_UNSET) {
    Refuse(this, IDS_NULL_VALUE);
    return false;
  }
  // Above may not exceed slant; and with negative values the third side must still exist
  // (above² greater than slant² would make it the root of a negative number).
  if (above > slant || above * above > slant * slant) {
    Refuse(this, IDS_INVALID_MEASUREMENT);
    return false;
  }
  m_dSlant = slant;
  m_dAbove = above;
  m_dHorizontal = std::sqrt(slant * slant - above * above);
  return true;
}

LRESULT CYalbrinBladeWearSetupDlg::OnWizardBack()
{
  return CYalbrinWizardPage::OnWizardBack();
}

// Does not call the base version, which would move on without the check.
LRESULT CYalbrinBladeWearSetupDlg::OnWizardNext()
{
  if (!AcceptMeasurements())
    return -1;
  return GoTo(m_nPageIndex + 1);
}

BOOL CYalbrinBladeWearSetupDlg::OnWizardFinish()
{
  // FALSE keeps the sheet open after the refusal message, so the user can correct the distances.
  if (!AcceptMeasurements())
    return FALSE;
  return CWizardPage::OnWizardFinish();
}

// ---- CYalbrinBladeWearEntryDlg ----

CYalbrinBladeWearEntryDlg::CYalbrinBladeWearEntryDlg(CString title, double value, int pageIndex, bool lastPage)
    : CYalbrinWizardPage(IDD, kPicture, pageIndex, lastPage, false), m_dValue(value)
{
  m_strTitle = title;
}

CYalbrinBladeWearEntryDlg::~CYalbrinBladeWearEntryDlg() = default;

void CYalbrinBladeWearEntryDlg::DoDataExchange(CDataExchange* pDX)
{
  CYalbrinWizardPage::DoDataExchange(pDX);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kValue), m_valueEdit);
}

BOOL CYalbrinBladeWearEntryDlg::OnInitDialog()
{
  // Set ahead of the base call for the same reason as on the geometry page: the first transfer to
  // the control happens inside it.
  m_valueEdit.m_value = m_dValue;
  CYalbrinWizardPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kValueLabel), Text(IDS_SLANT));
  return TRUE;
}

BOOL CYalbrinBladeWearEntryDlg::OnSetActive()
{
  m_valueEdit.m_value = m_dValue;
  return CYalbrinWizardPage::OnSetActive();
}

BOOL CYalbrinBladeWearEntryDlg::OnKillActive()
{
  UpdateData(TRUE);
  // Stored unchecked, an empty field included, so that leaving by Back does not lose or refuse
  // what was typed.
  m_dValue = m_valueEdit.m_value;
  return CWizardPage::OnKillActive();
}

// An empty field is the one thing refused here; the page sets no limits on sign or size. The
// member changes on success alone.
bool CYalbrinBladeWearEntryDlg::AcceptValue()
{
  UpdateData(TRUE);
  if (m_valueEdit.m_value == GEO_UNSET) {
    Refuse(this, IDS_NULL_VALUE);
    return false;
  }
  m_dValue = m_valueEdit.m_value;
  return true;
}

LRESULT CYalbrinBladeWearEntryDlg::OnWizardBack()
{
  return CYalbrinWizardPage::OnWizardBack();
}

LRESULT CYalbrinBladeWearEntryDlg::OnWizardNext()
{
  if (!AcceptValue())
    return -1;
  return GoTo(m_nPageIndex + 1);
}

BOOL CYalbrinBladeWearEntryDlg::OnWizardFinish()
{
  if (!AcceptValue())
    return FALSE;
  return CWizardPage::OnWizardFinish();
}

// ---- CYalbrinBladeWearBoltsDlg ----

CYalbrinBladeWearBoltsDlg::CYalbrinBladeWearBoltsDlg(double edgeToBolt, double boltSpacing, bool apply, int pageIndex,
                                                     bool lastPage)
    : CYalbrinWizardPage(IDD, apply ? kApplyPicture : kPicture, pageIndex, lastPage, true),
      m_dEdgeToBolt(edgeToBolt), m_dBoltSpacing(boltSpacing), m_bApply(apply)
{
  // The flag also chose the picture in the base constructor, so title, picture and behaviour in
  // OnInitDialog follow from this one argument.
  m_strTitle = Text(apply ? IDS_BLADE_GEOMETRY : IDS_BLADE_WEAR);
}

CYalbrinBladeWearBoltsDlg::~CYalbrinBladeWearBoltsDlg() = default;

void CYalbrinBladeWearBoltsDlg::DoDataExchange(CDataExchange* pDX)
{
  CYalbrinWizardPage::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, static_cast<int>(kEdgeToBolt), m_edgeToBoltEdit);
  DDX_HorizontalDistanceControl(pDX, static_cast<int>(kBoltSpacing), m_boltSpacingEdit);
}

BOOL CYalbrinBladeWearBoltsDlg::OnInitDialog()
{
  m_edgeToBoltEdit.m_value = m_dEdgeToBolt;
  m_boltSpacingEdit.m_value = m_dBoltSpacing;
  CYalbrinWizardPage::OnInitDialog();
  if (m_bApply) {
    SetDlgItemText(static_cast<int>(kText), Text(IDS_APPLY_TEXT));
    return TRUE;
  }
  // In this mode the page is an instruction only. Its distance fields and their labels are hidden,
  // and the text takes over the space they leave.
  for (UINT id : {kEdgeToBolt, kBoltSpacing, kEdgeToBoltLabel, kBoltSpacingLabel})
    ShowControl(*this, id, false);
  if (CWnd* text = GetDlgItem(static_cast<int>(kText))) {
    CRect r;
    text->GetWindowRect(&r);
    // SWP_NOMOVE makes the two zeros irrelevant: the text keeps its place and width and gets a
    // height of kTextHeight.
    text->SetWindowPos(nullptr, 0, 0, r.Width(), kTextHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    text->SetWindowText(Text(IDS_BOLTS_TEXT));
  }
  SetDlgItemText(static_cast<int>(kSecondText), Text(IDS_MARK_BOLTS));
  // Has to follow the base call, which measures the rectangle. A picture whose frame starts at y =
  // 200 is drawn from y = 120.
  m_pictureRect.OffsetRect(0, -kPictureRise);
  return TRUE;
}

BOOL CYalbrinBladeWearBoltsDlg::OnSetActive()
{
  m_edgeToBoltEdit.m_value = m_dEdgeToBolt;
  m_boltSpacingEdit.m_value = m_dBoltSpacing;
  return CYalbrinWizardPage::OnSetActive();
}

BOOL CYalbrinBladeWearBoltsDlg::OnKillActive()
{
  UpdateData(TRUE);
  // With the fields hidden the two distances keep the values the constructor received; with them
  // shown the edits are stored without a check.
  if (m_bApply) {
    m_dEdgeToBolt = m_edgeToBoltEdit.m_value;
    m_dBoltSpacing = m_boltSpacingEdit.m_value;
  }
  return CWizardPage::OnKillActive();
}

// ---- CYalbrinWarningDlg ----

CYalbrinWarningDlg::CYalbrinWarningDlg(CString title, CString text, unsigned pictureId, int pageIndex, bool lastPage)
    : CYalbrinWizardPage(IDD, pictureId, pageIndex, lastPage, true), m_strText(text)
{
  m_strTitle = title;
}

CYalbrinWarningDlg::~CYalbrinWarningDlg() = default;

void CYalbrinWarningDlg::DoDataExchange(CDataExchange* pDX)
{
  CYalbrinWizardPage::DoDataExchange(pDX);
}

BOOL CYalbrinWarningDlg::OnInitDialog()
{
  CYalbrinWizardPage::OnInitDialog();
  // The template is the one the bolts page uses, so that page's distance fields and labels exist
  // here too and have to be hidden.
  for (UINT id : {CYalbrinBladeWearBoltsDlg::kEdgeToBolt, CYalbrinBladeWearBoltsDlg::kBoltSpacing,
                  CYalbrinBladeWearBoltsDlg::kEdgeToBoltLabel, CYalbrinBladeWearBoltsDlg::kBoltSpacingLabel})
    ShowControl(*this, id, false);
  SetDlgItemText(static_cast<int>(kText), m_strText);
  return TRUE;
}

BOOL CYalbrinWarningDlg::OnSetActive()
{
  return CYalbrinWizardPage::OnSetActive();
}

BOOL CYalbrinWarningDlg::OnKillActive()
{
  UpdateData(TRUE);
  return CWizardPage::OnKillActive();
}
