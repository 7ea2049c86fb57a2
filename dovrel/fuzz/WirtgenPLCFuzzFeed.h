// Feeds arbitrary bytes to the PLC controller's reply reader as its reader thread does: the input
// is cut into reads (the first byte of each says how long it is and whether the read failed), every
// 40-byte block is handed to the controller, and a control cycle with values from the bytes runs
// between reads. Checked: the reader never holds more than its buffer, every block is counted
// once, every command word stays within 0..1000 and each telegram carries its own checksum.
#pragma once

#include "dovrel/machine_controllers/WirtgenPLC.h"
#include "pemrin/XMLMachineFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wirtgen_plc_fuzz {

class FuzzedPLC : public CWirtgenPLC {
public:
  using CWirtgenPLC::CWirtgenPLC;
  void Receive(const BYTE* block, int length) { NewCyclicRxPacket(block, length); }
};

inline void Cycle(FuzzedPLC& plc, const std::uint8_t* v)
{
  plc.SetImplementElevation(static_cast<ImplementControlPosition>(v[0] % 6), (v[1] - 128) * 1e6 / 3.0, false);
  plc.SetCrossTrackError(static_cast<SteeringControlPosition>(4 + v[2] % 2), (v[3] - 128) / 10.0);
  plc.SetLegAngle(static_cast<SteeringControlPosition>(4 + v[2] % 2), (v[3] - 128) / 50.0);
  plc.Set3DSensorOK(static_cast<ImplementControlPosition>(v[0] % 2), (v[1] & 1) != 0);
  plc.SetSteeringStopped((v[2] & 2) != 0);
  plc.SetStopped((v[2] & 4) != 0);
  plc.SendElevationData();
  plc.SendSteeringData();
  std::vector<unsigned char> contents;
  plc.GetPacketContents(contents);
  if (contents.size() != CWirtgenPLC::kPacketContentsLength)
    __builtin_trap();
  for (int at = 14; at < 26; at += 2)
    if ((contents[at] | (contents[at + 1] << 8)) > CWirtgenPLC::kWordMax)
      __builtin_trap();
  if (CWirtgenPLC::Checksum(contents.data()) != contents[CWirtgenPLC::kChecksumByte])
    __builtin_trap();
}

inline void FeedWirtgenPLCReplies(const std::uint8_t* data, std::size_t size)
{
  CXMLMachineFile file;
  FuzzedPLC plc(file);
  CWirtgenPLCReplyReader reader;
  int blocks = 0;
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t head = data[at++];
    const std::size_t length = std::min<std::size_t>(head >> 1, size - at);
    if (head & 1) {
      reader.Clear(); // a failed read drops what is held
    } else {
      const std::size_t room = reader.Room();
      if (reader.Append(data + at, length) > room)
        __builtin_trap();
    }
    if (reader.Count() > CWirtgenPLCReplyReader::kCapacity)
      __builtin_trap();
    BYTE block[CWirtgenPLCReplyReader::kBlock];
    while (reader.Take(block)) {
      plc.Receive(block, static_cast<int>(sizeof block));
      ++blocks;
    }
    std::uint8_t values[4] = {head, 0, 0, 0};
    for (std::size_t i = 1; i < 4 && at + i - 1 < size; ++i)
      values[i] = data[at + i - 1];
    Cycle(plc, values);
    at += length;
  }
  int sent = 0;
  int received = 0;
  plc.GetPacketCounts(sent, received);
  if (received != blocks || sent != 0)
    __builtin_trap();
}

} // namespace wirtgen_plc_fuzz
