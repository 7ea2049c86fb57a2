// The dump truck's haul count dialog: the host with its two pages, the counts and the list of
// the last hauls.
#include "rigvane/haul/DumpTruckHaulDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/EpochTime.h"
#include "zentha/PlatformInfo.h"

#include <ctime>

namespace {

// Shows a truck's haul figures on two tab pages and turns its milliseconds and metres into text.
// The host owns both pages and holds what they share: the truck pointer, the editable copy of the
// haul list and the two reset flags. The count page reads the truck directly whenever it
// refreshes, while the list page copies the hauls into the host and then works on that copy by
// index. The only change made to the truck from here is the reset, which takes effect at once and
// does not wait for OK.
constexpr ULONGLONG kMsPerSecond = 1000;
constexpr ULONGLONG kSecondsPerHour = 3600;
// The handheld whose list columns are wider.
constexpr int kWideHandheldModel = 16;
// Pixels of exactly this colour in the truck bitmaps are left undrawn by OnPaint, so the page
// background shows through them.
constexpr COLORREF kPictureTransparent = RGB(128, 128, 0);

// The unset mark is an ordinary number, 4294967295 ms, and not zero. Without this test
// DurationText would show it as 1193:02:47.
bool IsUnset(ULONGLONG ms)
{
  return ms == CDumpTruck::kUnsetTime;
}

CString Text(UINT id, const wchar_t* fallback)
{
  return CDumpTruck::ResourceText(id, fallback);
}

CString DistanceShown(double metres)
{
  wchar_t buffer[64] = {};
  const CQuantityUnits* units = CQuantityUnits::Instance();
  units->FormatHDistance(metres, units->HDistPrecision(), buffer, 64);
  return buffer;
}

} // namespace

