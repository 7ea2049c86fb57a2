// The catalogue queries against a site database of the test's own: what each call passes (read
// back from the database's call log), which procedure variant the schema version picks, which
// rows are listed or left out, and what a failure keeps.
#include "nimbrel/tests/SiteDbTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace nimbreltest {
namespace {

using namespace Nimbrel;
using testsupport::sitedb::Call;
using testsupport::sitedb::Catalogue;

using CatalogueTest = SiteDbTest;

// Reduces rows of any type with GetId and GetName to id and name pairs, so that one comparison
// covers a list's length, its order and its contents. The names are copied, so the pairs outlive
// the rows.
template <class Row> std::vector<std::pair<std::uint32_t, std::wstring>> Listed(const std::vector<Row>& rows)
{
  std::vector<std::pair<std::uint32_t, std::wstring>> out;
  for (const Row& r : rows)
    out.emplace_back(r.GetId(), r.GetName());
  return out;
}

// The ids go in as 7, 3, 0 and must come back so: sorting by id or by name would fail here. Id 0
// and an empty name are ordinary values for a site, whereas a machine with an empty name is left
// out.
TEST_F(CatalogueTest, SitesAreListedInTheirOrderWithTheirNamesAsStored)
{
  ASSERT_TRUE(db->AddSite(7, "North pit"));
  // The literal is split after \xBC because a hex escape takes in every hex digit that follows it:
  // joined to "dhang", the d would become part of the escape.
  ASSERT_TRUE(db->AddSite(3, "S\xC3\xBC"
                             "dhang \xE5\xB7\xA5\xE5\x9C\xB0 \xF0\x9F\x9A\x9C"));
  ASSERT_TRUE(db->AddSite(0, ""));
  OpenSiteDatabase();
  // The list starts with an entry to show that GetSites appends to what it is given rather than
  // replacing it.
  std::vector<cSite> sites(1, cSite(99, L"kept"));
  ASSERT_EQ(server.GetSites(sites), 0);
  const std::vector<std::pair<std::uint32_t, std::wstring>> expected = {
      {99, L"kept"},
      {7, L"North pit"},
      {3, FromUtf8("S\xC3\xBC"
                   "dhang \xE5\xB7\xA5\xE5\x9C\xB0 \xF0\x9F\x9A\x9C")},
      {0, L""}};
  EXPECT_EQ(Listed(sites), expected);
  EXPECT_EQ(db->Calls(), (std::vector<Call>{{"uspSiteSelectAll", ""}}));
  EXPECT_TRUE(traces.empty());
}

// The rows before the bad one stay in the list and the ones after it are not reached: of One,
// NULL, Three only One is listed, and the result is 1.
TEST_F(CatalogueTest, ANullSiteNameEndsTheListWithTheEarlierSitesKept)
{
  ASSERT_TRUE(db->AddSite(1, "One"));
  ASSERT_TRUE(db->AddSite(2, std::nullopt));
  ASSERT_TRUE(db->AddSite(3, "Three"));
  OpenSiteDatabase();
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 1);
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_STREQ(sites[0].GetName(), L"One");
  EXPECT_EQ(Traced(L"cTarvelloServerImpl::GetSites"), 1);
  // The connection goes on serving.
  sites.clear();
  ASSERT_TRUE(db->Sql("UPDATE slo.\"Site\" SET \"Name\" = 'Two' WHERE \"Site_Id\" = 2;"));
  EXPECT_EQ(server.GetSites(sites), 0);
  // The list was cleared first because GetSites appends; the One kept from the failed call would
  // otherwise make four. Only the count is compared, so the place of the updated row in the result
  // does not matter.
  EXPECT_EQ(sites.size(), 3u);
}

