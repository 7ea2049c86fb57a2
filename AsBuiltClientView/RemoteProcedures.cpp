/*
 * Turns the requests of the site server's procedures into little-endian message bodies and the
 * answers back into values. A request writer replaces the list's content and then writes its
 * fields one after another; a reader takes the fields in the order they were sent. Nothing in the
 * bodies marks a field, so the order and width of the reads and writes are the format itself. The
 * session id read from a session answer is the kind of text a tile request starts with.
 */
#include "AsBuiltClientView/RemoteProcedures.h"

#include "AsBuiltCore/InterleavedCellDescription.h"
#include "AsBuiltCore/LayerConfig.h"
#include "AsBuiltCore/SiteConfig.h"
#include "AsBuiltCore/StreamIo.h"
#include "RPC/QueryParams.h"
#include "RPC/StreamBufferMessage.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace asbuilt_client_view::remote {

namespace {

using asbuilt_core::ReadLE;
using asbuilt_core::WriteLE;
using Reader = serial::StreamBufferReadMessage<unsigned char>;
using Writer = serial::StreamBufferWriteMessage<unsigned char>;

// Texts arrive in pieces of at most this many units, so a length the body does not hold costs no
// more memory than the body itself.
constexpr std::uint32_t kChunk = 1024;

std::string ReadText(asbuilt_core::Stream& stream)
{
  // The length counts bytes. A text of 2500 is read as 1024, 1024 and 452, and a body that ends
  // early throws at the first piece it cannot fill.
  std::uint32_t length = ReadLE<std::uint32_t>(stream);
  std::string text;
  char chunk[kChunk];
  while (length > 0) {
    const std::uint32_t n = std::min(length, kChunk);
    stream.Read(chunk, n);
    text.append(chunk, n);
    length -= n;
  }
  return text;
}

// One uint32 per UTF-16 code unit; only the low 16 bits count.
std::wstring ReadWideText(asbuilt_core::Stream& stream)
{
  std::uint32_t length = ReadLE<std::uint32_t>(stream);
  std::wstring text;
  unsigned char chunk[kChunk * 4];
  while (length > 0) {
    const std::uint32_t n = std::min(length, kChunk);
    stream.Read(chunk, std::size_t(n) * 4);
    // Each unit takes four bytes, lowest first, and the upper two are skipped: 41 00 00 00 becomes
    // 'A'. Surrogate pairs are not joined, so they stay two elements even where wchar_t has 32
    // bits.
    for (std::uint32_t i = 0; i < n; ++i)
      text.push_back(wchar_t(chunk[4 * i] | (chunk[4 * i + 1] << 8)));
    length -= n;
  }
  return text;
}

void WriteText(asbuilt_core::Stream& stream, const std::string& text)
{
  WriteLE<std::uint32_t>(stream, std::uint32_t(text.size()));
  stream.Write(text.data(), text.size());
}

template <typename T> asbuilt_core::Ptr<T> ReadObject(const serial::MessageList& answer)
{
  Reader reader(answer);
  asbuilt_core::Ptr<asbuilt_core::Serializable> object = asbuilt_core::Serializable::CreateByName(reader);
  // The cast gives null when the object is of another class. Two pointers are built on the same
  // raw object here, which relies on the reference count living in the object itself.
  return asbuilt_core::Ptr<T>(dynamic_cast<T*>(object.get()));
}

} // namespace

std::string CallString(const std::string& apiToken, const char* suffix)
{
  return "api_token=" + apiToken + suffix;
}

bool Succeeded(const boost::system::error_code& error, const std::string& parameters)
{
  // Tested first so that the parameters of a failed call are not parsed and cannot throw.
  if (error)
    return false;
  int status = 0;
  return rpc::QueryParams(parameters).GetStatus(status) && status == 200;
}

void WritePortRequest(serial::MessageList& list, std::uint16_t port)
{
  serial::MessageList::Create(list);
  Writer writer(list);
  WriteLE(writer, port);
}

