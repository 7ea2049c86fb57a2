#include "runtime_client/DataTypeSpec.h"

#include "runtime_client/Json.h"

#include <boost/format.hpp>

namespace McLib {

namespace {

std::int64_t CheckedAdd(std::int64_t a, std::int64_t b)
{
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum))
    throw std::runtime_error("DataTypeSpec: record layout too large");
  return sum;
}

std::int64_t CheckedMul(std::int64_t a, std::int64_t b)
{
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product))
    throw std::runtime_error("DataTypeSpec: record layout too large");
  return product;
}

std::int64_t ArrayElementOffset(std::int64_t base, std::int64_t elementSize, std::int64_t count, int index)
{
  if (index < 0 || index >= count)
    throw std::out_of_range(
        (boost::format("DataTypeSpec: requested item %d in array out of range [0..%d)") % index % count)
            .str());
  return CheckedAdd(base, CheckedMul(index, elementSize));
}

// The entries of a JSON list (nothing for a value that is no array).
Json::ArrayIndex ListSize(const Json::Value& list)
{
  return list.isArray() ? list.size() : 0;
}

template <class T> const IDataFieldLoaderFactory<T>& FactoryOf(const std::string& typeName)
{
  const IDataFieldLoaderFactory<T>* factory = DataFieldLoaderFactories<T>().Find(typeName);
  if (!factory)
    throw std::runtime_error("Type not supported: " + typeName);
  return *factory;
}

// The state of one field search over the top-level fields [0, limit) of a specification. The
// count field of a variable-length array is searched among the fields before the array only, so
// a count that names the array itself (or a later field) finds nothing instead of recursing, and
// that search ends at any variable-length array before it (a count field lies before every
// variable-length array), so searches nest at most two deep.
template <class T> class FieldLoaderFinder {
public:
  FieldLoaderFinder(const Json::Value& root, Json::ArrayIndex limit, const std::string& name,
                    std::int64_t start, bool countSearch = false)
      : m_root(root), m_limit(limit), m_name(name), m_start(start), m_offset(start),
        m_countSearch(countSearch)
  {
  }

  std::unique_ptr<IDataFieldLoader<T>> Find()
  {
    for (Json::ArrayIndex i = 0; i < m_limit && !m_stopped; ++i) {
      const Json::Value& field = m_root[i];
      const std::string type = field["type"].asString();
      std::unique_ptr<IDataFieldLoader<T>> loader;
      if (type == "array")
        loader = ArrayStep(field, i);
      else if (type == "bitfield")
        loader = BitFieldStep(field);
      else
        loader = ScalarStep(field, type);
      if (loader)
        return loader;
    }
    return nullptr;
  }

private:
  std::unique_ptr<IDataFieldLoader<T>> ArrayStep(const Json::Value& field, Json::ArrayIndex position)
  {
    const std::string name = field["name"].asString();
    const Json::Value& dataType = field["data_type"];
    const IDataFieldLoaderFactory<T>* target = nullptr;
    const Json::Value* description = nullptr;
    std::int64_t memberOffset = 0;
    std::int64_t elementSize = 0;
    if (dataType.isString()) {
      const IDataFieldLoaderFactory<T>& factory = FactoryOf<T>(dataType.asString());
      elementSize = factory.GetSize(field);
      if (name == m_name)
        target = &factory, description = &field;
    } else {
      for (Json::ArrayIndex m = 0; m < ListSize(dataType); ++m) {
        const Json::Value& member = dataType[m];
        const IDataFieldLoaderFactory<T>& factory = FactoryOf<T>(member["type"].asString());
        if (name + "." + member["name"].asString() == m_name)
          target = &factory, description = &member, memberOffset = elementSize;
        elementSize = CheckedAdd(elementSize, factory.GetSize(member));
      }
    }
    const std::int64_t count = field.isMember("array_size") ? field["array_size"].asInt64() : -1;
    if (count != -1) {
      if (target)
        return target->Create(
            std::make_unique<FieldOffsetArray>(CheckedAdd(m_offset, memberOffset), elementSize, count),
            *description);
      m_offset = CheckedAdd(m_offset, CheckedMul(count, elementSize));
      return nullptr;
    }
    const std::string countField = field["array_actual_size_field"].asString();
    if (countField.empty())
      throw std::runtime_error("Array element" + name +
                               " requires array_size or array_actual_size_field field");
    if (m_countSearch) {
      m_stopped = true;
      return nullptr;
    }
    auto countLoader = FieldLoaderFinder<int>(m_root, position, countField, m_start, true).Find();
    if (target) {
      if (!countLoader) // no count field before the array: its elements cannot be placed
        return nullptr;
      return target->Create(std::make_unique<FieldOffsetVariableArray>(CheckedAdd(m_offset, memberOffset),
                                                                       elementSize, std::move(countLoader)),
                            *description);
    }
    m_variableElementSize = elementSize;
    m_countLoader = std::move(countLoader);
    return nullptr;
  }

  std::unique_ptr<IDataFieldLoader<T>> BitFieldStep(const Json::Value& field)
  {
    const std::string name = field["name"].asString();
    const Json::Value& members = field["fields"];
    for (Json::ArrayIndex m = 0; m < ListSize(members); ++m) {
      const Json::Value& member = members[m];
      if (name + "." + member["name"].asString() != m_name)
        continue;
      const int from = member["bits_from"].asInt();
      const int to = member["bits_to"].asInt();
      if (from < 0 || from > to || to > 31)
        throw std::runtime_error("Invalid bit range for field: " + m_name);
      return std::make_unique<BitFieldLoader<unsigned int, T>>(MakeFieldOffset(), from, to);
    }
    m_offset = CheckedAdd(m_offset, BitFieldBytes(field));
    return nullptr;
  }

  std::unique_ptr<IDataFieldLoader<T>> ScalarStep(const Json::Value& field, const std::string& type)
  {
    const IDataFieldLoaderFactory<T>& factory = FactoryOf<T>(type);
    if (field["name"].asString() == m_name)
      return factory.Create(MakeFieldOffset(), field);
    m_offset = CheckedAdd(m_offset, factory.GetSize(field));
    return nullptr;
  }

  std::unique_ptr<FieldOffset> MakeFieldOffset()
  {
    if (m_countLoader)
      return std::make_unique<FieldOffsetAfterVariableArray>(m_offset, m_variableElementSize,
                                                             std::move(m_countLoader));
    return std::make_unique<FieldOffsetFixed>(m_offset);
  }

public:
  // Bytes of a bit field: "bits" / 8, 32 bits when "bits" is missing.
  static std::int64_t BitFieldBytes(const Json::Value& field)
  {
    return (field.isMember("bits") ? field["bits"].asInt64() : 32) / 8;
  }

private:
  const Json::Value& m_root;
  Json::ArrayIndex m_limit;
  const std::string& m_name;
  std::int64_t m_start;
  std::int64_t m_offset;
  bool m_countSearch;
  bool m_stopped = false;
  std::int64_t m_variableElementSize = 0;
  std::unique_ptr<IDataFieldLoader<int>> m_countLoader;
};

