// The machine-control total station against its radio modem and instrument on a pseudo-terminal:
// the baud search (a radio found at 9600 is set to its defaults at 38400 and reset, one at 38400
// is left alone, a station deleted during it closes no transport the search is deleting), the
// channel, the search window, the station read-out, the tracking record and the tracking that
// follows it, and the bounded restart of the event thread.
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/tests/support/totalstation/HeldTransport.h"
#include "dovrel/tests/support/totalstation/KorvelmRadioPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>

using namespace tstest;

namespace {

constexpr double kMcDeg = std::numbers::pi / 180.0;

// A tracking record of the instrument without its checksum: distance in centimetres (or none),
// elevation and horizontal angle as DDDMMSS, status and mode characters.
std::string McRecord(const char* distance, const char* elevation, const char* horizontal, char status,
                     char mode)
{
  return std::string("Q") + distance + elevation + horizontal + "+0000" + status + mode + "00";
}

struct McStation : Exposed<CKorvelmMC> {
  using Exposed<CKorvelmMC>::Exposed;
  using Exposed<CKorvelmMC>::RestartEventThreadBounded;
  using Exposed<CKorvelmMC>::SetCommsState;
  // The transport the radio's baud search uses, when a test gives one.
  std::function<CCommsAbstractionLayer*()> searchTransport;
  CCommsAbstractionLayer* MakeRadioTransport(std::initializer_list<unsigned long> rates) override
  {
    return searchTransport ? searchTransport() : CKorvelmMC::MakeRadioTransport(rates);
  }
  // The read side of the main port, which a swap of the transport takes first (no read thread
  // runs while the radio is searched).
  CLinkLock& PortReadSide() { return m_mainPort.read; }
  // The horizontal angle of the last tracking record read.
  double TrackedHorizontal()
  {
    std::lock_guard<std::mutex> hold(m_measurementLock);
    return m_trackMeasurement.horizontalAngle;
  }
};

struct McRig {
  explicit McRig(DWORD radioRate, int channel = 6) : peer(line, radioRate)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    XMLTotalStation r = Record(L"TS1", L"Serial Radio");
    r.Type = L"TotalStation";
    r.Channel = channel;
    file.CreateRecord(r);
    station = std::make_unique<McStation>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(&clock);
    // The radio's port reads in steps of 5 ms: an unanswered probe at a wrong rate costs
    // milliseconds, not the port's tenth of a second.
    KorvelmMCWaits waits;
    waits.RadioRead = 5;
    // The peer sends its record only in answer to "C4A1", so no stream runs on: stopping the
    // tracking repeats "C4A0" until the last record is 20 ms old, not 200.
    waits.StillStreaming = 20;
    station->SetKorvelmWaits(waits);
    // The instrument's set-up and its answer to the start of tracking, unless a test says
    // otherwise: a station at (1000, 2000, 100) with no instrument height, a 10 m record due north.
    peer.SetAnswer("C50", "Q000");
    peer.SetAnswer("C93", "Q+000010000000+000020000000+000001000000m");
    peer.SetAnswer("C94", "Q+0000000+0000000m");
    peer.SetRecord(McRecord("001000", "0000000", "0000000", 't', '1'));
  }
  ~McRig()
  {
    if (station)
      station->CloseComms();
    station.reset();
  }
  bool Connect()
  {
    station->OpenComms(true);
    return testsupport::WaitForQuickly([&] { return !station->Connecting(); }, kPatience,
                                       std::chrono::milliseconds(1)) &&
           station->CommsConnected();
  }
  // The modem lines heard from the first one equal to `from` on.
  std::vector<std::string> ModemFrom(const std::string& from) const
  {
    const auto heard = peer.ModemHeard();
    const auto at = std::find(heard.begin(), heard.end(), from);
    return std::vector<std::string>(at, heard.end());
  }

  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  KorvelmRadioPeer peer;
  CXMLMachineFile file;
  RecordingClock clock;
  std::unique_ptr<McStation> station;
};

// What a baud search's transport shares with its test; it outlives the transport.
struct SearchGate {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;  // the search is inside its first rate
  bool released = false; // and may leave it
  bool deleted = false;
  bool deletedWhileClosing = false; // deleted while another thread was inside its close
  bool searcherOutsidePort = false; // the search closed or deleted it without the port held
  bool closeWaitedOut = false;      // the other thread's close saw neither in its patience
  int closes = 0;
  int closing = 0;
  std::thread::id searcher;
  const CLinkLock* portReadSide = nullptr;

