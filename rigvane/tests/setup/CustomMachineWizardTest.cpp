// The custom machine's pages in the running setup wizard, made by the machine factory for a
// "Custom Machine" file and driven by the sheet's real buttons: Next on the first page leads to
// the antennas page, Next and Back move through the flipper, and each departure writes the page's
// records into the wizard's file.
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/setup/CustomMachineSetupDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/setup/SetupTestSupport.h"
#include "rigvane/views/POISetupDialog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

using namespace setuptest;

class CustomMachineWizardTest : public SetupWizardFixture {};

TEST_F(CustomMachineWizardTest, NextAndBackMoveThroughTheCustomPagesAndEachDepartureWritesItsRecords)
{
  file = MachineFile(CCustomMachine::StaticIdentifier(), L"Rig 1");
  StartWizard();
  OpenModeless();
  PressNext();
  ASSERT_NE(dynamic_cast<CCustomMachineSetupDlg*>(ActivePage()), nullptr);
  EXPECT_EQ(CRigvanePage::m_primaryCommsDefault.ConnectionType, CString(L"TCP"));

  PressNext();
  ASSERT_NE(dynamic_cast<CPOISetupDialog*>(ActivePage()), nullptr);
  XMLGPS gps;
  gps.Name = CCustomMachine::kReceiverName;
  gps.Type = L"GPS";
  ASSERT_TRUE(file->ExtractRecord(gps, 0)) << "leaving the antennas page wrote the receiver";
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP"));
  XMLCustomMachine custom;
  EXPECT_TRUE(file->ExtractRecord(custom, 0));

  PressBack();
  ASSERT_NE(dynamic_cast<CCustomMachineSetupDlg*>(ActivePage()), nullptr);
  XMLOffset3D point;
  EXPECT_TRUE(file->ExtractRecord(point, 0)) << "Back wrote the points too";
  EXPECT_EQ(point.Name, CString(L"Left Edge"));
}

TEST_F(CustomMachineWizardTest, NextThroughEveryPageReachesTheReceiversCommsOverTCPAtTheNetworksAddress)
{
  file = MachineFile(CCustomMachine::StaticIdentifier(), L"Rig 1");
  StartWizard();
  OpenModeless();
  PressNext();
  std::vector<CPropertyPage*> visited;
  for (int step = 0; step < 12 && !dynamic_cast<CGPSCommsDlg*>(ActivePage()); ++step) {
    visited.push_back(ActivePage());
    PressNext();
  }
  ASSERT_NE(dynamic_cast<CGPSCommsDlg*>(ActivePage()), nullptr)
      << "stopped after " << visited.size() << " pages";
  EXPECT_EQ(visited.size(), 7u) << "antennas, points, three drawings, precisions, radio";
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::wstring() : boxes[0].text).c_str();
  PressBack();
  XMLGPS gps;
  gps.Name = CCustomMachine::kReceiverName;
  gps.Type = L"GPS";
  ASSERT_TRUE(file->ExtractRecord(gps, 0));
  EXPECT_EQ(gps.Comms.ConnectionType, CString(L"TCP"));
  EXPECT_EQ(gps.Comms.Port, 8002);
  in_addr expected{};
  ASSERT_EQ(::inet_pton(AF_INET, CStringA(machine_network::FirstReceiverAddress()).GetString(), &expected),
            1);
  EXPECT_EQ(gps.Comms.IPAddress, expected.s_addr);
}

} // namespace
