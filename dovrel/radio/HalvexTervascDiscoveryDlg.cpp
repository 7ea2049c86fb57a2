/*
 * Runs a modal list of Bluetooth base stations and turns the user's choice into a connect or
 * disconnect call on the receiver. OnInitDialog attaches to the receiver and starts a search; the
 * posted end message leads to OnDiscoveryEnded, which rebuilds m_devices, the data behind
 * painting, cell text, sorting and OnOK. The list asks for its text on demand, so a visible row
 * must go through GetItemIndex to become an index into m_devices. OnDestroy frees the buttons,
 * detaches from the receiver and tells the notify window. Column widths outlive the dialog in a
 * function-local static.
 */
#include "dovrel/radio/HalvexTervascDiscoveryDlg.h"

#include "dovrel/gnss/GPS.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"

#include <cwchar>
#include <cwctype>

namespace {

constexpr UINT IDS_AVAILABLE = 15064;     // "Available"
constexpr UINT IDS_BASE_STATION = 15814;  // "Base Station..."
constexpr UINT IDS_SEARCHING = 15768;     // "Searching...Please wait!"
constexpr UINT IDS_NO_BASE = 15606;       // "No base found,press <Refresh> to try again"
constexpr UINT IDS_UPDATING = 16005;      // "Updating settings..."
constexpr UINT IDS_CHOOSE = 15771;        // "Choose base and click ..."
// Shown when a search cannot be started; the next id is for a connection or disconnection that the
// receiver refuses.
constexpr UINT IDS_SEARCH_FAILED = 15222; // "Failed to connect to radio !"
constexpr UINT IDS_LINK_FAILED = 15690;   // "Failed to connect to radio!"
constexpr UINT IDS_NULL_VALUE = 15627;    // "Null value not allowed"
constexpr UINT IDS_REFRESH = 15712;       // "Refresh"
constexpr UINT IDS_COORDS = 15220;        // "Coords"
constexpr UINT IDS_BASE = 15073;          // "Base"
constexpr UINT IDS_PIN = 15645;           // "PIN"
constexpr UINT IDS_CONNECT = 15198;       // "Connect"
constexpr UINT IDS_DISCONNECT = 15257;    // "Disconnect"

struct Column {
  UINT text; // 0: "RSSI", which has no string of its own
  int width; // pixels; 0 for the name column, which takes what the others leave
};
// The order here fixes the column numbers used by CellText and kRssiColumn, and, shifted by one,
// the kinds used by SortValue and CompareValues. Moving an entry means changing all of them
// together.
constexpr Column kColumns[] = {{15776, 0},   {15343, 87},  {15736, 60},  {15815, 65}, {0, 85},
                               {15345, 150}, {15346, 150}, {15997, 125}, {15656, 180}};
constexpr int kColumnCount = static_cast<int>(sizeof kColumns / sizeof kColumns[0]);
// Subtracted from the list's client width to size the name column: a client 480 pixels wide gives
// 480 - 175 = 305.
constexpr int kNameColumnMargin = 175;
constexpr int kRssiColumn = 4;
constexpr int kRoverSlots = 3;
constexpr int kInitialRows = 16;
constexpr COLORREF kConnectedColour = RGB(200, 0, 0);
constexpr COLORREF kFullColour = RGB(125, 125, 125);

// One vector shared by every instance of the dialog. It is created empty on the first call and
// lasts until the process ends, so widths survive closing the dialog but not restarting the
// program.
std::vector<int>& SavedWidths()
{
  static std::vector<int> widths;
  return widths;
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The caller owns the returned button. The dialog keeps these as raw pointers and deletes them in
// OnDestroy.
VU21BitmapButton* MakeTextButton(CWnd* parent, UINT id, const CString& caption)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  return new VU21BitmapButton(parent, id, caption, kDefault, kDefault, kDefault, nullptr, kDefault, 0, false);
}

// Tells CompareValues whether a name must be compared as text. "B12" has a letter; "12", "1-2" and
// an empty string have none and are compared as numbers.
bool HasLetter(const CString& text)
{
  for (int i = 0; i < text.GetLength(); ++i)
    if (std::iswalpha(static_cast<wint_t>(text[i])))
      return true;
  return false;
}

} // namespace

