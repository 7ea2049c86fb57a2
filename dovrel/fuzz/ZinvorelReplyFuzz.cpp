// Fuzz target for what the automatic-positioning station reads from its instrument: every reader
// of its fixed-width replies ("C12" distance, "C31" angles, "C50" mode, "ZP2" prism constant,
// "C90"/"C93" station, "C94" height) and of its 30-character tracking lines takes any bytes, as
// they come and without the last three (the checksum the read loop drops). Nothing may read past
// a reply or fault, whatever the instrument sends.
//
//   build-fuzz/bin/zinvorelreply_fuzz -max_total_time=600 corpus/
// with the corpus seeded from `VELMORA_FUZZ_SEEDS=corpus dovrel_totalstation_tests` (folder
// corpus/zinvorelreply).
#include "dovrel/totalstation/HalvexZinvorel.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void ReadEveryWay(const std::string& reply)
{
  ZinvorelDistanceReply d;
  ZinvorelTrackingLine t;
  std::string v, h;
  char unit = 0;
  double a = 0, b = 0, c = 0;
  (void)zinvorel::ReadDistanceReply(reply, d);
  (void)zinvorel::ReadTrackingLine(reply, t);
  (void)zinvorel::ReadPrismConstant(reply, a);
  (void)zinvorel::ReadTrackingMode(reply);
  (void)zinvorel::ReadAngleReply(reply, v, h, unit);
  (void)zinvorel::ReadStationReply(reply, 11, a, b, c);
  (void)zinvorel::ReadStationReply(reply, 13, a, b, c);
  (void)zinvorel::ReadHeightReply(reply, a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const std::string reply(reinterpret_cast<const char*>(data), size);
  ReadEveryWay(reply);
  if (reply.size() >= 3)
    ReadEveryWay(reply.substr(0, reply.size() - 3));
  return 0;
}
