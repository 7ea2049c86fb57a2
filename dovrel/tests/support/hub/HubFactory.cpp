/*
 * Builds a factory on short waits and a clock owned by the caller, moves that clock until the test
 * hub has recorded the add-sensors request, and then waits for the data port to be bound.
 * RefreshSensorList works on a factory that already has its connection.
 */
#include "dovrel/tests/support/hub/HubFactory.h"

#include "testsupport/WaitFor.h"

namespace vendraktest {

vendrak::CSensorFactory::Settings FastSettings(std::atomic<std::int64_t>& now)
{
  vendrak::CSensorFactory::Settings settings;
  // The lambda keeps a reference, so `now` must outlive the factory.
  settings.clock = [&now] { return now.load(); };
  settings.connectRetryMs = 5;
  settings.dataIdleMs = 5;
  settings.dataSelectMs = 20;
  settings.tickMs = 1;
  return settings;
}

std::unique_ptr<vendrak::CSensorFactory> ConnectedFactory(TestHub& hub, std::uint16_t dataPort,
                                                          std::atomic<std::int64_t>& now,
                                                          std::chrono::milliseconds patience)
{
  auto factory = std::make_unique<vendrak::CSensorFactory>(FastSettings(now));
  if (!factory->UpdateParameters(TestHub::Address(), hub.ControlPort(), dataPort))
    return nullptr;
  // The factory's clock moves on a second at most every 50 ms until the hub has been asked to add
  // its sensors; the request is seen as soon as it comes.
  const bool reached = testsupport::RepeatUntil([&] { now += 1; },
                                                [&] { return hub.CountOf(vendrak::kCmdAddNewSensors) > 0; },
                                                patience, std::chrono::milliseconds(50));
  if (!reached ||
      !testsupport::WaitForQuickly([&] { return factory->BoundDataPort() == dataPort; }, patience))
    return nullptr;
  return factory;
}

bool RefreshSensorList(vendrak::CSensorFactory& factory, std::chrono::milliseconds patience)
{
  // `patience` applies to each round, so the call can take about twice that long.
  for (int i = 0; i < 2; ++i) {
    // The wait ends once the applied count reaches the number returned for this request.
    const std::uint64_t asked = factory.ForceRefreshSensorList();
    if (!testsupport::WaitForQuickly([&] { return factory.ListRefreshesApplied() >= asked; }, patience))
      return false;
  }
  return true;
}

} // namespace vendraktest
