// A plug-in of the frame's own for its tests: a plug-in and a query with no pages, built and
// exported as every report plug-in is.
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

// {6C1F2A40-3B7E-4D55-9A0B-2E4F5D6C7B81}
constexpr GUID kFrameTestGuid = {
    0x6C1F2A40, 0x3B7E, 0x4D55, {0x9A, 0x0B, 0x2E, 0x4F, 0x5D, 0x6C, 0x7B, 0x81}};

class FrameTestQuery : public nimq_ext::Query {
public:
  explicit FrameTestQuery(const GUID& guid) : nimq_ext::Query(guid) {}
  ~FrameTestQuery() override { ReleaseObjects(); }
  CString GetName() override { return LoadPluginString(IDS_PLUGIN_NAME); }
  CString GetDescription() override { return LoadPluginString(IDS_PLUGIN_DESCRIPTION); }
  int GetVersion() override { return 65536; }
  void ReleaseObjects() override
  {
    m_pages.clear();
    delete m_object;
    m_object = nullptr;
  }
  nimq_ext::QueryObject* GetQueryObject() override
  {
    if (m_object == nullptr)
      m_object = new nimq_ext::QueryObject();
    return m_object;
  }
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override { return m_pages; }

private:
  nimq_ext::QueryObject* m_object = nullptr;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class FrameTestPlugin : public nimq_ext::Plugin {
public:
  ~FrameTestPlugin() override { delete m_query; }
  GUID GetGUID() override { return kFrameTestGuid; }
  nimq_ext::Query* GetQuery() override
  {
    if (m_query == nullptr)
      m_query = new FrameTestQuery(kFrameTestGuid);
    return m_query;
  }

private:
  FrameTestQuery* m_query = nullptr;
};

} // namespace NIMQ_PLUGIN_NS

NIMQ_PLUGIN_ENTRY_POINTS(NIMQ_PLUGIN_NS::FrameTestPlugin)

// What the tests ask the module about itself.
extern "C" __attribute__((visibility("default"))) bool FrameTestPluginAttached()
{
  return NIMQ_PLUGIN_NS::PluginLibraryAttached();
}
extern "C" __attribute__((visibility("default"))) HINSTANCE FrameTestPluginResources()
{
  return NIMQ_PLUGIN_NS::PluginResources();
}
extern "C" __attribute__((visibility("default"))) void FrameTestPluginString(UINT id, CString* text)
{
  *text = NIMQ_PLUGIN_NS::LoadPluginString(id);
}
