#include "dovrel/comms/NTRIPSourceTable.h"

#include <algorithm>

namespace {

constexpr std::string_view kRecord = "STR;";
// Fields 4 to 10 lie between the format field and the NMEA flag.
constexpr int kSkippedFields = 7;

bool Contains(std::string_view text, std::string_view part)
{
  return text.find(part) != std::string_view::npos;
}

} // namespace

NTRIPAnswer ClassifyCasterAnswer(std::string_view answer)
{
  if (Contains(answer, "ICY"))
    return NTRIPAnswer::Approved;
  if (Contains(answer, "SOURCETABLE"))
    return NTRIPAnswer::SourceTable;
  return NTRIPAnswer::Other;
}

int NTRIPFormatCode(std::string_view text)
{
  struct Rule {
    std::string_view part;
    int code;
  };
  static constexpr Rule kRules[] = {{"CMR+", 2},   {"CMR", 0},   {"RTCM 2", 1}, {"RTCM2", 1},
                                    {"RTCM 3", 3}, {"RTCM3", 3}, {"MSM", 3}};
  for (const Rule& rule : kRules)
    if (Contains(text, rule.part))
      return rule.code;
  return -1;
}

bool ParseNTRIPSourceTableBlock(std::string_view block, std::vector<CGPSNTRIPMountPoint>& mountPoints,
                                size_t maxEntries)
{
  for (size_t at = block.find(kRecord); at != std::string_view::npos; at = block.find(kRecord, at)) {
    const size_t nameStart = at + kRecord.size();
    const size_t nameEnd = block.find(';', nameStart);
    if (nameEnd == std::string_view::npos)
      return true;
    const size_t identifierEnd = block.find(';', nameEnd + 1);
    if (identifierEnd == std::string_view::npos)
      return true;
    const size_t formatEnd = block.find(';', identifierEnd + 1);
    const std::string_view name = block.substr(nameStart, nameEnd - nameStart);
    const std::string_view format =
        block.substr(identifierEnd + 1, formatEnd - std::min(formatEnd, identifierEnd + 1));

    CGPSNTRIPMountPoint mountPoint;
    int code = NTRIPFormatCode(format);
    if (code < 0)
      code = NTRIPFormatCode(name);
    mountPoint.Format = static_cast<WORD>(code < 0 ? 3 : code);
    if (formatEnd == std::string_view::npos)
      return true;
    at = formatEnd;
    for (int i = 0; i < kSkippedFields; ++i) {
      at = block.find(';', at + 1);
      if (at == std::string_view::npos)
        return true;
    }
    const std::string_view flags = block.substr(at + 1);
    mountPoint.NMEARequired = !flags.empty() && flags[0] == '1';
    mountPoint.NetworkSolution = flags.size() > 2 && flags[2] == '1';
    if (name.size() >= sizeof mountPoint.Name)
      continue;
    if (mountPoints.size() >= maxEntries)
      return false;
    std::copy(name.begin(), name.end(), mountPoint.Name);
    mountPoints.push_back(mountPoint);
  }
  return true;
}
