// Fuzz target for the hub receiver's handling of the positions the hub's GNSS sensor hands it: a
// sequence of positions (hub time, north, east, elevation, both precisions, fix type) and online
// changes, as the read thread passes them on. Nothing may fault or throw, the time of the last
// position taken never lies more than a second behind one taken before it was reset, and going
// offline always leaves no fix.
//
// Input: records of 42 bytes, little-endian: u64 time, three f64 coordinates, two f32
// precisions, u8 fix type, u8 flags (bit 0: go offline after the position; bit 1: switch the
// 10 Hz output).
//
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_vendrak_tests` leaves corpus/hub-gps-position.
#include "dovrel/vendrak/GPS.h"

#include "dovrel/fuzz/FuzzReceiver.h"
#include "dovrel/vendrak/SensorFactory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

template <class T> T Take(const std::uint8_t*& at)
{
  T value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

vendrak::CGPS& Receiver()
{
  static vendrak::CSensorFactory* const factory = new vendrak::CSensorFactory;
  static vendrak::CGPS* const gps = [] {
    vendrak::HubGPSSettings settings;
    settings.factory = factory;
    settings.debugOutput = [](const wchar_t*) {};
    return new vendrak::CGPS(L"Fuzz", FuzzMachineFile(), nullptr, 0, {}, {}, settings);
  }();
  return *gps;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  constexpr std::size_t kRecord = 42;
  vendrak::CGPS& gps = Receiver();
  gps.OnStatusChange(false);
  for (const std::uint8_t* at = data; at + kRecord <= data + size;) {
    std::uint64_t time = Take<std::uint64_t>(at);
    geo_nee position{};
    position.north = Take<double>(at);
    position.east = Take<double>(at);
    position.elev = Take<double>(at);
    const float horizontal = Take<float>(at);
    const float vertical = Take<float>(at);
    const std::uint8_t fix = Take<std::uint8_t>(at);
    const std::uint8_t flags = Take<std::uint8_t>(at);
    if (flags & 2)
      gps.FastPositioningActive() ? gps.StopFastPositioning() : gps.StartFastPositioning();
    const std::uint64_t before = gps.LastPositionTime();
    gps.ProcessPosition(time, position, horizontal, vertical, fix);
    const std::uint64_t after = gps.LastPositionTime();
    // The last time only moves forward, or back to a position more than a second older.
    if (after != before && after < before && before - after <= 1000)
      __builtin_trap();
    if (flags & 1) {
      gps.OnStatusChange(false);
      if (gps.PosFix() != 0 || gps.PosNumberOfSVs() != 0)
        __builtin_trap();
    }
  }
  return 0;
}
