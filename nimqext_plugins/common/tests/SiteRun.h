// The site of a report's run test, on the test program's one database server (whose environment
// SiteCluster.h registers): the database with its dozer, a query object pointed at it and
// connected, and the report's module loaded by the host's controller from a folder of the test's
// own. Each helper asserts its steps; a fixture calls it under ASSERT_NO_FATAL_FAILURE.
#pragma once

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/tests/SiteCluster.h"
#include "nimqext_plugins/common/TextConversion.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace plugintest {

// The site every run test logs its machines on.
inline constexpr int kTestSite = 3;

// A new site database on the server: the position history's tables, version 28, site 3 named
// `siteName` and its machine 12, "Dozer 12".
inline void MakeSiteWithDozer(std::unique_ptr<testsupport::sitedb::SiteDatabase>& db,
                              const char* siteName = "North")
{
  ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running());
  db = std::make_unique<testsupport::sitedb::SiteDatabase>(testsupport::PostgresEnvironment::Cluster());
  ASSERT_TRUE(db->Ready());
  ASSERT_TRUE(testsupport::sitedb::DefinePositionHistory(*db));
  ASSERT_TRUE(db->AddVersion(28, "v28"));
  ASSERT_TRUE(db->AddSite(kTestSite, siteName));
  ASSERT_TRUE(db->AddMachine(kTestSite, 12, "Dozer 12", "Dozer"));
}

// The server's socket folder, the database and site 3 as the object's connection.
inline void PointAtTestSite(nimq_ext::QueryObject& object, const testsupport::sitedb::SiteDatabase& db)
{
  const std::string socket = testsupport::PostgresEnvironment::Cluster().Folder().string();
  object.m_serverAddress = std::wstring(socket.begin(), socket.end());
  object.m_databaseName = NIMQ_PLUGIN_NS::Utf8ToWide(db.Name().c_str()).GetString();
  object.m_siteId = kTestSite;
}

// Connected to the server, the database and the site, and the site's catalogues read.
inline void ConnectAndConfigure(nimq_ext::QueryObject& object)
{
  ASSERT_TRUE(object.ConnectToServer()) << object.m_errorCode.load();
  ASSERT_TRUE(object.ConnectToDatabase()) << object.m_errorCode.load();
  ASSERT_TRUE(object.ConnectToSite()) << object.m_errorCode.load();
  ASSERT_TRUE(object.Configure()) << object.m_errorCode.load();
}

// The module copied as `fileName` into `plugins` (made here: the host loads nothing that
// resolves outside its folder), the host's controller started on that folder with the
// configuration file `config`, and the query of `guid` it found in `query`.
inline void LoadModuleIntoHost(const std::filesystem::path& module, const std::filesystem::path& plugins,
                               const wchar_t* fileName, const std::filesystem::path& config, const GUID& guid,
                               nimq_ext::Query*& query)
{
  ASSERT_TRUE(std::filesystem::create_directory(plugins));
  std::error_code error;
  ASSERT_TRUE(std::filesystem::copy_file(module, plugins / fileName, error)) << error.message();
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  ASSERT_TRUE(controller.Init(plugins.wstring(), config.wstring()));
  query = controller.FindQuery(guid);
  ASSERT_NE(query, nullptr);
}

} // namespace plugintest