namespace dumptruck {

// Milliseconds are cut off, not rounded: 3,599,999 ms is 3599 s and gives 59:59, while 3,725,999
// ms is 3725 s and gives 01:02:05.
CString DurationText(ULONGLONG ms)
{
  if (IsUnset(ms))
    return L"00:00";
  const ULONGLONG seconds = ms / kMsPerSecond;
  CString text;
  if (seconds >= kSecondsPerHour)
    text.Format(L"%02i:%02i:%02i", static_cast<int>(seconds / kSecondsPerHour),
                static_cast<int>(seconds % kSecondsPerHour / 60), static_cast<int>(seconds % 60));
  else
    text.Format(L"%02i:%02i", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
  return text;
}

// The minutes run on past the hour, as the list's mins:secs column needs: 3,725,000 ms gives
// 62:05, where DurationText gives 01:02:05.
CString MinutesSecondsText(ULONGLONG ms)
{
  const ULONGLONG seconds = ms / kMsPerSecond;
  CString text;
  text.Format(L"%02i:%02i", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
  return text;
}

CString TimeOfDayText(ULONGLONG ms)
{
  if (IsUnset(ms))
    return CString();
  // time_t counts whole seconds, hence the division. A value that localtime_r cannot convert gives
  // an empty text, just as an unset one does.
  const std::time_t calendar = static_cast<std::time_t>(ms / kMsPerSecond);
  std::tm local{};
  if (!localtime_r(&calendar, &local))
    return CString();
  CString text;
  text.Format(L"%02i:%02i:%02i", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Find returns -1 when there is no blank. Only the first blank splits the name, so later ones stay
// in the result: "A 07:30 x" gives "07:30 x".
CString HaulStartText(const CString& name)
{
  const int blank = name.Find(L' ');
  return blank < 0 ? name : name.Mid(blank + 1);
}

} // namespace dumptruck

// ---- Count page ----

BEGIN_MESSAGE_MAP(CDumpTruckHaulCountDlg, VU21TabDialog)
ON_BN_CLICKED(CDumpTruckHaulCountDlg::kReset, &CDumpTruckHaulCountDlg::OnReset)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDumpTruckHaulCountDlg::CDumpTruckHaulCountDlg(CDumpTruckHaulDlg* host, CWnd* parent)
    : VU21TabDialog(IDD, host, parent), m_host(host)
{
}

// The window is destroyed here, while this class's handlers and members still exist; in a base
// destructor OnDestroy would no longer be reached. The DC then gets its first bitmap back, because
// GDI does not delete a bitmap that is still selected into a DC, and m_picture is released after
// this body.
CDumpTruckHaulCountDlg::~CDumpTruckHaulCountDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
  if (m_pictureDc.GetSafeHdc()) {
    if (m_oldPicture)
      m_pictureDc.SelectObject(m_oldPicture);
    m_pictureDc.DeleteDC();
  }
}

void CDumpTruckHaulCountDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_IntegerControl(pDX, kLoadCount, m_loadCount);
  DDX_HorizontalDistanceControl(pDX, kCurrentDistance, m_currentDistance);
  DDX_HorizontalDistanceControl(pDX, kTotalDistance, m_totalDistance);
  DDX_HorizontalDistanceControl(pDX, kAverageDistance, m_averageDistance);
  DDX_HorizontalDistanceControl(pDX, kLastLegDistance, m_lastLegDistance);
}

BOOL CDumpTruckHaulCountDlg::OnInitDialog()
{
  for (CHorizontalDistanceEdit* edit : {&m_currentDistance, &m_totalDistance, &m_averageDistance, &m_lastLegDistance})
    edit->SetUnits(CQuantityUnits::Instance());
  m_loadCount.SetUnits(CQuantityUnits::Instance());
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kLoadCountLabel, Text(13494, L"Load Count:"));
  SetDlgItemText(kTotalLabel, Text(14234, L"Total"));
  SetDlgItemText(kAverageLabel, Text(13128, L"Average"));
  SetDlgItemText(kPreviousLabel, Text(13784, L"Previous"));
  SetDlgItemText(kCurrentLabel, Text(13315, L"Current"));
  // Refresh reads this value for a loaded truck of one load, so it has to be set first. Unset
  // makes that case show the total distance as the average.
  m_lastAverage = GEO_UNSET;
  Refresh();
  if (m_host)
    m_host->SetResetFlags(false, false);

  // The button is created with the page as its parent, and it is raised to the top of the z-order
  // without being moved or sized.
  m_reset = std::make_unique<VU21BitmapButton>(this, kReset, Text(13847, L"Reset").GetString(), CLR_INVALID,
                                               CLR_INVALID, CLR_INVALID, nullptr, CLR_INVALID, 0, false);
  m_reset->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  const bool loaded = m_host && m_host->Truck() && m_host->Truck()->IsLoaded();
  m_pictureId = loaded ? kLoadedBitmap : kEmptyBitmap;
  if (m_picture.LoadBitmap(m_pictureId)) {
    CClientDC screen(this);
    m_pictureDc.CreateCompatibleDC(&screen);
    m_oldPicture = m_pictureDc.SelectObject(&m_picture);
  }
  // The frame control only marks the place of the picture. Its rectangle comes in screen
  // coordinates and is converted because OnPaint draws in client coordinates.
  if (CWnd* frame = GetDlgItem(kPicture)) {
    frame->GetWindowRect(&m_pictureRect);
    ScreenToClient(&m_pictureRect);
  }
  return TRUE;
}

void CDumpTruckHaulCountDlg::Refresh()
{
  CDumpTruck* truck = m_host ? m_host->Truck() : nullptr;
  if (!truck)
    return;
  const int n = truck->GetLoadCount();
  const bool loaded = truck->IsLoaded();

  // Unset distances are replaced before they reach the edits: an unset current distance becomes 0,
  // and an unset total falls back to the current distance.
  const double current = truck->GetCurrHaulDistance();
  const double currentShown = current == GEO_UNSET ? 0.0 : current;
  const double total = truck->GetTotalHaulDistance();
  const double totalShown = total == GEO_UNSET ? currentShown : total;
  double average = GEO_UNSET;
  // The total is divided by the number of finished legs. After n loads an empty truck has made n
  // hauls and n - 1 returns, a loaded one n - 1 of each. With n = 3 and a total of 5000 m, the
  // average is 5000 / 5 = 1000 m when empty and 5000 / 4 = 1250 m when loaded. A loaded truck with
  // n = 1 would divide by zero, so it keeps the previous average.
  if (n >= 1 && total != GEO_UNSET) {
    if (!loaded)
      average = total / (2.0 * n - 1.0);
    else if (n > 1)
      average = total / (2.0 * (n - 1));
    else
      average = m_lastAverage;
  }
  m_lastAverage = average;
  // Loaded selects the load-to-dump figure, empty the dump-to-load one. The cycle time below makes
  // the same choice, so that distance and time describe the same leg; change both together.
  const double lastLeg = loaded ? truck->GetLastLoadDumpDistance() : truck->GetLastDumpLoadDistance();

  m_loadCount.m_value = n;
  m_currentDistance.m_value = currentShown;
  m_totalDistance.m_value = totalShown;
  m_averageDistance.m_value = average == GEO_UNSET ? totalShown : average;
  m_lastLegDistance.m_value = lastLeg == GEO_UNSET ? 0.0 : lastLeg;
  // Moves the m_value members set above into the edits. The texts below are written straight to
  // their controls and do not depend on it.
  UpdateData(FALSE);

  const DWORD cycle = loaded ? truck->GetLastLoadDumpCycle() : truck->GetLastDumpLoadCycle();
  // The cycle is a DWORD with an unset mark of its own, which is translated to the one
  // DurationText knows, so that it shows 00:00.
  SetDlgItemText(kLastCycle, dumptruck::DurationText(cycle == CDumpTruck::kUnsetCycle ? CDumpTruck::kUnsetTime : cycle));
  const CString currentText = dumptruck::DurationText(truck->GetCurrHaulDuration());
  SetDlgItemText(kCurrentDuration, currentText);

  const ULONGLONG totalTime = truck->GetTotalHaulDuration();
  if (IsUnset(totalTime) || totalTime == 0) {
    SetDlgItemText(kTotalDuration, currentText);
    SetDlgItemText(kAverageDuration, currentText);
  } else {
    SetDlgItemText(kTotalDuration, dumptruck::DurationText(totalTime));
    // A loaded truck of one load has no finished leg to divide by: it shows the current haul.
    const long long divisor = loaded ? 2LL * n - 2 : 2LL * n - 1;
    // The divisor is signed so that n = 0 gives -1 or -2 and is caught here, before the cast to
    // unsigned could make it huge. An empty truck with n = 2 and 900,000 ms has 3 legs and shows
    // 05:00.
    if (n < 1 || divisor <= 0)
      SetDlgItemText(kAverageDuration, currentText);
    else
      SetDlgItemText(kAverageDuration, dumptruck::DurationText(totalTime / static_cast<ULONGLONG>(divisor)));
  }

  const ULONGLONG load = truck->GetLastLoadTime();
  const ULONGLONG dump = truck->GetLastDumpTime();
  // The first control takes the time of the event that led to the present state, the second the
  // time of the opposite event. An unset time leaves its control empty.
  SetDlgItemText(kLastStateTime, dumptruck::TimeOfDayText(loaded ? load : dump));
  SetDlgItemText(kOtherStateTime, dumptruck::TimeOfDayText(loaded ? dump : load));
}

void CDumpTruckHaulCountDlg::OnReset()
{
  CDumpTruck* truck = m_host ? m_host->Truck() : nullptr;
  if (!truck)
    return;
  const CString question = Text(kResetQuestion, L"Are you sure you want to reset the load count? \n\rThis will "
                                                L"set the load counter to 0 again.");
  if (V21MessageBox(nullptr, question, MB_YESNO | MB_ICONQUESTION, AfxGetMainWnd()) == IDNO)
    return;
  // Started is raised before the truck is changed, and done only once the page shows the new
  // values. In between, the done flag of an earlier reset is kept.
  m_host->SetResetFlags(true, m_host->ResetDone());
  truck->ResetLoadCount(true);
  Refresh();
  m_host->SetResetFlags(true, true);
}

void CDumpTruckHaulCountDlg::OnPaint()
{
  // The paint DC must be created even when nothing is drawn: it validates the update region, and
  // without it Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (!m_pictureDc.GetSafeHdc() || m_pictureRect.IsRectEmpty())
    return;
  BITMAP info{};
  m_picture.GetBitmap(&info);
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, m_pictureRect.Width(),
                  m_pictureRect.Height(), m_pictureDc.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight,
                  kPictureTransparent);
}

