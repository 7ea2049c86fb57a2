// A deployment of the control box's component runtime as one JSON document: which components
// run (type, connection, properties), which output ports feed which input ports, which
// components are peers. Built in code by the machine families or loaded from a template resource
// of the machine models' library; the deployment manager uploads it through the component factory.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace mc {

// The network corrections caster of the "corrections_ntrip" components: settings of the machine,
// never template text.
struct NtripSettings {
  std::string address;
  int port = 0;
  std::string user;
  std::string password;
};

class DeploymentSpecification {
public:
  DeploymentSpecification() = default;
  explicit DeploymentSpecification(const Json::Value& document) : m_document(document) {}

  const Json::Value& Spec() const { return m_document; }
  bool IsLoaded() const { return !m_document.isNull(); }
  void Load(const Json::Value& document) { m_document = document; }
  // Empties the document and parses the text into it (comments allowed, trailing commas refused).
  bool Load(const std::string& text);
  // Loads the template resource `id` (RCDATA) of the loaded "Rigvane.dll" (of the program when
  // that library is not loaded); false, the document unchanged, when there is none.
  bool LoadFromResource(std::int32_t id);

  // Replaces the whole entry of a component (its properties are lost).
  void AddComponent(const std::string& name, const std::string& type, const std::string& connection);
  Json::Value& Component(const std::string& name);
  Json::Value& ComponentProperties(const std::string& name);
  void SetComponentConnectionProperties(const std::string& name, const Json::Value& connection);
  void AddPeersConnection(const std::string& first, const std::string& second);
  void addPortsDataConnection(const std::string& output, const std::string& input);
  void addPortsBufferConnection(const std::string& output, const std::string& input, int buffers);
  void addPortsCircularBufferConnection(const std::string& output, const std::string& input, int buffers);

  // Writes the caster's address, port, user name and password (and "use_login" when a user is
  // given) into every "corrections_ntrip" component.
  void SetNtripSettings(const NtripSettings& settings);

private:
  Json::Value& AddPortsConnection(const std::string& output, const std::string& input, const char* type);

  Json::Value m_document;
};

} // namespace mc