TEST_F(CatalogueTest, AnEmptyResultLooksUpNoColumn)
{
  // The procedure answers columns the query does not know: harmless while there is no row.
  ASSERT_TRUE(db->Define(testsupport::sitedb::ProcedureSql("uspSiteSelectAll", {}, "\"Other\" integer",
                                                           "SELECT \"Site_Id\" FROM slo.\"Site\"")));
  OpenSiteDatabase();
  std::vector<cSite> sites;
  EXPECT_EQ(server.GetSites(sites), 0);
  EXPECT_TRUE(sites.empty());
  EXPECT_TRUE(traces.empty());
  // The same procedure on the same connection now has one row to read, and only that turns the
  // result from 0 to 1.
  ASSERT_TRUE(db->AddSite(1, "One"));
  EXPECT_EQ(server.GetSites(sites), 1) << "with a row the missing column is an error";
  EXPECT_TRUE(sites.empty());
  EXPECT_EQ(Traced(L"cTarvelloServerImpl::GetSites"), 1);
}

// The change comes at version 6: no version and 5 call the older procedure, 6 and 7 the newer one.
// Read as unsigned, -1 is far above 6 and so counts as new.
TEST_F(CatalogueTest, TheSchemaVersionPicksTheMachineProcedure)
{
  const struct {
    std::optional<int> version; // none: the version table is empty
    const char* procedure;
  } cases[] = {
      {std::nullopt, "uspMachineSelectPeriod"}, {5, "uspMachineSelectPeriod"},
      {6, "uspMachineSelectPeriod2"},           {7, "uspMachineSelectPeriod2"},
      {-1, "uspMachineSelectPeriod2"}, // compared unsigned
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version ? *c.version : 0);
    // A database for each case keeps the version table at one row or none, and the call log at
    // this case's single call.
    testsupport::sitedb::SiteDatabase variant(Cluster());
    ASSERT_TRUE(variant.Ready());
    if (c.version) {
      ASSERT_TRUE(variant.AddVersion(*c.version, "v"));
    }
    // The machine belongs to site 0 because no site is selected on this server object, and the
    // call then passes 0.
    ASSERT_TRUE(variant.AddMachine(0, 4, "Dozer 4", "Dozer"));
    cTarvelloServer s;
    Open(s, variant);
    std::vector<cMachine> machines;
    EXPECT_EQ(s.GetMachines(machines, 0, 0), 0);
    EXPECT_EQ(variant.Calls(), (std::vector<Call>{{c.procedure, "0|NULL|NULL"}}));
    ASSERT_EQ(machines.size(), 1u);
    EXPECT_STREQ(machines[0].GetType(), L"Dozer");
  }
}

