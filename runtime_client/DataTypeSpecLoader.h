// Fetches the data type specifications of port records from the runtime ("data_spec/" + type
// name) and keeps every text it got for the life of the process; a failed request caches nothing,
// so the next call asks again.
#pragma once

#include <map>
#include <string>

namespace rest {
class IClient;
}

namespace McLib {

class IDataTypeSpecLoader {
public:
  virtual ~IDataTypeSpecLoader() = default;
  // The specification text of a data type; empty when the runtime did not give it.
  virtual std::string Load(const std::string& typeName) = 0;
};

class DataTypeSpecLoader : public IDataTypeSpecLoader {
public:
  explicit DataTypeSpecLoader(rest::IClient* client) : m_client(client) {}
  std::string Load(const std::string& typeName) override;

private:
  rest::IClient* m_client;
  std::map<std::string, std::string> m_cache;
};

} // namespace McLib
