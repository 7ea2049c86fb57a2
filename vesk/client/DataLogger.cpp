// The client behaviour's data logger: switched on by the server's version item (13 or later),
// rebuilt when the site changes, connected to the data_logger service of the server in use, and
// the records that the logging operations post while it is on.
#include "vesk/client/ClientBehavior.h"

#include "vesk/DataLoggerClient/Publish.h"
#include "vesk/client/DataLoggerActor.h"
#include "vesk/client/DataLoggerRecords.h"
#include "vesk/client/DataLoggerTunnel.h"

#include "MultiStream/TunnelTcpClient.h"

#include <Poco/Logger.h>

#include <boost/asio/ip/address_v4.hpp>

namespace qelv_vesk {

namespace {

Poco::Logger& Log()
{
  return Poco::Logger::get("Vesk.DataLogger");
}

} // namespace

void CVeskClientBehavior::SetServerAddressSource(std::function<std::uint32_t()> source)
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_serverAddress = std::move(source);
}

std::shared_ptr<DataLoggerActor> CVeskClientBehavior::GetDataLoggerActor()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_dataLoggerActor;
}

std::shared_ptr<DataLoggerTunnel> CVeskClientBehavior::GetDataLoggerTunnel()
{
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_dataLoggerTunnel;
}

std::string CVeskClientBehavior::DataLoggerContext() const
{
  return GuidToText(reinterpret_cast<const std::uint8_t*>(&m_siteId));
}

void CVeskClientBehavior::StopDataLogger()
{
  // The actor's publishers stop before the tunnel goes; the tunnel's destructor then runs what
  // they left queued.
  if (m_dataLoggerActor) {
    DataLoggerActor::StopPublishers(m_dataLoggerActor->Datalog());
    DataLoggerActor::StopPublishers(m_dataLoggerActor->HostObject());
    m_dataLoggerActor.reset();
  }
  if (m_dataLoggerTunnel) {
    m_dataLoggerTunnel->TunnelClient().Close();
    m_dataLoggerTunnel.reset();
  }
}

void CVeskClientBehavior::IdleDataLoggerTunnel()
{
  if (m_dataLoggerTunnel)
    m_dataLoggerTunnel->TunnelClient().Stop();
}

void CVeskClientBehavior::StartDataLogger(const std::string& context)
{
  // The store lives in the data-logger folder only: without one (no data root set) it would land
  // in whatever folder the process runs in.
  if (m_dataLoggerFolder.empty()) {
    Log().error("the data logger has no data folder and stays off");
    m_dataLoggerActive = false;
    return;
  }
  try {
    if (!m_dataLoggerTunnel)
      m_dataLoggerTunnel = std::make_shared<DataLoggerTunnel>(m_settings.dataLogger.tunnelTiming,
                                                              m_settings.dataLogger.streamOptions);
    m_dataLoggerActor =
        std::make_shared<DataLoggerActor>(context, m_dataLoggerFolder, m_dataLoggerTunnel, m_settings.dataLogger);
  } catch (const std::exception& e) {
    // Left off: the logging operations take the site protocol's path.
    Log().error(std::string("the data logger cannot be built and stays off: ") + e.what());
    m_dataLoggerActor.reset();
    m_dataLoggerTunnel.reset();
    m_dataLoggerActive = false;
    return;
  }
  DataLoggerActor::StartPublishers(m_dataLoggerActor->Datalog());
  DataLoggerActor::StartPublishers(m_dataLoggerActor->HostObject());
  m_dataLoggerActive = true;
}

void CVeskClientBehavior::SwitchDataLogger(std::uint16_t version)
{
  if (version < 13) {
    if (m_dataLoggerActive) {
      m_dataLoggerActive = false;
      StopDataLogger();
    }
    return;
  }
  // The server sends its version right after its connect response, often in the same datagram,
  // whose items are all handled before the tick that takes the response over: the context is
  // that of the site of this connection, not of the one before.
  const std::string context = GuidToText(
      reinterpret_cast<const std::uint8_t*>(m_reply.pending ? &m_reply.site : &m_siteId));
  if (!m_dataLoggerActive || !m_dataLoggerActor || m_dataLoggerActor->Context() != context) {
    StopDataLogger();
    StartDataLogger(context);
    if (!m_dataLoggerActor)
      return;
  }
  // The address the transport resolved the server to: the server entry may name a host.
  const std::uint32_t address = m_serverAddress ? m_serverAddress() : 0;
  if (address == 0) {
    Log().warning("the data logger has no IPv4 address of the server and connects nothing");
    return;
  }
  m_dataLoggerTunnel->TunnelClient().TunnelUp(
      multi_stream::tcp::Endpoint(boost::asio::ip::address_v4(address), m_settings.dataLogger.port));
}

bool CVeskClientBehavior::PostDataLoggerRecord(const CProtoWorkItem& item, std::uint64_t time)
{
  if (!m_dataLoggerActor)
    return false;
  if (auto publisher = m_dataLoggerActor->DatalogPublisher())
    publisher->PostEvent(MakeWorkItemEvent(kProtocolVersion, m_clientId, time, item));
  return true;
}

bool CVeskClientBehavior::PostHostObjectRecord(const std::uint8_t md5[16])
{
  if (!m_dataLoggerActor)
    return false;
  auto event = MakeHostObjectEvent(m_clientId, m_settings.utcNow(), md5, m_hostObject.data(),
                                   static_cast<std::uint32_t>(m_hostObject.size()));
  if (!event) {
    Log().warning("host object record over " + std::to_string(kMaxHostObjectRecord) + " bytes, not logged");
    return true;
  }
  if (auto publisher = m_dataLoggerActor->HostObjectPublisher())
    publisher->PostEvent(event);
  return true;
}

} // namespace qelv_vesk
