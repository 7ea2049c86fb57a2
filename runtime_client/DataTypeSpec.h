// The layout of a port's records: a JSON data type specification (an array of field
// descriptions in record order, packed without alignment), the field search that turns a field
// name into a typed loader bound to its offset rule, and the record size with which outgoing
// packets are sized.
//
// Offsets and sizes are worked out in 64 bits and checked for overflow: specifications come from
// the network. A bit range outside 0..31 and a negative text "size" are refused when the loader
// is made.
#pragma once

#include "runtime_client/DataFieldLoader.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

namespace McLib {

class DataTypeSpec {
public:
  // Parses the data-type description (comments allowed); a text that does not parse leaves none.
  bool Load(const std::string& text);
  bool IsLoaded() const { return m_loaded; }
  const Json::Value& Spec() const { return m_spec; }

  // Bytes of a record whose one variable-length array `variableArray` holds `count` elements
  // (without any packet header).
  std::int64_t RecordSize(const std::string& variableArray, std::int64_t count) const;
  std::int64_t RecordSize() const { return RecordSize(std::string(), 0); }

private:
  Json::Value m_spec;
  // Whether m_spec holds a description, kept at the load: asked at every field read.
  bool m_loaded = false;
};

// Size of one value of the type named `typeName` as described by `field`.
std::int64_t TypeSize(const std::string& typeName, const Json::Value& field);

// The loader of field `name` of records laid out by `spec` from `startOffset` (0 for an output
// port's record, 6 for an input packet), or null when no field has that name. T is one of int,
// bool, float, double, unsigned char, signed char, unsigned long long, long long, std::string.
template <class T>
std::unique_ptr<IDataFieldLoader<T>> CreateDataFieldLoader(const DataTypeSpec& spec, const std::string& name,
                                                           std::int64_t startOffset);

// Offset rules (FieldOffset is in DataFieldLoader.h).
class FieldOffsetFixed : public FieldOffset {
public:
  explicit FieldOffsetFixed(std::int64_t offset) : m_offset(offset) {}
  std::int64_t GetOffset(const Record&, int) const override { return m_offset; }
  bool IsFixed(std::int64_t& offset) const override { return (offset = m_offset), true; }

private:
  std::int64_t m_offset;
};

class FieldOffsetArray : public FieldOffset {
public:
  FieldOffsetArray(std::int64_t base, std::int64_t elementSize, std::int64_t count)
      : m_base(base), m_elementSize(elementSize), m_count(count)
  {
  }
  std::int64_t GetOffset(const Record& record, int index) const override;

private:
  std::int64_t m_base;
  std::int64_t m_elementSize;
  std::int64_t m_count;
};

class FieldOffsetVariableArray : public FieldOffset {
public:
  FieldOffsetVariableArray(std::int64_t base, std::int64_t elementSize,
                           std::unique_ptr<IDataFieldLoader<int>> count)
      : m_base(base), m_elementSize(elementSize), m_count(std::move(count))
  {
  }
  std::int64_t GetOffset(const Record& record, int index) const override;

private:
  std::int64_t m_base;
  std::int64_t m_elementSize;
  std::unique_ptr<IDataFieldLoader<int>> m_count;
};

class FieldOffsetAfterVariableArray : public FieldOffset {
public:
  FieldOffsetAfterVariableArray(std::int64_t offset, std::int64_t elementSize,
                                std::unique_ptr<IDataFieldLoader<int>> count)
      : m_offset(offset), m_elementSize(elementSize), m_count(std::move(count))
  {
  }
  std::int64_t GetOffset(const Record& record, int index) const override;

private:
  std::int64_t m_offset;
  std::int64_t m_elementSize;
  std::unique_ptr<IDataFieldLoader<int>> m_count;
};

} // namespace McLib
