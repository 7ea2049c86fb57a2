// Connects one client-view project to the site server's as-built services: fetches the site's
// configuration and its layers with their cell layouts for the project, keeps one server session
// per observed layer with the tile queries in flight, and after any failure of a current call
// drops every call and session and starts again after the retry delay. Everything runs on the
// worker; the call answers and the retry timer are delivered there.
#pragma once

#include "AsBuiltClientView/LayerManager.h"
#include "AsBuiltClientView/RemoteProcedures.h"
#include "AsBuiltClientView/TileKey.h"
#include "MultiStream/RefCount.h"

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rpc::client {
class CallRequest;
class CallRequestQStream;
} // namespace rpc::client
namespace serial {
class MessageList;
}

namespace asbuilt_client_view {

class LayerAsBuilt;
class LayerManagerAsBuilt;
class TarvelloClient;

// One tile_update_stream call of a session. A query whose call is null is no longer current: its
// answers are ignored.
class RemoteQuery {
public:
  explicit RemoteQuery(const TileKey& key);
  ~RemoteQuery();

  const TileKey key;
  multi_stream::Ptr<rpc::client::CallRequestQStream> call;
  // The call's stream delivers every response message, then one end call; only the first
  // delivery is the tile.
  bool delivered = false;
};

class SurfaceUpdaterRemote : public std::enable_shared_from_this<SurfaceUpdaterRemote> {
public:
  struct RemoteLayerDesc {
    std::wstring name;
    double metersPerCell = 0;
    OwnedCellDescription cellDescription;
    std::int32_t layerId = 0;
  };
  using LayerCallback = std::function<void(const std::vector<RemoteLayerDesc>&, double)>;

  struct Options {
    // Pause after a failed call before everything is asked for again.
    std::chrono::milliseconds retryDelay{std::chrono::seconds(5)};
  };

  class Session {
  public:
    Session(std::int32_t layerId, const OwnedCellDescription& cellDescription);
    ~Session();

    const std::int32_t layerId;
    // The layer's first element, with the layer's stride.
    const OwnedCellDescription cellDescription;
    int useCount = 1;
    multi_stream::Ptr<rpc::client::CallRequest> createCall;
    std::vector<std::shared_ptr<RemoteQuery>> queries;
    // Empty until create_session is answered, and again once the session is closed.
    std::string sessionId;
    int subBlockSize = 0;
    int blockSize = 0;
    int highestMip = 0;
  };
  using SessionKey = std::pair<std::string, std::int32_t>;

  // The timer is made on the owner's worker. callback may be empty.
  SurfaceUpdaterRemote(LayerManagerAsBuilt& owner, TarvelloClient& client, LayerCallback callback);
  SurfaceUpdaterRemote(LayerManagerAsBuilt& owner, TarvelloClient& client, LayerCallback callback,
                       const Options& options);
  SurfaceUpdaterRemote(const SurfaceUpdaterRemote&) = delete;
  SurfaceUpdaterRemote& operator=(const SurfaceUpdaterRemote&) = delete;
  ~SurfaceUpdaterRemote();

  // Any thread: queues the switch on the worker.
  void SetEnabled(bool on);

  // Worker only, from here on.
  void AttachLayer(const std::shared_ptr<LayerAsBuilt>& layer);
  void DetachLayer(const std::shared_ptr<LayerAsBuilt>& layer);
  void ConnectSessions();
  void CloseAllSessions();
  void DisconnectAllRequests(bool retry);
  // wanted is edited in place: it keeps the keys sent and any after a stop at a level the session
  // does not have.
  void QueryTiles(std::vector<TileKey>& wanted, const std::shared_ptr<LayerAsBuilt>& layer);
  void RequeryTile(const TileKey& key, const std::shared_ptr<LayerAsBuilt>& layer);
  bool RetryPending() const { return m_retryPending; }

  // Worker-side state, read by the tests on the worker.
  bool Enabled() const { return m_enabled; }
  double SiteTileSpan() const { return m_siteTileSpan; }
  const std::map<SessionKey, std::shared_ptr<Session>>& Sessions() const { return m_sessions; }
  bool ChainInFlight() const;

private:
  using CallPtr = multi_stream::Ptr<rpc::client::CallRequest>;

  void ApplyEnabled(bool on);
  void RequestSiteConfig();
  // Makes a call of one answer and sends it; the answer goes to handler on the worker.
  CallPtr SendCall(const char* procedure, serial::MessageList& request,
                   void (SurfaceUpdaterRemote::*handler)(const boost::system::error_code&, const std::string&,
                                                         serial::MessageList&));
  void OnSiteConfig(const boost::system::error_code& error, const std::string& parameters,
                    serial::MessageList& messages);
  void OnSiteLayers(const boost::system::error_code& error, const std::string& parameters,
                    serial::MessageList& messages);
  void RequestLayerConfig();
  void OnLayerConfig(const boost::system::error_code& error, const std::string& parameters,
                     serial::MessageList& messages);
  void CreateSession(const std::shared_ptr<Session>& session);
  void OnCreateSession(const std::shared_ptr<Session>& session, const boost::system::error_code& error,
                       const std::string& parameters, serial::MessageList& messages);
  // The layer of a session just made asks for the tiles its observers see: tile queries wait for
  // the session, and the views that asked before it was there would not ask again until they move.
  void QueryVisibleTiles(const Session& session);
  // A failed answer: of a current call, drops everything and retries; otherwise ignored.
  void FailCall(bool current);
  void OnRetryTimer(const boost::system::error_code& error);
  void CloseSession(Session& session);
  std::shared_ptr<Session> FindSession(const LayerAsBuilt& layer) const;
  void SendQuery(const std::shared_ptr<Session>& session, const std::shared_ptr<RemoteQuery>& query,
                 const std::shared_ptr<LayerAsBuilt>& layer);
  void OnQueryCall(const std::shared_ptr<LayerAsBuilt>& layer, const std::shared_ptr<RemoteQuery>& query,
                   const std::shared_ptr<Session>& session, const boost::system::error_code& error,
                   const std::string& parameters);
  void OnTileMessage(const std::shared_ptr<LayerAsBuilt>& layer, const std::shared_ptr<RemoteQuery>& query,
                     const std::shared_ptr<Session>& session, const boost::system::error_code& error,
                     serial::MessageList& messages);
  void WriteTile(LayerAsBuilt& layer, const RemoteQuery& query, const Session& session,
                 serial::MessageList& messages);
  // Logs the exception being handled.
  static void LogException();

  boost::asio::steady_timer m_retryTimer;
  LayerManagerAsBuilt& m_owner;
  const Options m_options;
  double m_siteTileSpan = 0.1;
  std::vector<remote::SiteLayerEntry> m_siteLayers;
  std::uint32_t m_nextLayerIndex = 0;
  std::vector<RemoteLayerDesc> m_layerDescs;
  LayerCallback m_layerCallback;
  bool m_enabled = false;
  bool m_retryPending = false;
  TarvelloClient& m_client;
  CallPtr m_siteConfigCall;
  CallPtr m_siteLayersCall;
  CallPtr m_layerConfigCall;
  std::map<SessionKey, std::shared_ptr<Session>> m_sessions;
};

} // namespace asbuilt_client_view
