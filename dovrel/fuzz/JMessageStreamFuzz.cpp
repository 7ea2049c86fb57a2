// Fuzz target for the receiver's message stream: any byte stream, read in pieces whose sizes the
// input chooses, must frame (messages and sentences, from the framer's block buffer) without a
// fault; every message view must stay inside the bytes that arrived, every sentence inside its
// limit, the navigation and machine-integration decoders must accept only their own checked
// messages (the machine records' values within their ranges), and the auxiliary
// receiver's reassembly must hand on only whole messages that fit.
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_gnss_tests` leaves the tests' streams in
// corpus/jmessagestream.
#include "dovrel/gnss/JMessageStream.h"
#include "dovrel/gnss/JMachineMessages.h"
#include "dovrel/gnss/JNavigationMessages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The machine-integration decoders, each on the messages of its own type as the driver calls
// them: a record is taken only with a good checksum, and what it gives stays in its ranges.
void CheckMachineRecords(const JGPSMessage& m)
{
  bool taken = false;
  switch (m.Type) {
  case JGPS_DN:
  case JGPS_Dn: {
    jgps_DozerNav nav;
    taken = DecodeJGPSDozerNav(m, m.Type == JGPS_Dn, nav);
    break;
  }
  case JGPS_DM: {
    jgps_MachineData data;
    taken = DecodeJGPSMachineData(m, data);
    break;
  }
  case JGPS_DI: {
    jgps_MachineInfo info;
    taken = DecodeJGPSMachineInfo(m, info);
    if (taken && (info.BladeType < 0 || info.BladeType > 3))
      __builtin_trap();
    break;
  }
  case JGPS_Da: {
    std::uint8_t bytes[10];
    taken = DecodeJGPSHydraulics(m, bytes);
    break;
  }
  case JGPS_RR: {
    jgps_ControlStatus status;
    taken = DecodeJGPSControlStatus(m, status);
    break;
  }
  case JGPS_LC: {
    jgps_LevelCompass lc;
    taken = DecodeJGPSLevelCompass(m, lc);
    break;
  }
  default:
    return;
  }
  if (taken && (!m.ChecksumGood || !m.Complete))
    __builtin_trap();
}

void CheckView(const JGPSMessage& m, const std::uint8_t* begin, const std::uint8_t* end)
{
  // Without a whole header there is no body, and nothing is complete.
  if (!m.Body && (m.Complete || m.Received != 0 || !m.Text.empty()))
    __builtin_trap();
  if (m.Received > m.Length || (m.Body && m.Complete != (m.Received == m.Length)))
    __builtin_trap();
  if (m.Body && (m.Body < begin || m.Body + m.Received > end))
    __builtin_trap();
  const auto* text = reinterpret_cast<const std::uint8_t*>(m.Text.data());
  if (!m.Text.empty() && (text < m.Body || text + m.Text.size() > m.Body + m.Received))
    __builtin_trap();
  JGPSWrappedData wrapped;
  if (GetJGPSWrappedData(m, wrapped) && wrapped.Count > 0 &&
      (wrapped.Data < m.Body || wrapped.Data + wrapped.Count > m.Body + m.Received))
    __builtin_trap();
  if (m.Type == JGPS_DataLinkStatus)
    JGPSTextChecksumGood(m);
  // Every navigation decoder on every message: each must refuse what is not its own or too short.
  jgps_GeodeticPosition position;
  jgps_SVStatus status;
  jgps_SVStatusExt ext;
  jgps_GPSTime time;
  jgps_DOP dop;
  jgps_Accuracy accuracy;
  jgps_Covariance covariance;
  jgps_Velocity velocity;
  jgps_UTCParameters utc;
  std::uint32_t timeOfDay = 0;
  const int decoded = DecodeJGPSGeodeticPosition(m, position) + DecodeJGPSPositionStats(m, status) +
                      DecodeJGPSXPositionStats(m, ext) + DecodeJGPSGPSTime(m, time) +
                      DecodeJGPSDilutionOfPrecision(m, dop) + DecodeJGPSPositionAccuracy(m, accuracy) +
                      DecodeJGPSPositionCovariance(m, covariance) + DecodeJGPSGeodeticVelocity(m, velocity) +
                      DecodeJGPSUTCParameters(m, utc) + DecodeJGPSReceiverTime(m, timeOfDay);
  if (decoded > 1 || (decoded == 1 && !m.ChecksumGood))
    __builtin_trap();
  CheckMachineRecords(m);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The stream through the framer, each read limited by the byte it starts at.
  std::size_t at = 0;
  int quiet = 0;
  CJMessageFramer framer([&](std::uint8_t* into, int count) {
    if (at >= size)
      return 0;
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), 1 + data[at] % 64);
    const std::size_t take = std::min(n, size - at);
    std::memcpy(into, data + at, take);
    at += take;
    return static_cast<int>(take);
  });
  // Sentences after a '$' are read to their line feed within a limit the input's first byte
  // chooses: each must stay within the limit and its terminating zero.
  const std::size_t limit = size > 0 ? 1 + data[0] % 96 : 1;
  char sentence[98];
  while (quiet < 2) {
    const CJMessageFramer::Result r = framer.ReadNext();
    if (r == CJMessageFramer::Result::Message) {
      const JGPSMessage m = framer.Message();
      CheckView(m, framer.Buffer(), framer.Buffer() + framer.Received());
    } else if (r == CJMessageFramer::Result::Nmea) {
      std::memset(sentence, 0x55, sizeof sentence);
      int lastRead = 0;
      framer.ReadSentence(sentence, limit, lastRead);
      if (std::memchr(sentence, 0, limit + 1) == nullptr || sentence[limit + 1] != 0x55)
        __builtin_trap();
    } else {
      ++quiet; // a time-out here may only drop a header; the second ends the run
    }
    if (framer.Buffered() > CJMessageFramer::BlockSize)
      __builtin_trap();
  }

  // The same bytes as an auxiliary receiver's wrapped pieces.
  CJReassemblyBuffer reassembly;
  const auto parse = [](const std::uint8_t* message, std::size_t length) {
    if (length + JGPS_HeaderLength >= CJReassemblyBuffer::Capacity)
      __builtin_trap();
    const JGPSMessage m = ParseJGPSMessage(message, length + JGPS_HeaderLength, length);
    if (!m.Complete)
      __builtin_trap();
    CheckView(m, message, message + length + JGPS_HeaderLength);
  };
  for (std::size_t i = 0; i < size;) {
    const std::size_t n = std::min<std::size_t>(size - i, 1 + data[i] * 7 % 700);
    reassembly.Append(data + i, n, parse);
    if (reassembly.Size() >= CJReassemblyBuffer::Capacity)
      __builtin_trap();
    i += n;
  }

  // One message as the input stands.
  CheckView(ParseJGPSMessage(data, size, size >= 5 ? size - 5 : 0), data, data + size);
  return 0;
}
