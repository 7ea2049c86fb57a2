// The polyline dialogs on a headless screen, run modally from the program's own templates and
// driven by real clicks and keys: metres, typed (not keypad) edits, and every message box
// answered with OK and recorded.
#pragma once

#include "pemrin/QuantityUnits.h"
#include "platform/gui/Input.h"
#include "platform/mfc/Afx.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace velmora::test {

// Metres and typed (not keypad) edits for the life of the object; the settings before it after.
class MetresTypedIn {
public:
  MetresTypedIn()
  {
    auto& units = *CQuantityUnits::Instance();
    popUps = units.PopUpsEnabled();
    horizontal = units.HorizontalDistance();
    vertical = units.VerticalDistance();
    units.EnablePopUps(0);
    units.SetHorizontalDistance(hdist_Meters);
    units.SetVerticalDistance(vdist_Meters);
  }
  ~MetresTypedIn()
  {
    auto& units = *CQuantityUnits::Instance();
    units.EnablePopUps(popUps);
    units.SetHorizontalDistance(horizontal);
    units.SetVerticalDistance(vertical);
  }
  MetresTypedIn(const MetresTypedIn&) = delete;
  MetresTypedIn& operator=(const MetresTypedIn&) = delete;

private:
  int popUps = 0;
  units_HorizontalDistance horizontal = hdist_Meters;
  units_VerticalDistance vertical = vdist_Meters;
};

// The controls of the active (modal) dialog.
inline HWND ActiveItem(int id)
{
  return ::GetDlgItem(::GetActiveWindow(), id);
}
// A click in the middle of a control.
inline void PressItem(int id)
{
  RECT r{};
  ::GetWindowRect(ActiveItem(id), &r);
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}
// Replaces an edit's text by typing; a click on a quantity edit would open its keypad, so the
// edit takes the focus directly. The text is read back when the focus leaves.
inline void TypeInto(int id, const wchar_t* text)
{
  ::SetFocus(ActiveItem(id));
  ::SendMessageW(ActiveItem(id), EM_SETSEL, 0, -1);
  if (!*text)
    platform::gui::InjectKeyPress(VK_DELETE);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

class PolylineDialogFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    units = std::make_unique<MetresTypedIn>();
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT type) {
      messages.push_back(text);
      icons.push_back(type & MB_ICONMASK);
      return IDOK;
    });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook(nullptr);
    platform::gui::ResetInputState();
    units.reset();
  }

  static HWND Item(int id) { return ActiveItem(id); }
  static void Press(int id) { PressItem(id); }
  static void Type(int id, const wchar_t* text) { TypeInto(id, text); }
  static bool Checked(int id) { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  static std::wstring Text(int id)
  {
    wchar_t buffer[256] = {};
    ::GetWindowTextW(Item(id), buffer, 256);
    return buffer;
  }

  // Runs the dialog modally with the steps played inside its loop; the dialog's result, or -1
  // when the script had to cancel a dialog still up after its steps.
  template <class Dialog> INT_PTR RunModal(Dialog& dialog, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = dialog.DoModal();
    return script.GaveUp() ? -1 : result;
  }

  std::vector<std::wstring> messages;
  std::vector<UINT> icons;
  std::unique_ptr<MetresTypedIn> units;
};

} // namespace velmora::test
