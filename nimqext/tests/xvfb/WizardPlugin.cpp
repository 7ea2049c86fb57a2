// A plug-in library for the wizard tests: one query with two of the host's pages (period and
// materials), a last page of its own that offers Save Query, and the host's query object. It can run only
// while the host has a project, and it reports its activation to the test program's NimqWizardTestEvent when
// the program has one.
#include "nimqext/HostPages.h"
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/resources/NimqextResource.h"

#include <memory>

extern "C" void NimqWizardTestEvent(const char* event) __attribute__((weak));

namespace {

constexpr GUID kQueryGuid{0x7a11e3d2, 0x41c0, 0x4b5e, {0x9a, 0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}};

void Report(const char* event)
{
  if (NimqWizardTestEvent)
    NimqWizardTestEvent(event);
}

// The query's own page, on a template of the host's module (this library has no resources): it
// offers Save Query as a report's settings page does once its values are complete.
class SavePage : public nimq_ext::CWizardPage {
public:
  explicit SavePage(HINSTANCE resources) : CWizardPage(IDD_NQ_AREA, resources)
  {
    m_flags |= nimq_ext::kPagePluginOwn;
  }
  CString GetTitle() override { return L"Save"; }
  BOOL OnSetActive() override
  {
    CWizardPage::OnSetActive();
    GetWizardDialog()->EnableSaveQuery(true);
    return TRUE;
  }
};

class WizardQuery : public nimq_ext::Query {
public:
  WizardQuery() : Query(kQueryGuid) {}
  ~WizardQuery() override { ReleaseObjects(); }
  CString GetName() override { return L"Wizard test query"; }
  CString GetDescription() override { return L"Two host pages over the host's query object"; }
  int GetVersion() override { return 0x00020001; }
  bool ValidateExecuteConditions(CString& reason) const override
  {
    if (nimq_ext::QueryController::Get().GetProject())
      return true;
    reason = L"This query needs an open project.";
    return false;
  }
  void OnActive() override
  {
    Report("active");
    Query::OnActive();
  }
  void ReleaseObjects() override
  {
    for (nimq_ext::CWizardPage* page : m_pages)
      delete page;
    m_pages.clear();
    m_object.reset();
  }
  nimq_ext::QueryObject* GetQueryObject() override
  {
    if (!m_object)
      m_object = std::make_unique<nimq_ext::QueryObject>();
    return m_object.get();
  }
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override
  {
    if (m_pages.empty()) {
      m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg);
      auto* materials = new nimq_ext::CWPMaterialSelectDlg;
      m_pages.push_back(materials);
      m_pages.push_back(new SavePage(materials->Resources()));
    }
    return m_pages;
  }

private:
  std::unique_ptr<nimq_ext::QueryObject> m_object;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

class WizardPlugin : public nimq_ext::Plugin {
public:
  GUID GetGUID() override { return kQueryGuid; }
  nimq_ext::Query* GetQuery() override { return &m_query; }

private:
  WizardQuery m_query;
};

} // namespace

extern "C" __attribute__((visibility("default"))) nimq_ext::Plugin* CreatePlugin()
{
  return new WizardPlugin;
}

extern "C" __attribute__((visibility("default"))) void DestroyPlugin(nimq_ext::Plugin* plugin)
{
  delete plugin;
}
