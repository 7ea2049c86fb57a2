/*
 * Runs the chat log as a program would, with a stepped clock so that names and times repeat.
 * InitLog clears the earlier logs of a folder and starts an unnamed project, the logging calls
 * build the tree in memory, and CloseLog writes it to the file. Tests then read the file back
 * through the class factory and compare. The clock has to exist before InitLog, because the name
 * of the log file comes from it. One long scripted run is held against a stored file byte for
 * byte; the other tests check single rules.
 */
#include "lorvik/ChatLog.h"
#include "LorvikTestSupport.h"
#include "lorvik/PathWrapper.h"
#include "platform/base/File.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace Lorvik;
using lorvik_test::ReadFile;
using lorvik_test::ScratchFolder;
using lorvik_test::SteppingClock;
using lorvik_test::ZoneGuard;
namespace fs = std::filesystem;

namespace {

using Severity = CEnumerations::SessionErrorSeverity;

// Creates `name` in `folder` with a creation time later than `after` (file times are coarse,
// so the file is made again until its time has moved on).
ULONGLONG CreateLaterFile(const fs::path& folder, const std::string& name, ULONGLONG after)
{
  // The limit turns a creation time that never moves into a failed test instead of an endless
  // loop.
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    lorvik_test::WriteFile(folder / name, "<ChatLog/>");
    FILETIME t{};
    EXPECT_TRUE(PathWrapper::GetFileCreationTime((folder / name).wstring(), t));
    // The two 32-bit halves are joined into one number so that times compare directly: high 1 and
    // low 5 give 4294967301.
    const ULONGLONG value = static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
    if (value > after)
      return value;
    // The file is deleted so that the next attempt creates it anew instead of writing over it.
    fs::remove(folder / name);
  }
  ADD_FAILURE() << "creation times never moved on";
  return after;
}

// Three logs of earlier runs, oldest first.
void MakeEarlierLogs(const fs::path& folder)
{
  // Each call gets the time of the file before it, so the three creation times rise strictly and
  // in the order of the names. The tests on removal and on the newest log depend on that order.
  ULONGLONG t = CreateLaterFile(folder, "20240101000000.chatlog", 0);
  t = CreateLaterFile(folder, "20240102000000.chatlog", t);
  CreateLaterFile(folder, "20240103000000.chatlog", t);
}

int CountLogs(const fs::path& folder)
{
  // Only the folder itself is searched, not its subfolders, and each match adds one.
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    n += e.path().extension() == ".chatlog";
  return n;
}

CSmartPtr<CChatLog> ReadLog(const std::wstring& file)
{
  // The factory picks the class from the root element. A root of another class gives null and a
  // recorded failure, but the test goes on, so a caller has to check the result before using it.
  CSmartPtr<CXmlObjectBase> object = CClassFactory::FromXmlFile(file.c_str());
  CSmartPtr<CChatLog> log = SmartCast<CChatLog>(object.get());
  EXPECT_TRUE(log);
  return log;
}

