/*
 * Checks the Ras* calls over two back ends: a scripted one held in memory, and one that runs a
 * shell script in place of the nmcli client. Each fixture installs its back end through
 * SetRasBackEnd before a test and puts the empty one back afterwards, because the calls take no
 * back end of their own. A dial only starts a connection; its progress is seen by repeated
 * RasGetConnectStatusW queries, and in the scripted tests also through RecordEvent, which collects
 * into the global g_events. RasGetErrorStringW is tested without a fixture.
 */
#include "platform/ras/Ras.h"
#include "platform/ras/ScriptedRas.h"
#include "platform/base/WinError.h"
#include "platform/gui/WinUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using platform::ras::RasBackEndEntry;
using platform::ras::ScriptedRasBackEnd;

namespace {

struct Event {
  HRASCONN handle;
  UINT message;
  RASCONNSTATE state;
  DWORD error;
};
// Global because the dial callback carries no pointer to a test's own data. RasLayer::SetUp
// empties it, so a test sees only its own events.
std::vector<Event> g_events;

// Has the five-argument form that goes with notifier type 1 in RasDialW. The unnamed last
// argument, the extended error, is not recorded.
void RecordEvent(HRASCONN handle, UINT message, RASCONNSTATE state, DWORD error, DWORD)
{
  g_events.push_back({handle, message, state, error});
}

// Zeroed first, so user name and password are empty until a test fills them. The size must be set,
// as a wrong one is refused with ERROR_INVALID_SIZE.
RASDIALPARAMSW ParamsFor(const wchar_t* entry)
{
  RASDIALPARAMSW params{};
  params.dwSize = sizeof params;
  std::wcsncpy(params.szEntryName, entry, RAS_MaxEntryName);
  return params;
}

// Asks twice, as callers of this API do: first without a buffer, to learn the count from the "too
// small" answer, then with room for that many. Any other first answer returns an empty list before
// entries[0] is touched.
std::vector<std::wstring> EntryNames()
{
  DWORD bytes = 0, count = 0;
  if (RasEnumEntriesW(nullptr, nullptr, nullptr, &bytes, &count) != ERROR_BUFFER_TOO_SMALL_RAS)
    return {};
  std::vector<RASENTRYNAMEW> entries(count);
  // By the API's convention only the first element carries the structure size.
  entries[0].dwSize = sizeof(RASENTRYNAMEW);
  EXPECT_EQ(RasEnumEntriesW(nullptr, nullptr, entries.data(), &bytes, &count), 0u);
  std::vector<std::wstring> names;
  for (const auto& e : entries)
    names.emplace_back(e.szEntryName);
  return names;
}

// The test keeps a shared pointer to the back end that the layer uses, so it can script dials
// while the layer runs and afterwards read what reached the back end.
class RasLayer : public ::testing::Test {
protected:
  void SetUp() override
  {
    g_events.clear();
    script = std::make_shared<ScriptedRasBackEnd>();
    // One entry with a saved password and one without, to cover both values of the saved flag.
    script->AddEntry({L"Site VPN", L"alice", L"secret", true});
    script->AddEntry({L"Office", L"bob", L"", false});
    platform::ras::SetRasBackEnd(script);
  }
  void TearDown() override { platform::ras::SetRasBackEnd(platform::ras::MakeEmptyRasBackEnd()); }

  std::shared_ptr<ScriptedRasBackEnd> script;
};

} // namespace