// The button is a child of this window, so it is released while the window still exists, before
// the base handles the message.
void CDumpTruckHaulCountDlg::OnDestroy()
{
  m_reset.reset();
  VU21TabDialog::OnDestroy();
}

// ---- List page ----

BEGIN_MESSAGE_MAP(CDumpTruckHaulCountListDlg, VU21TabDialog)
ON_NOTIFY(NM_CUSTOMDRAW, CDumpTruckHaulCountListDlg::kList, &CDumpTruckHaulCountListDlg::OnCustomDraw)
ON_NOTIFY(NM_CLICK, CDumpTruckHaulCountListDlg::kList, &CDumpTruckHaulCountListDlg::OnClick)
END_MESSAGE_MAP()

CDumpTruckHaulCountListDlg::CDumpTruckHaulCountListDlg(CDumpTruckHaulDlg* host, CWnd* parent)
    : VU21TabDialog(IDD, host, parent), m_host(host)
{
}

CDumpTruckHaulCountListDlg::~CDumpTruckHaulCountListDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

void CDumpTruckHaulCountListDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CDumpTruckHaulCountListDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kLabel, Text(13495, L"List of last hauls"));
  const bool wide = static_cast<int>(_handheldVersion()) == kWideHandheldModel;
  m_list.InsertColumn(0, L"", LVCFMT_LEFT, 25);
  m_list.InsertColumn(1, Text(13493, L"Haul"), LVCFMT_LEFT, 65);
  m_list.InsertColumn(2, Text(13638, L"Material"), LVCFMT_LEFT, 90);
  m_list.InsertColumn(3, Text(14019, L"Start time"), LVCFMT_LEFT, wide ? 115 : 90);
  m_list.InsertColumn(4, Text(13497, L"Length"), LVCFMT_LEFT, wide ? 115 : 90);
  m_list.InsertColumn(5, Text(13377, L"Duration (mins:secs)"), LVCFMT_LEFT, wide ? 200 : 160);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // The order of adding fixes the image indexes: hidden is 0 and shown is 1, which is what the
  // rows select from the visible flag. Black is the mask colour of both.
  m_images.Create(20, 20, ILC_COLOR16 | ILC_MASK, 6, 1);
  if (m_hidden.LoadBitmap(kHiddenImage))
    m_images.Add(&m_hidden, RGB(0, 0, 0));
  if (m_shown.LoadBitmap(kShownImage))
    m_images.Add(&m_shown, RGB(0, 0, 0));
  m_list.SetImageList(&m_images, LVSIL_SMALL);
  if (GetDlgItem(CDumpTruckHaulDlg::kOk) && GetDlgItem(CDumpTruckHaulDlg::kCancel))
    SetOKCancelButtons(CDumpTruckHaulDlg::kOk, CDumpTruckHaulDlg::kCancel);
  return TRUE;
}

