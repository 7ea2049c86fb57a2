// The ports of a component proxy through which records travel over UDP: an output port holds the
// latest record the runtime sent and signals its listeners; an input port builds the framed
// packet this program sends. Both read and write record fields through typed loaders cached by
// field name, made from the port's data type specification.
#pragma once

#include "runtime_client/DataFieldLoader.h"
#include "runtime_client/DataTypeSpec.h"
#include "runtime_client/FieldLoaderCache.h"

#include <boost/signals2/signal.hpp>

#include <exception>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace McLib {

class OutputPort;

// A field of an output port's records, resolved to its typed loader (offset rule and encoding)
// once per data type a port loads, not at every read: made once by the code that reads the port,
// it is looked up by name again only when the layout it was resolved for is not the one read. It
// belongs to the code that reads it, on one thread at a time.
template <class T> class PortField {
public:
  explicit PortField(std::string name) : m_name(std::move(name)) {}
  const std::string& Name() const { return m_name; }

private:
  friend class OutputPort;
  std::string m_name;
  // The loader made for the layout numbered `m_layout` (numbers are unique in the program; null:
  // the field is missing there).
  std::uint64_t m_layout = 0;
  const IDataFieldLoader<T>* m_loader = nullptr;
};

class OutputPort {
  struct Layout;
  struct Listener;
  struct Published;
  struct Push;

public:
  explicit OutputPort(std::string name);
  ~OutputPort();
  OutputPort(const OutputPort&) = delete;
  OutputPort& operator=(const OutputPort&) = delete;

  const std::string& Name() const { return m_name; }
  // The handler is called after each record, on the thread that pushed it, until the connection
  // is disconnected (by itself, or by the scoped connection that holds it going).
  boost::signals2::connection ConnectUpdated(const std::function<void()>& slot);
  // Keeps a copy of the record (in storage kept from one record to the next), then calls the
  // handlers on this thread, outside the lock, in the order they were connected, each on its own:
  // a handler that throws while reading the record (a field its layout cannot answer) loses that
  // record alone, and nothing that came from the network ends the thread that delivers it.
  void PushData(const Record& record);
  // Loads the data-type description (a text that does not parse leaves none) and drops the cached
  // loaders, which belonged to the previous layout. Whether a data type is now loaded.
  bool SetDataType(const std::string& text);
  void SetTypeName(const std::string& typeName);
  std::string TypeName() const;
  bool HasDataType() const;
  // Whether the port holds a record, and a copy of it. In a handler of this port, on the thread
  // that pushed, they answer for the pushed record without taking the port's lock.
  bool HasData() const;
  Record Data() const;

  // Element `index` of field `field` of the latest record as T (bool, unsigned char, int,
  // unsigned long long, float, double); T's zero without a data type, without data, for a field
  // the data type lacks, or for a record too short to hold the field. A text field read as a
  // number throws std::runtime_error. In a handler of this port, on the thread that pushed, it is
  // the pushed record's field, read as a Reading reads it.
  template <class T> T GetField(const std::string& field, int index = 0);
  // The same through a resolved field.
  template <class T> T GetField(PortField<T>& field, int index = 0);

  // Several fields of one record read together, as GetField reads them. In a handler of this
  // port, on the thread that pushed, they are the pushed record's, read with the data type of the
  // push without taking the port's lock (a field is looked up under it only the first time it is
  // read in that data type); elsewhere the latest record's, under one hold of the lock, during
  // which the thread calls no other member of the port.
  class Reading {
  public:
    explicit Reading(OutputPort& port);
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    template <class T> T Get(PortField<T>& field, int index = 0)
    {
      if (field.m_layout != m_layoutNumber)
        m_port.Resolve(*m_layout, field, m_hold.owns_lock());
      return Read(field.m_loader, index);
    }
    // A field by its name, found in the loaders of the data type read.
    template <class T> T Get(std::string_view field, int index = 0)
    {
      return Read(m_port.Loader<T>(*m_layout, field, m_hold.owns_lock()), index);
    }

  private:
    // Takes the port's lock and the latest record with the port's data type.
    void HoldLatest();
    template <class T> T Read(const IDataFieldLoader<T>* loader, int index) const
    {
      if (!loader || m_record->empty())
        return T{};
      if (loader->Decode)
        return m_record->size() >= loader->End ? loader->Decode(m_record->data() + loader->At) : T{};
      try {
        return loader->Get(*m_record, index);
      } catch (const RecordTooShort&) {
        return T{};
      }
    }

    OutputPort& m_port;
    std::unique_lock<std::mutex> m_hold;
    Layout* m_layout = nullptr;
    std::uint64_t m_layoutNumber = 0;
    const Record* m_record = nullptr;
  };

private:
  // The innermost push of this port the calling thread is calling the handlers of, if any.
  const Push* PushOnThisThread() const;
  // The loader of `field` in `layout`, found without the lock when it was made before, else made
  // under the lock, taken unless the caller holds it.
  template <class T> const IDataFieldLoader<T>* Loader(Layout& layout, std::string_view field, bool locked);
  template <class T>
  const IDataFieldLoader<T>* MakeLoader(Layout& layout, std::string_view field, bool locked);
  // Resolves `field` for `layout`, taking the lock unless the caller holds it.
  template <class T> void Resolve(Layout& layout, PortField<T>& field, bool locked);
  void CallListeners(const Published& published, const Record& record);
  void DropGoneListeners();

  const std::string m_name;
  // Guards everything below but the connection registry.
  mutable std::mutex m_lock;
  std::string m_typeName;
  Record m_data;
  // The handlers and the layout, replaced whole when either changes, so that a push takes both
  // of its own moment with one reference and calls the handlers without holding the lock.
  std::shared_ptr<const Published> m_published;
  // Hands out the connections; its slots are never called: a disconnection releases the slot,
  // which marks the handler's listener as gone.
  boost::signals2::signal<void()> m_connections;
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
  FieldLoaderCache m_loaders;
};

} // namespace McLib