TEST_F(RasLayer, PhoneBookListsEntriesAndTheirSavedCredentials)
{
  EXPECT_EQ(EntryNames(), (std::vector<std::wstring>{L"Site VPN", L"Office"}));

  RASDIALPARAMSW params = ParamsFor(L"Site VPN");
  BOOL saved = FALSE;
  ASSERT_EQ(RasGetEntryDialParamsW(nullptr, &params, &saved), 0u);
  EXPECT_TRUE(saved);
  EXPECT_STREQ(params.szUserName, L"alice");
  EXPECT_STREQ(params.szPassword, L"secret");

  // Rebuilding the parameters clears the password left by the first entry, so the empty one below
  // is the answer for Office.
  params = ParamsFor(L"Office");
  ASSERT_EQ(RasGetEntryDialParamsW(nullptr, &params, &saved), 0u);
  EXPECT_FALSE(saved);
  EXPECT_STREQ(params.szPassword, L"");

  params = ParamsFor(L"office"); // names are exact
  EXPECT_EQ(RasGetEntryDialParamsW(nullptr, &params, &saved), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  // The entry name is still the unknown "office", so ERROR_INVALID_SIZE here also shows that the
  // size is checked before the name.
  params.dwSize = 12;
  EXPECT_EQ(RasGetEntryDialParamsW(nullptr, &params, &saved), ERROR_INVALID_SIZE);
}

TEST_F(RasLayer, DialReportsStateChangesOnceAndHangUpEndsTheHandle)
{
  // RASCS_ConnectDevice stands twice on purpose: status queries must see both steps, while the
  // callback must hear of that state once.
  script->SetDialScript(L"Site VPN", {{RASCS_ConnectDevice, 0},
                                      {RASCS_ConnectDevice, 0},
                                      {RASCS_Authenticate, 0},
                                      {RASCS_Connected, 0}});
  RASDIALPARAMSW params = ParamsFor(L"Site VPN");
  // Differs from the saved alice/secret, so the check on Dials() proves that the caller's
  // credentials are used and not the phone book's.
  std::wcscpy(params.szUserName, L"carol");
  std::wcscpy(params.szPassword, L"pw");
  HRASCONN handle = nullptr;
  ASSERT_EQ(RasDialW(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&RecordEvent), &handle), 0u);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(script->Dials().size(), 1u);
  EXPECT_EQ(script->Dials()[0].userName, L"carol");
  EXPECT_EQ(script->Dials()[0].password, L"pw");

  RASCONNSTATUSW status{};
  status.dwSize = sizeof status;
  std::vector<RASCONNSTATE> seen;
  // Each query moves the script on by one step. Five queries over four steps show that the last
  // state, RASCS_Connected, stays.
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(RasGetConnectStatusW(handle, &status), 0u);
    seen.push_back(status.rasconnstate);
  }
  EXPECT_EQ(seen, (std::vector<RASCONNSTATE>{RASCS_ConnectDevice, RASCS_ConnectDevice, RASCS_Authenticate,
                                             RASCS_Connected, RASCS_Connected}));
  std::vector<RASCONNSTATE> events;
  for (const Event& e : g_events) {
    EXPECT_EQ(e.handle, handle);
    EXPECT_EQ(e.message, ::RegisterWindowMessageW(L"RasDialEvent"));
    events.push_back(e.state);
  }
  // RASCS_OpenPort is not in the script: the layer reports it itself. After it the four scripted
  // steps give three events, because the repeated RASCS_ConnectDevice is no change.
  EXPECT_EQ(events,
            (std::vector<RASCONNSTATE>{RASCS_OpenPort, RASCS_ConnectDevice, RASCS_Authenticate, RASCS_Connected}));

  // A successful hang-up ends the handle, so both later calls with it get ERROR_INVALID_HANDLE_RAS
  // and the back end records one hang-up only.
  EXPECT_EQ(RasHangUpW(handle), 0u);
  EXPECT_EQ(script->HangUps(), (std::vector<std::wstring>{L"Site VPN"}));
  EXPECT_EQ(RasGetConnectStatusW(handle, &status), ERROR_INVALID_HANDLE_RAS);
  EXPECT_EQ(RasHangUpW(handle), ERROR_INVALID_HANDLE_RAS);
}

