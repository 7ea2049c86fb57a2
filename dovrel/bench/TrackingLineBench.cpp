// A tracking record of the external-link station travelling from the instrument (a peer on a
// pseudo-terminal) through the serial transport, the read thread, the record check and the
// station's tracking measurement, against the same bytes' bare trip over a pseudo-terminal,
// measured in the same run. The ratio is what the station's path costs in bare line trips.
#include "dovrel/tests/support/totalstation/ExtLinkPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace tstest;

// A locked tracking record with slope distance `mm` millimetres.
std::string TrackingRecord(int mm)
{
  std::string r(66, '0');
  r[0] = 'D';
  char distance[16];
  std::snprintf(distance, sizeof distance, "+%09d", mm * 10);
  r.replace(1, 10, distance);
  r[11] = 'm';
  r.replace(12, 8, "09000000");
  r.replace(20, 9, "004530000");
  r[29] = 'd';
  r[40] = '*';
  r[52] = '3';
  r[54] = '1';
  r[55] = 'l';
  return r;
}

// The seconds one `bytes` trip over a bare pseudo-terminal takes: written at the master, read
// whole at the raw slave.
double BareTrip(testsupport::PtyLine& line, int slave, const std::string& bytes)
{
  char buffer[256];
  const auto t = Clock::now();
  line.Write(bytes);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(slave, buffer, sizeof buffer);
    if (n <= 0)
      break;
    got += static_cast<size_t>(n);
  }
  return std::chrono::duration<double>(Clock::now() - t).count();
}

void BM_TrackingRecordVsBareLine(benchmark::State& state)
{
  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  ExtLinkPeer peer(line, ExtLinkPeer::Kind::Instrument);
  peer.SetAnswer("C90", "Q+0010000000+0020000000+0001000000m");
  peer.SetStopAcknowledged(true);
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CXMLMachineFile file;
  file.NewDocument();
  file.CreateRecord(Record(L"TS1", L"Serial External"));
  Exposed<CHalvexExtLinkTS> station(L"TS1", file, nullptr);
  station.SetWaits(FastWaits());
  station.OpenComms(true);
  if (!testsupport::WaitFor([&] { return station.CommsConnected() && !station.Connecting(); }, kPatience,
                            std::chrono::milliseconds(1)) ||
      !station.StartFastPositioning()) {
    state.SkipWithError("the station did not connect to the peer");
    return;
  }

  testsupport::PtyLine bare;
  const int slave = ::open(bare.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);

  double tracking = 0.0, trips = 0.0;
  int mm = 1000;
  for (auto _ : state) {
    ++mm;
    const std::string record = TrackingRecord(mm);
    const auto t = Clock::now();
    peer.SendRecord(record);
    const double wanted = mm / 1000.0;
    for (;;) {
      TS_Measurement m;
      station.GetTrackHVD(m);
      if (std::fabs(m.slopeDistance - wanted) < 1e-6)
        break;
    }
    tracking += std::chrono::duration<double>(Clock::now() - t).count();
    // The record as the peer frames it is the record, its checksum digits and the end byte.
    trips += BareTrip(bare, slave, record + "000\x03");
  }
  ::close(slave);
  station.CloseComms();
  state.counters["tracking/bare"] = tracking / trips;
}
BENCHMARK(BM_TrackingRecordVsBareLine)->Iterations(200)->UseRealTime();

} // namespace
