/*
 * Drives two pages that are both views of the one station vector returned by
 * sorvik_ui::Stations(). A button handler changes that vector or opens a modal dialog that may.
 * Refill then rebuilds the list control, and flags on m_pSetup record that stations changed or
 * need uploading. Row numbers double as indexes: row n is station n on the first page and channel
 * n + 1 on the second, so both lists must keep insertion order. The pages own their button objects
 * and delete them in OnDestroy or, failing that, in the destructor.
 */
#include "dovrel/laser/SorvikTxSetupPages.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/CopySorvikDataDlg.h"
#include "dovrel/laser/SorvikTXCalibrationWizard.h"
#include "dovrel/laser/SorvikTXChannelDlg.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/EnglishKeypad.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"

namespace {

using sorvik_ui::Show;
using sorvik_ui::TextButton;

// Also the port used when the page has no setup dialog to ask.
constexpr int kFirstPort = 1;
constexpr int kLastPort = 9;
// The controls of the template that only the project's transmitters dialog uses.
constexpr UINT kTransmittersDialogOnly[] = {15139, 16337, 16279, 15308, 16229, 15292,
                                            16135, 15887, 16174, 15284, 15323, 15091};

int ClientWidth(CListCtrl& list)
{
  CRect r;
  list.GetClientRect(&r);
  return r.Width();
}

// Adds to the extended styles the control already has, so none set earlier is lost.
void ReportStyle(CListCtrl& list)
{
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
}

// Selects `row`, makes it the selection mark and scrolls it into view.
void SelectRow(CListCtrl& list, int row)
{
  // Covers the empty list too: Refill then asks for row 0, and 0 >= 0 returns here.
  if (row < 0 || row >= list.GetItemCount())
    return;
  list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.SetSelectionMark(row);
  list.EnsureVisible(row, FALSE);
}

// Gives -1 when no row is selected, which callers test as a negative row.
int Selected(const CListCtrl& list)
{
  return list.GetNextItem(-1, LVNI_SELECTED);
}

} // namespace

// --- The "Transmitters" page ---

BEGIN_MESSAGE_MAP(CSorvikTxSetupTabDlg, VU21TabDialog)
ON_BN_CLICKED(CSorvikTxSetupTabDlg::kAdd, &CSorvikTxSetupTabDlg::OnAdd)
ON_BN_CLICKED(CSorvikTxSetupTabDlg::kDelete, &CSorvikTxSetupTabDlg::OnDelete)
ON_BN_CLICKED(CSorvikTxSetupTabDlg::kDownload, &CSorvikTxSetupTabDlg::OnDownload)
ON_BN_CLICKED(CSorvikTxSetupTabDlg::kCalibration, &CSorvikTxSetupTabDlg::OnCalibration)
ON_BN_CLICKED(CSorvikTxSetupTabDlg::kCopy, &CSorvikTxSetupTabDlg::OnCopy)
ON_CBN_SELENDOK(CSorvikTxSetupTabDlg::kPort, &CSorvikTxSetupTabDlg::OnPortChosen)
ON_NOTIFY(NM_CLICK, CSorvikTxSetupTabDlg::kList, &CSorvikTxSetupTabDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, CSorvikTxSetupTabDlg::kList, &CSorvikTxSetupTabDlg::OnListClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikTxSetupTabDlg::CSorvikTxSetupTabDlg(CSorvikTXSetupDlg* setup)
    : VU21TabDialog(IDD, setup), m_pSetup(setup)
{
}

// After OnDestroy has run the pointers are null and this loop does nothing; it matters for a page
// whose window never received WM_DESTROY.
CSorvikTxSetupTabDlg::~CSorvikTxSetupTabDlg()
{
  for (VU21BitmapButton*& b : m_buttons) {
    delete b;
    b = nullptr;
  }
}

void CSorvikTxSetupTabDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
  DDX_Control(pDX, kPort, m_port);
}