TEST_F(RasLayer, ActiveConnectionsKeepTheirHandlesAndFailedDialsGiveNone)
{
  script->AddActiveConnection(L"Site VPN");
  auto list = [] {
    DWORD bytes = 0, count = 0;
    // The sizing call. With no connection the count stays 0 and the second call is skipped, as
    // there would be no first element to hold the size.
    RasEnumConnectionsW(nullptr, &bytes, &count);
    std::vector<RASCONNW> connections(count);
    if (count) {
      connections[0].dwSize = sizeof(RASCONNW);
      EXPECT_EQ(RasEnumConnectionsW(connections.data(), &bytes, &count), 0u);
    }
    return connections;
  };
  const auto first = list();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_STREQ(first[0].szEntryName, L"Site VPN");
  // A second listing must give the same handle for the same connection, or a handle kept by a
  // caller would stop matching.
  EXPECT_EQ(list()[0].hrasconn, first[0].hrasconn);

  script->SetDialError(L"Office", ERROR_AUTHENTICATION_FAILURE);
  RASDIALPARAMSW params = ParamsFor(L"Office");
  // Starts as a non-null value, so the null found below was written by the failing RasDialW.
  HRASCONN handle = reinterpret_cast<HRASCONN>(1);
  EXPECT_EQ(RasDialW(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&RecordEvent), &handle),
            ERROR_AUTHENTICATION_FAILURE);
  EXPECT_EQ(handle, nullptr);
  // A dial refused at once makes no callback, not even the opening RASCS_OpenPort.
  EXPECT_TRUE(g_events.empty());
}

