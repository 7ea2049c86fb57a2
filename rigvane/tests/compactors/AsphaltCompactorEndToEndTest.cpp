// The compacting roller from its machine file at work: the test hub on loopback serves its
// compaction sensor at node 200 and the GNSS simulator moves it over a plane design on the test
// clock. Its status button and overview show the smoothed values and their ranges, the position
// log its logger writes reads back the five values, and the site record its site client
// publishes through the site server gives the office's virtual roller the same five values and
// heading.
#include "rigvane/tests/compactors/AsphaltCompactorTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/DensityOverviewRenderer.h"
#include "pemvis/AsphaltCompactorButton.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/support/CustomMachineTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/tests/support/PositionLogTestSupport.h"
#include "rigvane/tests/support/ViewTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace compactor_end_to_end_test {
namespace {

using namespace std::chrono_literals;
using compactortest::CompactorFile;
using compactortest::CompactorFileSpec;
namespace fs = std::filesystem;

constexpr auto kPatience = 30s;
constexpr std::uint8_t kCompactionUid = 200;

// What the hub's compaction sensor reports in every frame, all supported and valid but the
// direction (the receiver's travel decides it) and the rear temperature.
constexpr float kStiffness = 80.0f, kTemperature = 130.0f, kFrequency = 40.0f, kAmplitude = 3.46f,
                kSpeed = 1.75f;
constexpr int kFrames = 12;

// The machine's clock, moved by the test from a fixed start.
class HandClock : public dovreltest::SteppedClock {
public:
  DWORD TickCount() const override { return ticks.load(); }
  ULONGLONG JavaTime() const override { return positionlogtest::kT0 + TickCount(); }
  std::atomic<DWORD> ticks{0};
};

// The same clock holding the GNSS simulator's ticks: its waits of the tick's length end only
// when it stops, so positions come only when the test moves it.
class HeldTicks : public HandClock {
public:
  static constexpr DWORD kTickMs = 777;
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    return ::WaitForSingleObject(event, wait == kTickMs ? INFINITE : 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0
                                                                                         : WAIT_TIMEOUT;
  }
};

// The compactor's status button without a window: it posts no renders.
class QuietButton : public CAsphaltCompactorButton {
public:
  using CAsphaltCompactorButton::CAsphaltCompactorButton;

protected:
  void RequestRender() override {}
};

// The roller with the GNSS simulator as its receiver, noting each stiffness it shows.
class RunningCompactor : public CAsphaltCompactor {
public:
  using CAsphaltCompactor::CAsphaltCompactor;
  using CMachine::SetSimulatorActive;
  // The receiver becomes the GNSS simulator of the receiver tests, making the roller's button; the
  // roller deletes it as its receiver.
  simtest::TestSimulator* UseSimulator(CXMLMachineFile& file, CGeoPoint start, const CSensorClock* clock)
  {
    GPSSimulatorSeams seams;
    seams.Clock = clock;
    auto* simulator =
        new simtest::TestSimulator(m_positionSensor->Name(), file, m_positionEvent, start, {}, false,
                                   CompactorButtonFactory(), CGPS::AdjustmentDlgFactory{}, seams);
    simulator->SetMountPosition(SMP_BODY);
    delete m_positionSensor;
    m_positionSensors.clear();
    m_positionSensor = simulator;
    m_primarySensor = simulator;
    m_positionSensors.push_back(simulator);
    return simulator;
  }
  CAsphaltCompactorButton* MakeCompactorButton(CWnd* parent, UINT id) override
  {
    return new QuietButton(parent, id);
  }
  void OnDensityChange(double density) override
  {
    CAsphaltCompactor::OnDensityChange(density);
    std::lock_guard<std::mutex> hold(m_noteLock);
    ++m_shown;
  }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  int Shown()
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    return m_shown;
  }

private:
  std::mutex m_noteLock;
  int m_shown = 0;
};

// The whole records of the one log in `folder`; 0 before it exists.
std::uint64_t RecordsOf(const fs::path& folder)
{
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const auto size = fs::file_size(entry.path(), error);
    return !error && size > CMachinePositionLogFile::kFirstRecordOffset
               ? (size - CMachinePositionLogFile::kFirstRecordOffset) / CMachinePositionLogFile::kRecordSize
               : 0;
  }
  return 0;
}

