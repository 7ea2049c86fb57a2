// The root of the as-built stack of the program: the surface manager over the tile cache, the
// design TIN and as-built layer managers, the client-view projects by name, the as-built layer
// templates and the JSON configuration, kept with the projects in "ClientViewConfig.dat" in the
// program's folder.
#pragma once

#include "AsBuiltClientView/LayerManagerAsBuilt.h"
#include "AsBuiltClientView/LayerManagerTin.h"
#include "AsBuiltClientView/SurfaceManager.h"
#include "AsBuiltClientView/SurfaceUpdaterRemote.h"

#include <json/value.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace asbuilt_client_view {

class SurfaceUpdaterLocal;
class TarvelloClient;

// A layer of a project: 0 design TIN, 1 template as-built layer, 2 site as-built layer.
struct LayerKey {
  std::wstring name;
  std::int32_t kind = 0;
  auto operator<=>(const LayerKey&) const = default;
};

struct LayerSetting {
  std::string templateId;
  double metersPerCell = 0;
  bool operator==(const LayerSetting&) const = default;
};

struct SiteLayerInfo {
  double metersPerCell = 0;
  OwnedCellDescription cellDescription;
  std::int32_t layerId = 0;
};

struct RenderLayerInfo {
  double metersPerCell = 0;
  std::vector<std::uint32_t> functions;
};

class ClientView {
public:
  class Project;
  using Projects = std::map<std::wstring, std::shared_ptr<Project>>;

  // folder: the program's folder, ending in a separator. Reads the configuration file.
  ClientView(boost::asio::io_context& worker, const std::wstring& folder, TarvelloClient* siteClient);
  ClientView(const ClientView&) = delete;
  ClientView& operator=(const ClientView&) = delete;
  // Writes the configuration file first.
  ~ClientView();

  // GUI thread. The project of the name, made when missing; remoteOnly false gives it a new local
  // updater. Its remote updating is switched on anew (a new remote updater; none without a
  // site-server client) unless it was off and remoteOnly is false.
  std::shared_ptr<Project> OpenProject(const std::wstring& name, bool remoteOnly);
  // Nothing for an empty handle; resets it.
  void CloseProject(std::shared_ptr<Project>& handle, bool removeFromTable);
  // Worker: the TIN layer manager's layers are in service; rebuilds each project's design surfaces.
  void OnTinLayersChanged();

  // The bound of the file read: a real one holds a few kilobytes per project.
  static constexpr std::size_t kMaxConfigBytes = std::size_t{16} << 20;

  // Replaces projects and config with the file's content, or leaves both as they are (logged),
  // as for a path that is no plain file or a file larger than kMaxConfigBytes.
  void ReadConfig();
  // Saves the whole file atomically; a failure is logged.
  void WriteConfig();
  // The file's bytes for the current projects and configuration.
  std::string ConfigBytes();
  // Reads file bytes; false (failure says why) leaves projects and config as they are.
  bool ParseConfig(std::string_view bytes, std::string& failure);
  std::wstring ConfigPath() const;

  // The projects table, any thread.
  std::shared_ptr<Project> FindProject(const std::wstring& name);
  Projects CopyProjects();

  const std::wstring folder;
  boost::asio::io_context& worker;
  TarvelloClient* const siteClient;
  SurfaceManager surfaceManager;
  LayerManagerTin tinLayers;
  LayerManagerAsBuilt asBuiltLayers;
  LayerTemplates layerTemplates;
  // The GUI thread and the worker both use the table: it has its own lock, taken before any
  // project's.
  std::mutex projectsLock;
  Projects projects;
  // GUI thread.
  Json::Value config;
};

class ClientView::Project : public std::enable_shared_from_this<ClientView::Project> {
public:
  Project(ClientView& view, const std::wstring& name);
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;
  ~Project();

  std::wstring GetName() const { return m_name; }
  // The project's member of the configuration's "Projects", made null when missing.
  Json::Value& GetConfig();
  void SetDesignSurfaceName(const std::wstring& surface);
  std::string GetDefaultLayerName();
  void SetCurrentAsBuiltLayer(const std::wstring& layer);
  LayerKey GetCurrentAsBuiltLayer();
  void GetAsBuiltLayerNames(std::map<std::wstring, SiteLayerInfo>& out);
  std::string GetAsBuiltLayerName(std::uint32_t function);
  double GetAsBuiltMetersPerCell();
  double GetGlobalMetersPerCell();
  // A template id the view lacks is logged and gives its row no functions.
  void GetRenderLayers(std::map<LayerKey, RenderLayerInfo>& out);
  bool IsRemoteDisabled();
  void SetRemoteDisabled(bool value);
  void AddListener(const void* identity, std::function<void()> callback);
  void RemoveListener(const void* identity);
  // The remote updater's report of the site's layers.
  void OnRemoteLayers(const std::vector<SurfaceUpdaterRemote::RemoteLayerDesc>& layers, double siteMetersPerCell);
  // The project of newName with this one's choices and configuration; its own name gives itself.
  std::shared_ptr<Project> CopyToProject(const std::wstring& newName);
  // Tells the as-built manager which updater feeds the current layers.
  void AttachRemoteUpdater();
  void Refresh();
  // Worker: calls every listener in identity order.
  void NotifyListeners();

  // The body in the configuration file.
  void Read(std::string_view bytes, std::size_t& at);
  void Write(std::string& out);

  // State the client view and the tests read; under lock.
  std::mutex lock;
  std::shared_ptr<SurfaceUpdaterLocal> localUpdater;
  std::shared_ptr<SurfaceUpdaterRemote> remoteUpdater;
  std::map<LayerKey, LayerSetting> layerSettings;
  std::wstring fallbackTemplateLayer;
  std::wstring templateLayer;
  bool remoteDisabled = true;
  std::wstring chosenLayer;
  double siteMetersPerCell = 0.1;
  SiteLayerInfo currentLayer;
  std::map<std::wstring, SiteLayerInfo> siteLayers;
  std::string defaultLayerName;
  std::vector<std::string> activeLayerNames;
  double globalMetersPerCell = 0.1;
  std::set<std::wstring> designSurfaces;

private:
  // With lock held.
  void UseSiteLayer();
  void UseTemplateLayer();
  void UseDesignLayer();
  void AttachRemoteUpdaterLocked();
  std::string AsBuiltName(const std::wstring& layer, std::uint32_t function) const;

  ClientView& m_view;
  std::mutex m_listenerLock;
  std::map<const void*, std::function<void()>> m_listeners;
  const std::wstring m_name;
};

} // namespace asbuilt_client_view
