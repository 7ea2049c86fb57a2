// A sister-brand station of the tests on the sister-brand instrument peer: a pseudo-terminal
// pair whose slave the station opens as a COM port through the real serial transport, the peer
// on the master, a machine file with the station's record, and the station (opened up by
// `tstest::Exposed`) made from it.
#pragma once

#include "dovrel/tests/support/totalstation/MireloPeer.h"
#include "dovrel/tests/support/totalstation/StationRig.h"

namespace tstest {

// A step clock whose pauses also move the tick counter on by their length (and last at most a
// millisecond): the event thread's wait ends only when an event comes or the test steps it, while
// a poll that pauses between its looks sees time pass.
class TrackingStepClock : public StepClock {
public:
  DWORD TickCount() const override { return StepClock::TickCount() + m_slept.load(); }
  void Sleep(DWORD ms) const override
  {
    m_slept.fetch_add(ms);
    StepClock::Sleep(ms);
  }

private:
  mutable std::atomic<DWORD> m_slept{0};
};

template <class Station> struct MireloRig {
  explicit MireloRig(const CString& connection = L"Serial Cable", const CStationClock* clock = nullptr)
      : peer(line)
  {
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetAngles(angles_DMS);
    CQuantityUnits::Instance()->SetCoords(coords_NEE);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", connection));
    station = std::make_unique<Exposed<Station>>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(clock ? clock : &recording);
  }
  ~MireloRig()
  {
    station->CloseComms();
    station.reset();
  }

  // Opens through the connect thread and waits until the connect sequence has ended; true when
  // the station is connected then.
  bool Connect()
  {
    station->OpenComms(true);
    const bool ended = testsupport::WaitForQuickly([&] { return !station->Connecting(); }, kPatience,
                                                   std::chrono::milliseconds(1));
    return ended && station->CommsConnected();
  }
  // Opens the link and starts the read thread only, without the connect sequence.
  bool OpenLink() { return station->OpenTotalStationComms(); }

  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  MireloPeer peer;
  CXMLMachineFile file;
  RecordingClock recording;
  std::unique_ptr<Exposed<Station>> station;
};

} // namespace tstest
