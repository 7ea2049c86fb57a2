#include "velmora/dialogs/ProjectSorvikTransmittersDlg.h"

#include "morvath/StdTransform.h"
#include "pemrin/ListCtrlIds.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/File.h"
#include "platform/base/Registry.h"
#include "platform/base/WinError.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/resources/CustomProjectionResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <memory>

namespace {

// No read-only box, prompt before overwriting, sizable.
constexpr DWORD kOpenFlags = 0x800006;

CString PortName(int number)
{
  CString name;
  name.Format(velmora::ResourceString(IDS_LTX_COM_NAME), number);
  return name;
}

// The adjustment time (ms since 1970, UTC) as the locale's local date and time.
CString AdjustedText(std::uint64_t milliseconds)
{
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local))
    return CString();
  wchar_t text[128] = {};
  if (std::wcsftime(text, 128, velmora::ResourceString(IDS_LTX_TIME_FORMAT), &local) == 0)
    return CString();
  return CString(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CProjectSorvikTransmittersDlg, CPropertyPage)
  ON_BN_CLICKED(IDC_LTX_ADD, &CProjectSorvikTransmittersDlg::OnAdd)
  ON_BN_CLICKED(IDC_LTX_DELETE, &CProjectSorvikTransmittersDlg::OnDelete)
  ON_BN_CLICKED(IDC_LTX_COPY, &CProjectSorvikTransmittersDlg::OnCopy)
  ON_BN_CLICKED(IDC_LTX_DOWNLOAD, &CProjectSorvikTransmittersDlg::OnDownload)
  ON_MESSAGE(V21LM_ENDEDIT, &CProjectSorvikTransmittersDlg::OnListEndEdit)
END_MESSAGE_MAP()

CProjectSorvikTransmittersDlg::CProjectSorvikTransmittersDlg(CQJ3File& project, const CQuantityUnits& units)
    : CPropertyPage(IDD_PROJECT_SORVIK_TRANSMITTERS), m_pProject(&project), m_pUnits(&units)
{
}

CProjectSorvikTransmittersDlg::~CProjectSorvikTransmittersDlg() = default;

void CProjectSorvikTransmittersDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LTX_LIST, m_list);
  DDX_Control(pDX, IDC_LTX_PORT, m_ports);
}

void CProjectSorvikTransmittersDlg::ReadStoredPort()
{
  m_transmitterPort = 1;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, velmora::ResourceString(IDS_SETTINGS_ROOT), 0, nullptr, 0, KEY_READ,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof(value);
  if (::RegQueryValueExW(key, velmora::ResourceString(IDS_LTX_PORT_VALUE), nullptr, &type,
                         reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof(value))
    m_transmitterPort = value;
  ::RegCloseKey(key);
}

BOOL CProjectSorvikTransmittersDlg::OnInitDialog()
{
  CPropertyPage::OnInitDialog();
  ReadStoredPort();
  FillPortList();

  CRect client;
  m_list.GetClientRect(&client);
  const int width = client.Width();
  m_list.InsertColumn(0, velmora::ResourceString(IDS_LTX_SERIAL_NUMBER), LVCFMT_LEFT, width / 3);
  m_list.InsertColumn(1, velmora::ResourceString(IDS_LTX_FIRMWARE), LVCFMT_LEFT, width / 3);
  m_list.InsertColumn(2, velmora::ResourceString(IDS_LTX_ADJUSTED), LVCFMT_LEFT, width / 2 + 20);
  FillList();
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.SetEditableColumn(0, true);
  return TRUE;
}

void CProjectSorvikTransmittersDlg::FillPortList()
{
  m_ports.ResetContent();
  for (int n = 1; n <= 9; ++n) {
    const CString name = PortName(n);
    HANDLE port = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
      // A missing or dead device is no port; one in use (or refused otherwise) still is.
      const DWORD error = ::GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_GEN_FAILURE)
        continue;
    } else {
      ::CloseHandle(port);
    }
    const int item = m_ports.AddString(name + velmora::ResourceString(IDS_BLANK) +
                                       velmora::ResourceString(IDS_LTX_SERIAL_PORT));
    if (item >= 0)
      m_ports.SetItemData(item, static_cast<DWORD_PTR>(n));
  }
  int selected = 0;
  for (int i = 0; i < m_ports.GetCount(); ++i) {
    if (m_ports.GetItemData(i) == m_transmitterPort) {
      selected = i;
      break;
    }
  }
  if (m_ports.GetCount() > 0)
    m_ports.SetCurSel(selected);
}

void CProjectSorvikTransmittersDlg::FillList()
{
  int selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (selected < 0)
    selected = 0;
  m_list.DeleteAllItems();
  const std::vector<CSorvikTransmitterParams>& stations = Project().SorvikStationData();
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const int row = m_list.InsertItem(static_cast<int>(i), stations[i].m_name);
    m_list.SetItemText(row, 1, stations[i].m_identifier);
    if (stations[i].m_calibrationTime != 0)
      m_list.SetItemText(row, 2, AdjustedText(stations[i].m_calibrationTime));
  }
  m_list.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(selected, FALSE);
  m_list.SetFocus();
}

int CProjectSorvikTransmittersDlg::SelectedTransmitter() const
{
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= static_cast<int>(m_pProject->SorvikStationData().size()))
    return -1;
  return row;
}

void CProjectSorvikTransmittersDlg::Changed()
{
  if (m_onChange)
    m_onChange();
}

