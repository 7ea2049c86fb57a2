// The host's behaviour of a query object without a database: its saved values (never the
// password), the checks before a run and a connection, and the texts of its error codes.
#include "nimqext/QueryObject.h"
#include "nimqext/HostErrors.h"
#include "nimqext/MXML.h"
#include "nimqext/Plugin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace nimq_ext;

// A row of the site's machine list, as the site database would give it.
struct MachineRow : Nimbrel::cMachine {
  // The id and name are inherited, and an initialiser list cannot name a base class's members, so
  // they are assigned in the body.
  MachineRow(std::uint32_t rowId, const wchar_t* rowName)
  {
    id = rowId;
    name = rowName;
  }
};

// The values are picked to expose losses in the text form: an accented letter, the characters XML
// must escape, ids above 2147483647 that a signed 32-bit reader would spoil, and an empty list.
// The Case table below searches the saved text for several of them, so a value changed here may
// have to change there too.
void FillHostValues(QueryObject& q)
{
  q.m_serverAddress = L"/run/site-db";
  q.m_authType = 1;
  q.m_userName = L"surveyor \u00e9";
  q.m_password = L"secret-word";
  q.m_databaseName = L"SiteData";
  q.m_siteId = 4000000000u;
  q.m_siteName = L"North <pit> & ramp";
  q.m_machines = {MachineRow(3, L"Dozer 3"), MachineRow(9, L"Grader 9"), MachineRow(12, L"Roller")};
  // Selecting works on the rows in m_machines, so the list is filled first.
  q.SelectMachines({9, 3});
  q.m_selectedOperatorIds = {1, 2};
  q.m_selectedActivityIds = {0};
  q.m_selectedDelayIds = {};
  q.m_selectedMaterialIds = {4294967295u};
  // Saved in decimal under a name counted from 1: index 0 with 0x4000 becomes 16384 in
  // RequiredFlags1, which the flag word case below looks for.
  q.m_requiredFlags[0] = 0x4000;
  q.m_requiredFlags[1] = 0x80000;
  q.m_excludedFlags[0] = 0x8000;
  q.m_excludedFlags[1] = 0x2;
  q.m_filterByArea = true;
  // Numbers such as 1.5, 2.25 and 20.125 are exact in binary, so the loaded doubles can be
  // compared for equality. The second polygon has no vertices and must still come back as a
  // polygon.
  q.m_areas = {AreaPolygon{{{1.5, 2.25, 3}, {10, 2.25, 3}, {10, 20.125, 0}}}, AreaPolygon{}};
  q.m_startTime = 1700000000;
  q.m_endTime = 1700086400;
}

// Serialise works in both directions: false as its second argument saves into the element, true
// loads from it.
std::string SaveToText(QueryObject& q)
{
  MXMLDocument doc;
  MXMLElement* root = doc.AppendElement("Query");
  EXPECT_TRUE(q.Serialise(root, false));
  struct Out : MXMLStream {
    bool Write(const void* d, std::size_t n) override
    {
      // Appending keeps the text whole however many pieces Save hands over.
      s.append(static_cast<const char*>(d), n);
      return true;
    }
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::string s;
  } out;
  EXPECT_TRUE(doc.Save(out, false));
  return out.s;
}

// False means either that the text did not parse or that Serialise refused what it held.
bool LoadFromText(QueryObject& q, const std::string& text)
{
  MXMLDocument doc;
  if (!doc.LoadFromMemory(text.data(), text.size()))
    return false;
  return q.Serialise(doc.GetRootElement(), true);
}

