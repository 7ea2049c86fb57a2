// The dump truck's haul settings dialog: the host and its counting and display pages.
#include "rigvane/haul/DumpTruckHaulSettingsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/haul/DumpTruck.h"
#include "zentha/GeoTypes.h"

#include <climits>

namespace {

// Edits a truck's haul counting and track display settings on two tab pages. Each page loads its
// values from the truck when it is initialised and greys the controls that depend on its main
// check box. Nothing goes back until OK, when the host applies the counting page first, since that
// one can refuse, and the display page after it. The truck keeps the stopping time in
// milliseconds, while the page shows and takes whole seconds.
constexpr unsigned kMsPerSecond = 1000;
constexpr UINT kNullValue = 13713; // "Null value not allowed"

CString Text(UINT id, const wchar_t* fallback)
{
  return CDumpTruck::ResourceText(id, fallback);
}

// GetDlgItem returns null for an id that the page does not have, and such an id is skipped, so
// callers can pass a fixed list.
void EnableItem(CWnd& page, UINT id, bool on)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->EnableWindow(on ? TRUE : FALSE);
}

int Check(bool on)
{
  return on ? BST_CHECKED : BST_UNCHECKED;
}

} // namespace

// ---- Counting page ----

BEGIN_MESSAGE_MAP(CDumpTruckHaulSettingsCountDlg, VU21TabDialog)
ON_BN_CLICKED(CDumpTruckHaulSettingsCountDlg::kAutoCount, &CDumpTruckHaulSettingsCountDlg::OnAutoCount)
END_MESSAGE_MAP()

CDumpTruckHaulSettingsCountDlg::CDumpTruckHaulSettingsCountDlg(CDumpTruckHaulSettingsDlg* host, CWnd* parent)
    : VU21TabDialog(IDD, host, parent), m_host(host)
{
}

CDumpTruckHaulSettingsCountDlg::~CDumpTruckHaulSettingsCountDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

// Each check box has two exchanges under one id: the first binds the control object, the second
// moves its checked state to or from the int member.
void CDumpTruckHaulSettingsCountDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_V21CheckBoxControl(pDX, kAutoCount, m_autoBox);
  DDX_Check(pDX, kAutoCount, m_autoCount);
  DDX_V21CheckBoxControl(pDX, kSameArea, m_sameAreaBox);
  DDX_Check(pDX, kSameArea, m_sameArea);
  DDX_V21CheckBoxControl(pDX, kInZone, m_inZoneBox);
  DDX_Check(pDX, kInZone, m_inZone);
  DDX_HorizontalDistanceControl(pDX, kStoppingTolerance, m_stoppingTolerance);
  DDX_IntegerControl(pDX, kStoppingTime, m_stoppingTime);
  DDX_HorizontalDistanceControl(pDX, kAreaTolerance, m_areaTolerance);
}

BOOL CDumpTruckHaulSettingsCountDlg::OnInitDialog()
{
  // The edits get their units before the base call, because MFC's OnInitDialog runs the first data
  // exchange, which already passes their values.
  m_stoppingTolerance.SetUnits(CQuantityUnits::Instance());
  m_stoppingTime.SetUnits(CQuantityUnits::Instance());
  m_areaTolerance.SetUnits(CQuantityUnits::Instance());
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kAutoCount,
                 Text(13302, L"Count hauls automatically") + L" " + Text(14016, L"if truck stands still"));
  SetDlgItemText(kSameArea, Text(13252, L"and if close to previous load/dump spot"));
  SetDlgItemText(kInZone,
                 Text(13530, L"and if inside task regions (or closed polyline in layer \"LOAD\" / \"DUMP\")"));
  SetDlgItemText(kForLabel, Text(13427, L"for"));
  SetDlgItemText(kSecondsLabel, Text(13892, L"sec"));
  if (CDumpTruck* truck = m_host ? m_host->Truck() : nullptr) {
    m_autoCount = Check(truck->CheckForAutoHaulCount());
    m_sameArea = Check(truck->CheckForSameArea());
    m_inZone = Check(truck->CheckForPolygon());
    m_stoppingTolerance.m_value = truck->GetStoppingTolerance();
    // Whole seconds only, with the rest cut off: 7,500 ms shows as 7.
    m_stoppingTime.m_value = static_cast<int>(truck->GetStoppingTimeTolerance() / kMsPerSecond);
    m_areaTolerance.m_value = truck->GetLoadAreaTolerance();
  }
  // The loaded values must be in the controls before Enable runs, because Enable starts by reading
  // the controls back. In the reverse order it would overwrite the members just loaded from the
  // truck.
  UpdateData(FALSE);
  Enable();
  return TRUE;
}

