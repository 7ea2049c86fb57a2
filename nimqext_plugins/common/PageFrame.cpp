/*
 * Holds the window-dependent steps that pages share: postponed resets and loads kept as flag bits,
 * and guarded access to the query object, controls and wizard.
 */
#include "nimqext_plugins/common/PageFrame.h"

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/WizardPage.h"
#include "platform/mfc/Wnd.h"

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
  // A load supersedes a waiting reset, so both bits go while the others stay: 0xB becomes 0x8.
  flags &= ~(kResetPendingBit | kLoadPendingBit);
  return true;
}

void ShowControl(CWnd& page, int id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(id))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void OfferExecute(nimq_ext::CWizardDialog* wizard, bool enabled)
{
  if (!wizard)
    return;
  wizard->SetExecuteButtons(enabled);
  wizard->EnableSaveQuery(enabled);
}

} // namespace NIMQ_PLUGIN_NS