TEST_F(CatalogueTest, MachinesPassTheSiteAndThePeriodAsUtcDates)
{
  ASSERT_TRUE(db->AddVersion(6, "six"));
  OpenSiteDatabase();
  // The site goes over as a signed 16-bit number made of the low 16 bits: 65537 is 0x10001 and
  // gives 1, while 0x18000 leaves 0x8000, which is -32768. A time of 0 means no limit on that side
  // and is sent as NULL; other times are seconds since 1970, so 1714608000 is midnight UTC on 2
  // May 2024.
  const struct {
    std::uint32_t site;
    std::int64_t start, end;
    const char* arguments;
  } cases[] = {
      {0, 0, 0, "0|NULL|NULL"},
      {65537, 1714550400, 0, "1|2024-05-01 08:00:00|NULL"},
      {3, 0, 1714608000, "3|NULL|2024-05-02 00:00:00"},
      {0x18000, 1714550400, 1714608000, "-32768|2024-05-01 08:00:00|2024-05-02 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The log is emptied each round, as the comparison below expects exactly one call in it.
    ASSERT_TRUE(db->ClearCalls());
    server.SelectSite(c.site);
    std::vector<cMachine> machines;
    EXPECT_EQ(server.GetMachines(machines, c.start, c.end), 0);
    EXPECT_EQ(db->Calls(), (std::vector<Call>{{"uspMachineSelectPeriod2", c.arguments}}));
  }
}

// An empty string and a NULL are treated differently: a row with an empty name or type is passed
// over and the call still succeeds, while a NULL type fails the call at that row.
TEST_F(CatalogueTest, MachinesWithoutANameOrTypeAreLeftOutAndANullTypeEndsTheList)
{
  ASSERT_TRUE(db->AddMachine(2, 1, "Grader 1", "Grader"));
  ASSERT_TRUE(db->AddMachine(2, 2, "No type", ""));
  ASSERT_TRUE(db->AddMachine(2, 3, "", "Dozer"));
  ASSERT_TRUE(db->AddMachine(2, 4, "B\xC3\xA4gger", "Excavator"));
  ASSERT_TRUE(db->AddMachine(9, 5, "Other site", "Dozer"));
  OpenSiteDatabase();
  server.SelectSite(2);
  std::vector<cMachine> machines;
  ASSERT_EQ(server.GetMachines(machines, 0, 0), 0);
  ASSERT_EQ(machines.size(), 2u);
  EXPECT_EQ(machines[0].GetId(), 1u);
  EXPECT_STREQ(machines[0].GetName(), L"Grader 1");
  EXPECT_STREQ(machines[0].GetType(), L"Grader");
  EXPECT_EQ(machines[1].GetId(), 4u);
  EXPECT_EQ(std::wstring(machines[1].GetName()), FromUtf8("B\xC3\xA4gger"));

  ASSERT_TRUE(db->AddMachine(2, 6, "Null type", std::nullopt));
  ASSERT_TRUE(db->AddMachine(2, 7, "After", "Roller"));
  machines.clear();
  // Machine 6 stops the reading, so machine 7 is not listed although it is complete; machines 1
  // and 4 are read again before it.
  EXPECT_EQ(server.GetMachines(machines, 0, 0), 1);
  EXPECT_EQ(machines.size(), 2u) << "the machines before the NULL stay";
  EXPECT_EQ(Traced(L"cTarvelloServerImpl::GetMachines"), 1);
}

TEST_F(CatalogueTest, AnInvalidPeriodEndFailsTheCallRatherThanAskingForAnyDate)
{
  OpenSiteDatabase();
  std::vector<cMachine> machines;
  // Past the last date a date can hold: no parameter can carry it.
  EXPECT_EQ(server.GetMachines(machines, 0, 253402300800), 1);
  EXPECT_EQ(Traced(L"cTarvelloServerImpl::GetMachines"), 1);
  // The call fails before any procedure is run. Had the end been sent as NULL instead, it would
  // have meant a period without an end.
  EXPECT_TRUE(db->Calls().empty());
}

// One entry for each catalogue lets the tests below run the same checks on all of them. The row
// types differ, so the method is reached through a plain function pointer that yields ids and
// names.
struct CatalogueCase {
  Catalogue kind;
  const char* procedure;
  const wchar_t* trace;
  // Runs the method of the kind; the ids and names it listed.
  long (*run)(cTarvelloServer&, std::vector<std::pair<std::uint32_t, std::wstring>>&);
};

// Method is a template argument, so each instance is a function of the one signature that
// CatalogueCase::run takes.
template <class Row, long (cTarvelloServer::*Method)(std::vector<Row>&, std::int64_t, std::int64_t)>
long RunCatalogue(cTarvelloServer& server, std::vector<std::pair<std::uint32_t, std::wstring>>& listed)
{
  std::vector<Row> rows;
  // 123 and 456 are there to be recognised: the call log must not show them.
  const long result = (server.*Method)(rows, 123, 456);
  // The rows are handed over on failure too, so a test can see what was kept. Assigning replaces
  // the earlier list, so callers need not clear it between runs.
  listed = Listed(rows);
  return result;
}

const CatalogueCase kCatalogues[] = {
    {Catalogue::Material, "uspMaterialSelectSinceVersion", L"cTarvelloServerImpl::GetMaterials",
     &RunCatalogue<cMaterial, &cTarvelloServer::GetMaterials>},
    {Catalogue::Operator, "uspOperatorSelectSinceVersion", L"cTarvelloServerImpl::GetOperators",
     &RunCatalogue<cOperator, &cTarvelloServer::GetOperators>},
    {Catalogue::Delay, "uspDelaySelectSinceVersion", L"cTarvelloServerImpl::GetDelays",
     &RunCatalogue<cDelay, &cTarvelloServer::GetDelays>},
    {Catalogue::Activity, "uspActivitySelectSinceVersion", L"cTarvelloServerImpl::GetActivities",
     &RunCatalogue<cActivity, &cTarvelloServer::GetActivities>},
};

using Listing = std::vector<std::pair<std::uint32_t, std::wstring>>;

// The call logs "5|0": 65541 is 0x10005, whose low 16 bits are 5, and the second value is the
// version to start after.
TEST_F(CatalogueTest, EachCatalogueBeginsWithUnspecifiedAndAsksForEveryRow)
{
  for (const CatalogueCase& c : kCatalogues) {
    SCOPED_TRACE(c.procedure);
    testsupport::sitedb::SiteDatabase site(Cluster());
    ASSERT_TRUE(site.Ready());
    cTarvelloServer s;
    Open(s, site);
    s.SelectSite(65541);
    Listing listed;
    ASSERT_EQ(c.run(s, listed), 0);
    EXPECT_EQ(listed, (Listing{{0, L"Unspecified"}})) << "an empty table";
    EXPECT_EQ(site.Calls(), (std::vector<Call>{{c.procedure, "5|0"}}))
        << "the method's two values are not sent";

    // A stored row with id 0 is listed beside the built-in Unspecified, which has id 0 as well;
    // neither replaces the other. The order is that of insertion, 0, 9, 4, without the row of
    // version 0 and the one of site 6.
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 5, 0, "Zero"));
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 5, 9, "Kies \xC3\xB6l"));
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 5, 2, "Two", 0)); // version 0 is not "since 0"
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 6, 8, "Other site"));
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 5, 4, "Four"));
    ASSERT_EQ(c.run(s, listed), 0);
    EXPECT_EQ(listed,
              (Listing{{0, L"Unspecified"}, {0, L"Zero"}, {9, FromUtf8("Kies \xC3\xB6l")}, {4, L"Four"}}));
  }
}