int CDumpTruckHaulCountListDlg::OnSetActive()
{
  if (!m_host || !m_host->Truck())
    return 1;
  std::vector<CDumpTruck::HaulItem>& hauls = m_host->Hauls();
  hauls.clear();
  m_host->Truck()->GetHaulList(hauls);
  m_list.DeleteAllItems();
  int row = 0;
  // Hauls are stored oldest first, so walking backwards puts the newest on top. Each row keeps its
  // vector index in lParam: with three hauls, row 0 holds 2 and row 2 holds 0. Clicks and drawing
  // find the haul through that index, never through the row number.
  for (int index = static_cast<int>(hauls.size()) - 1; index >= 0; --index, ++row) {
    const CDumpTruck::HaulItem& haul = hauls[static_cast<size_t>(index)];
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_TEXT;
    item.iItem = row;
    item.iImage = haul.visible ? 1 : 0;
    item.lParam = index;
    item.pszText = const_cast<LPWSTR>(L"");
    m_list.InsertItem(&item);
    m_list.SetItemText(row, 1, haul.full ? Text(13462, L"Full") : Text(13394, L"Empty"));
    m_list.SetItemText(row, 2, haul.material);
    m_list.SetItemText(row, 3, dumptruck::HaulStartText(haul.name));
    m_list.SetItemText(row, 4, DistanceShown(haul.distance));
    m_list.SetItemText(row, 5, dumptruck::MinutesSecondsText(haul.duration));
  }
  return 1;
}

// Flips the flag in the host's copy only; the truck is not touched. A click that hits no row
// arrives as row -1 and is dropped.
void CDumpTruckHaulCountListDlg::ClickCell(int row, int column)
{
  if (!m_host || row < 0 || row >= m_list.GetItemCount() || column != 0)
    return;
  const auto index = static_cast<size_t>(m_list.GetItemData(row));
  std::vector<CDumpTruck::HaulItem>& hauls = m_host->Hauls();
  if (index >= hauls.size())
    return;
  CDumpTruck::HaulItem& haul = hauls[index];
  haul.visible = !haul.visible;
  LVITEM item{};
  // With only the image in the mask, the row's text and its stored index stay as they are.
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = haul.visible ? 1 : 0;
  m_list.SetItem(&item);
  m_list.Invalidate();
}

