/*
 * Fetches the layers and tiles of a remote site over RPC. Enabling it starts a chain of calls for
 * the site configuration, the layer list and each layer's configuration, whose result goes to the
 * layer callback, and opens a server session for each attached name and layer id. An open session
 * makes the owner update its layer; QueryTiles requests tiles, and WriteTile decodes them into the
 * level-1 cache. A held call pointer marks a call as current: a failure whose pointer is already
 * null is ignored, while that of a current call closes everything and schedules a retry.
 */
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"

#include "AsBuiltClientView/LayerManagerAsBuilt.h"
#include "AsBuiltClientView/Log.h"
#include "AsBuiltClientView/RectSet.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/TarvelloClient.h"
#include "AsBuiltClientView/TileAnswer.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/SiteConfig.h"
#include "RPC/CallRequest.h"

#include <boost/asio/post.hpp>

#include <cmath>
#include <shared_mutex>
#include <stdexcept>

namespace asbuilt_client_view {

namespace {

constexpr const char* kSource = "SurfaceUpdaterRemote";
constexpr std::int32_t kTileEdge = 256;

#define UPDATER_LOG(prio, ...) VELMORA_LOG(SurfaceUpdaterRemoteLogger(), Poco::Message::PRIO_##prio, kSource, __VA_ARGS__)

// Removes the element at index by moving the last one over it.
template <typename T> void EraseUnordered(std::vector<T>& items, std::size_t index)
{
  // Takes constant time but changes the order: erasing index 1 of {A, B, C, D} leaves {A, D, C}. A
  // loop must look at the same index again, since it now holds an element not yet visited.
  items[index] = std::move(items.back());
  items.pop_back();
}

// Releases the level-1 lock of a tile on every way out.
class TileLock {
public:
  TileLock(surface_cache::SurfaceCacheL1& cache, surface_cache::SurfaceCacheL1::Lock* lock) : m_cache(cache), m_lock(lock)
  {
  }
  ~TileLock()
  {
    if (m_lock)
      m_cache.Unlock(m_lock);
  }
  TileLock(const TileLock&) = delete;
  TileLock& operator=(const TileLock&) = delete;

private:
  surface_cache::SurfaceCacheL1& m_cache;
  surface_cache::SurfaceCacheL1::Lock* m_lock;
};

// Drops a call: its request stream is closed, so that the far end lets go of it and the call's
// handlers, which hold the updater, run at once with the transport error (ignored, as the call is
// no longer current) instead of waiting on a server that may never answer.
template <typename Call> void DropCall(multi_stream::Ptr<Call>& call)
{
  if (!call)
    return;
  call->RequestStream()->Close();
  // The pointer is taken by reference, so the owner's copy becomes null, which is how a later
  // handler knows that its call was dropped.
  call.reset();
}

} // namespace

RemoteQuery::RemoteQuery(const TileKey& key) : key(key) {}

RemoteQuery::~RemoteQuery()
{
  DropCall(call);
}

SurfaceUpdaterRemote::Session::Session(std::int32_t layerId, const OwnedCellDescription& cellDescription)
    : layerId(layerId), cellDescription(cellDescription)
{
}

SurfaceUpdaterRemote::Session::~Session()
{
  DropCall(createCall);
}

SurfaceUpdaterRemote::SurfaceUpdaterRemote(LayerManagerAsBuilt& owner, TarvelloClient& client, LayerCallback callback)
    : SurfaceUpdaterRemote(owner, client, std::move(callback), Options())
{
}

SurfaceUpdaterRemote::SurfaceUpdaterRemote(LayerManagerAsBuilt& owner, TarvelloClient& client, LayerCallback callback,
                                           const Options& options)
    : m_retryTimer(owner.Worker()), m_owner(owner), m_options(options), m_layerCallback(std::move(callback)),
      m_client(client)
{
}

SurfaceUpdaterRemote::~SurfaceUpdaterRemote() = default;

void SurfaceUpdaterRemote::SetEnabled(bool on)
{
  // shared_from_this needs an updater already held by a shared_ptr and throws otherwise, so this
  // cannot be called from the constructor. The posted job keeps the updater until it has run.
  boost::asio::post(m_owner.Worker(), [self = shared_from_this(), on] { self->ApplyEnabled(on); });
}

void SurfaceUpdaterRemote::ApplyEnabled(bool on)
{
  if (on == m_enabled)
    return;
  m_enabled = on;
  if (on)
    RequestSiteConfig();
  else
    DisconnectAllRequests(false);
}

bool SurfaceUpdaterRemote::ChainInFlight() const
{
  // Each handler resets its own call and sends the next before it returns, so other jobs on the
  // worker see true for the whole chain. It is false during the retry wait and already false when
  // the layer callback runs.
  return m_siteConfigCall || m_siteLayersCall || m_layerConfigCall;
}

SurfaceUpdaterRemote::CallPtr SurfaceUpdaterRemote::SendCall(
    const char* procedure, serial::MessageList& request,
    void (SurfaceUpdaterRemote::*handler)(const boost::system::error_code&, const std::string&, serial::MessageList&))
{
  CallPtr call(new rpc::client::CallRequest(m_client.endpoint, m_owner.Worker()));
  call->Call(remote::CallString(m_client.apiToken, procedure), request,
             // The updater keeps its calls; a call that kept the updater would keep both alive
             // for good once nobody else holds the updater and the answer never comes (a
             // program ending while the site is not reachable). An answer for an updater that
             // has gone is dropped.
             [weak = weak_from_this(), handler](const boost::system::error_code& error, const std::string& parameters,
                                                serial::MessageList& messages) {
               if (std::shared_ptr<SurfaceUpdaterRemote> self = weak.lock())
                 ((*self).*handler)(error, parameters, messages);
             });
  return call;
}

void SurfaceUpdaterRemote::RequestSiteConfig()
{
  serial::MessageList request;
  remote::WritePortRequest(request, m_client.QueryPort());
  m_siteConfigCall = SendCall(remote::kGetSiteConfig, request, &SurfaceUpdaterRemote::OnSiteConfig);
  // Sessions need nothing from the chain, as their layer id and cell description come from the
  // attached layer. On a retry this reopens the sessions that were closed but left in the map.
  ConnectSessions();
}

// Must be called inside a catch block: the bare throw raises the handled exception again so that
// its type can be told here, and with no exception in flight it ends the program.
void SurfaceUpdaterRemote::LogException()
{
  try {
    throw;
  } catch (const std::exception& e) {
    UPDATER_LOG(ERROR, "Exception: %s", std::string(e.what()));
  } catch (...) {
    UPDATER_LOG(ERROR, "Unspecified exception");
  }
}

void SurfaceUpdaterRemote::OnSiteConfig(const boost::system::error_code& error, const std::string& parameters,
                                        serial::MessageList& messages)
{
  try {
    if (remote::Succeeded(error, parameters)) {
      // Reset before the answer is read, so an answer that cannot be read is logged but does not
      // count as the failure of a current call, and no retry follows. The chain's other handlers
      // do the same.
      m_siteConfigCall.reset();
      asbuilt_core::Ptr<asbuilt_core::SiteConfig> config = remote::ReadSiteConfig(messages);
      // A span that is not a positive number would give every layer a cell size of no use.
      if (!config || !std::isfinite(config->tileSideLength) || !(config->tileSideLength > 0)) {
        UPDATER_LOG(WARNING, "no usable site configuration");
        return;
      }
      m_siteTileSpan = config->tileSideLength;
      serial::MessageList request;
      remote::WritePortRequest(request, m_client.QueryPort());
      m_siteLayersCall = SendCall(remote::kGetSiteLayers, request, &SurfaceUpdaterRemote::OnSiteLayers);
      return;
    }
  } catch (...) {
    LogException();
  }
  FailCall(bool(m_siteConfigCall));
}

void SurfaceUpdaterRemote::OnSiteLayers(const boost::system::error_code& error, const std::string& parameters,
                                        serial::MessageList& messages)
{
  try {
    if (remote::Succeeded(error, parameters)) {
      m_siteLayersCall.reset();
      m_siteLayers = remote::ReadSiteLayers(messages);
      if (m_siteLayers.empty())
        return;
      // Layers are asked for one at a time, so m_layerDescs ends up in the order of the site's
      // list. Both members start afresh because a chain that broke off may have left part of a
      // result.
      m_nextLayerIndex = 0;
      m_layerDescs.clear();
      RequestLayerConfig();
      return;
    }
  } catch (...) {
    LogException();
  }
  FailCall(bool(m_siteLayersCall));
}

void SurfaceUpdaterRemote::RequestLayerConfig()
{
  serial::MessageList request;
  remote::WriteLayerConfigRequest(request, std::uint32_t(m_siteLayers[m_nextLayerIndex].layerId));
  m_layerConfigCall = SendCall(remote::kGetLayerConfig, request, &SurfaceUpdaterRemote::OnLayerConfig);
}

void SurfaceUpdaterRemote::OnLayerConfig(const boost::system::error_code& error, const std::string& parameters,
                                         serial::MessageList& messages)
{
  try {
    if (remote::Succeeded(error, parameters)) {
      m_layerConfigCall.reset();
      asbuilt_core::Ptr<asbuilt_core::LayerConfig> config = remote::ReadLayerConfig(messages);
      const asbuilt_core::TileConfig* tiles = config ? config->tileConfig.get() : nullptr;
      // A tile edge of 0 would give a layer cells of no size.
      if (!tiles || tiles->side == 0) {
        UPDATER_LOG(WARNING, "no usable layer configuration");
        return;
      }
      if (m_nextLayerIndex >= m_siteLayers.size())
        return;
      // A span of 51.2 with 256 cells to a side gives 0.2 per cell.
      const double metersPerCell = m_siteTileSpan / double(tiles->side);
      if (tiles->elements.size() > asbuilt_core::InterleavedCellDescription::kMaxElements)
        throw std::runtime_error("too many cell elements");
      RemoteLayerDesc desc;
      desc.name = m_siteLayers[m_nextLayerIndex].name;
      desc.layerId = m_siteLayers[m_nextLayerIndex].layerId;
      desc.metersPerCell = metersPerCell;
      desc.cellDescription =
          OwnedCellDescription::Copy(tiles->elements.data(), std::uint32_t(tiles->elements.size()), tiles->stride);
      m_layerDescs.push_back(std::move(desc));
      if (++m_nextLayerIndex < m_siteLayers.size()) {
        RequestLayerConfig();
        return;
      }
      // Reached only after the last layer, so a chain that breaks off earlier reports no layers at
      // all. The second argument is the span divided by 1024: a span of 51.2 passes 0.05.
      if (m_layerCallback)
        m_layerCallback(m_layerDescs, m_siteTileSpan * 0.0009765625);
      return;
    }
  } catch (...) {
    LogException();
  }
  FailCall(bool(m_layerConfigCall));
}

void SurfaceUpdaterRemote::ConnectSessions()
{
  UPDATER_LOG(NOTICE, "ConnectSessions()");
  for (const auto& [key, session] : m_sessions)
    CreateSession(session);
}

void SurfaceUpdaterRemote::CreateSession(const std::shared_ptr<Session>& session)
{
  const auto& element = session->cellDescription.description.elements[0];
  const std::string expression = remote::SessionExpression(session->layerId, element.fourcc, element.type);
  serial::MessageList request;
  remote::WriteCreateSessionRequest(request, m_client.QueryPort(), expression);
  // Stored before Call, since OnCreateSession tells a current call by this pointer. Session, call
  // and handler hold each other until the call is answered or dropped.
  session->createCall = new rpc::client::CallRequest(m_client.endpoint, m_owner.Worker());
  session->createCall->Call(remote::CallString(m_client.apiToken, remote::kCreateSession), request,
                            [self = shared_from_this(), session](const boost::system::error_code& error,
                                                                 const std::string& parameters,
                                                                 serial::MessageList& messages) {
                              self->OnCreateSession(session, error, parameters, messages);
                            });
}

void SurfaceUpdaterRemote::OnCreateSession(const std::shared_ptr<Session>& session,
                                           const boost::system::error_code& error, const std::string& parameters,
                                           serial::MessageList& messages)
{
  try {
    if (remote::Succeeded(error, parameters)) {
      session->createCall.reset();
      remote::SessionAnswer answer = remote::ReadSessionAnswer(messages);
      session->sessionId = std::move(answer.sessionId);
      // Recorded tile sequences belong to one server cache and mean nothing to another, so they
      // are cleared before a tile request can send them.
      if (answer.serverCacheId != m_owner.serverCacheId) {
        m_owner.ClearTileRecords();
        m_owner.serverCacheId = answer.serverCacheId;
      }
      session->blockSize = answer.blockSize;
      session->subBlockSize = answer.subBlockSize;
      // With 4 levels the highest is 3; with 0 it is -1, and QueryTiles sends nothing for level 0
      // and up. These values must be in place before QueryVisibleTiles, because FindSession hands
      // the session out as soon as its id is set.
      session->highestMip = int(answer.levelCount) - 1;
      QueryVisibleTiles(*session);
      return;
    }
  } catch (...) {
    LogException();
  }
  // Read before FailCall, which closes the sessions in the map and so nulls their createCall. The
  // handler's own reference keeps this session alive when the map is emptied.
  const bool current = bool(session->createCall);
  FailCall(current);
  if (current)
    m_sessions.clear();
}

void SurfaceUpdaterRemote::QueryVisibleTiles(const Session& session)
{
  // Finds the session by address to get the layer name from its key. One detached in the meantime
  // is not found, and nothing is updated.
  for (const auto& [key, entry] : m_sessions)
    if (entry.get() == &session && m_owner.FindAsBuiltLayer(key.first)) {
      m_owner.UpdateLayer(key.first);
      return;
    }
}

void SurfaceUpdaterRemote::DisconnectAllRequests(bool retry)
{
  UPDATER_LOG(NOTICE, "DisconnectAllRequests()");
  // Dropping a call makes its answer, whenever it comes, no longer current.
  DropCall(m_siteConfigCall);
  DropCall(m_siteLayersCall);
  DropCall(m_layerConfigCall);
  CloseAllSessions();
  if (retry) {
    m_retryTimer.expires_after(m_options.retryDelay);
    m_retryTimer.async_wait(
        [self = shared_from_this()](const boost::system::error_code& error) { self->OnRetryTimer(error); });
    m_retryPending = true;
  } else {
    // The cancelled wait still reaches OnRetryTimer, with operation_aborted, which clears
    // m_retryPending and requests nothing.
    m_retryTimer.cancel();
  }
}

void SurfaceUpdaterRemote::FailCall(bool current)
{
  // Closing the other calls makes their handlers report errors too, but with null pointers, so one
  // failure leads to one retry and not to one per call.
  if (current)
    DisconnectAllRequests(true);
  else
    UPDATER_LOG(DEBUG, "answer of a dropped call ignored");
}

void SurfaceUpdaterRemote::OnRetryTimer(const boost::system::error_code& error)
{
  m_retryPending = false;
  if (error != boost::asio::error::operation_aborted)
    RequestSiteConfig();
}

void SurfaceUpdaterRemote::CloseSession(Session& session)
{
  for (const auto& query : session.queries)
    DropCall(query->call);
  session.queries.clear();
  DropCall(session.createCall);
  // The empty id hides the session from FindSession until it is created again; with its queries
  // gone, the next QueryTiles asks for all wanted tiles anew.
  session.sessionId.clear();
}

void SurfaceUpdaterRemote::CloseAllSessions()
{
  for (const auto& [key, session] : m_sessions)
    CloseSession(*session);
}

void SurfaceUpdaterRemote::AttachLayer(const std::shared_ptr<LayerAsBuilt>& layer)
{
  const SessionKey key(layer->name, std::int32_t(layer->layerId));
  auto found = m_sessions.find(key);
  if (found != m_sessions.end()) {
    ++found->second->useCount;
    return;
  }
  const auto& description = layer->cellDescription.description;
  // CreateSession reads elements[0], so a layer without elements gets no session.
  if (description.elementCount == 0)
    return;
  // Only the first element is kept, but with the stride of the layer's whole cell.
  auto session = std::make_shared<Session>(
      std::int32_t(layer->layerId), OwnedCellDescription::Copy(description.elements, 1, description.stride));
  m_sessions.emplace(key, session);
  // While a retry is pending the session is only registered; RequestSiteConfig creates it with the
  // others when the timer fires.
  if (!m_retryPending)
    CreateSession(session);
}

void SurfaceUpdaterRemote::DetachLayer(const std::shared_ptr<LayerAsBuilt>& layer)
{
  auto found = m_sessions.find(SessionKey(layer->name, std::int32_t(layer->layerId)));
  // There is no entry for a layer without elements, or after a failed session creation has emptied
  // the map.
  if (found == m_sessions.end())
    return;
  if (--found->second->useCount <= 0) {
    CloseSession(*found->second);
    m_sessions.erase(found);
  }
}

std::shared_ptr<SurfaceUpdaterRemote::Session> SurfaceUpdaterRemote::FindSession(const LayerAsBuilt& layer) const
{
  auto found = m_sessions.find(SessionKey(layer.name, std::int32_t(layer.layerId)));
  if (found == m_sessions.end() || found->second->sessionId.empty())
    return nullptr;
  return found->second;
}

// Brings the running queries in line with wanted, which it reduces in place to the keys that had
// no query yet. With wanted {A, B, A, C} and queries for B and D, the second A goes, B keeps its
// query, D is dropped, and A and C are sent. A query stays listed after its tile has arrived, so a
// tile that stays wanted is not asked for again here; RequeryTile does that.
void SurfaceUpdaterRemote::QueryTiles(std::vector<TileKey>& wanted, const std::shared_ptr<LayerAsBuilt>& layer)
{
  const std::shared_ptr<Session> session = FindSession(*layer);
  if (!session)
    return;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    for (std::size_t j = i + 1; j < wanted.size();)
      if (wanted[j] == wanted[i])
        EraseUnordered(wanted, j);
      else
        ++j;
  auto& queries = session->queries;
  for (std::size_t k = 0; k < queries.size();) {
    auto match = std::find(wanted.begin(), wanted.end(), queries[k]->key);
    if (match != wanted.end()) {
      EraseUnordered(wanted, std::size_t(match - wanted.begin()));
      ++k;
      continue;
    }
    DropCall(queries[k]->call);
    EraseUnordered(queries, k);
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i].level > session->highestMip) {
      // Keys from here on stay in the list unsent.
      return;
    }
    auto query = std::make_shared<RemoteQuery>(wanted[i]);
    queries.push_back(query);
    SendQuery(session, query, layer);
  }
}

