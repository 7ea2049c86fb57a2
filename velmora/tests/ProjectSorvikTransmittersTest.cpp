// The laser transmitters page of the project's control-points sheet on a headless screen: the
// serial ports it lists (every COM name mapped to a missing device, a pseudo-terminal or one held
// open), the rows it keeps in the project's list, the copy from another project file and the
// download from a transmitter on a pseudo-terminal.
#include "velmora/dialogs/ProjectSorvikTransmittersDlg.h"

#include "dovrel/tests/support/laser/SorvikTransmitterPeer.h"
#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/File.h"
#include "platform/base/Registry.h"
#include "platform/mfc/PropertySheet.h"
#include "platform/mfc/WinApp.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "testsupport/PtyLine.h"
#include "velmora/resources/CustomProjectionResource.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

constexpr const wchar_t* kInvalidEntry = L"Invalid entry";
constexpr const wchar_t* kConfirmDelete = L"Delete transmitter information ?";
constexpr const wchar_t* kConfirmDownload =
    L"Press OK to confirm connection to transmitter and to download calibration data !";
constexpr const wchar_t* kDownloadFailed = L"Failed to download calibration data !";

CSorvikTransmitterParams Transmitter(const wchar_t* serial, const wchar_t* firmware, int setUp, std::int16_t fill,
                                     std::uint64_t adjusted)
{
  CSorvikTransmitterParams t;
  t.m_name = serial;
  t.m_identifier = firmware;
  t.m_stationSetUp = setUp;
  for (auto& block : t.m_calibrationTable)
    for (auto& v : block)
      v = fill;
  t.m_calibrationTime = adjusted;
  return t;
}

class TransmittersPage : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    saved = CQuantityUnits::LocalInstance();
    // The list's own label edit, so that the test types into it.
    CQuantityUnits::Instance()->EnablePopUps(0);
    // Every COM name points at a device that does not exist unless a test maps it again.
    for (int n = 1; n <= 9; ++n)
      names.push_back(std::make_unique<testsupport::ScopedComName>(n, (files.Folder() / "none").string()));
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      messages.emplace_back(text ? text : L"");
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  void TearDown() override
  {
    Close();
    platform::mfc::SetMessageBoxHook(nullptr);
    names.clear();
    *CQuantityUnits::Instance() = *saved;
    CQuantityUnits::DestroyLocalInstance(saved);
  }

  // Maps COM<n> to `device` (the earlier mapping is undone first, so that it restores the
  // variable as the test found it).
  void Map(int n, const std::string& device)
  {
    names[static_cast<std::size_t>(n - 1)].reset();
    names[static_cast<std::size_t>(n - 1)] = std::make_unique<testsupport::ScopedComName>(n, device);
  }
  void MapMissing(int n) { Map(n, (files.Folder() / "none").string()); }
  // Maps COM<n> to a device of its own (a pseudo-terminal nobody holds).
  void MapPresent(int n)
  {
    lines.push_back(std::make_unique<testsupport::PtyLine>());
    Map(n, lines.back()->SlavePath());
  }
  void StorePort(DWORD port)
  {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan", 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExW(key, L"Last pzGPS transmitter port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&port),
                     sizeof(port));
    ::RegCloseKey(key);
  }

  CProjectSorvikTransmittersDlg& Open()
  {
    page = std::make_unique<CProjectSorvikTransmittersDlg>(project, *CQuantityUnits::Instance());
    page->m_onChange = [this] { ++changes; };
    sheet = std::make_unique<CPropertySheet>(L"Control points");
    sheet->AddPage(page.get());
    EXPECT_TRUE(sheet->Create());
    return *page;
  }
  void Close()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    sheet.reset();
    page.reset();
  }
  void Click(int id)
  {
    ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, id)));
  }
  void SelectRow(int row)
  {
    page->m_list.SetItemState(-1, 0, LVIS_SELECTED);
    page->m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  std::vector<std::wstring> Row(int row)
  {
    std::vector<std::wstring> cells;
    for (int c = 0; c < 3; ++c)
      cells.emplace_back(page->m_list.GetItemText(row, c).GetString());
    return cells;
  }
  std::vector<std::wstring> Ports()
  {
    std::vector<std::wstring> texts;
    for (int i = 0; i < page->m_ports.GetCount(); ++i) {
      CString text;
      page->m_ports.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }
  std::wstring SelectedPort()
  {
    const int i = page->m_ports.GetCurSel();
    if (i < 0)
      return L"<none>";
    CString text;
    page->m_ports.GetLBText(i, text);
    return text.GetString();
  }
  std::vector<CSorvikTransmitterParams>& Stations() { return project.SorvikStationData(); }

  velmora::test::PrivateUserFiles files;
  CQuantityUnits* saved = nullptr;
  std::vector<std::unique_ptr<testsupport::ScopedComName>> names;
  std::vector<std::unique_ptr<testsupport::PtyLine>> lines;
  std::vector<std::wstring> messages;
  std::deque<int> answers;
  CQJ3File project;
  std::unique_ptr<CProjectSorvikTransmittersDlg> page;
  std::unique_ptr<CPropertySheet> sheet;
  int changes = 0;
};

} // namespace

