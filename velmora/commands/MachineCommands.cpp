#include "velmora/commands/MachineCommands.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/Afx.h"
#include "rigvane/setup/Rigvane.h"

namespace velmora::commands {

namespace {

// Whether a wizard's answer keeps what its pages wrote: OK (1) or Finish (12325).
bool WizardAnswerKeeps(int answer) { return answer == IDOK || answer == ID_WIZFINISH; }

// Runs the wizard on the open file and writes the file at `path` when the wizard keeps it; the
// wizard goes after the file is written.
bool RunWizardAndKeep(const CString& machineName, CXMLMachineFile& file, bool newMachine, const CString& path)
{
  CRigvane wizard(machineName, file, newMachine);
  return WizardAnswerKeeps(wizard.RunWizard()) && file.WriteToFile(path, true);
}

} // namespace

bool SetUpNewMachine(const CString& path, const CString& machineName)
{
  CXMLMachineFile file;
  if (!file.NewDocument())
    return false;
  XMLMachine header;
  header.Name = machineName;
  if (!file.CreateHeader(header))
    return false;
  return RunWizardAndKeep(header.Name, file, true, path);
}

bool EditMachineSetup(const CString& path)
{
  CXMLMachineFile file;
  if (!file.ReadFromFile(path))
    return false;
  XMLMachine header;
  header.Name.Empty();
  if (!file.ExtractHeader(header, 0))
    return false;
  // An existing machine: the wizard's pages read its records and its first page does not rebuild
  // the machine on leaving (a wizard for a new machine recreates the header on its first
  // departure, which would drop every record of the machine being edited).
  return RunWizardAndKeep(header.Name, file, false, path);
}

} // namespace velmora::commands
