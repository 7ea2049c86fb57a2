#include "AsBuiltCore/TileMergeDifference.h"

#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"

namespace asbuilt_core {

namespace {

SequenceStamp ReadStamp(Stream& stream)
{
  SequenceStamp stamp;
  stamp.major = ReadLE<std::uint64_t>(stream);
  stamp.minor = ReadLE<std::uint32_t>(stream);
  stamp.extra = ReadLE<std::uint32_t>(stream);
  return stamp;
}

void WriteStamp(Stream& stream, const SequenceStamp& stamp)
{
  WriteLE<std::uint64_t>(stream, stamp.major);
  WriteLE<std::uint32_t>(stream, stamp.minor);
  WriteLE<std::uint32_t>(stream, stamp.extra);
}

} // namespace

bool TileMergeDifference::MergeSequence(const TileDifference& difference)
{
  if (empty) {
    start = difference.start;
    empty = false;
  } else if (!(difference.start == end)) {
    VELMORA_LOG(TileMergeDifferenceLogger(), Poco::Message::PRIO_ERROR, "AsBuiltCore/TileMergeDifference",
                "tile difference out of sequence for merge");
    return false;
  }
  end = difference.end;
  return true;
}

void TileMergeDifference::ReadBase(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  for (auto& word : key)
    word = ReadLE<std::uint32_t>(stream);
  start = ReadStamp(stream);
  end = ReadStamp(stream);
  empty = false;
}

void TileMergeDifference::WriteBase(Stream& stream) const
{
  WriteVersion(stream, 0);
  for (auto word : key)
    WriteLE<std::uint32_t>(stream, word);
  WriteStamp(stream, start);
  WriteStamp(stream, end);
}

} // namespace asbuilt_core
