// Files and messages between two site clients through a scripted site server: blocks, progress,
// the inbox, cancelling, refused advices and text messages; and the posting of notifications
// to registered windows.
#include "testsupport/WaitFor.h"
#include "vesk/client/ClientBehavior.h"
#include "vesk/client/Digest.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/MessageLog.h"
#include "vesk/data/SiteClients.h"
#include "vesk/protocol/ConnectionItems.h"
#include "vesk/protocol/Packet.h"
#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/TransferItems.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/HeadlessWindow.h"
#include "vesk/tests/support/NullTransport.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace qelv_vesk;
using namespace vesk_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size)
{
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TwoClients : public ::testing::Test {
protected:
  SiteServer server;
  fs::path root;
  fs::path inbox;
  NotificationLog logA, logB;
  std::unique_ptr<CVesk> a, b;

  void SetUp() override
  {
    root = fs::temp_directory_path() / ("vesk-files-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    inbox = root / "inbox" / "b";
    fs::create_directories(inbox);
    a = ConnectedClient(server.Port(), L"office", L"Velmora office", logA);
    b = ConnectedClient(server.Port(), L"dozer", L"dozer", logB);
    ASSERT_TRUE(a && b);
    b->SetInboxPath(inbox.wstring());
  }
  void TearDown() override
  {
    if (a)
      a->LoseInterest(&logA);
    if (b)
      b->LoseInterest(&logB);
    a.reset();
    b.reset();
    fs::remove_all(root);
  }
  // Sends `file` from a with its staged copy made in `temporary` (the temporary folder the site
  // client stages in), so that a test can find that copy.
  long SendStagedIn(const fs::path& temporary, std::uint32_t& id, const fs::path& file)
  {
    const char* saved = std::getenv("TMPDIR");
    const std::string savedValue = saved ? saved : "";
    fs::create_directories(temporary);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    const long sent = a->SendFile(id, file.wstring(), {b->ClientId()}, L"", 0);
    if (saved)
      ::setenv("TMPDIR", savedValue.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    return sent;
  }
  std::vector<Received> ReceivedFrom(std::uint32_t client, std::uint16_t type)
  {
    std::vector<Received> out;
    for (const Received& r : server.Recorder().ReceivedItems())
      if (r.type == type && r.peerId == static_cast<std::int32_t>(client))
        out.push_back(r);
    return out;
  }
};

TEST_F(TwoClients, FileGoesInBlocksWithRisingProgressAndLandsInTheInbox)
{
  const auto bytes = Pattern(2401);
  WriteAll(root / "plan.qj3", bytes);
  std::uint32_t id = 0;
  ASSERT_EQ(a->SendFile(id, (root / "plan.qj3").wstring(), {b->ClientId()}, L"today's plan",
                        SendFile_UpdateCurrentProject),
            0);
  EXPECT_EQ(id, 1u);
  ASSERT_TRUE(logB.WaitForIndex(10));
  EXPECT_EQ(ReadAll(inbox / "plan.qj3"), bytes);

  std::vector<unsigned> lengths;
  for (const Received& r : ReceivedFrom(a->ClientId(), 22))
    lengths.push_back(static_cast<unsigned>(r.payload[24] << 8 | r.payload[25]));
  EXPECT_EQ(lengths, (std::vector<unsigned>{1200, 1200, 1}));

  ASSERT_TRUE(logA.WaitFor([](const VeskNotificationRecord& r) { return r.index == 11 && r.wParam == 100; }));
  const auto progress = logA.Of(11);
  ASSERT_GE(progress.size(), 2u);
  for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
    EXPECT_GE(progress[i].wParam, 1u);
    EXPECT_LE(progress[i].wParam, 99u);
    if (i > 0) {
      EXPECT_GT(progress[i].wParam, progress[i - 1].wParam);
    }
    EXPECT_EQ(progress[i].lParam, 1);
  }
  EXPECT_EQ(progress.back().wParam, 100u);

  const auto received = logB.Of(12);
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().wParam, 100u);
  const std::intptr_t transfer = logB.Of(10).front().lParam;
  EXPECT_EQ(received.back().lParam, transfer);
  std::uint32_t first = 0;
  ASSERT_EQ(b->GetNextInboxFileId(first), 0);
  EXPECT_EQ(static_cast<std::intptr_t>(first), transfer);
  std::wstring name, text;
  std::uint32_t flags = 0;
  ASSERT_EQ(b->GetInboxFileInfo(first, name, text, flags), 0);
  EXPECT_EQ(name, L"plan.qj3");
  EXPECT_EQ(text, L"today's plan");
  EXPECT_EQ(flags, static_cast<std::uint32_t>(SendFile_UpdateCurrentProject));
  EXPECT_EQ(b->GetNextInboxFileId(first), 1);
}

TEST_F(TwoClients, CancellingAFileBeingSentReportsZero)
{
  WriteAll(root / "big.bin", Pattern(600000));
  std::uint32_t id = 0;
  ASSERT_EQ(a->SendFile(id, (root / "big.bin").wstring(), {b->ClientId()}, L"", 0), 0);
  ASSERT_TRUE(logA.WaitFor([](const VeskNotificationRecord& r) { return r.index == 11 && r.wParam >= 1; }));
  EXPECT_EQ(a->CancelFileTransfer(id, 0), 0);
  ASSERT_TRUE(logA.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 11 && r.wParam == 0 && r.lParam == static_cast<std::intptr_t>(id);
  }));
  EXPECT_EQ(logA.Count(11), static_cast<int>(logA.Of(11).size()));
  for (const auto& r : logA.Of(11))
    EXPECT_NE(r.wParam, 100u);
}

