// What the valve and switch tuning dialog tests share: a fixture over the headless screen with
// a recording valve controller, a clock the knob pacing reads, and helpers that press a dialog's
// made buttons, type into its edits and read the controller's calls.
#pragma once

#include "DialogsTestSupport.h"
#include "dovrel/tests/support/implement/RecordingController.h"
#include "pemrin/BitmapButton.h"

#include <string>
#include <vector>

namespace valvedlgtest {

// The tuning dialogs' fixture: presses their made buttons and types into their edits.
class TuningDialogsFixture : public dialogtest::DialogsFixture {
protected:
  // Presses the button made over control `id` of `dlg` (or the control itself).
  template <class Dlg> void Press(Dlg& dlg, UINT id)
  {
    VU21BitmapButton* button = dlg.Button(id);
    if (button)
      ClickWindow(button);
    else
      ClickWindow(Item(dlg, id));
  }
  // Clicks into the edit `id` (after `other`, so that it takes the focus anew) and types.
  static void TypeInto(CWnd& dlg, UINT id, UINT other, const wchar_t* text)
  {
    ClickWindow(Item(dlg, other));
    ClickWindow(Item(dlg, id));
    Type(text);
  }
};

class ValveDialogsFixture : public TuningDialogsFixture {
protected:
  // The controller's calls named `name`, as one text.
  std::vector<std::string> CallsOf(const std::string& name) const { return controller.Calls(name); }
  std::string Last(const std::string& name) const
  {
    const std::vector<std::string> calls = controller.Calls(name);
    return calls.empty() ? std::string() : calls.back();
  }
  // The calls that change the controller: setters, runs and mode switches (no reads).
  std::vector<std::string> Writes() const
  {
    std::vector<std::string> out;
    for (const std::string& call : controller.Calls())
      if (call.rfind("Set", 0) == 0 || call.rfind("Start", 0) == 0 || call.rfind("Stop", 0) == 0 ||
          call.rfind("Enable", 0) == 0 || call.rfind("Toggle", 0) == 0 || call.rfind("Clear", 0) == 0 ||
          call.rfind("Disable", 0) == 0 || call.rfind("Reset", 0) == 0)
        out.push_back(call);
    return out;
  }
  std::function<DWORD()> Clock()
  {
    return [this] { return now; };
  }

  implementtest::RecordingValveController controller;
  DWORD now = 10000;
};

} // namespace valvedlgtest
