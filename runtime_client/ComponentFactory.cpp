#include "runtime_client/ComponentFactory.h"

#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"

#include <algorithm>
#include <map>

namespace McLib {

namespace {

ComponentInfo InfoOf(const std::string& name, const Json::Value& entry)
{
  return ComponentInfo(name, JsonText(JsonMember(entry, "type")), JsonText(JsonMember(entry, "connection")));
}

// Reads a list of component types (an array, or the members of an object) into `pairs`: false,
// with `pairs` untouched, when it is of another kind or an entry is no object naming its type and
// connection by texts. `absent` stands for a connection the entry does not name.
bool ReadTypePairs(const Json::Value& types, const std::string& absent,
                   std::vector<ComponentFactory::TypePair>& pairs)
{
  if (!types.isArray() && !types.isObject())
    return false;
  std::vector<ComponentFactory::TypePair> read;
  for (const Json::Value& entry : types) {
    if (!entry.isObject())
      return false;
    const Json::Value& type = entry["type"];
    const Json::Value& connection = entry["connection"];
    if ((!type.isNull() && !type.isString()) || (!connection.isNull() && !connection.isString()))
      return false;
    read.emplace_back(JsonText(type), entry.isMember("connection") ? JsonText(connection) : absent);
  }
  pairs = std::move(read);
  return true;
}

// A 2xx reply that parses into `value`.
bool ParsedReply(const rest::Response& response, Json::Value& value)
{
  return rest::IsSuccess(response.status) && ParseJson(response.body, value);
}

} // namespace

ComponentFactory::ComponentFactory(rest::IClient* client)
    : m_client(client), m_portConnections(client), m_peerConnections(client)
{
}

std::shared_ptr<Component> ComponentFactory::FindLocked(const std::string& name) const
{
  const auto found = std::find_if(m_components.begin(), m_components.end(),
                                  [&](const std::shared_ptr<Component>& c) { return c->Name() == name; });
  return found == m_components.end() ? nullptr : *found;
}

std::shared_ptr<Component> ComponentFactory::GetComponentLocked(const std::string& name)
{
  if (auto existing = FindLocked(name))
    return existing;
  const auto available = m_available.find(name);
  std::shared_ptr<Component> component;
  if (available != m_available.end()) {
    component = std::make_shared<Component>(available->second, m_client);
  } else {
    component = std::make_shared<Component>(name, m_client);
    if (m_loaded)
      component->SetUnavailable();
  }
  const auto deployed = m_deployed.find(name);
  if (deployed != m_deployed.end())
    component->SetDeployedInfo(deployed->second);
  m_components.push_back(component);
  return component;
}

std::shared_ptr<Component> ComponentFactory::GetComponent(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return GetComponentLocked(name);
}

ComponentInfo ComponentFactory::GetComponentInfo(const std::string& name) const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  const auto found = m_available.find(name);
  return found == m_available.end() ? ComponentInfo() : found->second;
}

std::vector<ComponentInfo> ComponentFactory::AvailableComponents() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  std::vector<ComponentInfo> all;
  for (const auto& [name, info] : m_available)
    all.push_back(info);
  return all;
}

void ComponentFactory::SetDeployment(const Json::Value& deployment, bool keepUnlisted)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  m_deploymentPending = true;
  m_deployed.clear();
  const Json::Value& components = JsonMember(deployment, "components");
  if (components.isObject())
    for (const std::string& name : components.getMemberNames())
      m_deployed[name] = InfoOf(name, components[name]);
  for (const auto& component : m_components) {
    const auto deployed = m_deployed.find(component->Name());
    if (deployed != m_deployed.end())
      component->SetDeployedInfo(deployed->second);
    else if (!keepUnlisted)
      component->SetDeployedInfo(ComponentInfo());
  }
}

bool ComponentFactory::Upload(const std::string& path, const Json::Value& deployment, bool keepUnlisted)
{
  SetDeployment(deployment, keepUnlisted);
  if (!rest::IsSuccess(m_client->Post(path, CompactJson(deployment)).status))
    return false;
  m_deploymentPending = false;
  return true;
}

bool ComponentFactory::UploadDeployment(const Json::Value& deployment)
{
  return Upload("deployment", deployment, false);
}

bool ComponentFactory::DeployFromTemplate(const std::string& templateName, const Json::Value& deployment)
{
  return Upload("deployment/from_template/" + templateName, deployment, true);
}

bool ComponentFactory::GetDocument(const std::string& path, Json::Value& document)
{
  Json::Value parsed;
  if (!ParsedReply(m_client->Get(path), parsed))
    return false;
  document = std::move(parsed);
  return true;
}

bool ComponentFactory::GetDeployment(Json::Value& deployment)
{
  return GetDocument("deployment", deployment);
}

bool ComponentFactory::GetTemplate(const std::string& templateName, Json::Value& deployment)
{
  return GetDocument("deployment/templates/" + templateName, deployment);
}

