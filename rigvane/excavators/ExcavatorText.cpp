// The excavator's machine text: the attachment name and the design cross slope at the bucket.
#include "rigvane/excavators/Excavator.h"

void CExcavator::DoMachineTextUpdate(bool failed)
{
  // filled by the text work
  CMachine::DoMachineTextUpdate(failed);
}

void CExcavator::GetMachineText(std::vector<CString*>& out, ContextSource source)
{
  // filled by the text work
  CMachine::GetMachineText(out, source);
}
