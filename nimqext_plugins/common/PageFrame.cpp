#include "nimqext_plugins/common/PageFrame.h"

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"

namespace NIMQ_PLUGIN_NS {

nimq_ext::QueryObject* ActiveQueryObject()
{
  nimq_ext::Query* query = nimq_ext::QueryController::Get().GetActiveQuery();
  return query != nullptr ? query->GetQueryObject() : nullptr;
}

bool DeferResetWithoutWindow(DWORD& flags, bool hasWindow)
{
  if (hasWindow)
    return false;
  flags |= kResetPendingBit;
  return true;
}

bool TakePendingLoad(DWORD& flags)
{
  if ((flags & kLoadPendingBit) == 0)
    return false;
  flags &= ~(kResetPendingBit | kLoadPendingBit);
  return true;
}

} // namespace NIMQ_PLUGIN_NS
