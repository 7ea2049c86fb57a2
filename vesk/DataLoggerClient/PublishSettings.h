// What a publisher tells the data_logger service, and its fixed delays, limits and stream sizes.
// The defaults are the system's values; tests pass small ones.
#pragma once

#include <cstdint>
#include <string>

namespace data_logger::client {

struct PublishSettings {
  std::string context; // sent as the context uuid
  std::string oemName;
  std::string channel;
};

// Of one request stream and its retries, shared by both publishers.
struct PublishStreamConfig {
  std::int32_t retryDelayMs;
  std::int32_t writerEncoderLength = 4096;
  std::int32_t writerCredit = 16384;
  std::int32_t readerDecoderLength = 4096;
  std::int32_t readerCredit = 4096;
  std::int32_t secondWindow = 65536;
  std::int32_t firstWindow = 4096;
};

// The live publisher's eleven integers, in their order.
struct PublishConfig {
  std::int32_t queueLimit = 131072;
  PublishStreamConfig stream{10000};
  std::int32_t livenessPeriodMs = 1000;
  std::int32_t livenessLimitMs = 6000;
  std::int32_t storeLimitMs = 10000;
};

// The store publisher's eight integers, in their order.
struct PublishFromStoreConfig {
  PublishStreamConfig stream{30000};
  std::int32_t pollPeriodMs = 30000;
};

} // namespace data_logger::client
