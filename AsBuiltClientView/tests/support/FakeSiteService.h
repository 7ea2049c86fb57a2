// A stand-in for the site server's as-built services on loopback TCP: an accepting tunnel and a
// server-role multiplexer on 127.0.0.1 (a port the system chooses) that answers the five
// procedures of the services "asbuilt" and "asbuilt_query" with the core's writers, the raster
// codec and zlib. Each procedure answers from the site model below unless a test scripts its next
// answers: another status, silence, an object of the wrong class, another cache id, a stream that
// ends before or after the tile, extra messages, or a cut link.
// A tile answers as a site does: a query whose sequence is not the one the tile was last served
// with (0: the client holds nothing) gets the tile again, a query at that sequence "unchanged";
// a scripted hold the client walks away from (its session closed, the query dropped) holds the
// tile's next query in its turn.
#pragma once

#include "AsBuiltClientView/TileAnswer.h"
#include "AsBuiltClientView/tests/support/ClientViewFixtures.h"
#include "AsBuiltCore/InterleavedRasterCodec.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/SiteConfig.h"
#include "AsBuiltCore/StreamIo.h"
#include "AsBuiltCore/TileConfig.h"
#include "MultiStream/tests/TunnelFixture.h"
#include "RPC/MessageIo.h"
#include "RPC/MultiStreamEndpoint.h"
#include "RPC/QueryParams.h"
#include "RPC/tests/support/FakeStream.h"
#include "testsupport/FuzzSeeds.h"

#include <zlib.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace asbuilt_view_test {

using Bytes = std::vector<unsigned char>;

