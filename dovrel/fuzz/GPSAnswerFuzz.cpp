// Fuzz target for the receiver's answer handling: any answer text, tagged with any number or with
// none, read as the answer to any command of the table or a free-text command while its exchange
// waits. The caller's answer buffer and calibration text must never be written beyond their
// sizes, and nothing may fault.
//
// Input: two bytes of the command in flight, a byte of flags (an "ER" answer, an untagged answer,
// a tag of another number), then the answer text. Seeds: `VELMORA_FUZZ_SEEDS=corpus
// dovrel_gnss_tests` leaves the answer tests' cases in corpus/gpsanswer.
#include "dovrel/fuzz/FuzzReceiver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 3)
    return 0;
  FuzzGPS& gps = FuzzReceiver();
  gps.Force(COMMS_CONNECTED);
  const jgps_CommandType command = (static_cast<jgps_CommandType>(data[0]) << 8 | data[1]) & 0xFFF;
  const std::uint8_t flags = data[2];
  const std::string text(reinterpret_cast<const char*>(data + 3), std::min<std::size_t>(size - 3, 4000));

  // The caller's slots, with guard bytes behind them.
  char answer[16 + 8];
  std::memset(answer, 0x5A, sizeof answer);
  std::vector<CGPSNTRIPMountPoint> points;
  int mode = 0;
  JCommandParameters& slots = gps.Parameters();
  slots.AnswerBuffer = answer;
  slots.AnswerLength = 15;
  slots.MountPoints = &points;
  slots.InputMode = &mode;
  std::memset(slots.CalibrationData, 0, sizeof slots.CalibrationData);

  std::string body;
  if (!(flags & 2))
    body = JCommandTag(flags & 4 ? (command + 1) & 0xFFF : command);
  body += text;
  const std::string message = std::string(flags & 1 ? "ER" : "RE") + [&] {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03X", static_cast<unsigned>(body.size() & 0xFFF));
    return std::string(digits);
  }() + body.substr(0, 0xFFF);
  std::vector<std::uint8_t> buffer(message.begin(), message.end());
  buffer.push_back(0);

  gps.BeginAnswerFor(command);
  gps.ParseJGPSData(buffer.data(), buffer.data() + message.size(), message.size() - JGPS_HeaderLength);
  gps.EndAnswer();
  slots.InputMode = nullptr;

  for (std::size_t i = 16; i < sizeof answer; ++i)
    if (answer[i] != 0x5A)
      __builtin_trap();
  if (std::memchr(slots.CalibrationData, 0, sizeof slots.CalibrationData) == nullptr)
    __builtin_trap();
  if (slots.AnswerBuffer || slots.MountPoints)
    __builtin_trap();
  gps.Force(COMMS_DISCONNECTED);
  return 0;
}