// Reads the box as it stands now, so it serves both the first display and each click. Greyed
// controls keep their contents, and Apply still checks and writes them.
void CDumpTruckHaulSettingsCountDlg::Enable()
{
  UpdateData(TRUE);
  const bool on = m_autoCount == BST_CHECKED;
  for (UINT id : {kSameArea, kInZone, kStoppingTolerance, kStoppingTime, kAreaTolerance, kLabel1, kLabel2, kForLabel,
                  kSecondsLabel})
    EnableItem(*this, id, on);
}

void CDumpTruckHaulSettingsCountDlg::OnAutoCount()
{
  Enable();
}

// Returns false only when an entry is refused, which keeps the dialog open. Having no truck, or a
// page whose window does not exist, counts as success with nothing to write.
bool CDumpTruckHaulSettingsCountDlg::Apply()
{
  CDumpTruck* truck = m_host ? m_host->Truck() : nullptr;
  if (!truck || !GetSafeHwnd())
    return true;
  // A failed exchange means that the members do not hold a complete set of entries, so nothing is
  // taken from them.
  if (!UpdateData(TRUE))
    return false;
  // An emptied edit holds its unset value: the truck would take it as a tolerance of no distance,
  // or as a stopping time that wraps round to about 50 days, and never count a haul.
  const bool emptied = m_stoppingTolerance.m_value == GEO_UNSET || m_areaTolerance.m_value == GEO_UNSET ||
                       m_stoppingTime.m_value == INT_MAX;
  // A typed value the truck cannot hold is refused the same way (the library has no message of
  // its own for it): a negative stopping time, or one whose milliseconds pass the truck's unsigned
  // count, wraps round; a negative tolerance never lets the truck stand still or be in the same
  // area.
  const bool beyond = m_stoppingTolerance.m_value < 0.0 || m_areaTolerance.m_value < 0.0 ||
                      m_stoppingTime.m_value < 0 ||
                      static_cast<unsigned>(m_stoppingTime.m_value) > UINT_MAX / kMsPerSecond;
  // Every check comes before the first setter, so a refusal leaves the truck exactly as it was.
  // The largest stopping time accepted is 4,294,967 s, which is 4,294,967,000 ms and still fits in
  // 32 bits; one second more would wrap round to 704 ms. The sign is tested before the cast, which
  // would turn a negative number into a large positive one.
  if (emptied || beyond) {
    V21MessageBoxB(0, kNullValue, MB_OK | MB_ICONERROR, this);
    return false;
  }
  truck->SetStoppingTolerance(m_stoppingTolerance.m_value);
  // The cast and the product cannot wrap here, as the range was checked above.
  truck->SetStoppingTimeTolerance(static_cast<unsigned>(m_stoppingTime.m_value) * kMsPerSecond);
  truck->SetLoadAreaTolerance(m_areaTolerance.m_value);
  const bool autoCount = m_autoCount == BST_CHECKED;
  // One check box drives two settings, the standstill check and the automatic count. The page
  // loads its state from the automatic count alone, so OK brings the two into line if they
  // differed.
  truck->SetCheckForStandStill(autoCount);
  truck->SetCheckForSameArea(m_sameArea == BST_CHECKED);
  truck->SetCheckForPolygon(m_inZone == BST_CHECKED);
  truck->SetCheckForAutoHaulCount(autoCount);
  return true;
}

// ---- Display page ----

BEGIN_MESSAGE_MAP(CDumpTruckHaulSettingsDisplayDlg, VU21TabDialog)
ON_BN_CLICKED(CDumpTruckHaulSettingsDisplayDlg::kSaveTracks, &CDumpTruckHaulSettingsDisplayDlg::OnSaveTracks)
END_MESSAGE_MAP()

CDumpTruckHaulSettingsDisplayDlg::CDumpTruckHaulSettingsDisplayDlg(CDumpTruckHaulSettingsDlg* host, CWnd* parent)
    : VU21TabDialog(IDD, host, parent), m_host(host)
{
}

// Destroys the window while this class is still whole, so that messages sent during destruction
// reach its own handlers.
CDumpTruckHaulSettingsDisplayDlg::~CDumpTruckHaulSettingsDisplayDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

void CDumpTruckHaulSettingsDisplayDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_V21CheckBoxControl(pDX, kSaveSpots, m_spotsBox);
  DDX_Check(pDX, kSaveSpots, m_spots);
  DDX_V21CheckBoxControl(pDX, kSaveTracks, m_tracksBox);
  DDX_Check(pDX, kSaveTracks, m_tracks);
  DDX_V21CheckBoxControl(pDX, kShowAll, m_showAllBox);
  DDX_Check(pDX, kShowAll, m_showAll);
}

BOOL CDumpTruckHaulSettingsDisplayDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kSaveSpots, Text(13967, L"Show/Save each dump/load spot as point"));
  SetDlgItemText(kSaveTracks, Text(13882, L"Save each haul track as polyline"));
  SetDlgItemText(kShowAll, Text(13960, L"Show all haul tracks"));
  if (CDumpTruck* truck = m_host ? m_host->Truck() : nullptr) {
    m_spots = Check(truck->IsSaveDumpLoadSpots());
    m_tracks = Check(truck->IsSaveHaulTracks());
    m_showAll = Check(truck->IsShowAllHaulTracks());
  }
  // As on the counting page, the members go to the controls first, because Enable reads them back.
  UpdateData(FALSE);
  Enable();
  return TRUE;
}

// Showing all tracks can be changed only while tracks are being saved. The greyed box keeps its
// tick, and Apply writes it as it stands.
void CDumpTruckHaulSettingsDisplayDlg::Enable()
{
  UpdateData(TRUE);
  EnableItem(*this, kShowAll, m_tracks == BST_CHECKED);
}

void CDumpTruckHaulSettingsDisplayDlg::OnSaveTracks()
{
  Enable();
}

// Unlike the counting page this one returns nothing: it holds only check boxes, so there is no
// entry to refuse. Without a window its members were never loaded from the truck, and writing them
// would replace the truck's settings with defaults.
void CDumpTruckHaulSettingsDisplayDlg::Apply()
{
  CDumpTruck* truck = m_host ? m_host->Truck() : nullptr;
  if (!truck || !GetSafeHwnd())
    return;
  UpdateData(TRUE);
  truck->SetSaveDumpLoadSpots(m_spots == BST_CHECKED);
  truck->SetSaveHaulTracks(m_tracks == BST_CHECKED);
  truck->SetShowAllHaulTracks(m_showAll == BST_CHECKED);
}

// ---- Host ----

BEGIN_MESSAGE_MAP(CDumpTruckHaulSettingsDlg, VU21GenericDlg)
ON_BN_CLICKED(CDumpTruckHaulSettingsDlg::kOk, &CDumpTruckHaulSettingsDlg::OnOK)
ON_BN_CLICKED(CDumpTruckHaulSettingsDlg::kCancel, &CDumpTruckHaulSettingsDlg::OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDumpTruckHaulSettingsDlg::CDumpTruckHaulSettingsDlg(CDumpTruck* truck, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_truck(truck)
{
}

CDumpTruckHaulSettingsDlg::~CDumpTruckHaulSettingsDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

void CDumpTruckHaulSettingsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CDumpTruckHaulSettingsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The host is passed twice, once as the source of the truck and once as the parent window. It
  // keeps ownership of the pages, and the tabs only get pointers.
  m_count = std::make_unique<CDumpTruckHaulSettingsCountDlg>(this, this);
  m_display = std::make_unique<CDumpTruckHaulSettingsDisplayDlg>(this, this);
  m_tabs.AddDialogToTab(m_count.get(), Text(13494, L"Load Count:"));
  m_tabs.AddDialogToTab(m_display.get(), Text(13356, L"Display"));
  m_tabs.Initialize(2, 0, 2, 2);
  SetOKCancelButtons(kOk, kCancel);
  return TRUE;
}

void CDumpTruckHaulSettingsDlg::OnOK()
{
  // A refused count page keeps the dialog open with nothing written.
  if (m_count && !m_count->Apply())
    return;
  // Reached only after the counting page has been accepted, so the two pages are written together
  // or not at all.
  if (m_display)
    m_display->Apply();
  UpdateData(TRUE);
  EndDialog(IDOK);
}

// Leaves the truck unchanged, because the pages write to it only in Apply.
void CDumpTruckHaulSettingsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CDumpTruckHaulSettingsDlg::OnDestroy()
{
  // Page windows are destroyed before the base handles the message. A page that was never created
  // or has no window is passed over, and the objects themselves stay until the host is destroyed.
  for (CWnd* page : {static_cast<CWnd*>(m_count.get()), static_cast<CWnd*>(m_display.get())})
    if (page && page->GetSafeHwnd())
      page->DestroyWindow();
  VU21GenericDlg::OnDestroy();
}
