// The file transfer page on a headless screen over an unconnected site client, which queues
// what it is given: the copy handed over (its name, folder, permissions, stamps and flags), the
// copy deleted at once, the button and wizard buttons through a send, its progress and a cancel,
// and a copy that cannot be made.
#include "velmora/site/TarvelloFileTransferDlg.h"

#include "testsupport/TempFolder.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "vesk/client/Vesk.h"
#include "vesk/protocol/TransferItems.h"
#include "vesk/tests/support/ClientHarness.h"

#include "velmora/tests/site/SitePageTestSupport.h"
#include "velmora/tests/site/SiteListWriter.h"
#include "velmora/tests/ControlPointFixture.h"
#include "zentha/EpochTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

using namespace qelv_vesk;
namespace fs = std::filesystem;

CString Wide(const fs::path& p)
{
  return CString(p.wstring().c_str());
}

// What the page handed to the site client, read before the page deletes its copy.
struct Handed {
  fs::path path;
  std::vector<std::uint8_t> bytes;
  fs::perms perms{};
  std::vector<std::uint32_t> recipients;
  CString message;
  std::uint32_t flags = 0;
  long result = -1;
  std::uint32_t id = 0; // the transfer's, as the site client gave it
};

class RecordingPage : public CTarvelloFileTransferDlg {
public:
  using CTarvelloFileTransferDlg::CTarvelloFileTransferDlg;
  CVesk* site = nullptr;
  std::vector<Handed> handed;
  CString browsed;
  // The project wizard's run: its page mask, and Finish with a point taken or Cancel.
  std::vector<std::uint64_t> masks;
  bool finishWizard = true;

protected:
  CVesk* Site() override { return site; }
  CString BrowseForFile() override { return browsed; }
  int RunProjectWizard(std::uint64_t mask, CString& summary) override
  {
    masks.push_back(mask);
    if (!finishWizard)
      return IDCANCEL;
    const std::uint16_t layer = WorkingCopy().CreateNewLayer(CString(L"Picked"), 1, nullptr, nullptr);
    CGeoPoint at(1, 2, 3);
    WorkingCopy().AddPointBasic(L"P", L"", at, layer, qjfile_PtGrid, 0, 6);
    summary = L"Point(s) : 1\r\n";
    return ID_WIZFINISH;
  }
  long SubmitFile(std::uint32_t& id, const CString& path, const std::vector<std::uint32_t>& recipients,
                  const CString& message, std::uint32_t flags) override
  {
    Handed h;
    h.path = fs::path(path.GetString());
    std::ifstream in(h.path, std::ios::binary);
    h.bytes.assign(std::istreambuf_iterator<char>(in), {});
    std::error_code error;
    h.perms = fs::status(h.path, error).permissions() & fs::perms::all;
    h.recipients = recipients;
    h.message = message;
    h.flags = flags;
    h.result = CTarvelloFileTransferDlg::SubmitFile(id, path, recipients, message, flags);
    h.id = id;
    handed.push_back(h);
    return h.result;
  }
};

