// The query host's controller: the plug-in libraries of one folder, the server addresses and the
// project the program hands over, and the query the wizard runs.
#include "nimqext/QueryController.h"

#include "nimqext/HostFiles.h"
#include "nimqext/HostText.h"
#include "nimqext/MXML.h"
#include "nimqext/Plugin.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace nimq_ext {

namespace {

struct LoadedPlugin {
  HMODULE module = nullptr;
  Plugin* plugin = nullptr;
  NimqDestroyPluginFn destroy = nullptr;
  std::string path;
};

} // namespace

class QueryControllerImpl {
public:
  bool initialised = false;
  std::wstring pluginFolder;
  std::wstring configPath;
  std::vector<LoadedPlugin> plugins;
  std::vector<std::wstring> servers;
  int connectedServer = -1;
  CQJ3File* project = nullptr;
  Query* activeQuery = nullptr;
  HostConfig config;
  bool configWritable = false;   // Done may write the configuration
  bool configUnreadable = false; // the file Init found could not be read

  void ReadConfig();
  void WriteConfig();

  void LoadPlugins(const std::filesystem::path& folder);
  void LoadOne(const std::filesystem::path& folder, const std::filesystem::path& file);
  void UnloadPlugins();
};

void QueryControllerImpl::LoadPlugins(const std::filesystem::path& folder)
{
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& file = it->path();
    if (file.extension() == ".so")
      files.push_back(file);
  }
  if (ec)
    HostLog().warning("query host: the plug-in folder " + folder.string() +
                      " was not read to its end: " + ec.message());
  // Name order, so the wizard lists the queries the same way on every start.
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files)
    LoadOne(folder, file);
}

void QueryControllerImpl::LoadOne(const std::filesystem::path& folder, const std::filesystem::path& file)
{
  const std::string name = file.filename().string();
  // The library's real file must lie in the plug-in folder itself: a link pointing elsewhere
  // would load code from a folder nobody chose.
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(file, ec);
  if (ec || real.parent_path() != folder || !std::filesystem::is_regular_file(real, ec)) {
    HostLog().warning("query host: plug-in " + name + " skipped: its file is not in the plug-in folder");
    return;
  }
  LoadedPlugin entry;
  entry.path = real.string();
  ::SetLastError(0);
  entry.module = LoadLibraryW(FromUtf8(entry.path.c_str()).c_str());
  if (!entry.module) {
    HostLog().warning("query host: plug-in " + name + " skipped: not a loadable library (error " +
                      std::to_string(::GetLastError()) + ")");
    return;
  }
  auto create = platform::FunctionAs<NimqCreatePluginFn>(GetProcAddress(entry.module, "CreatePlugin"));
  entry.destroy = platform::FunctionAs<NimqDestroyPluginFn>(GetProcAddress(entry.module, "DestroyPlugin"));
  if (!create || !entry.destroy) {
    HostLog().warning("query host: plug-in " + name + " skipped: it lacks CreatePlugin or DestroyPlugin");
    FreeLibrary(entry.module);
    return;
  }
  entry.plugin = create();
  if (!entry.plugin) {
    HostLog().warning("query host: plug-in " + name + " skipped: CreatePlugin made no plug-in");
    FreeLibrary(entry.module);
    return;
  }
  Query* query = entry.plugin->GetQuery();
  const bool duplicate =
      query != nullptr && std::any_of(plugins.begin(), plugins.end(), [query](const LoadedPlugin& loaded) {
        return loaded.plugin->GetQuery()->GetQueryGuid() == query->GetQueryGuid();
      });
  if (query == nullptr || duplicate) {
    HostLog().warning("query host: plug-in " + name + " skipped: " +
                      (query ? "its query is loaded already from another library" : "it offers no query"));
    entry.destroy(entry.plugin);
    FreeLibrary(entry.module);
    return;
  }
  HostLog().information("query host: plug-in " + name + " loaded");
  plugins.push_back(entry);
}

void QueryControllerImpl::ReadConfig()
{
  config = HostConfig();
  configWritable = false;
  configUnreadable = false;
  if (configPath.empty())
    return;
  // Only a file the program named in full: a relative name would follow the current folder.
  const std::string file = platform::MapPath(configPath);
  if (file.empty() || file[0] != '/') {
    HostLog().error("query host: the configuration path \"" + ToUtf8(configPath) +
                    "\" is not absolute; the defaults are used and nothing is saved");
    return;
  }
  MXMLDocument doc;
  std::string error;
  bool missing = false;
  if (ReadBoundedXml(configPath, kConfigBounds, doc, error, &missing) && ReadHostConfig(doc, config, error)) {
    configWritable = true;
    return;
  }
  if (missing) {
    configWritable = true; // the first start: Done makes the file
    return;
  }
  // Kept as it is for whoever wants to see what went wrong; this session runs on defaults.
  configUnreadable = true;
  HostLog().error("query host: the configuration " + ToUtf8(configPath) + " is unreadable (" + error +
                  "); it is left as it is and the defaults are used");
}