TEST(QueryObjectSerialise, RoundTripKeepsTheHostValuesButNeverThePassword)
{
  QueryObject saved;
  FillHostValues(saved);
  const std::string text = SaveToText(saved);
  EXPECT_EQ(text.find("secret-word"), std::string::npos) << text;

  QueryObject loaded;
  // Set beforehand so the test can tell a password left alone from one cleared by the load.
  loaded.m_password = L"typed by this user";
  ASSERT_TRUE(LoadFromText(loaded, text)) << text;
  EXPECT_EQ(loaded.m_password, L"typed by this user");
  EXPECT_EQ(loaded.m_serverAddress, saved.m_serverAddress);
  EXPECT_EQ(loaded.m_authType, 1);
  EXPECT_EQ(loaded.m_userName, saved.m_userName);
  EXPECT_EQ(loaded.m_databaseName, L"SiteData");
  EXPECT_EQ(loaded.m_siteId, 4000000000u);
  EXPECT_EQ(loaded.m_siteName, saved.m_siteName);
  EXPECT_EQ(loaded.m_selectedOperatorIds, saved.m_selectedOperatorIds);
  EXPECT_EQ(loaded.m_selectedActivityIds, saved.m_selectedActivityIds);
  EXPECT_TRUE(loaded.m_selectedDelayIds.empty());
  EXPECT_EQ(loaded.m_selectedMaterialIds, saved.m_selectedMaterialIds);
  EXPECT_EQ(loaded.m_requiredFlags[0], 0x4000u);
  EXPECT_EQ(loaded.m_requiredFlags[1], 0x80000u);
  EXPECT_EQ(loaded.m_excludedFlags[0], 0x8000u);
  EXPECT_EQ(loaded.m_excludedFlags[1], 0x2u);
  EXPECT_TRUE(loaded.m_filterByArea);
  ASSERT_EQ(loaded.m_areas.size(), 2u);
  ASSERT_EQ(loaded.m_areas[0].vertices.size(), 3u);
  EXPECT_EQ(loaded.m_areas[0].vertices[2].northing, 20.125);
  EXPECT_EQ(loaded.m_areas[0].vertices[0].easting, 1.5);
  EXPECT_TRUE(loaded.m_areas[1].vertices.empty());
  EXPECT_EQ(loaded.m_startTime, 1700000000);
  EXPECT_EQ(loaded.m_endTime, 1700086400);
  // No site list yet: the machines are chosen once it is read.
  EXPECT_TRUE(loaded.m_selectedMachines.empty());

  // With the site's list present, loading also chooses the machines. The result follows the order
  // of this list and not that of the saved ids: from 9, 12, 3 the saved pair gives 9 and then 3,
  // with the names in step, and 12 is passed over.
  QueryObject withList;
  withList.m_machines = {MachineRow(9, L"Grader 9"), MachineRow(12, L"Roller"), MachineRow(3, L"Dozer 3")};
  ASSERT_TRUE(LoadFromText(withList, text));
  ASSERT_EQ(withList.m_selectedMachines.size(), 2u);
  EXPECT_EQ(withList.m_selectedMachines[0].GetId(), 9u);
  EXPECT_EQ(withList.m_selectedMachines[1].GetId(), 3u);
  EXPECT_EQ(withList.m_machineNames, (std::vector<std::wstring>{L"Grader 9", L"Dozer 3"}));
}

// Loading is all or nothing: one bad or missing value refuses the whole text and leaves the object
// as it was.
TEST(QueryObjectSerialise, AFileMissingOrMangledValueLoadsNothing)
{
  QueryObject saved;
  FillHostValues(saved);
  const std::string good = SaveToText(saved);
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  };
  // Each case swaps one piece of a good text. The closing "<" in many of the patterns ties the
  // match to the end of the value, so "1.5 2.25 3<" cannot match a longer number.
  const Case cases[] = {
      {"no host element", "QueryHostValues", "OtherValues"},
      {"no server", "<Server>", "<Serv>"},
      {"auth type out of range", "<AuthType>1<", "<AuthType>7<"},
      {"site id not a number", "<SiteId>4000000000<", "<SiteId>40x<"},
      {"site id beyond 32 bits", "<SiteId>4000000000<", "<SiteId>5000000000<"},
      {"no start time", "<StartTime>", "<Start>"},
      {"negative end time", "<EndTime>1700086400<", "<EndTime>-5<"},
      {"operator id unreadable", "<Id>2</Id>", "<Id>two</Id>"},
      {"machine without id", "<Machine id=\"9\">", "<Machine>"},
      {"vertex not three numbers", "1.5 2.25 3<", "1.5 2.25<"},
      {"vertex not finite", "1.5 2.25 3<", "nan 2.25 3<"},
      // Two numbers whose first is longer than any fixed buffer: it must not be read as two.
      {"vertex of two numbers, one long", "1.5 2.25 3<",
       "1.5000000000000000000000000000000000000000000000000000000000000000000000 2.25<"},
      {"flag word unreadable", "<RequiredFlags1>16384<", "<RequiredFlags1>0x4000<"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const std::size_t at = text.find(c.from);
    // Fails when the saved form no longer holds the pattern; replacing at npos would throw instead
    // of naming the case.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, std::strlen(c.from), c.to);
    QueryObject q;
    // The good text would overwrite both values, "kept" with /run/site-db and 11 with 1700000000.
    // Finding them unchanged rules out a loader that assigns fields while it is still reading.
    q.m_serverAddress = L"kept";
    q.m_startTime = 11;
    EXPECT_FALSE(LoadFromText(q, text)) << c.what;
    EXPECT_EQ(q.m_serverAddress, L"kept") << c.what;
    EXPECT_EQ(q.m_startTime, 11) << c.what;
  }
  QueryObject q;
  // A null element is refused in both directions.
  EXPECT_FALSE(q.Serialise(nullptr, true));
  EXPECT_FALSE(q.Serialise(nullptr, false));
}

