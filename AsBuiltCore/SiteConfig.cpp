#include "AsBuiltCore/SiteConfig.h"

#include "AsBuiltCore/StreamIo.h"

namespace asbuilt_core {

void SiteConfig::Read(Stream& stream)
{
  ReadVersion(stream, *this);
  ReadExtraBlock(stream);
  tileSideLength = ReadLE<double>(stream);
}

void SiteConfig::Write(Stream& stream) const
{
  WriteVersion(stream, 0);
  WriteLE<double>(stream, tileSideLength);
}

} // namespace asbuilt_core