class FileTransferPage : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1024, 768);
    const std::uint16_t layer = project.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
    CGeoPoint at(10, 20, 30);
    project.AddPointBasic(L"1", L"", at, layer, qjfile_PtGrid, 0, 6);
    project.SetName(L"Site1");
  }
  void TearDown() override
  {
    if (sheet.m_hWnd)
      sheet.DestroyWindow();
    velmora::test::PumpPages();
  }
  // The page in a sheet, wizard or not, copying into the test's folder.
  void Open(RecordingPage& page, bool wizard)
  {
    page.site = &site;
    page.SetProject(&project);
    page.SetCopyFolder(Wide(folder.Path()) + L"/");
    if (wizard)
      sheet.SetWizardMode();
    sheet.AddPage(&page);
    ASSERT_TRUE(sheet.Create());
    velmora::test::PumpPages();
  }
  static void Click(CWnd& page, int id)
  {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    velmora::test::PumpPages();
  }
  static void Choose(CWnd& page, int radio)
  {
    for (int id : {IDC_XFER_COMPLETE_PROJECT, IDC_XFER_SELECTED_DATA, IDC_XFER_OTHER_FILE})
      ::SendDlgItemMessageW(page.m_hWnd, id, BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(page, radio);
  }
  static CString Text(CWnd& page, int id)
  {
    CString text;
    page.GetDlgItemText(id, text);
    return text;
  }
  static int Bar(CWnd& page)
  {
    return static_cast<int>(::SendMessageW(::GetDlgItem(page.m_hWnd, IDC_XFER_PROGRESS), PBM_GETPOS, 0, 0));
  }
  bool WizardButton(int id) { return ::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, id)) != FALSE; }
  // A progress report of the page's own transfer, as the site client posts it.
  static void Progress(CTarvelloFileTransferDlg& page, unsigned percent)
  {
    page.SendMessage(CVesk::WM_VESK_SEND_FILE_PROGRESS, percent, static_cast<LPARAM>(page.TransferId()));
    velmora::test::PumpPages();
  }

  testsupport::TempFolder folder{"velmora-transfer-page"};
  CVesk site{vesk_test::FastClientSettings(), L"unit-transfer"};
  CQJ3File project;
  CPropertySheet sheet;
};

