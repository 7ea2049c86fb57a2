#include "vesk/DataLoggerCore/SerializeEventCompress.h"

#include "vesk/DataLoggerCore/StreamBufferWriteMemory.h"

#include "RPC/StreamBufferInflate.h"

namespace data_logger::core {

namespace {

// Binds a proxy for one call and unbinds it however the call ends, so that it never keeps a
// stream the caller is about to release.
class Binding {
public:
  Binding(serial::StreamBufferProxy<unsigned char>& proxy, serial::StreamBuffer<unsigned char>& target)
      : m_proxy(proxy)
  {
    m_proxy.Bind(target);
  }
  ~Binding() { m_proxy.Unbind(); }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

private:
  serial::StreamBufferProxy<unsigned char>& m_proxy;
};

} // namespace

SerializeEventCompress::SerializeEventCompress(std::shared_ptr<SerializeEvent> inner)
    : m_inner(std::move(inner)), m_deflater(m_writeProxy),
      m_inflater(std::make_unique<serial::StreamBufferInflate>(m_readProxy))
{
}

SerializeEventCompress::~SerializeEventCompress() = default;

void SerializeEventCompress::BeginWrite()
{
  unsigned char scratch[64];
  serial::StreamBufferWriteMemory<unsigned char> sink(scratch, sizeof scratch);
  {
    Binding binding(m_writeProxy, sink);
    m_deflater.Finish(true);
  }
  m_inner->BeginWrite();
}

void SerializeEventCompress::Write(serial::StreamBuffer<unsigned char>& stream, const Event& event)
{
  Binding binding(m_writeProxy, stream);
  m_inner->Write(m_deflater, event);
  m_deflater.Sync(true);
}

void SerializeEventCompress::BeginRead()
{
  // A fresh inflate state: the equivalent of resetting it for a new zlib stream.
  m_inflater = std::make_unique<serial::StreamBufferInflate>(m_readProxy);
  m_inner->BeginRead();
}

void SerializeEventCompress::Read(serial::StreamBuffer<unsigned char>& stream, Event& event)
{
  Binding binding(m_readProxy, stream);
  m_inner->Read(*m_inflater, event);
  m_inflater->SyncRead();
  m_readProxy.SyncRead();
}

} // namespace data_logger::core
