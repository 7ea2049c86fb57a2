// The data logger's settings, each defaulting to the system's value; tests pass short delays, a
// small store and fast tunnel pauses.
#pragma once

#include "vesk/DataLoggerClient/PublishSettings.h"

#include "MultiStream/MultiStream.h"
#include "MultiStream/TunnelTcp.h"

#include <cstdint>

namespace qelv_vesk {

struct DataLoggerConfig {
  data_logger::client::PublishConfig live;
  data_logger::client::PublishFromStoreConfig stored;
  // The most bytes the store database keeps in blocks; beyond it the oldest unread blocks go.
  std::uint64_t storeSizeLimit = 256ull << 20;
  // The data_logger service's TCP port on the site server.
  std::uint16_t port = 8080;
  multi_stream::tcp::TunnelTiming tunnelTiming;
  multi_stream::MultiStreamOptions streamOptions;
};

} // namespace qelv_vesk