// Little-endian bytes of values, one after another.
class ByteWriter {
public:
  template <typename T> ByteWriter& Put(T value)
  {
    asbuilt_core::StreamBufferWriteVector stream(bytes);
    asbuilt_core::WriteLE(stream, value);
    return *this;
  }
  ByteWriter& Text(const std::string& text)
  {
    Put(std::uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  ByteWriter& WideText(const std::wstring& text)
  {
    Put(std::uint32_t(text.size()));
    for (wchar_t c : text)
      Put(std::uint32_t(c));
    return *this;
  }
  ByteWriter& Raw(const Bytes& more)
  {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  Bytes bytes;
};

// One serialised as-built object: header and body.
inline Bytes ObjectBytes(const asbuilt_core::Serializable& object)
{
  Bytes bytes;
  asbuilt_core::StreamBufferWriteVector stream(bytes);
  asbuilt_core::Serializable::WriteObjectHeader(object, stream);
  object.Write(stream);
  stream.Sync(false);
  return bytes;
}

inline Bytes Deflate(const Bytes& raw)
{
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  if (compress(packed.data(), &size, raw.data(), uLong(raw.size())) != Z_OK)
    throw std::runtime_error("deflate failed");
  packed.resize(size);
  return packed;
}

// The coded cells of an edge x edge square of one element of stride bytes (cells row-major).
inline Bytes EncodeSquare(const asbuilt_core::InterleavedCellDescription& description, const Bytes& cells,
                          std::uint32_t edge)
{
  asbuilt_core::InterleavedRasterCodec codec;
  if (!asbuilt_core::InterleavedRasterCodec::Initialize(asbuilt_core::CodecRegistry(), codec, description))
    throw std::runtime_error("no codec");
  Bytes bytes;
  asbuilt_core::StreamBufferWriteVector stream(bytes);
  asbuilt_core::InterleavedRasterCodec::EncodeTile(codec, cells.data(), edge, edge, edge * description.stride, stream);
  stream.Sync(false);
  return bytes;
}

// A layer of the site model.
struct FakeSiteLayer {
  std::int32_t id = 0;
  std::wstring name;
  std::uint32_t tileEdge = 256;
  std::uint32_t stride = 4;
  std::vector<asbuilt_core::InterleavedCellDescription::CellElement> elements;
};

// A scripted answer of one call.
struct FakeAnswer {
  std::string text = "status=200";
  // Each list is one response message list (of one or more messages).
  std::vector<std::vector<Bytes>> lists;
  // Accept and never answer.
  bool silent = false;
  // Drop the tunnel's connection instead of answering.
  bool cut = false;
};

inline FakeAnswer Silent()
{
  FakeAnswer answer;
  answer.silent = true;
  return answer;
}

// A call as the service received it.
struct FakeCall {
  std::string procedure;
  std::string text;
  Bytes request;
};

class FakeSiteService {
public:
  FakeSiteService() : m_endpoint(new rpc_multi_stream::Endpoint(peer.mux)) { peer.thread.Run([this] { Arm(); return 0; }); }
  ~FakeSiteService()
  {
    peer.thread.Run([this] {
      m_stopped = true;
      *m_alive = false;
      for (auto& held : m_held)
        held.response->Close();
      m_held.clear();
      return 0;
    });
  }

  std::uint16_t Port() const { return peer.tunnel->Endpoint().port(); }

  // The answers the next calls of a procedure get, before the model's.
  void Script(const std::string& procedure, FakeAnswer answer)
  {
    std::lock_guard lock(m_lock);
    m_scripts[procedure].push_back(std::move(answer));
  }

  // Answers the calls held silent with text, then ends their streams.
  void ReleaseHeld(const std::string& text) { AnswerHeld({text, {}}); }
  // Answers the calls held silent with the answer's text and message lists (a tile that comes
  // later than its query), then ends their streams.
  void AnswerHeld(const FakeAnswer& answer)
  {
    peer.thread.Run([this, answer] {
      for (auto& held : m_held) {
        held.response->Respond(answer.text);
        WriteNext(held.response, answer.lists, 0);
      }
      m_held.clear();
      return 0;
    });
  }
  // The answers the next queries of one tile (level, x, y) get, before any other.
  void ScriptTile(std::int32_t level, std::int32_t x, std::int32_t y, FakeAnswer answer)
  {
    std::lock_guard lock(m_lock);
    m_tileScripts[{level, x, y}].push_back(std::move(answer));
  }
  // Calls held silent whose stream the client still holds.
  std::size_t HeldCount()
  {
    return peer.thread.Run([this] { return m_held.size(); });
  }
  // Calls held silent whose stream has ended since: closed by the client, or released here.
  std::size_t HeldEndedCount() const { return m_heldEnded->load(); }

  std::vector<FakeCall> Calls()
  {
    std::lock_guard lock(m_lock);
    return m_calls;
  }
  std::vector<FakeCall> CallsOf(const std::string& procedure)
  {
    std::vector<FakeCall> calls;
    for (auto& call : Calls())
      if (call.procedure == procedure)
        calls.push_back(call);
    return calls;
  }
  std::size_t CountOf(const std::string& procedure) { return CallsOf(procedure).size(); }
  bool WaitForCalls(const std::string& procedure, std::size_t count)
  {
    return testsupport::WaitFor([&] { return CountOf(procedure) >= count; }, kWaitLimit);
  }

  // The model's answers.
  FakeAnswer SiteConfigAnswer()
  {
    asbuilt_core::SiteConfig config;
    config.tileSideLength = tileSpan;
    return {"status=200", {{ObjectBytes(config)}}};
  }
  FakeAnswer SiteLayersAnswer()
  {
    ByteWriter body;
    body.Put(std::uint32_t(layers.size()));
    for (const auto& layer : layers)
      body.Put(std::uint32_t(layer.id)).WideText(layer.name);
    return {"status=200", {{body.bytes}}};
  }
  FakeAnswer LayerConfigAnswer(std::uint32_t id)
  {
    for (const auto& layer : layers)
      if (std::uint32_t(layer.id) == id) {
        asbuilt_core::LayerConfig config;
        config.tileConfig = new asbuilt_core::TileConfig;
        config.tileConfig->side = layer.tileEdge;
        config.tileConfig->stride = layer.stride;
        config.tileConfig->elements = layer.elements;
        return {"status=200", {{ObjectBytes(config)}}};
      }
    return {"status=404", {}};
  }
  FakeAnswer SessionAnswer()
  {
    std::lock_guard lock(m_lock);
    ByteWriter body;
    body.Text("session" + std::to_string(++m_sessions)).Text(cacheId).Put(levelCount).Put(blockSize).Put(subBlockSize);
    return {"status=200", {{body.bytes}}};
  }
  // A tile answer: the command message and the compressed squares.
  static FakeAnswer TileAnswer(const Bytes& commands, const Bytes& cells)
  {
    FakeAnswer answer{"status=200", {{commands, Deflate(cells)}}};
    LeaveSeed("asbuiltview-tile", Bytes(1, std::uint8_t(std::min<std::size_t>(commands.size(), 255))), commands,
              answer.lists[0][1]);
    return answer;
  }
  template <typename... Parts> static void LeaveSeed(const std::string& target, const Parts&... parts)
  {
    std::string bytes;
    (bytes.append(parts.begin(), parts.end()), ...);
    testsupport::LeaveFuzzSeed(target, std::to_string(std::hash<std::string>()(bytes)), bytes);
  }

  // The site model.
  double tileSpan = 102.4;
  std::vector<FakeSiteLayer> layers;
  std::string cacheId = "cache1";
  std::uint8_t levelCount = 3;
  std::uint8_t blockSize = 64;
  std::uint8_t subBlockSize = 8;

  multi_stream_test::PeerSide peer;

private:
  using TileKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  // A tile as it was last served: its answer and the sequence that answer gave the client.
  struct ServedTile {
    FakeAnswer answer;
    std::uint64_t sequence = 0;
  };
  struct HeldCall {
    rpc::Ptr<rpc::Response> response;
    // The tile of a hold its script gave; none for a call of another procedure.
    std::optional<TileKey> tile;
  };

  // The sequence a tile answer's commands give the client (read by the client's own walk of them:
  // the last one before their end or the point where they fail), or none.
  static std::optional<std::uint64_t> SequenceOf(const FakeAnswer& answer)
  {
    if (answer.silent || answer.cut || answer.text != "status=200" || answer.lists.empty() ||
        answer.lists[0].empty())
      return std::nullopt;
    const serial::MessageList commands = rpc_test::MakeList({answer.lists[0][0]});
    std::optional<std::uint64_t> sequence;
    asbuilt_client_view::TileCommandSteps steps;
    steps.block = [](std::uint8_t, std::uint8_t) {};
    steps.subBlock = [](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {};
    steps.sequence = [&sequence](std::uint64_t value) { sequence = value; };
    try {
      asbuilt_client_view::WalkTileCommands(commands, steps);
    } catch (const std::exception&) {
    }
    return sequence;
  }

  // The tile a tile query names (its last 12 bytes: level, x, y) and the sequence it holds (the 8
  // bytes before them); none for a request too short to be one.
  static std::optional<std::pair<TileKey, std::uint64_t>> TileQueryOf(const std::string& procedure,
                                                                      const std::vector<Bytes>& request)
  {
    if (procedure != "tile_update_stream" || request.size() != 1 || request[0].size() < 24)
      return std::nullopt;
    const Bytes& body = request[0];
    auto int32At = [&body](std::size_t at) {
      return std::int32_t(body[at] | body[at + 1] << 8 | body[at + 2] << 16 | std::uint32_t(body[at + 3]) << 24);
    };
    const std::size_t keyAt = body.size() - 12;
    std::uint64_t sequence = 0;
    for (std::size_t b = 0; b < 8; ++b)
      sequence |= std::uint64_t(body[keyAt - 8 + b]) << (8 * b);
    return std::pair{TileKey{int32At(keyAt), int32At(keyAt + 4), int32At(keyAt + 8)}, sequence};
  }

  static std::string ProcedureOf(const std::string& text)
  {
    std::string procedure;
    rpc::QueryParams(text).GetValue("proc", procedure);
    return procedure;
  }

  // tileHold: set to the tile when the answer is a hold from the tile's script.
  FakeAnswer Decide(const std::string& procedure, const std::vector<Bytes>& request,
                    std::optional<TileKey>& tileHold)
  {
    const auto tileQuery = TileQueryOf(procedure, request);
    {
      std::lock_guard lock(m_lock);
      if (tileQuery) {
        const TileKey& tile = tileQuery->first;
        auto& tileQueue = m_tileScripts[tile];
        if (!tileQueue.empty()) {
          FakeAnswer answer = tileQueue.front();
          tileQueue.pop_front();
          if (const auto sequence = SequenceOf(answer))
            m_served[tile] = {answer, *sequence};
          if (answer.silent)
            tileHold = tile;
          return answer;
        }
      }
      auto& queue = m_scripts[procedure];
      if (!queue.empty()) {
        FakeAnswer answer = queue.front();
        queue.pop_front();
        return answer;
      }
      // A client that does not hold the tile's last state gets the tile as it stands.
      if (tileQuery) {
        auto served = m_served.find(tileQuery->first);
        if (served != m_served.end() && served->second.sequence != tileQuery->second)
          return served->second.answer;
      }
    }
    if (procedure == "get_site_config")
      return SiteConfigAnswer();
    if (procedure == "get_site_layers")
      return SiteLayersAnswer();
    if (procedure == "create_session")
      return SessionAnswer();
    if (procedure == "tile_update_stream") {
      // An unchanged tile: no squares, no new sequence.
      return TileAnswer({0}, {});
    }
    return {"status=404", {}};
  }

  // On the I/O thread.
  void Arm()
  {
    if (m_stopped)
      return;
    rpc::Ptr<rpc::Response> response = m_endpoint->CreateResponse(65536, 65536);
    response->Accept([this, response](const boost::system::error_code& e, const std::string& text) {
      if (e)
        return;
      Arm();
      rpc::Ptr<rpc::MessageSlotRead> reader(new rpc::MessageSlotRead(response, peer.thread.io, 4096));
      reader->Read([this, reader, response, text](const boost::system::error_code& e, serial::MessageList& list) {
        if (e)
          return;
        Answer(response, text, rpc_test::ReadList(list));
      });
    });
  }

  void Answer(const rpc::Ptr<rpc::Response>& response, const std::string& text, const std::vector<Bytes>& request)
  {
    const std::string procedure = ProcedureOf(text);
    std::optional<TileKey> tileHold;
    FakeAnswer answer = procedure == "get_layer_config" && request.size() == 1 && request[0].size() == 4 &&
                                !HasScript(procedure)
                            ? LayerConfigAnswer(request[0][0] | request[0][1] << 8 | request[0][2] << 16 |
                                                std::uint32_t(request[0][3]) << 24)
                            : Decide(procedure, request, tileHold);
    {
      std::lock_guard lock(m_lock);
      m_calls.push_back({procedure, text, request.empty() ? Bytes() : request[0]});
    }
    if (answer.cut) {
      peer.tunnel->Reset(0);
      return;
    }
    if (answer.silent) {
      m_held.push_back({response, tileHold});
      // A held call's stream carries nothing more from the client: a read ends only when the
      // client closes it. The count is shared, since the read may end while the service goes;
      // the rest is touched only while the service is there (both on the I/O thread).
      auto byte = std::make_shared<unsigned char>();
      response->Read(byte.get(), 1,
                     [this, alive = m_alive, ended = m_heldEnded, byte, call = response.get()](
                         const boost::system::error_code& e, std::size_t) {
                       if (!e)
                         return;
                       ++*ended;
                       if (*alive)
                         OnHeldEnded(call);
                     });
      return;
    }
    response->Respond(answer.text);
    WriteNext(response, std::move(answer.lists), 0);
  }

  // On the I/O thread: a held call the client closed is let go (one the service answered has gone
  // already); a tile's hold then waits for the tile's next query, as nothing came for it.
  void OnHeldEnded(const rpc::Response* call)
  {
    for (auto held = m_held.begin(); held != m_held.end(); ++held)
      if (held->response.get() == call) {
        if (held->tile) {
          std::lock_guard lock(m_lock);
          m_tileScripts[*held->tile].push_front(Silent());
        }
        m_held.erase(held);
        return;
      }
  }

  bool HasScript(const std::string& procedure)
  {
    std::lock_guard lock(m_lock);
    return !m_scripts[procedure].empty();
  }

  void WriteNext(const rpc::Ptr<rpc::Response>& response, std::vector<std::vector<Bytes>> lists, std::size_t i)
  {
    if (i == lists.size()) {
      response->Close();
      return;
    }
    rpc::Ptr<rpc::MessageSlotWrite> writer(new rpc::MessageSlotWrite(response, peer.thread.io, 4096));
    serial::MessageList list = rpc_test::MakeList(lists[i]);
    writer->Write(list, [this, writer, response, lists, i](const boost::system::error_code& e) {
      if (!e)
        WriteNext(response, lists, i + 1);
    });
  }

  rpc::Ptr<rpc::Endpoint> m_endpoint;
  std::mutex m_lock;
  std::map<std::string, std::deque<FakeAnswer>> m_scripts;
  std::map<TileKey, std::deque<FakeAnswer>> m_tileScripts;
  std::map<TileKey, ServedTile> m_served;
  std::vector<FakeCall> m_calls;
  std::vector<HeldCall> m_held;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  int m_sessions = 0;
  bool m_stopped = false;
  std::shared_ptr<std::atomic<std::size_t>> m_heldEnded = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace asbuilt_view_test
