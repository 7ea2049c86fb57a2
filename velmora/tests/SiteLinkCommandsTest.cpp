// The project's links to the site service: its settings moved between the file and its
// connection record when it becomes current, and the files the site inbox receives.
#include "velmora/ProjectConnection.h"
#include "velmora/VeskClientManager.h"

#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform::gui {
// Declared by hand so that this file can call it; the definition has to be linked in with the GUI
// platform code.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// The connection table outlives a single test, so it is cleared on both sides of each one. A
// record left behind would make a later UpdateProjectConnection for the same path return false, as
// the second call in the first test shows.
class SiteLinks : public ::testing::Test {
protected:
  void SetUp() override { ClearTarvelloConnectionTable(); }
  void TearDown() override { ClearTarvelloConnectionTable(); }
};

void StoreServers(CQJ3File& file, int servers)
{
  for (int i = 0; i < servers; ++i) {
    CString address;
    address.Format(L"10.1.0.%d", i + 1);
    file.SetTarvelloConnectionParams(L"QUARRY", L"Site VPN", L"dave", address, 21300 + i, 20 + i, i);
  }
  // The comment belongs to the file and not to a server slot, so it is set once, even when the
  // loop stored no server.
  file.SetComment(L"east bench");
}

// Adds the named points to the layer of that name and returns the layer's index. An existing layer
// is reused, so a second call with the same name adds to it.
std::uint16_t AddPoints(CQJ3File& file, const wchar_t* layerName, std::initializer_list<const wchar_t*> names)
{
  // qjfile_None16 is the answer for a name without a layer; it must be replaced by a real index
  // before points are added.
  std::uint16_t layer = file.NamedLayerIndex(layerName);
  if (layer == qjfile_None16)
    layer = file.CreateNewLayer(layerName, 3, nullptr, nullptr);
  double n = 0;
  for (const wchar_t* name : names) {
    // The points lie on a diagonal, the first at (0, 0) and the second at (1, 1), so no two of one
    // call coincide.
    CGeoPoint position(n, n, 1.0);
    n += 1;
    file.AddPointBasic(name, L"", position, layer, qjfile_PtGrid, 0, 3);
  }
  return layer;
}

// A folder on disk that lives as long as the object. Its name carries the process id, which keeps
// test programs running side by side apart. Two Inbox objects alive in one process would share the
// folder, and the first to go would delete the other's files.
class Inbox {
public:
  Inbox()
  {
    m_path = std::filesystem::temp_directory_path() / ("velmora-inbox-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_path);
  }
  ~Inbox()
  {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // The folder ends in a slash because names are appended to it by plain concatenation, as the
  // test of the broken file does.
  CString Folder() const { return CString((m_path.wstring() + L"/").c_str()); }
  bool Exists(const wchar_t* name) const { return std::filesystem::exists(m_path / name); }
  // A failed write is reported, but the ASSERT returns from this helper alone; the calling test
  // runs on.
  void Put(const wchar_t* name, CQJ3File& file) const
  {
    qjfile_Error error{};
    ASSERT_EQ(file.Write((m_path / name).wstring().c_str(), &error), 1);
  }

private:
  std::filesystem::path m_path;
};

} // namespace

TEST_F(SiteLinks, OpeningAProjectMakesItsSettingsCurrentOnce)
{
  platform::gui::UseHeadlessDisplay(800, 600);
  CWnd frame;
  // A message-only window is enough here: it has a queue that can take the notice and nothing to
  // show.
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr));
  CQJ3File file;
  StoreServers(file, 2);
  ASSERT_TRUE(UpdateProjectConnection(file, L"/p/quarry.qj3", frame.m_hWnd));
  EXPECT_TRUE(IsCurrentTarvelloProject(L"/p/quarry.qj3"));
  TarvelloConnectionParams record;
  ASSERT_TRUE(LookupTarvelloConnectionParams(L"/p/quarry.qj3", record));
  EXPECT_EQ(record.siteId, CString(L"QUARRY"));
  EXPECT_EQ(record.serverAddress[1], CString(L"10.1.0.2"));
  EXPECT_EQ(record.serverPort[1], 21301);
  EXPECT_EQ(record.comment, CString(L"east bench"));
  MSG m;
  // The notice is removed from the queue, so that the unfiltered peek after the second update
  // finds a message only if that update posted one.
  EXPECT_TRUE(::PeekMessageW(&m, frame.m_hWnd, WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT,
                             WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT, PM_REMOVE))
      << "the main frame is told to follow the project";

  // A second window on the same project does not reread the file while its record is current.
  file.SetComment(L"changed in the file");
  // The file's comment was changed just before, so a reread would show up in the record as well as
  // in the return value.
  EXPECT_FALSE(UpdateProjectConnection(file, L"/p/quarry.qj3", frame.m_hWnd));
  EXPECT_FALSE(::PeekMessageW(&m, frame.m_hWnd, 0, 0, PM_REMOVE));
  ASSERT_TRUE(LookupTarvelloConnectionParams(L"/p/quarry.qj3", record));
  EXPECT_EQ(record.comment, CString(L"east bench"));
  frame.DestroyWindow();
}

TEST_F(SiteLinks, AProjectWithoutServersEmptiesTheRecord)
{
  // The lookup hands out a reference into the table, so these assignments prepare the old record
  // without any file.
  TarvelloConnectionParams& record = FindTarvelloConnectionParams(L"QelvDocument1");
  record.serverAddress[0] = L"old.example.net";
  record.vpnConnectionName = L"old VPN";
  record.valid = true;
  CQJ3File empty;
  // The update counts as done although the file has no servers, and it takes a null window: there
  // is no frame to tell.
  ASSERT_TRUE(UpdateProjectConnection(empty, L"QelvDocument1", nullptr));
  EXPECT_TRUE(FindTarvelloConnectionParams(L"QelvDocument1").serverAddress[0].IsEmpty());
  EXPECT_TRUE(FindTarvelloConnectionParams(L"QelvDocument1").vpnConnectionName.IsEmpty());
  EXPECT_FALSE(FindTarvelloConnectionParams(L"QelvDocument1").valid);
}