void CDumpTruckHaulCountListDlg::OnClick(NMHDR*, LRESULT* pResult)
{
  *pResult = 0;
  // The cell is found from the cursor position, converted to list coordinates. SubItemHitTest
  // fills in the row and column, with -1 for a miss.
  LVHITTESTINFO hit{};
  ::GetCursorPos(&hit.pt);
  m_list.ScreenToClient(&hit.pt);
  m_list.SubItemHitTest(&hit);
  ClickCell(hit.iItem, hit.iSubItem);
}

void CDumpTruckHaulCountListDlg::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  // Item drawing is reported only if it is asked for at this stage; otherwise the colouring below
  // would never run.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
    // This is the vector index stored by OnSetActive, not the row. An index outside the list is
    // drawn in the empty colour.
    const auto index = static_cast<size_t>(draw->nmcd.lItemlParam);
    const bool full = m_host && index < m_host->Hauls().size() && m_host->Hauls()[index].full;
    draw->clrText = full ? kFullColour : kEmptyColour;
    draw->clrTextBk = ::GetSysColor(COLOR_WINDOW);
    // Rows never appear selected.
    m_list.SetItemState(static_cast<int>(draw->nmcd.dwItemSpec), 0, LVIS_SELECTED);
  }
  *pResult = CDRF_DODEFAULT;
}

void CDumpTruckHaulCountListDlg::OnOK()
{
  {
    // The inner scope ends the wait cursor before the base closes the page. Without a site or an
    // open project there is nothing to rebuild.
    CWaitCursor wait;
    if (CSiteParameters* site = CSiteParameters::Instance())
      if (CQJ3File* project = site->m_pProject)
        project->RebuildSortedPointList(1);
  }
  VU21TabDialog::OnOK();
}

// ---- Host ----

BEGIN_MESSAGE_MAP(CDumpTruckHaulDlg, VU21GenericDlg)
ON_BN_CLICKED(CDumpTruckHaulDlg::kOk, &CDumpTruckHaulDlg::OnOK)
ON_BN_CLICKED(CDumpTruckHaulDlg::kCancel, &CDumpTruckHaulDlg::OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDumpTruckHaulDlg::CDumpTruckHaulDlg(CDumpTruck* truck, CWnd* parent) : VU21GenericDlg(IDD, parent), m_truck(truck) {}

CDumpTruckHaulDlg::~CDumpTruckHaulDlg()
{
  if (GetSafeHwnd())
    DestroyWindow();
}

void CDumpTruckHaulDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CDumpTruckHaulDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The base call above has bound m_tabs, which must happen before pages are added. The tabs
  // receive plain pointers while the host keeps ownership, and the order of adding puts the counts
  // first.
  m_listPage = std::make_unique<CDumpTruckHaulCountListDlg>(this, this);
  m_count = std::make_unique<CDumpTruckHaulCountDlg>(this, this);
  m_tabs.AddDialogToTab(m_count.get(), Text(13494, L"Load Count:"));
  m_tabs.AddDialogToTab(m_listPage.get(), Text(13593, L"List"));
  m_tabs.Initialize(2, 0, 2, 2);
  SetOKCancelButtons(kOk, kCancel);
  return TRUE;
}

void CDumpTruckHaulDlg::OnOK()
{
  // A page may have no window, and a data exchange needs one, so each is checked first.
  if (m_listPage && m_listPage->GetSafeHwnd())
    m_listPage->UpdateData(TRUE);
  if (m_count && m_count->GetSafeHwnd())
    m_count->UpdateData(TRUE);
  UpdateData(TRUE);
  EndDialog(IDOK);
}

// Cancel does not take back a reset made on the count page: the truck has already been cleared,
// and the reset flags still say so.
void CDumpTruckHaulDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CDumpTruckHaulDlg::OnDestroy()
{
  // Only the windows go here, before the base handles the message. The page objects live until the
  // host is destroyed, so CountPage and ListPage stay usable after the dialog closes.
  for (CWnd* page : {static_cast<CWnd*>(m_listPage.get()), static_cast<CWnd*>(m_count.get())})
    if (page && page->GetSafeHwnd())
      page->DestroyWindow();
  VU21GenericDlg::OnDestroy();
}
