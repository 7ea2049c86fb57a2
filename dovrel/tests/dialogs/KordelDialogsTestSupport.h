// What the control box's dialog tests share: a fixture on the headless screen with a driver
// connected to the emulated box over loopback UDP, a clock the knob pacing reads, and the values
// the box was sent, read from the box's record of the commands it received.
#pragma once

#include "ValveDialogsTestSupport.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "pemrin/BitmapButton.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kordeldlgtest {

// Command identifiers of the settings the dialogs change.
inline constexpr std::uint8_t kAverage = 0x35, kBoostDuration = 0x2D, kBoostAmplitude = 0x2E;
inline constexpr std::uint8_t kBoostDurationSlope = 0x2F, kBoostAmplitudeSlope = 0x30, kBoostRaiseOnly = 0x55;

class KordelDialogsFixture : public valvedlgtest::TuningDialogsFixture {
protected:
  // Opens the driver on the box (which then holds the values the test gave it) and forgets the
  // commands of the opening.
  void OpenBox()
  {
    ASSERT_TRUE(rig.Open());
    peer.ClearCommands();
  }
  void TearDown() override
  {
    box.CloseComms();
    TuningDialogsFixture::TearDown();
  }

  // The values the box was sent with command `id` (for the averages, of `side`), queries left out.
  std::vector<int> Sent(std::uint8_t id, std::optional<std::uint8_t> side = std::nullopt) const
  {
    std::vector<int> values;
    for (const kordeltest::Received& command : peer.Commands()) {
      if (command.id != id)
        continue;
      const std::vector<std::uint8_t>& d = command.data;
      std::size_t at = 0;
      if (side) {
        if (d.empty() || d[0] != *side)
          continue;
        at = 1;
      }
      if (d.size() < at + 2)
        continue;
      const int value = id == kBoostRaiseOnly ? (d[0] == 0xFF ? 0xFFFF : d[1]) : d[at] | (d[at + 1] << 8);
      if (value != 0xFFFF)
        values.push_back(value);
    }
    return values;
  }
  std::function<DWORD()> Clock()
  {
    return [this] { return now; };
  }

  kordeltest::Rig rig;
  CKordel& box = rig.driver;
  kordeltest::KordelBox& peer = rig.box();
  DWORD now = 10000;
};

} // namespace kordeldlgtest