// A transfer cancelled while it waits behind another ends at once with progress 0, as a running
// one does; the one being sent goes on to its end.
TEST_F(TwoClients, CancellingAFileWaitingItsTurnReportsZeroAndTheOneBeingSentGoesOn)
{
  server.SetHook(
      [](std::uint16_t type, std::int32_t, const std::vector<std::uint8_t>&) { return type == 22; });
  WriteAll(root / "first.bin", Pattern(600000));
  WriteAll(root / "second.bin", Pattern(3000));
  std::uint32_t first = 0, second = 0;
  ASSERT_EQ(a->SendFile(first, (root / "first.bin").wstring(), {b->ClientId()}, L"", 0), 0);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !ReceivedFrom(a->ClientId(), 22).empty(); }, 10s));
  ASSERT_EQ(a->SendFile(second, (root / "second.bin").wstring(), {b->ClientId()}, L"", 0), 0);
  EXPECT_EQ(a->CancelFileTransfer(second, 0), 0);
  ASSERT_TRUE(logA.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 11 && r.wParam == 0 && r.lParam == static_cast<std::intptr_t>(second);
  }));
  ASSERT_TRUE(logA.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 11 && r.wParam == 100 && r.lParam == static_cast<std::intptr_t>(first);
  })) << "the first did not go on to its end";
  for (const auto& r : logA.Of(11))
    if (r.lParam == static_cast<std::intptr_t>(first)) {
      EXPECT_NE(r.wParam, 0u) << "the first ended with the second";
    }
}

// A file for the server's store (id 0) comes first in the queue while another is being sent:
// cancelling it drops it, not the transfer under way.
TEST_F(TwoClients, CancellingAStoredFileWaitingBehindAnotherLeavesTheOneBeingSent)
{
  server.SetHook(
      [](std::uint16_t type, std::int32_t, const std::vector<std::uint8_t>&) { return type == 22; });
  WriteAll(root / "first.bin", Pattern(600000));
  WriteAll(root / "stored.bin", Pattern(3000));
  std::uint32_t first = 0, stored = 1;
  ASSERT_EQ(a->SendFile(first, (root / "first.bin").wstring(), {b->ClientId()}, L"", 0), 0);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !ReceivedFrom(a->ClientId(), 22).empty(); }, 10s));
  ASSERT_EQ(a->StoreFile(stored, (root / "stored.bin").wstring(), 0), 0);
  ASSERT_EQ(stored, 0u);
  EXPECT_EQ(a->CancelFileTransfer(stored, 0), 0);
  ASSERT_TRUE(logA.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 11 && (r.wParam == 0 || r.wParam == 100) &&
           r.lParam == static_cast<std::intptr_t>(first);
  }));
  for (const auto& r : logA.Of(11))
    if (r.lParam == static_cast<std::intptr_t>(first)) {
      EXPECT_NE(r.wParam, 0u) << "the file being sent was cancelled in the stored file's place";
    }
  const auto progress = logA.Of(11);
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const VeskNotificationRecord& r) {
    return r.lParam == 0 && r.wParam == 0;
  })) << "the stored file did not end";
  for (const auto& r : progress)
    if (r.lParam == 0) {
      EXPECT_EQ(r.wParam, 0u) << "the cancelled stored file was sent";
    }
}

