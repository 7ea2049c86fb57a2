/*
 * Holds the state the setup pages share, a page's default answers, and the load, check and store
 * cycle of the picture pages. In CRigvanePageBase, activation runs LoadPage and then moves members
 * into controls; leaving moves them back and then runs SavePage. Next asks IsIncomplete first and
 * then, like Back, hands over to the flipper. The picture lives from OnInitDialog to OnDestroy,
 * and OnPaint draws it from the memory context.
 */
#include "rigvane/setup/RigvanePage.h"

#include "pemrin/V21MessageBox.h"
#include "rigvane/setup/PageFlipper.h"
#include "zentha/DrawingHelpers.h"

CXMLMachineFile* CRigvanePage::m_xml = nullptr;
CWizardSheet* CRigvanePage::m_wizardSheet = nullptr;
CPageFlipper* CRigvanePage::m_wizard = nullptr;
CCompletedDlg* CRigvanePage::m_completedDlg = nullptr;
std::vector<CRigvanePage*> CRigvanePage::m_pages;
bool CRigvanePage::m_newMachine = true;
CString CRigvanePage::m_machineName;
CString CRigvanePage::m_positionInput;
CString CRigvanePage::m_controlType;
CString CRigvanePage::m_sensorInput;
XMLComms CRigvanePage::m_primaryCommsDefault;
XMLComms CRigvanePage::m_secondaryCommsDefault;
CString CRigvanePage::m_onlyCommsAllowed;
CString CRigvanePage::m_currentXMLPath;
CString CRigvanePage::m_machineType;
CString CRigvanePage::m_sensorType;
SensorMountPoint CRigvanePage::m_sensorMountPoint = SMP_IMPLEMENT_MIDDLE;
std::map<UINT, DWORD> CRigvanePage::m_sensorPlacements;

IMPLEMENT_DYNAMIC(CRigvanePage, CWizardPage)

CRigvanePage::CRigvanePage(UINT templateId, CWnd* parent) : CWizardPage(templateId, parent) {}

CRigvanePage::~CRigvanePage() = default;

DWORD CRigvanePage::WizardButtons() { return PSWIZB_BACK | PSWIZB_NEXT; }

bool CRigvanePage::ReloadRequired() { return false; }

bool CRigvanePage::GeometryChanged() { return false; }

LRESULT CRigvanePage::OnWizardNext()
{
  if (m_wizard)
    m_wizard->NextPage(this);
  return 1;
}

LRESULT CRigvanePage::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

// A label has one placement at a time: setting it again moves it, and its old value no longer
// lists it.
void CRigvanePage::SetSensorPlacement(UINT labelId, DWORD value) { m_sensorPlacements[labelId] = value; }

CString CRigvanePage::SensorPlacements(DWORD value, bool combine)
{
  CString result;
  bool first = true;
  // With labels A at 1, B at 2 and C at 1, value 1 gives "A + C" when combining and "Multiple"
  // otherwise; value 3 gives an empty string.
  for (const auto& [labelId, placed] : m_sensorPlacements) {
    if (placed != value)
      continue;
    CString label;
    label.LoadString(labelId);
    if (first)
      result = label;
    else if (combine)
      result += L" + " + label;
    else
      result = L"Multiple";
    // Counts matches, not text, so a first label that loads as empty still makes the next match
    // the second one.
    first = false;
  }
  return result;
}

void CRigvanePage::ClearSensorPlacements() { m_sensorPlacements.clear(); }

void CRigvanePage::ResetSharedState()
{
  m_newMachine = true;
  m_machineName.Empty();
  m_machineType.Empty();
  m_sensorType.Empty();
  m_sensorMountPoint = SMP_IMPLEMENT_MIDDLE;
  m_positionInput.Empty();
  m_controlType.Empty();
  m_sensorInput.Empty();
  m_primaryCommsDefault = XMLComms{};
  m_secondaryCommsDefault = XMLComms{};
  m_onlyCommsAllowed.Empty();
  m_currentXMLPath.Empty();
  m_sensorPlacements.clear();
}

// ---- Page pictures ----