// FirstWord has no source in the record and keeps its default of 0. The rest is copied field by
// field, so the result holds no reference to the receiver's record.
TervascDevice TervascDeviceFromDiscovery(const gps_BTServiceDiscovery& found)
{
  TervascDevice device;
  device.Address = CString(found.Address.c_str());
  for (int i = 0; i < 3; ++i)
    device.Values[i] = found.Position1[i];
  device.Word = found.Flag ? 1 : 0;
  device.FreeRoverSlots = found.Number;
  device.Latitude = found.Position2[0];
  device.Longitude = found.Position2[1];
  device.Height = found.Position2[2];
  device.Words[0] = found.ServiceNumber;
  device.Words[1] = found.CommentLength;
  device.Identifier = CString(found.Comment.c_str());
  device.Name = CString(found.Name.c_str());
  device.Signal = found.Status[0];
  device.RSSI = found.Status[1];
  device.LastWord = static_cast<int>(found.DeviceClass);
  return device;
}

BEGIN_MESSAGE_MAP(CHalvexTervascDiscoveryDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CHalvexTervascDiscoveryDlg::kCancel, &CHalvexTervascDiscoveryDlg::OnCancel)
ON_BN_CLICKED(CHalvexTervascDiscoveryDlg::kOk, &CHalvexTervascDiscoveryDlg::OnOK)
ON_BN_CLICKED(CHalvexTervascDiscoveryDlg::kCoords, &CHalvexTervascDiscoveryDlg::OnCoords)
ON_BN_CLICKED(CHalvexTervascDiscoveryDlg::kRefresh, &CHalvexTervascDiscoveryDlg::OnRefresh)
ON_BN_CLICKED(CHalvexTervascDiscoveryDlg::kPin, &CHalvexTervascDiscoveryDlg::OnPinButton)
ON_MESSAGE(PSM_BT_DISCOVERY_ENDED, &CHalvexTervascDiscoveryDlg::OnDiscoveryEnded)
ON_NOTIFY(NM_CLICK, CHalvexTervascDiscoveryDlg::kList, &CHalvexTervascDiscoveryDlg::OnClick)
ON_NOTIFY(NM_CUSTOMDRAW, CHalvexTervascDiscoveryDlg::kList, &CHalvexTervascDiscoveryDlg::OnCustomDraw)
ON_NOTIFY(LVN_GETDISPINFO, CHalvexTervascDiscoveryDlg::kList, &CHalvexTervascDiscoveryDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, CHalvexTervascDiscoveryDlg::kList, &CHalvexTervascDiscoveryDlg::OnColumnClick)
ON_NOTIFY(LVN_ITEMCHANGED, CHalvexTervascDiscoveryDlg::kList, &CHalvexTervascDiscoveryDlg::OnItemChanged)
END_MESSAGE_MAP()

CHalvexTervascDiscoveryDlg::CHalvexTervascDiscoveryDlg(CGPS* receiver, CWnd* parent, CGNSSRadio* radio,
                                                       CWnd* notify)
    : VU21GenericDlg(IDD, parent), m_receiver(receiver), m_radio(radio), m_notify(notify)
{
  // Start from the PIN the receiver already has, because OnOK writes m_pin back before connecting
  // even if the user never opened the keypad.
  if (m_receiver)
    m_pin = m_receiver->GetBTTervascClientPincode();
}

CHalvexTervascDiscoveryDlg::~CHalvexTervascDiscoveryDlg() = default;

const std::vector<int>& CHalvexTervascDiscoveryDlg::SavedColumnWidths()
{
  return SavedWidths();
}

void CHalvexTervascDiscoveryDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CHalvexTervascDiscoveryDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kTitle, Text(IDS_AVAILABLE) + L" " + Text(IDS_BASE_STATION));
  SetStatus(IDS_SEARCHING);
  m_refresh = MakeTextButton(this, kRefresh, Text(IDS_REFRESH));
  m_coords = MakeTextButton(this, kCoords, Text(IDS_COORDS));
  m_pinButton = MakeTextButton(this, kPin, Text(IDS_BASE) + Text(IDS_PIN));
  // The button is created but kept hidden. It still has to be freed in OnDestroy like the two
  // visible ones.
  if (m_coords->GetSafeHwnd())
    m_coords->ShowWindow(SW_HIDE);
  SetOKCancelButtons(kOk, kCancel);
  if (OkButton() && OkButton()->GetSafeHwnd()) {
    OkButton()->SetWindowText(Text(IDS_CONNECT));
    // Nothing can be chosen until a search has delivered at least one base; OnDiscoveryEnded
    // enables the button then.
    OkButton()->EnableWindow(FALSE);
  }

  CRect client;
  m_list.GetClientRect(&client);
  const std::vector<int>& saved = SavedWidths();
  for (int column = 0; column < kColumnCount; ++column) {
    const CString header = kColumns[column].text ? Text(kColumns[column].text) : CString(L"RSSI");
    int width = column == 0 ? client.Width() - kNameColumnMargin : kColumns[column].width;
    // Saved widths count only as a full set of nine. Before the first save the vector is empty and
    // the defaults above stand.
    if (static_cast<int>(saved.size()) == kColumnCount)
      width = saved[static_cast<std::size_t>(column)];
    m_list.InsertColumn(column, header, LVCFMT_LEFT, width, column + 1);
  }
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  // Rows shown before any result exists. CellText answers an empty string for a record outside
  // m_devices, so they paint blank.
  m_list.SetItemCountEx(kInitialRows);
  m_list.InitialiseItemListEx(&CHalvexTervascDiscoveryDlg::SortValueOf,
                              &CHalvexTervascDiscoveryDlg::CompareValues, nullptr);

  if (m_receiver) {
    // Attach before starting the search, so that the dialog is already registered when the search
    // ends. m_attached records that a matching Detach is owed.
    m_receiver->Attach(this);
    m_attached = true;
  }
  if (m_receiver && m_receiver->BTTervascStartDeviceDiscovery() != 0) {
    SetStatus(IDS_SEARCHING);
    // The wait cursor lasts as long as this object. It is released when a search ends with a
    // usable result or with none, and at the latest in OnDestroy.
    m_wait = std::make_unique<VU21WaitCursor>();
  } else {
    SetStatus(IDS_NO_BASE);
  }
  return TRUE;
}

void CHalvexTervascDiscoveryDlg::SetStatus(UINT textId)
{
  SetDlgItemText(kStatus, Text(textId));
  // Paint the text at once: callers go on to receiver calls or message boxes, and a normal repaint
  // would wait until the message loop runs again.
  if (CWnd* status = GetDlgItem(kStatus))
    status->UpdateWindow();
}

// Rebuilds the list from scratch at each end-of-search message, so several messages in a row are
// harmless: the last result replaces the earlier ones instead of adding to them.
LRESULT CHalvexTervascDiscoveryDlg::OnDiscoveryEnded(WPARAM, LPARAM)
{
  m_devices.clear();
  std::vector<gps_BTServiceDiscovery> found;
  if (m_receiver)
    m_receiver->GetBTDiscoveryResult(found);
  for (const gps_BTServiceDiscovery& entry : found)
    m_devices.push_back(TervascDeviceFromDiscovery(entry));
  if (OkButton())
    OkButton()->EnableWindow(FALSE);
  if (!m_devices.empty()) {
    if (OkButton())
      OkButton()->EnableWindow(TRUE);
    SetStatus(IDS_UPDATING);
    // Only the first base is checked for a name. While it is empty the status stays at "Updating
    // settings..." and the wait cursor remains, until a later message brings a name or the dialog
    // closes.
    if (!m_devices.front().Name.IsEmpty()) {
      SetStatus(IDS_CHOOSE);
      m_wait.reset();
    }
  } else {
    SetStatus(IDS_NO_BASE);
    m_wait.reset();
  }
  // The row count must follow m_devices, and the sort callbacks are set up again for the new set
  // of rows.
  m_list.SetItemCountEx(static_cast<int>(m_devices.size()));
  m_list.InitialiseItemListEx(&CHalvexTervascDiscoveryDlg::SortValueOf,
                              &CHalvexTervascDiscoveryDlg::CompareValues, nullptr);
  m_list.Invalidate();
  return 0;
}

