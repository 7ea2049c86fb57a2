// A sensor-hub connection of the tests' own, made against the test hub: short waits, the test's
// seconds clock, and helpers that wait until the connection is up and the hub's sensor table
// has been taken in.
#pragma once

#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/SensorFactory.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace vendraktest {

// The factory's settings for the tests: millisecond waits, `now` as its clock.
vendrak::CSensorFactory::Settings FastSettings(std::atomic<std::int64_t>& now);

// A factory connected to `hub` with its data channel on `dataPort`; null when the hub was not
// reached within `patience`. The control link waits a connect interval of the factory's clock
// between attempts, so `now` moves on until the hub is reached.
std::unique_ptr<vendrak::CSensorFactory> ConnectedFactory(TestHub& hub, std::uint16_t dataPort,
                                                          std::atomic<std::int64_t>& now,
                                                          std::chrono::milliseconds patience);

// Asks for the sensor list twice in turn, each time waiting until the factory has applied a list
// asked for after it: the hub's table as it is now has been applied, and seen once more by a
// sensor the first list moved to its listed UID (which stays offline until the next list). False
// when that did not happen within `patience`.
bool RefreshSensorList(vendrak::CSensorFactory& factory, std::chrono::milliseconds patience);

} // namespace vendraktest
