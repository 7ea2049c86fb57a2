// TaskVolumeRateQuery: what the site task dialog asks of the program for a machine's material-
// moving rates on a task. The program implements it; the dialog registers its status page as the
// receiver and detaches it before the page goes. An answer comes later, possibly on another
// thread: one rate per bucket, oldest first, in volume per hour.
#pragma once

#include <cstdint>
#include <vector>

class TaskVolumeRateQuery {
public:
  class Receiver {
  public:
    virtual void OnRates(const std::vector<double>& rates) = 0;
    virtual ~Receiver() = default;
  };

  virtual ~TaskVolumeRateQuery() = default;
  virtual void SetTaskId(std::uint32_t taskId) = 0;
  virtual void SetMachineId(std::uint32_t machineId) = 0;
  // Null detaches the receiver.
  virtual void SetReceiver(Receiver* receiver) = 0;
  // Times in whole seconds since 1970-01-01 UTC.
  virtual void RequestRates(std::uint32_t start, std::uint32_t end, std::uint32_t buckets) = 0;
};