// Site1 goes to both chosen machines as a QJ3 copy stamped with the sender and the message,
// readable by its owner alone, deleted as soon as the site client took it; the bar and texts
// follow the progress and the wizard buttons follow the transfer.
TEST_F(FileTransferPage, SendsTheOpenProjectStampedWithSenderAndMessage)
{
  std::vector<std::uint32_t> recipients{101, 102};
  RecordingPage page(&recipients);
  Open(page, true);
  EXPECT_TRUE(WizardButton(ID_WIZBACK));
  EXPECT_FALSE(WizardButton(ID_WIZFINISH));
  page.SetDlgItemText(IDC_SITE_MESSAGE, L"Stage 2 design");
  Click(page, IDC_SITE_SEND);

  ASSERT_EQ(page.handed.size(), 1u);
  const Handed& h = page.handed[0];
  EXPECT_EQ(h.result, 0);
  EXPECT_EQ(h.path.parent_path(), folder.Path());
  const std::wstring name = h.path.filename().wstring();
  EXPECT_EQ(name.rfind(L"Site1(Unknown_", 0), 0u) << h.path;
  EXPECT_EQ(name.substr(name.size() - 5), L").QJ3");
  EXPECT_EQ(h.perms, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(h.recipients, recipients);
  EXPECT_EQ(h.message, CString(L"Stage 2 design"));
  EXPECT_EQ(h.flags, static_cast<std::uint32_t>(SendFile_EntireProject | SendFile_ForceSetActive));
  CQJ3File sent;
  qjfile_Error error{};
  ASSERT_TRUE(sent.ReadFromMemory(h.bytes.data(), h.bytes.size(), &error));
  EXPECT_EQ(sent.OwnerId(), CString(L"Unknown"));
  EXPECT_EQ(sent.Description(), CString(L"Stage 2 design"));
  EXPECT_EQ(sent.NumberOfPoints(qjfile_AllLayers, 0), 1u);
  EXPECT_FALSE(fs::exists(h.path)) << "the copy goes once the site client has its own";
  EXPECT_EQ(project.OwnerId(), CString()) << "the open project is not stamped";

  EXPECT_EQ(Text(page, IDC_SITE_SEND), CString(L"Cancel"));
  EXPECT_FALSE(WizardButton(ID_WIZBACK));
  Progress(page, 42);
  EXPECT_EQ(Bar(page), 42);
  EXPECT_EQ(Text(page, IDC_XFER_STATUS), CString(L"Transfering file to server"));
  Progress(page, 100);
  EXPECT_EQ(Bar(page), 0);
  EXPECT_EQ(Text(page, IDC_XFER_STATUS), CString(L"Completed transfer of file to server"));
  EXPECT_EQ(Text(page, IDC_SITE_SEND), CString(L"Send"));
  EXPECT_TRUE(WizardButton(ID_WIZBACK));
  EXPECT_TRUE(WizardButton(ID_WIZFINISH));
}

SYSTEMTIME LocalNow()
{
  SYSTEMTIME utc{}, local{};
  _javatime2systemtime(_currentjavatime(), &utc);
  ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return local;
}

// With an entry for its own id in the site's client list, the page signs the copy with that name
// less its colons: Site1(Office2_ddmmyyyy_hhmmss).QJ3, owner id "Office2".
TEST_F(FileTransferPage, TheOwnClientNameWithoutColonsSignsTheCopy)
{
  {
    qelv_vesk::CVeskListsLock lock(&site);
    qelv_vesk::CVeskClient self(site.ClientId(), L"Office:2");
    self.SetClientType(qelv_vesk::VeskClientType_Machine);
    self.SetClientSubType(L"Velmora");
    sitetest::ListWriter::Add(*site.Clients(), self);
  }
  RecordingPage page(std::uint32_t{5});
  Open(page, false);
  const SYSTEMTIME before = LocalNow();
  Click(page, IDC_SITE_SEND);
  const SYSTEMTIME after = LocalNow();
  ASSERT_EQ(page.handed.size(), 1u);
  const std::wstring name = page.handed[0].path.filename().wstring();
  const std::wstring early = site_transfer::CopyName(L"Site1", L"Office2", &before).GetString();
  const std::wstring late = site_transfer::CopyName(L"Site1", L"Office2", &after).GetString();
  EXPECT_TRUE(name == early + L".QJ3" || name == late + L".QJ3") << page.handed[0].path;
  EXPECT_EQ(name.rfind(L"Site1(Office2_", 0), 0u) << page.handed[0].path;
  CQJ3File sent;
  qjfile_Error error{};
  ASSERT_TRUE(sent.ReadFromMemory(page.handed[0].bytes.data(), page.handed[0].bytes.size(), &error));
  EXPECT_EQ(sent.OwnerId(), CString(L"Office2"));
}

// The project wizard shows the pages of what the project holds: linework, points, and the control
// page for a calibration or a site server.
TEST_F(FileTransferPage, TheProjectWizardShowsThePagesOfWhatTheProjectHolds)
{
  RecordingPage page(std::uint32_t{5});
  Open(page, false);
  Choose(page, IDC_XFER_SELECTED_DATA);
  page.finishWizard = false;
  const struct {
    const char* what;
    std::function<void(CQJ3File&)> make;
    std::uint64_t mask;
  } cases[] = {
      {"empty project", [](CQJ3File&) {}, 0x40},
      {"points", [](CQJ3File& p) {
         const std::uint16_t layer = p.CreateNewLayer(CString(L"A"), 1, nullptr, nullptr);
         CGeoPoint at(1, 2, 3);
         p.AddPointBasic(L"1", L"", at, layer, qjfile_PtGrid, 0, 6);
       }, 0x44},
      {"linework", [](CQJ3File& p) {
         const std::uint16_t layer = p.CreateNewLayer(CString(L"L"), 1, nullptr, nullptr);
         const std::uint16_t line = p.CreateNewPLine(layer, 0, 0, 0);
         p.AddPLineVertex(layer, line, geo_nee{0, 0, 0}, 0);
         p.AddPLineVertex(layer, line, geo_nee{5, 0, 0}, 0);
       }, 0x42},
      {"a calibration", [](CQJ3File& p) { velmora::test::CalibrateAround52North(p.Transformation(), L"CP"); }, 0x48},
      {"a site server", [](CQJ3File& p) {
         p.SetTarvelloConnectionParams(L"Site", L"", L"", L"10.0.0.1", 5000, 10, 0);
       }, 0x48},
  };
  for (const auto& c : cases) {
    CQJ3File held;
    c.make(held);
    page.SetProject(&held);
    page.masks.clear();
    Click(page, IDC_XFER_SELECT_DATA);
    ASSERT_EQ(page.masks.size(), 1u) << c.what;
    EXPECT_EQ(page.masks[0], c.mask) << c.what;
  }
  page.SetProject(&project);
}

// Pressing the button while it reads "Cancel" cancels the queued transfer; the progress 0 that
// follows reads as cancelled, and a later failure as an error, the bar left where it was.
TEST_F(FileTransferPage, CancelThenProgressZeroReadsAsCancelled)
{
  RecordingPage page(std::uint32_t{77});
  Open(page, false);
  Click(page, IDC_SITE_SEND);
  ASSERT_EQ(page.handed.size(), 1u);
  EXPECT_EQ(page.handed[0].recipients, std::vector<std::uint32_t>{77});
  Progress(page, 30);
  Click(page, IDC_SITE_SEND);
  EXPECT_TRUE(page.Cancelled());
  EXPECT_EQ(Text(page, IDC_SITE_SEND), CString(L"Send"));
  Progress(page, 0);
  EXPECT_EQ(Text(page, IDC_XFER_STATUS), CString(L"Cancelled transfer of file to server"));
  EXPECT_EQ(Bar(page), 30);

  Click(page, IDC_SITE_SEND);
  EXPECT_FALSE(page.Cancelled()) << "a new send clears the cancel";
  Progress(page, 0);
  EXPECT_EQ(Text(page, IDC_XFER_STATUS), CString(L"An error occured while transferring data to server!"));
}

// The site client reports every transfer's progress to every page: a page follows its own
// transfer only. Two clients' sheets each send; the second one's cancel (its progress 0) and a
// report of a third transfer leave the first page sending, and its own end still ends it.
TEST_F(FileTransferPage, APageFollowsItsOwnTransferOnly)
{
  RecordingPage first(std::uint32_t{77});
  Open(first, false);
  RecordingPage second(std::uint32_t{78});
  second.site = &site;
  second.SetProject(&project);
  second.SetCopyFolder(Wide(folder.Path()) + L"/");
  CPropertySheet other;
  other.AddPage(&second);
  ASSERT_TRUE(other.Create());
  velmora::test::PumpPages();

  Click(first, IDC_SITE_SEND);
  Click(second, IDC_SITE_SEND);
  ASSERT_EQ(first.handed.size(), 1u);
  ASSERT_EQ(second.handed.size(), 1u);
  ASSERT_NE(first.TransferId(), second.TransferId());
  Progress(first, 30);
  ASSERT_EQ(Bar(first), 30);

  Click(second, IDC_SITE_SEND); // cancels the second transfer, whose 0 every page hears
  EXPECT_EQ(Text(second, IDC_XFER_STATUS), CString(L"Cancelled transfer of file to server"));
  EXPECT_EQ(Text(first, IDC_XFER_STATUS), CString(L"Transfering file to server")) << "another's cancel";
  EXPECT_EQ(Text(first, IDC_SITE_SEND), CString(L"Cancel"));
  first.SendMessage(CVesk::WM_VESK_SEND_FILE_PROGRESS, 100, static_cast<LPARAM>(first.TransferId() + 100));
  velmora::test::PumpPages();
  EXPECT_EQ(Text(first, IDC_XFER_STATUS), CString(L"Transfering file to server")) << "another's end";
  EXPECT_EQ(Bar(first), 30);
  EXPECT_EQ(Text(first, IDC_SITE_SEND), CString(L"Cancel"));

  Progress(first, 0);
  EXPECT_EQ(Text(first, IDC_XFER_STATUS), CString(L"An error occured while transferring data to server!"));
  EXPECT_EQ(Text(first, IDC_SITE_SEND), CString(L"Send"));
  other.DestroyWindow();
}

// Without a folder of its own the page copies into the user's temporary folder: one of this user
// alone (owner-only), under the temporary root.
TEST_F(FileTransferPage, TheCopyGoesToTheUsersOwnTemporaryFolder)
{
  const fs::path root = folder.Path() / "tmp";
  fs::create_directories(root);
  const char* was = std::getenv("TMPDIR");
  const std::string previous = was ? was : "";
  ::setenv("TMPDIR", root.c_str(), 1);
  RecordingPage page(std::uint32_t{5});
  Open(page, false);
  page.SetCopyFolder(L"");
  Click(page, IDC_SITE_SEND);
  if (was)
    ::setenv("TMPDIR", previous.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  ASSERT_EQ(page.handed.size(), 1u);
  const fs::path copyFolder = page.handed[0].path.parent_path();
  EXPECT_EQ(copyFolder.parent_path(), root) << page.handed[0].path;
  EXPECT_EQ(fs::status(copyFolder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(page.handed[0].perms, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(page.handed[0].path));
}

// A transfer goes on in the site client when the page and its sheet close while it runs: the site
// client still knows it afterwards, so that it can still be cancelled.
TEST_F(FileTransferPage, ClosingTheSheetWhileSendingLeavesTheTransferRunning)
{
  std::vector<std::uint32_t> recipients{101};
  RecordingPage page(&recipients);
  Open(page, true);
  Click(page, IDC_SITE_SEND);
  ASSERT_EQ(page.handed.size(), 1u);
  ASSERT_EQ(page.handed[0].result, 0);
  sheet.DestroyWindow();
  velmora::test::PumpPages();
  EXPECT_EQ(site.CancelFileTransfer(page.handed[0].id, 0), 0) << "the transfer was still there";
}

// Other files by extension: the copy keeps the name with its extension upper-cased; a project
// file is stamped and sent whole with its header's data flags; a file that is not a project is
// sent unchanged; an unknown extension disables set-active and goes without flags.
TEST_F(FileTransferPage, SendsOtherFilesWithTheFlagsOfTheirKind)
{
  const fs::path road = folder.Path() / "in" / "road.rd3";
  const fs::path notes = folder.Path() / "in" / "notes.txt";
  const fs::path qj3 = folder.Path() / "in" / "site.qj3";
  const fs::path broken = folder.Path() / "in" / "broken.qj3";
  fs::create_directories(road.parent_path());
  std::ofstream(road) << "road bytes";
  std::ofstream(notes) << "notes";
  std::ofstream(broken) << "not a project";
  qjfile_Error error{};
  ASSERT_TRUE(project.Write(Wide(qj3), &error));
  const struct {
    fs::path file;
    const wchar_t* copyName;
    bool setActiveEnabled;
    std::uint32_t flags;
    bool stamped;
  } cases[] = {
      {road, L"road.RD3", true, SendFile_GradingSurface | SendFile_ForceSetActive, false},
      {notes, L"notes.TXT", false, 0, false},
      {qj3, L"site.QJ3", true, SendFile_PointData | SendFile_EntireProject | SendFile_ForceSetActive, true},
      {broken, L"broken.QJ3", true, SendFile_EntireProject | SendFile_ForceSetActive, false},
  };
  RecordingPage page(std::uint32_t{5});
  Open(page, false);
  Choose(page, IDC_XFER_OTHER_FILE);
  page.SetDlgItemText(IDC_SITE_MESSAGE, L"for you");
  for (const auto& c : cases) {
    page.browsed = Wide(c.file);
    Click(page, IDC_XFER_BROWSE);
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, IDC_XFER_SET_ACTIVE)) != FALSE, c.setActiveEnabled)
        << c.file;
    const size_t before = page.handed.size();
    Click(page, IDC_SITE_SEND);
    ASSERT_EQ(page.handed.size(), before + 1) << c.file;
    const Handed& h = page.handed.back();
    EXPECT_EQ(h.path, folder.Path() / c.copyName);
    EXPECT_EQ(h.flags, c.flags) << c.file;
    EXPECT_FALSE(fs::exists(h.path));
    if (c.stamped) {
      CQJ3File sent;
      ASSERT_TRUE(sent.ReadFromMemory(h.bytes.data(), h.bytes.size(), &error));
      EXPECT_EQ(sent.OwnerId(), CString(L"Unknown"));
      EXPECT_EQ(sent.Description(), CString(L"for you"));
    } else if (c.file != qj3) {
      std::ifstream in(c.file, std::ios::binary);
      EXPECT_EQ(h.bytes, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})) << c.file;
    }
    Progress(page, 100); // back to "Send"
  }
}