void WriteLayerConfigRequest(serial::MessageList& list, std::uint32_t layerId)
{
  serial::MessageList::Create(list);
  Writer writer(list);
  WriteLE(writer, layerId);
}

void WriteCreateSessionRequest(serial::MessageList& list, std::uint32_t port, const std::string& expression)
{
  serial::MessageList::Create(list);
  Writer writer(list);
  // WriteLE takes its width from the argument's type: the port fills four bytes here but two in
  // WritePortRequest. Changing a parameter's type therefore changes the body the server receives.
  WriteLE(writer, port);
  WriteLE(writer, kServerTileEdge);
  WriteText(writer, expression);
}

void WriteTileRequest(serial::MessageList& list, const std::string& sessionId, std::uint64_t sequence,
                      const TileKey& key)
{
  serial::MessageList::Create(list);
  Writer writer(list);
  WriteText(writer, sessionId);
  WriteLE(writer, sequence);
  // The key goes out as level, x, y in the widths TileKey declares, so those member types are part
  // of the wire format as well.
  WriteLE(writer, key.level);
  WriteLE(writer, key.x);
  WriteLE(writer, key.y);
}

std::string SessionExpression(std::int32_t layerId, std::uint32_t fourcc, std::uint32_t componentType)
{
  // The byte order is the reverse of the one in layer names: 0x68676874 is written as "hght" here,
  // where BuildLayerName writes "thgh".
  const char function[5] = {char(fourcc >> 24), char(fourcc >> 16), char(fourcc >> 8), char(fourcc), 0};
  // The JSON is put together without escaping, so the four function characters must be printable
  // and must not include a quote or a backslash.
  std::string json = R"({"version":"1.0","alpha":false,"expr":{"type":"asbuilt_live")";
  json += R"(,"layer_id":)" + std::to_string(layerId);
  json += R"(,"function":")" + std::string(function, 4) + '"';
  json += R"(,"data_type":")" + std::string(asbuilt_core::ComponentTypeName(componentType)) + '"';
  json += "}}";
  return json;
}

asbuilt_core::Ptr<asbuilt_core::SiteConfig> ReadSiteConfig(const serial::MessageList& answer)
{
  return ReadObject<asbuilt_core::SiteConfig>(answer);
}

std::vector<SiteLayerEntry> ReadSiteLayers(const serial::MessageList& answer)
{
  Reader reader(answer);
  const std::uint32_t count = ReadLE<std::uint32_t>(reader);
  if (count > kMaxSiteLayers)
    throw std::length_error("the site layer list holds " + std::to_string(count) + " layers, more than the " +
                            std::to_string(kMaxSiteLayers) + " allowed");
  std::vector<SiteLayerEntry> layers;
  asbuilt_core::ReadSequence(reader, layers, count, [](asbuilt_core::Stream& in) {
    SiteLayerEntry entry;
    // The id crosses the wire unsigned and is reinterpreted as signed, so FFFFFFFF is read as -1.
    entry.layerId = std::int32_t(ReadLE<std::uint32_t>(in));
    entry.name = ReadWideText(in);
    return entry;
  });
  return layers;
}

asbuilt_core::Ptr<asbuilt_core::LayerConfig> ReadLayerConfig(const serial::MessageList& answer)
{
  return ReadObject<asbuilt_core::LayerConfig>(answer);
}

SessionAnswer ReadSessionAnswer(const serial::MessageList& answer)
{
  Reader reader(answer);
  SessionAnswer session;
  // Each text has to be read to its end before the next field can be found, so these reads must
  // stay in this order, with the three single bytes last.
  session.sessionId = ReadText(reader);
  session.serverCacheId = ReadText(reader);
  session.levelCount = ReadLE<std::uint8_t>(reader);
  session.blockSize = ReadLE<std::uint8_t>(reader);
  session.subBlockSize = ReadLE<std::uint8_t>(reader);
  return session;
}

} // namespace asbuilt_client_view::remote
