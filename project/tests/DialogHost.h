// A fixture that opens test dialogs of the project's resources on the headless screen, runs the
// test's hook in their OnInitDialog, shows and activates them, and closes them after the test.
#pragma once

#include "pemrin/tests/DialogTestSupport.h"

#include <functional>
#include <vector>

namespace dlgtest {

template <class Dlg> class DialogHostFixture : public DialogFixture {
protected:
  void TearDown() override
  {
    DestroyDialogs(m_hosted);
    Pump();
    DialogFixture::TearDown();
  }

  // A modeless dialog, shown and active; its window is null when it could not be made.
  Dlg* Open(const std::function<void(Dlg&)>& onInit)
  {
    auto* d = new Dlg;
    m_hosted.push_back(d);
    d->onInit = onInit;
    if (!d->Create())
      return d;
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    Pump();
    return d;
  }

  std::vector<Dlg*> m_hosted;
};

} // namespace dlgtest