void SetupPagePicture(CWnd& page, int placeholderId, int bitmapId, CDC& memDC, CBitmap& bitmap,
                      CBitmap*& oldBitmap, RECT& pictureRect)
{
  CClientDC pageDC(&page);
  memDC.CreateCompatibleDC(&pageDC);
  if (CWnd* placeholder = placeholderId != -1 ? page.GetDlgItem(placeholderId) : nullptr) {
    CRect r;
    // The window rectangle is in screen coordinates. If the page's client area starts at (420,
    // 250), a placeholder at (500, 300) becomes (80, 50).
    placeholder->GetWindowRect(&r);
    page.ScreenToClient(&r);
    pictureRect = r;
  }
  // The bitmap displaced here is kept for two reasons: it must be selected back before the picture
  // is deleted, and a non-null value tells OnPaint that there is a picture to draw.
  if (bitmapId > 0 && bitmap.LoadBitmap(static_cast<UINT>(bitmapId)))
    oldBitmap = memDC.SelectObject(&bitmap);
}

void PaintSetupPagePicture(CDC& dc, CDC& memDC, CBitmap& bitmap, const RECT& pictureRect, COLORREF transparent)
{
  BITMAP bm{};
  if (!bitmap.GetBitmap(&bm))
    return;
  _transparentblt(dc.GetSafeHdc(), pictureRect.left, pictureRect.top, bm.bmWidth, bm.bmHeight, memDC.GetSafeHdc(), 0,
                  0, bm.bmWidth, bm.bmHeight, transparent);
}

void ReleaseSetupPagePicture(CDC& memDC, CBitmap& bitmap, CBitmap*& oldBitmap)
{
  // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
  // first and the picture is deleted last. The checks let this run when no picture was loaded.
  if (oldBitmap)
    memDC.SelectObject(oldBitmap);
  oldBitmap = nullptr;
  if (memDC.GetSafeHdc())
    memDC.DeleteDC();
  bitmap.DeleteObject();
}

// ---- CRigvanePageBase ----

BEGIN_MESSAGE_MAP(CRigvanePageBase, CRigvanePage)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CRigvanePageBase::CRigvanePageBase() : CRigvanePage(0) {}

CRigvanePageBase::CRigvanePageBase(UINT templateId, int titleId, int placeholderId, int bitmapId)
    : CRigvanePage(templateId), m_titleId(titleId), m_placeholderId(placeholderId), m_bitmapId(bitmapId)
{
}

CRigvanePageBase::~CRigvanePageBase() = default;

void CRigvanePageBase::DoPageDataExchange(CDataExchange*) {}
void CRigvanePageBase::LoadPage() {}
void CRigvanePageBase::SavePage() {}
// A derived page that does not override this cannot be left with Next; Back does not ask.
bool CRigvanePageBase::IsIncomplete() { return true; }
void CRigvanePageBase::InitPage() {}
void CRigvanePageBase::AfterDataExchange() {}

// Runs in both directions, so an AfterDataExchange override is called after filling the controls
// as well as after reading them.
void CRigvanePageBase::DoDataExchange(CDataExchange* dx)
{
  DoPageDataExchange(dx);
  AfterDataExchange();
}

BOOL CRigvanePageBase::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  InitPage();
  if (m_titleId != -1 && GetParent()) {
    CString title;
    title.LoadString(static_cast<UINT>(m_titleId));
    GetParent()->SetTitle(title);
  }
  SetupPagePicture(*this, m_placeholderId, m_bitmapId, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  return TRUE;
}

BOOL CRigvanePageBase::OnSetActive()
{
  // Loading comes first; the other way round, the controls would show the members' previous
  // values.
  LoadPage();
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

BOOL CRigvanePageBase::OnKillActive()
{
  // The controls must reach the members before SavePage, or it would store the values from before
  // the user's edits.
  UpdateData(TRUE);
  SavePage();
  return CRigvanePage::OnKillActive();
}

LRESULT CRigvanePageBase::OnWizardNext()
{
  // No data exchange happens here before the check, so members may still hold the values of the
  // last exchange; the regular one follows in OnKillActive.
  if (IsIncomplete()) {
    V21MessageBox(L"", L"Measurement information is not complete !", MB_ICONSTOP, this);
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

void CRigvanePageBase::OnPaint()
{
  // Constructed even without a picture: it validates the window, and otherwise Windows would keep
  // sending paint messages.
  CPaintDC dc(this);
  if (m_bitmapId > 0 && m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CRigvanePageBase::OnDestroy()
{
  // Leaves the context and bitmap empty, so OnInitDialog can fill them again if the page's window
  // is recreated.
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}
