// Reaches the audible guidance's test seams (it names this class its friend): the wait of a test
// tone, so that a test records the tone's length instead of waiting it out, and the tone its
// player was given. One definition for every program of the machine library that uses it.
#pragma once

#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioPlayer.h"
#include "pemrin/AudioToneGenerator.h"

#include <functional>
#include <utility>

class AudibleGuidanceTestAccess {
public:
  static void SetWait(CAudibleGuidance& g, std::function<void(unsigned)> wait) { g.m_testToneWait = std::move(wait); }
  // The frequency of the test tone's slot; -1 without a player.
  static int TestToneFrequency(CAudibleGuidance& g)
  {
    return g.m_player ? g.m_player->toneGenerator().Slot(AudibleGuidance::TestTone).frequency : -1;
  }
};