// A file for the server's store replaces one that waits in the queue; one stored while the first
// is being sent goes out after it instead of being dropped with it.
TEST_F(TwoClients, AFileStoredWhileAnotherStoredFileIsSentGoesOutAfterIt)
{
  WriteAll(root / "first.bin", Pattern(600000));
  WriteAll(root / "second.bin", Pattern(3000));
  std::uint32_t first = 1, second = 1;
  ASSERT_EQ(a->StoreFile(first, (root / "first.bin").wstring(), 0), 0);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !ReceivedFrom(a->ClientId(), 22).empty(); }, 10s));
  ASSERT_EQ(a->StoreFile(second, (root / "second.bin").wstring(), 0), 0);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 0u);
  auto ends = [&] {
    int count = 0;
    for (const auto& r : logA.Of(11))
      count += r.lParam == 0 && (r.wParam == 0 || r.wParam == 100);
    return count;
  };
  // Both may end between two looks: the first end is waited for as one or more.
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return ends() >= 1; }, 10s));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return ends() == 2; }, 10s)) << "the second was dropped";
  for (const auto& r : logA.Of(11))
    if (r.lParam == 0) {
      EXPECT_NE(r.wParam, 0u);
    }
  bool secondSent = false;
  for (const Received& r : ReceivedFrom(a->ClientId(), 22))
    secondSent =
        secondSent || (r.payload[0] << 24 | r.payload[1] << 16 | r.payload[2] << 8 | r.payload[3]) == 3000;
  EXPECT_TRUE(secondSent);
}

// A transfer whose staged copy is gone by its turn fails with progress 0, and the next one goes.
TEST_F(TwoClients, AFileWhoseStagedCopyIsGoneReportsZeroAndTheNextIsSent)
{
  server.SetHook(
      [](std::uint16_t type, std::int32_t, const std::vector<std::uint8_t>&) { return type == 22; });
  WriteAll(root / "first.bin", Pattern(600000));
  WriteAll(root / "second.bin", Pattern(3000));
  WriteAll(root / "third.bin", Pattern(2000));
  std::uint32_t first = 0, second = 0, third = 0;
  ASSERT_EQ(a->SendFile(first, (root / "first.bin").wstring(), {b->ClientId()}, L"", 0), 0);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return !ReceivedFrom(a->ClientId(), 22).empty(); }, 10s));
  const fs::path temporary = root / "tmp";
  ASSERT_EQ(SendStagedIn(temporary, second, root / "second.bin"), 0);
  std::vector<fs::path> staged;
  for (const auto& entry : fs::recursive_directory_iterator(temporary))
    if (entry.is_regular_file())
      staged.push_back(entry.path());
  ASSERT_EQ(staged.size(), 1u) << "the second's staged copy";
  fs::remove(staged[0]);
  ASSERT_EQ(a->SendFile(third, (root / "third.bin").wstring(), {b->ClientId()}, L"", 0), 0);
  server.SetHook(nullptr);
  EXPECT_EQ(a->CancelFileTransfer(first, 0), 0);
  ASSERT_TRUE(logA.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 11 && r.wParam == 0 && r.lParam == static_cast<std::intptr_t>(second);
  }));
  ASSERT_TRUE(logA.WaitFor([&](const VeskNotificationRecord& r) {
    return r.index == 11 && r.wParam == 100 && r.lParam == static_cast<std::intptr_t>(third);
  }));
}

// The client's sending side driven by hand: the test is its engine (never started, it only
// takes the items queued), hands it the server's answers and the reports on the blocks it sent,
// and ticks it, for orders of reports that a live server cannot be made to keep.
class HandDrivenSender : public ::testing::Test {
protected:
  test::NullTransport transport;
  CVeskClientBehavior behavior{FastClientSettings()};
  CProtocolEngine engine{&transport, &behavior};
  NotificationLog log;
  fs::path root;

