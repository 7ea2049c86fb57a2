// A program that runs the host's query wizard as the application does: the controller loads the
// wizard tests' plug-in library, gets a project, and TarvelloQueryWizard::Run shows the chooser
// and the wizard on whatever display the environment gives (Xvfb with SDL2 in the tests). It
// writes "ready" before the wizard and, after it, the result and the period the pages stored, to
// the file NIMQ_WIZARD_OUT names.
#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/TarvelloQueryWizard.h"
#include "project/QJ3File.h"

#include <cstdlib>
#include <fstream>
#include <string>

int main()
{
  const char* out = std::getenv("NIMQ_WIZARD_OUT");
  const char* config = std::getenv("NIMQ_WIZARD_CONFIG");
  if (!out || !config)
    return 2;
  std::ofstream report(out, std::ios::app);
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  if (!controller.Init(CString(NIMQ_WIZARD_PLUGIN_DIR).GetString(), CString(config).GetString()) ||
      controller.Queries().size() != 1) {
    report << "no plug-in\n";
    return 3;
  }
  CQJ3File project;
  controller.SetProject(&project);
  report << "ready" << std::endl;
  const INT_PTR result = nimq_ext::TarvelloQueryWizard::Run(nullptr);
  const nimq_ext::QueryObject* object = controller.Queries()[0]->GetQueryObject();
  report << "result=" << result << " start=" << object->m_startTime << " end=" << object->m_endTime
         << " active=" << (controller.GetActiveQuery() ? 1 : 0) << std::endl;
  controller.SetProject(nullptr);
  controller.Done();
  return 0;
}