// Takes a record index, not a visible row. Any index outside m_devices gives an empty string,
// which covers the initial blank rows and paints that arrive after a refresh has emptied the list.
CString CHalvexTervascDiscoveryDlg::CellText(int record, int column) const
{
  if (record < 0 || record >= static_cast<int>(m_devices.size()))
    return CString();
  const TervascDevice& d = m_devices[static_cast<std::size_t>(record)];
  CString text;
  wchar_t buffer[64] = {};
  CQuantityUnits* units = CQuantityUnits::Instance();
  switch (column) {
  case 0:
    return d.Name;
  case 1:
    return d.Identifier;
  case 2:
    // The receiver reports free slots but the column shows taken ones: 1 free gives 3 - 1 = 2,
    // shown as "2/3".
    text.Format(L"%i/3", kRoverSlots - d.FreeRoverSlots);
    return text;
  case 3:
    text.Format(L"%u%%", static_cast<unsigned>(d.Signal));
    return text;
  case 4:
    text.Format(L"%udBm", static_cast<unsigned>(d.RSSI));
    return text;
  case 5:
    // The formatter is told 63 characters for a buffer of 64, which leaves room for the
    // terminator. The CString copies the text before the local buffer goes away.
    return units ? CString(units->FormatLatitude(d.Latitude, buffer, 63)) : CString();
  case 6:
    return units ? CString(units->FormatLongitude(d.Longitude, buffer, 63)) : CString();
  case 7:
    return units ? CString(units->FormatHDistance(d.Height, 3, buffer, 63)) : CString();
  case 8:
    return d.Address;
  default:
    return CString();
  }
}

void CHalvexTervascDiscoveryDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  // After a sort, row 0 need not be m_devices[0], so the row is translated first.
  const int record = m_list.GetItemIndex(info->item.iItem);
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    const CString text = CellText(record, info->item.iSubItem);
    std::wcsncpy(info->item.pszText, text.GetString(), static_cast<std::size_t>(info->item.cchTextMax - 1));
    // wcsncpy writes no terminator when the text fills the count. With cchTextMax 5, "Identifier"
    // is cut to "Iden" and this line ends it.
    info->item.pszText[info->item.cchTextMax - 1] = L'\0';
  }
  *result = 0;
}

// Asks the receiver for its current base each time instead of caching it. A true result also
// guarantees that m_receiver is not null and the record is in range, which OnOK relies on. An
// empty address means no connection and matches no row.
bool CHalvexTervascDiscoveryDlg::IsConnectedBase(int record) const
{
  if (!m_receiver || record < 0 || record >= static_cast<int>(m_devices.size()))
    return false;
  const CString connected = m_receiver->GetBTBaseAdress();
  return !connected.IsEmpty() && m_devices[static_cast<std::size_t>(record)].Address == connected;
}

void CHalvexTervascDiscoveryDlg::OnCustomDraw(NMHDR* header, LRESULT* result)
{
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  switch (draw->nmcd.dwDrawStage) {
  // Without this answer the control would send no per-item notifications, and the colours below
  // would not be applied.
  case CDDS_PREPAINT:
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  case CDDS_ITEMPREPAINT: {
    const int record = m_list.GetItemIndex(static_cast<int>(draw->nmcd.dwItemSpec));
    COLORREF colour = RGB(0, 0, 0);
    // The connected base is tested first, so a base that is both connected and full keeps the
    // connected colour.
    if (IsConnectedBase(record))
      colour = kConnectedColour;
    else if (record >= 0 && record < static_cast<int>(m_devices.size()) &&
             m_devices[static_cast<std::size_t>(record)].FreeRoverSlots == 0)
      colour = kFullColour;
    draw->clrText = colour;
    draw->clrTextBk = RGB(255, 255, 255);
    *result = CDRF_DODEFAULT;
    return;
  }
  default:
    *result = CDRF_DODEFAULT;
  }
}

void CHalvexTervascDiscoveryDlg::OnClick(NMHDR* header, LRESULT* result)
{
  const auto* item = reinterpret_cast<NMITEMACTIVATE*>(header);
  *result = 0;
  // A click that hits no row reports a negative item. The earlier selection is kept and the list
  // is redrawn.
  if (item->iItem < 0) {
    m_list.Invalidate();
    return;
  }
  // Stores the visible row, not the record, so each later use has to translate it with
  // GetItemIndex.
  m_selected = item->iItem;
  const bool connected = IsConnectedBase(m_list.GetItemIndex(m_selected));
  if (OkButton()) {
    // The caption tells what OnOK will do with this row, since both decide with IsConnectedBase.
    OkButton()->SetWindowText(Text(connected ? IDS_DISCONNECT : IDS_CONNECT));
    OkButton()->Invalidate();
  }
}

