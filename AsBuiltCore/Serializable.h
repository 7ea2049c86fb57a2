// Self-describing as-built objects: an object header ("otag", body size, class name) followed by
// the body, each class level of which starts with its version word and an "xtra" block. Objects
// are rebuilt on arrival by looking their class name up in the creator registry.
#pragma once

#include "AsBuiltCore/RefCount.h"

#include <boost/intrusive/avl_set.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace serial {
template <typename T> class StreamBuffer;
}

namespace asbuilt_core {

using Stream = serial::StreamBuffer<unsigned char>;

class Serializable : public RefCount {
public:
  struct ObjectHeader {
    std::uint32_t bodySize = 0;
    std::string className;
  };

  ~Serializable() override;
  virtual const char* GetClassName() const = 0;
  // Byte length of the body Write produces (0 where only writing fixes it).
  virtual std::uint32_t GetSerializedSize() const = 0;
  virtual std::uint32_t GetVersion() const { return 0; }
  virtual void Read(Stream& stream) = 0;
  virtual void Write(Stream& stream) const = 0;

  // Header of an object; the caller then writes its body. A class name over 255 bytes throws
  // "dynamic class name length exceeded" with nothing of the name written.
  static void WriteObjectHeader(const Serializable& object, Stream& stream);
  static ObjectHeader ReadObjectHeader(Stream& stream);
  // Reads one whole object; null (body skipped) when no creator has its class name.
  static Ptr<Serializable> CreateByName(Stream& stream);
  // Version word of a class that knows only version 0.
  static void ReadVersion(Stream& stream, const Serializable& object);
  static void ReadExtraBlock(Stream& stream);
  // Version word and an empty extra block, as every writer starts a class level.
  static void WriteVersion(Stream& stream, std::uint32_t version);

  // The body size the object header announced, set by CreateByName before Read; no limit when
  // an object is read without its header.
  std::uint64_t bodyLimit = std::numeric_limits<std::uint64_t>::max();

protected:
  // A counted sequence of count elements of elementBytes each must fit in the announced body
  // and in what is left of a memory stream; a count beyond either throws before anything is
  // allocated.
  void CheckSequence(Stream& stream, std::uint64_t count, std::uint64_t elementBytes) const;
};

template <typename Base> class DynamicCreator;

using CreatorHook =
    boost::intrusive::avl_set_base_hook<boost::intrusive::link_mode<boost::intrusive::normal_link>>;

// A creator of one class, kept in the registry by its name without any allocation.
template <> class DynamicCreator<Serializable> : public CreatorHook {
public:
  explicit DynamicCreator(const char* name) : m_name(name) {}
  DynamicCreator(const DynamicCreator&) = delete;
  DynamicCreator& operator=(const DynamicCreator&) = delete;
  virtual ~DynamicCreator() = default;

  virtual Serializable* Create() const = 0;
  const char* Name() const { return m_name; }

  // Inserts the creator under its name; a name already present keeps its first creator.
  // Returns whether it was inserted.
  static bool Register(DynamicCreator& creator);
  // A new object of the class named exactly so, or null.
  static Ptr<Serializable> CreateObject(std::string_view name);

private:
  const char* m_name;
};

template <typename T, typename Base> class DynamicCreatorT : public DynamicCreator<Base> {
public:
  DynamicCreatorT() : DynamicCreator<Base>(T::kClassName) {}
  Base* Create() const override { return new T; }
};

// The static creator of T, made on first use.
template <typename T> DynamicCreator<Serializable>& CreatorOf()
{
  static DynamicCreatorT<T, Serializable> creator;
  return creator;
}

} // namespace asbuilt_core
