/*
 * Holds one project's layer choice and turns it into layers of the TIN and as-built managers. A
 * choice or a report of the site changes the state under lock and then calls Refresh, which
 * settles on a site layer or a template layer, posts a single-element layer for each function and
 * has the worker call the listeners. The lock is not recursive: Refresh is called after its
 * release, while the Use functions and AttachRemoteUpdaterLocked expect it held. Write and Read
 * carry the lasting part of the state and must agree field by field.
 */
#include "AsBuiltClientView/ClientView.h"

#include "AsBuiltClientView/ConfigFile.h"
#include "AsBuiltClientView/LayerName.h"
#include "AsBuiltClientView/Log.h"
#include "AsBuiltClientView/SurfaceUpdaterLocal.h"

#include <Poco/UnicodeConverter.h>

#include <boost/asio/post.hpp>

namespace asbuilt_client_view {

namespace {

constexpr const char* kSource = "ClientView::Project";
constexpr std::uint32_t kAsBuiltType = LayerManagerAsBuilt::kFourCC;
constexpr std::uint32_t kTinType = LayerManagerTin::kFourCC;
constexpr std::uint32_t kHeight = LayerManagerTin::kHeightFourCC;

#define PROJECT_LOG(prio, ...) VELMORA_LOG(ClientViewLogger(), Poco::Message::PRIO_##prio, kSource, __VA_ARGS__)

std::string Utf8(const std::wstring& text)
{
  std::string utf8;
  Poco::UnicodeConverter::convert(text, utf8);
  return utf8;
}

// The one-element description under which each element of a layer becomes its own layer.
OwnedCellDescription::CellElement SingleElement(const OwnedCellDescription::CellElement& element)
{
  // Count 1 and offset 0 hold whatever place the element had: one at offset 4 of an interleaved
  // cell starts at 0 in its own layer.
  return {element.type, 1, 0, element.fourcc};
}

// ReadSiteLayerInfo reads the same order. The fixed part takes 8 + 4 + 4 + 4 = 20 bytes and each
// element four 32-bit values, 16 bytes, so a record with two elements takes 52.
void WriteSiteLayerInfo(std::string& out, const SiteLayerInfo& info)
{
  const auto& description = info.cellDescription.description;
  config_file::PutF64(out, info.metersPerCell);
  config_file::PutU32(out, std::uint32_t(info.layerId));
  config_file::PutU32(out, description.elementCount);
  config_file::PutU32(out, description.stride);
  for (std::uint32_t e = 0; e < description.elementCount; ++e) {
    const auto& element = description.elements[e];
    for (std::uint32_t value : {element.type, element.count, element.offset, element.fourcc})
      config_file::PutU32(out, value);
  }
}

SiteLayerInfo ReadSiteLayerInfo(config_file::Reader& in)
{
  SiteLayerInfo info;
  info.metersPerCell = in.F64();
  info.layerId = std::int32_t(in.U32());
  const std::uint32_t count = in.U32();
  const std::uint32_t stride = in.U32();
  // The count comes from the file and elements is a fixed array, so the check must precede the
  // loop. The exception makes ParseConfig refuse the whole file.
  if (count > asbuilt_core::InterleavedCellDescription::kMaxElements)
    throw config_file::Malformed("too many cell elements");
  OwnedCellDescription::CellElement elements[asbuilt_core::InterleavedCellDescription::kMaxElements];
  for (std::uint32_t e = 0; e < count; ++e) {
    elements[e].type = in.U32();
    elements[e].count = in.U32();
    elements[e].offset = in.U32();
    elements[e].fourcc = in.U32();
  }
  info.cellDescription = OwnedCellDescription::Copy(elements, count, stride);
  return info;
}

} // namespace

ClientView::Project::Project(ClientView& view, const std::wstring& name) : m_view(view), m_name(name)
{
  GetConfig();
}

ClientView::Project::~Project() = default;

Json::Value& ClientView::Project::GetConfig()
{
  // Looked up anew on each call, because ParseConfig replaces the whole of config; a reference
  // kept across that would dangle.
  return m_view.config["Projects"][Utf8(m_name)];
}

std::string ClientView::Project::AsBuiltName(const std::wstring& layer, std::uint32_t function) const
{
  return BuildLayerName(kAsBuiltType, m_name, layer, function);
}

void ClientView::Project::SetDesignSurfaceName(const std::wstring& surface)
{
  {
    std::lock_guard guard(lock);
    defaultLayerName = surface.empty() ? std::string() : BuildLayerName(kTinType, m_name, surface, kHeight);
  }
  Refresh();
}

std::string ClientView::Project::GetDefaultLayerName()
{
  std::lock_guard guard(lock);
  return defaultLayerName;
}

void ClientView::Project::SetCurrentAsBuiltLayer(const std::wstring& layer)
{
  {
    std::lock_guard guard(lock);
    // The name is not checked here: Refresh drops it for the fallback template when the site has
    // layers but none of this name.
    chosenLayer = layer;
    templateLayer.clear();
  }
  Refresh();
}

LayerKey ClientView::Project::GetCurrentAsBuiltLayer()
{
  std::lock_guard guard(lock);
  return chosenLayer.empty() ? LayerKey{templateLayer, 1} : LayerKey{chosenLayer, 2};
}

void ClientView::Project::GetAsBuiltLayerNames(std::map<std::wstring, SiteLayerInfo>& out)
{
  std::lock_guard guard(lock);
  out = siteLayers;
}

std::string ClientView::Project::GetAsBuiltLayerName(std::uint32_t function)
{
  std::lock_guard guard(lock);
  if (chosenLayer.empty() && templateLayer.empty())
    return {};
  return AsBuiltName(chosenLayer.empty() ? templateLayer : chosenLayer, function);
}

double ClientView::Project::GetAsBuiltMetersPerCell()
{
  std::lock_guard guard(lock);
  const LayerKey key = chosenLayer.empty() ? LayerKey{templateLayer, 1} : LayerKey{chosenLayer, 2};
  auto found = layerSettings.find(key);
  if (found != layerSettings.end())
    return found->second.metersPerCell;
  PROJECT_LOG(WARNING, "GetAsBuiltMetersPerCell() called before client layer info was initialised");
  return 0.1;
}

double ClientView::Project::GetGlobalMetersPerCell()
{
  std::lock_guard guard(lock);
  return globalMetersPerCell;
}

void ClientView::Project::GetRenderLayers(std::map<LayerKey, RenderLayerInfo>& out)
{
  out.clear();
  std::lock_guard guard(lock);
  for (const auto& [key, setting] : layerSettings) {
    RenderLayerInfo& row = out[key];
    row.metersPerCell = setting.metersPerCell;
    // A site layer that the site no longer lists keeps its row and cell size, but has no
    // functions.
    if (key.kind == 2) {
      auto site = siteLayers.find(key.name);
      if (site != siteLayers.end()) {
        const auto& description = site->second.cellDescription.description;
        for (std::uint32_t e = 0; e < description.elementCount; ++e)
          row.functions.push_back(description.elements[e].fourcc);
      }
      continue;
    }
    try {
      for (const auto& element : FindLayerTemplate(m_view.layerTemplates, setting.templateId).elements)
        row.functions.push_back(element.fourcc);
    } catch (const std::exception& error) {
      PROJECT_LOG(WARNING, "%s", std::string(error.what()));
    }
  }
  for (const std::wstring& surface : designSurfaces) {
    RenderLayerInfo& row = out[LayerKey{surface, 0}];
    row.metersPerCell = 0.0;
    row.functions.push_back(kHeight);
  }
}

bool ClientView::Project::IsRemoteDisabled()
{
  std::lock_guard guard(lock);
  return remoteDisabled;
}

void ClientView::Project::SetRemoteDisabled(bool value)
{
  std::lock_guard guard(lock);
  remoteDisabled = value;
  if (value) {
    if (remoteUpdater)
      remoteUpdater->SetEnabled(false);
    remoteUpdater.reset();
  } else if (m_view.siteClient) {
    // The updater reaches the project weakly, so that the two do not keep each other alive.
    std::weak_ptr<Project> weak = weak_from_this();
    remoteUpdater = std::make_shared<SurfaceUpdaterRemote>(
        m_view.asBuiltLayers, *m_view.siteClient,
        [weak](const std::vector<SurfaceUpdaterRemote::RemoteLayerDesc>& layers, double siteMetersPerCell) {
          if (std::shared_ptr<Project> self = weak.lock())
            self->OnRemoteLayers(layers, siteMetersPerCell);
        });
    // The lock is held here and OnRemoteLayers takes it too, so a report must not arrive from
    // within this call.
    remoteUpdater->SetEnabled(true);
  }
  // Gives the layers of the current description the new updater in place of the previous one, or
  // null when updating has been switched off.
  AttachRemoteUpdaterLocked();
}

void ClientView::Project::AddListener(const void* identity, std::function<void()> callback)
{
  std::lock_guard guard(m_listenerLock);
  m_listeners[identity] = std::move(callback);
}

void ClientView::Project::RemoveListener(const void* identity)
{
  std::lock_guard guard(m_listenerLock);
  m_listeners.erase(identity);
}

void ClientView::Project::NotifyListeners()
{
  // Held during the callbacks: once RemoveListener returns on another thread, that callback is no
  // longer running and will not be called again. A callback must therefore not add or remove
  // listeners of this project, which would take this lock twice.
  std::lock_guard guard(m_listenerLock);
  for (const auto& [identity, callback] : m_listeners)
    if (callback)
      callback();
}

void ClientView::Project::OnRemoteLayers(const std::vector<SurfaceUpdaterRemote::RemoteLayerDesc>& layers,
                                         double reportedMetersPerCell)
{
  {
    std::lock_guard guard(lock);
    siteMetersPerCell = reportedMetersPerCell;
    siteLayers.clear();
    for (const auto& desc : layers)
      siteLayers[desc.name] = {desc.metersPerCell, desc.cellDescription, desc.layerId};
    // With nothing chosen the site's "default" layer is taken in the step that makes the names
    // visible, so a layer the user chooses from them once they show (on another thread) comes
    // after this choice and is kept.
    if (chosenLayer.empty()) {
      // If the site lists other layers but no "default", Refresh finds nothing under this name,
      // clears the choice and goes to fallbackTemplateLayer.
      chosenLayer = L"default";
      templateLayer.clear();
    }
  }
  Refresh();
}

// Settles the layer in one of three ways when one is chosen. If the site lists it, its current
// description is taken. If the site's list is empty, the last description is used again, provided
// it has a layer id and elements, so an empty report does not lose the layer. Otherwise the
// fallback template takes over: with only "default" listed, a chosen "old" is cleared.
void ClientView::Project::Refresh()
{
  {
    std::lock_guard guard(lock);
    if (!chosenLayer.empty()) {
      auto found = siteLayers.find(chosenLayer);
      if (found != siteLayers.end()) {
        currentLayer = found->second;
        layerSettings[LayerKey{chosenLayer, 2}].metersPerCell = found->second.metersPerCell;
        UseSiteLayer();
      } else if (siteLayers.empty() && currentLayer.layerId != 0 &&
                 currentLayer.cellDescription.description.elementCount > 0) {
        UseSiteLayer();
      } else {
        chosenLayer.clear();
        templateLayer = fallbackTemplateLayer;
        UseTemplateLayer();
      }
    } else {
      UseTemplateLayer();
    }
    if (localUpdater)
      localUpdater->SetLayerNames(activeLayerNames);
  }
  // The job holds the project, so closing it meanwhile does not destroy it before the listeners
  // have run. They are called without the state lock, so they may use the getters.
  boost::asio::post(m_view.worker, [self = shared_from_this()] { self->NotifyListeners(); });
}

// Posts one layer for each element of the description: two elements give two names that differ
// only in the function, each layer with a cell sized for its own component type.
void ClientView::Project::UseSiteLayer()
{
  globalMetersPerCell = siteMetersPerCell;
  activeLayerNames.clear();
  const auto& description = currentLayer.cellDescription.description;
  for (std::uint32_t e = 0; e < description.elementCount; ++e) {
    const auto& element = description.elements[e];
    const std::string name = AsBuiltName(chosenLayer, element.fourcc);
    activeLayerNames.push_back(name);
    const OwnedCellDescription::CellElement single = SingleElement(element);
    m_view.asBuiltLayers.PostEnsureLayer(currentLayer.metersPerCell, name, &single, 1,
                                         asbuilt_core::ComponentTypeSize(element.type), globalMetersPerCell,
                                         std::uint32_t(currentLayer.layerId));
  }
  // The worker runs its jobs in posting order, so the updater is posted after the layers it is
  // for.
  AttachRemoteUpdaterLocked();
  UseDesignLayer();
}

void ClientView::Project::UseTemplateLayer()
{
  if (!templateLayer.empty()) {
    LayerSetting& setting = layerSettings[LayerKey{templateLayer, 1}];
    globalMetersPerCell = setting.metersPerCell;
    activeLayerNames.clear();
    try {
      for (const auto& element : FindLayerTemplate(m_view.layerTemplates, setting.templateId).elements) {
        const std::string name = AsBuiltName(templateLayer, element.fourcc);
        const OwnedCellDescription::CellElement single = SingleElement(element);
        m_view.asBuiltLayers.PostEnsureLayer(setting.metersPerCell, name, &single, 1,
                                             asbuilt_core::ComponentTypeSize(element.type), setting.metersPerCell, 0);
        // Listed only after the post: if an element throws, the earlier ones stay in use and its
        // own name does not reach the local updater.
        activeLayerNames.push_back(name);
      }
    } catch (const std::exception& error) {
      // A template the program does not have (or an element of no known type) gives no layers.
      PROJECT_LOG(WARNING, "%s", std::string(error.what()));
    }
  }
  UseDesignLayer();
}

// Runs last in both other Use functions, since the TIN layer takes the globalMetersPerCell they
// have just set.
void ClientView::Project::UseDesignLayer()
{
  if (defaultLayerName.empty())
    return;
  const OwnedCellDescription::CellElement height{asbuilt_core::kReal32, 1, 0, kHeight};
  m_view.tinLayers.PostCreateLayer(defaultLayerName, &height, 1, 4, globalMetersPerCell, globalMetersPerCell);
  std::uint32_t surfaceType = 0, function = 0;
  std::wstring project, surface;
  ParseLayerName(defaultLayerName, surfaceType, project, surface, function);
  designSurfaces.insert(surface);
}

void ClientView::Project::AttachRemoteUpdater()
{
  std::lock_guard guard(lock);
  AttachRemoteUpdaterLocked();
}

void ClientView::Project::AttachRemoteUpdaterLocked()
{
  const auto& description = currentLayer.cellDescription.description;
  // remoteUpdater may be null here, after CloseProject or SetRemoteDisabled has dropped it. A
  // description without elements posts nothing.
  for (std::uint32_t e = 0; e < description.elementCount; ++e)
    m_view.asBuiltLayers.PostSetLayerUpdater(AsBuiltName(chosenLayer, description.elements[e].fourcc), remoteUpdater);
}

std::shared_ptr<ClientView::Project> ClientView::Project::CopyToProject(const std::wstring& newName)
{
  // Copying onto itself would take its own lock twice.
  if (newName == m_name)
    return shared_from_this();
  // OpenProject takes projectsLock and the target's lock itself, so it must run before the two
  // projects are locked.
  std::shared_ptr<Project> target = m_view.OpenProject(newName, false);
  std::scoped_lock both(lock, target->lock);
  target->layerSettings = layerSettings;
  target->fallbackTemplateLayer = fallbackTemplateLayer;
  target->templateLayer = templateLayer;
  target->remoteDisabled = remoteDisabled;
  target->chosenLayer = chosenLayer;
  target->siteMetersPerCell = siteMetersPerCell;
  target->currentLayer = currentLayer;
  target->siteLayers = siteLayers;
  // The whole JSON value is copied, so later changes to one project's configuration do not show in
  // the other. No layers are made here: that takes a Refresh of the target, which builds the names
  // from its own project name.
  target->GetConfig() = GetConfig();
  return target;
}

// The updaters, the listeners, the design surfaces and the names of the active layers are left
// out. A change of order here must be made in Read too.
void ClientView::Project::Write(std::string& out)
{
  std::lock_guard guard(lock);
  config_file::PutU32(out, std::uint32_t(layerSettings.size()));
  for (const auto& [key, setting] : layerSettings) {
    config_file::PutWide(out, key.name);
    config_file::PutU32(out, std::uint32_t(key.kind));
    config_file::PutNarrow(out, setting.templateId);
    config_file::PutF64(out, setting.metersPerCell);
  }
  config_file::PutWide(out, fallbackTemplateLayer);
  config_file::PutWide(out, templateLayer);
  out.push_back(char(remoteDisabled ? 1 : 0));
  config_file::PutWide(out, chosenLayer);
  config_file::PutF64(out, siteMetersPerCell);
  WriteSiteLayerInfo(out, currentLayer);
  config_file::PutU32(out, std::uint32_t(siteLayers.size()));
  for (const auto& [name, info] : siteLayers) {
    config_file::PutWide(out, name);
    WriteSiteLayerInfo(out, info);
  }
}

// Expects a fresh project, since the maps are added to and not cleared. It makes no layers; that
// waits for a Refresh.
void ClientView::Project::Read(std::string_view bytes, std::size_t& at)
{
  // The least a setting and a site layer take: two lengths, the kind and the cell size; a record.
  constexpr std::size_t kSettingBytes = 4 + 4 + 4 + 8, kSiteLayerBytes = 4 + 8 + 4 + 4 + 4;
  config_file::Reader in(bytes, at);
  std::lock_guard guard(lock);
  // A setting takes at least 4 + 4 + 4 + 8 = 20 bytes, so with 100 bytes left no more than 5 can
  // follow.
  const std::uint32_t settings = in.Count(kSettingBytes);
  for (std::uint32_t i = 0; i < settings; ++i) {
    LayerKey key;
    key.name = in.Wide();
    key.kind = std::int32_t(in.U32());
    LayerSetting setting;
    setting.templateId = in.Narrow();
    setting.metersPerCell = in.F64();
    layerSettings[key] = setting;
  }
  fallbackTemplateLayer = in.Wide();
  templateLayer = in.Wide();
  remoteDisabled = in.Byte() != 0;
  chosenLayer = in.Wide();
  siteMetersPerCell = in.F64();
  currentLayer = ReadSiteLayerInfo(in);
  const std::uint32_t sites = in.Count(kSiteLayerBytes);
  for (std::uint32_t i = 0; i < sites; ++i) {
    const std::wstring name = in.Wide();
    siteLayers[name] = ReadSiteLayerInfo(in);
  }
  // Moved only after the whole body has been read; an exception on the way leaves the caller's
  // position where it was.
  at = in.at;
}

} // namespace asbuilt_client_view