std::int64_t FieldListSize(const Json::Value& list, const std::string& variableArray, std::int64_t count)
{
  std::int64_t size = 0;
  for (Json::ArrayIndex i = 0; i < ListSize(list); ++i) {
    const Json::Value& field = list[i];
    const std::string type = field["type"].asString();
    std::int64_t fieldSize = 0;
    if (type == "array") {
      const std::string name = field["name"].asString();
      std::int64_t n = count;
      if (field.isMember("array_size"))
        n = field["array_size"].asInt64();
      else if (name != variableArray)
        throw std::runtime_error("Array size not specified for field: " + name);
      const Json::Value& dataType = field["data_type"];
      const std::int64_t element = dataType.isString() ? TypeSize(dataType.asString(), field)
                                                       : FieldListSize(dataType, std::string(), 0);
      fieldSize = CheckedMul(n, element);
    } else if (type == "bitfield") {
      fieldSize = FieldLoaderFinder<int>::BitFieldBytes(field);
    } else if (type == "string") {
      fieldSize = TextFieldSize(field);
    } else {
      fieldSize = TypeSize(type, field);
    }
    size = CheckedAdd(size, fieldSize);
  }
  return size;
}

} // namespace

std::int64_t FieldOffsetArray::GetOffset(const Record&, int index) const
{
  return ArrayElementOffset(m_base, m_elementSize, m_count, index);
}

std::int64_t FieldOffsetVariableArray::GetOffset(const Record& record, int index) const
{
  return ArrayElementOffset(m_base, m_elementSize, m_count->Get(record, 0), index);
}

std::int64_t FieldOffsetAfterVariableArray::GetOffset(const Record& record, int index) const
{
  return CheckedAdd(m_offset, CheckedMul(m_count->Get(record, index), m_elementSize));
}

bool DataTypeSpec::Load(const std::string& text)
{
  Json::Value spec;
  if (!ParseJson(text, spec))
    spec = Json::Value();
  m_spec = std::move(spec);
  m_loaded = !m_spec.isNull();
  return m_loaded;
}

std::int64_t DataTypeSpec::RecordSize(const std::string& variableArray, std::int64_t count) const
{
  return FieldListSize(m_spec, variableArray, count);
}

std::int64_t TypeSize(const std::string& typeName, const Json::Value& field)
{
  return FactoryOf<int>(typeName).GetSize(field);
}

template <class T>
std::unique_ptr<IDataFieldLoader<T>> CreateDataFieldLoader(const DataTypeSpec& spec, const std::string& name,
                                                           std::int64_t startOffset)
{
  const Json::Value& root = spec.Spec();
  return FieldLoaderFinder<T>(root, ListSize(root), name, startOffset).Find();
}

#define MCLIB_FIELD_SEARCH(T)                                                                                \
  template std::unique_ptr<IDataFieldLoader<T>> CreateDataFieldLoader<T>(const DataTypeSpec&,                \
                                                                         const std::string&, std::int64_t);
MCLIB_FIELD_SEARCH(int)
MCLIB_FIELD_SEARCH(bool)
MCLIB_FIELD_SEARCH(float)
MCLIB_FIELD_SEARCH(double)
MCLIB_FIELD_SEARCH(unsigned char)
MCLIB_FIELD_SEARCH(signed char)
MCLIB_FIELD_SEARCH(unsigned long long)
MCLIB_FIELD_SEARCH(long long)
MCLIB_FIELD_SEARCH(std::string)
#undef MCLIB_FIELD_SEARCH

} // namespace McLib