TEST_F(SiteLinks, StoringWritesTheRecordIntoTheFile)
{
  TarvelloConnectionParams& record = FindTarvelloConnectionParams(L"/p/pit.qj3");
  record.siteId = L"PIT";
  record.serverAddress[0] = L"pit.example.net";
  record.serverPort[0] = 21400;
  record.timeout = 33;
  record.comment = L"stage 3";
  CQJ3File file;
  EXPECT_TRUE(StoreProjectConnection(L"/p/pit.qj3", file));
  CString siteId, entry, user, server;
  std::int32_t port = 0, timeout = 0;
  // The last argument picks the server slot; the record filled slot 0.
  ASSERT_TRUE(file.GetTarvelloConnectionParams(siteId, entry, user, server, port, timeout, 0));
  EXPECT_EQ(siteId, CString(L"PIT"));
  EXPECT_EQ(server, CString(L"pit.example.net"));
  EXPECT_EQ(port, 21400);
  EXPECT_EQ(timeout, 33);
  EXPECT_EQ(file.GetComment(), CString(L"stage 3"));
}

TEST(SiteInbox, WhichFilesAreMerged)
{
  // Both bits, 0x800 and 0x008, are needed and further bits do no harm, so 0x10808 passes while
  // 0x800 alone does not. The extension is matched without regard to case and may go on after
  // "qj3"; the letters elsewhere in the name do not count.
  const struct {
    const wchar_t* name;
    std::uint32_t flags;
    bool merge;
  } cases[] = {
      {L"a.qj3", 0x808, true},    {L"a.QJ3", 0x10808, true},      {L"a.qj3x", 0x808, true},
      {L"a.qj3", 0x800, false},   {L"a.qj3", 0x008, false},       {L"a.ln3", 0x808, false},
      {L"qj3.txt", 0x808, false}, {L"noextension", 0x808, false},
  };
  for (const auto& c : cases) {
    InboxFileEntry entry;
    entry.fileName = c.name;
    entry.flags = c.flags;
    EXPECT_EQ(IsInboxProjectToMerge(entry), c.merge) << std::wstring(c.name) << " " << c.flags;
  }
}

TEST(SiteInbox, AProjectFileIsMergedAndDeleted)
{
  Inbox inbox;
  CQJ3File received;
  AddPoints(received, L"ASBUILT", {L"M1", L"M2"});
  inbox.Put(L"machine.qj3", received);

  CQJ3File project;
  const std::uint16_t asBuilt = AddPoints(project, L"ASBUILT", {L"OLD"});
  InboxFileEntry entry;
  entry.fileName = L"machine.qj3";
  entry.flags = 0x808;
  EXPECT_EQ(TakeInboxFile(project, entry, inbox.Folder()), InboxOutcome::Merged);
  EXPECT_FALSE(inbox.Exists(L"machine.qj3"));
  // One point of the project plus two received ones. The layer index taken before the merge still
  // holds, because the received layer joins the one of the same name.
  EXPECT_EQ(project.NumberOfPoints(asBuilt, 0), 3u) << "the received points are added to the layer";

  // With bit 0x10000 the received layer's points replace the project's.
  inbox.Put(L"again.qj3", received);
  entry.fileName = L"again.qj3";
  entry.flags = 0x10808;
  EXPECT_EQ(TakeInboxFile(project, entry, inbox.Folder()), InboxOutcome::Merged);
  // Appending once more would have given 3 + 2 = 5 points; 2 means the old ones went first.
  ASSERT_EQ(project.NumberOfPoints(asBuilt, 0), 2u);
  // The first letter is enough to tell the received M1 and M2 from OLD without fixing their order.
  EXPECT_EQ(CString(project.PointName(asBuilt, 0)).Left(1), CString(L"M"));
}

TEST(SiteInbox, UnreadableProjectsAreDeletedAndOtherFilesStay)
{
  Inbox inbox;
  const CString broken = inbox.Folder() + L"broken.qj3";
  // The stream is a temporary, so the file is closed and complete on disk before the inbox code
  // opens it.
  std::ofstream(std::filesystem::path(broken.GetString())) << "truncated";
  CQJ3File project;
  InboxFileEntry entry;
  entry.fileName = L"broken.qj3";
  entry.flags = 0x808;
  EXPECT_EQ(TakeInboxFile(project, entry, inbox.Folder()), InboxOutcome::Unreadable);
  EXPECT_FALSE(inbox.Exists(L"broken.qj3"));

  CQJ3File received;
  AddPoints(received, L"ASBUILT", {L"M1"});
  inbox.Put(L"keep.qj3", received);
  entry.fileName = L"keep.qj3";
  entry.flags = 0x8; // not marked for merging: announced, left for the inbox dialog
  EXPECT_EQ(TakeInboxFile(project, entry, inbox.Folder()), InboxOutcome::Announced);
  EXPECT_TRUE(inbox.Exists(L"keep.qj3"));
  EXPECT_EQ(project.NumberOfPoints(qjfile_AllLayers, 0), 0u);
}

TEST(SiteInbox, TheNoticeNamesTheSender)
{
  EXPECT_EQ(InboxNoticeText(L"Dozer 7", L"cut report"),
            CString(L"File sent by Dozer 7 has been put in in-box. cut report"));
  EXPECT_EQ(InboxNoticeText(L"", L"x"), CString(L"File sent by Unknown has been put in in-box. x"));
}