// Covers four outcomes: 691 has its own text, 999 gets the general sentence with its number, 5
// lies below the RAS codes and is refused, and eight characters are too few for the text of 691.
TEST(RasErrorText, KnownUnknownAndRefusedCodes)
{
  wchar_t text[256];
  ASSERT_EQ(RasGetErrorStringW(691, text, 256), 0u);
  EXPECT_NE(std::wstring(text).find(L"user name and/or password"), std::wstring::npos);
  ASSERT_EQ(RasGetErrorStringW(999, text, 256), 0u);
  EXPECT_STREQ(text, L"Remote access error 999.");
  EXPECT_EQ(RasGetErrorStringW(5, text, 256), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RasGetErrorStringW(691, text, 8), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// NetworkManager's client stood in by a script that answers like it and logs its command lines
// and what it reads on its standard input.
class NetworkManagerRas : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder = std::filesystem::temp_directory_path() / ("velmora-nmcli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string f = folder.string();
    // The file "up" is the connection's state: the up command creates it, the down command removes
    // it, and the state queries test for it. C++ and then printf each take a level of backslashes,
    // so 'Site\\\\:VPN:vpn' leaves the script as Site\:VPN:vpn, the client's escaped form of
    // "Site:VPN". The "up" patterns have a * at both ends because options come before the command
    // and the password file argument after it.
    WriteScript("  '-t -f NAME,TYPE connection show') printf "
                "'Site\\\\:VPN:vpn\\nWired:802-3-ethernet\\nModem:gsm\\n' ;;\n"
                "  '-t -f NAME,TYPE connection show --active') [ -e '" +
                f +
                "/up' ] && printf 'Site\\\\:VPN:vpn\\n' ;;\n"
                "  '-g vpn.user-name connection show id Site:VPN') echo alice ;;\n"
                "  '-g gsm.username connection show id Modem') echo ;;\n"
                "  *'connection up id Site:VPN'*) cat > '" +
                f + "/stdin.log'; touch '" + f +
                "/up' ;;\n"
                "  *'connection up id Modem'*) cat > /dev/null; exit 4 ;;\n"
                "  '-g GENERAL.STATE connection show id Site:VPN') [ -e '" +
                f +
                "/up' ] && echo activated ;;\n"
                "  'connection down id Site:VPN') [ -e '" +
                f + "/refuse-down' ] && exit 4; rm -f '" + f + "/up' ;;\n");
    platform::ras::SetRasBackEnd(platform::ras::MakeNetworkManagerRasBackEnd((folder / "nmcli").string()));
  }
  // The client script: logs its command line, then answers by the `cases` of a shell "case".
  void WriteScript(const std::string& cases)
  {
    // Truncates, so a test can call WriteScript again after SetUp and replace all the answers.
    std::ofstream script(folder / "nmcli", std::ios::trunc);
    // "$*" joins the arguments with spaces, so one pattern matches a whole command line. A line
    // that no pattern matches prints nothing and exits with 0.
    script << "#!/bin/sh\n"
              "echo \"$*\" >> '"
           << folder.string() << "/args.log'\n"
           << "case \"$*\" in\n"
           << cases << "esac\n"
           << "exit 0\n";
    script.close();
    std::filesystem::permissions(folder / "nmcli", std::filesystem::perms::owner_all);
  }
  void TearDown() override
  {
    platform::ras::SetRasBackEnd(platform::ras::MakeEmptyRasBackEnd());
    std::filesystem::remove_all(folder);
  }
  // A file that does not exist reads as an empty string.
  std::string Read(const char* name)
  {
    std::ifstream in(folder / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Polls until the dial's child has ended and the state is no longer "connecting"; every poll
  // is one status query, as the monitor's ticks make them.
  RASCONNSTATUSW WaitWhileConnecting(HRASCONN handle)
  {
    RASCONNSTATUSW status{};
    status.dwSize = sizeof status;
    do {
      EXPECT_EQ(RasGetConnectStatusW(handle, &status), 0u);
    } while (status.rasconnstate == RASCS_ConnectDevice);
    return status;
  }

  // Holds the client script, its two logs, and the marker files "up" and "refuse-down" by which
  // tests and script steer each other.
  std::filesystem::path folder;
};

// Wired is missing from the result because its type, 802-3-ethernet, is no dial type. The saved
// flag starts as TRUE to show that the call itself clears it.
TEST_F(NetworkManagerRas, PhoneBookHoldsTheDialTypesWithTheirUsers)
{
  EXPECT_EQ(EntryNames(), (std::vector<std::wstring>{L"Site:VPN", L"Modem"}));
  RASDIALPARAMSW params = ParamsFor(L"Site:VPN");
  BOOL saved = TRUE;
  ASSERT_EQ(RasGetEntryDialParamsW(nullptr, &params, &saved), 0u);
  EXPECT_STREQ(params.szUserName, L"alice");
  EXPECT_FALSE(saved);
}

// The client's terse output puts a backslash before each ':' and '\\' of a value: a user name
// holding them (a domain login "CORP\\alice") reads back as it is set in the connection.
TEST_F(NetworkManagerRas, UserNamesReadBackWithoutTheClientsEscapes)
{
  WriteScript("  '-t -f NAME,TYPE connection show') printf 'Domain:vpn\\nTeam:vpn\\nPlain:vpn\\n' ;;\n"
              "  '-g vpn.user-name connection show id Domain') printf '%s\\n' 'CORP\\\\alice' ;;\n"
              "  '-g vpn.user-name connection show id Team') printf '%s\\n' 'ops\\:crew\\\\\\:2' ;;\n"
              "  '-g vpn.user-name connection show id Plain') printf '%s\\n' 'Jos\u00e9 R&D; x=1' ;;\n");
  const struct {
    const wchar_t* entry;
    const wchar_t* user;
  } cases[] = {
      {L"Domain", L"CORP\\alice"},
      {L"Team", L"ops:crew\\:2"},
      {L"Plain", L"Jos\u00e9 R&D; x=1"},
  };
  for (const auto& c : cases) {
    RASDIALPARAMSW params = ParamsFor(c.entry);
    BOOL saved = TRUE;
    ASSERT_EQ(RasGetEntryDialParamsW(nullptr, &params, &saved), 0u) << c.entry;
    EXPECT_STREQ(params.szUserName, c.user) << c.entry;
  }
}

TEST_F(NetworkManagerRas, PasswordTravelsOnThePipeOnlyAndHangUpTakesTheConnectionDown)
{
  RASDIALPARAMSW params = ParamsFor(L"Site:VPN");
  std::wcscpy(params.szUserName, L"alice");
  std::wcscpy(params.szPassword, L"s3cr3t-Pw");
  HRASCONN handle = nullptr;
  ASSERT_EQ(RasDialW(nullptr, nullptr, &params, 0, nullptr, &handle), 0u);
  EXPECT_EQ(WaitWhileConnecting(handle).rasconnstate, RASCS_Connected);
  // The script copies its standard input to this log, so this is the exact line the back end
  // piped: setting name, colon, password.
  EXPECT_EQ(Read("stdin.log"), "vpn.secrets.password:s3cr3t-Pw\n");
  // Other processes can see a command line, so the password must not be in it. The next check
  // finds the dial in the same log, which proves that the log was written.
  EXPECT_EQ(Read("args.log").find("s3cr3t"), std::string::npos);
  EXPECT_NE(Read("args.log").find("--wait 90 connection up id Site:VPN passwd-file /dev/stdin"), std::string::npos);

  EXPECT_EQ(RasHangUpW(handle), 0u);
  EXPECT_NE(Read("args.log").find("connection down id Site:VPN"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder / "up"));
}

// A hang-up the client fails leaves the connection up: its handle still tells its state, and
// a second hang-up takes it down.
TEST_F(NetworkManagerRas, AFailedHangUpKeepsTheConnectionToHangUpAgain)
{
  RASDIALPARAMSW params = ParamsFor(L"Site:VPN");
  std::wcscpy(params.szUserName, L"alice");
  std::wcscpy(params.szPassword, L"pw");
  HRASCONN handle = nullptr;
  ASSERT_EQ(RasDialW(nullptr, nullptr, &params, 0, nullptr, &handle), 0u);
  ASSERT_EQ(WaitWhileConnecting(handle).rasconnstate, RASCS_Connected);

  // While this file exists the script's down command exits with 4 and leaves "up" in place.
  std::ofstream(folder / "refuse-down").close();
  EXPECT_EQ(RasHangUpW(handle), static_cast<DWORD>(ERROR_VPN_NOT_ESTABLISHED));
  RASCONNSTATUSW status{};
  status.dwSize = sizeof status;
  ASSERT_EQ(RasGetConnectStatusW(handle, &status), 0u) << "the connection that is still up lost its handle";
  EXPECT_EQ(status.rasconnstate, RASCS_Connected);

  std::filesystem::remove(folder / "refuse-down");
  EXPECT_EQ(RasHangUpW(handle), 0u);
  EXPECT_FALSE(std::filesystem::exists(folder / "up"));
  EXPECT_EQ(RasHangUpW(handle), static_cast<DWORD>(ERROR_INVALID_HANDLE_RAS));
}

TEST_F(NetworkManagerRas, FailedActivationAndUnknownEntriesGiveRasErrors)
{
  RASDIALPARAMSW params = ParamsFor(L"Modem");
  std::wcscpy(params.szUserName, L"u");
  std::wcscpy(params.szPassword, L"p");
  HRASCONN handle = nullptr;
  // The dial succeeds because it only starts the client. The script's exit code 4 shows up later,
  // as a disconnected state with an error.
  ASSERT_EQ(RasDialW(nullptr, nullptr, &params, 0, nullptr, &handle), 0u);
  const RASCONNSTATUSW status = WaitWhileConnecting(handle);
  EXPECT_EQ(status.rasconnstate, RASCS_Disconnected);
  EXPECT_EQ(status.dwError, ERROR_VPN_NOT_ESTABLISHED);

  // The client does list Wired, but it is not in the phone book, so the dial fails at once instead
  // of through a later status.
  params = ParamsFor(L"Wired");
  EXPECT_EQ(RasDialW(nullptr, nullptr, &params, 0, nullptr, &handle), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}
