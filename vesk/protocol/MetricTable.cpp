#include "vesk/protocol/MetricTable.h"

#include "vesk/protocol/VeskResult.h"

namespace qelv_vesk {

std::uint32_t MetricValue::Reset(bool check)
{
  if (type == MetricType_None)
    return VESK_E_NO_SUCH_METRIC;
  if (check && !(access & Metric_Writable))
    return VESK_E_METRIC_NOT_WRITABLE;
  value = defaultValue;
  text = defaultText;
  return VESK_S_OK;
}

std::uint32_t CMetricTable::Register(const MetricValue& entry)
{
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.emplace(static_cast<std::uint16_t>(entry.id), entry).second ? VESK_S_OK
                                                                               : VESK_E_METRIC_EXISTS;
}

namespace {

MetricValue Entry(std::uint32_t id, MetricType type, std::uint8_t access)
{
  MetricValue e;
  e.type = type;
  e.access = access;
  e.id = id;
  return e;
}

} // namespace

std::uint32_t CMetricTable::RegisterBool(std::uint32_t id, bool initial, std::uint8_t access)
{
  MetricValue e = Entry(id, MetricType_Bool, access);
  e.value.b = e.defaultValue.b = initial;
  return Register(e);
}

std::uint32_t CMetricTable::RegisterInt32(std::uint32_t id, std::int32_t initial, std::uint8_t access)
{
  MetricValue e = Entry(id, MetricType_Int32, access);
  e.value.i32 = e.defaultValue.i32 = initial;
  return Register(e);
}

std::uint32_t CMetricTable::RegisterUInt64(std::uint32_t id, std::uint64_t initial, std::uint8_t access)
{
  MetricValue e = Entry(id, MetricType_UInt64, access);
  e.value.u64 = e.defaultValue.u64 = initial;
  return Register(e);
}

std::uint32_t CMetricTable::RegisterDouble(std::uint32_t id, double initial, std::uint8_t access)
{
  MetricValue e = Entry(id, MetricType_Double, access);
  e.value.d = e.defaultValue.d = initial;
  return Register(e);
}

std::uint32_t CMetricTable::RegisterString(std::uint32_t id, const std::wstring& initial, std::uint8_t access)
{
  MetricValue e = Entry(id, MetricType_String, access);
  e.text = e.defaultText = initial;
  return Register(e);
}

MetricValue* CMetricTable::Lookup(std::uint32_t id)
{
  auto it = m_entries.find(static_cast<std::uint16_t>(id));
  return it != m_entries.end() && it->second.id == id && it->second.type != MetricType_None ? &it->second
                                                                                            : nullptr;
}

const MetricValue* CMetricTable::Lookup(std::uint32_t id) const
{
  return const_cast<CMetricTable*>(this)->Lookup(id);
}

MetricValue CMetricTable::Find(std::uint32_t id) const
{
  std::lock_guard<std::mutex> lock(m_lock);
  const MetricValue* e = Lookup(id);
  return e ? *e : MetricValue{};
}

std::uint32_t CMetricTable::CheckRead(const MetricValue* entry, MetricType type, bool checkReadable) const
{
  if (!entry)
    return VESK_E_NO_SUCH_METRIC;
  if (entry->type != type)
    return VESK_E_METRIC_TYPE;
  if (checkReadable && !(entry->access & Metric_Readable))
    return VESK_E_METRIC_NOT_READABLE;
  return VESK_S_OK;
}

std::uint32_t CMetricTable::CheckWrite(const MetricValue* entry, MetricType type, bool checkWritable) const
{
  if (!entry)
    return VESK_E_NO_SUCH_METRIC;
  if (entry->type != type)
    return VESK_E_METRIC_TYPE;
  if (checkWritable && !(entry->access & Metric_Writable))
    return VESK_E_METRIC_NOT_WRITABLE;
  return VESK_S_OK;
}

std::uint32_t CMetricTable::Increment(std::uint32_t id)
{
  std::lock_guard<std::mutex> lock(m_lock);
  MetricValue* e = Lookup(id);
  if (!e)
    return VESK_E_NO_SUCH_METRIC;
  if (e->type != MetricType_Int32 && e->type != MetricType_UInt64)
    return VESK_E_METRIC_TYPE;
  if (!(e->access & Metric_Readable))
    return VESK_E_METRIC_NOT_READABLE;
  if (e->type == MetricType_Int32)
    e->value.i32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(e->value.i32) + 1u);
  else
    ++e->value.u64;
  return VESK_S_OK;
}

