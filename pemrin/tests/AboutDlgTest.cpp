// The about box and the open-source notices, answered by clicks while their modal loops run.
#include "pemrin/AboutDlg.h"
#include "pemrin/AboutDlgIds.h"
#include "pemrin/tests/EditTestSupport.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

using namespace edittest;

namespace {

class AboutBox : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    m_script.Stop();
    DialogFixture::TearDown();
  }
  ModalScript m_script;
};

int g_actions = 0;
// The user data has to point to an int that outlives the dialog. Its value, not 1, is added to the
// counter, so the sum shows that the right pointer came through.
void CountAction(void* data)
{
  g_actions += *static_cast<int*>(data);
}

// The installed version of a Debian package, as the package tool reports it.
std::string InstalledVersion(const char* package)
{
  // The single quotes keep the shell from expanding ${Version} itself. Error output is dropped, so
  // an unknown package yields an empty string, which the caller has to check.
  const std::string command = std::string("dpkg-query -W -f='${Version}' ") + package + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::array<char, 256> buffer{};
  std::string out;
  // A null pipe skips the loop. The format ends without a line break, so the version can be
  // compared as it stands.
  while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()))
    out += buffer.data();
  return out;
}

} // namespace

TEST_F(AboutBox, CancelEndsWithOkAndAsksToQuit)
{
  VU21AboutDlg about(L"x", L"Velmora Site 4.2", L"Machine control", L"", L"", nullptr, nullptr, nullptr,
                     nullptr);
  std::wstring product, description;
  bool customShown = true;
  // The steps are handed over before DoModal, which blocks until the box closes. Texts are read
  // inside the step, because the box is gone once DoModal returns.
  m_script.Run({[&] {
    product = Text(Item(Active(), IDC_ABOUT_PRODUCT));
    description = Text(Item(Active(), IDC_ABOUT_DESCRIPTION));
    customShown = about.CustomButton()->IsWindowVisible() != FALSE;
    Press(about.CancelButton()->m_hWnd);
  }});
  // Cancel ends the box with IDOK just as OK does; QuitApp tells the two apart, 1 after Cancel and
  // 0 after OK.
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  EXPECT_EQ(about.QuitApp(), 1);
  EXPECT_EQ(product, L"Velmora Site 4.2");
  EXPECT_EQ(description, L"Machine control");
  EXPECT_FALSE(customShown) << "no custom action, no custom button";

  VU21AboutDlg again(L"x", L"Velmora Site 4.2", L"", L"", L"", nullptr, nullptr, nullptr, nullptr);
  m_script.Run({[&] { Press(again.OkButton()->m_hWnd); }});
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(again.QuitApp(), 0);
}

TEST_F(AboutBox, CustomButtonRunsTheActionAndFirmwareShowsWhenOpened)
{
  int step = 3;
  g_actions = 0;
  VU21AboutDlg about(L"x", L"Product", L"Text", L"", L"", nullptr, L"Licence", &CountAction, &step);
  about.SetFirmwareVersion(L"1.0");
  std::wstring caption, firmware;
  m_script.Run({[&] {
                  caption = Text(*about.CustomButton());
                  firmware = Text(Item(Active(), IDC_ABOUT_FIRMWARE));
                  Press(about.CustomButton()->m_hWnd, -5);
                },
                [&] {
                  about.SetFirmwareVersion(L"2.0");
                  firmware += L"|" + Text(Item(Active(), IDC_ABOUT_FIRMWARE));
                  // The two presses differ in their extra argument, -5 and 5, and both must run
                  // the action: 3 + 3 = 6.
                  Press(about.CustomButton()->m_hWnd, 5);
                },
                [&] { Press(about.OkButton()->m_hWnd); }});
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_EQ(g_actions, 6) << "each press runs the action with the user data";
  EXPECT_EQ(caption, L"Licence");
  EXPECT_EQ(firmware, L"1.0|1.0") << "a new version waits for the next opening";
}

TEST_F(AboutBox, InfoOpensTheNoticesOfTheLinkedPackages)
{
  VU21AboutDlg about(L"x", L"Product", L"Text", L"", L"", nullptr, nullptr, nullptr, nullptr);
  std::wstring notices, closeCaption;
  bool okHidden = false;
  m_script.Run({[&] { Press(about.InfoButton()->m_hWnd); },
                [&] {
                  HWND box = Active();
                  notices = Text(Item(box, IDC_OSS_TEXT));
                  CWnd* dlg = CWnd::FromHandle(box);
                  auto* oss = dynamic_cast<COSSInfoDlg*>(dlg);
                  // In any other box nothing is pressed and closeCaption stays empty, so the
                  // caption check below fails.
                  if (oss && oss->CancelButton()) {
                    closeCaption = Text(*oss->CancelButton());
                    okHidden = !oss->OkButton()->IsWindowVisible();
                    Press(oss->CancelButton()->m_hWnd);
                  }
                },
                [&] { Press(about.OkButton()->m_hWnd); }});
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_FALSE(m_script.GaveUp());
  const std::wstring acknowledgement = L"Orvan acknowledges the use of the following OSS components:\r\n";
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  ASSERT_EQ(notices.rfind(acknowledgement, 0), 0u) << "starts with the acknowledgement line";
  EXPECT_EQ(closeCaption, L"Ok");
  EXPECT_TRUE(okHidden);
  // Every block names a package the library links, with its installed version on the next line.
  for (const char* package : {"libxml2", "libcairo2", "libssl3"}) {
    // The version is asked of the running system, so the test needs dpkg and the three packages
    // installed, but no edit after a package update.
    const std::string version = InstalledVersion(package);
    ASSERT_FALSE(version.empty()) << package;
    // Widening character by character is enough for ASCII names and versions. The line breaks at
    // both ends make the name and the version match as whole lines.
    const std::wstring block = L"\r\n" + std::wstring(package, package + std::strlen(package)) + L"\r\n" +
                               std::wstring(version.begin(), version.end()) + L"\r\n";
    EXPECT_NE(notices.find(block), std::wstring::npos) << package;
  }
  EXPECT_EQ(notices.find(L"pthreads-win32"), std::wstring::npos);
}