std::shared_ptr<Component> ComponentFactory::CreateComponent(const std::string& name, const std::string& type,
                                                             const std::string& connection)
{
  if (!GetComponentInfo(name).name.empty())
    return GetComponent(name);
  Json::Value body;
  body["connection"] = connection;
  body["name"] = name;
  body["type"] = type;
  const bool created = rest::IsSuccess(m_client->Post("components", StyledJson(body)).status);
  std::lock_guard<std::mutex> hold(m_mutex);
  if (created) {
    const ComponentInfo info(name, type, connection);
    m_available[name] = info;
    auto component = GetComponentLocked(name);
    component->SetAvailableInfo(info);
    return component;
  }
  auto component = GetComponentLocked(name);
  component->SetUnavailable();
  return component;
}

bool ComponentFactory::RemoveComponent(const std::string& name)
{
  if (!rest::IsSuccess(m_client->Delete("components/" + name).status))
    return false;
  std::lock_guard<std::mutex> hold(m_mutex);
  if (auto component = FindLocked(name))
    component->SetAvailableInfo(ComponentInfo());
  m_available.erase(name);
  return true;
}

void ComponentFactory::Reset()
{
  m_peerConnections.Clear();
  m_portConnections.Clear();
  m_client->Delete("udp_data");
  m_client->Delete("components");
  std::lock_guard<std::mutex> hold(m_mutex);
  m_available.clear();
  for (const auto& component : m_components)
    component->SetAvailableInfo(ComponentInfo());
}

const std::vector<ComponentFactory::TypePair>& ComponentFactory::ComponentTypes()
{
  if (!m_componentTypes.empty())
    return m_componentTypes;
  Json::Value types;
  if (ParsedReply(m_client->Get("component_types"), types))
    ReadTypePairs(types, std::string(), m_componentTypes);
  return m_componentTypes;
}

std::vector<ComponentFactory::TypePair>
ComponentFactory::ComponentTypesByOutputPort(const std::string& portType)
{
  const rest::Response response = m_client->Get("component_types/by_port_type/output/" + portType);
  if (!rest::IsSuccess(response.status))
    return {};
  Json::Value types;
  if (!ParseJson(response.body, types))
    return m_componentTypes;
  std::vector<TypePair> offering;
  // A list not in the runtime's shape offers nothing, as an empty one.
  ReadTypePairs(types, "null", offering);
  return offering;
}

bool ComponentFactory::RefreshComponents()
{
  if (m_deploymentPending)
    return false;
  // What each known component's saves had stored before the request: a save answered while it
  // is under way keeps its properties (Component::Update).
  std::map<std::string, std::uint64_t> epochs;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    for (const auto& component : m_components)
      epochs[component->Name()] = component->PropertiesEpoch();
  }
  const std::uint64_t statusTicket = Component::NextStatusTicket();
  const rest::Response response = m_client->Get("all_components");
  if (m_deploymentPending)
    return false;
  Json::Value all;
  const bool parsed = ParsedReply(response, all) && all.isObject() &&
                      std::all_of(all.begin(), all.end(), &Component::IsDescription);
  std::lock_guard<std::mutex> hold(m_mutex);
  m_available.clear();
  if (!parsed) {
    for (const auto& component : m_components)
      component->SetUnknown();
    return false;
  }
  for (const std::string& name : all.getMemberNames()) {
    std::shared_ptr<Component> component = FindLocked(name);
    if (!component) {
      component = std::make_shared<Component>(name, m_client);
      m_components.push_back(component);
    }
    const auto asked = epochs.find(name);
    component->Update(all[name], asked == epochs.end() ? Component::kAnyEpoch : asked->second, statusTicket);
    m_available[name] = ComponentInfo(name, component->Type(), component->Connection());
  }
  for (const auto& component : m_components) {
    const auto available = m_available.find(component->Name());
    component->SetAvailableInfo(available == m_available.end() ? ComponentInfo() : available->second);
  }
  return true;
}

bool ComponentFactory::Refresh()
{
  m_loaded = false;
  m_loaded = RefreshComponents() && m_portConnections.Refresh() && m_peerConnections.Refresh();
  return m_loaded;
}

bool ComponentFactory::RefreshStatuses()
{
  const std::uint64_t statusTicket = Component::NextStatusTicket();
  Json::Value all;
  if (!ParsedReply(m_client->Get("all_components/status"), all) || !all.isObject())
    return false;
  for (const std::string& name : all.getMemberNames())
    GetComponent(name)->SetStatus(all[name], statusTicket);
  return true;
}

bool ComponentFactory::RefreshStates()
{
  const std::uint64_t statusTicket = Component::NextStatusTicket();
  Json::Value all;
  if (!ParsedReply(m_client->Get("all_components/state"), all) || !all.isObject())
    return false;
  for (const std::string& name : all.getMemberNames()) {
    const Json::Value& state = all[name];
    GetComponent(name)->SetStateFromName(state.isString() ? state.asString() : std::string(), statusTicket);
  }
  return true;
}

ComponentDevices::ComponentDevices(std::shared_ptr<Component> component) : m_component(std::move(component))
{
  Read();
}

void ComponentDevices::Read()
{
  m_devices.clear();
  if (!m_component)
    return;
  ComponentLock lock(*m_component);
  const Json::Value& status = lock.Status();
  if (!status.isObject() || !status.isMember("devices"))
    return;
  for (const Json::Value& device : status["devices"])
    if (device.isObject())
      m_devices.push_back(Device{JsonText(device["type"]), device["connection"]});
}

void ComponentDevices::Reload()
{
  if (m_component)
    m_component->RefreshStatus();
  Read();
}

} // namespace McLib
