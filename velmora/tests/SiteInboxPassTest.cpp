// The site in-box taken into the open project: a machine sends a project to merge and a plain
// file through the scripted site server; the project's points join the open one and its file
// goes, the plain file stays and is announced with its sender's name.
#include "velmora/SiteInbox.h"

#include "project/QJ3File.h"
#include "testsupport/TempFolder.h"
#include "velmora/ProjectConnection.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Puts one point per name on the ASBUILT layer, at (0,0,1), then (1,1,1) and so on, and returns
// the layer's index in this file. Numbering restarts on each call, so OLD in the project and M1 in
// the sent file share a position, and the merge has to keep both.
std::uint16_t InboxPoints(CQJ3File& file, std::initializer_list<const wchar_t*> names)
{
  std::uint16_t layer = file.NamedLayerIndex(L"ASBUILT");
  if (layer == qjfile_None16)
    layer = file.CreateNewLayer(L"ASBUILT", 3, nullptr, nullptr);
  double n = 0;
  for (const wchar_t* name : names) {
    CGeoPoint position(n, n, 1.0);
    n += 1;
    file.AddPointBasic(name, L"", position, layer, qjfile_PtGrid, 0, 3);
  }
  return layer;
}

TEST(SiteInboxPass, ASentProjectMergesAndAnyOtherFileIsAnnounced)
{
  testsupport::TempFolder root("velmora-siteinbox");
  ASSERT_TRUE(root.Made());
  const std::filesystem::path inbox = root.Path() / "inbox";
  std::filesystem::create_directories(inbox);
  // The server and logs are declared ahead of the clients, so they are destroyed after them.
  vesk_test::SiteServer server;
  vesk_test::NotificationLog officeLog, machineLog;
  auto office = vesk_test::ConnectedClient(server.Port(), L"office", L"Velmora office", officeLog);
  auto machine = vesk_test::ConnectedClient(server.Port(), L"Dozer 4", L"Bulldozer", machineLog);
  ASSERT_TRUE(office && machine);
  office->SetInboxPath(inbox.wstring());

  CQJ3File sent;
  InboxPoints(sent, {L"M1", L"M2"});
  qjfile_Error error{};
  ASSERT_EQ(sent.Write((root.Path() / "machine.qj3").wstring().c_str(), &error), 1);
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // SendFile is given the path.
  std::ofstream(root.Path() / "note.txt") << "look at the north pit";
  std::uint32_t id = 0;
  ASSERT_EQ(machine->SendFile(id, (root.Path() / "machine.qj3").wstring(), {office->ClientId()}, L"as-built",
                              kInboxMergeFlags),
            0);
  // Waiting for the first notification before the second send keeps the arrival order fixed:
  // project first, note second.
  ASSERT_TRUE(officeLog.WaitForCount(10, 1));
  ASSERT_EQ(machine->SendFile(id, (root.Path() / "note.txt").wstring(), {office->ClientId()}, L"pit note", 0),
            0);
  ASSERT_TRUE(officeLog.WaitForCount(10, 2));
  // Checked before the pass as well, so the later check shows that the pass left the note in
  // place.
  ASSERT_TRUE(std::filesystem::exists(inbox / "note.txt"));

  CQJ3File project;
  const std::uint16_t layer = InboxPoints(project, {L"OLD"});
  std::uint32_t first = 0;
  ASSERT_EQ(office->GetNextInboxFileId(first), 0);
  // Only the first id is handed over, yet the results cover both files, so the pass must go on
  // through the in-box from there.
  const SiteInboxPass pass =
      TakeSiteInbox(*office, first, project, CString((inbox.wstring() + L"/").c_str()));
  EXPECT_EQ(pass.merged, 1);
  EXPECT_EQ(pass.unreadable, 0);
  // One point of its own (OLD) plus M1 and M2 makes three, counted on the index taken before the
  // merge.
  EXPECT_EQ(project.NumberOfPoints(layer, 0), 3u);
  EXPECT_FALSE(std::filesystem::exists(inbox / "machine.qj3"));
  EXPECT_TRUE(std::filesystem::exists(inbox / "note.txt"));
  ASSERT_EQ(pass.notices.size(), 1u);
  EXPECT_EQ(pass.notices[0], CString(L"File sent by Dozer 4 has been put in in-box. pit note"));

  // An id the in-box does not hold takes nothing.
  const SiteInboxPass none = TakeSiteInbox(*office, 9999, project, CString((inbox.wstring() + L"/").c_str()));
  EXPECT_EQ(none.merged + none.unreadable, 0);
  EXPECT_TRUE(none.notices.empty());
  // Each log is detached while it and its client still exist.
  office->LoseInterest(&officeLog);
  machine->LoseInterest(&machineLog);
}

} // namespace
