// QueryController: the query host's one controller. Init loads every plug-in library of the
// plug-in folder (by absolute path, from that folder only) and reads the host's configuration;
// Done saves the configuration and unloads the plug-ins. A library whose query has the GUID of one
// already loaded (the same plug-in under a second name) is skipped. The program hands it the site server
// addresses and the open project before it runs the wizard; the plug-ins read the project and the
// query the user picked.
#pragma once

#include "platform/base/String.h"
#include "platform/com/Guid.h"

#include <memory>
#include <string>
#include <vector>

class CQJ3File;

namespace nimq_ext {

class Plugin;
class Query;
class QueryControllerImpl;
struct HostConfig;

class QueryController {
public:
  static QueryController& Get();

  // `pluginFolder`: absolute path of the folder the plug-ins are loaded from; `configPath`: the
  // host's configuration file ("nimqext_config.xml"). False when the folder cannot be read (the
  // host then offers no query); a library that does not load is skipped and logged.
  bool Init(const std::wstring& pluginFolder, const std::wstring& configPath);
  // Unloads every plug-in (DestroyPlugin, then the library) and writes the configuration; a
  // configuration that Init found unreadable is left as it is (and the options of this session
  // are not saved).
  void Done();
  bool Initialised() const;

  // The site server addresses the connection page offers, and the index of the connected one
  // (-1: none).
  void SetServerAddressList(const std::vector<std::wstring>& addresses, int connectedIndex);
  const std::vector<std::wstring>& ServerAddresses() const;
  int ConnectedServerIndex() const;

  // The project the queries work on (not owned; null: none).
  void SetProject(CQJ3File* project);
  CQJ3File* GetProject() const;

  // The configuration read at Init (defaults when there was none or it was unreadable); the
  // wizard changes its options and recent saved queries, Done writes it.
  HostConfig& Config();
  // The recent saved query files, most recent first, and one more put first.
  const std::vector<std::wstring>& RecentSavedQueries() const;
  void AddRecentSavedQuery(const std::wstring& path);

  // The loaded plug-ins' queries in load order.
  std::vector<Query*> Queries() const;
  // The loaded query with that GUID (a saved query names its query so), or null.
  Query* FindQuery(const GUID& guid) const;
  // The query the user picked in the wizard (null outside the wizard).
  Query* GetActiveQuery() const;
  void SetActiveQuery(Query* query);

private:
  QueryController();
  ~QueryController();
  std::unique_ptr<QueryControllerImpl> m_impl;
};

} // namespace nimq_ext