void SurfaceUpdaterRemote::RequeryTile(const TileKey& key, const std::shared_ptr<LayerAsBuilt>& layer)
{
  const std::shared_ptr<Session> session = FindSession(*layer);
  if (!session)
    return;
  for (auto& query : session->queries)
    if (query->key == key && query->call) {
      DropCall(query->call);
      // A new RemoteQuery is needed, not just a new call: the old one's delivered flag may be set,
      // and late handlers of the old call still hold it and find its pointer null.
      query = std::make_shared<RemoteQuery>(key);
      SendQuery(session, query, layer);
      return;
    }
}

void SurfaceUpdaterRemote::SendQuery(const std::shared_ptr<Session>& session, const std::shared_ptr<RemoteQuery>& query,
                                     const std::shared_ptr<LayerAsBuilt>& layer)
{
  const TileKey& key = query->key;
  query->call = new rpc::client::CallRequestQStream(m_client.endpoint, m_owner.Worker());
  serial::MessageList request;
  // Sends the sequence last recorded for the tile; WriteTile records a new one when an answer is
  // decoded.
  remote::WriteTileRequest(request, session->sessionId, layer->tileSequences[key], key);
  // Unlike the chain's calls, this handler holds the updater, and the query holds the call that
  // holds the handler. Dropping the call breaks this ring, so a query must not leave the list
  // without DropCall.
  query->call->Call(remote::CallString(m_client.apiToken, remote::kTileUpdateStream), request,
                    [self = shared_from_this(), layer, query, session](const boost::system::error_code& error,
                                                                       const std::string& parameters) {
                      self->OnQueryCall(layer, query, session, error, parameters);
                    });
  UPDATER_LOG(INFORMATION, "query tile mip:%d x:%d y:%d", key.level, key.x, key.y);
}

