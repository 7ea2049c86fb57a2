/*
 * Turns commands into framed text and received bytes into values, without keeping any state. A
 * command body is completed by Frame; a reply goes through After, which finds the end of its
 * prefix, and in most readers through Rest, which makes the text that the fields are parsed from.
 * The readers report failure through their result, so callers must check it before using the
 * outputs.
 */
#include "dovrel/laser/SorvikTransmitterReplies.h"

#include "project/SorvikTransmitterParams.h"

#include <algorithm>
#include <cstdio>

namespace sorvik_tx {

namespace {

// The position just after `sought` within the bytes, or npos.
std::size_t After(const std::uint8_t* bytes, std::size_t count, std::string_view sought)
{
  if (!bytes)
    return std::string_view::npos;
  // The view carries its length, so zero bytes before the prefix do not stop the search.
  const std::string_view received(reinterpret_cast<const char*>(bytes), count);
  const std::size_t at = received.find(sought);
  // The result equals the byte count when the sought text ends the data; readers that step over
  // one more character test for that first.
  return at == std::string_view::npos ? at : at + sought.size();
}

// The received bytes from `from` on as a terminated text (a zero byte among them ends it, as it
// ends the text the fields are read from).
std::string Rest(const std::uint8_t* bytes, std::size_t count, std::size_t from)
{
  // Needs `from` to be no greater than `count`, or the subtraction would wrap round.
  std::string rest(reinterpret_cast<const char*>(bytes) + from, count - from);
  const std::size_t zero = rest.find('\0');
  if (zero != std::string::npos)
    rest.resize(zero);
  return rest;
}

std::string Body(const char* format, int a, int b)
{
  char text[64];
  // Both numbers are passed for either format; printf ignores surplus arguments, so the
  // calibration body simply leaves `b` unused. The longest body, two eleven-character numbers,
  // takes 27 characters.
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

} // namespace

std::string Frame(std::string_view body)
{
  std::string frame(kPrefix);
  frame += body;
  // The check covers the body without the prefix. It is one byte, so the format below gives
  // exactly two digits, for example 0A for ten.
  const std::uint8_t check = CSorvikTransmitterParams::CheckSum(
      reinterpret_cast<const std::uint8_t*>(body.data()), static_cast<std::int32_t>(body.size()));
  char tail[8];
  std::snprintf(tail, sizeof tail, "%02X%c%c", check, 13, 10);
  frame += tail;
  return frame;
}

std::string IdentityBody()
{
  return "P,@";
}

std::string CalibrationBody(int block)
{
  return Body("Z,%i,@", block, 0);
}

std::string CurrentAdjustmentBody()
{
  return "M,@";
}

std::string FactoryAdjustmentBody()
{
  return "K,@";
}

std::string SetAdjustmentBody(int axis1, int axis2)
{
  return Body("J,%i,%i,@", axis1, axis2);
}

IdentityReply ReadIdentity(const std::uint8_t* bytes, std::size_t count, CString& firmware)
{
  const std::size_t from = After(bytes, count, "%NSP>T%P,");
  if (from == std::string_view::npos)
    return IdentityReply::NotFound;
  const std::string rest = Rest(bytes, count, from);
  // A reply continuing with "1.2,x" gives "1.2". `firmware` is left alone unless the result is
  // Read.
  const std::size_t comma = rest.find(',');
  if (comma == std::string::npos || comma == 0)
    return IdentityReply::Empty;
  firmware = CString(rest.substr(0, comma).c_str());
  return IdentityReply::Read;
}

bool ReadCalibration(const std::uint8_t* bytes, std::size_t count, CalibrationReply& reply)
{
  // Reset first, so that a reply without the prefix reports zero fields.
  reply = CalibrationReply{};
  std::size_t from = After(bytes, count, "%NSP>T%Z");
  if (from == std::string_view::npos)
    return false;
  // The fields start after the letter's comma, whatever that character is.
  if (from >= count)
    return false;
  ++from;
  const std::string rest = Rest(bytes, count, from);
  short v[10] = {};
  int channel = 0, block = 0;
  // The width 5 includes the sign: "-1234" fits, but for "-12345" the scan stops at the 5 where a
  // comma is expected, and the later fields stay zero.
  const int read =
      std::sscanf(rest.c_str(), "%i,%i,%05hd,%05hd,%05hd,%05hd,%05hd,%05hd,%05hd,%05hd,%05hd,%05hd", &channel,
                  &block, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]);
  // sscanf returns a negative value for an empty text, which is counted here as zero fields.
  reply.fields = std::max(read, 0);
  reply.channel = channel;
  reply.block = block;
  std::copy(std::begin(v), std::end(v), reply.values);
  return reply.fields == 12;
}

bool ReadAdjustment(char letter, const std::uint8_t* bytes, std::size_t count, std::int16_t& axis1,
                    std::int16_t& axis2)
{
  std::string sought(kPrefix);
  sought += letter;
  std::size_t from = After(bytes, count, sought);
  if (from == std::string_view::npos || from >= count)
    return false;
  ++from;
  const std::string rest = Rest(bytes, count, from);
  short a = 0, b = 0;
  // Here the width is four characters including the sign, so "-123" is the longest negative value.
  // The outputs are set only when both axes were read.
  if (std::sscanf(rest.c_str(), "%04hd,%04hd", &a, &b) != 2)
    return false;
  axis1 = a;
  axis2 = b;
  return true;
}

bool ReadAcknowledgement(const std::uint8_t* bytes, std::size_t count)
{
  return After(bytes, count, "%NSP>T%@01") != std::string_view::npos;
}

double ArcSecondsToRadians(double seconds)
{
  // Seconds to degrees, then degrees to radians: 3600 seconds are one degree, about 0.01745.
  return seconds / 3600.0 * 0.017453292519943295;
}

} // namespace sorvik_tx
