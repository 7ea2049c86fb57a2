// What the database-query X tests share: the program on X with the report plug-ins beside it
// and the test program's own database server (started once for the program, a private socket
// folder), a site database of the test's own that goes with the test, the dozer's stored machine
// object and the site database's time texts.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "testsupport/PostgresCluster.h"
#include "testsupport/sitedb/SiteDatabase.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

namespace xvfbquery {

// The stored machine object of a dozer named `name` whose receiver sits on the blade's left end.
// Its blade, as the dozer makes it by default, is 3.2 m wide, and its points of interest
// "Implement Left" and "Implement Right" lie 0.5 m below the receiver: facing north, the left end
// under the receiver and the right end 3.2 m east of it.
inline std::string DozerObject(const CString& name)
{
  CXMLMachineFile file;
  EXPECT_TRUE(file.NewDocument());
  XMLMachine header;
  header.Type = L"BullDozer";
  header.Name = name;
  header.CurrentSensorType = L"GPS";
  header.CurrentMountPoint = L"Implement Left";
  header.CurrentPositionInput = L"Generic";
  header.CurrentControlType = L"Kordel";
  header.CurrentSensorInput = L"Kordel";
  EXPECT_TRUE(file.CreateHeader(header));
  XMLPositionSensor receiver;
  receiver.Name = L"Implement Left";
  receiver.Type = L"GPS";
  receiver.MountedOn = L"Implement Left";
  EXPECT_TRUE(file.CreateRecord(receiver));
  return std::string(file.WriteToStringUtf8(false).GetString());
}

// A time (UTC seconds) as the site database keeps it.
inline std::string DatabaseTime(std::time_t at)
{
  std::tm tm{};
  gmtime_r(&at, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// The program on X with the plug-in folder copied beside it and the database server running.
// The site database named by the test (m_db) is dropped when the test ends, whatever still
// holds a connection to it.
class QueryProgramOnX : public xvfbprogram::ProgramOnX {
protected:
  explicit QueryProgramOnX(const char* database) : m_database(database) {}
  void SetUp() override
  {
    ProgramOnX::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(std::filesystem::is_directory(VELMORA_QUERY_PLUGINS)) << VELMORA_QUERY_PLUGINS;
    ASSERT_TRUE(m_folder.AddFolder(VELMORA_QUERY_PLUGINS)) << "the plug-in folder was not copied";
    ASSERT_TRUE(testsupport::PostgresEnvironment::Cluster().Running()) << "no database server";
  }
  void TearDown() override
  {
    if (m_db)
      testsupport::PostgresEnvironment::Cluster().Sql("postgres", std::string("DROP DATABASE IF EXISTS ") +
                                                                      m_database + " WITH (FORCE)");
    ProgramOnX::TearDown();
  }
  // The test's site database, made empty.
  bool MakeDatabase()
  {
    m_db = std::make_unique<testsupport::sitedb::SiteDatabase>(testsupport::PostgresEnvironment::Cluster(),
                                                               m_database);
    return m_db->Ready();
  }

  std::string m_database;
  std::unique_ptr<testsupport::sitedb::SiteDatabase> m_db;
};

} // namespace xvfbquery
