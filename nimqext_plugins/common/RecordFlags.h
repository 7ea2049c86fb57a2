// The bits of a recorded machine state's two flag words that the reports test, by name: the
// first word (cQueryResult::veskFlags) holds the machine's control and recording status, the
// second (cQueryResult::logFlags) its positioning.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"

#include <cstdint>

namespace NIMQ_PLUGIN_NS {

// First word.
constexpr std::uint32_t kAutomaticControl = 0x400;
constexpr std::uint32_t kAsBuiltRecording = 0x4000;
constexpr std::uint32_t kReversing = 0x8000;

// Second word.
constexpr std::uint32_t kGnssPosition = 0x1;
constexpr std::uint32_t kLocalPositioningA = 0x2;
constexpr std::uint32_t kLocalPositioningB = 0x4;
constexpr std::uint32_t kAutonomous = 0x10000;
constexpr std::uint32_t kDifferential = 0x20000;
constexpr std::uint32_t kRtkFloat = 0x40000;
constexpr std::uint32_t kRtkFixed = 0x80000;
constexpr std::uint32_t kPrecisionGnss = 0x100000;

} // namespace NIMQ_PLUGIN_NS