void CHalvexTervascDiscoveryDlg::OnItemChanged(NMHDR*, LRESULT* result)
{
  *result = 0;
}

void CHalvexTervascDiscoveryDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
  *result = 0;
  // The RSSI header does not sort while bases are listed: it opens the PIN keypad and hands the
  // new PIN straight to the receiver.
  if (column == kRssiColumn && !m_devices.empty() && m_receiver) {
    CString pin = m_receiver->GetBTTervascClientPincode();
    if (AskPin(pin))
      m_receiver->SetBTTervascClientPincode(pin);
    return;
  }
  // Sort kinds start at 1 and columns at 0, so the name column 0 sorts as kind 1.
  m_list.SortItemList(this, column + 1, INT_MAX);
  m_list.Invalidate();
}

// `pin` is both the initial text and the result. It changes only when the keypad is confirmed, so
// on false the caller still holds the old value.
bool CHalvexTervascDiscoveryDlg::AskPin(CString& pin)
{
  CEnglishKeypad keypad(0, this);
  keypad.m_text = pin;
  keypad.m_password = 1; // the PIN is a secret: shown as stars
  const bool ok = keypad.DoModal() == IDOK;
  if (ok)
    pin = keypad.m_text;
  SetForegroundWindow();
  return ok;
}

void CHalvexTervascDiscoveryDlg::OnPinButton()
{
  CString pin = m_receiver ? m_receiver->GetBTTervascClientPincode() : m_pin;
  // The PIN is kept in the dialog only; the receiver gets it in OnOK, just before connecting.
  if (AskPin(pin))
    m_pin = pin;
}

void CHalvexTervascDiscoveryDlg::OnRefresh()
{
  SetStatus(IDS_SEARCHING);
  if (!m_receiver || m_receiver->BTTervascStartDeviceDiscovery() == 0) {
    V21MessageBoxB(0, IDS_SEARCH_FAILED, MB_ICONEXCLAMATION, this);
    // The search did not start, so the old rows and selection stay valid and the status goes back
    // to match them.
    SetStatus(m_devices.empty() ? IDS_NO_BASE : IDS_CHOOSE);
    return;
  }
  m_wait = std::make_unique<VU21WaitCursor>();
  m_devices.clear();
  // The selection is a row number of the list just emptied. Kept, it could point to a different
  // base in the next result.
  m_selected = kNone;
  m_list.SetItemCountEx(0);
  m_list.Invalidate();
}

void CHalvexTervascDiscoveryDlg::OnOK()
{
  // Tests the visible row against the number of bases; the record it translates to is checked
  // separately below.
  if (m_selected == kNone || m_selected < 0 || m_selected >= static_cast<int>(m_devices.size())) {
    V21MessageBoxB(0, IDS_NULL_VALUE, MB_ICONEXCLAMATION, this);
    return;
  }
  const int record = m_list.GetItemIndex(m_selected);
  if (IsConnectedBase(record)) {
    if (m_receiver->BTTervascStopConnection() == 0)
      V21MessageBoxB(0, IDS_LINK_FAILED, MB_ICONEXCLAMATION, this);
    // Search again whether or not the disconnection succeeded. The dialog stays open so another
    // base can be chosen.
    OnRefresh();
    return;
  }
  if (!m_receiver || record < 0 || record >= static_cast<int>(m_devices.size())) {
    V21MessageBoxB(0, IDS_NULL_VALUE, MB_ICONEXCLAMATION, this);
    return;
  }
  // The PIN must reach the receiver before the connection starts, because BTTervascStartConnection
  // is given only the address.
  m_receiver->SetBTTervascClientPincode(m_pin);
  if (m_receiver->BTTervascStartConnection(m_devices[static_cast<std::size_t>(record)].Address) == 0) {
    V21MessageBoxB(0, IDS_LINK_FAILED, MB_ICONEXCLAMATION, this);
    EndDialog(IDCANCEL);
    return;
  }
  // Read the widths while the list window still exists. Detaching is left to OnDestroy on this
  // path.
  SaveColumnWidths();
  EndDialog(IDOK);
}

