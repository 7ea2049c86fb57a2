// The runtime client's view of the whole component runtime: one shared proxy per component name
// (never removed, so a proxy handed out stays the one of its name), what the runtime and the last
// requested deployment say of each component, the port and peer connection tables, and the
// component types the runtime offers. No request is made under the factory's mutex; replies are
// applied under it afterwards, proxies' locks taken inside it (factory, then proxy).
#pragma once

#include "runtime_client/Component.h"
#include "runtime_client/ComponentInfo.h"
#include "runtime_client/Connections.h"

#include <json/value.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace rest {
class IClient;
}

namespace McLib {

class ComponentFactory {
public:
  using TypePair = std::pair<std::string, std::string>; // type, connection

  explicit ComponentFactory(rest::IClient* client);

  // The proxy of a name, made on first request (never null).
  std::shared_ptr<Component> GetComponent(const std::string& name);
  ComponentInfo GetComponentInfo(const std::string& name) const;
  std::vector<ComponentInfo> AvailableComponents() const;

  // Records a requested deployment; proxies it lacks are marked not deployed unless kept.
  void SetDeployment(const Json::Value& deployment, bool keepUnlisted);
  bool UploadDeployment(const Json::Value& deployment);
  bool DeployFromTemplate(const std::string& templateName, const Json::Value& deployment);
  bool GetDeployment(Json::Value& deployment);
  bool GetTemplate(const std::string& templateName, Json::Value& deployment);
  void ClearDeploymentPending() { m_deploymentPending = false; }
  bool DeploymentPending() const { return m_deploymentPending; }

  std::shared_ptr<Component> CreateComponent(const std::string& name, const std::string& type,
                                             const std::string& connection);
  bool RemoveComponent(const std::string& name);
  // Clears peers and port connections, the UDP data streams and every component of the runtime.
  void Reset();

  const std::vector<TypePair>& ComponentTypes();
  std::vector<TypePair> ComponentTypesByOutputPort(const std::string& portType);

  bool RefreshComponents();
  bool Refresh();
  bool RefreshStatuses();
  bool RefreshStates();

  bool IsLoaded() const { return m_loaded; }
  PortConnections& GetPortConnections() { return m_portConnections; }
  PeerConnections& GetPeerConnections() { return m_peerConnections; }
  bool RefreshPortConnections() { return m_portConnections.Refresh(); }
  bool RefreshPeerConnections() { return m_peerConnections.Refresh(); }

private:
  // Under m_mutex: the proxy of a name, or null.
  std::shared_ptr<Component> FindLocked(const std::string& name) const;
  std::shared_ptr<Component> GetComponentLocked(const std::string& name);
  bool Upload(const std::string& path, const Json::Value& deployment, bool keepUnlisted);
  bool GetDocument(const std::string& path, Json::Value& document);

  rest::IClient* m_client;
  // Written by the control thread, read by the drivers' threads through GetComponent.
  std::atomic<bool> m_loaded{false};
  PortConnections m_portConnections;
  PeerConnections m_peerConnections;
  std::vector<std::shared_ptr<Component>> m_components;
  std::map<std::string, ComponentInfo> m_available;
  mutable std::mutex m_mutex;
  std::map<std::string, ComponentInfo> m_deployed;
  std::atomic<bool> m_deploymentPending{false};
  std::vector<TypePair> m_componentTypes;
};

// The devices a component publishes in the member "devices" of its status.
class ComponentDevices {
public:
  struct Device {
    std::string type;
    Json::Value connection;
  };

  explicit ComponentDevices(std::shared_ptr<Component> component);
  void Read();
  void Reload();
  const std::vector<Device>& Devices() const { return m_devices; }

private:
  std::shared_ptr<Component> m_component;
  std::vector<Device> m_devices;
};

} // namespace McLib
