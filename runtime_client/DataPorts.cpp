#include "runtime_client/DataPorts.h"

#include "runtime_client/PortPacket.h"

namespace McLib {

// A loaded data type and the loaders made for it by field name and value type (a field read as
// two types has two; a field it lacks is resolved once, to none). A new data type is a new
// layout; the old one lives while a push or a field still refers to it. Its number is unique in
// the program, so that a field resolved for it is never taken for another's.
struct OutputPort::Layout {
  Layout()
  {
    static std::atomic<std::uint64_t> numbers{0};
    Number = numbers.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  std::uint64_t Number = 0;
  DataTypeSpec Spec;
  // Kept to under the port's lock, found in without it.
  FieldLoaderCache Loaders;
};

// One connected handler. `Gone` is set when its connection is disconnected: the sentinel that
// sets it lives only in the slot the connection holds, which a disconnection releases.
struct OutputPort::Listener {
  explicit Listener(std::function<void()> handler) : Handler(std::move(handler)) {}
  const std::function<void()> Handler;
  std::atomic<bool> Gone{false};
};

struct OutputPort::Published {
  std::vector<std::shared_ptr<Listener>> Listeners;
  std::shared_ptr<Layout> CurrentLayout;
};

// The push a thread is calling the handlers of, innermost first.
struct OutputPort::Push {
  const OutputPort* Port;
  const Record* Data;
  Layout* PushLayout;
  const Push* Outer;
};

namespace {

thread_local const void* t_innermostPush = nullptr;

struct DisconnectSentinel {
  explicit DisconnectSentinel(std::weak_ptr<std::atomic<bool>> gone) : Gone(std::move(gone)) {}
  DisconnectSentinel(const DisconnectSentinel&) = delete;
  DisconnectSentinel& operator=(const DisconnectSentinel&) = delete;
  ~DisconnectSentinel()
  {
    if (const auto gone = Gone.lock())
      gone->store(true, std::memory_order_release);
  }
  std::weak_ptr<std::atomic<bool>> Gone;
};

} // namespace

OutputPort::OutputPort(std::string name) : m_name(std::move(name))
{
  auto published = std::make_shared<Published>();
  published->CurrentLayout = std::make_shared<Layout>();
  m_published = std::move(published);
}

OutputPort::~OutputPort() = default;

boost::signals2::connection OutputPort::ConnectUpdated(const std::function<void()>& slot)
{
  auto listener = std::make_shared<Listener>(slot);
  // The flag is reached through the listener, which the sentinel must not keep alive.
  const std::shared_ptr<std::atomic<bool>> gone(listener, &listener->Gone);
  auto sentinel = std::make_shared<DisconnectSentinel>(gone);
  boost::signals2::connection connection = m_connections.connect([sentinel] {});
  sentinel.reset();
  std::lock_guard<std::mutex> hold(m_lock);
  auto next = std::make_shared<Published>();
  next->CurrentLayout = m_published->CurrentLayout;
  for (const auto& l : m_published->Listeners)
    if (!l->Gone.load(std::memory_order_acquire))
      next->Listeners.push_back(l);
  next->Listeners.push_back(std::move(listener));
  m_published = std::move(next);
  return connection;
}

void OutputPort::DropGoneListeners()
{
  std::lock_guard<std::mutex> hold(m_lock);
  auto next = std::make_shared<Published>();
  next->CurrentLayout = m_published->CurrentLayout;
  for (const auto& l : m_published->Listeners)
    if (!l->Gone.load(std::memory_order_acquire))
      next->Listeners.push_back(l);
  m_published = std::move(next);
}

void OutputPort::CallListeners(const Published& published, const Record& record)
{
  Push push{this, &record, published.CurrentLayout.get(), static_cast<const Push*>(t_innermostPush)};
  t_innermostPush = &push;
  struct Restore {
    const Push* outer;
    ~Restore() { t_innermostPush = outer; }
  } restore{push.Outer};
  bool gone = false;
  for (const auto& listener : published.Listeners) {
    if (listener->Gone.load(std::memory_order_acquire)) {
      gone = true;
      continue;
    }
    // A handler that throws loses this record alone (see PushData).
    try {
      listener->Handler();
    } catch (const std::exception&) {
    }
  }
  // Disconnected handlers leave the list at the push that meets them.
  if (gone)
    DropGoneListeners();
}

void OutputPort::PushData(const Record& record)
{
  std::shared_ptr<const Published> published;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    CopyRecord(m_data, record.data(), record.size());
    published = m_published;
  }
  // The handlers read the pushed record itself, never the port's copy, which another thread's
  // push may replace meanwhile.
  if (!published->Listeners.empty())
    CallListeners(*published, record);
}

bool OutputPort::SetDataType(const std::string& text)
{
  auto layout = std::make_shared<Layout>();
  const bool loaded = layout->Spec.Load(text);
  std::lock_guard<std::mutex> hold(m_lock);
  auto next = std::make_shared<Published>(*m_published);
  next->CurrentLayout = std::move(layout);
  m_published = std::move(next);
  return loaded;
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
  return m_published->CurrentLayout->Spec.IsLoaded();
}

inline const OutputPort::Push* OutputPort::PushOnThisThread() const
{
  for (auto* p = static_cast<const Push*>(t_innermostPush); p; p = p->Outer)
    if (p->Port == this)
      return p;
  return nullptr;
}

bool OutputPort::HasData() const
{
  if (const Push* push = PushOnThisThread())
    return !push->Data->empty();
  std::lock_guard<std::mutex> hold(m_lock);
  return !m_data.empty();
}

Record OutputPort::Data() const
{
  if (const Push* push = PushOnThisThread())
    return *push->Data;
  std::lock_guard<std::mutex> hold(m_lock);
  return m_data;
}

// Takes the lock unless the caller holds it. Every field of a layout without a data type is
// missing. Apart from the look-up, so that finding a kept loader costs no more than the search.
template <class T>
[[gnu::noinline]] const IDataFieldLoader<T>* OutputPort::MakeLoader(Layout& layout, std::string_view field,
                                                                    bool locked)
{
  std::unique_lock<std::mutex> hold(m_lock, std::defer_lock);
  if (!locked)
    hold.lock();
  // Another thread may have kept it since this one looked.
  bool resolved = false;
  if (const IDataFieldLoader<T>* loader = layout.Loaders.Find<T>(field, resolved); resolved)
    return loader;
  // A layout the loader refuses (an unknown type, a bad bit range, sizes past the limits) came
  // from the network: the field reads as missing, on whatever thread reads it (the receiver
  // thread's handlers included), and stays missing until a new layout is loaded.
  std::unique_ptr<IDataFieldLoader<T>> made;
  if (layout.Spec.IsLoaded()) {
    try {
      made = CreateDataFieldLoader<T>(layout.Spec, std::string(field), 0);
    } catch (const std::exception&) {
      made.reset();
    }
  }
  return layout.Loaders.Keep<T>(field, std::move(made));
}

template <class T>
const IDataFieldLoader<T>* OutputPort::Loader(Layout& layout, std::string_view field, bool locked)
{
  bool resolved = false;
  if (const IDataFieldLoader<T>* loader = layout.Loaders.Find<T>(field, resolved); resolved)
    return loader;
  return MakeLoader<T>(layout, field, locked);
}

template <class T> void OutputPort::Resolve(Layout& layout, PortField<T>& field, bool locked)
{
  field.m_loader = Loader<T>(layout, field.m_name, locked);
  field.m_layout = layout.Number;
}

template <class T> T OutputPort::GetField(const std::string& field, int index)
{
  Reading reading(*this);
  return reading.Get<T>(std::string_view(field), index);
}

template <class T> T OutputPort::GetField(PortField<T>& field, int index)
{
  Reading reading(*this);
  return reading.Get(field, index);
}

OutputPort::Reading::Reading(OutputPort& port) : m_port(port)
{
  if (const Push* push = port.PushOnThisThread()) {
    m_layout = push->PushLayout;
    m_record = push->Data;
    m_layoutNumber = m_layout->Number;
  } else {
    HoldLatest();
  }
}

// Out of line, so that a reading in a handler (on the way of every datagram) is made in line.
[[gnu::noinline]] void OutputPort::Reading::HoldLatest()
{
  m_hold = std::unique_lock<std::mutex>(m_port.m_lock);
  m_layout = m_port.m_published->CurrentLayout.get();
  m_record = &m_port.m_data;
  m_layoutNumber = m_layout->Number;
}

#define MCLIB_OUTPUT_PORT_READS(T)                                                                           \
  template T OutputPort::GetField<T>(const std::string&, int);                                               \
  template T OutputPort::GetField<T>(PortField<T>&, int);                                                    \
  template void OutputPort::Resolve<T>(Layout&, PortField<T>&, bool);                                        \
  template const IDataFieldLoader<T>* OutputPort::Loader<T>(Layout&, std::string_view, bool);
MCLIB_OUTPUT_PORT_READS(bool)
MCLIB_OUTPUT_PORT_READS(unsigned char)
MCLIB_OUTPUT_PORT_READS(int)
MCLIB_OUTPUT_PORT_READS(unsigned long long)
MCLIB_OUTPUT_PORT_READS(float)
MCLIB_OUTPUT_PORT_READS(double)
#undef MCLIB_OUTPUT_PORT_READS

bool InputPort::SetDataType(const std::string& text)
{
  m_loaders.Clear();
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
  bool resolved = false;
  const IDataFieldLoader<T>* loader = m_loaders.Find<T>(field, resolved);
  // A layout the loader refuses throws to the caller at every write; only what it made, or found
  // missing, is kept.
  if (!resolved)
    loader = m_loaders.Keep<T>(field, CreateDataFieldLoader<T>(m_dataType, field, kPacketHeaderSize));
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