// Four failures follow on one server object: not connected, a NULL name, a missing procedure and a
// closed connection. Unspecified is listed in each, so it does not depend on the database; One is
// added only where a row was read before the failure.
TEST_F(CatalogueTest, ACatalogueFailureKeepsUnspecifiedAndTheRowsBefore)
{
  for (const CatalogueCase& c : kCatalogues) {
    SCOPED_TRACE(c.procedure);
    testsupport::sitedb::SiteDatabase site(Cluster());
    ASSERT_TRUE(site.Ready());
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 0, 1, "One"));
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 0, 2, std::nullopt));
    ASSERT_TRUE(site.AddCatalogueRow(c.kind, 0, 3, "Three"));
    cTarvelloServer s;
    Listing listed;
    EXPECT_EQ(c.run(s, listed), 1) << "never connected";
    EXPECT_EQ(listed, (Listing{{0, L"Unspecified"}}));
    Open(s, site);
    EXPECT_EQ(c.run(s, listed), 1) << "a NULL name";
    EXPECT_EQ(listed, (Listing{{0, L"Unspecified"}, {1, L"One"}}));
    EXPECT_EQ(Traced(c.trace), 1);
    ASSERT_TRUE(site.Drop(c.procedure));
    EXPECT_EQ(c.run(s, listed), 1) << "no procedure";
    EXPECT_EQ(listed, (Listing{{0, L"Unspecified"}}));
    EXPECT_EQ(Traced(c.trace), 2);
    s.CloseServer();
    EXPECT_EQ(c.run(s, listed), 1) << "closed";
    EXPECT_EQ(listed, (Listing{{0, L"Unspecified"}}));
    EXPECT_EQ(Traced(c.trace), 2) << "a closed connection is no error";
  }
}

