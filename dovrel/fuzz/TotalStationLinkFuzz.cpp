// Fuzz target for a total station's message dispatch: the bytes an instrument sends are cut into
// messages as the read loop cuts them (at the station's delimiter, a lone ACK or NAK ending a
// message by itself, purged past a thousand bytes without one) and each goes to the station's
// HandleMessage, which hands it to the acknowledgement, wait and reply paths and to the station
// kind's readers (ExtractMeasurement, ExtractSearchResponse, ExtractAngleMeasurement, the
// setting notifications). Then the station reads its angles (ReadAngles) from an instrument that
// answers each command it writes with the next message of the input. Every kind of station is
// driven this way; nothing may fault, read past a message or hang, and the reply buffer stays
// within its capacity.
//
// The station has no transport: what it writes goes to the scripted instrument, and its clock
// jumps over every pause and time-out instead of waiting.
//
// Input: a byte choosing the station kind (low four bits) and whether it is tracking (bit 4)
// and reads its angles (bit 5), then the instrument's bytes. Seeds: the inputs in
// fuzz/seeds/totalstationlink/ and the replies `VELMORA_FUZZ_SEEDS=corpus
// dovrel_totalstation_tests` leaves in corpus/totalstationmessage.
#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "dovrel/totalstation/HalvexZinvorel.h"
#include "dovrel/totalstation/Jasmerol.h"
#include "dovrel/totalstation/Korvelm.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/MireloTS.h"
#include "dovrel/totalstation/Morsiel.h"
#include "dovrel/totalstation/StationClock.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalStationFormats.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/base/Sync.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace {

// A clock that jumps over every pause and time-out: a wait returns at once, with the handle
// that is set or with a time-out after moving the time on by the wait's length.
class JumpClock : public CStationClock {
public:
  DWORD TickCount() const override { return m_now.load(); }
  DWORD WaitAny(DWORD count, const HANDLE* handles, DWORD ms) const override
  {
    const DWORD r = ::WaitForMultipleObjects(count, handles, FALSE, 0);
    if (r != WAIT_TIMEOUT)
      return r;
    m_now.fetch_add(ms ? ms : 1);
    return WAIT_TIMEOUT;
  }
  void Sleep(DWORD ms) const override { m_now.fetch_add(ms ? ms : 1); }

private:
  mutable std::atomic<DWORD> m_now{1000};
};

// The instrument's messages, in the order it sends them.
using Script = std::deque<std::string>;

// A station whose writes go to the scripted instrument: each command written is answered with
// the next message of the script, handed to the station as the read thread would hand it.
template <class Station> class Scripted : public Station {
public:
  Scripted(CXMLMachineFile& file, Script& script) : Station(CString(L"TS1"), file, nullptr), m_script(script) {}

  // The delimiter the station's read loop cuts messages at.
  std::string MessageDelimiter() const { return this->Delimiter(); }

  bool WriteString(const char* data, unsigned long) override
  {
    if (!data)
      return false;
    // An answer written while a message is handled (an ACK, an "N") gets no answer of its own.
    if (m_depth == 0 && !m_script.empty()) {
      const std::string message = std::move(m_script.front());
      m_script.pop_front();
      ++m_depth;
      this->HandleMessage(message);
      --m_depth;
    }
    return true;
  }

private:
  Script& m_script;
  int m_depth = 0;
};

CXMLMachineFile& MachineFile()
{
  static CXMLMachineFile* file = [] {
    auto* f = new CXMLMachineFile();
    f->NewDocument();
    return f;
  }();
  return *file;
}

struct Driven {
  std::unique_ptr<CTotalStation> station;
  std::string delimiter;
};

template <class Station> Driven Make(Script& script)
{
  auto station = std::make_unique<Scripted<Station>>(MachineFile(), script);
  std::string delimiter = station->MessageDelimiter();
  return {std::move(station), std::move(delimiter)};
}

Driven MakeStation(unsigned kind, Script& script)
{
  switch (kind % 11) {
  case 0: return Make<CTotalStation>(script);
  case 1: return Make<CHalvexTS>(script);
  case 2: return Make<CHalvexRoboticTS>(script);
  case 3: return Make<CHalvexZinvorel>(script);
  case 4: return Make<CHalvexExtLinkTS>(script);
  case 5: return Make<CLamvrisk>(script);
  case 6: return Make<CMireloTS>(script);
  case 7: return Make<CMireloRoboticTS>(script);
  case 8: return Make<CMorsiel>(script);
  case 9: return Make<CKorvelm>(script);
  default: return Make<CJasmerol>(script);
  }
}

// The messages of the byte stream, cut as the read loop cuts them.
Script Split(const std::string& delimiter, const std::uint8_t* data, std::size_t size)
{
  Script messages;
  tsformat::MessageSplitter splitter(delimiter);
  const std::string lone{tsformat::kACK, tsformat::kNAK};
  for (std::size_t i = 0; i < size; ++i) {
    if (splitter.Overflowing())
      splitter.Reset();
    if (!splitter.Add(static_cast<char>(data[i])) && !splitter.EndIfLone(lone))
      continue;
    messages.push_back(splitter.Message());
  }
  return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  static const JumpClock clock;
  Script script;
  Driven driven = MakeStation(data[0] & 0x0F, script);
  CTotalStation* station = driven.station.get();
  station->SetStationClock(&clock);
  if (data[0] & 0x10)
    station->UpdateTracking(true);
  Script messages = Split(driven.delimiter, data + 1, size - 1);
  if (data[0] & 0x20) {
    // The instrument answers the station's commands; the first half of the messages arrive
    // unprompted before the read.
    const std::size_t unprompted = messages.size() / 2;
    for (std::size_t i = 0; i < unprompted; ++i) {
      station->HandleMessage(messages.front());
      messages.pop_front();
    }
    script = std::move(messages);
    TS_Measurement m;
    station->ReadAngles(m);
  } else {
    for (const std::string& message : messages)
      station->HandleMessage(message);
  }
  if (station->ReplyText().size() >= 1024)
    __builtin_trap();
  return 0;
}