void CHalvexTervascDiscoveryDlg::OnCancel()
{
  Detach();
  SaveColumnWidths();
  EndDialog(IDCANCEL);
}

void CHalvexTervascDiscoveryDlg::SaveColumnWidths()
{
  // Without a list window there is nothing to measure, so the widths saved earlier are kept.
  if (!m_list.GetSafeHwnd())
    return;
  std::vector<int>& widths = SavedWidths();
  widths.clear();
  for (int column = 0; column < kColumnCount; ++column)
    widths.push_back(m_list.GetColumnWidth(column));
}

// May be called repeatedly: OnCancel and then OnDestroy both do so, and the cleared flag turns the
// second call into a no-op.
void CHalvexTervascDiscoveryDlg::Detach()
{
  if (m_attached && m_receiver)
    m_receiver->Detach(this);
  m_attached = false;
}

void CHalvexTervascDiscoveryDlg::OnDestroy()
{
  // Loops over the addresses of the members so that the members themselves are set to null. Each
  // window is destroyed before its C++ object is deleted.
  for (VU21BitmapButton** button : {&m_refresh, &m_coords, &m_pinButton}) {
    if (*button && (*button)->GetSafeHwnd())
      (*button)->DestroyWindow();
    delete *button;
    *button = nullptr;
  }
  Detach();
  m_wait.reset();
  if (m_notify && m_notify->GetSafeHwnd())
    m_notify->SendMessage(kClosedMessage, 0, 0);
  VU21GenericDlg::OnDestroy();
}

CString CHalvexTervascDiscoveryDlg::SortValueOf(const void* dialog, int item, int kind)
{
  // A cast from void* makes no pointer adjustment, so `dialog` must be the address of a
  // CHalvexTervascDiscoveryDlg.
  const auto* self = static_cast<const CHalvexTervascDiscoveryDlg*>(dialog);
  if (!self || item < 0 || item >= static_cast<int>(self->m_devices.size()))
    return CString();
  return SortValue(self->m_devices[static_cast<std::size_t>(item)], kind);
}

// Gives bare numbers where CellText adds decoration: two taken slots are "2" here and "2/3" on
// screen. Kinds without a case, such as 9 for the address, give an empty string.
CString CHalvexTervascDiscoveryDlg::SortValue(const TervascDevice& d, int kind)
{
  CString text;
  switch (kind) {
  case 1:
    return d.Name;
  case 2:
    return d.Identifier;
  case 3:
    text.Format(L"%i", kRoverSlots - d.FreeRoverSlots);
    return text;
  case 4:
    text.Format(L"%i", static_cast<int>(d.Signal));
    return text;
  case 5:
    text.Format(L"%i", static_cast<int>(d.RSSI));
    return text;
  case 6:
    text.Format(L"%f", d.Latitude);
    return text;
  case 7:
    text.Format(L"%f", d.Longitude);
    return text;
  case 8:
    text.Format(L"%f", d.Height);
    return text;
  default:
    return CString();
  }
}

int CHalvexTervascDiscoveryDlg::CompareValues(int kind, const CString* a, const CString* b)
{
  if (!a || !b)
    return 0;
  switch (kind) {
  case 1: {
    // One letter in either name makes the pair compare as text. Otherwise numbers decide: "9"
    // comes before "10", which a text comparison would reverse.
    if (HasLetter(*a) || HasLetter(*b))
      return a->Compare(*b);
    // Compared, not subtracted: the difference of two far-apart names overflows.
    const long x = std::wcstol(a->GetString(), nullptr, 10), y = std::wcstol(b->GetString(), nullptr, 10);
    return x > y ? 1 : x < y ? -1 : 0;
  }
  case 2:
  case 3: {
    // Empty values sort before all others and equal to each other. Without these tests an empty
    // string would convert to 0 and tie with a real "0".
    if (a->IsEmpty() && b->IsEmpty())
      return 0;
    if (a->IsEmpty())
      return -1;
    if (b->IsEmpty())
      return 1;
    const double x = std::wcstod(a->GetString(), nullptr), y = std::wcstod(b->GetString(), nullptr);
    return x > y ? 1 : x == y ? 0 : -1;
  }
  default:
    return 0;
  }
}
