// Typed readers and writers of one field of a port record. A record is the byte buffer of one
// data record; its layout (Part of the data type specification, see DataTypeSpec.h) names each
// field's encoding by a type name ("int16", "float64", "string" ...). A loader reads one field,
// or one element of an array field, and converts it to the value type the caller asked for, and
// writes a value of that type back converted to the field's encoding (FieldConversion.h). Every
// pair of the twelve type names and the nine value types has a loader; text and numbers do not
// convert into each other, which the loader reports when it is used, not when it is made.
//
// A loader never reads or writes outside the record: a field that reaches past the record's end
// raises `McLib::RecordTooShort` (a `std::out_of_range`) and touches nothing.
#pragma once

#include "runtime_client/FieldConversion.h"

#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace McLib {

using Record = std::vector<unsigned char>;

// Makes `record` a copy of `count` bytes at `bytes`, in the storage it already has when that is
// large enough (a port's record keeps its storage from one record to the next).
inline void CopyRecord(Record& record, const unsigned char* bytes, std::size_t count)
{
  if (record.size() != count)
    record.resize(count);
  unsigned char* to = record.data();
  // A datagram's record is a few dozen bytes: copied as two fixed-size blocks that overlap in the
  // middle (both read before either is written), inline, rather than through a call that picks
  // its way by the length at every record.
  const auto twoBlocks = [&](auto& head, auto& tail) {
    constexpr std::size_t block = sizeof head;
    std::memcpy(head, bytes, block);
    std::memcpy(tail, bytes + count - block, block);
    std::memcpy(to, head, block);
    std::memcpy(to + count - block, tail, block);
  };
  if (count >= 32 && count <= 64) {
    unsigned char head[32], tail[32];
    twoBlocks(head, tail);
  } else if (count >= 16 && count < 32) {
    unsigned char head[16], tail[16];
    twoBlocks(head, tail);
  } else if (count > 0) {
    std::memmove(to, bytes, count);
  }
}

// A field (or the word of a bit field) that lies partly or wholly outside the record.
class RecordTooShort : public std::out_of_range {
public:
  RecordTooShort() : std::out_of_range("DataFieldLoader: field reaches past the end of the record") {}
};

struct IBaseDataFieldLoader {
  virtual ~IBaseDataFieldLoader() = default;
};

template <class T> struct IDataFieldLoader : IBaseDataFieldLoader {
  virtual T Get(const Record& record, int index) const = 0;
  virtual void Set(Record& record, T value, int index) const = 0;

  // A number at one offset in every record, whatever the index, also read by a plain function of
  // its bytes, so that a reader that checks the record's length itself needs no call through the
  // table: for a record of at least `End` bytes, Get gives Decode(record.data() + At); a shorter
  // one Get refuses. Null for every other field, which only Get reads.
  T (*Decode)(const unsigned char* bytes) = nullptr;
  std::size_t At = 0;
  std::size_t End = 0;
};

// Where a field (element `index` of an array field) lies in a record. The kinds are in
// DataTypeSpec.h.
struct FieldOffset {
  virtual ~FieldOffset() = default;
  virtual std::int64_t GetOffset(const Record& record, int index) const = 0;
  // True, with the offset, for a rule whose offset depends on neither the record nor the index:
  // a loader then takes it once instead of asking at every read.
  virtual bool IsFixed(std::int64_t& offset) const { return (void)offset, false; }
};

// Raises RecordTooShort: out of line, so that a loader's read of a field that fits (every read
// of a sound record) saves no registers for the throw.
[[noreturn]] void ThrowRecordTooShort();

// `width` bytes at `at`, checked to lie inside the record.
inline std::size_t CheckedAt(std::int64_t at, const Record& record, std::int64_t width)
{
  if (at < 0 || width < 0 || width > static_cast<std::int64_t>(record.size()) ||
      at > static_cast<std::int64_t>(record.size()) - width)
    ThrowRecordTooShort();
  return static_cast<std::size_t>(at);
}

// The offset of `width` bytes of element `index`, checked to lie inside the record.
inline std::size_t CheckedOffset(const FieldOffset& offset, const Record& record, int index,
                                 std::int64_t width)
{
  return CheckedAt(offset.GetOffset(record, index), record, width);
}