// The order of ids must match the order in which OnInitDialog fills m_buttons: kDownload is third
// here and so returns m_buttons[2]. The result is null for an unknown id, and for a known one
// before OnInitDialog or after OnDestroy.
VU21BitmapButton* CSorvikTxSetupTabDlg::Button(UINT id) const
{
  const UINT ids[5] = {kAdd, kDelete, kDownload, kCalibration, kCopy};
  for (int i = 0; i < 5; ++i)
    if (ids[i] == id)
      return m_buttons[i];
  return nullptr;
}

BOOL CSorvikTxSetupTabDlg::OnInitDialog()
{
  // The base call comes first because it runs DoDataExchange, which attaches m_list and m_port to
  // their controls; the code below needs both.
  VU21TabDialog::OnInitDialog();
  for (UINT id : kTransmittersDialogOnly)
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->ShowWindow(SW_HIDE);
  m_buttons[0] = TextButton(this, kAdd, L"Add");
  m_buttons[1] = TextButton(this, kDelete, L"Delete");
  m_buttons[2] = TextButton(this, kDownload, L"Download");
  m_buttons[3] = TextButton(this, kCalibration, L"TX Calibration...");
  m_buttons[4] = TextButton(this, kCopy, L"Copy...");
  // Ports 1 to 9 are offered as serial ports without probing: the transmitter is connected
  // only for a download, and a port that is busy until then is still the right choice.
  for (int port = kFirstPort; port <= kLastPort; ++port) {
    m_port.AllowPort(port);
    m_port.AddPortDescription(port, L"(Serial port)");
  }
  m_port.Initialise(kFirstPort, kLastPort, m_pSetup ? m_pSetup->m_nTransmitterPort : kFirstPort);
  const int width = ClientWidth(m_list);
  m_list.InsertColumn(0, L"S/N", LVCFMT_LEFT, width / 3);
  m_list.InsertColumn(1, L"Firmware", LVCFMT_LEFT, width / 3);
  // The columns are together wider than the list: at 300 pixels they take 100, 100 and 170, so the
  // list scrolls sideways to show the whole time.
  m_list.InsertColumn(2, L"Adjusted", LVCFMT_LEFT, width / 2 + 20);
  ReportStyle(m_list);
  Refill();
  return TRUE;
}

// The station list is shared with the other page and with several dialogs, so the rows are rebuilt
// on every activation instead of being trusted from last time.
int CSorvikTxSetupTabDlg::OnSetActive()
{
  Refill();
  return 1;
}

int CSorvikTxSetupTabDlg::SelectedRow() const
{
  return Selected(m_list);
}

// Delete, Download and TX Calibration act on the selected row and are hidden without one. Add and
// Copy need no row and stay visible.
void CSorvikTxSetupTabDlg::ShowRowButtons()
{
  const bool selected = SelectedRow() >= 0;
  Show(m_buttons[2], selected);
  Show(m_buttons[3], selected);
  Show(m_buttons[1], selected);
}

void CSorvikTxSetupTabDlg::Refill()
{
  if (!m_list.GetSafeHwnd())
    return;
  // The selection has to be read before the list is refilled, because deleting the items loses it.
  // A pending row set by OnAdd wins over it, and row 0 is the fallback.
  const int selected = SelectedRow();
  m_nSelected = m_nPending >= 0 ? m_nPending : selected >= 0 ? selected : 0;
  m_nPending = -1;
  // After a deletion the old row may lie past the end. With three stations, deleting row 2 leaves
  // two, and 2 >= 2 falls back to row 0; deleting row 1 keeps row 1, now the former third station.
  if (m_nSelected >= static_cast<int>(sorvik_ui::Stations() ? sorvik_ui::Stations()->size() : 0))
    m_nSelected = 0;
  if (const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations())
    sorvik_ui::FillTransmitterList(m_list, *stations);
  else
    m_list.DeleteAllItems();
  SelectRow(m_list, m_nSelected);
  m_list.SetFocus();
  ShowRowButtons();
}

