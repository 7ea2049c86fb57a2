// What the tests of the control box's radio dialogs share: the headless screen with the fake box
// runtime holding one radio component, the box's scripted answers, and an owner window that
// records the dialogs' "connecting" notices.
#pragma once

#include "dovrel/radio/HalvexSSRadioDlg.h"
#include "dovrel/tests/radio/McRadioTestSupport.h"
#include "dovrel/tests/radio/RadioDialogTestSupport.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mcradiodlgtest {

// A dialog of the library's resources (the country dialog's template) that the radio dialogs are
// opened over, recording the wParam of each `notice` it is sent.
class NoticeOwner : public VU21GenericDlg {
public:
  explicit NoticeOwner(UINT notice) : VU21GenericDlg(CHalvexSS_AdvDlg::IDD), m_notice(notice) {}
  std::vector<WPARAM> notices;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    if (message == m_notice)
      notices.push_back(wParam);
    return VU21GenericDlg::WindowProc(message, wParam, lParam);
  }

private:
  UINT m_notice;
};

// The box runs the radio component `name`; the dialogs run on the headless screen.
class RadioDialogOnBox : public mcradiotest::RadioRuntimeFixture {
protected:
  explicit RadioDialogOnBox(std::string name) : m_name(std::move(name)) {}
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(800, 600);
    platform::gui::ResetInputState();
    AddRadio(m_name);
    manager_ = Quiet();
    manager_->GetComponent(m_name)->Load();
  }
  void TearDown() override
  {
    dlgtest::Pump();
    platform::gui::ResetInputState();
  }
  // The box stops the component: the driver cannot bind it.
  void StopComponent()
  {
    runtime.Restart();
    AddRadio(m_name, "Stopped");
    manager_->GetComponent(m_name)->Load();
  }
  template <class Radio> void Bind(Radio& radio) { radio.Link().SetDeploymentManager(manager_.get()); }
  std::vector<Json::Value> CallsOf(const std::string& operation) const { return Calls(m_name, operation); }
  void BoxAnswers(const std::string& operation, const Json::Value& reply)
  {
    Answer(m_name, operation, mcradiotest::Text(reply));
  }
  static bool Visible(CWnd* window) { return window && window->GetSafeHwnd() && window->IsWindowVisible(); }

  // A radio the box cannot let the driver read: how the box is set, and whether the read is
  // asked at all (a stopped component fails the binding first).
  struct Unreadable {
    const char* name;
    std::function<void()> box;
    bool readAsked;
  };
  // The read refused, a reply with a member of the wrong type, and (last: the box keeps it) the
  // component stopped while it holds what `holds` scripts.
  std::vector<Unreadable> UnreadableRadios(const std::string& mistypedReply, std::function<void()> holds)
  {
    return {{"read refused", [this] { Answer(m_name, "LoadConfigurations", "", 500); }, true},
            {"read mistyped", [this, mistypedReply] { Answer(m_name, "LoadConfigurations", mistypedReply); },
             true},
            {"component stopped",
             [this, holds] {
               StopComponent();
               holds();
             },
             false}};
  }

  // Runs `dlg`, which puts up a message box as it opens and ends cancelled once the box is
  // answered; the box's texts.
  static std::wstring MessageOfCancelledRun(CDialog& dlg)
  {
    std::wstring message;
    testsupport::ModalScript script;
    script.Run({[&] {
      message = radiotest::ActiveTexts();
      platform::gui::InjectKeyPress(VK_RETURN);
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(script.GaveUp());
    return message;
  }

  std::unique_ptr<mc::DeploymentManager> manager_;

private:
  std::string m_name;
};

} // namespace mcradiodlgtest
