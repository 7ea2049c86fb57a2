/*
 * Supplies the default millisecond clock and ties the lifetime of the shared transport metrics to
 * that of a transport object.
 */
#include "vesk/protocol/Transport.h"

#include "vesk/protocol/MetricTable.h"
#include "vesk/protocol/SiteClock.h"

#include <chrono>

namespace qelv_vesk {

// Steady time does not follow changes to the system clock, so intervals taken from it stay valid.
std::uint64_t SteadyMilliseconds()
{
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

ITransport::ITransport()
{
  CMetricTable& metrics = GetMetricTable();
  for (std::uint32_t id : {Metric_DatagramsSent, Metric_DatagramsReceived, Metric_Transport262, Metric_Transport263})
    metrics.RegisterInt32(id, 0, Metric_Readable);
  metrics.RegisterUInt64(Metric_LastSendTime, 0, Metric_Readable);
  metrics.RegisterUInt64(Metric_LastReceiveTime, 0, Metric_Readable);
}

ITransport::~ITransport()
{
  CMetricTable& metrics = GetMetricTable();
  // Relies on these metric ids being consecutive.
  for (std::uint32_t id = Metric_DatagramsSent; id <= Metric_LastReceiveTime; ++id)
    metrics.Reset(id, false);
}

} // namespace qelv_vesk
