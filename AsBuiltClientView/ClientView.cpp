/*
 * Keeps the table of projects by name and saves it, with the JSON configuration, to one binary
 * file. The constructor loads that file; the destructor writes it back before it lets go of the
 * updaters. A load fills a separate table and swaps it in once the end tag has been read, so a
 * malformed file replaces no project in service. The GUI thread opens and closes projects while
 * the worker rebuilds their design surfaces; both use projectsLock, taken before a project's lock
 * where both are held.
 */
#include "AsBuiltClientView/ClientView.h"

#include "AsBuiltClientView/ConfigFile.h"
#include "AsBuiltClientView/LayerName.h"
#include "AsBuiltClientView/Log.h"
#include "AsBuiltClientView/SurfaceUpdaterLocal.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"

#include <json/reader.h>
#include <json/writer.h>

#include <filesystem>
#include <fstream>

namespace asbuilt_client_view {

namespace {

constexpr const char* kSource = "ClientView";

#define VIEW_LOG(prio, ...) VELMORA_LOG(ClientViewLogger(), Poco::Message::PRIO_##prio, kSource, __VA_ARGS__)

constexpr std::uint32_t kFileTag = config_file::Tag("bcvc");
constexpr std::uint32_t kProjectTag = config_file::Tag("jorp");
constexpr std::uint32_t kJsonTag = config_file::Tag("porp");
constexpr std::uint32_t kEndTag = config_file::Tag("ecvc");
// A file with another number is ignored as a whole, so a change to the fields that ConfigBytes or
// Project::Write puts out needs a new number here.
constexpr std::uint32_t kVersion = 11;

// The path for a log line: each UTF-16 code unit taken as one byte.
std::string Narrowed(const std::wstring& path)
{
  std::string narrow;
  for (char16_t unit : config_file::ToUtf16(path))
    narrow.push_back(char(unit));
  return narrow;
}

// The file's bytes, none when it is missing; false for what is not a plain file (a FIFO or a
// device would block the start or never end) or a file larger than the bound.
bool ReadConfigBytes(const std::string& path, std::string& bytes)
{
  bytes.clear();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status))
    return true;
  if (!std::filesystem::is_regular_file(status))
    return false;
  std::ifstream file(path, std::ios::binary);
  char buffer[65536];
  // The last, short read fails but still delivers bytes, hence the gcount test: 100000 bytes
  // arrive as 65536, then 34464, and the next read ends the loop with 0.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    const std::size_t got = std::size_t(file.gcount());
    // bytes stays within the bound, so the subtraction cannot wrap. The check counts what was
    // really read, whatever size the file system reports.
    if (got > ClientView::kMaxConfigBytes - bytes.size()) {
      bytes.clear();
      return false;
    }
    bytes.append(buffer, got);
  }
  return true;
}

} // namespace

ClientView::ClientView(boost::asio::io_context& worker, const std::wstring& folder, TarvelloClient* siteClient)
    : folder(folder), worker(worker), siteClient(siteClient), surfaceManager(worker),
      tinLayers(worker, surfaceManager, [this] { OnTinLayersChanged(); }), asBuiltLayers(worker, surfaceManager)
{
  // Reading waits for the body because each project it makes reaches into config, the last member
  // to be constructed.
  ReadConfig();
}

ClientView::~ClientView()
{
  WriteConfig();
  // The updaters work on this view's layer managers: none outlives it, even in a project that a
  // document still holds. The worker has stopped by now (the stack's exit order), so the calls
  // still in flight are dropped here: each one's answer handler holds its updater, and would
  // otherwise keep it, and the call, alive for good.
  for (const auto& [name, project] : CopyProjects()) {
    std::lock_guard lock(project->lock);
    if (project->remoteUpdater)
      project->remoteUpdater->DisconnectAllRequests(false);
    project->remoteUpdater.reset();
    project->localUpdater.reset();
  }
}

std::wstring ClientView::ConfigPath() const
{
  return folder + L"/" + L"ClientViewConfig.dat";
}

std::shared_ptr<ClientView::Project> ClientView::FindProject(const std::wstring& name)
{
  std::lock_guard lock(projectsLock);
  auto found = projects.find(name);
  return found == projects.end() ? nullptr : found->second;
}

ClientView::Projects ClientView::CopyProjects()
{
  std::lock_guard lock(projectsLock);
  return projects;
}

std::shared_ptr<ClientView::Project> ClientView::OpenProject(const std::wstring& name, bool remoteOnly)
{
  std::shared_ptr<Project> project;
  bool made = false;
  {
    std::lock_guard lock(projectsLock);
    std::shared_ptr<Project>& entry = projects[name];
    if (!entry) {
      entry = std::make_shared<Project>(*this, name);
      made = true;
    } else if (entry.use_count() > 1) {
      VIEW_LOG(WARNING, "ClientView Project has more than one reference. See comment if this is common.");
    }
    project = entry;
  }
  if (!remoteOnly) {
    auto local = std::make_shared<SurfaceUpdaterLocal>(asBuiltLayers);
    std::lock_guard lock(project->lock);
    project->localUpdater = local;
  }
  // A new project starts with remoteDisabled true, so made is tested to keep that initial value
  // from switching it off. A project read from the file as disabled stays so when opened with
  // remoteOnly false, and is switched on when opened with remoteOnly true.
  const bool disable = !made && !remoteOnly && project->IsRemoteDisabled();
  project->SetRemoteDisabled(disable);
  return project;
}

