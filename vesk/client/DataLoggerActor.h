// The publishing side of a client's data logger: the context text that names the site, and for
// each of two channels (the data log and the host object) a live and a stored-events publisher
// over one event store database named after the context. The actor starts nothing; the owner
// starts the publishers after storing it, and stops them before releasing it.
#pragma once

#include "vesk/client/DataLoggerConfig.h"
#include "vesk/DataLoggerCore/EventQueueStoreSQLite.h"

#include "RPC/Endpoint.h"

#include <cstdint>
#include <memory>
#include <string>

namespace data_logger::client {
class Publish;
class PublishFromStore;
} // namespace data_logger::client

namespace qelv_vesk {

class DataLoggerTunnel;

struct DataLoggerPublisherPair {
  rpc::Ptr<data_logger::client::Publish> live;
  rpc::Ptr<data_logger::client::PublishFromStore> stored;
  // The store both publishers hold; used on the publishing service only.
  std::shared_ptr<data_logger::core::EventQueueStoreSQLite> store;
};

// The 16 site-identifier bytes in the order received, as the 36-character text 8-4-4-4-12
// (lowercase): the first group of 4 and the next two groups of 2 reversed, the rest in order.
std::string GuidToText(const std::uint8_t bytes[16]);

// The live and stored-events publishers of one channel pair, sharing one store on storage.
DataLoggerPublisherPair MakeDataLoggerPublishers(const std::string& context, const std::string& liveChannel,
                                                 const std::string& storedChannel, DataLoggerTunnel& tunnel,
                                                 const std::shared_ptr<data_logger::core::EventQueueStoreSQLite::Storage>& storage,
                                                 const DataLoggerConfig& config);

class DataLoggerActor {
public:
  // Opens the store database folder/context.db (UTF-8), or creates it when there is none or SQLite
  // cannot use the one there, and makes both pairs. Throws when the store can neither be opened
  // nor created, and when it is busy, locked or read-only (the file is then kept as it is).
  DataLoggerActor(const std::string& context, const std::wstring& folder, const std::shared_ptr<DataLoggerTunnel>& tunnel,
                  const DataLoggerConfig& config = {});
  ~DataLoggerActor();
  DataLoggerActor(const DataLoggerActor&) = delete;
  DataLoggerActor& operator=(const DataLoggerActor&) = delete;

  const std::string& Context() const { return m_context; }
  // The store database's base path (".db" is added).
  const std::string& StorePath() const { return m_storePath; }

  rpc::Ptr<data_logger::client::Publish> DatalogPublisher() const;
  rpc::Ptr<data_logger::client::Publish> HostObjectPublisher() const;
  DataLoggerPublisherPair& Datalog() { return m_datalog; }
  DataLoggerPublisherPair& HostObject() { return m_hostObject; }

  // Queue the start or the stop of both publishers of a pair (live first).
  static void StartPublishers(DataLoggerPublisherPair& pair);
  static void StopPublishers(DataLoggerPublisherPair& pair);

private:
  std::string m_context;
  std::string m_storePath;
  DataLoggerPublisherPair m_datalog;
  DataLoggerPublisherPair m_hostObject;
};

} // namespace qelv_vesk
