// Runs the wheel loader's diagnostics tab in a host window on the X server, over a loader whose
// body, boom and bucket inclinometers read non-zero pitches and rolls, and reports what the tab
// shows as its own timer refreshes it:
//
//   rigvane_wheelloaderdiagnosticsdemo <screen.png> [give-up-milliseconds]
//
// One "key=value" line each on standard output:
//   attitude<0-5>=<text>          (the six sensor pitch and roll fields, first shown or changed)
//   bearing= pivotnorthing= tipnorthing= tiltnorthing=<text>   (first shown, or changed)
//   before=<bearing>;<tip northing> after58=<bearing>;<tip northing> moved=1
//                                 (once the tab shows the loader, it is moved 10 m north and
//                                  turned and its boom inclinometer reads 0.2 rad down; a timer
//                                  message of another id, sent at once, leaves the tab as it was)
//   shot=<path>                   (the moved values shown, the screen saved; the window stays up
//                                  until "<screen.png>.release" appears or the give-up time)
// The program exits 0 when the screen was saved.
#include "pemrin/QuantityUnits.h"
#include "platform/gui/Display.h"
#include "rigvane/smallmachines/WheelLoaderDiagnosticsDlg.h"
#include "rigvane/tests/smallmachines/WheelLoaderFixtures.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace loadertest;
using Tab = CWheelLoaderDiagnosticsDlg;

Tab* g_tab = nullptr;
OwningLoader* g_loader = nullptr;
ScriptedInclinometer* g_boom = nullptr;
std::string g_shotPath;
std::map<std::string, std::string> g_shown;
std::string g_before;
bool g_moved = false;
bool g_saved = false;

std::string Text(UINT id)
{
  CString text;
  g_tab->GetDlgItemText(static_cast<int>(id), text);
  return platform::ToUtf8(text);
}

// Reports a field when first seen or changed; true when it changed.
bool Report(const std::string& key, UINT id)
{
  const std::string text = Text(id);
  if (g_shown.count(key) && g_shown[key] == text)
    return false;
  g_shown[key] = text;
  std::cout << key << "=" << text << std::endl;
  return true;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_tab || !g_tab->GetSafeHwnd())
    return;
  if (g_saved) {
    if (demo::Released(g_shotPath))
      ::PostQuitMessage(0);
    return;
  }
  for (int i = 0; i < 6; ++i)
    Report("attitude" + std::to_string(i), Tab::kAttitudeFields[i]);
  const bool bearingChanged = Report("bearing", Tab::kBearing);
  Report("pivotnorthing", Tab::kPointFields[0][1]);
  Report("tipnorthing", Tab::kPointFields[1][1]);
  Report("tiltnorthing", Tab::kPointFields[2][1]);
  if (!g_moved && !g_shown["bearing"].empty() && !g_shown["tiltnorthing"].empty()) {
    g_moved = true;
    g_before = g_shown["bearing"];
    g_boom->Set(-0.2f, 0.02f);
    CGeoPoint antenna(1010.0, 2000.0, 100.0);
    g_loader->UpdatePosition(antenna, 1.2, 0.0, 0.0, 0.0);
    // Another timer's message refreshes nothing.
    g_tab->SendMessage(WM_TIMER, Tab::kTimer - 1, 0);
    std::cout << "before=" << g_before << ";" << g_shown["tipnorthing"] << "\n"
              << "after58=" << Text(Tab::kBearing) << ";" << Text(Tab::kPointFields[1][1]) << "\n"
              << "moved=1" << std::endl;
    return;
  }
  if (g_moved && bearingChanged && g_shown["bearing"] != g_before) {
    g_saved = platform::gui::SaveScreenPng(g_shotPath.c_str());
    if (g_saved)
      std::cout << "shot=" << g_shotPath << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  ::PostQuitMessage(1);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::MillisecondsArgument(argc, argv, "give-up", 30000, 1);
  if (giveUp < 0)
    return 2;
  g_shotPath = argv[1];
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  int status = 1;
  {
    XMLWheelLoader record;
    record.BoomLength = 2.5;
    // A tilting bucket, so that the tilt pivot is placed too.
    auto loader = MountedLoader({Bucket(L"Bucket", 1.2, 3.0, 0.0, 1, 0.3)}, L"Bucket", record);
    ScriptedInclinometer body(3), boom(4), bucket(5);
    body.Set(0.05f, 0.08f);
    boom.Set(0.4f, 0.02f);
    bucket.Set(-0.3f, 0.01f);
    loader->UseSensors(&body, &boom, &bucket);
    g_boom = &boom;
    CGeoPoint antenna(1000.0, 2000.0, 100.0);
    loader->UpdatePosition(antenna, 0.4, 0.0, 0.0, 0.0);
    g_loader = loader.get();
    HWND host = ::CreateWindowExW(0, L"#32770", L"Velmora", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 900, 560,
                                  nullptr, nullptr, nullptr, nullptr);
    auto tab = std::make_unique<Tab>(loader.get(), nullptr);
    g_tab = tab.get();
    if (host && tab->Create(Tab::IDD, CWnd::FromHandle(host))) {
      tab->ShowWindow(SW_SHOW);
      const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, Watch);
      const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUp), GiveUp);
      MSG msg;
      while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      status = g_saved ? 0 : 1;
      ::KillTimer(nullptr, watchTimer);
      ::KillTimer(nullptr, endTimer);
      tab->DestroyWindow();
    }
    g_tab = nullptr;
    tab.reset();
    if (host)
      ::DestroyWindow(host);
    g_loader = nullptr;
    g_boom = nullptr;
    loader->UseSensors(nullptr, nullptr, nullptr);
  }
  CQuantityUnits::DestroyInstance();
  return status;
}
