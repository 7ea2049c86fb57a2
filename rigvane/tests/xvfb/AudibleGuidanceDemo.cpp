// Runs the machine setup wizard over the audible guidance page on a new machine file, its sounds
// going to recording sinks, and reports, for a driver on the X server, where the above band's
// tone list, on-time edit and test button and the wizard's buttons lie, and what a test button
// played; when the wizard ends, writes the machine file:
//
//   rigvane_audibleguidancedemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// One "key=value" line each on standard output, boxes as <left>,<top>,<right>,<bottom> in screen
// pixels:
//   tone= on= test= next= cancel=<box>        (the page is up)
//   played=<frequency Hz>:<milliseconds>      (a test button played its tone)
//   active=<page index>                       (the sheet showed another page)
//   focus=<tone, on or nothing>               (the keyboard focus moved; the page is up)
//   tone.text=, on.text=                      (the tone list's or on-time edit's text changed)
//   written=<1 or 0>   end=<the wizard's result>
// A test tone's length is recorded, not waited for. The wizard ends with IDABORT when the
// give-up time passes first. Exits 0 when the wizard was cancelled and the file written.
#include "pemrin/AudibleGuidance.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/StreamSink.h"
#include "rigvane/setup/AudibleGuidanceDlg.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/setup/AudibleGuidanceTestAccess.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace {

CAudibleGuidanceDlg* g_page = nullptr;
CAudibleGuidance* g_guidance = nullptr;
bool g_pageReported = false;
int g_active = -1;
std::vector<unsigned> g_waits;
size_t g_reportedWaits = 0;
pagesdemo::TypedControls g_typed;

void ReportPage(CWizardSheet& sheet)
{
  HWND tone = ::GetDlgItem(g_page->GetSafeHwnd(), static_cast<int>(CAudibleGuidanceDlg::kToneCombo[0]));
  if (g_pageReported || !tone || !::IsWindowVisible(tone))
    return;
  g_pageReported = true;
  std::cout << "on=" << demo::Box(::GetDlgItem(g_page->m_hWnd, static_cast<int>(CAudibleGuidanceDlg::kOnEdit[0])))
            << "\n"
            << "test=" << demo::Box(g_page->TestButton(CAudibleGuidanceDlg::Above)->m_hWnd) << "\n"
            << "next=" << demo::Box(::GetDlgItem(sheet.m_hWnd, ID_WIZNEXT)) << "\n"
            << "cancel=" << demo::Box(::GetDlgItem(sheet.m_hWnd, IDCANCEL)) << "\n"
            << "tone=" << demo::Box(tone) << std::endl;
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  ReportPage(*sheet);
  if (g_pageReported && sheet->GetActiveIndex() == 0) {
    auto control = [](UINT id) { return ::GetDlgItem(g_page->m_hWnd, static_cast<int>(id)); };
    g_typed.Report({{"tone", control(CAudibleGuidanceDlg::kToneCombo[0])},
                    {"on", control(CAudibleGuidanceDlg::kOnEdit[0])}});
  }
  for (; g_reportedWaits < g_waits.size(); ++g_reportedWaits)
    std::cout << "played=" << AudibleGuidanceTestAccess::TestToneFrequency(*g_guidance) << ":"
              << g_waits[g_reportedWaits] << std::endl;
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
  if (CWizardSheet* sheet = CRigvanePage::m_wizardSheet; sheet && sheet->GetSafeHwnd())
    sheet->EndDialog(IDABORT);
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = demo::GiveUpArgument(argc, argv, " <machine file>");
  if (giveUp == 0)
    return 2;
  // Times are typed into their edits (no on-screen keypad); lengths in metres.
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  platform::audio::UseStreamSink(std::make_unique<platform::audio::RecordingStreamSink>(8.0));
  platform::audio::UseSink(std::make_unique<platform::audio::RecordingSink>());
  CAudioReporter* reporter = CAudioReporter::Instance();
  g_guidance = reporter ? reporter->AudibleGuidance() : nullptr;
  if (!g_guidance)
    return 2;
  AudibleGuidanceTestAccess::SetWait(*g_guidance, [](unsigned ms) { g_waits.push_back(ms); });
  int status = 1;
  {
    CXMLMachineFile file;
    XMLMachine header;
    header.Name = L"Rig 1";
    header.Type = L"Custom Machine";
    if (!file.NewDocument() || !file.CreateHeader(header))
      return 2;
    auto page = std::make_unique<CAudibleGuidanceDlg>();
    CRigvanePage after(CAudibleGuidanceDlg::IDD);
    g_page = page.get();
    status = pagesdemo::RunWizardOverPages(file, {page.get(), &after}, Watch, GiveUp, giveUp, argv[1], argv[3]);
    g_page = nullptr;
  }
  CAudioReporter::DestroyInstance();
  platform::audio::UseStreamSink(nullptr);
  platform::audio::UseSink(nullptr);
  CQuantityUnits::DestroyInstance();
  return status;
}
