// A plug-in of the frame's own for its tests: a plug-in and a query with no pages, built and
// exported as every report plug-in is.
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginEntry.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/ReportQuery.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <vector>

namespace NIMQ_PLUGIN_NS {

// {6C1F2A40-3B7E-4D55-9A0B-2E4F5D6C7B81}
constexpr GUID kFrameTestGuid = {
    0x6C1F2A40, 0x3B7E, 0x4D55, {0x9A, 0x0B, 0x2E, 0x4F, 0x5D, 0x6C, 0x7B, 0x81}};

class FrameTestQuery : public CReportQuery {
public:
  explicit FrameTestQuery(const GUID& guid) : CReportQuery(guid, IDS_PLUGIN_NAME, IDS_PLUGIN_DESCRIPTION) {}

protected:
  nimq_ext::QueryObject* MakeQueryObject() override { return new nimq_ext::QueryObject(); }
  std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override { return {}; }
};

class FrameTestPlugin : public CReportPlugin<FrameTestQuery> {
public:
  FrameTestPlugin() : CReportPlugin(kFrameTestGuid) {}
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