  // Under `lock`.
  bool PortHeld() const { return portReadSide && portReadSide->Held(); }
};

// A search transport that holds the searching thread inside its first rate until some other
// thread closes it; that close then lasts until the transport is deleted or the searching thread
// holds the station's port (and so waits for the close to end before it deletes the transport),
// so a deletion that does not wait for the close shows at once.
class GatedSearchTransport : public HeldTransport {
public:
  explicit GatedSearchTransport(std::shared_ptr<SearchGate> gate)
      : HeldTransport(L"Gated search"), m_gate(std::move(gate))
  {
  }
  ~GatedSearchTransport() override
  {
    std::lock_guard<std::mutex> hold(m_gate->lock);
    m_gate->deleted = true;
    m_gate->deletedWhileClosing = m_gate->closing > 0;
    m_gate->searcherOutsidePort = m_gate->searcherOutsidePort || !m_gate->PortHeld();
    m_gate->changed.notify_all();
  }

  bool CycleComms(bool& wrapped, bool) override
  {
    wrapped = false;
    std::unique_lock<std::mutex> hold(m_gate->lock);
    m_gate->entered = true;
    m_gate->searcher = std::this_thread::get_id();
    m_gate->changed.notify_all();
    m_gate->changed.wait(hold, [&] { return m_gate->released; });
    return false;
  }
  bool CommsClose() override
  {
    SearchGate& gate = *m_gate;
    bool holds = false;
    {
      std::lock_guard<std::mutex> hold(gate.lock);
      ++gate.closes;
      ++gate.closing;
      const bool searcher = std::this_thread::get_id() == gate.searcher;
      holds = !gate.released && !searcher;
      if (searcher && !gate.PortHeld())
        gate.searcherOutsidePort = true;
      gate.released = true;
      gate.changed.notify_all();
    }
    m_open = false;
    const bool seen = !holds || testsupport::WaitForQuickly(
                                    [&] {
                                      std::lock_guard<std::mutex> hold(gate.lock);
                                      return gate.deleted || gate.PortHeld();
                                    },
                                    kPatience, std::chrono::milliseconds(1));
    // The end of a close reads the transport, as a port's close does.
    const bool closed = !CommsIsOpen();
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.closeWaitedOut = gate.closeWaitedOut || !seen;
    --gate.closing;
    return closed;
  }
  // Nothing written reaches a radio.
  bool WriteBytes(const unsigned char*, DWORD, DWORD* written) override
  {
    *written = 0;
    return false;
  }

private:
  std::shared_ptr<SearchGate> m_gate;
};

size_t Count(const std::vector<std::string>& lines, const std::string& prefix)
{
  return static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

} // namespace

