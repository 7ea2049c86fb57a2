#include "runtime_client/DeploymentSpecification.h"

#include "runtime_client/Json.h"

#include "platform/base/Module.h"

namespace mc {

bool DeploymentSpecification::Load(const std::string& text)
{
  m_document.clear(); // a document holding a scalar makes the JSON library throw
  return McLib::ParseJson(text, m_document);
}

bool DeploymentSpecification::LoadFromResource(std::int32_t id)
{
  const HMODULE module = GetModuleHandleW(L"Rigvane.dll");
  const HRSRC resource = FindResourceW(module, MAKEINTRESOURCE(id & 0xFFFF), RT_RCDATA);
  if (!resource)
    return false;
  const HGLOBAL loaded = LoadResource(module, resource);
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes)
    return false;
  return Load(std::string(bytes, SizeofResource(module, resource)));
}

void DeploymentSpecification::AddComponent(const std::string& name, const std::string& type,
                                           const std::string& connection)
{
  Json::Value entry;
  entry["type"] = type;
  if (!connection.empty())
    entry["connection"] = connection;
  m_document["components"][name] = entry;
}

Json::Value& DeploymentSpecification::Component(const std::string& name)
{
  return m_document["components"][name];
}

Json::Value& DeploymentSpecification::ComponentProperties(const std::string& name)
{
  return Component(name)["properties"];
}

void DeploymentSpecification::SetComponentConnectionProperties(const std::string& name,
                                                               const Json::Value& connection)
{
  ComponentProperties(name)["connection"] = connection;
}

void DeploymentSpecification::AddPeersConnection(const std::string& first, const std::string& second)
{
  m_document["peers"].append(first + "-" + second);
}

Json::Value& DeploymentSpecification::AddPortsConnection(const std::string& output, const std::string& input,
                                                         const char* type)
{
  Json::Value entry;
  entry["output"] = output;
  entry["input"] = input;
  entry["type"] = type;
  return m_document["connections"].append(entry);
}

void DeploymentSpecification::addPortsDataConnection(const std::string& output, const std::string& input)
{
  AddPortsConnection(output, input, "Data");
}

void DeploymentSpecification::addPortsBufferConnection(const std::string& output, const std::string& input,
                                                       int buffers)
{
  AddPortsConnection(output, input, "Buffer")["buffers"] = buffers;
}

void DeploymentSpecification::addPortsCircularBufferConnection(const std::string& output,
                                                               const std::string& input, int buffers)
{
  AddPortsConnection(output, input, "CircularBuffer")["buffers"] = buffers;
}

void DeploymentSpecification::SetNtripSettings(const NtripSettings& settings)
{
  if (!m_document.isMember("components"))
    return;
  Json::Value& components = m_document["components"];
  for (const std::string& name : components.getMemberNames()) {
    if (components[name]["type"].asString() != "corrections_ntrip")
      continue;
    Json::Value& properties = components[name]["properties"];
    properties["connection"]["address"] = settings.address;
    properties["connection"]["port"] = settings.port;
    properties["username"] = settings.user;
    properties["password"] = settings.password;
    properties["use_login"] = !settings.user.empty();
  }
}

} // namespace mc
