#include "dovrel/comms/NetworkCorrectionsDlg.h"

#include "dovrel/comms/NetworkCorrectionsClient.h"
#include "dovrel/gnss/GPS.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/ProgressCtrl.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "zentha/PlatformInfo.h"

#include <array>

namespace {

// String-table texts of the dialog.
enum : UINT {
  IDS_NETWORK_APN = 15597,
  IDS_DIAL_NUMBER = 15598,
  IDS_PASSWORD = 15599,
  IDS_STATUS_LABEL = 15601,
  IDS_USERNAME = 15602,
  IDS_NETWORK_TYPE = 15622,
  IDS_MOUNT_POINT = 15621,
  IDS_NTRIP_PASSWORD = 15623,
  IDS_NTRIP_SERVER = 15624,
  IDS_NTRIP_USERNAME = 15625,
  IDS_SIM_PIN = 15816,
  IDS_TITLE = 15904,
  IDS_TAB_NETWORK = 15596,
  IDS_TAB_NTRIP = 15620,
  IDS_TAB_STATUS = 15856,
  IDS_CONNECTED = 15202,
  IDS_CONNECTING = 15206,
  IDS_NOT_CONNECTED = 15617,
  IDS_RADIO_CONFIGURATION = 15688,
  IDS_CONFIRM_FETCH = 15194,
  IDS_FETCH_FAILED = 15286,
  IDS_PIN_LENGTH = 15374,
};

// Labels and their texts.
constexpr std::array<std::pair<UINT, UINT>, 11> kLabels{{{16192, IDS_NETWORK_APN},
                                                         {16195, IDS_USERNAME},
                                                         {16194, IDS_PASSWORD},
                                                         {16201, IDS_NTRIP_USERNAME},
                                                         {16199, IDS_NTRIP_PASSWORD},
                                                         {16200, IDS_NTRIP_SERVER},
                                                         {16202, IDS_NETWORK_TYPE},
                                                         {16198, IDS_MOUNT_POINT},
                                                         {16193, IDS_DIAL_NUMBER},
                                                         {16276, IDS_SIM_PIN},
                                                         {16292, IDS_STATUS_LABEL}}};

// The fields and labels of each page.
constexpr std::array<UINT, 10> kNetworkControls{15717, 15718, 15720, 15719, 15809,
                                                16192, 16193, 16195, 16194, 16276};
constexpr std::array<UINT, 10> kNtripControls{15723, 15724, 15722, 15290, 15325,
                                              16200, 16201, 16199, 16198, 16202};
constexpr std::array<UINT, 2> kStatusControls{16292, 15839};

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The shown name of a mount point's format code.
CString FormatName(int code)
{
  switch (code) {
  case 0:
    return Text(15169);
  case 1:
    return Text(15738);
  case 2:
    return Text(15171);
  case 3:
    return Text(15739);
  case 5:
    return L"JPS";
  case 6:
    return Text(16168);
  default:
    return L"?";
  }
}

} // namespace