// The smoothed value after `frames` equal good readings of `x` at weight 0.1.
double SmoothedAfter(int frames, double x)
{
  double smoothed = 0.0;
  for (int i = 0; i < frames; ++i)
    smoothed = 0.9 * smoothed + 0.1 * x;
  return smoothed;
}

class CompactorEndToEnd : public viewtest::HostedViewTest {
protected:
  void SetUp() override
  {
    viewtest::HostedViewTest::SetUp();
    hub.SetSensor(
        vendrak::SensorInfo(kCompactionUid, true, vendrak::kCapAsphaltCompaction, "roller", "", true));
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings(vendraktest::FastSettings(hubNow));
    dataPort = vendraktest::FreeUdpPort();
  }
  void TearDown() override
  {
    compactor.reset();
    vendrak::CSensorFactory::DestroyInstance();
    vendrak::CSensorFactory::SetInstanceSettings({});
    viewtest::HostedViewTest::TearDown();
  }

  // The fixture file: the hub as sensor input and its record the test hub's; the button and the
  // overview show stiffness and temperature, temperature out of range above 50.
  void MakeCompactor()
  {
    CompactorFileSpec spec;
    spec.sensorInput = L"Vendrak";
    file = CompactorFile(spec);
    XMLVendrak record;
    record.IpAddr = CString(vendraktest::TestHub::Address());
    record.TcpPort = hub.ControlPort();
    record.UdpPort = dataPort;
    file->CreateRecord(record);
    {
      CAsphaltCompactor defaults(L"Roller 3", *file);
      defaults.UpdateParametersFromXML(*file);
      shown = defaults.CompactorRecord();
    }
    for (auto* entries : {&shown.buttonEntries, &shown.overlayEntries})
      for (auto& [name, enabled] : *entries)
        enabled = name == L"Stiffness" || name == L"Temperature";
    XMLAsphaltCompactorQuantity& temperature = shown.quantities[ACQ_TEMPERATURE];
    temperature.hasBounds = true;
    temperature.upperBoundEnabled = true;
    temperature.upperBound = 50.0;
    AsphaltCompactorXMLHandler::Modify(file.get(), shown);

    compactor = std::make_unique<RunningCompactor>(L"Roller 3", *file);
    // The machine's reading points the hub factory at the test hub.
    compactor->UpdateParametersFromXML(*file);
    vendrak::CSensorFactory& factory = vendrak::CSensorFactory::Instance();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          if (factory.BoundDataPort() == dataPort)
            return true;
          hubNow += 1;
          return false;
        },
        kPatience, std::chrono::milliseconds(20)));
    // The receiver has no port here: a failed open pauses its retry time holding the receiver,
    // and whatever replaces or ends it (the simulator's start, the test's end) waits that out.
    if (auto* gps = dynamic_cast<CGPS*>(compactor->PrimarySensor()))
      gps->SetWaits(gnsstest::FastWaits());
  }

  void SendCompaction(std::uint64_t timestamp)
  {
    vendrak::AsphaltCompactionDataMessage message;
    message.SetTimestamp(timestamp);
    message.SetSensorUID(kCompactionUid);
    message.compaction = kStiffness;
    message.temperature = kTemperature;
    message.frequency = kFrequency;
    message.amplitude = kAmplitude;
    message.speed = kSpeed;
    using Bit = vendrak::AsphaltCompactionDataMessage::Bit;
    const std::uint32_t mask = 1u << Bit::Compaction | 1u << Bit::Temperature | 1u << Bit::Frequency |
                               1u << Bit::Amplitude | 1u << Bit::Speed;
    message.supportedMask = mask;
    message.validMask = mask;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(message.Serialize(bytes));
    hub.SendData(dataPort, bytes);
  }

  // The office's copy of the machine client's site record once `ready` holds for it.
  static bool HeldRecord(qelv_vesk::CVesk& office, std::uint32_t machineId,
                         qelv_vesk::VeskMachinePosition& held,
                         const std::function<bool(const qelv_vesk::VeskMachinePosition&)>& ready)
  {
    return testsupport::WaitFor(
        [&] {
          qelv_vesk::CVeskListsLock lock(&office);
          qelv_vesk::CVeskClient* client = office.GetVeskMachineFromClientId(machineId);
          if (!client)
            return false;
          client->GetPosition(&held);
          return ready(held);
        },
        kPatience);
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> hubNow{1'700'000'000};
  std::uint16_t dataPort = 0;
  std::unique_ptr<CXMLMachineFile> file;
  XMLAsphaltCompactor shown;
  std::unique_ptr<RunningCompactor> compactor;
};

TEST_F(CompactorEndToEnd, HubAndReceiverReachTheDisplaysTheLogAndTheOfficesVirtualRoller)
{
  // The site: a server, the machine's site client, the office's client; the logs they notify
  // outlive them all.
  vesk_test::NotificationLog machineLog, officeLog;
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // positions go straight to the server
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-roller");
  CSiteMachineClient* siteClient = CSiteMachineClient::Instance();
  ASSERT_NE(siteClient, nullptr);
  struct DropClient {
    ~DropClient() { CSiteMachineClient::DestroyInstance(); }
  } dropClient;
  siteClient->RegisterInterest(&machineLog);
  siteClient->Connect(L"Roller 3", L"compactor", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_NE(machineId, 0u);

  // The roller, its log folder and its plane design.
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  custommachinetest::ScratchFolder folder("compactorrun");
  fs::create_directories(folder.Path("root"));
  positionlogtest::ScopedDataRoot root(folder.PathText("root"));
  const fs::path logs = folder.Path("root") / "Logs";
  MakeCompactor();
  ASSERT_TRUE(compactor);
  ASSERT_NE(compactor->CompactionSensor(), nullptr) << "the hub's sensor at node 200";
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0, [](double, double) { return 30.0; });
  CGeoSurface design(tin, geosurf_TIN);
  HandClock clock;
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simtest::TestSimulator* simulator = compactor->UseSimulator(*file, start, &clock);
  compactor->SetEventClock(&clock);
  compactor->SetElevationSurface(&design, false);
  compactor->SetSimulatorActive(true);
  simulator->SetSteadyElevation(true);

  // The displays as the views take them: the receiver's button and the overview.
  std::vector<unsigned> templateIds{901};
  compactor->AddButtonTemplate(nullptr, templateIds, true);
  unsigned combination = CAsphaltCompactor::kComboReceiver;
  std::vector<SensorButtonID> ids;
  compactor->ButtonList()->GetButtonList(combination, ids);
  ASSERT_EQ(ids.size(), 1u);
  auto* button = dynamic_cast<CAsphaltCompactorButton*>(compactor->FindSensorButton(ids[0]));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->DisplayList(), (std::vector<AsphaltCompactorQuantity>{ACQ_STIFFNESS, ACQ_TEMPERATURE}));
  ASSERT_NE(compactor->GetDensityOverviewRenderer(), nullptr);

  ASSERT_TRUE(compactor->EnableMachineLogging(true));
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  compactor->SetEventTiming(timing);
  compactor->OpenComms();
  ASSERT_TRUE(compactor->EventThreadRunning());
  struct StopThread {
    CMachine& machine;
    ~StopThread() { machine.ShutDownEventThread(false); }
  } stopThread{*compactor};

  // The hub's frames, one reading each: the next goes once the last was shown. Meanwhile this
  // thread paints the overview and reads the button, as the views do while readings come in.
  drawtest::Canvas painted(300, 400, RGB(0, 128, 0));
  for (int frame = 0; frame < kFrames; ++frame) {
    SendCompaction(1000 + frame);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          compactor->GetDensityOverviewRenderer()->Render(*painted.Dc(), CRect(0, 0, 300, 400));
          button->FieldText(ACQ_STIFFNESS);
          return compactor->Shown() > frame;
        },
        kPatience))
        << frame;
  }
  // The receiver moves north 5 cm every 100 ms of the clock: each position pass logs one record
  // and publishes the site record.
  for (int tick = 0; tick < 10; ++tick) {
    const std::uint64_t before = RecordsOf(logs);
    clock.ticks += 100;
    rigvanetest::MoveSimulator(*simulator, start.Northing() + 0.05 * tick, start.Easting(),
                               start.Elevation());
    ASSERT_TRUE(testsupport::WaitFor([&] { return RecordsOf(logs) > before; }, kPatience, 1ms)) << tick;
  }
  const auto sameFive = [](const qelv_vesk::VeskMachinePosition& r) {
    return r.machineValues[4] == kStiffness && r.machineValues[5] == kTemperature &&
           r.machineValues[6] == kFrequency && r.machineValues[7] == kAmplitude &&
           r.machineValues[8] == kSpeed;
  };
  qelv_vesk::VeskMachinePosition held{};
  ASSERT_TRUE(HeldRecord(*office, machineId, held, sameFive))
      << "the office holds " << held.machineValues[4] << " " << held.machineValues[5] << " "
      << held.machineValues[6] << " " << held.machineValues[7] << " " << held.machineValues[8];
  compactor->ShutDownEventThread(false);
  ASSERT_TRUE(compactor->EnableMachineLogging(false));
  compactor->SetElevationSurface(nullptr, false);

  // ---- The displays: the smoothed values of the twelve readings, temperature out of range ----
  QuietButton reference(nullptr, 0);
  reference.SetXML(shown);
  const double stiffness = SmoothedAfter(kFrames, kStiffness);
  const double temperature = SmoothedAfter(kFrames, kTemperature);
  ASSERT_GT(temperature, 50.0);
  reference.SetDataValid<ACQ_STIFFNESS>(true);
  reference.SetSupported<ACQ_STIFFNESS>(true);
  reference.SetValue<ACQ_STIFFNESS>(stiffness, true);
  reference.SetDataValid<ACQ_TEMPERATURE>(true);
  reference.SetSupported<ACQ_TEMPERATURE>(true);
  reference.SetValue<ACQ_TEMPERATURE>(temperature, false);
  EXPECT_NEAR(compactor->Tracker(ACQ_STIFFNESS)->smoothed, stiffness, 1e-4);
  EXPECT_NEAR(compactor->Tracker(ACQ_TEMPERATURE)->smoothed, temperature, 1e-4);
  EXPECT_EQ(button->FieldText(ACQ_STIFFNESS), reference.FieldText(ACQ_STIFFNESS));
  EXPECT_EQ(button->FieldText(ACQ_TEMPERATURE), reference.FieldText(ACQ_TEMPERATURE));
  drawtest::Canvas canvas(300, 400, RGB(0, 128, 0));
  compactor->GetDensityOverviewRenderer()->Render(*canvas.Dc(), CRect(0, 0, 300, 400));
  EXPECT_GT(canvas.Count(RGB(255, 0, 0)), 0) << "the temperature out of range";

  // ---- The log reads back the five values ----
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(logs))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  {
    CMachinePositionLogFile log;
    ASSERT_EQ(log.Open(CString(files[0].wstring().c_str()), CFile::modeRead | CFile::shareDenyWrite), 1);
    std::unique_ptr<CVirtualMachine> logged(log.GetMachineInfo());
    ASSERT_NE(logged, nullptr);
    ASSERT_NE(dynamic_cast<CAsphaltCompactor*>(logged->Machine()), nullptr);
    ASSERT_EQ(log.SeekToLastPosition(), 1);
    mblog_Position last;
    ASSERT_EQ(log.ReadPosition(last, logged->Machine()), 1);
    // Integer parts, the amplitude in tenths of a millimetre.
    const double expected[5] = {80.0, 130.0, 40.0, 3.4, 1.0};
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(last.componentAngles[i], expected[i], 1e-9) << i;
  }

  // ---- The office's virtual roller ----
  std::unique_ptr<CVirtualMachine> mirror(
      CMachineFactory::Instance()->CreateVirtualMachine(L"Roller 3", file.get()));
  ASSERT_NE(mirror, nullptr);
  auto* officeRoller = dynamic_cast<CAsphaltCompactor*>(mirror->Machine());
  ASSERT_NE(officeRoller, nullptr);
  officeRoller->UpdateFromVeskMachineData(held);
  EXPECT_EQ(officeRoller->Bearing(), static_cast<double>(held.machineValues[3]));
  EXPECT_NEAR(held.machineValues[3], compactor->Bearing(), 1e-6) << "the roller's heading";
  qelv_vesk::VeskMachinePosition shownByOffice{};
  officeRoller->UpdateVeskMachineData(shownByOffice);
  EXPECT_TRUE(sameFive(shownByOffice));
  siteClient->LoseInterest(&machineLog);
  office->DisconnectFromServer();
}