  void SetUp() override
  {
    root = fs::temp_directory_path() / ("vesk-hand-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    behavior.SetEngine(&engine);
    behavior.Register(&log);
    CWITransportState up;
    up.SetTransportUp(1);
    up.SetText("02:00:00:00:00:05");
    behavior.OnTransportState(&up, 0);
    behavior.ConnectToServer(L"unit-send", L"grader", {L"grader", L"", {}});
    Ticks(); // the connect request
    Deliver(108, vesk_test::Payload().U32(100).U16(1).Raw(std::vector<std::uint8_t>(16, 0xA0)));
    Ticks();                                 // the list versions request
    Deliver(5, vesk_test::Payload().U16(0)); // no list to fetch
    Ticks();
    ASSERT_TRUE(behavior.IsConnected());
  }
  void TearDown() override
  {
    behavior.Unregister(&log);
    engine.Stop();
    fs::remove_all(root);
  }
  void Deliver(std::uint16_t type, const vesk_test::Payload& payload)
  {
    CPacket packet;
    packet.SetPeerId(-2); // the server
    behavior.OnWorkItem(type, static_cast<std::uint16_t>(payload.bytes.size()), payload.bytes.data(),
                        &packet);
  }
  // Enough cycles for every step the reports so far allow (a step a cycle).
  void Ticks()
  {
    for (int i = 0; i < 8; ++i)
      behavior.OnTick();
  }
  // The engine's report that the server took the block at `offset` of a file of these bytes.
  void BlockDelivered(const std::vector<std::uint8_t>& file, std::uint32_t offset)
  {
    std::uint8_t md5[16];
    ASSERT_TRUE(Md5Digest(file.data(), file.size(), md5));
    auto* block = new CWIFileTransferData();
    block->SetFileSize(static_cast<std::uint32_t>(file.size()));
    block->SetDigest(md5);
    block->SetChunkOffset(offset);
    block->SetChunk(file.data() + offset,
                    static_cast<std::uint16_t>(std::min<std::size_t>(1200, file.size() - offset)));
    block->SetDestination(-2)->SetReliable(1);
    block->SetDelivered();
    behavior.OnWorkItemReport(block);
  }
  void RequestDelivered()
  {
    auto* request = new CWIFileTransferRequest();
    request->SetDestination(-2)->SetReliable(1);
    request->SetDelivered();
    behavior.OnWorkItemReport(request);
  }
  bool Ended(std::uint32_t id, std::uintptr_t progress)
  {
    for (const auto& r : log.Of(11))
      if (r.lParam == static_cast<std::intptr_t>(id) && r.wParam == progress)
        return true;
    return false;
  }
};

// A cancelled transfer's blocks already handed to the engine are still reported after it ended;
// those reports, whether at the offsets of the next transfer's blocks or not, leave the next
// transfer's window alone, and that file is sent and reported at 100.
TEST_F(HandDrivenSender, ReportsOnACancelledTransfersBlocksLeaveTheNextTransferAlone)
{
  const auto first = Pattern(6000);
  const auto second = Pattern(2000);
  WriteAll(root / "first.bin", first);
  WriteAll(root / "second.bin", second);
  const struct {
    const char* name;
    std::vector<std::uint32_t> acknowledgedBeforeCancel; // the first's blocks the server took
    std::vector<std::uint32_t> late;                     // those reported after the cancel
  } cases[] = {
      {"blocks at the next one's offsets", {}, {0, 1200}},
      {"blocks further on", {0, 1200}, {2400, 3600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t firstId = 0, secondId = 0;
    ASSERT_EQ(behavior.SendFile(firstId, (root / "first.bin").wstring(), L"first.bin", {101}, L"", 0), 0);
    Ticks(); // the first's window: two blocks out
    for (std::uint32_t offset : c.acknowledgedBeforeCancel) {
      BlockDelivered(first, offset);
      Ticks();
    }
    ASSERT_EQ(behavior.CancelFileTransfer(firstId, 0), 0);
    Ticks();
    ASSERT_TRUE(Ended(firstId, 0));
    ASSERT_EQ(behavior.SendFile(secondId, (root / "second.bin").wstring(), L"second.bin", {101}, L"", 0), 0);
    Ticks(); // the second's window: both its blocks out
    for (std::uint32_t offset : c.late)
      BlockDelivered(first, offset);
    Ticks();
    RequestDelivered(); // taken only once a transfer request is out
    Ticks();
    EXPECT_FALSE(Ended(secondId, 0)) << "the second failed on the first's reports";
    EXPECT_FALSE(Ended(secondId, 100)) << "the second was reported sent before the server took its blocks";
    BlockDelivered(second, 0);
    BlockDelivered(second, 1200);
    Ticks(); // the transfer request
    RequestDelivered();
    Ticks();
    EXPECT_TRUE(Ended(secondId, 100));
  }
}

TEST_F(TwoClients, ABlockWithAnotherDigestEndsTheReception)
{
  server.SetHook([&](std::uint16_t type, std::int32_t peer, const std::vector<std::uint8_t>&) {
    if (type != 23)
      return false;
    auto* block = new CWIFileTransferData();
    const std::uint8_t wrong[16] = {1};
    const std::uint8_t data[3] = {'a', 'b', 'c'};
    block->SetFileSize(3);
    block->SetDigest(wrong);
    block->SetChunkOffset(0);
    block->SetChunk(data, 3);
    block->SetDestination(peer)->SetReliable(1);
    if (server.Engine().QueueWorkItem(block) != 0)
      delete block;
    return true;
  });
  server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), "bad.txt", {'a', 'b', 'c'});
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    for (const Report& r : server.Recorder().reports())
      if (r.type == 22 && r.status == 1)
        return true;
    return false;
  }));
  server.SetHook(nullptr);
  // Two ticks end the reception (its step, then the idle state); the next advice is then taken
  // and its file arrives.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(b->ClientId())));
  server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), "good.txt", {'x', 'y'});
  ASSERT_TRUE(logB.WaitForIndex(10));
  EXPECT_EQ(logB.Count(10), 1);
  EXPECT_FALSE(fs::exists(inbox / "bad.txt"));
  EXPECT_EQ(ReadAll(inbox / "good.txt"), (std::vector<std::uint8_t>{'x', 'y'}));
}