// One run of the office program, scripted.
void ScriptedRun(CChatLog& log, SteppingClock& clock)
{
  // Client 7 is the office itself, entered with the start of the project. Later chats use its
  // number as sender or receiver.
  EXPECT_TRUE(log.LogStartProject(L"site.qj3", L"C:\\Jobs\\site.qj3", VPNDetails{L"Office VPN", L"surveyor"},
                                  VeskDetails{L"10.0.0.5", 21211, 10}, ClientDetails{L"Office", 7, L"10.0.0.2"}));
  EXPECT_TRUE(log.AddClient(ClientDetails{L"Dozer 12", 12, L"10.0.0.12"}));
  // A client is known by its number; another name with number 12 is still a duplicate and is
  // refused.
  EXPECT_FALSE(log.AddClient(ClientDetails{L"Dozer 12 again", 12, L""}));

  // A dial refused for its password, then a good one.
  EXPECT_TRUE(log.LogOpenVPNConnection());
  EXPECT_TRUE(log.LogUserPasswordInvalidVPNConnection(L"The user name or password is incorrect."));
  EXPECT_TRUE(log.AddVPNError(L"Dial failed: 691", Severity::severityWarning));
  // After the refused password there is nothing left to close, so this returns false, while a new
  // open is accepted straight away.
  EXPECT_FALSE(log.LogCloseVPNConnection(L"VPN Disconnected"));
  EXPECT_TRUE(log.LogOpenVPNConnection());
  EXPECT_TRUE(log.LogConnectVPNConnection());
  EXPECT_TRUE(log.LogOpenVeskConnection());
  EXPECT_TRUE(log.LogConnectVeskConnection());

  EXPECT_TRUE(log.LogChat(7, 12, L"Start on the north pad", clock.Now()));
  // A text of blanks only is still an entry and must come back from the file with its blanks.
  EXPECT_TRUE(log.LogChat(12, 7, L"   ", clock.Now()));
  // Holds the characters that XML has to escape as well as a line break and a tab, all of which
  // must survive writing and reading.
  EXPECT_TRUE(log.LogChat(7, 12, L"Fill <2 m> & \"cut\"\r\nline two\ttabbed", clock.Now()));
  // Neither a bell character nor a lone surrogate may stand in an XML document. They are appended
  // one at a time because a literal cannot name a surrogate, and a hex escape before "end" would
  // swallow the e as another digit.
  std::wstring garbled = L"bell";
  garbled += wchar_t(0x07);
  garbled += wchar_t(0xD800);
  garbled += L"end \u00e9\U0001F600";
  EXPECT_TRUE(log.LogChat(12, 7, garbled, clock.Now()));

  // A transfer goes through its stages in this order: announced, complete at the server, started
  // to the client, complete. The second completion finds no transfer waiting and returns false.
  EXPECT_TRUE(log.LogFileTransfer(7, 12, L"C:\\Jobs\\north pad.qj3", L"New design"));
  EXPECT_TRUE(log.LogFileTransferCompleteToServer(7, 12));
  EXPECT_TRUE(log.LogFileTransferToClientStart(7, 12));
  EXPECT_TRUE(log.LogFileTransferComplete(7, 12));
  EXPECT_FALSE(log.LogFileTransferComplete(7, 12));

  // No client 99 was ever added, so the chat is refused.
  EXPECT_FALSE(log.LogChat(7, 99, L"Anyone there?", clock.Now()));
  EXPECT_TRUE(log.AddChatError(L"Chat window closed", Severity::severityError));
  EXPECT_TRUE(log.LogDisconnectVeskConnection(L"Server disconnected"));

  EXPECT_TRUE(log.LogProjectName(L"C:\\Jobs\\site.qj3", L"site2.qj3", L"C:\\Jobs\\site2.qj3"));
  // The name may be empty because a project is found by its path; the close below finds this one
  // by the same path.
  EXPECT_TRUE(log.LogStartProject(L"", L"Untitled"));
  EXPECT_TRUE(log.LogConnectionChange(VPNDetails{}, VeskDetails{}));
  EXPECT_TRUE(log.LogOpenVeskConnection());
  EXPECT_TRUE(log.LogCloseProject(L"", L"Untitled"));
  // With the project closed there is no current one, so the chat is refused, and the refusal is
  // recorded as an error of the log itself.
  EXPECT_FALSE(log.LogChat(7, 12, L"Lost", clock.Now()));
}

// Any change to the script, the clock or the written format shows up as a difference from this
// file.
const fs::path kGolden = fs::path(VELMORA_TEST_DATA) / "ScriptedRun.chatlog";

} // namespace

TEST(ChatLogRun, ScriptedRunWritesTheGoldenFileAndRewritesItByteForByte)
{
  // The log holds local times too, so the stored file matches only in this zone. At one hour from
  // UTC, a mix-up of the two times would show.
  ZoneGuard zone("<+01>-1");
  ScratchFolder scratch;
  const fs::path folder = scratch.Path() / "Log";
  fs::create_directories(folder);
  MakeEarlierLogs(folder);
  lorvik_test::WriteFile(folder / "notes.txt", "kept");

  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatLog> log = CChatLog::InitLog(folder.wstring());
  EXPECT_EQ(CountLogs(folder), 0) << "every earlier log is removed and nothing is written before CloseLog";
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  // The name is built from the UTC clock, 14:25:07, and not from the local 15:25:07.
  EXPECT_EQ(log->GetCurrentLogName(), (folder / "20240315142507.chatlog").wstring());

  ScriptedRun(*log, clock);
  ASSERT_TRUE(log->CloseLog(false));
  const std::string written = ReadFile(log->GetCurrentLogName());
  testsupport::LeaveFuzzSeed("lorvik-chatlog", "scripted.chatlog", written);

  // With this variable set, the stored file is replaced before the comparison, so such a run
  // passes whatever was written. The new file has to be checked by hand.
  if (std::getenv("LORVIK_WRITE_GOLDEN"))
    lorvik_test::WriteFile(kGolden, written);
  EXPECT_EQ(written, ReadFile(kGolden)) << "the log differs from " << kGolden;

  CSmartPtr<CChatLog> back = ReadLog(log->GetCurrentLogName());
  ASSERT_TRUE(back);
  // Reading and writing again must lose nothing. SyncToLog then prepares the read tree for use and
  // must leave the document as it was, which the second file proves.
  EXPECT_EQ(back->ToXmlStream(), written);
  EXPECT_TRUE(back->SyncToLog());
  const std::wstring again = scratch.File("again.chatlog");
  back->ToXmlFile(again.c_str());
  EXPECT_EQ(ReadFile(again), written);
}

