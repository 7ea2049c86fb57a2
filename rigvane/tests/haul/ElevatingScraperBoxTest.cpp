// The elevating scraper with the control box on the box emulator (loopback UDP, the driver's waits
// in milliseconds): opening configures the valve modes (a clear mode, then the scraper's, and the
// option mask), the enable and disable calls send the configured mode and a clear one, a scraper
// without the box as controller sends nothing, and the box's sensor data reaches the machine's
// event thread through the scraper's sensor-data event; as the sensor input its cross slope is the
// bowl's.
#include "rigvane/tests/haul/ElevatingScraperTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "pemrin/machinefile/XMLControllerSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace elevating_scraper_box_test {

using namespace elevatingscrapertest;

// The box's command identifiers on the wire.
constexpr std::uint8_t kValveMode = 0x1C;
constexpr std::uint8_t kOptions = 0x31;
constexpr std::uint8_t kStreamRequest = 0x11;

// Counts the events of the machine's event thread that are the scraper's sensor-data event.
class CountingScraper : public CElevatingScraper {
public:
  using CElevatingScraper::CElevatingScraper;
  ~CountingScraper() override { ShutDownEventThread(false); }
  void EventOccurred(HANDLE event) override
  {
    if (event == SensorDataEvent())
      sensorData.fetch_add(1);
    CElevatingScraper::EventOccurred(event);
  }
  std::atomic<int> sensorData{0};
};

class ElevatingScraperBox : public testing::Test {
protected:
  void Make(const wchar_t* control, const wchar_t* sensor = L"None")
  {
    Choices choices;
    choices.control = control;
    choices.sensor = sensor;
    file = ScraperFile(choices);
    XMLKordel record;
    record.Comms = link->Comms();
    ASSERT_TRUE(file->CreateRecord(record));
    scraper = std::make_unique<CountingScraper>(L"Scraper 7", *file);
    scraper->ControlBox()->SetTiming(kordeltest::FastTiming(&clock));
    // The receiver's record names no link: its open attempts pause for milliseconds only.
    scraper->Gps()->SetWaits(gnsstest::FastWaits());
    scraper->UpdateParametersFromXML(*file);
  }
  void TearDown() override
  {
    if (scraper)
      scraper->CloseComms();
    scraper.reset();
  }
  std::vector<std::uint32_t> Modes()
  {
    std::vector<std::uint32_t> modes;
    for (const kordeltest::Received& r : link->Box().Commands())
      if (r.id == kValveMode && r.data.size() >= 4)
        modes.push_back(kordel::U32(r.data.data()));
    return modes;
  }
  std::vector<std::uint32_t> Options()
  {
    std::vector<std::uint32_t> options;
    for (const kordeltest::Received& r : link->Box().Commands())
      if (r.id == kOptions && r.data.size() >= 4)
        options.push_back(kordel::U32(r.data.data()));
    return options;
  }
  // Opens the machine's comms and waits until the box's link is up (its stream was asked for).
  bool Open()
  {
    scraper->OpenComms();
    return link->Box().AwaitCount(kStreamRequest, 1) &&
           kordeltest::Await([&] { return scraper->ControlBox()->CommsIsOpen(); });
  }

  kordeltest::TestClock clock;
  std::unique_ptr<kordeltest::KordelBoxLink> link = kordeltest::MakeBoxLink(kordeltest::LinkKind::Udp);
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<CountingScraper> scraper;
};

TEST_F(ElevatingScraperBox, OpeningConfiguresTheValveModesOnTheBox)
{
  Make(L"Kordel");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(link->Box().AwaitCount(kOptions, 1));
  // Disabled first, then the scraper's mode after a clear one; the option mask.
  EXPECT_EQ(Modes(), (std::vector<std::uint32_t>{0u, 0u, CElevatingScraper::kValveMode}));
  EXPECT_EQ(Options(), (std::vector<std::uint32_t>{1u}));
  EXPECT_EQ(scraper->ValveControlMode(), CElevatingScraper::kValveMode);
  EXPECT_EQ(scraper->ControlBoxOptions(), 1u);

  link->Box().ClearCommands();
  EXPECT_TRUE(scraper->EnableValveControls());
  EXPECT_TRUE(scraper->DisableValveControls());
  EXPECT_EQ(Modes(), (std::vector<std::uint32_t>{CElevatingScraper::kValveMode, 0u}));

  // A box that refuses the mode: the calls say so.
  link->Box().Refuse(kValveMode);
  EXPECT_FALSE(scraper->EnableValveControls());
  EXPECT_FALSE(scraper->DisableValveControls());
}