// ----- Ports ----------------------------------------------------------------------------------------

TEST_F(TransmittersPage, OnlyTheComNamesWithADeviceAreListedAndTheStoredPortIsSelected)
{
  const struct {
    const char* what;
    std::vector<int> present;
    int held; // a present port this test holds open (0: none)
    DWORD stored;   // 0: no value stored
    std::vector<std::wstring> listed;
    std::wstring selected;
  } cases[] = {
      {"only COM3, another port stored", {3}, 0, 5, {L"COM3: (Serial port)"}, L"COM3: (Serial port)"},
      {"only COM3, nothing stored", {3}, 0, 0, {L"COM3: (Serial port)"}, L"COM3: (Serial port)"},
      {"none", {}, 0, 4, {}, L"<none>"},
      {"one in use is listed and stored",
       {2, 6, 9},
       6,
       6,
       {L"COM2: (Serial port)", L"COM6: (Serial port)", L"COM9: (Serial port)"},
       L"COM6: (Serial port)"},
      {"nothing stored selects the first", {2, 6}, 0, 0, {L"COM2: (Serial port)", L"COM6: (Serial port)"},
       L"COM2: (Serial port)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int n = 1; n <= 9; ++n)
      MapMissing(n);
    lines.clear();
    for (int n : c.present)
      MapPresent(n);
    if (c.stored)
      StorePort(c.stored);
    else {
      HKEY key = nullptr;
      if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Orvan", 0, KEY_READ | KEY_WRITE, &key) ==
          ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"Last pzGPS transmitter port");
        ::RegCloseKey(key);
      }
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.held) {
      held = ::CreateFileW((L"COM" + std::to_wstring(c.held) + L":").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    Open();
    EXPECT_EQ(Ports(), c.listed);
    EXPECT_EQ(SelectedPort(), c.selected);
    for (int i = 0; i < page->m_ports.GetCount(); ++i) {
      CString text;
      page->m_ports.GetLBText(i, text);
      EXPECT_EQ(L"COM" + std::to_wstring(page->m_ports.GetItemData(i)) + L": (Serial port)", text.GetString())
          << "each entry carries its port number";
    }
    Close();
    if (held != INVALID_HANDLE_VALUE)
      ::CloseHandle(held);
  }
}

// ----- Rows -----------------------------------------------------------------------------------------

TEST_F(TransmittersPage, AddedRowTakesTheTypedSerialNumberAndEscapeIsRefused)
{
  const struct {
    const char* what;
    std::wstring typed;
    WPARAM key;
    std::wstring serial;
    int refusals;
  } cases[] = {
      {"typed and Enter", L"SN-4711", VK_RETURN, L"SN-4711", 0},
      {"Escape", L"SN-9", VK_ESCAPE, L"", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stations() = {Transmitter(L"first", L"2.0", 1, 3, 0)};
    messages.clear();
    changes = 0;
    Open();
    Click(IDC_LTX_ADD);
    ASSERT_EQ(Stations().size(), 2u);
    EXPECT_EQ(page->m_list.GetNextItem(-1, LVNI_SELECTED), 1) << "the new last row is selected";
    CEdit* edit = page->m_list.GetEditControl();
    ASSERT_NE(edit, nullptr) << "the serial number is being edited";
    ::SetWindowTextW(edit->m_hWnd, c.typed.c_str());
    ::SendMessageW(edit->m_hWnd, WM_KEYDOWN, c.key, 0);
    EXPECT_EQ(std::wstring(Stations()[1].m_name.GetString()), c.serial);
    EXPECT_EQ(Row(1), (std::vector<std::wstring>{c.serial, L"", L""}));
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"first", L"2.0", L""}));
    int refusals = 0;
    for (const std::wstring& m : messages)
      refusals += m == kInvalidEntry ? 1 : 0;
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_GE(changes, 1) << "the opener hears of the new transmitter";
    Close();
  }
}

