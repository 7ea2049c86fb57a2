/*
 * Frames objects in a stream and rebuilds them by class name. WriteObjectHeader puts tag, body
 * size and name before the body; CreateByName reads them back, asks the registry of creators for
 * an object and lets it read its own body. Creators must be registered before a stream naming
 * their class is read.
 */
#include "AsBuiltCore/Serializable.h"

#include "AsBuiltCore/Log.h"
#include "AsBuiltCore/StreamIo.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace asbuilt_core {

namespace {

constexpr std::uint32_t kObjectTag = FourCC("otag");
constexpr std::uint32_t kExtraTag = FourCC("xtra");

struct CreatorName {
  using type = std::string_view;
  std::string_view operator()(const DynamicCreator<Serializable>& creator) const { return creator.Name(); }
};

// Names compare byte by byte as unsigned characters, which is std::string_view's order.
using CreatorRegistry =
    boost::intrusive::avl_set<DynamicCreator<Serializable>, boost::intrusive::key_of_value<CreatorName>>;

CreatorRegistry& Registry()
{
  // A local static is built on first use, so creators can register during static initialisation in
  // any order.
  static CreatorRegistry registry;
  return registry;
}

} // namespace

Serializable::~Serializable() = default;

bool DynamicCreator<Serializable>::Register(DynamicCreator& creator)
{
  // A second creator with the same name is not inserted and yields false; the first stays. The set
  // is intrusive and links the creator itself, which must therefore outlive its membership.
  return Registry().insert_unique(creator).second;
}

Ptr<Serializable> DynamicCreator<Serializable>::CreateObject(std::string_view name)
{
  auto& registry = Registry();
  auto found = registry.find(name);
  if (found == registry.end())
    return nullptr;
  return Ptr<Serializable>(found->Create());
}

void Serializable::WriteObjectHeader(const Serializable& object, Stream& stream)
{
  WriteLE<std::uint32_t>(stream, kObjectTag);
  // CreateByName skips this many bytes for an unknown class, so the size must match the body
  // exactly.
  WriteLE<std::uint32_t>(stream, object.GetSerializedSize());
  const char* name = object.GetClassName();
  std::size_t length = std::strlen(name);
  if (length > 255)
    throw std::runtime_error("dynamic class name length exceeded");
  WriteLE<std::uint8_t>(stream, static_cast<std::uint8_t>(length));
  stream.Write(name, length);
}

Serializable::ObjectHeader Serializable::ReadObjectHeader(Stream& stream)
{
  unsigned char tag[4];
  stream.Read(tag, 4);
  // Low byte first, as WriteLE stored it. The cast keeps a top byte of 0x80 or more from
  // overflowing int.
  std::uint32_t value = tag[0] | (tag[1] << 8) | (tag[2] << 16) | (std::uint32_t(tag[3]) << 24);
  if (value != kObjectTag) {
    VELMORA_LOG(SerializableLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/Serializable",
                "bad object tag. expected otag, found %c%c%c%c.", char(tag[0]), char(tag[1]), char(tag[2]),
                char(tag[3]));
    throw std::runtime_error("");
  }
  ObjectHeader header;
  header.bodySize = ReadLE<std::uint32_t>(stream);
  std::uint8_t length = ReadLE<std::uint8_t>(stream);
  header.className.resize(length);
  stream.Read(header.className.data(), length);
  return header;
}

Ptr<Serializable> Serializable::CreateByName(Stream& stream)
{
  ObjectHeader header = ReadObjectHeader(stream);
  Ptr<Serializable> object = DynamicCreator<Serializable>::CreateObject(header.className);
  if (!object)
    VELMORA_LOG(SerializableLogger(), Poco::Message::PRIO_ERROR, "AsBuiltCore/Serializable",
                "failed to create %s", header.className);
  if (object) {
    // Set before Read, since CheckSequence measures counts against it.
    object->bodyLimit = header.bodySize;
    object->Read(stream);
    return object;
  }
  VELMORA_LOG(SerializableLogger(), Poco::Message::PRIO_ERROR, "AsBuiltCore/Serializable",
              "failed to create object %s", header.className);
  // Leaves the stream at the end of the unknown body, so the caller can go on with the next
  // object.
  stream.Skip(header.bodySize);
  return nullptr;
}

void Serializable::ReadVersion(Stream& stream, const Serializable& object)
{
  std::uint32_t version = ReadLE<std::uint32_t>(stream);
  if (version != 0) {
    VELMORA_LOG(SerializableLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/Serializable.h",
                "version mismatch reading object %s, read %u, expected %u",
                std::string(object.GetClassName()), version, 0u);
    throw std::runtime_error("");
  }
}

void Serializable::ReadExtraBlock(Stream& stream)
{
  std::uint32_t tag = ReadLE<std::uint32_t>(stream);
  std::uint32_t length = ReadLE<std::uint32_t>(stream);
  if (tag != kExtraTag) {
    VELMORA_LOG(SerializableLogger(), Poco::Message::PRIO_CRITICAL, "AsBuiltCore/Serializable",
                "bad block FOURCC, expect %08x, read %08x", kExtraTag, tag);
    throw std::runtime_error("");
  }
  stream.Skip(length);
}

void Serializable::CheckSequence(Stream& stream, std::uint64_t count, std::uint64_t elementBytes) const
{
  // Dividing avoids the overflow that count * elementBytes could hit: with 100 bytes left and
  // elements of 8, 12 pass and 13 throw.
  if (elementBytes != 0 && count > std::min(bodyLimit, BytesLeftAtMost(stream)) / elementBytes)
    throw std::runtime_error(std::string("sequence count beyond the body of ") + GetClassName());
}

// Writes 12 bytes, the version and an empty extra block, matching ReadVersion followed by
// ReadExtraBlock. ReadVersion accepts only version 0.
void Serializable::WriteVersion(Stream& stream, std::uint32_t version)
{
  WriteLE<std::uint32_t>(stream, version);
  WriteLE<std::uint32_t>(stream, kExtraTag);
  WriteLE<std::uint32_t>(stream, 0);
}

} // namespace asbuilt_core
