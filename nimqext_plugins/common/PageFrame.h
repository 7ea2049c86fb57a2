// What every page of a plug-in's own shares with the others: it is built from the plug-in's own
// resources with flag bit 3 set, finds the query object of the active query when its window is
// made, defers a reset (bit 0) while it has no window and runs a load that waited for the window
// (bit 1) once it has one.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/WinTypes.h"

class CWnd;

namespace nimq_ext {
class QueryObject;
class CWizardDialog;
}

namespace NIMQ_PLUGIN_NS {

constexpr DWORD kResetPendingBit = 0x1;
constexpr DWORD kLoadPendingBit = 0x2;
constexpr DWORD kPluginPageBit = 0x8;

// The query object of the query the user picked in the host's wizard; null outside the wizard.
nimq_ext::QueryObject* ActiveQueryObject();

// ResetState: without a window the reset waits (bit 0 set, true returned); with one the page
// puts its controls back and then calls ResetDone.
bool DeferResetWithoutWindow(DWORD& flags, bool hasWindow);
inline void ResetDone(DWORD& flags)
{
  flags &= ~kResetPendingBit;
}

// OnInitDialog: true when a load waits for the window (bit 1); then bits 0 and 1 are cleared and
// the page loads its controls from the query object.
bool TakePendingLoad(DWORD& flags);

// Shows or hides the page's control `id` (a page without it: nothing).
void ShowControl(CWnd& page, int id, bool shown);
// Offers the wizard's Execute buttons and its save-query command together (no wizard: nothing).
void OfferExecute(nimq_ext::CWizardDialog* wizard, bool enabled);

} // namespace NIMQ_PLUGIN_NS