TEST_F(TransmittersPage, DeleteAndDownloadDoNothingWithoutTransmitters)
{
  Open();
  Click(IDC_LTX_DELETE);
  Click(IDC_LTX_DOWNLOAD);
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(Stations().empty());
  EXPECT_EQ(changes, 0);
}

TEST_F(TransmittersPage, DeleteRemovesTheSelectedTransmitterOnlyAfterOk)
{
  Stations() = {Transmitter(L"a", L"1", 0, 1, 0), Transmitter(L"b", L"2", 0, 2, 0), Transmitter(L"c", L"3", 0, 3, 0)};
  Open();
  SelectRow(1);
  answers = {IDCANCEL};
  Click(IDC_LTX_DELETE);
  ASSERT_EQ(messages, std::vector<std::wstring>{kConfirmDelete});
  EXPECT_EQ(Stations().size(), 3u);
  SelectRow(1);
  answers = {IDOK};
  Click(IDC_LTX_DELETE);
  ASSERT_EQ(Stations().size(), 2u);
  EXPECT_EQ(Stations()[0].m_name, CString(L"a"));
  EXPECT_EQ(Stations()[1].m_name, CString(L"c"));
  EXPECT_EQ(page->m_list.GetItemCount(), 2);
  EXPECT_EQ(Row(1)[0], L"c");
  EXPECT_EQ(changes, 1);
}

TEST_F(TransmittersPage, AdjustedColumnIsEmptyForNeverAdjusted)
{
  Stations() = {Transmitter(L"never", L"1", 0, 0, 0), Transmitter(L"once", L"1", 0, 0, 1'700'000'000'000ull)};
  Open();
  EXPECT_EQ(Row(0)[2], L"");
  const std::wstring adjusted = Row(1)[2];
  EXPECT_FALSE(adjusted.empty());
  EXPECT_NE(adjusted.find(L"23"), std::wstring::npos) << adjusted << ": a date of November 2023";
}

// ----- Copy -----------------------------------------------------------------------------------------