template <class T> struct IDataFieldLoaderFactory {
  virtual ~IDataFieldLoaderFactory() = default;
  // Bytes the field's encoding occupies.
  virtual std::int64_t GetSize(const Json::Value& field) const = 0;
  virtual std::unique_ptr<IDataFieldLoader<T>> Create(std::unique_ptr<FieldOffset> offset,
                                                      const Json::Value& field) const = 0;
};

// The "size" of a text field: 0 when absent or null; a negative size is refused.
std::int64_t TextFieldSize(const Json::Value& field);

inline const char* const kCastNotAllowed = "cast to/from string not allowed";

template <class S, class T> class DataFieldLoader : public IDataFieldLoader<T> {
public:
  DataFieldLoader(std::unique_ptr<FieldOffset> offset, const Json::Value& field) : m_offset(std::move(offset))
  {
    if constexpr (std::is_same_v<S, std::string> && std::is_same_v<T, std::string>)
      m_size = TextFieldSize(field);
    else
      (void)field;
    m_isFixed = m_offset->IsFixed(m_fixed);
    if constexpr (!std::is_same_v<S, std::string> && !std::is_same_v<T, std::string>) {
      constexpr auto width = static_cast<std::int64_t>(sizeof(S));
      if (m_isFixed && m_fixed >= 0 && m_fixed <= std::numeric_limits<std::int64_t>::max() - width) {
        this->Decode = &DecodeBytes;
        this->At = static_cast<std::size_t>(m_fixed);
        this->End = static_cast<std::size_t>(m_fixed + width);
      }
    }
  }

  T Get(const Record& record, int index) const override
  {
    if constexpr (std::is_same_v<S, std::string> != std::is_same_v<T, std::string>) {
      (void)record, (void)index;
      throw std::runtime_error(kCastNotAllowed);
    } else if constexpr (std::is_same_v<S, std::string>) {
      const auto begin =
          record.begin() + static_cast<std::ptrdiff_t>(CheckedOffset(*m_offset, record, index, m_size));
      return std::string(begin, std::find(begin, begin + static_cast<std::ptrdiff_t>(m_size), 0));
    } else {
      const std::size_t at = m_isFixed ? CheckedAt(m_fixed, record, sizeof(S))
                                       : CheckedOffset(*m_offset, record, index, sizeof(S));
      return DecodeBytes(record.data() + at);
    }
  }

  void Set(Record& record, T value, int index) const override
  {
    if constexpr (std::is_same_v<S, std::string> != std::is_same_v<T, std::string>) {
      (void)record, (void)value, (void)index;
      throw std::runtime_error(kCastNotAllowed);
    } else if constexpr (std::is_same_v<S, std::string>) {
      const auto at =
          record.begin() + static_cast<std::ptrdiff_t>(CheckedOffset(*m_offset, record, index, m_size));
      const std::size_t size = static_cast<std::size_t>(m_size);
      const std::size_t n = std::min(
          static_cast<std::size_t>(std::find(value.begin(), value.end(), '\0') - value.begin()), size);
      std::copy_n(value.begin(), n, at);
      std::fill_n(at + static_cast<std::ptrdiff_t>(n), size - n, 0);
    } else {
      const std::size_t at = CheckedOffset(*m_offset, record, index, sizeof(S));
      const S raw = ConvertField<S>(value);
      if constexpr (std::is_floating_point_v<S>) {
        std::uint8_t bytes[sizeof(S)];
        std::memcpy(bytes, &raw, sizeof(S));
        for (std::size_t i = 0; i < sizeof(S); ++i)
          record[at + i] = bytes[i];
      } else {
        using U = std::make_unsigned_t<S>;
        const U bits = static_cast<U>(raw);
        for (std::size_t i = 0; i < sizeof(S); ++i)
          record[at + i] = static_cast<unsigned char>(bits >> (8 * i));
      }
    }
  }

private:
  // The value of the field's little-endian bytes at `bytes` (numbers only).
  static T DecodeBytes(const unsigned char* bytes)
  {
    S raw{};
    if constexpr (std::is_floating_point_v<S>) {
      std::memcpy(&raw, bytes, sizeof(S));
    } else {
      using U = std::make_unsigned_t<S>;
      U bits = 0;
      for (std::size_t i = 0; i < sizeof(S); ++i)
        bits = static_cast<U>(bits | static_cast<U>(static_cast<U>(bytes[i]) << (8 * i)));
      raw = static_cast<S>(bits);
    }
    return ConvertField<T>(raw);
  }

  std::unique_ptr<FieldOffset> m_offset;
  std::int64_t m_size = 0; // text fields: the field's byte size
  bool m_isFixed = false;  // the offset rule is fixed at m_fixed
  std::int64_t m_fixed = 0;
};

