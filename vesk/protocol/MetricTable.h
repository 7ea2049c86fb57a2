// The metrics registry: a process-wide table of typed, numbered values that the protocol
// engine and the transport maintain (counters and times), plus one setting the application may
// change (the per-peer reliable-queue limit). The client interface reads, sets and resets
// metrics by id with access checks; the library's own updates skip the writability check, so
// they also change read-only metrics.
//
// Every operation runs under the table's lock, so entries can be registered, read and updated
// from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace qelv_vesk {

// The metrics in use.
enum : std::uint32_t {
  Metric_TimeNow = 1,             // 64-bit: current time, whole seconds since 1970 (engine cycle)
  Metric_PeerQueueLimit = 257,    // 32-bit, writable: byte limit of each peer's reliable queue (0: none)
  Metric_PeerQueueFill = 258,     // double: queued reliable bytes as a percentage of the limit
  Metric_LastPeerFailure = 259,   // text: local time of the last peer failure, C library ctime form
  Metric_DatagramsSent = 260,     // 32-bit
  Metric_DatagramsReceived = 261, // 32-bit
  Metric_Transport262 = 262,      // 32-bit, not changed
  Metric_Transport263 = 263,      // 32-bit, not changed
  Metric_LastSendTime = 264,      // 64-bit: ms since 1970 of the last datagram sent
  Metric_LastReceiveTime = 265,   // 64-bit: ms since 1970 of the last datagram received
  Metric_Engine266 = 266,         // 32-bit, not changed
};

enum MetricType : std::uint32_t {
  MetricType_None = 0,
  MetricType_Bool = 1,
  MetricType_Int32 = 2,
  MetricType_UInt64 = 3,
  MetricType_Double = 4,
  MetricType_String = 5,
};

enum : std::uint8_t {
  Metric_Readable = 0x1,
  Metric_Writable = 0x2,
};

struct MetricValue {
  MetricType type = MetricType_None;
  union Scalar {
    bool b;
    std::int32_t i32;
    std::uint64_t u64;
    double d;
  } value{}, defaultValue{};
  std::wstring text;        // value of a text metric
  std::wstring defaultText; // its default
  std::uint8_t access = 0;
  std::uint32_t id = 0;

  // The value is set to the default; with `check`, a metric that is not writable refuses.
  std::uint32_t Reset(bool check);
};

class CMetricTable {
public:
  // Registration: value and default = the initial value. VESK_E_METRIC_EXISTS when the id
  // (its low 16 bits) is registered already; the existing entry stays as it is.
  std::uint32_t RegisterBool(std::uint32_t id, bool initial, std::uint8_t access);
  std::uint32_t RegisterInt32(std::uint32_t id, std::int32_t initial, std::uint8_t access);
  std::uint32_t RegisterUInt64(std::uint32_t id, std::uint64_t initial, std::uint8_t access);
  std::uint32_t RegisterDouble(std::uint32_t id, double initial, std::uint8_t access);
  std::uint32_t RegisterString(std::uint32_t id, const std::wstring& initial, std::uint8_t access);

  // A copy of the entry; an entry of type none for an absent id.
  MetricValue Find(std::uint32_t id) const;

  // 32-bit and 64-bit metrics: value + 1 (needs readable, not writable).
  std::uint32_t Increment(std::uint32_t id);

  // Reads: VESK_E_NO_SUCH_METRIC, VESK_E_METRIC_TYPE, VESK_E_METRIC_NOT_READABLE or 0.
  std::uint32_t GetBool(std::uint32_t id, bool& value) const;
  std::uint32_t GetInt32(std::uint32_t id, std::int32_t& value) const;
  std::uint32_t GetUInt32(std::uint32_t id, std::uint32_t& value, bool checkReadable) const;
  std::uint32_t GetUInt64(std::uint32_t id, std::uint64_t& value) const;
  std::uint32_t GetDouble(std::uint32_t id, double& value) const;
  std::uint32_t GetString(std::uint32_t id, std::wstring& value) const;

  // Writes: VESK_E_NO_SUCH_METRIC, VESK_E_METRIC_TYPE, VESK_E_METRIC_NOT_WRITABLE or 0.
  std::uint32_t SetBool(std::uint32_t id, bool value);
  std::uint32_t SetUInt32(std::uint32_t id, std::uint32_t value);
  std::uint32_t SetInt32(std::uint32_t id, std::int32_t value, bool checkWritable);
  std::uint32_t SetUInt64(std::uint32_t id, std::uint64_t value, bool checkWritable);
  std::uint32_t SetDouble(std::uint32_t id, double value, bool checkWritable);
  std::uint32_t SetString(std::uint32_t id, const std::wstring& value, bool checkWritable);

  std::uint32_t Reset(std::uint32_t id, bool checkWritable);

private:
  std::uint32_t Register(const MetricValue& entry);
  // The entry of the id, or null; with the lock held.
  MetricValue* Lookup(std::uint32_t id);
  const MetricValue* Lookup(std::uint32_t id) const;
  std::uint32_t CheckRead(const MetricValue* entry, MetricType type, bool checkReadable) const;
  std::uint32_t CheckWrite(const MetricValue* entry, MetricType type, bool checkWritable) const;
  // Under the lock: the checks, then `take` reads or `store` writes the entry.
  template <class Take>
  std::uint32_t Read(std::uint32_t id, MetricType type, bool checkReadable, Take take) const;
  template <class Store>
  std::uint32_t Write(std::uint32_t id, MetricType type, bool checkWritable, Store store);

  mutable std::mutex m_lock;
  std::map<std::uint16_t, MetricValue> m_entries;
};

// The process-wide table, created on first use.
CMetricTable& GetMetricTable();

} // namespace qelv_vesk