// Serves single and double clicks alike. A click can also clear the selection, so the row buttons
// are brought up to date each time.
void CSorvikTxSetupTabDlg::OnListClick(NMHDR*, LRESULT* result)
{
  ShowRowButtons();
  if (result)
    *result = 0;
}

// The port number is read from the item data, not from the row position. With nothing selected the
// setup's port stays as it was.
void CSorvikTxSetupTabDlg::OnPortChosen()
{
  const int item = m_port.GetCurSel();
  if (item != CB_ERR && m_pSetup)
    m_pSetup->m_nTransmitterPort = static_cast<int>(m_port.GetItemData(item));
}

void CSorvikTxSetupTabDlg::OnAdd()
{
  std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  CEnglishKeypad keypad;
  if (keypad.DoModal() != IDOK || !stations)
    return;
  // A station is never added without a name, since the name is the only field filled in here and
  // the text shown in its row.
  if (keypad.m_text.IsEmpty()) {
    sorvik_ui::Message(this, L"Null value not allowed", MB_ICONSTOP);
    return;
  }
  CSorvikTransmitterParams station;
  station.m_name = keypad.m_text;
  stations->push_back(station);
  // The new row is the one to keep selected, not the one selected before.
  m_nPending = static_cast<int>(stations->size()) - 1;
  Refill();
  if (m_pSetup)
    m_pSetup->m_bStationChanged = true;
}

// Like OnAdd, this sets only m_bStationChanged, whereas a download or a copy also asks for an
// upload of the transmitters.
void CSorvikTxSetupTabDlg::OnDelete()
{
  std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  const int row = SelectedRow();
  if (!stations || row < 0 || static_cast<std::size_t>(row) >= stations->size())
    return;
  if (sorvik_ui::Message(this, L"Delete transmitter information ?", MB_OKCANCEL) != IDOK)
    return;
  stations->erase(stations->begin() + row);
  if (m_pSetup)
    m_pSetup->m_bStationChanged = true;
  // The list still shows the deleted row at this point, so Refill picks up its number as the row
  // to select next.
  Refill();
}

// Reads the calibration table of the station at this row and returns true only if the whole table
// was stored. A row of -1 turns into a huge unsigned value in the range test and is refused.
bool CSorvikTxSetupTabDlg::Download(int row)
{
  std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  if (!stations || !m_pReceiver || static_cast<std::size_t>(row) >= stations->size())
    return false;
  CCommsAbstractionLayer* receiverLink = m_pReceiver->Comms();
  if (!receiverLink)
    return false;
  // A copy of the receiver's link settings with only the port replaced, so the transmitter is
  // addressed with the same remaining parameters.
  XMLComms link = receiverLink->GetParameters();
  link.ComPortNum = static_cast<BYTE>(m_pSetup ? m_pSetup->m_nTransmitterPort : kFirstPort);
  // The driver works on a copy of the station, which replaces the project's own only when the
  // whole table came: a download that fails part way keeps none of what it read.
  CSorvikTransmitterParams station = (*stations)[static_cast<std::size_t>(row)];
  // The driver holds a pointer to the local station, which is declared before it and therefore
  // outlives it.
  CSorvikTransmitter transmitter(&station, m_waits);
  bool connected = transmitter.Connect(link) != 0;
  bool done = false;
  if (connected) {
    // The second call runs only if the first fails, which gives the download one retry on the same
    // connection. The path through CloseComms below makes a single attempt.
    done = transmitter.RetrieveCalibration() || transmitter.RetrieveCalibration();
  } else if (m_pReceiver->CommsConnected()) {
    // The receiver's own link may hold the port.
    m_pReceiver->CloseComms();
    connected = transmitter.Connect(link) != 0;
    done = connected && transmitter.RetrieveCalibration();
  }
  // Reached from both connection paths, so a link that was opened is closed even when the table
  // did not come.
  if (connected)
    transmitter.Disconnect();
  if (done)
    (*stations)[static_cast<std::size_t>(row)] = station;
  return done;
}

