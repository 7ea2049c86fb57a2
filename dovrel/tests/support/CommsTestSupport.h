// What the comms tests share: how long a test waits for a peer before it fails.
#pragma once

#include <chrono>

inline constexpr std::chrono::seconds kCommsPatience{10};
