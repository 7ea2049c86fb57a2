// The worker-side holder of a project's current layer names: every new list is handed over on the
// worker, so that what the updater keeps is touched by that one thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace asbuilt_client_view {

class LayerManagerAsBuilt;

class SurfaceUpdaterLocal : public std::enable_shared_from_this<SurfaceUpdaterLocal> {
public:
  explicit SurfaceUpdaterLocal(LayerManagerAsBuilt& manager) : m_manager(manager) {}

  // Any thread: posts a copy of names to the worker, where it replaces the held list. The posted
  // job holds the updater.
  void SetLayerNames(const std::vector<std::string>& names);

  // Worker only.
  const std::vector<std::string>& LayerNames() const { return m_layerNames; }

private:
  LayerManagerAsBuilt& m_manager;
  std::vector<std::string> m_layerNames;
};

} // namespace asbuilt_client_view
