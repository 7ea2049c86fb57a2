// A site database for the page tests that run a query: one site with one machine, its stored
// machine object, and its logged positions on 2024-05-01 08:00 UTC plus the given milliseconds.
#pragma once

#include "testsupport/PostgresCluster.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace pagestest {

struct RunSite {
  int site;
  std::string siteName;
  int machine;
  std::string machineName;
  int client;
};

// The database on the test program's server; null (the test failed) when it could not be made.
inline std::unique_ptr<testsupport::sitedb::SiteDatabase> MakeRunSite(const RunSite& s,
                                                                      std::initializer_list<int> milliseconds)
{
  testsupport::PostgresCluster& cluster = testsupport::PostgresEnvironment::Cluster();
  EXPECT_TRUE(cluster.Running());
  auto db = std::make_unique<testsupport::sitedb::SiteDatabase>(cluster);
  bool ok = db->Ready() && testsupport::sitedb::DefinePositionHistory(*db) && db->AddVersion(28, "v28") &&
            db->AddSite(s.site, s.siteName) && db->AddMachine(s.site, s.machine, s.machineName, "Machine") &&
            db->AddMachineObjectFromFile(s.site, s.machine, s.client, "2024-01-01 00:00:00",
                                         std::filesystem::path(VELMORA_TEST_DATA) / "PlainMachine.xml");
  for (int ms : milliseconds) {
    testsupport::sitedb::PositionRow row;
    row.machineId = s.machine;
    row.clientId = s.client;
    row.milliseconds = ms;
    ok = ok && testsupport::sitedb::AddPosition(*db, row);
  }
  EXPECT_TRUE(ok) << "the run's site database";
  return ok ? std::move(db) : nullptr;
}

} // namespace pagestest
