// The prepared-frame set the CAN machine controllers share: the 90 ms limit across the tick
// counter's wrap, counting and keeping only what went out, and frames that a patching thread
// never tears while another sends them.
#include "dovrel/machine_controllers/CanFrameSet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CanFrameRateLimit, DueWhenNeverSentOrMoreThan90MsPassed)
{
  struct Case {
    DWORD last, now;
    bool due;
  };
  const Case cases[] = {{1000, 1050, false},        {1000, 1090, false},       {1000, 1091, true},
                        {0xFFFFFFF0u, 0x40, false}, {0xFFFFFFF0u, 0x50, true}, {5000, 4000, true}};
  for (const Case& c : cases) {
    can_frames::RateLimit limit;
    EXPECT_TRUE(limit.Due(c.last));
    limit.Stamp(c.last);
    EXPECT_EQ(limit.Due(c.now), c.due) << c.last << " " << c.now;
    limit.Reset();
    EXPECT_TRUE(limit.Due(c.last));
  }
}

TEST(CanFrameSetSend, CountsAndKeepsOnlyWhatWentOut)
{
  can_frames::CanFrameSet frames(2);
  frames.Prepare(1, 0x606, CAN_FLAG_EXTENDED, {0xD1, 0x01, 1, 2, 3, 4, 5, 6, 7});
  tagCAN_PACKET prepared = frames.Copy(1);
  EXPECT_EQ(prepared.id, 0x606u);
  EXPECT_EQ(prepared.dlc, 8);
  EXPECT_EQ(prepared.data[7], 6) << "a ninth byte is dropped";
  can_frames::RateLimit limit;
  bool accept = false;
  std::vector<tagCAN_PACKET> written;
  auto write = [&](const tagCAN_PACKET& frame) {
    if (accept)
      written.push_back(frame);
    return accept;
  };
  EXPECT_FALSE(frames.Send(1, limit, 1000, write));
  EXPECT_EQ(frames.SentCount(1), 0);
  EXPECT_TRUE(limit.Due(1001)) << "a refused send leaves the limit due";
  accept = true;
  frames.Patch(1, [](BYTE* data) { data[0] = 0x09; });
  EXPECT_TRUE(frames.Send(1, limit, 1001, write));
  EXPECT_FALSE(frames.Send(1, limit, 1050, write));
  EXPECT_EQ(frames.SentCount(1), 1);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].data[0], 0x09);
  BYTE last[8];
  frames.Patch(1, [](BYTE* data) { data[0] = 0x77; });
  frames.LastSent(1, last);
  EXPECT_EQ(last[0], 0x09) << "the kept bytes are those sent";
  EXPECT_EQ(frames.SentCount(0), 0);
}

TEST(CanFrameKeptBlocks, BlocksOutsideTheBufferAreIgnored)
{
  can_frames::KeptBlocks<2> kept;
  const BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  kept.Keep(1, data);
  kept.Keep(2, data);
  BYTE all[16];
  kept.CopyAll(all);
  EXPECT_EQ(all[0], 0);
  EXPECT_EQ(all[15], 8);
  BYTE block[8] = {};
  kept.CopyBlock(5, block);
  EXPECT_EQ(block[0], 0);
}

// One thread patches a two-byte word between two values while another sends: every frame sent
// carries one of the two, never half of each.
TEST(CanFrameSetSend, APatchNeverTearsASentFrame)
{
  can_frames::CanFrameSet frames(1);
  frames.Prepare(0, 0x506, 0, {0x09, 0x01});
  std::atomic<bool> done{false};
  std::thread patcher([&] {
    for (int i = 0; i < 20000; ++i)
      frames.Patch(0, [i](BYTE* data) {
        data[0] = i % 2 ? 0x99 : 0x09;
        data[1] = i % 2 ? 0x02 : 0x01;
      });
    done = true;
  });
  int torn = 0;
  int sent = 0;
  while (!done) {
    frames.SendNow(0, [&](const tagCAN_PACKET& frame) {
      const int word = frame.data[0] | (frame.data[1] << 8);
      torn += word != 265 && word != 665;
      return true;
    });
    ++sent;
  }
  patcher.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(frames.SentCount(0), sent);
}

} // namespace