// The user starts the simulator while the hub's readings come in on the event thread: the
// simulated sensor takes the hub sensor's place (which the hub factory keeps) and the next
// position pass reads it.
TEST_F(CompactorEndToEnd, StartingTheSimulatorWhileTheHubSendsPutsTheSimulatedSensorInItsPlace)
{
  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  MakeCompactor();
  ASSERT_TRUE(compactor);
  vendrak::CAsphaltCompactionSensor* hubSensor = compactor->CompactionSensor();
  ASSERT_NE(hubSensor, nullptr);
  HeldTicks clock;
  compactor->SetEventClock(&clock);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = HeldTicks::kTickMs;
  compactor->SetSimulatorSeams(seams);
  MachineEventTiming timing;
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  compactor->SetEventTiming(timing);
  compactor->OpenComms();
  struct StopThread {
    CMachine& machine;
    ~StopThread() { machine.ShutDownEventThread(false); }
  } stopThread{*compactor};

  std::atomic<bool> started{false};
  std::thread user([&] {
    testsupport::WaitFor([&] { return compactor->Shown() >= 2; }, kPatience);
    compactor->StartSimulator();
    started = true;
  });
  // Frames until the swap, each once the last was shown (or the swap came).
  for (int frame = 0; !started.load() && frame < 1000; ++frame) {
    const int shownBefore = compactor->Shown();
    SendCompaction(2000 + frame);
    testsupport::WaitFor([&] { return compactor->Shown() > shownBefore || started.load(); }, kPatience);
  }
  user.join();
  ASSERT_TRUE(started.load());
  EXPECT_NE(compactor->CompactionSensor(), hubSensor);
  EXPECT_EQ(vendrak::CSensorFactory::Instance().GetAsphaltCompactionSensor(kCompactionUid, false), hubSensor)
      << "the hub factory keeps its sensor";

  auto* gnss = dynamic_cast<CGPSSimulator*>(compactor->PrimarySensor());
  ASSERT_NE(gnss, nullptr);
  const int before = compactor->Shown();
  CGeoPoint moved(1.0, 0.0, 0.0);
  gnss->ChangeSimulatorPos(moved);
  ASSERT_TRUE(testsupport::WaitFor([&] { return compactor->Shown() > before; }, kPatience));
  compactor->ShutDownEventThread(false);
  // The simulated sensor's reading, not the hub's 80: its mean at the first advance, mean plus
  // swing at a later one on the same clock time (the opening position may have made one).
  const double value = compactor->Tracker(ACQ_STIFFNESS)->value;
  EXPECT_TRUE(value == 150.0 || value == 160.0) << value;
}

