/*
 * Builds and reads one datagram in place in the buffer it owns. The stored length is both the end
 * of the valid content and the spot where the next item goes: appending moves it forward, and
 * parsing never reads past it. Nothing here locks, so callers must not use one packet from several
 * threads at once.
 */
#include "vesk/protocol/Packet.h"

#include <cstring>

namespace qelv_vesk {

CPacket::CPacket() : m_buffer(new PacketBuffer())
{
  Reset();
}

CPacket::CPacket(PacketBuffer* buffer) : m_buffer(buffer ? buffer : new PacketBuffer())
{
  // Later methods index the area by this length, so it has to be in range before they run.
  if (m_buffer->length < kDatagramHeader || m_buffer->length > kDatagramArea)
    Reset();
  // Forces a terminator, so GetPeerText yields a bounded C string whatever filled the buffer.
  m_buffer->peerText[sizeof(m_buffer->peerText) - 1] = '\0';
}

CPacket::~CPacket()
{
  delete m_buffer;
}

void CPacket::Reset()
{
  // Old item bytes stay in the area, but beyond the new length, where parsing stops short of them
  // and appending overwrites them.
  m_buffer->data[0] = m_buffer->data[1] = m_buffer->data[2] = 0;
  m_buffer->length = kDatagramHeader;
}

void CPacket::SetReliable(bool reliable)
{
  if (reliable)
    m_buffer->data[0] |= 0x01;
  else
    m_buffer->data[0] &= static_cast<std::uint8_t>(~0x01);
}

bool CPacket::IsReliable() const
{
  return (m_buffer->data[0] & 0x01) != 0;
}

void CPacket::SetSequence(std::uint8_t sequence)
{
  m_buffer->data[1] = sequence;
}

std::uint8_t CPacket::GetSequence() const
{
  return m_buffer->data[1];
}

void CPacket::SetAck(std::uint8_t ack)
{
  m_buffer->data[2] = ack;
}

std::uint8_t CPacket::GetAck() const
{
  return m_buffer->data[2];
}

std::int32_t CPacket::GetPeerId() const
{
  return m_buffer->peerId;
}

void CPacket::SetPeerId(std::int32_t peerId)
{
  m_buffer->peerId = peerId;
}

const char* CPacket::GetPeerText() const
{
  return m_buffer->peerText;
}

std::uint16_t CPacket::GetLength() const
{
  return m_buffer->length;
}

std::uint32_t CPacket::GetWireSize() const
{
  return m_buffer->length + kWireOverhead;
}

bool CPacket::Fits(std::uint16_t length) const
{
  // In an empty datagram 1274 gives 3 + 1274 + 2 = 1279 and fits, while 1275 gives 1280 and does
  // not. The sum is 32-bit, so a large length cannot wrap.
  return static_cast<std::uint32_t>(m_buffer->length) + length + 2 < kAppendLimit;
}

bool CPacket::AppendItem(std::uint16_t type, std::uint16_t length, const void* payload, bool reliable)
{
  if (!Fits(length) || (length > 0 && !payload))
    return false;
  const std::uint16_t n = m_buffer->length;
  const std::uint16_t word = static_cast<std::uint16_t>((type & 0x7FFF) | (reliable ? kReliableItemBit : 0));
  m_buffer->data[n] = static_cast<std::uint8_t>(word >> 8);
  m_buffer->data[n + 1] = static_cast<std::uint8_t>(word);
  m_buffer->data[n + 2] = static_cast<std::uint8_t>(length >> 8);
  m_buffer->data[n + 3] = static_cast<std::uint8_t>(length);
  if (length > 0)
    std::memcpy(&m_buffer->data[n + kItemHeader], payload, length);
  m_buffer->length = static_cast<std::uint16_t>(n + kItemHeader + length);
  // An unreliable item leaves the flag alone, so it cannot undo an earlier reliable one.
  if (reliable)
    SetReliable(true);
  return true;
}

bool CPacket::ParseItem(std::uint16_t offset, bool& reliable, std::uint16_t& type, std::uint16_t& length,
                        const std::uint8_t*& payload) const
{
  // Wide arithmetic: an offset near the top of the 16-bit range must not wrap to the start.
  const std::uint32_t at = static_cast<std::uint32_t>(offset) + kDatagramHeader;
  if (at + kItemHeader > m_buffer->length)
    return false;
  const std::uint16_t word = static_cast<std::uint16_t>((m_buffer->data[at] << 8) | m_buffer->data[at + 1]);
  const std::uint16_t n = static_cast<std::uint16_t>((m_buffer->data[at + 2] << 8) | m_buffer->data[at + 3]);
  // The payload length comes from the datagram itself, so it is checked before any output is
  // written. After an item with 5 payload bytes at offset 0, the next starts at offset 4 + 5 = 9.
  if (at + kItemHeader + n > m_buffer->length)
    return false;
  reliable = (word & kReliableItemBit) != 0;
  type = static_cast<std::uint16_t>(word & 0x7FFF);
  length = n;
  payload = &m_buffer->data[at + kItemHeader];
  return true;
}

} // namespace qelv_vesk