void CProjectSorvikTransmittersDlg::OnAdd()
{
  std::vector<CSorvikTransmitterParams>& stations = Project().SorvikStationData();
  stations.emplace_back();
  Changed();
  FillList();
  const int last = static_cast<int>(stations.size()) - 1;
  m_list.SetItemState(-1, 0, LVIS_SELECTED);
  m_list.SetItemState(last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.EnsureVisible(last, FALSE);
  m_list.SetFocus();
  m_list.EditLabel(last);
}

LRESULT CProjectSorvikTransmittersDlg::OnListEndEdit(WPARAM wParam, LPARAM lParam)
{
  if (wParam != IDC_LTX_LIST || !lParam)
    return 0;
  const auto* info = reinterpret_cast<const NMLVDISPINFO*>(lParam);
  std::vector<CSorvikTransmitterParams>& stations = Project().SorvikStationData();
  if (info->item.pszText) {
    const int row = info->item.iItem;
    if (row >= 0 && row < static_cast<int>(stations.size())) {
      stations[static_cast<std::size_t>(row)].m_name = info->item.pszText;
      Changed();
    }
    FillList();
  } else if (info->item.state == 0) {
    AfxMessageBox(velmora::ResourceString(IDS_LTX_INVALID_ENTRY), MB_ICONEXCLAMATION);
  }
  return 0;
}

void CProjectSorvikTransmittersDlg::OnDelete()
{
  const int row = SelectedTransmitter();
  if (row < 0)
    return;
  if (AfxMessageBox(velmora::ResourceString(IDS_LTX_CONFIRM_DELETE), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  std::vector<CSorvikTransmitterParams>& stations = Project().SorvikStationData();
  stations.erase(stations.begin() + row);
  Changed();
  FillList();
}

void CProjectSorvikTransmittersDlg::OnDownload()
{
  const int row = SelectedTransmitter();
  if (row < 0)
    return;
  if (AfxMessageBox(velmora::ResourceString(IDS_LTX_CONFIRM_DOWNLOAD), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  bool downloaded = false;
  {
    CWaitCursor wait;
    const int entry = m_ports.GetCurSel();
    if (entry >= 0)
      m_transmitterPort = static_cast<unsigned>(m_ports.GetItemData(entry));

    XMLComms comms;
    comms.ConnectionType = L"Serial Cable";
    comms.ComPortNum = static_cast<BYTE>(m_transmitterPort);
    comms.BaudRateIndex = 0;
    comms.DataBits = 8;
    comms.StopBits = 0;
    comms.Parity = 0;
    comms.UseRTS = true;
    comms.BaudRate = {};
    comms.BaudRate[0] = 115200;
    comms.DaisyPort = 0;

    // The driver fills a copy: a download that fails part way would otherwise leave the
    // transmitter with some calibration blocks of the new download and some of the old one.
    CSorvikTransmitterParams station = Project().SorvikStationData()[static_cast<std::size_t>(row)];
    CSorvikTransmitter transmitter(&station, m_waits);
    downloaded = transmitter.Connect(comms) && transmitter.RetrieveCalibration();
    transmitter.Disconnect();
    if (downloaded) {
      // The list may not have changed meanwhile (the page is modal to the user), but the row
      // is found again by its place.
      std::vector<CSorvikTransmitterParams>& stations = Project().SorvikStationData();
      if (row < static_cast<int>(stations.size()))
        stations[static_cast<std::size_t>(row)] = station;
      Changed();
    }
  }
  if (downloaded)
    FillList();
  else
    AfxMessageBox(velmora::ResourceString(IDS_LTX_DOWNLOAD_FAILED), MB_ICONSTOP);
}

void CProjectSorvikTransmittersDlg::OnCopy()
{
  UpdateData(TRUE);
  CString path;
  if (m_chooseCopyFile) {
    path = m_chooseCopyFile();
  } else {
    CFileDialog dialog(TRUE, nullptr, nullptr, kOpenFlags, velmora::ResourceString(IDS_LTX_COPY_FILTER), this);
    if (dialog.DoModal() == IDOK)
      path = dialog.GetPathName();
  }
  if (path.IsEmpty())
    return;

  std::vector<CSorvikTransmitterParams> others;
  const int dot = path.ReverseFind(L'.');
  const CString extension = dot >= 0 ? path.Mid(dot + 1) : CString();
  if (extension.CompareNoCase(L"GC3") == 0) {
    jp_Calvoro::CStdTransform transform;
    CProject* control = CProject::LocalInstance(&transform);
    project_Error error{};
    const int read = control->Read(path, &error);
    if (read)
      others = control->SorvikStationData();
    CProject::DestroyLocalInstance(control);
    if (!read)
      return;
  } else {
    auto other = std::make_unique<CQJ3File>();
    qjfile_Error error{};
    if (!other->Read(path, &error, nullptr))
      return;
    others = other->SorvikStationData();
  }

  std::vector<CSorvikTransmitterParams>& stations = Project().SorvikStationData();
  for (const CSorvikTransmitterParams& other : others) {
    CSorvikTransmitterParams* same = nullptr;
    for (CSorvikTransmitterParams& mine : stations) {
      if (mine.m_name == other.m_name) { // case matters: serial numbers differ by case
        same = &mine;
        break;
      }
    }
    if (same) {
      same->m_identifier = other.m_identifier;
      std::copy(&other.m_calibrationTable[0][0], &other.m_calibrationTable[0][0] + 40, &same->m_calibrationTable[0][0]);
      same->m_calibrationTime = other.m_calibrationTime;
    } else {
      CSorvikTransmitterParams copy = other;
      copy.m_stationSetUp = 0;
      stations.push_back(copy);
    }
  }
  if (!others.empty())
    Changed();
  FillList();
}