void SurfaceUpdaterRemote::OnQueryCall(const std::shared_ptr<LayerAsBuilt>& layer,
                                       const std::shared_ptr<RemoteQuery>& query,
                                       const std::shared_ptr<Session>& session, const boost::system::error_code& error,
                                       const std::string& parameters)
{
  try {
    if (remote::Succeeded(error, parameters)) {
      // The query may have been dropped while this answer was on its way; then nothing more is
      // read.
      if (query->call)
        query->call->ReadNext([self = shared_from_this(), layer, query, session](
                                  const boost::system::error_code& e, serial::MessageList& messages) {
          self->OnTileMessage(layer, query, session, e, messages);
        });
      return;
    }
  } catch (...) {
    LogException();
  }
  FailCall(bool(query->call));
}

void SurfaceUpdaterRemote::OnTileMessage(const std::shared_ptr<LayerAsBuilt>& layer,
                                         const std::shared_ptr<RemoteQuery>& query,
                                         const std::shared_ptr<Session>& session,
                                         const boost::system::error_code& error, serial::MessageList& messages)
{
  // Only the first delivery is the tile; further messages and the end of the stream are not.
  if (std::exchange(query->delivered, true))
    return;
  // Tested for the first delivery only, so a stream that ends or fails after its tile causes no
  // retry.
  if (error) {
    FailCall(bool(query->call));
    return;
  }
  try {
    WriteTile(*layer, *query, *session, messages);
  } catch (...) {
    // The cells written so far stay; the tile is asked for again when it is re-queried.
    LogException();
  }
}