TEST_F(TransmittersPage, CopyUpdatesTheSameSerialKeepingItsUseAndAppendsOthersAsNotInUse)
{
  const std::vector<CSorvikTransmitterParams> others = {
      Transmitter(L"ab1", L"new-fw", 0, 77, 1'600'000'000'000ull),
      Transmitter(L"AB1", L"upper-fw", 1, 88, 0),
  };
  // The project file kinds the command reads: QJ3 and control projects (GC3, any case).
  const struct {
    const char* what;
    const char* file;
  } cases[] = {{"QJ3", "other.qj3"}, {"GC3", "other.gc3"}, {"GC3 upper case", "OTHER.GC3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = files.Folder() / c.file;
    const CString path(file.wstring().c_str());
    if (std::string(c.what).rfind("GC3", 0) == 0) {
      jp_Calvoro::CStdTransform transform;
      CProject* control = CProject::LocalInstance(&transform);
      control->SetName(L"other");
      control->SetSorvikStationData(others);
      project_Error error{};
      ASSERT_EQ(control->Write(path, &error), 1);
      CProject::DestroyLocalInstance(control);
    } else {
      CQJ3File other;
      other.SetSorvikStationData(others);
      qjfile_Error error{};
      ASSERT_EQ(other.Write(path, &error), 1);
    }
    CSorvikTransmitterParams mine = Transmitter(L"ab1", L"old-fw", 1, 5, 0);
    mine.m_channel = 3;
    Stations() = {mine};
    changes = 0;
    Open();
    page->m_chooseCopyFile = [path] { return path; };
    Click(IDC_LTX_COPY);
    ASSERT_EQ(Stations().size(), 2u);
    const CSorvikTransmitterParams& same = Stations()[0];
    EXPECT_EQ(same.m_identifier, CString(L"new-fw"));
    EXPECT_EQ(same.m_calibrationTable[0][0], 77);
    EXPECT_EQ(same.m_calibrationTable[3][9], 77);
    EXPECT_EQ(same.m_calibrationTime, 1'600'000'000'000ull);
    EXPECT_EQ(same.m_stationSetUp, 1) << "the in-use flag stays";
    EXPECT_EQ(same.m_channel, 3) << "everything else stays";
    const CSorvikTransmitterParams& appended = Stations()[1];
    EXPECT_EQ(appended.m_name, CString(L"AB1")) << "serial numbers differing by case are different transmitters";
    EXPECT_EQ(appended.m_identifier, CString(L"upper-fw"));
    EXPECT_EQ(appended.m_calibrationTable[2][4], 88);
    EXPECT_EQ(appended.m_stationSetUp, 0) << "a copied transmitter is not in use here";
    EXPECT_EQ(Row(0)[1], L"new-fw");
    EXPECT_EQ(Row(1)[0], L"AB1");
    EXPECT_TRUE(messages.empty());
    EXPECT_GE(changes, 1);
    Close();
  }
}

TEST_F(TransmittersPage, CopyFromAFileThatDoesNotReadOrNoFileChangesNothingSilently)
{
  std::filesystem::path bad = files.Folder() / "broken.gc3";
  { std::FILE* f = std::fopen(bad.c_str(), "wb"); std::fputs("not a project", f); std::fclose(f); }
  std::filesystem::path badQj3 = files.Folder() / "broken.qj3";
  std::filesystem::copy_file(bad, badQj3);
  const CString paths[] = {CString(bad.wstring().c_str()), CString(badQj3.wstring().c_str()),
                           CString((files.Folder() / "missing.qj3").wstring().c_str()), CString()};
  for (const CString& path : paths) {
    SCOPED_TRACE(std::wstring(path.GetString()));
    Stations() = {Transmitter(L"ab1", L"old-fw", 1, 5, 0)};
    Open();
    page->m_chooseCopyFile = [path] { return path; };
    Click(IDC_LTX_COPY);
    ASSERT_EQ(Stations().size(), 1u);
    EXPECT_EQ(Stations()[0].m_identifier, CString(L"old-fw"));
    EXPECT_EQ(Stations()[0].m_calibrationTable[0][0], 5);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(changes, 0);
    Close();
  }
}

// ----- Download -------------------------------------------------------------------------------------

class TransmittersDownload : public TransmittersPage {
protected:
  void SetUp() override
  {
    TransmittersPage::SetUp();
    // The transmitter on COM4 (the peer maps the name to its pseudo-terminal).
    peer = std::make_unique<lasertest::SorvikTransmitterPeer>(4);
    peer->SetFirmware("4.56");
    peer->SetChannel(2);
    for (int block = 1; block <= 4; ++block) {
      std::array<std::int16_t, 10> values{};
      for (int i = 0; i < 10; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(block * 100 + i);
      peer->SetBlock(block, values);
    }
    Stations() = {Transmitter(L"first", L"", 0, 0, 0), Transmitter(L"second", L"0.9", 1, 9, 0)};
  }
  void TearDown() override
  {
    Close();
    peer.reset();
    TransmittersPage::TearDown();
  }
  void Download(SorvikTransmitterWaits waits)
  {
    Open();
    page->m_waits = waits;
    ASSERT_EQ(SelectedPort(), L"COM4: (Serial port)");
    SelectRow(1);
    Click(IDC_LTX_DOWNLOAD);
  }
  std::unique_ptr<lasertest::SorvikTransmitterPeer> peer;
};

TEST_F(TransmittersDownload, DownloadFillsFirmwareAndCalibrationOfTheSelectedTransmitter)
{
  answers = {IDOK};
  Download(lasertest::QuickTransmitterWaits());
  EXPECT_EQ(messages, std::vector<std::wstring>{kConfirmDownload});
  const CSorvikTransmitterParams& t = Stations()[1];
  EXPECT_EQ(t.m_identifier, CString(L"4.56"));
  EXPECT_EQ(t.m_channel, 2);
  EXPECT_EQ(t.m_calibrationTable[0][0], 100);
  EXPECT_EQ(t.m_calibrationTable[3][9], 409);
  EXPECT_EQ(t.m_name, CString(L"second"));
  EXPECT_EQ(t.m_stationSetUp, 1);
  EXPECT_EQ(Row(1)[1], L"4.56");
  EXPECT_EQ(Stations()[0].m_identifier, CString(L"")) << "only the selected transmitter";
  EXPECT_EQ(page->m_transmitterPort, 4u);
  EXPECT_EQ(peer->Bodies(), (std::vector<std::string>{"P,@", "Z,1,@", "Z,2,@", "Z,3,@", "Z,4,@"}));
  EXPECT_EQ(changes, 1);
}

TEST_F(TransmittersDownload, CancelAtTheQuestionTalksToNoTransmitter)
{
  answers = {IDCANCEL};
  Download(lasertest::QuickTransmitterWaits());
  EXPECT_EQ(messages, std::vector<std::wstring>{kConfirmDownload});
  EXPECT_TRUE(peer->Bodies().empty());
  EXPECT_EQ(Stations()[1].m_identifier, CString(L"0.9"));
}

TEST_F(TransmittersDownload, SilentOrFailingTransmitterIsReportedAndLeavesTheRecordWhole)
{
  const struct {
    const char* what;
    char letter;
    lasertest::SorvikTransmitterPeer::Responder answer;
  } cases[] = {
      {"silent", 'P', [](const std::string&) { return std::string(); }},
      // Two blocks arrive, then the transmitter falls silent: the record must not mix them with
      // the old blocks.
      {"silent after two blocks", 'Z',
       [](const std::string& body) {
         if (body == "Z,1,@" || body == "Z,2,@") {
           std::string r = "Z,2," + std::string(1, body[2]);
           for (int i = 0; i < 10; ++i)
             r += ",00321";
           return lasertest::TransmitterFrame(r + ",@");
         }
         return std::string();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Stations() = {Transmitter(L"first", L"", 0, 0, 0), Transmitter(L"second", L"0.9", 1, 9, 0)};
    messages.clear();
    changes = 0;
    peer->Answer(c.letter, c.answer);
    answers = {IDOK};
    Download(lasertest::SilentTransmitterWaits());
    EXPECT_EQ(messages, (std::vector<std::wstring>{kConfirmDownload, kDownloadFailed}));
    const CSorvikTransmitterParams& t = Stations()[1];
    EXPECT_EQ(t.m_identifier, CString(L"0.9"));
    EXPECT_EQ(t.m_calibrationTable[0][0], 9);
    EXPECT_EQ(t.m_calibrationTable[1][5], 9);
    EXPECT_EQ(t.m_channel, -1);
    EXPECT_EQ(changes, 0);
    Close();
    peer->Answer(c.letter, nullptr);
  }
}

TEST_F(TransmittersPage, ChangesStayInTheProjectWhenTheSheetIsCancelled)
{
  Stations() = {Transmitter(L"a", L"1", 1, 1, 0), Transmitter(L"b", L"2", 0, 2, 0)};
  Open();
  SelectRow(0);
  answers = {IDOK};
  Click(IDC_LTX_DELETE);
  Click(IDC_LTX_ADD);
  CEdit* edit = page->m_list.GetEditControl();
  ASSERT_NE(edit, nullptr);
  ::SetWindowTextW(edit->m_hWnd, L"new");
  ::SendMessageW(edit->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
  sheet->PressButton(PSBTN_CANCEL);
  Close();
  ASSERT_EQ(Stations().size(), 2u);
  EXPECT_EQ(Stations()[0].m_name, CString(L"b"));
  EXPECT_EQ(Stations()[1].m_name, CString(L"new"));
  EXPECT_EQ(changes, 3) << "the opener heard of each change, so that it can mark its document modified";
}
