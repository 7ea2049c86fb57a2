/*
 * Shows the owner's hand-over entries as text rows and writes those rows to a file. RefreshList
 * rebuilds the list control from the entries, and OnSave reads the cells back through Rows and
 * hands them to ReportText, so the file holds what the operator sees. Reset empties the owner's
 * vector directly and leaves a request flag, which the owner collects with TakeResetRequest to do
 * its own part. The entries must outlive the page, since it keeps just a pointer to them.
 */
#include "rigvane/handover/LPSHandoverTSReportDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Registry.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/dialogs/FileSaveDlg.h"
#include "rigvane/handover/HandoverSupport.h"

using namespace handover;

namespace {

constexpr const wchar_t* kSettingsKey = L"Software\\Halvex\\Orvan\\Handover";
constexpr const wchar_t* kDefaultCompany = L"Halvex";
constexpr const wchar_t* kSaveTitle = L"Save LPS Handover Report";
constexpr const wchar_t* kExtension = L".txt";
// Fixed wording for the file, independent of the list's column captions, which come from the text
// table; a change of columns has to be made in both.
constexpr const char* kHeader = "Time:   Side: From: To:  Northing: Easting: Elevation:";
// The longest cell text read from the list.
constexpr int kCellRoom = 1024;

// Caption and share of the list's width for one column. The shares add up to 100, so a new column
// has to take its part from the others.
struct Column {
  UINT text;
  int percent;
};
constexpr Column kColumnsOf[CLPSHandoverTSReportDlg::kColumns] = {
    {text::kReportTime, 13},     {text::kReportSide, 12},     {text::kReportFrom, 14},
    {text::kReportTo, 16},       {text::kReportNorthing, 15}, {text::kReportEasting, 15},
    {text::kReportElevation, 15}};

// A cell in the ANSI code page; a cell that cannot be converted is written empty.
std::string Ansi(const CString& cell)
{
  // WideCharToMultiByte treats a length of 0 as an error, so an empty cell is answered here.
  if (cell.IsEmpty())
    return {};
  // The first call asks for the size in bytes, which can exceed the character count in a multibyte
  // code page. The length is passed explicitly, so no terminator is counted or written.
  const int size = ::WideCharToMultiByte(CP_THREAD_ACP, 0, cell.GetString(), cell.GetLength(), nullptr, 0,
                                         nullptr, nullptr);
  if (size <= 0)
    return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  if (::WideCharToMultiByte(CP_THREAD_ACP, 0, cell.GetString(), cell.GetLength(), bytes.data(), size, nullptr,
                            nullptr) != size)
    return {};
  return bytes;
}

CString HDistance(double metres)
{
  // Zeroed first, so the result is an empty string if the formatter writes nothing.
  wchar_t text[64] = {};
  CQuantityUnits::Instance()->FormatHDistance(metres, 3, text, 64);
  return text;
}

CString VDistance(double metres)
{
  wchar_t text[64] = {};
  CQuantityUnits::Instance()->FormatVDistance(metres, 3, text, 64);
  return text;
}

} // namespace

namespace handover {

// Reads the company from the registry in two queries, size first and then data. A missing key,
// another value type, a failed read or an empty name all end in the default company.
CString ReportCompanyName()
{
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kDefaultCompany;
  // The name at the size it has (asked first), so that a long one is not taken for a missing one.
  DWORD size = 0;
  DWORD type = 0;
  bool found = RegQueryValueExW(key, L"ReportCompany", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
               type == REG_SZ;
  // One element more than the data needs: a name of 8 characters stored with its terminator is 18
  // bytes, giving 10 elements. The last is kept zero, so the text ends properly even if the stored
  // value has no terminator.
  std::vector<WCHAR> value(size / sizeof(WCHAR) + 1, 0);
  // Result and type are checked again because the value can change between the two queries; one
  // that has grown fails here and gives the default.
  found = found &&
          RegQueryValueExW(key, L"ReportCompany", nullptr, &type, reinterpret_cast<BYTE*>(value.data()),
                           &size) == ERROR_SUCCESS &&
          type == REG_SZ;
  RegCloseKey(key);
  value.back() = 0;
  return found && value[0] ? CString(value.data()) : CString(kDefaultCompany);
}

std::string ReportText(const CString& company, std::time_t now, const std::vector<std::vector<CString>>& rows)
{
  // These values stay if the time can't be had, and the title then shows "00/00/00 -1:-1:-1".
  // Otherwise tm's offsets are undone: tm_mon 2 and tm_year 124 print as 03 and 2024.
  int month = 0, day = 0, year = 0, hour = -1, minute = -1, second = -1;
  std::tm local{};
  if (now != static_cast<std::time_t>(-1) && ::localtime_r(&now, &local)) {
    month = local.tm_mon + 1;
    day = local.tm_mday;
    year = local.tm_year + 1900;
    hour = local.tm_hour;
    minute = local.tm_min;
    second = local.tm_sec;
  }
  char stamp[64] = {};
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", month, day, year, hour, minute, second);
  std::string text = Ansi(company) + " LPS Handover Report " + stamp + "\r\n";
  text += kHeader;
  text += "\r\n";
  for (const std::vector<CString>& row : rows) {
    // The separator goes before every cell but the first, so seven cells always give six
    // separators, whether or not some are empty.
    for (size_t column = 0; column < row.size(); ++column) {
      if (column > 0)
        text += ", ";
      text += Ansi(row[column]);
    }
    text += "\r\n";
  }
  return text;
}

} // namespace handover

BEGIN_MESSAGE_MAP(CLPSHandoverTSReportDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(CLPSHandoverTSReportDlg::kReset, &CLPSHandoverTSReportDlg::OnReset)
ON_BN_CLICKED(CLPSHandoverTSReportDlg::kSave, &CLPSHandoverTSReportDlg::OnSave)
END_MESSAGE_MAP()

CLPSHandoverTSReportDlg::CLPSHandoverTSReportDlg(std::vector<LPSHandoverEntry>* entries, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent, parent), m_entries(entries)
{
}

CLPSHandoverTSReportDlg::~CLPSHandoverTSReportDlg() = default;

void CLPSHandoverTSReportDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kList, m_list);
}