void ClientView::CloseProject(std::shared_ptr<Project>& handle, bool removeFromTable)
{
  if (!handle)
    return;
  // These take over the updaters so that the project's references to them go at the end of the
  // function, after its lock has been released.
  std::shared_ptr<SurfaceUpdaterRemote> remote;
  std::shared_ptr<SurfaceUpdaterLocal> local;
  {
    std::lock_guard lock(handle->lock);
    if (handle->remoteUpdater)
      handle->remoteUpdater->SetEnabled(false);
    if (!removeFromTable) {
      remote = std::move(handle->remoteUpdater);
      local = std::move(handle->localUpdater);
    }
  }
  if (removeFromTable) {
    std::lock_guard lock(projectsLock);
    auto found = projects.find(handle->GetName());
    // The name may by now belong to another project, which must stay in the table.
    if (found != projects.end() && found->second == handle)
      projects.erase(found);
  }
  // Comes after the move above, so that a project staying in the table posts a null remote updater
  // to its layers. One taken out of the table keeps its updaters and posts the disabled one.
  handle->AttachRemoteUpdater();
  handle.reset();
}

void ClientView::OnTinLayersChanged()
{
  std::map<std::string, LayerManager::LayerInfo> infos;
  tinLayers.GetLayerInfos(infos);
  std::lock_guard lock(projectsLock);
  // Every set is emptied first, so that a project whose last TIN layer has gone ends up with none.
  // Two layers of one surface with different functions give one name in the set.
  for (const auto& [name, project] : projects) {
    std::lock_guard projectLock(project->lock);
    project->designSurfaces.clear();
  }
  for (const auto& [layerName, info] : infos) {
    std::uint32_t surfaceType = 0, function = 0;
    std::wstring projectName, surfaceName;
    ParseLayerName(layerName, surfaceType, projectName, surfaceName, function);
    auto found = projects.find(projectName);
    if (found == projects.end())
      continue;
    std::lock_guard projectLock(found->second->lock);
    found->second->designSurfaces.insert(surfaceName);
  }
}

std::string ClientView::ConfigBytes()
{
  std::string out;
  config_file::PutU32(out, kFileTag);
  config_file::PutU32(out, kVersion);
  // The count and the bodies come from one copy, so they agree even if the table changes
  // meanwhile, and projectsLock is not held while each project takes its own lock.
  const Projects table = CopyProjects();
  config_file::PutU32(out, std::uint32_t(table.size()));
  for (const auto& [name, project] : table) {
    config_file::PutU32(out, kProjectTag);
    config_file::PutWide(out, name);
    project->Write(out);
  }
  config_file::PutU32(out, kJsonTag);
  config_file::PutNarrow(out, Json::FastWriter().write(config));
  config_file::PutU32(out, kEndTag);
  return out;
}

void ClientView::WriteConfig()
{
  const std::wstring path = ConfigPath();
  if (!platform::WriteFileAtomically(path, ConfigBytes()))
    VIEW_LOG(WARNING, "Failed to write client view config: %s", Narrowed(path));
}

bool ClientView::ParseConfig(std::string_view bytes, std::string& failure)
{
  config_file::Reader in(bytes);
  if (in.U32() != kFileTag) {
    failure = "Failed to read client view config - data is malformed or file doesn not exist: %s";
    return false;
  }
  if (in.U32() != kVersion) {
    failure = "CVI Config verion is different. Using defaults. Ignoring file: %s";
    return false;
  }
  failure = "Failed to read client view config - data is malformed in file: %s";
  try {
    const std::int32_t count = std::int32_t(in.U32());
    Projects table;
    for (std::int32_t i = 0; i < count; ++i) {
      if (in.U32() != kProjectTag)
        return false;
      const std::wstring name = in.Wide();
      auto project = std::make_shared<Project>(*this, name);
      // Read starts at in.at and moves it past the project's body, so the next tag is read from
      // the right place.
      project->Read(bytes, in.at);
      table[name] = project;
    }
    if (in.U32() != kJsonTag)
      return false;
    const std::string json = in.Narrow();
    Json::Value root;
    bool parsed = false;
    try {
      parsed = Json::Reader().parse(json, root, true);
    } catch (const std::exception&) {
      // The reader throws for a text nested past its limit.
    }
    // An unreadable JSON text costs only the configuration: the projects are still taken if the
    // end tag follows.
    if (!parsed || !(root.isObject() || root.isNull()))
      VIEW_LOG(WARNING, failure, Narrowed(ConfigPath()));
    // Every project opens its member of the object's "Projects": a document of another kind (or
    // the array a refused text left begun) would make each opening throw.
    if (!root.isObject())
      root = Json::Value();
    if (in.U32() != kEndTag)
      return false;
    std::lock_guard lock(projectsLock);
    // The lock goes out of scope before table does, so the replaced projects are let go with
    // projectsLock free.
    projects.swap(table);
    config = std::move(root);
    return true;
  } catch (const config_file::Malformed&) {
    return false;
  }
}

void ClientView::ReadConfig()
{
  const std::wstring path = ConfigPath();
  std::string bytes;
  if (!ReadConfigBytes(platform::MapPath(path), bytes)) {
    VIEW_LOG(WARNING, "Failed to read client view config - not a plain file or larger than %d MB: %s",
             int(kMaxConfigBytes >> 20), Narrowed(path));
    return;
  }
  std::string failure;
  if (!ParseConfig(bytes, failure))
    VIEW_LOG(WARNING, failure, Narrowed(path));
}

} // namespace asbuilt_client_view