TEST_F(ElevatingScraperBox, WithoutTheBoxAsControllerNothingReachesIt)
{
  Make(L"None");
  scraper->OpenComms();
  EXPECT_FALSE(scraper->EnableValveControls());
  EXPECT_FALSE(scraper->DisableValveControls());
  EXPECT_EQ(scraper->ValveControlMode(), 0u);
  EXPECT_TRUE(link->Box().Commands().empty()) << "the box is not even opened";
}

TEST_F(ElevatingScraperBox, TheBoxsSensorDataReachesTheEventThread)
{
  Make(L"Kordel");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(link->Box().AwaitCount(kOptions, 1));
  ASSERT_TRUE(link->AwaitRepliesSent());
  // The driver tells of new sensor data when the box's choice of elevation sensors changes.
  ASSERT_TRUE(link->Push(kordeltest::KordelBox::SensorPacket(KORDEL_LeftSonic, 100, -50)));
  EXPECT_TRUE(kordeltest::Await([&] { return scraper->sensorData.load() >= 1; }));
}

// The box as the sensor input on a pseudo-terminal and on loopback UDP: the cross slope in each
// sensor packet (counts of 1/4000 rad) is the bowl's, until a packet says it is not valid.
TEST_F(ElevatingScraperBox, TheBoxsCrossSlopeIsTheBowlsUntilItIsNotValid)
{
  for (const kordeltest::LinkKind kind : {kordeltest::LinkKind::Serial, kordeltest::LinkKind::Udp}) {
    SCOPED_TRACE(kordeltest::LinkName(kind));
    if (scraper)
      scraper->CloseComms();
    scraper.reset();
    link = kordeltest::MakeBoxLink(kind);
    Make(L"Kordel", L"Kordel");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(link->Box().AwaitCount(kOptions, 1));
    ASSERT_TRUE(link->AwaitRepliesSent());
    CSlopeSensor* cross = scraper->Bowl()->CrossSlopeSensor();
    ASSERT_EQ(cross, scraper->ControlBox()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY));
    for (const std::int16_t counts : {200, -1234, 0, 5000}) {
      SCOPED_TRACE(counts);
      ASSERT_TRUE(link->Push(kordeltest::KordelBox::SensorPacket(KORDEL_CrossSlopeValid, counts)));
      double slope = 1e9;
      EXPECT_TRUE(kordeltest::Await([&] {
        return scraper->Bowl()->GetCrossSlope(slope) && slope == counts / 4000.0 && cross->SlopeValid();
      })) << slope;
    }
    ASSERT_TRUE(link->Push(kordeltest::KordelBox::SensorPacket(KORDEL_MainSlopeValid, 300, 40)));
    EXPECT_TRUE(kordeltest::Await([&] { return !cross->SlopeValid(); }));
  }
}

// The box's data keeps coming (its reader and the event thread busy) while the UI thread reads the
// file again (the slope sensors rewired) and asks for the slope adjust dialog: the data reaches
// the event thread and the bowl ends on the box's sensor. Meant for the thread checker as much as for the
// result.
TEST_F(ElevatingScraperBox, TheBoxsDataAgainstTheUIThreadsRewiring)
{
  Make(L"Kordel", L"Kordel");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(link->Box().AwaitCount(kOptions, 1));
  ASSERT_TRUE(link->AwaitRepliesSent());
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread box([&] {
    // Each packet changes the box's choice of elevation sensor, so each tells of new data.
    for (int i = 0; !stop.load() && i < 400; ++i) {
      link->Push(kordeltest::KordelBox::SensorPacket(i % 2 ? KORDEL_LeftSonic : KORDEL_RightSonic,
                                                     static_cast<std::int16_t>(i), 0));
      sent.fetch_add(1);
    }
  });
  for (int i = 0; i < 50; ++i) {
    scraper->UpdateParametersFromXML(*file);
    EXPECT_EQ(scraper->GetSlopeAdjustDlg(), nullptr) << "with the box as controller: the base's, none";
  }
  stop.store(true);
  box.join();
  EXPECT_TRUE(kordeltest::Await([&] { return scraper->sensorData.load() >= 1; }));
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(),
            scraper->ControlBox()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY));
}

} // namespace elevating_scraper_box_test