// Select project data: the wizard's pages follow what the project holds; Finish gives the
// working copy the project's name and the selection's data flags; a cancelled run empties the
// selection while the summary keeps showing the earlier one.
TEST_F(FileTransferPage, SelectedDataSendsWhatTheProjectWizardChose)
{
  RecordingPage page(std::uint32_t{5});
  Open(page, false);
  Choose(page, IDC_XFER_SELECTED_DATA);
  Click(page, IDC_XFER_SELECT_DATA);
  ASSERT_EQ(page.masks.size(), 1u);
  EXPECT_EQ(page.masks[0], 0x40u | 0x4u) << "export mode and the points page";
  EXPECT_EQ(Text(page, IDC_XFER_SUMMARY), CString(L"Point(s) : 1\r\n"));
  Click(page, IDC_SITE_SEND);
  ASSERT_EQ(page.handed.size(), 1u);
  EXPECT_EQ(page.handed[0].path.filename().wstring().rfind(L"Site1(Unknown_", 0), 0u);
  EXPECT_EQ(page.handed[0].flags, static_cast<std::uint32_t>(SendFile_PointData | SendFile_ForceSetActive));
  Progress(page, 100);

  page.finishWizard = false;
  Click(page, IDC_XFER_SELECT_DATA);
  EXPECT_EQ(Text(page, IDC_XFER_SUMMARY), CString(L"Point(s) : 1\r\n"));
  Click(page, IDC_SITE_SEND);
  ASSERT_EQ(page.handed.size(), 2u);
  EXPECT_EQ(page.handed[1].flags, static_cast<std::uint32_t>(SendFile_ForceSetActive)) << "the emptied selection";
}