TEST_F(TwoClients, AdvisedNamesStayInsideTheInboxAndHugeAdvicesAreRefused)
{
  struct Case {
    std::string advised;
    const char* stored; // null: refused
  };
  const Case cases[] = {
      {"../x", "x"},  {"/etc/passwd", "passwd"}, {"..\\y", "y"}, {"..", nullptr},
      {".", nullptr}, {"a/", nullptr},
  };
  int stored = 0;
  for (const Case& c : cases) {
    server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), c.advised,
                     {'k', 'e', 'p', 't'});
    if (c.stored) {
      ASSERT_TRUE(logB.WaitForCount(10, ++stored)) << c.advised;
      EXPECT_EQ(ReadAll(inbox / c.stored), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'})) << c.advised;
    }
  }
  // An advice of 4 GiB - 1 is refused before anything is taken or allocated.
  server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), "huge.bin", {}, 0xFFFFFFFFll);
  server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), "last.txt", {'z'});
  ASSERT_TRUE(logB.WaitForCount(10, stored + 1));
  EXPECT_EQ(ReadAll(inbox / "last.txt"), (std::vector<std::uint8_t>{'z'}));
  // Each stored file was accepted and confirmed; the refused advices got no answer.
  const std::size_t answers = 2 * static_cast<std::size_t>(stored + 1);
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    std::size_t n = 0;
    for (const Received& r : server.Recorder().received())
      n += r.type == 31 && r.peerId == static_cast<std::int32_t>(b->ClientId());
    return n >= answers;
  }));
  EXPECT_EQ(ReceivedFrom(b->ClientId(), 31).size(), answers);
  EXPECT_FALSE(fs::exists(inbox / "huge.bin"));
  EXPECT_FALSE(fs::exists(root / "inbox" / "x"));
  EXPECT_EQ(std::distance(fs::directory_iterator(inbox), fs::directory_iterator()), stored + 1);
}

