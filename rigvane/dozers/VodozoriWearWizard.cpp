/*
 * Walks the operator through two wear measurements, with the sheet object as the state both pages
 * share. Prepare must run before the sheet is shown, since each page loads its value and its
 * default from the sheet on activation. The pages write their edits back to the sheet when they
 * are left, and Apply then copies the two current values out. An absent value travels as kUnset
 * the whole way; moving forward or finishing is refused while the edit holds it.
 */
#include "rigvane/dozers/VodozoriWearWizard.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/gui/PropSheet.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dozers/RollerLinkageHeightDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

namespace {

// An exact comparison is right because kUnset is only ever assigned, not calculated. A measured
// 0.0 counts as set.
bool IsSet(double value)
{
  return value != CVodozoriWearWizard::kUnset;
}

} // namespace

// ---- CVodozoriWearWizard ----

CVodozoriWearWizard::CVodozoriWearWizard() = default;

CVodozoriWearWizard::~CVodozoriWearWizard() = default;

void CVodozoriWearWizard::AddWearPages(CCuttingEdgeHeightDlg& cuttingEdge, CRollerLinkageHeightDlg& rollerLinkage)
{
  SetWizardMode();
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~PSH_HASHELP;
  // The order here fixes the page indices, cutting edge 0 and roller linkage 1, which the MoveTo
  // calls rely on. The casts give the list one element type; two different pointer types would not
  // deduce.
  for (CWearHeightPage* page : {static_cast<CWearHeightPage*>(&cuttingEdge), static_cast<CWearHeightPage*>(&rollerLinkage)}) {
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    page->m_pSheet = this;
    // Sheet and page now refer to each other by plain pointer, so both pages must stay alive as
    // long as the sheet is in use.
    AddPage(page);
  }
}

void CVodozoriWearWizard::Prepare(XMLVodozori& record, CGPS* gps)
{
  if (gps) {
    // Both start unset so that a value the receiver does not supply leaves the record's default
    // alone. If length comes back as 0.3 and height is still 2e-308, only the cutting edge default
    // is replaced. These defaults go into the record straight away, so cancelling the wizard does
    // not take them back.
    double length = kUnset, height = kUnset;
    gps->GetVodozoriCuttingEdgeDefaultLength(length);
    gps->GetVodozoriTrackRollerLinkageDefaultHeight(height);
    if (IsSet(length))
      record.CuttingEdgeLengthDefault = length;
    if (IsSet(height))
      record.TrackRollerLinkageHeightDefault = height;
  }
  m_cuttingEdgeLengthDefault = record.CuttingEdgeLengthDefault;
  m_trackRollerLinkageHeightDefault = record.TrackRollerLinkageHeightDefault;
  m_cuttingEdgeLength = record.CuttingEdgeLength;
  m_trackRollerLinkageHeight = record.TrackRollerLinkageHeight;
}

bool CVodozoriWearWizard::Apply(INT_PTR result, XMLVodozori& record, CGPS* gps,
                                const std::function<bool()>& save) const
{
  if (result != 1)
    return false;
  record.CuttingEdgeLength = m_cuttingEdgeLength;
  record.TrackRollerLinkageHeight = m_trackRollerLinkageHeight;
  if (gps) {
    gps->SetVodozoriCuttingEdgeLength(record.CuttingEdgeLength);
    gps->SetVodozoriTrackRollerLinkageHeight(record.TrackRollerLinkageHeight);
    // Saving is tied to the receiver: with a null gps the new values are in the record only, and
    // the method still returns true.
    if (save)
      save();
  }
  return true;
}

// ---- CWearHeightPage ----

BEGIN_MESSAGE_MAP(CWearHeightPage, CWizardPage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWearHeightPage::CWearHeightPage(UINT templateId, UINT headingText, UINT titleText, UINT pictureId)
    : CWizardPage(templateId, nullptr), m_headingText(headingText), m_titleText(titleText), m_pictureId(pictureId)
{
}

CWearHeightPage::~CWearHeightPage()
{
  // Covers a page destroyed without a WM_DESTROY. After OnDestroy this is a repeated release.
  ReleasePicture();
}

CVodozoriWearWizard* CWearHeightPage::Sheet()
{
  // Can be null when m_pSheet is not set and the parent is some other window, so callers test the
  // result.
  return m_pSheet ? m_pSheet : dynamic_cast<CVodozoriWearWizard*>(GetParent());
}

void CWearHeightPage::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_Text(dx, static_cast<int>(kText), m_text);
  DDX_VerticalDistanceControl(dx, static_cast<int>(kHeight), m_heightEdit);
}

BOOL CWearHeightPage::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kHeading), gnss_page::Text(m_headingText));
  if (CVodozoriWearWizard* sheet = Sheet(); sheet && sheet->m_hWnd)
    sheet->SetTitle(gnss_page::Text(m_titleText));
  // The dialog can be created again for the same page object, so a picture from an earlier round
  // is let go before the members are filled anew.
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), static_cast<int>(m_pictureId), m_memDC, m_bitmap,
                   m_oldBitmap, m_pictureRect);
  return TRUE;
}