void CSorvikTxSetupTabDlg::OnDownload()
{
  const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  const int row = SelectedRow();
  if (!stations || row < 0 || static_cast<std::size_t>(row) >= stations->size())
    return;
  if (sorvik_ui::Message(this,
                         L"Press OK to confirm connection to transmitter and to download calibration data !",
                         MB_OKCANCEL | MB_ICONWARNING) != IDOK)
    return;
  // Takes the port now shown in the combo, in case the setup's value does not yet match it.
  OnPortChosen();
  bool done = false;
  {
    // The inner block ends the wait cursor before the failure message or the beep.
    VU21WaitCursor wait;
    done = Download(row);
  }
  if (!done) {
    sorvik_ui::Message(this, L"Failed to download calibration data !", MB_ICONSTOP);
    return;
  }
  _successbeep();
  if (m_pSetup) {
    m_pSetup->m_bStationChanged = true;
    m_pSetup->m_bUploadTransmitters = true;
  }
  Refill();
  if (m_pSetup && m_pSetup->GetSafeHwnd())
    m_pSetup->RedrawWindow();
}

// The wizard gets the same link waits and port as a download. The row may be -1 if nothing is
// selected, and the list is rebuilt only when Launch reports success.
void CSorvikTxSetupTabDlg::OnCalibration()
{
  OnPortChosen();
  CSorvikTXCalibrationWizard wizard(m_pReceiver, m_pSetup, this);
  wizard.SetTransmitterWaits(m_waits);
  const int port = m_pSetup ? m_pSetup->m_nTransmitterPort : kFirstPort;
  if (wizard.Launch(SelectedRow(), port))
    Refill();
}

void CSorvikTxSetupTabDlg::OnCopy()
{
  // As in OnEditChannel, pending edits are taken over before a modal dialog opens.
  UpdateData(TRUE);
  std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  if (!stations)
    return;
  CCopySorvikDataDlg copy(stations, this);
  // Cancel as well as OK marks the stations changed: the setup sends them either way.
  if (copy.DoModal() != 0) {
    if (m_pSetup) {
      m_pSetup->m_bStationChanged = true;
      m_pSetup->m_bUploadTransmitters = true;
    }
    Refill();
  }
  RedrawWindow();
}

// WM_DESTROY reaches the page while its child windows still exist, so the button objects go first
// and the base class is called last. Nulling the pointers keeps the destructor from deleting them
// twice.
void CSorvikTxSetupTabDlg::OnDestroy()
{
  for (VU21BitmapButton*& b : m_buttons) {
    delete b;
    b = nullptr;
  }
  VU21TabDialog::OnDestroy();
}

// --- The "Channel" page ---

BEGIN_MESSAGE_MAP(CSorvikChannelSetupTabDlg, VU21TabDialog)
ON_BN_CLICKED(CSorvikChannelSetupTabDlg::kEdit, &CSorvikChannelSetupTabDlg::OnEditChannel)
ON_NOTIFY(NM_CLICK, CSorvikChannelSetupTabDlg::kList, &CSorvikChannelSetupTabDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, CSorvikChannelSetupTabDlg::kList, &CSorvikChannelSetupTabDlg::OnListDoubleClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikChannelSetupTabDlg::CSorvikChannelSetupTabDlg(CSorvikTXSetupDlg* setup)
    : VU21TabDialog(IDD, setup), m_pSetup(setup)
{
}

// Deletes null, which is harmless, if OnDestroy has already run.
CSorvikChannelSetupTabDlg::~CSorvikChannelSetupTabDlg()
{
  delete m_pEdit;
}

void CSorvikChannelSetupTabDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CSorvikChannelSetupTabDlg::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kEdit, L"Edit Channel...");
  m_pEdit = TextButton(this, kEdit, L"Edit Channel...");
  const int width = ClientWidth(m_list);
  m_list.InsertColumn(0, L"Channel", LVCFMT_LEFT, width / 4 + 8);
  m_list.InsertColumn(1, L"Transmitter", LVCFMT_LEFT, width / 3 + 10);
  m_list.InsertColumn(2, L"ControlPt.", LVCFMT_LEFT, width / 4 + 20);
  m_list.InsertColumn(3, L"Height", LVCFMT_LEFT, width / 4);
  ReportStyle(m_list);
  Refill();
  return TRUE;
}