TEST_F(CatalogueTest, EveryQueryFailsAtOnceWithoutAnOpenConnection)
{
  cTarvelloServer s;
  // The first pass uses an object that was never opened, the second one that was opened and closed
  // again; both must refuse in the same way.
  for (int closedOnce = 0; closedOnce < 2; ++closedOnce) {
    std::vector<std::wstring> names;
    std::vector<cSite> sites;
    std::vector<cMachine> machines;
    EXPECT_EQ(s.GetDatabases(names), 1);
    EXPECT_EQ(s.GetSites(sites), 1);
    EXPECT_EQ(s.GetMachines(machines, 0, 0), 1);
    EXPECT_TRUE(names.empty() && sites.empty() && machines.empty());
    ASSERT_EQ(s.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
    s.CloseServer();
    traces.clear(); // the providers that are not here
  }
  EXPECT_TRUE(traces.empty());
}

TEST_F(CatalogueTest, DatabasesOfThisServerAreTheConnectableNonTemplateOnesByName)
{
  const std::string closed = db->Name() + "_closed";
  const std::string upper = "A_" + db->Name();
  ASSERT_TRUE(Cluster().CreateDatabase(closed));
  ASSERT_TRUE(Cluster().CreateDatabase(upper));
  ASSERT_TRUE(Cluster().Sql("postgres", "ALTER DATABASE \"" + closed + "\" WITH ALLOW_CONNECTIONS false;"));
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthIntegrated, L"", L""), 0);
  // Traces left by opening the server are dropped, so the check at the end speaks of GetDatabases
  // alone.
  traces.clear();
  std::vector<std::wstring> names = {L"kept"};
  ASSERT_EQ(server.GetDatabases(names), 0);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names[0], L"kept");
  // The entry that was there before is taken out, as only the names the call added are in order.
  // The comparison goes by character value, which puts capitals before small letters.
  names.erase(names.begin());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  auto listed = [&](const std::string& n) {
    return std::find(names.begin(), names.end(), Wide(n)) != names.end();
  };
  EXPECT_TRUE(listed(db->Name()));
  EXPECT_TRUE(listed(upper));
  // The postgres database accepts connections and is no template, yet it is left out as well.
  for (const char* left : {"postgres", "template0", "template1"})
    EXPECT_FALSE(listed(left)) << left;
  EXPECT_FALSE(listed(closed));
  EXPECT_TRUE(traces.empty());
}

TEST_F(CatalogueTest, ADatabaseListTheServerRefusesIsTracedAndFails)
{
  const std::string role = "lister_" + db->Name();
  // An ordinary login role is needed: a PostgreSQL superuser passes every permission check, and
  // the REVOKE below would not stop it.
  ASSERT_TRUE(Cluster().Sql("postgres", "CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'list;pw';"));
  ASSERT_EQ(server.OpenServer(Folder().c_str(), TV_AuthSqlLogin, Wide(role).c_str(), L"list;pw"), 0);
  // The catalogue of databases is closed to everyone for the call, and opened again after it.
  struct Reopen {
    ~Reopen() { EXPECT_TRUE(Cluster().Sql("postgres", "GRANT SELECT ON pg_database TO PUBLIC;")); }
  } reopen;
  // The object that grants the right again already exists here, so its destructor restores it even
  // when an ASSERT leaves the test early. Without it the REVOKE would outlast this test.
  ASSERT_TRUE(Cluster().Sql("postgres", "REVOKE SELECT ON pg_database FROM PUBLIC;"));
  traces.clear();
  std::vector<std::wstring> names;
  EXPECT_EQ(server.GetDatabases(names), 1);
  EXPECT_TRUE(names.empty());
  // This must be an ASSERT, since the next line reads the first trace and there might be none.
  ASSERT_EQ(Traced(L"cTarvelloServerImpl::GetDatabase"), 1);
  EXPECT_EQ(traces[0].description.find(L"list;pw"), std::wstring::npos) << Narrow(traces[0].description);
}

// The query text is chosen from the server's product name alone, so no database is needed. The SQL
// Server text is compared whole, with user_access 0 for multi-user and state 0 for online; for
// PostgreSQL the source table is enough, as the tests above run that query.
TEST(DatabaseList, ASqlServerIsAskedItsOwnCatalogue)
{
  EXPECT_EQ(cTarvelloServerImpl::DatabaseListQuery(L"Microsoft SQL Server"),
            L"SELECT sdb.* FROM sys.databases sdb WHERE sdb.[name] NOT IN (N'master', N'model', N'msdb', "
            L"N'tempdb') "
            L"AND sdb.user_access = 0 and sdb.[state] = 0 ORDER BY sdb.[name]");
  EXPECT_NE(cTarvelloServerImpl::DatabaseListQuery(L"PostgreSQL").find(L"FROM pg_database"),
            std::wstring::npos);
}

} // namespace
} // namespace nimbreltest
