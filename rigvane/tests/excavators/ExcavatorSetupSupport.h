// What the excavator setup's end-to-end tests share (the headless one and the demo program on the
// X server): the test hub listing the body, boom, stick and bucket inclinometers, the process's
// hub factory connected to it with millisecond waits, attitude frames served to it, and the
// fixture machine file of an excavator on a GNSS receiver and the hub, with the stick's sensor and
// length stored (the stick's page is not in this library yet) and no attachment; and the setup
// wizard on the pages the excavator hands out for dual GNSS antennas on the body.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/tests/vendrak/HubBytes.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/HubSensors.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/setup/Rigvane.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace excavatorsetup {

// A hub inclinometer: UID and node id.
struct HubNode {
  std::uint8_t uid;
  std::uint8_t node;
};
inline constexpr HubNode kBody{31, 41}, kBoom{32, 42}, kStick{33, 43}, kBucket{34, 44};
inline constexpr double kFixtureStickLength = 2.75;

// What the user types on the setup pages and in the bucket wizard, and the bucket sensor's pitches
// the two calibrations see (all exact in single precision, as the hub sends them).
inline constexpr double kMainAhead = 1.25, kMainRight = 0.5, kAuxAhead = -0.75, kAuxRight = 0.375;
inline constexpr double kMainAbove = 1.875, kAuxAbove = 1.75, kBoomPivotHeight = 1.625, kBoomLength = 5.5;
inline constexpr double kWidth = 1.25, kLength = 1.375;
inline constexpr float kVerticalPitch = -1.375f, kBasePitch = -0.875f, kStickPitchAtCalibration = -0.5f;
inline constexpr const wchar_t* kAttachmentName = L"Ditch";

// The process's hub factory with millisecond waits from its next creation on, and back.
inline void UseQuickHubFactory()
{
  vendrak::CSensorFactory::Settings quick;
  quick.tickMs = 1;
  quick.dataSelectMs = 10;
  quick.dataIdleMs = 5;
  quick.connectRetryMs = 5;
  vendrak::CSensorFactory::SetInstanceSettings(quick);
}
inline void DropHubFactory()
{
  vendrak::CSensorFactory::DestroyInstance();
  vendrak::CSensorFactory::SetInstanceSettings({});
}

// Whether the process's factory lists the four inclinometers within `patience`. The factory
// reads the hub's list, and its sensors take each step towards streaming, once per list refresh
// (every 2 s of the system's seconds clock); each look asks for the next refresh rather than
// waiting the period out.
inline bool HubListsTheArm(std::chrono::milliseconds patience)
{
  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  return testsupport::WaitForQuickly(
      [&] {
        for (const HubNode& n : {kBody, kBoom, kStick, kBucket})
          if (!factory.GetInclinometerSensor(n.uid, false)) {
            factory.ForceRefreshSensorList();
            return false;
          }
        return true;
      },
      patience);
}

// Points the process's factory at the hub the machine file names (as a machine on the hub does
// when it reads its file) and waits until it lists the arm's inclinometers. The file's header has
// been extracted (its machine is the one read).
inline bool ConnectToTheFilesHub(CXMLMachineFile& file, std::chrono::milliseconds patience)
{
  XMLVendrak record;
  if (!file.ExtractRecord(record, 0))
    return false;
  vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
  if (!factory.UpdateParameters(record.IpAddr.GetString(), static_cast<std::uint16_t>(record.TcpPort),
                                static_cast<std::uint16_t>(record.UdpPort)) ||
      !testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == record.UdpPort; }, patience))
    return false;
  factory.ForceRefreshSensorList();
  return HubListsTheArm(patience);
}

// The test hub, listing the arm's inclinometers online, and the process's hub factory.
class SetupHub {
public:
  SetupHub()
  {
    UseQuickHubFactory();
    for (const HubNode& n : {kBody, kBoom, kStick, kBucket}) {
      hub.SetSensor(vendrak::SensorInfo(n.uid, true, vendrak::kCapAttitude, "incl", "acs80", true, n.node));
      vendrak::InclinometerConfig config;
      config.nodeId = n.node;
      hub.SetInclinometerConfig(n.uid, config);
    }
  }
  ~SetupHub() { DropHubFactory(); }
  SetupHub(const SetupHub&) = delete;
  SetupHub& operator=(const SetupHub&) = delete;