void QueryControllerImpl::WriteConfig()
{
  if (configPath.empty())
    return;
  if (!configWritable) {
    if (configUnreadable)
      HostLog().warning("query host: the unreadable configuration " + ToUtf8(configPath) +
                        " is not replaced");
    return;
  }
  MXMLDocument doc;
  WriteHostConfig(config, doc);
  std::string error;
  if (!WriteXmlFile(configPath, doc, error))
    HostLog().error("query host: the configuration " + ToUtf8(configPath) + " was not saved: " + error);
}

void QueryControllerImpl::UnloadPlugins()
{
  activeQuery = nullptr;
  // Every plug-in goes before any library: one plug-in's objects may still be referred to by
  // the host while another unloads.
  for (auto it = plugins.rbegin(); it != plugins.rend(); ++it)
    it->destroy(it->plugin);
  for (auto it = plugins.rbegin(); it != plugins.rend(); ++it)
    FreeLibrary(it->module);
  plugins.clear();
}

QueryController& QueryController::Get()
{
  static QueryController controller;
  return controller;
}

QueryController::QueryController() : m_impl(std::make_unique<QueryControllerImpl>()) {}

QueryController::~QueryController()
{
  // Libraries still loaded at exit are left to the process: their code may be gone from an
  // unload order the program no longer controls. Done is the orderly way out.
}

bool QueryController::Init(const std::wstring& pluginFolder, const std::wstring& configPath)
{
  if (m_impl->initialised)
    Done();
  m_impl->configPath = configPath;
  m_impl->pluginFolder = pluginFolder;
  m_impl->initialised = true;
  m_impl->ReadConfig();

  const std::filesystem::path folder(ToUtf8(pluginFolder));
  std::error_code ec;
  if (!folder.is_absolute()) {
    HostLog().error("query host: the plug-in folder \"" + folder.string() +
                    "\" is not an absolute path; no plug-in loaded");
    return false;
  }
  const std::filesystem::path real = std::filesystem::canonical(folder, ec);
  if (ec || !std::filesystem::is_directory(real, ec)) {
    HostLog().error("query host: the plug-in folder " + folder.string() +
                    " cannot be read; no plug-in loaded");
    return false;
  }
  m_impl->LoadPlugins(real);
  return true;
}

void QueryController::Done()
{
  if (!m_impl->initialised)
    return;
  m_impl->UnloadPlugins();
  m_impl->WriteConfig();
  m_impl->initialised = false;
}

bool QueryController::Initialised() const
{
  return m_impl->initialised;
}

HostConfig& QueryController::Config()
{
  return m_impl->config;
}

const std::vector<std::wstring>& QueryController::RecentSavedQueries() const
{
  return m_impl->config.recentSavedQueries;
}

void QueryController::AddRecentSavedQuery(const std::wstring& path)
{
  m_impl->config.AddRecentSavedQuery(path);
}

void QueryController::SetServerAddressList(const std::vector<std::wstring>& addresses, int connectedIndex)
{
  m_impl->servers = addresses;
  m_impl->connectedServer = connectedIndex >= 0 && static_cast<std::size_t>(connectedIndex) < addresses.size()
                                ? connectedIndex
                                : -1;
}

const std::vector<std::wstring>& QueryController::ServerAddresses() const
{
  return m_impl->servers;
}

int QueryController::ConnectedServerIndex() const
{
  return m_impl->connectedServer;
}

void QueryController::SetProject(CQJ3File* project)
{
  m_impl->project = project;
}

CQJ3File* QueryController::GetProject() const
{
  return m_impl->project;
}

std::vector<Query*> QueryController::Queries() const
{
  std::vector<Query*> queries;
  for (const LoadedPlugin& entry : m_impl->plugins)
    queries.push_back(entry.plugin->GetQuery());
  return queries;
}

Query* QueryController::FindQuery(const GUID& guid) const
{
  for (const LoadedPlugin& entry : m_impl->plugins)
    if (entry.plugin->GetQuery()->GetQueryGuid() == guid)
      return entry.plugin->GetQuery();
  return nullptr;
}

Query* QueryController::GetActiveQuery() const
{
  return m_impl->activeQuery;
}

void QueryController::SetActiveQuery(Query* query)
{
  m_impl->activeQuery = query;
}

} // namespace nimq_ext
