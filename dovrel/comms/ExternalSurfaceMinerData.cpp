#include "dovrel/comms/ExternalSurfaceMinerData.h"

CExternalSurfaceMinerData::CExternalSurfaceMinerData(unsigned short identity,
                                                     const ExternalUDPDataSettings& settings)
    : CExternalUDPDataInterface(identity, settings)
{
}

CExternalSurfaceMinerData::~CExternalSurfaceMinerData()
{
  // The threads stop before this class's members go.
  CloseComms();
}

void CExternalSurfaceMinerData::SetSide(Side side, unsigned short depth, unsigned char first,
                                        unsigned char second)
{
  std::lock_guard hold(m_minerLock);
  DepthOfCut& value = m_sides[side];
  value.Depth = depth;
  value.First = first;
  value.Second = second;
  value.Set = true;
  PreparePacket();
}

void CExternalSurfaceMinerData::SetDepthOfCutLeft(unsigned short depth, unsigned char first,
                                                  unsigned char second)
{
  SetSide(kLeft, depth, first, second);
}

void CExternalSurfaceMinerData::SetDepthOfCutRight(unsigned short depth, unsigned char first,
                                                   unsigned char second)
{
  SetSide(kRight, depth, first, second);
}

void CExternalSurfaceMinerData::SetDepthOfCutCentre(unsigned short depth, unsigned char first,
                                                    unsigned char second)
{
  SetSide(kCentre, depth, first, second);
}

// With m_minerLock held.
void CExternalSurfaceMinerData::PreparePacket()
{
  for (const DepthOfCut& side : m_sides)
    if (!side.Set)
      return;
  unsigned char payload[12];
  for (std::size_t i = 0; i < m_sides.size(); ++i) {
    DepthOfCut& side = m_sides[i];
    side.Set = false;
    payload[i * 4] = static_cast<unsigned char>(side.Depth & 0xFF);
    payload[i * 4 + 1] = static_cast<unsigned char>(side.Depth >> 8);
    payload[i * 4 + 2] = side.First;
    payload[i * 4 + 3] = side.Second;
  }
  NewDataAvailable(kDepthOfCut, MakePacket(kDepthOfCut, payload, sizeof payload));
}
