// What crosses the wire for the five as-built procedures of the site server: call strings, request
// bodies, the success test of an answer, and the readers of the answer bodies. Readers take every
// length and count from the peer as a bound on what may follow, never as an amount to allocate.
#pragma once

#include "AsBuiltClientView/TileKey.h"
#include "AsBuiltCore/RefCount.h"

#include <boost/system/error_code.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace serial {
class MessageList;
}

namespace asbuilt_core {
class SiteConfig;
class LayerConfig;
} // namespace asbuilt_core

namespace asbuilt_client_view {

namespace remote {

inline constexpr char kGetSiteConfig[] = "&service=asbuilt&proc=get_site_config";
inline constexpr char kGetSiteLayers[] = "&service=asbuilt&proc=get_site_layers";
inline constexpr char kGetLayerConfig[] = "&service=asbuilt&proc=get_layer_config";
inline constexpr char kCreateSession[] = "&service=asbuilt_query&proc=create_session";
inline constexpr char kTileUpdateStream[] = "&service=asbuilt_query&proc=tile_update_stream";

// The tile edge in cells of the client's tile keys, sent with create_session.
inline constexpr std::uint32_t kServerTileEdge = 256;

// "api_token=" + token + suffix.
std::string CallString(const std::string& apiToken, const char* suffix);

// A call succeeded when no transport error came and its "status" parameter reads as 200 (as a
// "%d" scan reads it). Throws "too many params" for an answer text of more than 50 parameters.
bool Succeeded(const boost::system::error_code& error, const std::string& parameters);

// Request bodies, each written as the one message of a fresh list.
void WritePortRequest(serial::MessageList& list, std::uint16_t port);
void WriteLayerConfigRequest(serial::MessageList& list, std::uint32_t layerId);
void WriteCreateSessionRequest(serial::MessageList& list, std::uint32_t port, const std::string& expression);
void WriteTileRequest(serial::MessageList& list, const std::string& sessionId, std::uint64_t sequence,
                      const TileKey& key);

// The live as-built expression of one layer's element: the FourCC written from its most
// significant byte down, the component type by its name. Throws "unknown component type".
std::string SessionExpression(std::int32_t layerId, std::uint32_t fourcc, std::uint32_t componentType);

struct SiteLayerEntry {
  std::int32_t layerId = 0;
  std::wstring name;
};

struct SessionAnswer {
  std::string sessionId;
  std::string serverCacheId;
  std::uint8_t levelCount = 0;
  std::uint8_t blockSize = 0;
  std::uint8_t subBlockSize = 0;
};

// Answer readers over the first message of the list; a body shorter than its fields throws the
// stream exception. The object readers return null for an object of another class or of a class
// no creator knows.
asbuilt_core::Ptr<asbuilt_core::SiteConfig> ReadSiteConfig(const serial::MessageList& answer);
// The most layers a site layer list may hold, far beyond any real site; a longer list throws
// std::length_error before any layer is read.
constexpr std::uint32_t kMaxSiteLayers = 100000;
std::vector<SiteLayerEntry> ReadSiteLayers(const serial::MessageList& answer);
asbuilt_core::Ptr<asbuilt_core::LayerConfig> ReadLayerConfig(const serial::MessageList& answer);
SessionAnswer ReadSessionAnswer(const serial::MessageList& answer);

} // namespace remote

} // namespace asbuilt_client_view
