// The query host's plug-in interface: what a report library exports and the classes it derives
// its plug-in and query from. The host loads each library of its plug-in folder, calls
// CreatePlugin, asks the plug-in for its GUID and query, and offers the query in its wizard; at
// shutdown it hands the plug-in back to DestroyPlugin before unloading the library.
#pragma once

#include "platform/base/String.h"
#include "platform/com/Guid.h"

#include <vector>

namespace nimq_ext {

class CWizardPage;
class QueryObject;
class Query;

class Plugin {
public:
  Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  virtual ~Plugin();

  virtual GUID GetGUID() = 0;
  // The same query on every call; the plug-in owns it.
  virtual Query* GetQuery() = 0;
};

class Query {
public:
  explicit Query(const GUID& guid);
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  virtual ~Query();

  virtual CString GetName() = 0;
  virtual CString GetDescription() = 0;
  virtual int GetVersion() = 0;
  // Whether the query can run now (a project, a surface ...); when not, `reason` says why. The
  // host's accepts every state.
  virtual bool ValidateExecuteConditions(CString& reason) const;
  // Called when the user picks the query in the host's wizard.
  virtual void OnActive();
  // Deletes the pages and the query object; the next GetWizardPages/GetQueryObject make new ones.
  virtual void ReleaseObjects() = 0;
  // The same object on every call until ReleaseObjects; the query owns it.
  virtual QueryObject* GetQueryObject() = 0;
  // The query's wizard pages in order, made on the first call; the query owns them.
  virtual std::vector<CWizardPage*>& GetWizardPages() = 0;

  const GUID& GetQueryGuid() const { return m_guid; }

private:
  GUID m_guid;
};

} // namespace nimq_ext

// The two entry points every plug-in library exports by name with C linkage.
extern "C" {
using NimqCreatePluginFn = nimq_ext::Plugin* (*)();
using NimqDestroyPluginFn = void (*)(nimq_ext::Plugin*);
}
