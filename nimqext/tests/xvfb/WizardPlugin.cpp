// A plug-in library for the wizard tests: one query with two of the host's pages (period and
// materials), a last page of its own that offers Save Query, and the host's query object. Built
// with WIZARD_PLUGIN_RUN, its query instead runs: connection, one machine, period, the execute
// status page and a last page of its own that ends the wizard with Done. It can run only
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

// A last page of the query's own, on a template of the host's module (this library has no
// resources): either a report's settings page, which offers Save Query once its values are
// complete, or its results page, which leaves Done alone.
class LastPage : public nimq_ext::CWizardPage {
public:
  LastPage(HINSTANCE resources, const wchar_t* title, bool done)
      : CWizardPage(IDD_NQ_AREA, resources), m_title(title), m_done(done)
  {
    m_flags |= nimq_ext::kPagePluginOwn;
  }
  CString GetTitle() override { return m_title; }
  BOOL OnSetActive() override
  {
    CWizardPage::OnSetActive();
    if (m_done)
      GetWizardDialog()->SetDoneButtons();
    else
      GetWizardDialog()->EnableSaveQuery(true);
    return TRUE;
  }

private:
  const wchar_t* m_title;
  bool m_done;
};

class WizardQuery : public nimq_ext::Query {
public:
  WizardQuery() : Query(kQueryGuid) {}
  ~WizardQuery() override { ReleaseObjects(); }
#ifdef WIZARD_PLUGIN_RUN
  CString GetName() override
  {
    return L"Run test query";
  }
#else
  CString GetName() override
  {
    return L"Wizard test query";
  }
#endif
  CString GetDescription() override
  {
    return L"Two host pages over the host's query object";
  }
  int GetVersion() override
  {
    return 0x00020001;
  }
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
#ifdef WIZARD_PLUGIN_RUN
      auto* connection = new nimq_ext::CWPDatabaseConnDlg;
      m_pages.push_back(connection);
      auto* machines = new nimq_ext::CWPMachineOperatorSelectDlg;
      machines->m_flags |= nimq_ext::kSelectOneMachine | nimq_ext::kSelectNoOperators;
      m_pages.push_back(machines);
      m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg);
      auto* status = new nimq_ext::CWPExecuteStatusDlg;
      status->m_pollPeriodMs = 1;
      m_pages.push_back(status);
      m_pages.push_back(new LastPage(connection->Resources(), L"Results", true));
#else
      m_pages.push_back(new nimq_ext::CWPDateTimeSelectDlg);
      auto* materials = new nimq_ext::CWPMaterialSelectDlg;
      m_pages.push_back(materials);
      m_pages.push_back(new LastPage(materials->Resources(), L"Save", false));
#endif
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