// One sub-field (bits `bitsFrom` to `bitsTo`, inclusive, 0 the least significant) of the 32-bit
// little-endian word at the loader's offset. Values are unsigned; bits outside the range keep
// their values on `Set`. The range is checked by the maker (0 <= from <= to <= 31).
template <class W, class T> class BitFieldLoader : public IDataFieldLoader<T> {
  static_assert(std::is_same_v<W, unsigned int>, "bit fields are 32-bit words");

public:
  BitFieldLoader(std::unique_ptr<FieldOffset> offset, int bitsFrom, int bitsTo)
      : m_offset(std::move(offset)), m_bitsFrom(bitsFrom), m_bitsTo(bitsTo)
  {
  }

  T Get(const Record& record, int index) const override
  {
    if constexpr (std::is_same_v<T, std::string>) {
      (void)record, (void)index;
      throw std::logic_error("bit fields should never be used to return string");
    } else {
      const std::size_t at = CheckedOffset(*m_offset, record, index, 4);
      return ConvertField<T>(static_cast<std::uint32_t>((ReadWord(record, at) >> m_bitsFrom) & Mask()));
    }
  }

  void Set(Record& record, T value, int index) const override
  {
    if constexpr (std::is_same_v<T, std::string>) {
      (void)record, (void)value, (void)index;
      throw std::logic_error("strings should never be used to set bit fields");
    } else {
      const std::size_t at = CheckedOffset(*m_offset, record, index, 4);
      const std::uint32_t v = ConvertField<std::uint32_t>(value);
      const std::uint32_t mask = Mask() << m_bitsFrom;
      const std::uint32_t word = ((v << m_bitsFrom) & mask) | (ReadWord(record, at) & ~mask);
      for (std::size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<unsigned char>(word >> (8 * i));
    }
  }

private:
  std::uint32_t Mask() const
  {
    const int width = m_bitsTo - m_bitsFrom + 1;
    return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1u;
  }
  static std::uint32_t ReadWord(const Record& record, std::size_t at)
  {
    return std::uint32_t(record[at]) | std::uint32_t(record[at + 1]) << 8 |
           std::uint32_t(record[at + 2]) << 16 | std::uint32_t(record[at + 3]) << 24;
  }

  std::unique_ptr<FieldOffset> m_offset;
  int m_bitsFrom;
  int m_bitsTo;
};

template <class S, class T> struct DataFieldLoaderFactory : IDataFieldLoaderFactory<T> {
  std::int64_t GetSize(const Json::Value& field) const override
  {
    if constexpr (std::is_same_v<S, std::string>)
      return TextFieldSize(field);
    else
      return (void)field, static_cast<std::int64_t>(sizeof(S));
  }
  std::unique_ptr<IDataFieldLoader<T>> Create(std::unique_ptr<FieldOffset> offset,
                                              const Json::Value& field) const override
  {
    return std::make_unique<DataFieldLoader<S, T>>(std::move(offset), field);
  }
};

// The type names and their factories for one value type T; owns the factories.
template <class T> class DataFieldLoaderFactoryMap {
public:
  DataFieldLoaderFactoryMap();
  // The factory of a type name, or null for a name that is not registered.
  const IDataFieldLoaderFactory<T>* Find(const std::string& typeName) const
  {
    const auto found = m_factories.find(typeName);
    return found == m_factories.end() ? nullptr : found->second.get();
  }

private:
  std::map<std::string, std::unique_ptr<IDataFieldLoaderFactory<T>>> m_factories;
};

// The program-wide registry of value type T (built on first use, read-only afterwards). T is
// one of int, bool, float, double, unsigned char, signed char, unsigned long long, long long and
// std::string.
template <class T> const DataFieldLoaderFactoryMap<T>& DataFieldLoaderFactories();

} // namespace McLib