TEST(KorvelmMCFormats, SearchWindowTruncatesToWholeDegrees)
{
  const struct {
    double vertical, horizontal;
    const char* command;
  } cases[] = {
      {5.9 * kMcDeg, 30.5 * kMcDeg,
       "ZSE11+21*0000510"
       "0005"
       "0030"
       "0005"
       "0030"
       "1d"},
      {0.0872664626, 0.5235987756,
       "ZSE11+21*0000510"
       "0005"
       "0030"
       "0005"
       "0030"
       "1d"}, // the defaults
      {12.99 * kMcDeg, 359.5 * kMcDeg,
       "ZSE11+21*0000510"
       "0012"
       "0359"
       "0012"
       "0359"
       "1d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(korvelmmc::SearchWindowCommand(c.vertical, c.horizontal), c.command);
}

// A range of whole degrees keeps its degree though its radians come back a hair short of it: 30
// degrees made of radians (29.999999999999996), or 45 degrees as the machine file keeps it with
// six decimals (0.785398, 44.99998 degrees).
TEST(KorvelmMCFormats, SearchWindowOfWholeDegreesKeepsTheirDegree)
{
  const struct {
    double vertical, horizontal;
    const char* degrees; // vertical and horizontal, each written twice
  } cases[] = {
      {15 * kMcDeg, 30 * kMcDeg, "0015003000150030"},
      {11 * kMcDeg, 60 * kMcDeg, "0011006000110060"},
      {0.349066, 0.785398, "0020004500200045"},
      {22 * kMcDeg, 120 * kMcDeg, "0022012000220120"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(korvelmmc::SearchWindowCommand(c.vertical, c.horizontal),
              std::string("ZSE11+21*0000510") + c.degrees + "1d");
}

TEST(KorvelmMCFormats, StationAndHeightRepliesInMetresAndFeet)
{
  const std::string metres = "Q"
                             "+000012345678"
                             "-000000500000"
                             "+000001000000"
                             "m";
  const std::string feet = "xxQ"
                           "+000012345678"
                           "-000000500000"
                           "+000001000000"
                           "f";
  testsupport::LeaveFuzzSeed("korvelmmcrecord", "c93_feet", feet);
  testsupport::LeaveFuzzSeed("korvelmmcrecord", "c94", "Q+0015000+0000000m");
  double n = 0, e = 0, z = 0;
  ASSERT_TRUE(korvelmmc::ReadStation(metres, n, e, z));
  EXPECT_DOUBLE_EQ(n, 1234.5678);
  EXPECT_DOUBLE_EQ(e, -50.0);
  EXPECT_DOUBLE_EQ(z, 100.0);
  ASSERT_TRUE(korvelmmc::ReadStation(feet, n, e, z)); // read from the first 'Q'
  EXPECT_DOUBLE_EQ(n, 1234.5678 * 0.3048006096012192);
  EXPECT_DOUBLE_EQ(z, 100.0 * 0.3048006096012192);
  EXPECT_FALSE(korvelmmc::ReadStation(metres.substr(0, 40), n, e, z));
  double h = 0;
  ASSERT_TRUE(korvelmmc::ReadHeight("Q+0015000+0000000f", h));
  EXPECT_DOUBLE_EQ(h, 1.5 * 0.3048006096012192);
  EXPECT_FALSE(korvelmmc::ReadHeight("Q+0015000+000000f", h));
}

TEST(KorvelmMCFormats, OnlyThirtyThreeCharacterRecordsAreRead)
{
  const std::string record = McRecord("001234", "0100000", "0450000", 't', '1') + "123";
  ASSERT_EQ(record.size(), 33u);
  testsupport::LeaveFuzzSeed("korvelmmcrecord", "record", record);
  korvelmmc::Record r;
  ASSERT_TRUE(korvelmmc::ReadRecord(record, r));
  EXPECT_TRUE(r.hasDistance);
  EXPECT_DOUBLE_EQ(r.distance, 12.34);
  EXPECT_EQ(r.first, "0100000");
  EXPECT_EQ(r.second, "0450000");
  EXPECT_EQ(r.status, 't');
  EXPECT_EQ(r.mode, '1');
  EXPECT_FALSE(korvelmmc::ReadRecord(record.substr(0, 32), r));
  EXPECT_FALSE(korvelmmc::ReadRecord(record + "4", r));
  // A '*' in the distance field's second character: angles only.
  const std::string angles = McRecord("******", "0100000", "0450000", '?', '2') + "123";
  testsupport::LeaveFuzzSeed("korvelmmcrecord", "angles", angles);
  ASSERT_TRUE(korvelmmc::ReadRecord(angles, r));
  EXPECT_FALSE(r.hasDistance);
  // A distance field that is no number gives no distance, not a distance of zero.
  ASSERT_TRUE(korvelmmc::ReadRecord(McRecord("0x12ab", "0100000", "0450000", 't', '1') + "123", r));
  EXPECT_FALSE(r.hasDistance);
}

TEST(KorvelmMCRecord, TheStationTakesTheRecordAsZenithAngleAndHorizontalAngle)
{
  McRig rig(38400);
  EXPECT_FALSE(rig.station->ExtractMeasurement(
      (McRecord("001234", "0100000", "0450000", 't', '1') + "12").c_str(), true));
  ASSERT_TRUE(rig.station->ExtractMeasurement(
      (McRecord("001234", "0100000", "0450000", 't', '1') + "123").c_str(), true));
  TS_Measurement m;
  rig.station->GetTrackHVD(m);
  EXPECT_TRUE(m.HasDistance());
  EXPECT_DOUBLE_EQ(m.slopeDistance, 12.34);
  EXPECT_NEAR(m.verticalAngle, 80.0 * kMcDeg, 1e-9);
  EXPECT_NEAR(m.horizontalAngle, 45.0 * kMcDeg, 1e-9);
  EXPECT_EQ(m.target, 't');
  EXPECT_EQ(rig.station->TrackMode(), '1');
  // A status character other than '*', '?' or 't' leaves the previous one.
  ASSERT_TRUE(rig.station->ExtractMeasurement(
      (McRecord("******", "0100000", "0450000", 'x', '2') + "123").c_str(), true));
  rig.station->GetTrackHVD(m);
  EXPECT_FALSE(m.HasDistance());
  EXPECT_EQ(m.target, 't');
  EXPECT_EQ(rig.station->TrackMode(), '2');
  EXPECT_GE(rig.station->Notified(PSM_NEW_POSITION), 2u);
}

TEST(KorvelmMCConnection, RadioFoundAt9600IsSetToItsDefaultsAt38400AndReset)
{
  McRig rig(9600);
  rig.peer.SetAnswer("C93", "Q+000012345678-000000500000+000001000000f");
  rig.peer.SetAnswer("C94", "Q+0015000+0000000m");
  ASSERT_TRUE(rig.Connect());
  EXPECT_EQ(rig.peer.Rate(), 38400u);
  // At 9600: the check, the 28 register defaults with register 20 at the 38400 code, the reset.
  const auto search = rig.ModemFrom("@BCL");
  ASSERT_GE(search.size(), 32u);
  EXPECT_EQ(search[1], "@VER");
  EXPECT_EQ(Count(search, "@REG20:07H"), 1u);
  // At 38400 the radio is reset and checked, then its channel set.
  const auto heard = rig.peer.ModemHeard();
  const auto channel = std::find(heard.begin(), heard.end(), "@REG02:06H");
  ASSERT_NE(channel, heard.end());
  EXPECT_EQ(Count(std::vector<std::string>(heard.begin(), channel), "@RST"), 2u);
  EXPECT_TRUE(rig.peer.HeardInstrument("ZSE11+21*0000510"
                                       "0005"
                                       "0030"
                                       "0005"
                                       "0030"
                                       "1d"));
  EXPECT_TRUE(rig.peer.HeardInstrument("ZP3+0001034"));
  // "C93" in feet; the station is the instrument's axis: the ground mark plus the height.
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_DOUBLE_EQ(station.north, 1234.5678 * 0.3048006096012192);
  EXPECT_DOUBLE_EQ(station.elev, 100.0 * 0.3048006096012192 + 1.5);
  EXPECT_GT(rig.peer.Noise(), 0u); // the station's first tries at 38400 went unheard
}

TEST(KorvelmMCConnection, RadioAlreadyAt38400IsNotResetToDefaults)
{
  McRig rig(38400, 9);
  ASSERT_TRUE(rig.Connect());
  const auto heard = rig.peer.ModemHeard();
  EXPECT_EQ(Count(heard, "@REG20:"), 0u);
  EXPECT_EQ(rig.peer.Noise(), 0u);
  // The channel of the record, then the radio reset once more.
  const auto channel = std::find(heard.begin(), heard.end(), "@REG02:09H");
  ASSERT_NE(channel, heard.end());
  ASSERT_NE(channel + 1, heard.end());
  EXPECT_EQ(*(channel + 1), "@REG06:00H");
  EXPECT_NE(std::find(channel, heard.end(), "@RST"), heard.end());
}

TEST(KorvelmMCConnection, NoRadioAtAnyRateLeavesTheSensorClosed)
{
  // The modem listens at a rate the search never tries.
  McRig rig(14400);
  EXPECT_FALSE(rig.Connect());
  EXPECT_FALSE(rig.station->CommsConnected());
  EXPECT_TRUE(rig.peer.ModemHeard().empty());
}

TEST(KorvelmMCConnection, ARadioThatRefusesEveryChannelEndsTheConnectClosedWithoutWaitingForItself)
{
  // The station closes itself on the connect thread once its last channel try was refused; that
  // close must not wait for the thread it runs on.
  McRig rig(38400);
  rig.peer.RefuseModem("@REG02:");
  // The connect ends (a hang would keep it connecting past the rig's patience).
  EXPECT_FALSE(rig.Connect());
  EXPECT_FALSE(rig.station->Connecting());
  EXPECT_EQ(rig.station->GetCommsState(), COMMS_DISCONNECTED);
  ASSERT_NE(rig.station->Comms(), nullptr);
  EXPECT_FALSE(rig.station->Comms()->CommsIsOpen());
  EXPECT_EQ(Count(rig.peer.ModemHeard(), "@REG02:06H"), 10u);
  EXPECT_TRUE(rig.peer.InstrumentHeard().empty());
}

// Starts the station's connect and holds its thread inside the radio baud search (no radio
// answers at 38400 on a rig of another rate); empty if the search was not reached in time.
std::shared_ptr<SearchGate> HoldInsideBaudSearch(McRig& rig)
{
  auto gate = std::make_shared<SearchGate>();
  gate->portReadSide = &rig.station->PortReadSide();
  rig.station->searchTransport = [gate] { return new GatedSearchTransport(gate); };
  rig.station->OpenComms(true);
  std::unique_lock<std::mutex> hold(gate->lock);
  if (!gate->changed.wait_for(hold, kPatience, [&] { return gate->entered; }))
    return nullptr;
  return gate;
}

TEST(KorvelmMCConnection, AStationDeletedDuringItsBaudSearchClosesNoSearchTransportBeingDeleted)
{
  // No radio answers at 38400, so the connect thread goes on to the search, where it is held;
  // the station is then deleted on this thread, which closes the transport the search uses
  // while the search, let go by that close, puts its earlier transport back and deletes its own.
  McRig rig(14400);
  const auto gate = HoldInsideBaudSearch(rig);
  ASSERT_TRUE(gate);
  rig.station.reset();
  std::lock_guard<std::mutex> hold(gate->lock);
  EXPECT_TRUE(gate->deleted);
  EXPECT_FALSE(gate->deletedWhileClosing);
  EXPECT_FALSE(gate->searcherOutsidePort);
  EXPECT_FALSE(gate->closeWaitedOut);
  // The deleting thread's close, then the search's own before it deletes the transport.
  EXPECT_EQ(gate->closes, 2);
}

TEST(KorvelmMCConnection, AStationClosedDuringItsBaudSearchKeepsItsPortClosed)
{
  // The close ends the search; the search puts the station's own transport back but does not
  // open it again behind the close.
  McRig rig(14400);
  const auto gate = HoldInsideBaudSearch(rig);
  ASSERT_TRUE(gate);
  rig.station->CloseComms();
  {
    std::lock_guard<std::mutex> hold(gate->lock);
    EXPECT_TRUE(gate->deleted);
  }
  ASSERT_NE(rig.station->Comms(), nullptr);
  EXPECT_FALSE(rig.station->Comms()->CommsIsOpen());
}

TEST(KorvelmMCTracking, TheFirstFullRecordLocksAndGivesAPosition)
{
  McRig rig(38400);
  ASSERT_TRUE(rig.Connect());
  EXPECT_TRUE(rig.peer.HeardInstrument("C4A1"));
  EXPECT_TRUE(rig.station->TrackingRequested());
  // The instrument streams its record; the test sends it until the station has taken one.
  const std::string full = McRecord("001000", "0000000", "0000000", 't', '1');
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        rig.peer.SendRecord(full);
        return rig.station->PositionValid();
      },
      kPatience, std::chrono::milliseconds(5)));
  CGeoPoint p;
  ASSERT_TRUE(rig.station->GetPosition(p));
  // 10 m due north of the station (horizontal angle 0, level sight), at the station's height.
  EXPECT_NEAR(p.Northing(), 1010.0, 1e-6);
  EXPECT_NEAR(p.Easting(), 2000.0, 1e-6);
  EXPECT_GE(rig.station->Notified(PSM_TRACKING_GAINED), 1u);
  CString why;
  EXPECT_TRUE(rig.station->PositionDataValid(why, true));

  // Stopping sends "C4A0" while records still come, then "T30".
  EXPECT_TRUE(rig.station->StopFastPositioning());
  EXPECT_TRUE(rig.peer.HeardInstrument("T30"));
  EXPECT_FALSE(rig.station->PositionValid());
  EXPECT_FALSE(rig.station->TrackingRequested());
}

TEST(KorvelmMCTracking, SearchingIsReportedAndAnglesOnlyAreNot3D)
{
  McRig rig(38400);
  rig.peer.SetRecord(McRecord("******", "0000000", "0000000", 't', '2'));
  ASSERT_TRUE(rig.Connect());
  const std::string searching = McRecord("******", "0000000", "0000000", 't', '2');
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        rig.peer.SendRecord(searching);
        return rig.station->TrackMode() == '2';
      },
      kPatience, std::chrono::milliseconds(5)));
  EXPECT_FALSE(rig.station->PositionValid());
  CString why;
  EXPECT_FALSE(rig.station->PositionDataValid(why, true));
}

