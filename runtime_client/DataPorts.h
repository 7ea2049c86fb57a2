// The ports of a component proxy through which records travel over UDP: an output port holds the
// latest record the runtime sent and signals its listeners; an input port builds the framed
// packet this program sends. Both read and write record fields through typed loaders cached by
// field name, made from the port's data type specification.
#pragma once

#include "runtime_client/DataFieldLoader.h"
#include "runtime_client/DataTypeSpec.h"

#include <boost/signals2/signal.hpp>

#include <exception>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace McLib {

// The loader of `field` for value type T from a cache of loaders by field name: the cached one
// when it is of that type, else a new one from `spec` (null when the field does not exist).
template <class T>
IDataFieldLoader<T>* CachedLoader(std::map<std::string, std::unique_ptr<IBaseDataFieldLoader>>& cache,
                                  const DataTypeSpec& spec, const std::string& field,
                                  std::int64_t startOffset)
{
  auto& slot = cache[field];
  if (auto* typed = dynamic_cast<IDataFieldLoader<T>*>(slot.get()))
    return typed;
  slot = CreateDataFieldLoader<T>(spec, field, startOffset);
  return static_cast<IDataFieldLoader<T>*>(slot.get());
}

// Calls each handler of a record on its own: a handler that throws while reading the record (a
// field its layout cannot answer: an element past the array's count, a text read as a number)
// loses that record, the handlers after it still get it, and nothing that came from the network
// ends the thread that delivers it.
struct EachHandlerOnItsOwn {
  using result_type = void;
  template <class It> void operator()(It first, It last) const
  {
    for (; first != last; ++first) {
      try {
        *first;
      } catch (const std::exception&) {
      }
    }
  }
};

class OutputPort {
public:
  explicit OutputPort(std::string name) : m_name(std::move(name)) {}
  OutputPort(const OutputPort&) = delete;
  OutputPort& operator=(const OutputPort&) = delete;

  const std::string& Name() const { return m_name; }
  boost::signals2::connection ConnectUpdated(const std::function<void()>& slot);
  // Keeps a copy of the record, then raises `updated` on this thread, outside the lock, each
  // handler on its own.
  void PushData(const Record& record);
  // Loads the data-type description (a text that does not parse leaves none) and drops the cached
  // loaders, which belonged to the previous layout. Whether a data type is now loaded.
  bool SetDataType(const std::string& text);
  void SetTypeName(const std::string& typeName);
  std::string TypeName() const;
  bool HasDataType() const;
  bool HasData() const;
  Record Data() const;

  // Element `index` of field `field` of the latest record as T (bool, unsigned char, int,
  // unsigned long long, float, double); T's zero without a data type, without data, for a field
  // the data type lacks, or for a record too short to hold the field.
  template <class T> T GetField(const std::string& field, int index = 0);

private:
  const std::string m_name;
  std::string m_typeName;
  DataTypeSpec m_dataType;
  Record m_data;
  std::map<std::string, std::unique_ptr<IBaseDataFieldLoader>> m_loaders;
  // Guards the type name, data type, data and loaders.
  mutable std::mutex m_lock;
  boost::signals2::signal<void(), EachHandlerOnItsOwn> m_updated;
};

class InputPort {
public:
  explicit InputPort(std::string name) : m_name(std::move(name)) {}
  InputPort(const InputPort&) = delete;
  InputPort& operator=(const InputPort&) = delete;

  const std::string& Name() const { return m_name; }
  void SetTypeName(const std::string& typeName) { m_typeName = typeName; }
  const std::string& TypeName() const { return m_typeName; }
  void SetDataId(int id) { m_dataId = id; }
  int DataId() const { return m_dataId; }
  bool SetDataType(const std::string& text);
  bool HasDataType() const { return m_dataType.IsLoaded(); }

  // Sizes the packet for a record whose variable-length array holds `count` elements (record
  // bytes kept), writes the header and "data_id". A record that does not fit one datagram is
  // refused with std::runtime_error and the packet is left as it was.
  void ResetPacket(const std::string& variableArray, std::int64_t count);
  void ResetPacket() { ResetPacket(std::string(), 0); }
  // Writes element `index` of a record field (T: int, unsigned long long, double). Throws
  // std::runtime_error "Port not loaded yet:<port>" or "Port field not found:<port>.<field>".
  template <class T> void SetField(const std::string& field, T value, int index = 0);
  // Writes the CRC into the last two bytes.
  void FinishPacket();
  const Record& Packet() const { return m_packet; }

private:
  const std::string m_name;
  std::string m_typeName;
  DataTypeSpec m_dataType;
  int m_dataId = 0;
  Record m_packet;
  std::map<std::string, std::unique_ptr<IBaseDataFieldLoader>> m_loaders;
};

} // namespace McLib