int CSorvikChannelSetupTabDlg::OnSetActive()
{
  Refill();
  return 1;
}

// Builds four rows whatever the project holds, so the remembered row needs no range check against
// the stations. Without a project each channel shows as having no transmitter.
void CSorvikChannelSetupTabDlg::Refill()
{
  if (!m_list.GetSafeHwnd())
    return;
  const int selected = Selected(m_list);
  m_nSelected = selected >= 0 ? selected : 0;
  m_list.DeleteAllItems();
  const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations();
  for (int channel = 1; channel <= 4; ++channel) {
    CString name;
    name.Format(L"Ch-%d", channel);
    const int row = m_list.InsertItem(channel - 1, name);
    const int index = stations ? sorvik_ui::StationOnChannel(*stations, channel) : -1;
    // An unused channel keeps its row, with the control point and height cells left blank, so that
    // row numbers still map to channels.
    if (index < 0) {
      m_list.SetItemText(row, 1, L"<none>");
      continue;
    }
    const CSorvikTransmitterParams& station = (*stations)[static_cast<std::size_t>(index)];
    m_list.SetItemText(row, 1, station.m_name);
    // The control point's name is looked up by comparing positions. A station whose position
    // matches no calibration point is shown as Unknown.
    const int point = sorvik_ui::CalibrationPointAt(sorvik_ui::StationPosition(station));
    m_list.SetItemText(row, 2, point >= 0 ? sorvik_ui::CalibrationPointName(point) : CString(L"Unknown"));
    wchar_t height[64] = {};
    CQuantityUnits::Instance()->FormatVDistance(station.m_measuredHeight, 3, height, 64);
    m_list.SetItemText(row, 3, height);
  }
  SelectRow(m_list, m_nSelected);
  m_list.SetFocus();
  m_list.RedrawWindow();
  m_list.ShowWindow(SW_SHOW);
}

void CSorvikChannelSetupTabDlg::OnEditChannel()
{
  UpdateData(TRUE);
  const int row = Selected(m_list);
  if (row < 0) {
    sorvik_ui::Message(this, L"Please choose first a valid element out of the list !", MB_ICONSTOP);
    return;
  }
  CSorvikTXChannelDlg channel(m_pReceiver, m_pSetup);
  // Rows count from 0 and channels from 1: the third row, row 2, opens Ch-3.
  channel.m_nChannel = row + 1;
  // A snapshot of the stations taken before the dialog runs, separate from the list it may edit.
  if (const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations())
    channel.m_savedStations = *stations;
  if (channel.DoModal() == IDOK)
    Refill();
  if (m_pSetup)
    m_pSetup->m_bStationChanged = true;
}

void CSorvikChannelSetupTabDlg::OnListClick(NMHDR*, LRESULT* result)
{
  if (result)
    *result = 0;
}

// Edits the selected row, not the point clicked, so a double click that leaves nothing selected
// brings up the message in OnEditChannel.
void CSorvikChannelSetupTabDlg::OnListDoubleClick(NMHDR*, LRESULT* result)
{
  OnEditChannel();
  if (result)
    *result = 0;
}

void CSorvikChannelSetupTabDlg::OnDestroy()
{
  delete m_pEdit;
  m_pEdit = nullptr;
  VU21TabDialog::OnDestroy();
}