TEST(QueryObjectSerialise, AVertexOfLongNumbersLoadsItsThreeValues)
{
  QueryObject saved;
  FillHostValues(saved);
  std::string text = SaveToText(saved);
  const std::string from = "1.5 2.25 3<";
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos);
  // Written by hand or by another program: the same numbers with trailing zeros.
  const std::string zeros(70, '0');
  // Each number grows past 70 characters and a tab replaces one of the spaces, yet the vertex must
  // still read as 1.5, 2.25 and 3. This is the counterpart of the long two-number case above,
  // which must be refused.
  text.replace(at, from.size(), "1.5" + zeros + " 2.25" + zeros + "\t3." + zeros + "<");
  QueryObject q;
  ASSERT_TRUE(LoadFromText(q, text)) << text;
  ASSERT_EQ(q.m_areas.size(), 2u);
  ASSERT_EQ(q.m_areas[0].vertices.size(), 3u);
  EXPECT_EQ(q.m_areas[0].vertices[0].easting, 1.5);
  EXPECT_EQ(q.m_areas[0].vertices[0].northing, 2.25);
  EXPECT_EQ(q.m_areas[0].vertices[0].elevation, 3.0);
}

// All calls share one object and each failure leaves its code in m_errorCode, so a code has to be
// read before the next call replaces it.
TEST(QueryObjectChecks, ExecuteAndConnectionStepsFailWithTheirCodes)
{
  QueryObject q;
  EXPECT_FALSE(q.Execute());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrNotConnected);
  EXPECT_FALSE(q.Configure());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrNotConnected);
  // The database and site steps need the earlier connection steps first; on a fresh object both
  // report the order and not a failed connection.
  EXPECT_FALSE(q.ConnectToDatabase());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrConnectOrder);
  EXPECT_FALSE(q.ConnectToSite());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrConnectOrder);
  // An unknown authentication type gets its own code, so this check needs no server.
  q.m_authType = 5;
  EXPECT_FALSE(q.ConnectToServer());
  EXPECT_EQ(q.m_errorCode.load(), kHostErrAuthType);
  // Disconnecting with nothing connected counts as success.
  EXPECT_TRUE(q.Disconnect());
  EXPECT_EQ(q.m_connectionState, kNotConnected);
  EXPECT_FALSE(q.Abort()) << "no run to end";
  EXPECT_FALSE(q.IsRunning());
  // With no run going there is nothing to wait for, so even a zero wait reports true.
  EXPECT_TRUE(q.WaitForRun(std::chrono::milliseconds(0)));
}

TEST(QueryObjectChecks, EveryHostCodeHasItsOwnText)
{
  QueryObject q;
  // The list is kept by hand: a new host code is covered only once it is added here.
  const unsigned codes[] = {kHostErrRunGoing,  kHostErrNotConnected, kHostErrSelection, kHostErrServer,
                            kHostErrDatabase,  kHostErrSite,         kHostErrCatalogue, kHostErrConnectOrder,
                            kHostErrBusy,      kHostErrThread,       kHostErrCom,       kHostErrQuery,
                            kHostErrRunFailed, kHostErrAuthType};
  std::set<std::wstring> texts;
  for (unsigned code : codes) {
    const CString text = q.TranslateErrorCode(code);
    EXPECT_FALSE(text.IsEmpty()) << code;
    texts.insert(std::wstring(text.GetString()));
  }
  // A set drops duplicates, so two codes sharing a text would leave 13 entries for the 14 codes.
  EXPECT_EQ(texts.size(), std::size(codes));
  // For a code without a text of its own, the number itself must appear in the message.
  const CString unknown = q.TranslateErrorCode(77);
  EXPECT_NE(std::wstring(unknown.GetString()).find(L"77"), std::wstring::npos);
}

// The host's query base accepts every state and leaves the reason empty.
struct BareQuery : Query {
  BareQuery() : Query(GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}) {}
  CString GetName() override { return L"bare"; }
  CString GetDescription() override { return L""; }
  int GetVersion() override { return 1; }
  void ReleaseObjects() override {}
  // With no object to offer, the test below shows that the base class's checks do without one.
  QueryObject* GetQueryObject() override { return nullptr; }
  std::vector<CWizardPage*>& GetWizardPages() override { return pages; }
  std::vector<CWizardPage*> pages;
};

TEST(QueryBase, KeepsItsGuidAndAcceptsEveryState)
{
  BareQuery query;
  EXPECT_TRUE(query.GetQueryGuid() == (GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}}));
  // Filled beforehand so that an empty reason afterwards proves the call cleared it.
  CString reason = L"left over";
  EXPECT_TRUE(query.ValidateExecuteConditions(reason));
  EXPECT_TRUE(reason.IsEmpty());
  // Nothing is returned to check; the call only has to come back for a query with no object and no
  // pages.
  query.OnActive();
}

} // namespace
