// A plug-in library for the loader tests: one query named FAKE_PLUGIN_NAME. Its creation,
// destruction and unloading are reported to the test program's NimqTestEvent when the program
// has one, so a test sees the order in which the host lets go of its plug-ins.
#include "nimqext/Plugin.h"

#include <string>

extern "C" void NimqTestEvent(const char* event) __attribute__((weak));

namespace {

void Report(const std::string& event)
{
  if (NimqTestEvent)
    NimqTestEvent(event.c_str());
}

// Each fake library's query has a GUID of its own (FAKE_PLUGIN_GUID_ID in its second field).
constexpr GUID kQueryGuid{0x12345678, FAKE_PLUGIN_GUID_ID, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

class FakeQuery : public nimq_ext::Query {
public:
  FakeQuery() : Query(kQueryGuid) {}
  CString GetName() override { return FAKE_PLUGIN_NAME; }
  CString GetDescription() override { return L"a query for the loader tests"; }
  int GetVersion() override { return 65536; }
  void ReleaseObjects() override {}
  nimq_ext::QueryObject* GetQueryObject() override { return nullptr; }
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override { return m_pages; }

private:
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class FakePlugin : public nimq_ext::Plugin {
public:
  ~FakePlugin() override { Report(std::string("destroy ") + FAKE_PLUGIN_TAG); }
  GUID GetGUID() override { return kQueryGuid; }
  nimq_ext::Query* GetQuery() override { return &m_query; }

private:
  FakeQuery m_query;
};

struct UnloadReport {
  ~UnloadReport() { Report(std::string("unload ") + FAKE_PLUGIN_TAG); }
} g_unloadReport;

} // namespace

extern "C" __attribute__((visibility("default"))) nimq_ext::Plugin* CreatePlugin()
{
#ifdef FAKE_PLUGIN_NULL
  Report(std::string("create null ") + FAKE_PLUGIN_TAG);
  return nullptr;
#else
  Report(std::string("create ") + FAKE_PLUGIN_TAG);
  return new FakePlugin;
#endif
}

extern "C" __attribute__((visibility("default"))) void DestroyPlugin(nimq_ext::Plugin* plugin)
{
  delete plugin;
}