BEGIN_MESSAGE_MAP(CNetworkCorrectionsDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(CNetworkCorrectionsDlg::kOk, &CNetworkCorrectionsDlg::OnOK)
ON_BN_CLICKED(CNetworkCorrectionsDlg::kCancel, &CNetworkCorrectionsDlg::OnCancel)
ON_BN_CLICKED(CNetworkCorrectionsDlg::kMountPointsButton, &CNetworkCorrectionsDlg::OnButtonMountPts)
ON_NOTIFY(TCN_SELCHANGING, CNetworkCorrectionsDlg::kTabs, &CNetworkCorrectionsDlg::OnSelchangingTab)
ON_NOTIFY(TCN_SELCHANGE, CNetworkCorrectionsDlg::kTabs, &CNetworkCorrectionsDlg::OnSelchangeTab)
ON_EN_CHANGE(CNetworkCorrectionsDlg::kNtripUser, &CNetworkCorrectionsDlg::OnEnChangeEditNtripUsername)
ON_EN_CHANGE(CNetworkCorrectionsDlg::kNtripPassword, &CNetworkCorrectionsDlg::OnEnChangeEditNtripPassword)
END_MESSAGE_MAP()

CNetworkCorrectionsDlg::CNetworkCorrectionsDlg(XMLIPModem* record, CGPS* receiver,
                                               CNetworkCorrectionsClient* client, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_receiver(receiver), m_client(client), m_record(record)
{
}

CNetworkCorrectionsDlg::~CNetworkCorrectionsDlg() = default;

void CNetworkCorrectionsDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_DescriptionControl(pDX, kServer, m_server);
  DDX_NameControl(pDX, kNtripUser, m_ntripUser);
  DDX_NameControl(pDX, kNtripPassword, m_ntripPassword);
  DDX_Control(pDX, kMountPoint, m_mountPoint);
  DDX_Control(pDX, kNetworkType, m_networkType);
  DDX_NameControl(pDX, kDialNumber, m_dialNumber);
  DDX_NameControl(pDX, kApn, m_apn);
  DDX_NameControl(pDX, kNetworkUser, m_networkUser);
  DDX_NameControl(pDX, kNetworkPassword, m_networkPassword);
  DDX_NameControl(pDX, kSimPin, m_simPin);
  DDX_DescriptionControl(pDX, kStatus, m_status);
  DDX_Control(pDX, kTabs, m_tabs);
}

// The receiver's link state.
bool CNetworkCorrectionsDlg::ReceiverConnected() const
{
  return m_receiver != nullptr && m_receiver->CommsConnected();
}

BOOL CNetworkCorrectionsDlg::OnInitDialog()
{
  for (CStringEdit* edit :
       {static_cast<CStringEdit*>(&m_ntripUser), static_cast<CStringEdit*>(&m_ntripPassword),
        static_cast<CStringEdit*>(&m_networkUser), static_cast<CStringEdit*>(&m_networkPassword)})
    edit->AddDisabledKeys(false, L"/", '/');
  VU21GenericDlg::OnInitDialog();
  for (const auto& [label, text] : kLabels)
    SetDlgItemText(static_cast<int>(label), Text(text));
  SetOKCancelButtons(kOk, kCancel);
  SetWindowText(Text(IDS_TITLE));

  if (m_receiver != nullptr)
    m_tabs.InsertItem(m_tabs.GetItemCount(), Text(IDS_TAB_NETWORK));
  m_tabs.InsertItem(m_tabs.GetItemCount(), Text(IDS_TAB_NTRIP));
  if (m_receiver == nullptr || ReceiverConnected()) {
    m_tabs.InsertItem(m_tabs.GetItemCount(), Text(IDS_TAB_STATUS));
    SetTimer(kStatusTimer, m_waits.StatusTimerPeriod, nullptr);
  }

  const Zentha_hh model = _handheldVersion();
  const wchar_t* bitmap = model == 5 || (model == 6 && !_isNewJettOS()) ? L"CONFIGURE_BLACK" : L"CONFIGURE";
  m_mountPointsButton = std::make_unique<VU21BitmapButton>(this, kMountPointsButton, bitmap, bitmap, false);

  RecordToControls();
  HideAll();
  m_tabs.SetCurSel(0);
  ShowPage(PageOfTab(0));
  return TRUE;
}

void CNetworkCorrectionsDlg::RecordToControls()
{
  CString server;
  server.Format(L"%s/%i", m_record->ServerName.GetString(), m_record->ServerPort);
  const std::pair<CStringEdit*, const CString*> values[] = {
      {&m_server, &server},
      {&m_ntripUser, &m_record->NTRIPUsername},
      {&m_ntripPassword, &m_record->NTRIPPassword},
      {&m_dialNumber, &m_record->DialupNumber},
      {&m_networkUser, &m_record->NetworkID},
      {&m_networkPassword, &m_record->NetworkPassword},
      {&m_apn, &m_record->NetworkAPN},
      {&m_simPin, &m_record->SimPin},
  };
  for (const auto& [edit, value] : values) {
    edit->SetValue(*value);
    edit->Refresh();
  }
  if (m_fillNetworkTypes)
    m_fillNetworkTypes(*m_record, m_networkType);
  FillMountPointCombo();
  ApplyMountPointRule();
}

CNetworkCorrectionsDlg::Page CNetworkCorrectionsDlg::PageOfTab(int tab) const
{
  if (m_receiver == nullptr)
    return tab == 0 ? Page::NTRIP : Page::Status;
  return tab == 0 ? Page::Network : tab == 1 ? Page::NTRIP : Page::Status;
}

template <size_t N>
void CNetworkCorrectionsDlg::ShowControls(const std::array<UINT, N>& controls, int command)
{
  for (UINT id : controls)
    if (CWnd* control = GetDlgItem(static_cast<int>(id)))
      control->ShowWindow(command);
}

void CNetworkCorrectionsDlg::HideAll()
{
  ShowControls(kNetworkControls, SW_HIDE);
  ShowControls(kNtripControls, SW_HIDE);
  ShowControls(kStatusControls, SW_HIDE);
  if (m_mountPointsButton)
    m_mountPointsButton->ShowWindow(SW_HIDE);
}

void CNetworkCorrectionsDlg::ShowPage(Page page)
{
  switch (page) {
  case Page::Network:
    ShowControls(kNetworkControls, SW_SHOW);
    break;
  case Page::NTRIP:
    StoreNtripSelection();
    ShowControls(kNtripControls, SW_SHOW);
    ApplyMountPointRule();
    break;
  case Page::Status:
    ShowControls(kStatusControls, SW_SHOW);
    break;
  }
}

void CNetworkCorrectionsDlg::StoreNtripSelection()
{
  const int selected = m_mountPoint.GetCurSel();
  if (selected < 0)
    return;
  const DWORD index = static_cast<DWORD>(m_mountPoint.GetItemData(selected));
  if (index < m_record->MountPoints.size())
    m_record->CurrentNTRIPMountPoint = m_record->MountPoints[index].Name;
}

// The mount points can be chosen only with a user and a password, and fetched only then and
// while the link is up.
void CNetworkCorrectionsDlg::ApplyMountPointRule()
{
  CString user;
  CString password;
  GetDlgItemText(kNtripUser, user);
  GetDlgItemText(kNtripPassword, password);
  const bool credentials = !user.IsEmpty() && !password.IsEmpty();
  m_mountPoint.EnableWindow(credentials);
  const bool linkUp = ReceiverConnected() || (m_client != nullptr && m_client->IsConnected());
  const bool ntripPage = PageOfTab(m_tabs.GetCurSel()) == Page::NTRIP;
  if (m_mountPointsButton) {
    m_mountPointsButton->ShowWindow(credentials && linkUp && ntripPage ? SW_SHOW : SW_HIDE);
    m_mountPointsButton->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  m_tabs.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CNetworkCorrectionsDlg::FillMountPointCombo()
{
  m_mountPoint.ResetContent();
  const std::vector<XMLIPModem::NTRIPMountPoint>& items = m_record->MountPoints;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Name.IsEmpty())
      continue;
    CString entry;
    entry.Format(L"%s (%s)", items[i].Name.GetString(), FormatName(items[i].Port).GetString());
    const int at = m_mountPoint.AddString(entry, 0, 0);
    m_mountPoint.SetItemData(at, static_cast<DWORD_PTR>(i));
    if (items[i].Name == m_record->CurrentNTRIPMountPoint)
      m_mountPoint.SetCurSel(at);
  }
  if (m_mountPoint.GetCurSel() < 0 && m_mountPoint.GetCount() > 0)
    m_mountPoint.SetCurSel(0);
}

void CNetworkCorrectionsDlg::OnSelchangingTab(NMHDR*, LRESULT* result)
{
  HideAll();
  *result = 0;
}

void CNetworkCorrectionsDlg::OnSelchangeTab(NMHDR*, LRESULT* result)
{
  ShowPage(PageOfTab(m_tabs.GetCurSel()));
  *result = 0;
}

void CNetworkCorrectionsDlg::OnEnChangeEditNtripUsername()
{
  ApplyMountPointRule();
}

void CNetworkCorrectionsDlg::OnEnChangeEditNtripPassword()
{
  ApplyMountPointRule();
}

void CNetworkCorrectionsDlg::OnTimer(UINT_PTR id)
{
  if (id != kStatusTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  UpdateStatus();
}

void CNetworkCorrectionsDlg::UpdateStatus()
{
  CString status;
  if (m_receiver != nullptr && ReceiverConnected()) {
    // The receiver's network state and PPP speed; a receiver that does not answer leaves the
    // status empty.
    int state = 0, speed = 0;
    if (m_receiver->GetPPPConnectionStatus(state, speed)) {
      if (state == 2 || state == 3)
        status.Format(Text(IDS_CONNECTING), speed);
      else if (state == 4)
        status.Format(Text(IDS_CONNECTED), speed);
      else
        status = Text(IDS_NOT_CONNECTED);
    }
  } else if (m_client != nullptr && (m_client->IsConnected() || ReceiverConnected()))
    status.Format(Text(IDS_CONNECTED), 115200);
  else
    status = Text(IDS_NOT_CONNECTED);
  m_status.SetValue(status);
  m_status.Refresh();
}

// Fetches the caster's mount points into the record; false when none could be fetched.
bool CNetworkCorrectionsDlg::FetchMountPoints()
{
  if (m_receiver != nullptr) {
    if (!ReceiverConnected())
      return false;
    m_record->DialupNumber = m_dialNumber.Value();
    m_record->NetworkAPN = m_apn.Value();
    m_record->NetworkID = m_networkUser.Value();
    m_record->NetworkPassword = m_networkPassword.Value();
    m_record->SimPin = m_simPin.Value();
    const bool fast = m_receiver->FastPositioningActive();
    m_receiver->StopFastPositioning();
    std::vector<CGPSNTRIPMountPoint> fetched;
    int port = m_record->SerialPort;
    const bool ok = m_receiver->SetNTRIPConnection(m_record->ServerName, m_record->ServerPort, m_record->NTRIPUsername,
                                                   m_record->NTRIPPassword, CString(), port, 0, false,
                                                   m_record->NetworkType) &&
                    m_receiver->GetNTRIPMountPoints(fetched);
    m_record->SerialPort = port;
    if (fast)
      m_receiver->StartFastPositioning();
    if (!ok)
      return false;
    TakeMountPoints(fetched);
    return true;
  }
  if (m_client == nullptr)
    return false;
  std::vector<CGPSNTRIPMountPoint> fetched;
  CNetworkCorrectionsClient own;
  own.SetWaits(m_waits);
  if (!own.GetNTRIPMountpoints(CStringA(m_record->ServerName), m_record->ServerPort,
                               CStringA(m_record->NTRIPUsername), CStringA(m_record->NTRIPPassword), fetched))
    return false;
  TakeMountPoints(fetched);
  return true;
}

// The fetched mount points replace the record's list; the current one stays chosen when it is
// still offered.
void CNetworkCorrectionsDlg::TakeMountPoints(const std::vector<CGPSNTRIPMountPoint>& fetched)
{
  const CString current = m_record->CurrentNTRIPMountPoint;
  m_record->MountPoints.clear();
  m_record->CurrentNTRIPMountPoint.Empty();
  for (const CGPSNTRIPMountPoint& mountPoint : fetched) {
    XMLIPModem::NTRIPMountPoint item;
    item.Name = CString(mountPoint.Name);
    item.Port = mountPoint.Format;
    item.IsVRS = mountPoint.NetworkSolution != 0;
    item.NeedsGGA = mountPoint.NMEARequired != 0;
    m_record->MountPoints.push_back(item);
    if (item.Name == current)
      m_record->CurrentNTRIPMountPoint = current;
  }
}

void CNetworkCorrectionsDlg::OnButtonMountPts()
{
  if (m_receiver == nullptr && m_client == nullptr)
    return;
  if (V21MessageBox(Text(IDS_RADIO_CONFIGURATION), Text(IDS_CONFIRM_FETCH), MB_OKCANCEL | MB_ICONQUESTION,
                    this) != IDOK)
    return;
  UpdateData(TRUE);
  m_record->NTRIPUsername = m_ntripUser.Value();
  m_record->NTRIPPassword = m_ntripPassword.Value();
  StoreNtripSelection();
  if (m_networkType.GetCount() > 0)
    m_record->NetworkType = m_networkType.GetCurSel();
  KillTimer(kStatusTimer);
  Sleep(m_waits.FetchPause);
  const bool fetched = [this] {
    VU21WaitCursor wait;
    return FetchMountPoints();
  }();
  if (fetched)
    _successbeep();
  else
    V21MessageBox(Text(IDS_RADIO_CONFIGURATION), Text(IDS_FETCH_FAILED), MB_OK | MB_ICONEXCLAMATION, this);
  // The receiver's link is set up for the chosen mount point, with GGA sentences when it needs
  // them (the last entry of that name decides).
  if (m_receiver != nullptr && !m_record->CurrentNTRIPMountPoint.IsEmpty()) {
    bool gga = false;
    for (const XMLIPModem::NTRIPMountPoint& item : m_record->MountPoints)
      if (item.Name == m_record->CurrentNTRIPMountPoint)
        gga = item.NeedsGGA;
    int port = m_record->SerialPort;
    m_receiver->SetNTRIPConnection(m_record->ServerName, m_record->ServerPort, m_record->NTRIPUsername,
                                   m_record->NTRIPPassword, m_record->CurrentNTRIPMountPoint, port, 0, gga,
                                   m_record->NetworkType);
    m_record->SerialPort = port;
  }
  FillMountPointCombo();
  RecordToControls();
  SetTimer(kStatusTimer, m_waits.StatusTimerPeriod, nullptr);
}

void CNetworkCorrectionsDlg::OnOK()
{
  UpdateData(TRUE);
  if (m_receiver != nullptr && CString(m_simPin.Value()).GetLength() != 4) {
    V21MessageBox(Text(IDS_RADIO_CONFIGURATION), Text(IDS_PIN_LENGTH), MB_OK | MB_ICONEXCLAMATION, this);
    return;
  }
  if (m_receiver != nullptr) {
    m_record->DialupNumber = m_dialNumber.Value();
    m_record->NetworkAPN = m_apn.Value();
    m_record->NetworkID = m_networkUser.Value();
    m_record->NetworkPassword = m_networkPassword.Value();
    m_record->SimPin = m_simPin.Value();
  }
  m_record->NTRIPUsername = m_ntripUser.Value();
  m_record->NTRIPPassword = m_ntripPassword.Value();
  StoreNtripSelection();
  if (m_networkType.GetCount() > 0)
    m_record->NetworkType = m_networkType.GetCurSel();
  EndDialog(IDOK);
}

void CNetworkCorrectionsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CNetworkCorrectionsDlg::OnDestroy()
{
  KillTimer(kStatusTimer);
  m_mountPointsButton.reset();
  VU21GenericDlg::OnDestroy();
}