TEST(KorvelmMCTracking, TrackingSpeedAndTheSingleBaudRate)
{
  McRig rig(38400);
  unsigned long rates[16] = {};
  int count = 0;
  EXPECT_EQ(rig.station->AllowableBaudRates(rates, count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(rates[0], 38400u);
  EXPECT_TRUE(rig.station->SetTrackingSpeed(2)); // unconnected: stored only
  EXPECT_TRUE(rig.peer.InstrumentHeard().empty());
  ASSERT_TRUE(rig.Connect());
  EXPECT_TRUE(rig.station->SetTrackingSpeed(1));
  EXPECT_TRUE(rig.peer.HeardInstrument("ZD21"));
  EXPECT_FALSE(rig.station->SetTrackingSpeed(3));
  EXPECT_EQ(CKorvelmMC::RadioConfigurationBitmapID(), 15082u);
  EXPECT_EQ(rig.station->Identifier(), CString(L"TotalStation"));
}

TEST(KorvelmMCMachineFile, SearchRangesAndHomeDirectionGoThroughTheMachineFile)
{
  McRig rig(38400);
  rig.station->SetHomePosition(1.25, 1.5);
  rig.station->SetCommsState(COMMS_DISCONNECTED);
  rig.station->BuildXML(rig.file);
  McStation copy(CString(L"TS1"), rig.file, nullptr);
  bool changed = false;
  copy.UpdateParametersFromXML(rig.file, changed);
  EXPECT_DOUBLE_EQ(copy.HomeH(), 1.25);
  EXPECT_DOUBLE_EQ(copy.HomeV(), 1.5);
  EXPECT_NEAR(copy.SearchRangeH(), 0.5235987756, 1e-6); // the file keeps six decimals
  EXPECT_NEAR(copy.SearchRangeV(), 0.0872664626, 1e-6);
  copy.CloseComms();
}

namespace {

// An event thread that can be held inside its time-out handling, as a slow handler would be.
struct HeldEventsMc : McStation {
  using McStation::McStation;
  void EventTimeout() override
  {
    {
      std::lock_guard<std::mutex> hold(lock);
      threads.insert(std::this_thread::get_id());
    }
    calls.fetch_add(1);
    if (holding.load()) {
      entered.store(true);
      ::WaitForSingleObject(release, INFINITE);
    }
    McStation::EventTimeout();
  }

  size_t Threads()
  {
    std::lock_guard<std::mutex> hold(lock);
    return threads.size();
  }
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::atomic<bool> holding{false};
  std::atomic<bool> entered{false};
  std::atomic<int> calls{0};
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

} // namespace

TEST(KorvelmMCEventThread, AnEarlierThreadThatDoesNotEndInTimeIsStoppedAndNeverRunsBesideANewOne)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateRecord(Record(L"TS1", L"Serial Radio"));
  RecordingClock clock;
  auto station = std::make_unique<HeldEventsMc>(CString(L"TS1"), file, nullptr);
  StationWaits waits = FastWaits();
  waits.EventTimeout = 1;
  waits.ThreadJoin = 10;
  station->SetWaits(waits);
  station->SetStationClock(&clock);

  ASSERT_TRUE(station->RestartEventThreadBounded());
  station->holding.store(true);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return station->entered.load(); }, kPatience,
                                          std::chrono::milliseconds(1)));
  // Held past the join wait: the restart gives up instead of starting a second thread.
  EXPECT_FALSE(station->RestartEventThreadBounded());
  EXPECT_EQ(station->StuckThreads(), 1);
  EXPECT_EQ(station->Threads(), 1u);
  // Let go, the old thread finds its stop signal still set and ends.
  station->holding.store(false);
  ::SetEvent(station->release);
  EXPECT_TRUE(station->ReapStuckThreads(20000));
  // Now a restart runs one new thread (its id may be the ended thread's again).
  const int before = station->calls.load();
  ASSERT_TRUE(station->RestartEventThreadBounded());
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return station->calls.load() > before; }, kPatience,
                                          std::chrono::milliseconds(1)));
  station->CloseComms();
  EXPECT_TRUE(station->ReapStuckThreads(0));
  const HANDLE release = station->release;
  station.reset();
  ::CloseHandle(release);
}

