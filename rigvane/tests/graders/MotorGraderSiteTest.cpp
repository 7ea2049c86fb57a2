// From a grader on site to its copy in the office: the grader's site record, its blade turned,
// goes from the machine's site client over loopback UDP through the site server to an office
// client, and the office's virtual grader made from the record it holds turns its blade as the
// grader's is.
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace motor_grader_site_test {
namespace {

using qelv_vesk::VeskMachinePosition;
using rigvanetest::kPatience;

double Deg(double degrees) { return degrees * std::numbers::pi / 180.0; }

TEST(MotorGraderSite, TheOfficesVirtualGraderTurnsItsBladeAsTheRecordThroughTheServerSays)
{
  // Positions travel over the site protocol while the data logger is off (below version 13).
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12);
  vesk_test::NotificationLog machineLog, officeLog;
  auto siteClient = vesk_test::ConnectedClient(server.Port(), L"Grader 3", L"grader", machineLog);
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(siteClient);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  auto officeKnowsTheMachine = [&] {
    qelv_vesk::CVeskListsLock lock(office.get());
    return office->GetVeskMachineFromClientId(machineId) != nullptr;
  };
  ASSERT_TRUE(testsupport::WaitFor(officeKnowsTheMachine, kPatience));

  // The grader at its place with its blade turned 25 degrees, as a position pass leaves it.
  auto file = gradertest::GraderFile({});
  auto grader = gradertest::MakeGrader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  rotation->SetSimulatorMode(true);
  rotation->SetRotationValid(true);
  rotation->NewRotation(Deg(25));
  CGeoPoint at(1000.0, 2000.0, 50.0);
  grader->UpdatePosition(at, Deg(30), Deg(25), 0.0, 0.0);
  VeskMachinePosition sent{};
  grader->UpdateVeskMachineData(sent);
  ASSERT_EQ(siteClient->SetPosition(sent), 0);

  VeskMachinePosition held{};
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
        if (!client)
          return false;
        client->GetPosition(&held);
        return held.timeStamp == sent.timeStamp;
      },
      kPatience));
  EXPECT_EQ(held.machineValues[gradertest::GraderUnderTest::kSiteBladeRotation],
            sent.machineValues[gradertest::GraderUnderTest::kSiteBladeRotation]);

  // The office's virtual grader from a file of its own, posed by the record it holds.
  auto officeFile = gradertest::GraderFile({});
  std::unique_ptr<CVirtualMachine> copy(CMachineFactory::Instance()->CreateVirtualMachine(L"Grader 3", officeFile.get()));
  ASSERT_NE(copy, nullptr);
  auto* copyGrader = dynamic_cast<CMotorGrader*>(copy->Machine());
  ASSERT_NE(copyGrader, nullptr);
  copy->UpdateFromVeskMachineData(held);
  CGeoPoint left, right, machineLeft, machineRight;
  ASSERT_TRUE(copyGrader->Blade()->LeftEdge(left, true, false));
  ASSERT_TRUE(copyGrader->Blade()->RightEdge(right, true, false));
  ASSERT_TRUE(grader->Blade()->LeftEdge(machineLeft, true, false));
  ASSERT_TRUE(grader->Blade()->RightEdge(machineRight, true, false));
  const double across = std::atan2(right.Easting() - left.Easting(), right.Northing() - left.Northing());
  const double machineAcross = std::atan2(machineRight.Easting() - machineLeft.Easting(),
                                          machineRight.Northing() - machineLeft.Northing());
  // The record carries the rotation as a float.
  EXPECT_NEAR(std::remainder(across - machineAcross, 2.0 * std::numbers::pi), 0.0, 1e-6)
      << "the copy's blade lies as the grader's";
  EXPECT_NEAR(std::remainder(machineAcross - (Deg(30) - Deg(25) + std::numbers::pi / 2), 2.0 * std::numbers::pi),
              0.0, 1e-9)
      << "the grader's blade turned off square";

  siteClient->DisconnectFromServer();
  office->DisconnectFromServer();
  CMachineFactory::DestroyInstance();
}

} // namespace
} // namespace motor_grader_site_test