TEST(ChatLogRun, RunWithoutActivityWritesOneUnnamedProjectAndNoSession)
{
  ScratchFolder scratch;
  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatLog> log = CChatLog::InitLog(scratch.Wide());
  ASSERT_TRUE(log->CloseLog(false));
  CSmartPtr<CChatLog> back = ReadLog(log->GetCurrentLogName());
  ASSERT_TRUE(back);
  // CloseLog(false) writes the file and sets the end but leaves the status Open; only
  // CloseLog(true) marks the log Closed.
  EXPECT_EQ(back->GetStatus(), CEnumerations::ChatLogStatus::Open);
  EXPECT_TRUE(back->GetVersion()->IsCurrentVersion());
  EXPECT_TRUE(back->GetEnd());
  ASSERT_EQ(back->GetProject()->GetCount(), 1);
  CSmartPtr<CChatProject> project = back->GetProject()->Item(0);
  // This is the project InitLog starts on its own. Its path "*" is what a caller passes to close
  // it.
  EXPECT_EQ(project->GetName(), L"**Unnamed Project**");
  EXPECT_EQ(project->GetPath(), L"*");
  // The session was never used, so none is written.
  EXPECT_EQ(project->GetSession()->GetCount(), 0);
  EXPECT_EQ(back->GetCrashReport()->GetCount(), 0);
  EXPECT_EQ(back->GetError()->GetCount(), 0);

  // A log may be closed more than once; the second call writes the same file again, now with the
  // new status.
  EXPECT_TRUE(log->CloseLog(true));
  EXPECT_EQ(ReadLog(log->GetCurrentLogName())->GetStatus(), CEnumerations::ChatLogStatus::Closed);
  EXPECT_FALSE(CChatLog::IsLogFileOpen(log->GetCurrentLogName()));
}

