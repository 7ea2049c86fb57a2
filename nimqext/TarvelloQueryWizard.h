// The host's wizard: the user picks one of the loaded queries (or a saved query), then steps
// through its pages in a CWizardDialog.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

namespace nimq_ext {

class TarvelloQueryWizard {
public:
  // IDOK when the wizard ended on a completed run, IDCANCEL when the user left it (or no query
  // is loaded).
  static INT_PTR Run(CWnd* parent);
};

} // namespace nimq_ext