// Only builds m_text; the operator sees it after the next UpdateData(FALSE).
void CWearHeightPage::SetInstruction(UINT formatId, double defaultValue)
{
  CString value = L"???";
  if (IsSet(defaultValue)) {
    wchar_t buffer[256] = {};
    CQuantityUnits* units = CQuantityUnits::Instance();
    units->FormatVDistance(defaultValue, units->QuantityPrecision(type_VerticalDistance), buffer, 256);
    value = buffer;
  }
  m_text.Format(gnss_page::Text(formatId), value.GetString());
}

void CWearHeightPage::SetButtons(DWORD flags)
{
  // Posted rather than sent, so the sheet handles it after the page change in progress and not in
  // the middle of it.
  if (CVodozoriWearWizard* sheet = Sheet(); sheet && sheet->m_hWnd)
    ::PostMessageW(sheet->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

void CWearHeightPage::MoveTo(int index)
{
  // An index past the last page is ignored, and so is a call without a sheet.
  if (CVodozoriWearWizard* sheet = Sheet(); sheet && index < sheet->GetPageCount())
    sheet->SetActivePage(index);
}

void CWearHeightPage::RefuseEmpty()
{
  V21MessageBoxB(0, kNullValue, MB_OK | MB_ICONSTOP, this);
}

void CWearHeightPage::OnPaint()
{
  // Constructed even when there is no picture, because it validates the update region; without
  // that, WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (PictureLoaded())
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CWearHeightPage::ReleasePicture()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CWearHeightPage::OnDestroy()
{
  ReleasePicture();
  CWizardPage::OnDestroy();
}

// ---- CCuttingEdgeHeightDlg ----

IMPLEMENT_DYNCREATE(CCuttingEdgeHeightDlg, CWizardPage)

CCuttingEdgeHeightDlg::CCuttingEdgeHeightDlg() : CWearHeightPage(IDD, kHeadingText, kTitleText, kPicture) {}

CCuttingEdgeHeightDlg::~CCuttingEdgeHeightDlg() = default;

BOOL CCuttingEdgeHeightDlg::OnSetActive()
{
  SetButtons(PSWIZB_NEXT);
  CVodozoriWearWizard* sheet = Sheet();
  SetInstruction(kInstruction, sheet ? sheet->m_cuttingEdgeLengthDefault : CVodozoriWearWizard::kUnset);
  m_heightEdit.m_value = sheet ? sheet->m_cuttingEdgeLength : CVodozoriWearWizard::kUnset;
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

BOOL CCuttingEdgeHeightDlg::OnKillActive()
{
  UpdateData(TRUE);
  // Stores whatever the edit holds, kUnset included. The check for an empty value is in the Next
  // handler.
  if (CVodozoriWearWizard* sheet = Sheet())
    sheet->m_cuttingEdgeLength = m_heightEdit.m_value;
  return CWizardPage::OnKillActive();
}

LRESULT CCuttingEdgeHeightDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!IsSet(m_heightEdit.m_value)) {
    RefuseEmpty();
    return -1;
  }
  MoveTo(1);
  // MoveTo has already changed the page, so -1 keeps the sheet from taking a step of its own.
  return -1;
}

LRESULT CCuttingEdgeHeightDlg::OnWizardBack()
{
  UpdateData(TRUE);
  MoveTo(0);
  return -1;
}

// ---- CRollerLinkageHeightDlg ----

IMPLEMENT_DYNCREATE(CRollerLinkageHeightDlg, CWizardPage)

CRollerLinkageHeightDlg::CRollerLinkageHeightDlg() : CWearHeightPage(IDD, kHeadingText, kTitleText, kPicture) {}

CRollerLinkageHeightDlg::~CRollerLinkageHeightDlg() = default;

BOOL CRollerLinkageHeightDlg::OnSetActive()
{
  SetButtons(PSWIZB_BACK | PSWIZB_FINISH);
  CVodozoriWearWizard* sheet = Sheet();
  SetInstruction(kInstruction, sheet ? sheet->m_trackRollerLinkageHeightDefault : CVodozoriWearWizard::kUnset);
  m_heightEdit.m_value = sheet ? sheet->m_trackRollerLinkageHeight : CVodozoriWearWizard::kUnset;
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

BOOL CRollerLinkageHeightDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (CVodozoriWearWizard* sheet = Sheet())
    sheet->m_trackRollerLinkageHeight = m_heightEdit.m_value;
  return CWizardPage::OnKillActive();
}

LRESULT CRollerLinkageHeightDlg::OnWizardBack()
{
  // Going back needs no value: an empty height is stored as kUnset by OnKillActive and the page
  // shows it empty again on return.
  UpdateData(TRUE);
  MoveTo(0);
  return -1;
}

LRESULT CRollerLinkageHeightDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (!IsSet(m_heightEdit.m_value)) {
    RefuseEmpty();
    return -1;
  }
  // With the two pages of AddWearPages the count is 2, so index 2 fails MoveTo's bound and the
  // page stays.
  MoveTo(2);
  return -1;
}

BOOL CRollerLinkageHeightDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  if (!IsSet(m_heightEdit.m_value)) {
    RefuseEmpty();
    // FALSE keeps the wizard open so that the operator can enter a height.
    return FALSE;
  }
  // Stored here as well as in OnKillActive, so the sheet has the last typed value for Apply
  // whether or not the page is deactivated first.
  if (CVodozoriWearWizard* sheet = Sheet())
    sheet->m_trackRollerLinkageHeight = m_heightEdit.m_value;
  return TRUE;
}