BOOL CLPSHandoverTSReportDlg::OnInitDialog()
{
  // The base call comes first because its data exchange binds m_list, which is used from here on.
  VU21TabDialog::OnInitDialog();
  m_resetButton.reset(TextButton(this, kReset, text::kReset, nullptr));
  m_saveButton.reset(TextButton(this, kSave, text::kSave, nullptr));
  CRect client;
  m_list.GetClientRect(&client);
  // Integer division rounds each width down, so the columns together never exceed the client
  // width: of 605 pixels, 13 percent gives 78.
  for (int column = 0; column < kColumns; ++column)
    m_list.InsertColumn(column, Text(kColumnsOf[column].text), LVCFMT_LEFT,
                        client.Width() * kColumnsOf[column].percent / 100);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_font.CreatePointFont(120, Text(text::kArialBold));
  m_list.SetFont(&m_font);
  RefreshList();
  return TRUE;
}

void CLPSHandoverTSReportDlg::RefreshList()
{
  // The owner may call this while the page has no window; the entries are then shown when
  // OnInitDialog calls it.
  if (!m_list.m_hWnd)
    return;
  m_list.DeleteAllItems();
  if (m_entries) {
    int row = 0;
    for (const LPSHandoverEntry& entry : *m_entries) {
      // InsertItem makes the row and fills column 0; the other cells can be set only after that.
      // The column numbers follow the order of kColumnsOf.
      m_list.InsertItem(row, entry.time);
      m_list.SetItemText(row, 1, entry.side);
      m_list.SetItemText(row, 2, entry.from);
      m_list.SetItemText(row, 3, entry.to);
      m_list.SetItemText(row, 4, HDistance(entry.northing));
      m_list.SetItemText(row, 5, HDistance(entry.easting));
      m_list.SetItemText(row, 6, VDistance(entry.elevation));
      ++row;
    }
  }
  m_list.SetFocus();
}

// Reads and clears in one step, so one Reset is reported to the owner once.
bool CLPSHandoverTSReportDlg::TakeResetRequest()
{
  const bool requested = m_resetRequest;
  m_resetRequest = false;
  return requested;
}

void CLPSHandoverTSReportDlg::OnReset()
{
  // Any answer but Yes leaves the list, the entries and the request flag untouched.
  if (V21MessageBoxB(text::kCompanyCaption, text::kResetQuestion, MB_YESNO | MB_ICONEXCLAMATION, this) != IDYES)
    return;
  if (m_entries)
    m_entries->clear();
  RefreshList();
  m_resetRequest = true;
}

// Takes the text from the list control, not from m_entries, so distances keep the units they had
// at the last refresh.
std::vector<std::vector<CString>> CLPSHandoverTSReportDlg::Rows()
{
  std::vector<std::vector<CString>> rows;
  const int count = m_list.GetItemCount();
  for (int row = 0; row < count; ++row) {
    std::vector<CString> cells;
    for (int column = 0; column < kColumns; ++column) {
      CString cell = m_list.GetItemText(row, column);
      // kCellRoom counts a terminator, so a cell keeps at most 1023 characters; one of 1100 loses
      // its last 77.
      if (cell.GetLength() > kCellRoom - 1)
        cell = cell.Left(kCellRoom - 1);
      cells.push_back(cell);
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

void CLPSHandoverTSReportDlg::OnSave()
{
  std::unique_ptr<CFileSaveDlg> save =
      m_makeSave ? m_makeSave(kSaveTitle, kExtension) : std::make_unique<CFileSaveDlg>(kSaveTitle, kExtension, this);
  // A cancelled dialog or an empty path ends the save before anything is written.
  if (!save || save->DoModal() != IDOK || save->m_path.IsEmpty())
    return;
  // The clock is read after the dialog closes, so the title carries the time of saving, not the
  // time Save was pressed.
  const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
  // A file that cannot be written is left as it was, without a message.
  platform::WriteFileAtomically(save->m_path.GetString(), ReportText(ReportCompanyName(), now, Rows()));
}

void CLPSHandoverTSReportDlg::OnDestroy()
{
  // The buttons are released before the base class handles the destruction, while their parent
  // window still exists.
  m_resetButton.reset();
  m_saveButton.reset();
  VU21TabDialog::OnDestroy();
}