template <class Take>
std::uint32_t CMetricTable::Read(std::uint32_t id, MetricType type, bool checkReadable, Take take) const
{
  std::lock_guard<std::mutex> lock(m_lock);
  const MetricValue* e = Lookup(id);
  const std::uint32_t r = CheckRead(e, type, checkReadable);
  if (r == VESK_S_OK)
    take(*e);
  return r;
}

template <class Store>
std::uint32_t CMetricTable::Write(std::uint32_t id, MetricType type, bool checkWritable, Store store)
{
  std::lock_guard<std::mutex> lock(m_lock);
  MetricValue* e = Lookup(id);
  const std::uint32_t r = CheckWrite(e, type, checkWritable);
  if (r == VESK_S_OK)
    store(*e);
  return r;
}

std::uint32_t CMetricTable::GetBool(std::uint32_t id, bool& value) const
{
  return Read(id, MetricType_Bool, true, [&](const MetricValue& e) { value = e.value.b; });
}

std::uint32_t CMetricTable::GetInt32(std::uint32_t id, std::int32_t& value) const
{
  return Read(id, MetricType_Int32, true, [&](const MetricValue& e) { value = e.value.i32; });
}

std::uint32_t CMetricTable::GetUInt32(std::uint32_t id, std::uint32_t& value, bool checkReadable) const
{
  return Read(id, MetricType_Int32, checkReadable,
              [&](const MetricValue& e) { value = static_cast<std::uint32_t>(e.value.i32); });
}

std::uint32_t CMetricTable::GetUInt64(std::uint32_t id, std::uint64_t& value) const
{
  return Read(id, MetricType_UInt64, true, [&](const MetricValue& e) { value = e.value.u64; });
}

std::uint32_t CMetricTable::GetDouble(std::uint32_t id, double& value) const
{
  return Read(id, MetricType_Double, true, [&](const MetricValue& e) { value = e.value.d; });
}

std::uint32_t CMetricTable::GetString(std::uint32_t id, std::wstring& value) const
{
  return Read(id, MetricType_String, true, [&](const MetricValue& e) { value = e.text; });
}

std::uint32_t CMetricTable::SetBool(std::uint32_t id, bool value)
{
  return Write(id, MetricType_Bool, true, [&](MetricValue& e) { e.value.b = value; });
}

std::uint32_t CMetricTable::SetUInt32(std::uint32_t id, std::uint32_t value)
{
  return Write(id, MetricType_Int32, true,
               [&](MetricValue& e) { e.value.i32 = static_cast<std::int32_t>(value); });
}

std::uint32_t CMetricTable::SetInt32(std::uint32_t id, std::int32_t value, bool checkWritable)
{
  return Write(id, MetricType_Int32, checkWritable, [&](MetricValue& e) { e.value.i32 = value; });
}

std::uint32_t CMetricTable::SetUInt64(std::uint32_t id, std::uint64_t value, bool checkWritable)
{
  return Write(id, MetricType_UInt64, checkWritable, [&](MetricValue& e) { e.value.u64 = value; });
}

std::uint32_t CMetricTable::SetDouble(std::uint32_t id, double value, bool checkWritable)
{
  return Write(id, MetricType_Double, checkWritable, [&](MetricValue& e) { e.value.d = value; });
}

std::uint32_t CMetricTable::SetString(std::uint32_t id, const std::wstring& value, bool checkWritable)
{
  return Write(id, MetricType_String, checkWritable, [&](MetricValue& e) { e.text = value; });
}

std::uint32_t CMetricTable::Reset(std::uint32_t id, bool checkWritable)
{
  std::lock_guard<std::mutex> lock(m_lock);
  MetricValue* e = Lookup(id);
  return e ? e->Reset(checkWritable) : VESK_E_NO_SUCH_METRIC;
}

CMetricTable& GetMetricTable()
{
  // Built on first use, destroyed at exit. Engines and transports register their metrics when
  // they are built, so a static one is built after the table and destroyed before it.
  static CMetricTable table;
  return table;
}

} // namespace qelv_vesk
