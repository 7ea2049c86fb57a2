#include "runtime_client/DataFieldLoader.h"

namespace McLib {

void ThrowRecordTooShort()
{
  throw RecordTooShort();
}

std::int64_t TextFieldSize(const Json::Value& field)
{
  const Json::Value& size = field["size"];
  const std::int64_t n = size.isNull() ? 0 : size.asInt64();
  if (n < 0)
    throw std::runtime_error("Invalid size for field: " + field["name"].asString());
  return n;
}

template <class T> DataFieldLoaderFactoryMap<T>::DataFieldLoaderFactoryMap()
{
  m_factories["int8"] = std::make_unique<DataFieldLoaderFactory<signed char, T>>();
  m_factories["uint8"] = std::make_unique<DataFieldLoaderFactory<unsigned char, T>>();
  m_factories["int16"] = std::make_unique<DataFieldLoaderFactory<short, T>>();
  m_factories["uint16"] = std::make_unique<DataFieldLoaderFactory<unsigned short, T>>();
  m_factories["int32"] = std::make_unique<DataFieldLoaderFactory<int, T>>();
  m_factories["uint32"] = std::make_unique<DataFieldLoaderFactory<unsigned int, T>>();
  m_factories["int64"] = std::make_unique<DataFieldLoaderFactory<long long, T>>();
  m_factories["uint64"] = std::make_unique<DataFieldLoaderFactory<unsigned long long, T>>();
  m_factories["bool"] = std::make_unique<DataFieldLoaderFactory<unsigned char, T>>();
  m_factories["float32"] = std::make_unique<DataFieldLoaderFactory<float, T>>();
  m_factories["float64"] = std::make_unique<DataFieldLoaderFactory<double, T>>();
  m_factories["string"] = std::make_unique<DataFieldLoaderFactory<std::string, T>>();
}

template <class T> const DataFieldLoaderFactoryMap<T>& DataFieldLoaderFactories()
{
  static const DataFieldLoaderFactoryMap<T> registry;
  return registry;
}

#define MCLIB_REGISTRY(T)                                                                                    \
  template class DataFieldLoaderFactoryMap<T>;                                                               \
  template const DataFieldLoaderFactoryMap<T>& DataFieldLoaderFactories<T>();
MCLIB_REGISTRY(int)
MCLIB_REGISTRY(bool)
MCLIB_REGISTRY(float)
MCLIB_REGISTRY(double)
MCLIB_REGISTRY(unsigned char)
MCLIB_REGISTRY(signed char)
MCLIB_REGISTRY(unsigned long long)
MCLIB_REGISTRY(long long)
MCLIB_REGISTRY(std::string)
#undef MCLIB_REGISTRY

} // namespace McLib