TEST_F(TwoClients, OnlyFilesThatWereStoredAreListedInTheInbox)
{
  const long nameMax = ::pathconf(inbox.c_str(), _PC_NAME_MAX);
  ASSERT_GT(nameMax, 30);
  // A folder holding a file, where a received file of that name cannot be put.
  fs::create_directories(inbox / "taken" / "inside");
  struct Case {
    std::string name;
    bool stored;
  };
  const Case cases[] = {
      {std::string(250, 'n'), true},
      // The longest name an advice carries (its text field holds 255 bytes with the closing NUL).
      {std::string(std::min<std::size_t>(static_cast<std::size_t>(nameMax), 254), 'm'), true},
      {"taken", false},
      {"short.txt", true},
  };
  std::vector<std::wstring> listed;
  int stored = 0;
  std::size_t answers = 0;
  std::vector<std::intptr_t> failed; // the transfers reported failed
  for (const Case& c : cases) {
    server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), c.name, {'d', 'a', 't', 'a'});
    // Each file is accepted, and confirmed once stored; one that could not be stored is reported
    // failed instead. The next advice waits for that.
    answers += c.stored ? 2 : 1;
    ASSERT_TRUE(server.Recorder().WaitFor([&] {
      std::size_t n = 0;
      for (const Received& r : server.Recorder().received())
        n += r.type == 31 && r.peerId == static_cast<std::int32_t>(b->ClientId());
      return n >= answers;
    })) << c.name;
    if (!c.stored) {
      std::intptr_t transfer = 0;
      ASSERT_TRUE(logB.WaitFor([&](const VeskNotificationRecord& r) {
        const bool fresh = r.index == 12 && r.wParam == 0 &&
                           std::find(failed.begin(), failed.end(), r.lParam) == failed.end();
        if (fresh)
          transfer = r.lParam;
        return fresh;
      })) << c.name;
      failed.push_back(transfer);
    }
    if (c.stored) {
      ASSERT_TRUE(logB.WaitForCount(10, ++stored)) << c.name;
      EXPECT_EQ(ReadAll(inbox / c.name), (std::vector<std::uint8_t>{'d', 'a', 't', 'a'})) << c.name;
      listed.push_back(std::wstring(c.name.begin(), c.name.end()));
    }
  }
  EXPECT_TRUE(fs::is_directory(inbox / "taken"));
  std::vector<std::wstring> names;
  std::uint32_t id = 0;
  while (b->GetNextInboxFileId(id) == 0) {
    std::wstring name, text;
    std::uint32_t flags = 0;
    ASSERT_EQ(b->GetInboxFileInfo(id, name, text, flags), 0);
    names.push_back(name);
  }
  EXPECT_EQ(names, listed);
}

// A received file the client refuses (a name of no file of its own, a size above the limit) or
// cannot store (a folder holds its name) is reported to the host program as a reception that
// failed (progress 0 with its transfer), and the server is never told it was delivered, so the
// sender does not hear of a delivery that did not happen. The next file still arrives.
TEST_F(TwoClients, AReceivedFileRefusedOrNotStoredIsReportedFailedAndNotConfirmed)
{
  fs::create_directories(inbox / "taken" / "inside");
  const struct {
    const char* name;
    std::int64_t advisedSize; // -1: the bytes' count
    bool accepted;            // taken and received before it fails
  } cases[] = {{"..", -1, false}, {"huge.bin", 0xFFFFFFFFll, false}, {"taken", -1, true}};
  std::vector<std::intptr_t> failed; // the transfers reported failed
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), c.name, {'d', 'a', 't', 'a'},
                     c.advisedSize);
    std::intptr_t transfer = 0;
    ASSERT_TRUE(logB.WaitFor([&](const VeskNotificationRecord& r) {
      const bool fresh =
          r.index == 12 && r.wParam == 0 && std::find(failed.begin(), failed.end(), r.lParam) == failed.end();
      if (fresh)
        transfer = r.lParam;
      return fresh;
    })) << "the refused file was not reported";
    failed.push_back(transfer);
    if (c.accepted) {
      // Its reception reached 100 for the same transfer before the store failed.
      const auto progress = logB.Of(12);
      EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [&](const VeskNotificationRecord& r) {
        return r.wParam == 100 && r.lParam == transfer;
      }));
    }
  }
  server.OfferFile(static_cast<std::int32_t>(b->ClientId()), a->ClientId(), "last.txt", {'z'});
  ASSERT_TRUE(logB.WaitForIndex(10));
  EXPECT_EQ(ReadAll(inbox / "last.txt"), (std::vector<std::uint8_t>{'z'}));
  EXPECT_EQ(logB.Count(10), 1);

  // The server heard the one accept of the file that could not be stored, and a confirmation of
  // the last file only: the sender was told of one delivery.
  ASSERT_TRUE(server.Recorder().WaitFor([&] {
    for (const Received& r : server.Recorder().received())
      if (r.type == 31 && r.peerId == static_cast<std::int32_t>(b->ClientId()) && r.payload.size() > 5 &&
          r.payload[5] == FileTransfer_Verified)
        return true;
    return false;
  }));
  std::vector<std::uint16_t> codes;
  for (const Received& r : ReceivedFrom(b->ClientId(), 31))
    codes.push_back(static_cast<std::uint16_t>(r.payload[4] << 8 | r.payload[5]));
  EXPECT_EQ(codes,
            (std::vector<std::uint16_t>{FileTransfer_Accept, FileTransfer_Accept, FileTransfer_Verified}));
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(a->ClientId())));
  int delivered = 0;
  for (const auto& r : logA.Of(12))
    delivered += r.wParam == 100;
  EXPECT_EQ(delivered, 1);
}