TEST(ChatLogRun, AnEarlierLogThatCannotBeDeletedStopsTheRemoval)
{
  struct Case {
    const char* held;
    int left;
  };
  // Held open without delete sharing (share modes hold within this process here).
  const Case cases[] = {{"20240103000000.chatlog", 3}, {"20240102000000.chatlog", 2}};
  // Removal runs from the newest log to the oldest and stops at the first that resists. With the
  // newest held all 3 stay; with the middle one held the newest goes and 2 stay.
  for (const Case& c : cases) {
    ScratchFolder scratch;
    MakeEarlierLogs(scratch.Path());
    HANDLE held = CreateFileW(scratch.File(c.held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without a valid handle nothing would be held, and the counts below would mean nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SteppingClock clock(2024, 3, 15, 14, 25, 7);
    CChatLog::InitLog(scratch.Wide());
    EXPECT_EQ(CountLogs(scratch.Path()), c.left) << c.held;
    EXPECT_TRUE(fs::exists(scratch.Path() / c.held));
    // The handle has to stay open until after InitLog and the checks, or the file could be
    // deleted.
    CloseHandle(held);
  }
}

TEST(ChatLogRun, AMissingLogFolderIsCreatedAndItsParentsLogsAreLeftAlone)
{
  ScratchFolder scratch;
  MakeEarlierLogs(scratch.Path());
  // Three levels are missing and InitLog has to create them all. The earlier logs lie in the
  // folder above, where the count of 3 shows that the removal does not climb.
  const fs::path folder = scratch.Path() / "Halvex" / "Velmora" / "Log";
  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatLog> log = CChatLog::InitLog(folder.wstring());
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(CountLogs(scratch.Path()), 3) << "only logs inside the log folder itself are removed";
  ASSERT_TRUE(log->CloseLog(false));
  EXPECT_TRUE(fs::exists(folder / "20240315142507.chatlog"));
}

TEST(ChatLogRun, AFailedWriteReportsFalseLeavesNoHalfFileAndCanBeRetried)
{
  ScratchFolder scratch;
  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  CSmartPtr<CChatLog> log = CChatLog::InitLog(scratch.Wide());
  // Reading and entering stay allowed so that the folder can still be listed below; only creating
  // files in it is blocked.
  fs::permissions(scratch.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  // Permission bits do not stop root, so under root the failing half is left out instead of
  // reporting a wrong failure.
  const bool canStillWrite = access(scratch.Path().c_str(), W_OK) == 0; // running as root
  if (!canStillWrite) {
    EXPECT_FALSE(log->CloseLog(false));
    // Neither the log nor a temporary file may be left after the failed write.
    EXPECT_TRUE(fs::is_empty(scratch.Path()));
  }
  // Write access comes back before the retry. The same log object is used again, so the failed
  // close must not have lost its content.
  fs::permissions(scratch.Path(), fs::perms::owner_all);
  EXPECT_TRUE(log->CloseLog(false));
  EXPECT_TRUE(fs::exists(log->GetCurrentLogName()));

  // A document that breaks its schema is refused whole: the earlier file stays as it was.
  const std::string before = ReadFile(log->GetCurrentLogName());
  CSmartPtr<CVeskSession> broken = CVeskSession::CreateInstance(L"VeskSession");
  CSmartPtr<CChatSession> session = CChatSession::CreateInstance(L"ChatSession");
  session->SetVeskSession(broken); // no connection state: below the list's lower bound
  // Item 0 is the unnamed project from InitLog; the broken session is added past the logging
  // calls, straight into the tree.
  log->GetProject()->Item(0)->GetSession()->Add(session);
  EXPECT_FALSE(log->CloseLog(false));
  // The content is compared, not just the existence, because a rejected document could also have
  // emptied or cut short the earlier file.
  EXPECT_EQ(ReadFile(log->GetCurrentLogName()), before);
}

TEST(ChatLogManager, CallsWithoutACurrentProjectRecordTheirText)
{
  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  ScratchFolder scratch;
  CSmartPtr<CChatLog> log = CChatLog::InitLog(scratch.Wide());
  // Closes the unnamed project by its path, which leaves the log with no current project.
  ASSERT_TRUE(log->LogCloseProject(L"", L"*"));
  EXPECT_FALSE(log->GetCurrentProject());
  using Call = bool (*)(CChatLog&);
  // The lambdas capture nothing and so convert to plain function pointers; each gets the log as
  // its argument.
  struct Case {
    Call call;
    const wchar_t* text;
  };
  const Case cases[] = {
      {[](CChatLog& l) { return l.AddClient(ClientDetails{L"a", 3, L""}); }, L"CChatLog::AddClient - no project current"},
      {[](CChatLog& l) { return l.AddOtherError(L"x", Severity::severityError); }, L"CChatLog::AddOtherError - no project current"},
      {[](CChatLog& l) { return l.AddExternalError(L"x", Severity::severityError); }, L"CChatLog::AddExternalError - no project current"},
      {[](CChatLog& l) { return l.AddChatError(L"x", Severity::severityError); }, L"CChatLog::AddChatError - no project current"},
      {[](CChatLog& l) { return l.AddVeskError(L"x", Severity::severityError); }, L"CChatLog::AddVeskError - no project current"},
      {[](CChatLog& l) { return l.AddVPNError(L"x", Severity::severityError); }, L"CChatLog::AddVPNError - no project current"},
      {[](CChatLog& l) { return l.AddInternalError(L"x", Severity::severityError); }, L"CChatLog::AddInternalError - no project current"},
      {[](CChatLog& l) { return l.LogOpenVeskConnection(); }, L"CChatLog::LogOpenVeskConnection - no project current"},
      {[](CChatLog& l) { return l.LogConnectVeskConnection(); }, L"CChatLog::LogConnectVeskConnection - no project current"},
      {[](CChatLog& l) { return l.LogDisconnectVeskConnection(L"x"); }, L"CChatLog::LogDisconnectVeskConnection - no project current"},
      {[](CChatLog& l) { return l.LogOpenVPNConnection(); }, L"CChatLog::LogOpenVPNConnection - no project current"},
      {[](CChatLog& l) { return l.LogConnectVPNConnection(); }, L"CChatLog::LogConnectVPNConnection - no project current"},
      {[](CChatLog& l) { return l.LogCloseVPNConnection(L"x"); }, L"CChatLog::LogCloseVPNConnection - no project current"},
      {[](CChatLog& l) { return l.LogUnavailableVPNConnection(L"x"); }, L"CChatLog::LogUnavailableVPNConnection - no project current"},
      {[](CChatLog& l) { return l.LogUserPasswordInvalidVPNConnection(L"x"); }, L"CChatLog::LogUserPasswordInvalidVPNConnection - no project current"},
      {[](CChatLog& l) { return l.LogChat(1, 2, L"x", CurrentUTCDateTime()); }, L"CChatLog::LogChat - no project current"},
      {[](CChatLog& l) { return l.LogFileTransfer(1, 2, L"f", L"x"); }, L"CChatLog::LogFileTransfer - no project current"},
      {[](CChatLog& l) { return l.LogFileTransferToClientStart(1, 2); }, L"CChatLog::LogFileTransferToClientStart - no project current"},
      {[](CChatLog& l) { return l.LogFileTransferCompleteToServer(1, 2); }, L"CChatLog::LogFileTransferCompleteToServer - no project current"},
      {[](CChatLog& l) { return l.LogFileTransferComplete(1, 2); }, L"CChatLog::LogFileTransferComplete - no project current"},
  };
  for (const Case& c : cases) {
    // New errors go to the end of the list, so the count taken before the call is the index of the
    // one it adds.
    const int before = log->GetError()->GetCount();
    EXPECT_FALSE(c.call(*log));
    ASSERT_EQ(log->GetError()->GetCount(), before + 1);
    CSmartPtr<CSessionError> error = log->GetError()->Item(before);
    EXPECT_EQ(error->GetError(), c.text);
    // The caller's own text and severity are not kept: a chat error passed in as severityError is
    // recorded as an InternalError of severityDebug that names the refused method.
    EXPECT_EQ(error->GetType(), CEnumerations::SessionErrorType::InternalError);
    EXPECT_EQ(error->GetSeverity(), Severity::severityDebug);
    EXPECT_EQ(error->GetElementName(), L"Error");
  }
  const int errors = log->GetError()->GetCount();
  // The one call here that fails without recording an error.
  EXPECT_FALSE(log->LogConnectionChange(VPNDetails{L"v", L"u"}, VeskDetails{L"s", 1, 2}));
  EXPECT_EQ(log->GetError()->GetCount(), errors) << "a connection change without a project records nothing";
}

TEST(ChatLogManager, ProjectsStartCloseAndRenameByPath)
{
  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  ScratchFolder scratch;
  CSmartPtr<CChatLog> log = CChatLog::InitLog(scratch.Wide());
  ASSERT_TRUE(log->LogStartProject(L"a.qj3", L"C:\\a.qj3"));
  CSmartPtr<CChatProject> a = log->GetCurrentProject();
  // The error gives the session some content, since a session without any is not kept.
  ASSERT_TRUE(log->AddOtherError(L"keep the session", Severity::severityError));
  CSmartPtr<CChatSession> open = a->GetCurrentSession();
  EXPECT_TRUE(log->LogStartProject(L"a.qj3", L"C:\\a.qj3"));
  EXPECT_EQ(a->GetCurrentSession(), open) << "the same path goes on with the open session";

  // The path alone decides which project is closed; the name is not compared.
  EXPECT_TRUE(log->LogCloseProject(L"ignored", L"C:\\a.qj3"));
  EXPECT_FALSE(log->GetCurrentProject());
  EXPECT_EQ(a->GetSession()->GetCount(), 1);
  EXPECT_FALSE(log->LogCloseProject(L"", L"C:\\never.qj3"));

  // Starting a closed project again finds the same project object by its path but opens a new
  // session, which carries the project's name.
  EXPECT_TRUE(log->LogStartProject(L"a.qj3", L"C:\\a.qj3"));
  EXPECT_EQ(log->GetCurrentProject(), a);
  EXPECT_NE(a->GetCurrentSession(), open);
  EXPECT_EQ(a->GetCurrentSession()->GetProjectName(), L"a.qj3");

  // After the rename, a second rename and a close by the new path both return false, but a start
  // with that path goes on with the same project. The count stays at 2: the unnamed project and
  // this one.
  EXPECT_TRUE(log->LogProjectName(L"C:\\a.qj3", L"b.qj3", L"C:\\b.qj3"));
  EXPECT_FALSE(log->LogProjectName(L"C:\\b.qj3", L"c.qj3", L"C:\\c.qj3"));
  EXPECT_FALSE(log->LogCloseProject(L"", L"C:\\b.qj3"));
  EXPECT_EQ(log->GetCurrentProject(), a);
  EXPECT_TRUE(log->LogStartProject(L"b.qj3", L"C:\\b.qj3"));
  EXPECT_EQ(log->GetCurrentProject(), a);
  EXPECT_EQ(log->GetProject()->GetCount(), 2);

  // A new project's first session carries an empty project name.
  ASSERT_TRUE(log->LogStartProject(L"new.qj3", L"C:\\new.qj3"));
  EXPECT_EQ(log->GetCurrentProject()->GetCurrentSession()->GetProjectName(), L"");

  // Empty details are accepted and stored under placeholder names.
  ASSERT_TRUE(log->LogConnectionChange(VPNDetails{}, VeskDetails{}));
  CSmartPtr<CChatSession> session = log->GetCurrentProject()->GetCurrentSession();
  EXPECT_EQ(session->GetVPNSession()->GetName(), L"**No VPN Connection**");
  EXPECT_EQ(session->GetVeskSession()->GetConnection()->GetId(), L"**No Vesk Connection**");
}

TEST(ChatLogFiles, LogFileNameIsTheUtcTimeOfTheClock)
{
  // Local time is five hours ahead, 19:25:07, so a name built from it would be plainly different.
  ZoneGuard zone("<+05>-5");
  SteppingClock clock(2024, 3, 15, 14, 25, 7);
  EXPECT_EQ(CChatLog::GetLogFileName(), L"20240315142507.chatlog");
}

TEST(ChatLogFiles, MostRecentLogIsTheNewestChatlogOfTheFolder)
{
  ScratchFolder scratch;
  // A folder without logs gives an empty path, not an error.
  EXPECT_EQ(CChatLog::GetMostRecentLogFile(scratch.Wide()), L"");
  MakeEarlierLogs(scratch.Path());
  // Written after the logs, so a search that ignored the extension could pick it.
  lorvik_test::WriteFile(scratch.Path() / "later.txt", "x");
  EXPECT_EQ(CChatLog::GetMostRecentLogFile(scratch.Wide()), scratch.File("20240103000000.chatlog"));
  // A path that is no folder is searched in its directory part.
  EXPECT_EQ(CChatLog::GetMostRecentLogFile(scratch.File("missing")), scratch.File("20240103000000.chatlog"));
}

TEST(ChatLogFiles, DefaultFolderIsUnderTheSharedApplicationData)
{
  const std::wstring path = CChatLog::GetLogPath();
  // Only the end of the path is checked, because the part before it depends on the machine.
  EXPECT_TRUE(path.ends_with(L"\\Halvex\\Velmora\\Log"));
}

TEST(ChatLogRun, ALogOfManyEntriesReadsBackWhole)
{
  SteppingClock clock(2024, 3, 15, 14, 25, 7, 1);
  ScratchFolder scratch;
  CSmartPtr<CChatLog> log = CChatLog::InitLog(scratch.Wide());
  // Both clients join the unnamed project from InitLog, and they have to be added before the chats
  // because unknown numbers are refused.
  ASSERT_TRUE(log->AddClient(ClientDetails{L"Office", 7, L""}));
  ASSERT_TRUE(log->AddClient(ClientDetails{L"Dozer", 12, L""}));
  for (int k = 0; k < 20000; ++k)
    ASSERT_TRUE(log->LogChat(7, 12, L"Entry number " + std::to_wstring(k) + L" of a long day", clock.Now()));
  ASSERT_TRUE(log->CloseLog(false));
  CSmartPtr<CChatLog> back = ReadLog(log->GetCurrentLogName());
  ASSERT_TRUE(back);
  // The tree has just been read from a file, so it is synchronised before the chats between two
  // clients are asked for.
  ASSERT_TRUE(back->SyncToLog());
  EXPECT_EQ(back->GetProject()->Item(0)->GetSession()->Item(0)->GetChat()->GetCount(), 20000);
  // The entries were sent from 7 to 12 but are asked for as 12 and 7, so the direction does not
  // matter. The newest comes first: the loop ends at 19999.
  EXPECT_EQ(back->GetProject()->Item(0)->GetChatBetween(12, 7, false).front()->GetMessageW(),
            L"Entry number 19999 of a long day");
}