namespace {

// The rig on a clock that moves only when the test moves it (its waits are real, up to a
// minute, and every exchange is answered at once).
struct HeldMcRig : McRig {
  HeldMcRig() : McRig(38400)
  {
    StationWaits waits = FastWaits();
    waits.EventTimeout = 60000; // no silence handling while the test holds the clock
    station->SetWaits(waits);
    station->SetStationClock(&held);
  }
  // Closed while the held clock its threads read still exists; the clock moves past the stop's
  // bounded waits, which end by the clock, and on with the close's pauses: a record the read
  // thread takes after the jump marks the station streaming at that held moment, and the close's
  // stop requests, repeated while it streams, would otherwise never reach their limit.
  ~HeldMcRig()
  {
    held.Advance(60000);
    held.MoveWithPauses();
    station->CloseComms();
  }
  // Sends `record` until the station has taken one more measurement.
  bool Deliver(const std::string& record)
  {
    const size_t before = station->Notified(PSM_NEW_POSITION);
    return testsupport::WaitFor(
        [&] {
          peer.SendRecord(record);
          return station->Notified(PSM_NEW_POSITION) > before;
        },
        kPatience, std::chrono::milliseconds(5));
  }
  HeldClock held{60000};
};

} // namespace

TEST(KorvelmMCTracking, ThePrismIsLostAfter2500MsWithoutAFullRecordAndT34ReArmsTheInstrument)
{
  HeldMcRig rig;
  ASSERT_TRUE(rig.Connect());
  const std::string full = McRecord("001000", "0000000", "0000000", 't', '1');
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        rig.peer.SendRecord(full);
        return rig.station->PositionValid();
      },
      kPatience, std::chrono::milliseconds(5)));
  // Copies of the locking record may still be on the line: one of them read after the clock
  // moves would count as a fresh full record. A marker record, sent once and read after them
  // all, drains the line before the clock moves.
  rig.peer.SendRecord(McRecord("001000", "0000000", "0100000", 't', '1'));
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.station->TrackedHorizontal() > 5.0 * kMcDeg; },
                                          kPatience, std::chrono::milliseconds(1)));
  const std::string anglesOnly = McRecord("******", "0000000", "0000000", 't', '0');
  // 1000 ms later, angles only: still valid (the last full record is recent enough).
  rig.held.Advance(1000);
  ASSERT_TRUE(rig.Deliver(anglesOnly));
  EXPECT_TRUE(rig.station->PositionValid());
  EXPECT_EQ(rig.station->Notified(PSM_TRACKING_LOST), 0u);
  // 2500 ms after the last full record: lost, and "T34" re-arms the instrument (its mode is '0'
  // and the last start of tracking is more than 3000 ms ago).
  rig.held.Advance(2600);
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        rig.peer.SendRecord(anglesOnly);
        return !rig.station->PositionValid();
      },
      kPatience, std::chrono::milliseconds(5)));
  EXPECT_GE(rig.station->Notified(PSM_TRACKING_LOST), 1u);
  EXPECT_GE(rig.station->Notified(PSM_NO_POSITION), 1u);
  ASSERT_TRUE(testsupport::WaitForQuickly([&] { return rig.peer.HeardInstrument("T34"); }, kPatience,
                                          std::chrono::milliseconds(1)));
  // A full record locks again (records still on their way are spaced by the clock's steps).
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        rig.held.Advance(100);
        rig.peer.SendRecord(full);
        return rig.station->PositionValid();
      },
      kPatience, std::chrono::milliseconds(5)));
}

TEST(KorvelmMCExchange, ExchangesFromTwoThreadsEachGetTheirOwnAnswer)
{
  McRig rig(38400);
  ASSERT_TRUE(rig.Connect());
  rig.peer.SetAnswer("C93", "Q+000010000000+000020000000+000001000000m");
  std::atomic<int> failures{0};
  std::thread speeds([&] {
    for (int i = 0; i < 10; ++i)
      if (!rig.station->SetTrackingSpeed(i % 3))
        ++failures;
  });
  std::thread stations([&] {
    for (int i = 0; i < 5; ++i)
      if (!rig.station->GetStationCoords())
        ++failures;
  });
  speeds.join();
  stations.join();
  EXPECT_EQ(failures.load(), 0);
  geo_nee station;
  rig.station->GetStation(station);
  EXPECT_DOUBLE_EQ(station.north, 1000.0);
  EXPECT_DOUBLE_EQ(station.east, 2000.0);
}
