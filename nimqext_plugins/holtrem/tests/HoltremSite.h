// The site database of the generic export's runs, on the test program's own database server: two
// machines with machine objects whose primary point sits 2 m north of and 1 m below the logged
// position, catalogues with non-ASCII names (and a comma), and five logged positions whose flag
// words, angles and catalogue ids are chosen per record. tests/data/HoltremRun.* hold what an
// export of the fields of RunFields() with headings and UTC times gives.
#pragma once

#include "HoltremTestSupport.h"
#include "nimbrel/TarvelloQuery.h"
#include "nimbrel/TarvelloQueryImpl.h"
#include "nimbrel/tests/OffsetMachine.h"
#include "nimqext/tests/SiteCluster.h"
#include "testsupport/sitedb/PositionHistory.h"
#include "testsupport/sitedb/SiteDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace holtremtest {

constexpr std::int64_t kMay1 = 1714550400; // 2024-05-01 08:00:00 UTC
// A bound for a wait on the run, which ends as soon as the run does; only a broken run meets it.
constexpr std::chrono::milliseconds kRunBound{60000};

// The fields of the golden files, in their order (not the list's).
inline std::vector<int> RunFields()
{
  using namespace gen_exp;
  // clang-format off
  return {kFieldMachineName, kFieldMachineType, kFieldDate, kFieldTime, kFieldTimeDelta,
          kFieldOperatorName, kFieldActivityName, kFieldMaterialName, kFieldDelayName, kFieldHeading,
          kFieldRoll, kFieldRawSensorX, kFieldRawSensorY, kFieldRawSensorZ,
          kFieldPrimaryPoiX, kFieldPrimaryPoiY, kFieldPrimaryPoiZ, kFieldAngle1,
          24 /* automatic control */, 29 /* reversing */, 31 /* RTK fixed */};
  // clang-format on
}

// The machine object of both machines: the blade's left end and its centre, the primary point.
inline CVirtualMachine* BladeMachine()
{
  return nimbreltest::NewOffsetMachine(
      {{{L"Blade", L"Implement Left"}, -1.5, 0.0, 0.0}, {{L"Blade", L"Centre"}, 0.0, 2.0, -1.0}}, L"Centre");
}

class HoltremSite {
public:
  // Fills the database; Ready() tells whether every row went in.
  HoltremSite()
  {
    using namespace testsupport::sitedb;
    db = std::make_unique<SiteDatabase>(testsupport::PostgresEnvironment::Cluster());
    m_ready = db->Ready() && DefinePositionHistory(*db) && db->AddVersion(28, "v28") &&
              db->AddSite(3, "Nord") && db->AddMachine(3, 12, "Dozer \xC3\x85", "Dozer") &&
              db->AddMachine(3, 14, "Grader \xC3\x98", "Grader") &&
              db->AddCatalogueRow(Catalogue::Operator, 3, 1, "J\xC3\xBCrgen") &&
              db->AddCatalogueRow(Catalogue::Operator, 3, 2, "Zo\xC3\xAB") &&
              db->AddCatalogueRow(Catalogue::Activity, 3, 5, "Planieren") &&
              db->AddCatalogueRow(Catalogue::Material, 3, 9, "Kies \xE2\x80\x93 grob") &&
              db->AddCatalogueRow(Catalogue::Delay, 3, 4, "Pause, kurz");
    struct Sample {
      int machine, client;
      const char* time;
      int ms;
      int vesk, log;
      double x, y, z, heading, rollGrade, angle1Grade;
      int op, activity, material, delay;
    };
    const double pi = std::numbers::pi;
    const Sample samples[] = {
        {12, 7, "2024-05-01 08:00:00", 0, 0x400, 0x80001, 1000.25, 2000.5, 100.125, pi / 2, 0.05, 0.01, 1, 5,
         9, 0},
        // An operator the site does not list; a delay with a comma in its name.
        {12, 7, "2024-05-01 08:00:01", 250, 0, 0x1, 1001.25, 2000.5, 100.25, pi, -0.02, 0, 99, 0, 9, 4},
        // Reversing in automatic; a delay the site does not list.
        {12, 7, "2024-05-01 08:00:03", 0, 0x8400, 0x80001, 1002.25, 2000.5, 100.375, 0, 0, -0.01, 0, 5, 0,
         77},
        {14, 8, "2024-05-01 08:00:02", 500, 0, 0x1, 500.0, 300.0, 50.0, 3 * pi / 2, 0.125, 0, 2, 0, 0, 0},
        {14, 8, "2024-05-01 08:00:04", 0, 0, 0x1, 500.5, 300.0, 50.0, 3 * pi / 2, 0.125, 0, 2, 0, 0, 0},
    };
    for (const Sample& s : samples) {
      PositionRow row;
      row.machineId = s.machine;
      row.clientId = s.client;
      row.time = s.time;
      row.milliseconds = s.ms;
      row.veskFlags = s.vesk;
      row.logFlags = s.log;
      row.x = s.x;
      row.y = s.y;
      row.z = s.z;
      row.heading = s.heading;
      row.roll = std::atan(s.rollGrade);
      row.angles[0] = std::atan(s.angle1Grade);
      row.operatorId = s.op;
      row.activityId = s.activity;
      row.materialId = s.material;
      row.delayId = s.delay;
      m_ready = m_ready && AddPosition(*db, row);
    }
  }
  bool Ready() const { return m_ready; }

  // The host's values of a run over both machines of the site, in the order 12, 14.
  void Prepare(nimq_ext::QueryObject& object) const
  {
    const std::string socket = testsupport::PostgresEnvironment::Cluster().Folder().string();
    object.m_serverAddress = std::wstring(socket.begin(), socket.end());
    object.m_databaseName = std::wstring(db->Name().begin(), db->Name().end());
    object.m_siteId = 3;
    object.m_startTime = kMay1 - 3600;
    object.m_endTime = kMay1 + 3600;
  }
  // Connects `object` and reads the site's catalogues.
  static void Connect(nimq_ext::QueryObject& object)
  {
    ASSERT_TRUE(object.ConnectToServer()) << object.m_errorCode.load();
    ASSERT_TRUE(object.ConnectToDatabase()) << object.m_errorCode.load();
    ASSERT_TRUE(object.ConnectToSite()) << object.m_errorCode.load();
    ASSERT_TRUE(object.Configure()) << object.m_errorCode.load();
    object.SetQuerySetUpForTests([](Nimbrel::cTarvelloQuery& query) {
      query.Impl()->SetMachineLookup([](std::uint32_t, std::int64_t) { return BladeMachine(); });
    });
  }

  std::unique_ptr<testsupport::sitedb::SiteDatabase> db;

private:
  bool m_ready = false;
};

inline std::string Golden(const char* name)
{
  return ReadAll(std::filesystem::path(HOLTREM_TEST_DATA) / name);
}

} // namespace holtremtest
