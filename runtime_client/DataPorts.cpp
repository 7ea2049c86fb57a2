#include "runtime_client/DataPorts.h"

#include "runtime_client/PortPacket.h"

namespace McLib {

boost::signals2::connection OutputPort::ConnectUpdated(const std::function<void()>& slot)
{
  return m_updated.connect(slot);
}

void OutputPort::PushData(const Record& record)
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_data = record;
  }
  m_updated();
}

bool OutputPort::SetDataType(const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_loaders.clear();
  return m_dataType.Load(text);
}

void OutputPort::SetTypeName(const std::string& typeName)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_typeName = typeName;
}

std::string OutputPort::TypeName() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_typeName;
}

bool OutputPort::HasDataType() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_dataType.IsLoaded();
}

bool OutputPort::HasData() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return !m_data.empty();
}

Record OutputPort::Data() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_data;
}

template <class T> T OutputPort::GetField(const std::string& field, int index)
{
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_dataType.IsLoaded() || m_data.empty())
    return T{};
  // A layout the loader refuses (an unknown type, a bad bit range, sizes past the limits) came
  // from the network: the field reads as missing, on whatever thread reads it (the receiver
  // thread's handlers included), and stays missing until a new layout is loaded.
  IDataFieldLoader<T>* loader = nullptr;
  try {
    loader = CachedLoader<T>(m_loaders, m_dataType, field, 0);
  } catch (const std::exception&) {
    m_loaders[field].reset();
    return T{};
  }
  if (!loader)
    return T{};
  try {
    return loader->Get(m_data, index);
  } catch (const RecordTooShort&) {
    return T{};
  }
}

template bool OutputPort::GetField<bool>(const std::string&, int);
template unsigned char OutputPort::GetField<unsigned char>(const std::string&, int);
template int OutputPort::GetField<int>(const std::string&, int);
template unsigned long long OutputPort::GetField<unsigned long long>(const std::string&, int);
template float OutputPort::GetField<float>(const std::string&, int);
template double OutputPort::GetField<double>(const std::string&, int);

bool InputPort::SetDataType(const std::string& text)
{
  m_loaders.clear();
  return m_dataType.Load(text);
}

void InputPort::ResetPacket(const std::string& variableArray, std::int64_t count)
{
  const std::int64_t n = m_dataType.RecordSize(variableArray, count);
  if (n < 0 || n > static_cast<std::int64_t>(kMaxDatagramSize - kPacketOverhead))
    throw std::runtime_error("Record size beyond one datagram:" + m_name);
  m_packet.resize(static_cast<std::size_t>(n) + kPacketOverhead, 0);
  m_packet[0] = kPacketSync;
  m_packet[1] = kPacketSync;
  m_packet[2] = 0;
  m_packet[3] = 0;
  m_packet[4] = static_cast<unsigned char>(n & 0xFF);
  m_packet[5] = static_cast<unsigned char>(n >> 8);
  SetField<int>("data_id", m_dataId, 0);
}

template <class T> void InputPort::SetField(const std::string& field, T value, int index)
{
  if (!m_dataType.IsLoaded())
    throw std::runtime_error("Port not loaded yet:" + m_name);
  IDataFieldLoader<T>* loader = CachedLoader<T>(m_loaders, m_dataType, field, kPacketHeaderSize);
  if (!loader)
    throw std::runtime_error("Port field not found:" + m_name + "." + field);
  loader->Set(m_packet, value, index);
}

template void InputPort::SetField<int>(const std::string&, int, int);
template void InputPort::SetField<unsigned long long>(const std::string&, unsigned long long, int);
template void InputPort::SetField<double>(const std::string&, double, int);

void InputPort::FinishPacket()
{
  if (m_packet.size() < 4)
    return;
  const std::size_t end = m_packet.size() - 2;
  const std::uint16_t crc = Crc16Xmodem(m_packet.data() + 2, end - 2);
  m_packet[end] = static_cast<unsigned char>(crc & 0xFF);
  m_packet[end + 1] = static_cast<unsigned char>(crc >> 8);
}

} // namespace McLib