  // Connects the process's factory on a free data port; false when it did not list the sensors
  // in time.
  bool Start()
  {
    using namespace std::chrono_literals;
    dataPort = vendraktest::FreeUdpPort();
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    if (!factory.UpdateParameters(vendraktest::TestHub::Address(), hub.ControlPort(), dataPort) ||
        !testsupport::WaitForQuickly([&] { return factory.BoundDataPort() == dataPort; }, 20s))
      return false;
    factory.ForceRefreshSensorList();
    return HubListsTheArm(20s);
  }

  // One attitude frame of `n` (roll 0) to the data port, another process's as well.
  void Send(const HubNode& n, float pitch)
  {
    hub.SendData(dataPort, vendraktest::DataFrame(vendrak::kAttitudeDataId, ++m_time, n.uid,
                                                  vendraktest::Le().f32(0).f32(pitch).f32(0).u32(0x3000).bytes));
  }

  // Attitude frames of `n` (roll 0) from the hub, as a hub streams them, until this process's
  // sensor has taken one; false when it took none in time. A sensor takes frames once it streams,
  // a step per list refresh (see HubListsTheArm): a frame that comes before is not taken, so the
  // frame goes again at each look, with the refresh asked for.
  bool Serve(const HubNode& n, float pitch)
  {
    using namespace std::chrono_literals;
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    vendrak::CInclinometerSensor* sensor = factory.GetInclinometerSensor(n.uid, false);
    if (!sensor)
      return false;
    Send(n, pitch);
    std::uint64_t stamp = m_time;
    return testsupport::WaitForQuickly(
        [&] {
          if (sensor->GetLastTimestamp() == stamp && sensor->IsOnline())
            return true;
          factory.ForceRefreshSensorList();
          Send(n, pitch);
          stamp = m_time;
          return false;
        },
        20s);
  }

  // The fixture machine file "Digger" written to `path`, its hub record the test hub's with
  // `dataPort` (a machine of the file points its factory there).
  bool WriteFixture(const CString& path) const
  {
    CXMLMachineFile file;
    if (!file.NewDocument())
      return false;
    XMLMachine header;
    header.Name = L"Digger";
    header.Type = CExcavator::StaticIdentifier();
    header.CurrentSensorType = CGPS::StaticIdentifier();
    header.CurrentSensorInput = L"Vendrak";
    XMLExcavator record;
    record.StickLength = kFixtureStickLength;
    record.StickSensor.NodeID = kStick.node;
    record.StickSensor.Type = L"acs80";
    record.StickSensor.Orientation = 1;
    XMLVendrak hubRecord;
    hubRecord.IpAddr = CString(vendraktest::TestHub::Address());
    hubRecord.TcpPort = hub.ControlPort();
    hubRecord.UdpPort = dataPort;
    return file.CreateHeader(header) && file.CreateRecord(record) && file.CreateRecord(hubRecord) &&
           file.WriteToFile(path, true);
  }

  vendraktest::TestHub hub;
  std::uint16_t dataPort = 0;

private:
  std::uint64_t m_time = 0;
};

// The choices the wizard's first page and options page would have made: an excavator on a GNSS
// receiver with dual antennas on the body, its sensors on the hub.
struct WizardChoices : CRigvanePage {
  static void Set()
  {
    m_machineType = CExcavator::StaticIdentifier();
    m_sensorType = CGPS::StaticIdentifier();
    m_sensorMountPoint = SMP_BODY;
    m_sensorInput = L"Vendrak";
  }
};

// Once a CRigvane is made on `file`: the wizard's choices set, and the pages an excavator of the
// file hands out in place of the wizard's first page (followed by the completed page); the pages
// go to `made`, to be deleted once the wizard is gone.
inline void UseExcavatorPages(CXMLMachineFile& file, std::vector<std::unique_ptr<CRigvanePage>>& made)
{
  WizardChoices::Set();
  CExcavator excavator(L"Digger", file);
  CRigvane::ReplacePagesBehind({}, [&](std::vector<CRigvanePage*>& pages) {
    excavator.GetSetupPages(pages, CGPS::StaticIdentifier(), SMP_BODY, nullptr);
    for (CRigvanePage* page : pages)
      made.emplace_back(page);
  });
}

} // namespace excavatorsetup
