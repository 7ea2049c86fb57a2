#include "vesk/client/DataLoggerActor.h"

#include "vesk/DataLoggerClient/Publish.h"
#include "vesk/DataLoggerClient/PublishFromStore.h"
#include "vesk/DataLoggerCore/SerializeEventBinary.h"
#include "vesk/client/DataLoggerTunnel.h"
#include "vesk/data/Strings.h"

#include "platform/base/Path.h"

#include <stdexcept>

namespace qelv_vesk {

namespace {

constexpr const char* kOemName = "halvex";

} // namespace

std::string GuidToText(const std::uint8_t bytes[16])
{
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      text += '-';
    const std::uint8_t b = bytes[order[i]];
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

DataLoggerPublisherPair MakeDataLoggerPublishers(const std::string& context, const std::string& liveChannel,
                                                 const std::string& storedChannel, DataLoggerTunnel& tunnel,
                                                 const std::shared_ptr<data_logger::core::EventQueueStoreSQLite::Storage>& storage,
                                                 const DataLoggerConfig& config)
{
  auto store = std::make_shared<data_logger::core::EventQueueStoreSQLite>(
      storage, std::make_shared<data_logger::core::SerializeEventBinary>(), liveChannel);
  DataLoggerPublisherPair pair;
  pair.live = new data_logger::client::Publish(tunnel.Endpoint(), tunnel.PublishingIo(), {context, kOemName, liveChannel},
                                               store, config.live);
  pair.stored = new data_logger::client::PublishFromStore(tunnel.Endpoint(), store, tunnel.PublishingIo(),
                                                          {context, kOemName, storedChannel}, config.stored);
  pair.store = std::move(store);
  return pair;
}

DataLoggerActor::DataLoggerActor(const std::string& context, const std::wstring& folder,
                                 const std::shared_ptr<DataLoggerTunnel>& tunnel, const DataLoggerConfig& config)
    : m_context(context)
{
  // One path element under the folder, joined with '/' and mapped to the file system the way the
  // folder itself was made (drive letters, backslashes), in UTF-8: a backslash would name a file
  // beside the folder here, and low bytes would lose characters beyond ASCII.
  std::wstring joined = folder;
  if (!context.empty()) {
    if (!joined.empty() && joined.back() != L'/' && joined.back() != L'\\' && joined.back() != L':')
      joined += L'/';
    joined += Utf8ToString(context);
  }
  const std::string path = platform::MapPath(joined);
  m_storePath = path;
  auto storage = std::make_shared<data_logger::core::EventQueueStoreSQLite::Storage>();
  storage->SetSizeLimit(config.storeSizeLimit);
  // Only a store SQLite cannot use is replaced (and kept aside); one that is busy, locked or
  // read-only holds undelivered events and stays as it is: the logger stays off until the next
  // connection tries again.
  using Storage = data_logger::core::EventQueueStoreSQLite::Storage;
  if (!storage->Open(path)) {
    if (storage->LastOpenFailure() != Storage::OpenFailure::kReplaceable)
      throw std::runtime_error("the event store " + path + ".db cannot be used now and is kept");
    storage->Create(path);
  }
  m_datalog = MakeDataLoggerPublishers(context, "tarvello_datalog_live", "tarvello_datalog_stale", *tunnel, storage, config);
  m_hostObject = MakeDataLoggerPublishers(context, "tarvello_hostobject", "tarvello_hostobject", *tunnel, storage, config);
}

DataLoggerActor::~DataLoggerActor()
{
  m_hostObject = {};
  m_datalog = {};
}

rpc::Ptr<data_logger::client::Publish> DataLoggerActor::DatalogPublisher() const
{
  return m_datalog.live;
}

rpc::Ptr<data_logger::client::Publish> DataLoggerActor::HostObjectPublisher() const
{
  return m_hostObject.live;
}

void DataLoggerActor::StartPublishers(DataLoggerPublisherPair& pair)
{
  if (pair.live)
    pair.live->Start();
  if (pair.stored)
    pair.stored->Start();
}

void DataLoggerActor::StopPublishers(DataLoggerPublisherPair& pair)
{
  if (pair.live)
    pair.live->Stop();
  if (pair.stored)
    pair.stored->Stop();
}

} // namespace qelv_vesk