// A copy that cannot be written sends nothing and says so.
TEST_F(FileTransferPage, ACopyThatCannotBeMadeSendsNothingAndShowsTheError)
{
  RecordingPage page(std::uint32_t{5});
  Open(page, false);
  page.SetCopyFolder(Wide(folder.Path() / "missing") + L"/");
  Click(page, IDC_SITE_SEND);
  EXPECT_TRUE(page.handed.empty());
  EXPECT_EQ(Text(page, IDC_XFER_STATUS), CString(L"An error occured while transferring data to server!"));
  EXPECT_EQ(Text(page, IDC_SITE_SEND), CString(L"Send"));

  page.SetCopyFolder(Wide(folder.Path()) + L"/");
  Choose(page, IDC_XFER_OTHER_FILE);
  page.browsed = Wide(folder.Path() / "gone.rd3");
  Click(page, IDC_XFER_BROWSE);
  page.SetDlgItemText(IDC_XFER_STATUS, L"");
  Click(page, IDC_SITE_SEND);
  EXPECT_TRUE(page.handed.empty()) << "a source that cannot be read";
  EXPECT_EQ(Text(page, IDC_XFER_STATUS), CString(L"An error occured while transferring data to server!"));
  EXPECT_TRUE(fs::is_empty(folder.Path()));
}

} // namespace
