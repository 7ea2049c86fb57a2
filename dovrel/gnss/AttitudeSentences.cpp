/*
 * Turns a receiver's attitude texts into structures and angles. Both sentence parsers find their
 * marker through FieldsAfter, scan into locals and fill the caller's structure only once every
 * field was read, so a false return leaves it as it was. They hand out the checksum the sentence
 * carries without comparing it; NMEASentenceChecksum computes the value to compare it with. The
 * baseline decoder checks its own frame. Nothing here keeps state between calls.
 */
#include "dovrel/gnss/AttitudeSentences.h"

#include "dovrel/gnss/JMessageStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kVisorMarker[] = "PQelvR,VHD,";
constexpr char kAttitudeMarker[] = "PQelvR,ATT,";

const char* FieldsAfter(const char* sentence, const char* marker)
{
  if (!sentence)
    return nullptr;
  const char* at = std::strstr(sentence, marker);
  return at ? at + std::strlen(marker) : nullptr;
}

} // namespace

bool ParseVisorSentence(const char* sentence, gps_VisorData& data, unsigned& checksum)
{
  const char* fields = FieldsAfter(sentence, kVisorMarker);
  if (!fields)
    return false;
  float v1, heading, pitch, v[4];
  char s1, s2;
  int n[5];
  unsigned sum = 0;
  // The count reaches 15 only when the hexadecimal checksum after the '*' was read too; an empty
  // number stops the scan early.
  if (std::sscanf(fields, "%f,%c,%c,%f,%f,%f,%f,%f,%f,%d,%d,%d,%d,%d*%2X", &v1, &s1, &s2, &heading, &pitch, &v[0],
                  &v[1], &v[2], &v[3], &n[0], &n[1], &n[2], &n[3], &n[4], &sum) != 15)
    return false;
  data.Value1 = v1;
  data.Status[0] = s1;
  data.Status[1] = s2;
  data.Heading = heading;
  data.Pitch = pitch;
  for (int i = 0; i < 4; ++i)
    data.Values[i] = v[i];
  // Only the low eight bits stay: 300 is kept as 44.
  for (int i = 0; i < 5; ++i)
    data.Integers[i] = static_cast<std::uint8_t>(n[i]);
  checksum = sum;
  return true;
}

bool ParseAttitudeSentence(const char* sentence, gps_AttitudeSentence& data, unsigned& checksum)
{
  const char* fields = FieldsAfter(sentence, kAttitudeMarker);
  if (!fields)
    return false;
  char first, last;
  float value, heading, pitch;
  unsigned sum = 0;
  if (std::sscanf(fields, "%c,%f,%f,%f,%c*%2X", &first, &value, &heading, &pitch, &last, &sum) != 6)
    return false;
  data.First = first;
  data.Value = value;
  data.Heading = heading;
  data.Pitch = pitch;
  data.Last = last;
  checksum = sum;
  return true;
}

int NMEASentenceChecksum(const char* sentence, std::size_t limit)
{
  if (!sentence)
    return -1;
  const char* start = std::strstr(sentence, "PQelvR,");
  if (!start)
    return -1;
  unsigned sum = 0;
  // Meeting the limit or the terminator before a '*' gives -1, which cannot be mistaken for a sum,
  // since sums stay within 0 to 255.
  for (std::size_t i = 0; i < limit && start[i]; ++i) {
    if (start[i] == '*')
      return static_cast<int>(sum);
    sum ^= static_cast<unsigned char>(start[i]);
  }
  return -1;
}

double AntennaCrossSlope(double pitch, double machinePitch)
{
  const double c = std::cos(machinePitch);
  // Pitch 1.0 on a machine pitched 1.2 gives a ratio of about 2.32, which asin cannot take; the
  // clamp makes the result pi/2.
  const double ratio = c != 0.0 ? std::sin(pitch) / c : (std::sin(pitch) < 0 ? -1.0 : 1.0);
  return std::asin(std::clamp(ratio, -1.0, 1.0));
}

bool DecodeJGPSBaseline(const std::uint8_t* text, std::size_t length, jgps_Baseline& baseline)
{
  if (!text || length < JGPS_HeaderLength || text[0] != 'B' || text[1] != 'L')
    return false;
  std::size_t body = 0;
  for (int i = 2; i < 5; ++i) {
    const std::uint8_t c = text[i];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    if (digit < 0)
      return false;
    body = body * 16 + static_cast<std::size_t>(digit);
  }
  // The length digits count the record and its checksum byte: "022" is 34, the least accepted, and
  // the checksum is then byte 38 of the text.
  if (body < JGPS_BaselineLength + 1 || length < JGPS_HeaderLength + body)
    return false;
  if (text[body + 4] != gps_JCheckSum(text, body + 4))
    return false;
  const std::uint8_t* b = text + JGPS_HeaderLength;
  std::memcpy(&baseline.Vector.x, b, 8);
  std::memcpy(&baseline.Vector.y, b + 8, 8);
  std::memcpy(&baseline.Vector.z, b + 16, 8);
  std::memcpy(&baseline.RMS, b + 24, 8);
  baseline.SolutionType = b[32];
  return true;
}

std::uint16_t JGPSAttitudeFix(std::uint8_t solutionType)
{
  switch (solutionType) {
  case 0: return 0;
  case 1: return 0x03;
  case 2: return 0x07;
  case 3: return 0x0B;
  default: return 0x1B;
  }
}
