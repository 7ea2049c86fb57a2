// What the site tests of the chat pane, remote view, in-box and login share: a frame with the
// site-client manager over the program's site client, connected to the scripted site server on
// loopback for the project it stands for.
#pragma once

#include "velmora/VeskClientManager.h"
#include "lorvik/ChatLog.h"
#include "velmora/site/VeskVncViewerDlg.h"

#include "platform/gui/Input.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/site/SiteMachineClient.h"
#include "testsupport/TempFolder.h"
#include "velmora/tests/SiteClientTestSupport.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace velmora::test {

inline const CString kProject = L"/site/project-office.QJ3";

class SiteFrame : public VeskClientManager<CFrameWnd> {
public:
  SiteFrame() : VeskClientManager<CFrameWnd>(5) {}
  int logins = 0;
  int sounds = 0;
  Lorvik::CChatLog* chatLog = nullptr;
  platform::vnc::VncViewerSettings& VncSettings() { return m_vncSettings; }
  // The site client's connected notification, as its window message reaches the manager.
  LRESULT ServerConnected() { return OnServerConnected(0, 0); }
  CVeskVncViewerDlg* View(uint32_t clientId)
  {
    auto it = m_vncViewers.find(clientId);
    return it == m_vncViewers.end() ? nullptr : it->second;
  }

protected:
  CString ActiveProjectKey() override { return kProject; }
  void SetConnectionStatusText(const CString&, const CString&) override {}
  Lorvik::CChatLog* ChatLog() override { return chatLog; }
  void PlayMessageSound() override { ++sounds; }
  INT_PTR RunSiteLogin() override
  {
    ++logins;
    return VeskClientManagerBase::RunSiteLogin();
  }
};

inline void Pump()
{
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (AfxPreTranslateMessage(&m))
      continue;
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

class OfficeSite : public ::testing::Test {
protected:
  vesk_test::SiteServer server;
  testsupport::TempFolder data{"velmora-siteoffice"};
  SiteFrame* frame = nullptr;
  CSiteMachineClient* site = nullptr;
  vesk_test::NotificationLog log;

  // The settings of this program's site client.
  virtual qelv_vesk::VeskClientSettings SiteSettings() { return vesk_test::FastClientSettings(); }

  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(640, 480);
    platform::gui::ResetInputState();
    site = velmora::test::StartOfficeSiteClient(data.Path(), SiteSettings());
    ASSERT_NE(site, nullptr);
    frame = new SiteFrame;
    ASSERT_TRUE(frame->Create(nullptr, L"site login"));
    velmora::test::PointProjectAtServer(kProject, server.Port());
    server.SetPassword("granite", 3600000);
    ASSERT_TRUE(frame->ApplyProjectConnection(false));
    ASSERT_TRUE(velmora::test::ServeUntil([&] { return frame->SiteState() == 2; }));
    const std::string name = "North Quarry";
    server.SendTo(Peer(), 53,
                  vesk_test::Payload()
                      .U8(static_cast<std::uint8_t>(name.size() + 1))
                      .Raw(reinterpret_cast<const std::uint8_t*>(name.c_str()), name.size() + 1)
                      .bytes);
    ASSERT_TRUE(server.Ping(Peer()));
    site->RegisterInterest(&log);
  }
  void TearDown() override
  {
    if (site) {
      site->LoseInterest(frame);
      site->LoseInterest(&log);
    }
    CSiteMachineClient::DestroyInstance();
    frame->DestroyWindow();
    ClearTarvelloConnectionTable();
    CMachineFactory::DestroyInstance();
    platform::gui::ResetInputState();
  }
  std::int32_t Peer() { return static_cast<std::int32_t>(site->ClientId()); }
  // The server's authentication answers so far (item 58), accepted or not.
  std::vector<int> Answers()
  {
    std::vector<int> answers;
    for (const auto& report : server.Recorder().Reports())
      if (report.type == 58)
        answers.push_back(report.payload.empty() ? -1 : report.payload[0]);
    return answers;
  }
  void AskForThePassword() { server.SendTo(Peer(), 56, vesk_test::Payload().U8(0).bytes); }
};

} // namespace velmora::test
