// A total station of the tests on the instrument peer: a pseudo-terminal pair whose slave the
// station opens as a COM port through the real serial transport, the peer on the master, a
// machine file holding the station's record, and the station made from it. `Exposed` opens a
// station class's protected operations to the tests and records what it notifies and shows.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/tests/support/totalstation/StationClocks.h"
#include "dovrel/tests/support/totalstation/TotalStationPeer.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/Controls.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tstest {

inline constexpr BYTE kPort = 14;
inline constexpr std::chrono::milliseconds kPatience{20000};

template <class Base> class Exposed : public Base {
public:
  using Base::Base;
  using Base::AddEvent;
  using Base::OpenTotalStationComms;
  using Base::ReduceToGrid;
  using Base::Request;
  using Base::SetCurrentGrid;

  void NotifyAll(UINT message, WPARAM, LPARAM) override
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    m_notes.push_back(message);
  }
  size_t Notified(UINT message) const
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    size_t n = 0;
    for (UINT m : m_notes)
      n += m == message ? 1 : 0;
    return n;
  }
  int MessageBoxText(UINT id, UINT) override
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    m_boxes.push_back(id);
    return IDOK;
  }
  std::vector<UINT> Boxes() const
  {
    std::lock_guard<std::mutex> hold(m_noteLock);
    return m_boxes;
  }
  void SetAckValue(int value) { this->m_nAckChecksum.store(value); }

private:
  mutable std::mutex m_noteLock;
  std::vector<UINT> m_notes;
  std::vector<UINT> m_boxes;
};

// Waits that keep a test in milliseconds where a pause is real (the event thread's time-out, a
// station on the system's clock): the peer answers at once, so the pauses of a measurement (the
// acknowledgement's, the angle mode's, the drain of a late reply, the settling after "Z34") need
// only the line's round trip. The event thread's silence check is long: the peers send their
// tracked positions every 10 to 100 ms, so only a loaded machine would leave them out past a short
// limit, read as a lost target; a test of the silence sets its own EventTimeout.
inline StationWaits FastWaits()
{
  StationWaits w;
  w.EventTimeout = 10000;
  w.ThreadJoin = 5000;
  w.DrainWait = 5;
  w.AckPause = 2;
  w.AnglesPause = 2;
  w.SingleMeasurementSettle = 20;
  w.ReadAnglesPoll = 200;
  w.ReplyPoll = 2;
  w.AutoTrackPoll = 5;
  w.ObservationPoll = 5;
  w.SimulatorTrackingPeriod = 100;
  w.SimulatorIdlePeriod = 1000;
  return w;
}

inline XMLTotalStation Record(const CString& name, const CString& connection)
{
  XMLTotalStation r;
  r.Name = name;
  r.Comms.ConnectionType = connection;
  r.Comms.ComPortNum = kPort;
  r.Comms.BaudRate = {};
  r.Comms.BaudRate[0] = 115200;
  r.ReflectorType = 0x7fffffff;
  return r;
}

template <class Station> struct StationRig {
  explicit StationRig(TotalStationPeer::Model model = TotalStationPeer::Model::Robotic,
                      const CString& connection = L"Serial Cable", const CStationClock* clock = nullptr)
      : peer(line, model)
  {
    // The stations take the display distance unit when they are made: metres here.
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    file.NewDocument();
    file.CreateRecord(Record(L"TS1", connection));
    station = std::make_unique<Exposed<Station>>(CString(L"TS1"), file, nullptr);
    station->SetWaits(FastWaits());
    station->SetStationClock(clock ? clock : &recording);
  }
  // Closed before it goes: its threads call its virtual operations, which must not run while the
  // object is being destroyed.
  ~StationRig()
  {
    station->CloseComms();
    station.reset();
  }

  // Opens through the connect thread and waits for the connection.
  bool Connect()
  {
    station->OpenComms(true);
    return testsupport::WaitForQuickly([&] { return station->CommsConnected() && !station->Connecting(); },
                                       kPatience, std::chrono::milliseconds(1));
  }

  testsupport::PtyLine line;
  testsupport::ScopedComName name{kPort, line.SlavePath()};
  TotalStationPeer peer;
  CXMLMachineFile file;
  RecordingClock recording;
  std::unique_ptr<Exposed<Station>> station;
};

// The station's baud list and proposed index as one text, "1200,2400 @1".
inline std::string RatesText(CTotalStation& station)
{
  unsigned long rates[16] = {};
  int count = 0;
  const int index = station.AllowableBaudRates(rates, count);
  std::ostringstream out;
  for (int i = 0; i < count; ++i)
    out << (i ? "," : "") << rates[i];
  out << " @" << index;
  return out.str();
}

} // namespace tstest