void SurfaceUpdaterRemote::WriteTile(LayerAsBuilt& layer, const RemoteQuery& query, const Session& session,
                                     serial::MessageList& messages)
{
  // The codec follows the session's one-element description, because the session asked the server
  // for that element alone; the target's stride is that of the layer's cell.
  asbuilt_core::InterleavedRasterCodec codec;
  if (!asbuilt_core::InterleavedRasterCodec::Initialize(asbuilt_core::CodecRegistry(), codec,
                                                        session.cellDescription.description))
    throw std::runtime_error("failed to initialize codec");
  TileAnswerTarget target;
  target.key = query.key;
  target.blockSize = session.blockSize;
  target.subBlockSize = session.subBlockSize;
  target.codec = &codec;
  target.stride = layer.cellDescription.description.stride;
  // A tile of level 2 in a layer with offset 3 gets a shift of 5.
  target.levelShift = query.key.level + layer.globalLevelOffset;
  RectSet region;
  {
    SurfaceManager& surfaces = m_owner.Surfaces();
    // Shared is enough for writing tiles, and it keeps Open, Commit and Close, which lock
    // exclusively, from running in the middle of one.
    std::shared_lock lock(surfaces.surfacesLock);
    const int mip = query.key.level;
    // The range test guards the array index. A level out of range and a negative surface id both
    // end in the throw below, which OnTileMessage logs.
    const int surfaceId = mip >= 0 && mip < Layer::kMaxLevels ? layer.surfaceIds[mip] : -1;
    surface_cache::SurfaceCacheL1::Lock* tiles =
        surfaceId < 0 ? nullptr
                      : surfaces.level1->LockRegion(surfaceId,
                                                    surface_cache::SurfaceCacheL1::kLockWrite |
                                                        surface_cache::SurfaceCacheL1::kLockWait,
                                                    query.key.x, query.key.y, kTileEdge, kTileEdge);
    if (!tiles)
      throw std::runtime_error("Failed to lock level for write");
    // Declared after the shared lock, so the tiles are unlocked before surfacesLock is released,
    // also when decoding throws.
    TileLock release(*surfaces.level1, tiles);
    DecodeTileAnswer(messages, target, *tiles, m_owner.decodeBuffer, region,
                     [&layer, &query](std::uint64_t sequence) { layer.tileSequences[query.key] = sequence; });
    // Observers run with both locks still held, so none may take surfacesLock exclusively from its
    // handler. They are not told of a tile whose decoding threw.
    for (const auto& [observer, state] : layer.observers)
      if (state.mipLevel == mip)
        observer->OnSurfaceChanged(region);
  }
}

} // namespace asbuilt_client_view
