#include "runtime_client/DataTypeSpecLoader.h"

#include "runtime_client/RestClient.h"

namespace McLib {

std::string DataTypeSpecLoader::Load(const std::string& typeName)
{
  const auto cached = m_cache.find(typeName);
  if (cached != m_cache.end())
    return cached->second;
  const rest::Response response = m_client->Get("data_spec/" + typeName);
  if (!rest::IsSuccess(response.status))
    return std::string();
  m_cache[typeName] = response.body;
  return response.body;
}

} // namespace McLib
