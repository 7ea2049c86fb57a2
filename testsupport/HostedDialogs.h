// The modeless dialogs a test opens on the screen: each made with the test's hook for its
// OnInitDialog, shown and made active, and all destroyed and freed together when the test ends.
// A dialog class `Dlg` hosted here is made from its own template by Create() and runs the
// function in its `onInit` member from OnInitDialog; `pump` handles what showing and destroying
// the windows queue (the test program's message pump).
#pragma once

#include "platform/gui/WinUser.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

template <class Dlg> class HostedDialogs {
public:
  explicit HostedDialogs(std::function<void()> pump) : m_pump(std::move(pump)) {}
  ~HostedDialogs()
  {
    if (!m_dialogs.empty())
      CloseAll();
  }
  HostedDialogs(const HostedDialogs&) = delete;
  HostedDialogs& operator=(const HostedDialogs&) = delete;

  // A new dialog, shown and active; its window is null when it could not be made.
  Dlg* Open(const std::function<void(Dlg&)>& onInit)
  {
    Dlg* d = m_dialogs.emplace_back(std::make_unique<Dlg>()).get();
    d->onInit = onInit;
    if (!d->Create())
      return d;
    d->ShowWindow(SW_SHOW);
    d->SetActiveWindow();
    m_pump();
    return d;
  }

  // Destroys the windows of the dialogs opened, one dialog after another, frees them, and
  // handles what that queued.
  void CloseAll()
  {
    for (std::unique_ptr<Dlg>& d : m_dialogs) {
      if (d->m_hWnd)
        d->DestroyWindow();
      d.reset();
    }
    m_dialogs.clear();
    m_pump();
  }

private:
  std::function<void()> m_pump;
  std::vector<std::unique_ptr<Dlg>> m_dialogs;
};

} // namespace testsupport