TEST(CompactorMirror, TheOfficesRollerTakesTheFiveValuesAndKeepsNoneTheMachineLacked)
{
  CAsphaltCompactor mirror;
  qelv_vesk::VeskMachinePosition record{};
  record.machineValues[3] = 0.5f;
  const float sent[5] = {0.0f, 141.5f, -1.0f, 3.46f, 2.0f};
  for (int i = 0; i < 5; ++i)
    record.machineValues[4 + i] = sent[i];
  mirror.UpdateFromVeskMachineData(record);
  qelv_vesk::VeskMachinePosition again{};
  mirror.UpdateVeskMachineData(again);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(again.machineValues[4 + i], sent[i]) << i;
  EXPECT_TRUE(mirror.Tracker(ACQ_STIFFNESS)->good) << "a stiffness of 0 is a reading";
  EXPECT_FALSE(mirror.Tracker(ACQ_FREQUENCY)->good);
  // The bare model smooths at 0.3, speed at 0.1.
  EXPECT_NEAR(mirror.Tracker(ACQ_TEMPERATURE)->smoothed, 0.3 * 141.5, 1e-4);
  EXPECT_NEAR(mirror.Tracker(ACQ_SPEED)->smoothed, 0.1 * 2.0, 1e-6);
}

} // namespace
} // namespace compactor_end_to_end_test