TEST_F(TwoClients, AFileBeingSentIsStagedReadableByItsOwnerOnly)
{
  const fs::path temporary = root / "tmp";
  WriteAll(root / "big.bin", Pattern(2000000));
  std::uint32_t id = 0;
  ASSERT_EQ(SendStagedIn(temporary, id, root / "big.bin"), 0);
  // Cancelled only after the look: until then the staged copy stays for the rest of the file.
  int staged = 0;
  for (const auto& entry : fs::recursive_directory_iterator(temporary)) {
    if (!entry.is_regular_file())
      continue;
    ++staged;
    EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << entry.path();
  }
  EXPECT_EQ(staged, 1);
  EXPECT_EQ(a->CancelFileTransfer(id, 0), 0);
}

TEST_F(TwoClients, TextMessageReachesTheOtherClientsLog)
{
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        CVeskListsLock lock(b.get());
        return b->Clients()->size() == 2;
      },
      10s));
  EXPECT_EQ(a->SendTextMessage(b->ClientId(), L""), static_cast<long>(0x80070057u));
  ASSERT_EQ(a->SendTextMessage(b->ClientId(), L"stop at the culvert"), 0);
  ASSERT_TRUE(logB.WaitForIndex(3));
  CVeskListsLock lock(b.get());
  CVeskMessageLog* messages = b->MessageLog();
  ASSERT_EQ(messages->GetCount(), 1u);
  POSITION at = messages->GetHeadPosition();
  const CVeskMessageInfo& message = messages->GetNext(at);
  EXPECT_EQ(message.Text(), L"stop at the culvert");
  EXPECT_EQ(message.SourceId(), a->ClientId());
  EXPECT_EQ(message.SourceName(), L"office");
}

TEST(SiteClientWindows, AWindowRegisteredTwiceGetsEachMessageOnceAndNoneAfterLosingInterest)
{
  SiteServer server;
  HeadlessWindow window;
  ASSERT_NE(window.Handle(), nullptr);
  NotificationLog log;
  CVesk client(FastClientSettings(), L"unit-w");
  client.RegisterInterest(&log);
  client.RegisterInterest(window.Handle());
  client.RegisterInterest(window.Handle());
  client.RegisterInterest(static_cast<CWnd*>(nullptr));
  client.ConnectToServer(L"loader", L"loader", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(log.WaitForIndex(1));
  int connected = 0;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return (connected += window.Take(CVesk::WM_VESK_SERVER_CONNECTED)) > 0; }, 10s));
  ASSERT_TRUE(server.Ping(static_cast<std::int32_t>(client.ClientId()))); // the engine's posting is over
  connected += window.Take(CVesk::WM_VESK_SERVER_CONNECTED);
  EXPECT_EQ(connected, 1);
  client.LoseInterest(window.Handle());
  client.DisconnectFromServer(); // posts 2 on this thread, to the receiver only
  EXPECT_EQ(log.Count(2), 1);
  EXPECT_EQ(window.Take(CVesk::WM_VESK_SERVER_DISCONNECTED), 0);
  client.LoseInterest(&log);
}

} // namespace
