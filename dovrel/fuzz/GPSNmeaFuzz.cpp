// Fuzz target for the receiver's NMEA path: the sentences in the receiver's stream are read as
// the read thread reads them (up to the line feed, at most the sentence limit, the rest of a
// longer line read as the next sentence, each terminated by a zero) and decoded by the driver
// (DecodeNMEASentence: the heading-device and attitude sentences, their checksum, the antenna
// orientation, pitch and slope); lines that start with "BL" are handed over as the second
// receiver's baseline message of exactly their bytes (ReadAndDecodeAttitude). Nothing may fault
// or read past a sentence, and a sentence that does not parse, or whose checksum does not match,
// changes neither the heading-device data nor the antenna's orientation and pitch.
//
// Input: a flags byte (bit 0: the receiver has a position first; bit 1: connected), a byte giving
// the sentence limit (0: the driver's own), then the stream's bytes.
//
// Seeds: the streams in fuzz/seeds/gpsnmea/ and the sentences and baseline records in
// fuzz/seeds/attitudesentence/.
#include "dovrel/fuzz/FuzzReceiver.h"
#include "dovrel/gnss/AttitudeSentences.h"
#include "dovrel/gnss/GPSWaits.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hands one binary message to the driver as the framer leaves it.
void Deliver(FuzzGPS& gps, const char* id, const std::string& record)
{
  char head[8];
  std::snprintf(head, sizeof head, "%c%c%03X", id[0], id[1], static_cast<unsigned>(record.size() + 1));
  std::vector<std::uint8_t> buffer(head, head + JGPS_HeaderLength);
  buffer.insert(buffer.end(), record.begin(), record.end());
  buffer.push_back(gps_JCheckSum(buffer.data(), buffer.size()));
  const std::size_t length = buffer.size() - JGPS_HeaderLength;
  buffer.push_back(0);
  gps.ParseJGPSData(buffer.data(), buffer.data() + JGPS_HeaderLength + length, length);
}

template <class T> std::string Bytes(T value)
{
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A fixed position of the first antenna, with its solution and time.
void Position(FuzzGPS& gps)
{
  const char ps[8] = {4, 10, 7, 11, 8, 9, 6, 100};
  Deliver(gps, "PS", std::string(ps, 8));
  Deliver(gps, "PG", Bytes(0.8267) + Bytes(0.2061) + Bytes(312.5) + Bytes(0.01f) + std::string(1, '\4'));
  Deliver(gps, "GT", Bytes<std::uint32_t>(345600100) + Bytes<std::uint16_t>(1015));
}

struct Attitude {
  gps_VisorData visor;
  double orientation = 0.0;
  double pitch = 0.0;
};

Attitude Read(FuzzGPS& gps)
{
  Attitude a;
  gps.GetVisorData(a.visor);
  a.orientation = gps.AntennaOrientation();
  a.pitch = gps.AntennaPitch();
  return a;
}

bool Same(const Attitude& a, const Attitude& b)
{
  const gps_VisorData &x = a.visor, &y = b.visor;
  auto same = [](double p, double q) { return std::memcmp(&p, &q, sizeof p) == 0; };
  bool equal = same(x.Value1, y.Value1) && same(x.Heading, y.Heading) && same(x.Pitch, y.Pitch) &&
               std::memcmp(x.Status, y.Status, sizeof x.Status) == 0 &&
               std::memcmp(x.Integers, y.Integers, sizeof x.Integers) == 0;
  for (int i = 0; i < 4; ++i)
    equal = equal && same(x.Values[i], y.Values[i]);
  return equal && same(a.orientation, b.orientation) && same(a.pitch, b.pitch);
}

// True when the driver takes the sentence: it parses and its checksum matches.
bool Taken(const char* sentence, std::size_t limit)
{
  gps_VisorData visor;
  gps_AttitudeSentence attitude;
  unsigned checksum = 0;
  if (!ParseVisorSentence(sentence, visor, checksum) && !ParseAttitudeSentence(sentence, attitude, checksum))
    return false;
  return NMEASentenceChecksum(sentence, limit) == static_cast<int>(checksum);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  FuzzGPS& gps = FuzzReceiver();
  gps.Force((data[0] & 2) ? COMMS_CONNECTED : COMMS_DISCONNECTED);
  if (data[0] & 1)
    Position(gps);
  const std::size_t limit = data[1] ? data[1] : GPSWaits{}.NmeaLimit;
  std::size_t at = 2;
  std::vector<char> sentence(limit + 1);
  while (at < size) {
    // As the read thread reads a sentence: to the line feed or the limit.
    std::size_t count = 0;
    while (at < size && count < limit) {
      const char c = static_cast<char>(data[at++]);
      if (c == '\n')
        break;
      sentence[count++] = c;
    }
    sentence[count] = 0;
    if (count >= 2 && sentence[0] == 'B' && sentence[1] == 'L') {
      const std::vector<std::uint8_t> message(sentence.begin(), sentence.begin() + count);
      gps.ReadAndDecodeAttitude(message.data(), message.size());
      continue;
    }
    const Attitude before = Read(gps);
    gps.DecodeNMEASentence(sentence.data(), limit);
    if (!Taken(sentence.data(), limit) && !Same(before, Read(gps)))
      __builtin_trap();
  }
  gps.Force(COMMS_DISCONNECTED);
  return 0;
}
