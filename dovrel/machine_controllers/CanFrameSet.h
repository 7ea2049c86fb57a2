// What every CAN machine controller shares in the way it talks to its outside controller:
// prepared frames built once and patched in place by the machine model's setters, a 90 ms rate
// limit per send operation on the controller's clock, a count of the frames that went out and
// the bytes last sent, kept for the diagnostics pages.
//
// Threads: the machine model's thread patches and sends, the link's receive thread decodes, the
// UI thread reads copies for its pages. Each frame has a lock of its own: a patch, a send and a
// copy for a page each hold it, so a frame never reaches the bus (or a page) half patched. The
// counters are atomics.
#pragma once

#include "dovrel/can/CanPacket.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace can_frames {

// The shortest time between two sends of one operation.
constexpr DWORD kMinSendIntervalMs = 90;

// The rate limit of one send operation: due when it never sent, or when more than 90 ms have
// passed since its last send on the 32-bit tick counter (wrap-around safe).
class RateLimit {
public:
  bool Due(DWORD now) const { return !m_sent.load() || now - m_last.load() > kMinSendIntervalMs; }
  void Stamp(DWORD now)
  {
    m_last = now;
    m_sent = true;
  }
  void Reset() { m_sent = false; }

private:
  std::atomic<bool> m_sent{false};
  std::atomic<DWORD> m_last{0};
};

// A counter of send or check cycles, one per controller object (never process-wide).
class CycleCounter {
public:
  // The count after this cycle, starting from 1.
  unsigned Next() { return ++m_count; }
  unsigned Count() const { return m_count.load(); }
  void Reset() { m_count = 0; }

private:
  std::atomic<unsigned> m_count{0};
};

// The prepared outgoing frames of one controller.
class CanFrameSet {
public:
  explicit CanFrameSet(size_t count) : m_frames(count) {}
  CanFrameSet(const CanFrameSet&) = delete;
  CanFrameSet& operator=(const CanFrameSet&) = delete;

  size_t Size() const { return m_frames.size(); }

  // Builds a frame: identifier, flags, length 8 and its neutral data (missing bytes 0).
  void Prepare(size_t frame, DWORD id, WORD flags, std::initializer_list<BYTE> data = {})
  {
    Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    f.packet.id = id;
    f.packet.flags = flags;
    f.packet.dlc = 8;
    std::memset(f.packet.data, 0, sizeof f.packet.data);
    size_t i = 0;
    for (BYTE b : data)
      if (i < 8)
        f.packet.data[i++] = b;
  }
  void SetId(size_t frame, DWORD id, WORD flags)
  {
    Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    f.packet.id = id;
    f.packet.flags = flags;
  }

  // Sets how many data bytes go out (at most 8), for a controller whose frames are shorter than
  // eight bytes; the bytes beyond it stay in the frame's buffer.
  void SetLength(size_t frame, WORD dlc)
  {
    Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    f.packet.dlc = dlc < 8 ? dlc : 8;
  }

  // Runs `edit` on the frame's eight data bytes under the frame's lock.
  template <class Edit> void Patch(size_t frame, Edit&& edit)
  {
    Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    edit(f.packet.data);
  }

  tagCAN_PACKET Copy(size_t frame) const
  {
    const Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    return f.packet;
  }
  void CopyData(size_t frame, BYTE out[8]) const
  {
    const Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    std::memcpy(out, f.packet.data, 8);
  }

  // Writes the frame as it stands through `write` (bool(const tagCAN_PACKET&)), holding its lock
  // so no patch lands half way; on success counts it and keeps its bytes. No rate limit.
  template <class Write> bool SendNow(size_t frame, Write&& write)
  {
    Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    const tagCAN_PACKET copy = f.packet;
    if (!write(copy))
      return false;
    std::memcpy(f.lastSent, copy.data, 8);
    ++f.sent;
    return true;
  }

  // SendNow when `limit` is due at `now`; a send that went out stamps the limit. A refused send
  // is not counted and not retried.
  template <class Write> bool Send(size_t frame, RateLimit& limit, DWORD now, Write&& write)
  {
    if (!limit.Due(now))
      return false;
    if (!SendNow(frame, write))
      return false;
    limit.Stamp(now);
    return true;
  }

  int SentCount(size_t frame) const { return m_frames.at(frame).sent.load(); }
  void LastSent(size_t frame, BYTE out[8]) const
  {
    const Frame& f = m_frames.at(frame);
    std::lock_guard hold(f.lock);
    std::memcpy(out, f.lastSent, 8);
  }

private:
  struct Frame {
    mutable std::mutex lock;
    tagCAN_PACKET packet;
    BYTE lastSent[8]{};
    std::atomic<int> sent{0};
  };
  std::vector<Frame> m_frames;
};

// Blocks of eight bytes a controller keeps for its pages (frames as sent or received), read and
// written whole under one lock.
template <size_t Blocks> class KeptBlocks {
public:
  static constexpr size_t kBytes = Blocks * 8;

  void Keep(size_t block, const BYTE data[8])
  {
    if (block >= Blocks)
      return;
    std::lock_guard hold(m_lock);
    std::memcpy(m_bytes.data() + 8 * block, data, 8);
  }
  void CopyAll(BYTE* out) const
  {
    std::lock_guard hold(m_lock);
    std::memcpy(out, m_bytes.data(), kBytes);
  }
  void CopyBlock(size_t block, BYTE out[8]) const
  {
    if (block >= Blocks)
      return;
    std::lock_guard hold(m_lock);
    std::memcpy(out, m_bytes.data() + 8 * block, 8);
  }

private:
  mutable std::mutex m_lock;
  std::array<BYTE, kBytes> m_bytes{};
};

} // namespace can_frames
