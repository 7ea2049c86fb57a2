// Runs the machine setup wizard over the paver track page (four tracks, no legs in the file) and
// reports, for a driver on the X server, where the wizard's buttons and the first two tracks'
// edits lie, where the focus is and what the edits show; when the wizard ends, writes the machine
// file:
//
//   rigvane_paverpagesdemo <screen.png> <give-up-milliseconds> <machine file to write>
//
// A plain page comes before and after the track page. One "key=value" line each on standard
// output, boxes as <left>,<top>,<right>,<bottom> in screen pixels:
//   next= cancel=<box>                        (the wizard is up)
//   along1= side1= along2= side2=<box>        (the track page is up)
//   focus=<one of those or empty>   along1.text= ...=<the edit's text>
//   active=<page index>   written=<1 or 0>   end=<the wizard's result>
// The wizard ends with IDABORT when the give-up time passes first. Exits 0 when the wizard was
// cancelled and the file written.
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"
#include "rigvane/tests/xvfb/PagesDemoSupport.h"

#include <iostream>
#include <string>

namespace {

CPaverTrackDlg* g_track = nullptr;
bool g_wizardReported = false;
bool g_trackReported = false;
int g_active = -1;
pagesdemo::TypedControls g_typed;

HWND Edit(UINT id)
{
  return ::GetDlgItem(g_track->GetSafeHwnd(), static_cast<int>(id));
}

void CALLBACK Watch(HWND, UINT, UINT_PTR, DWORD)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!sheet || !sheet->GetSafeHwnd())
    return;
  if (!g_wizardReported && ::IsWindowVisible(sheet->m_hWnd)) {
    g_wizardReported = true;
    std::cout << "next=" << demo::Box(::GetDlgItem(sheet->m_hWnd, ID_WIZNEXT)) << "\n"
              << "cancel=" << demo::Box(::GetDlgItem(sheet->m_hWnd, IDCANCEL)) << std::endl;
  }
  const bool shown = sheet->GetActiveIndex() == 1 && g_track->GetSafeHwnd() && ::IsWindowVisible(g_track->m_hWnd);
  if (shown) {
    HWND along1 = Edit(CPaverTrackDlg::kAlongEdits[0]), side1 = Edit(CPaverTrackDlg::kSideEdits[0]);
    HWND along2 = Edit(CPaverTrackDlg::kAlongEdits[1]), side2 = Edit(CPaverTrackDlg::kSideEdits[1]);
    if (!g_trackReported) {
      g_trackReported = true;
      std::cout << "along1=" << demo::Box(along1) << "\n"
                << "side1=" << demo::Box(side1) << "\n"
                << "along2=" << demo::Box(along2) << "\n"
                << "side2=" << demo::Box(side2) << std::endl;
    }
    g_typed.Report({{"along1", along1}, {"side1", side1}, {"along2", along2}, {"side2", side2}});
  }
  if (const int active = sheet->GetActiveIndex(); active != g_active) {
    g_active = active;
    std::cout << "active=" << active << std::endl;
  }
}

} // namespace

int main(int argc, char** argv)
{
  const long giveUp = pagesdemo::GiveUpMilliseconds(argc, argv);
  if (giveUp == 0)
    return 2;
  CQuantityUnits::Instance()->EnablePopUps(0);
  CQuantityUnits::Instance()->SetLength(length_Meters);
  CXMLMachineFile file;
  if (!pagesdemo::NewMachineFile(file, L"Concrete Paver"))
    return 2;
  CRigvanePage before(CCompletedDlg::IDD);
  CPaverTrackDlg track;
  track.SetTrackLayout(1, 2, 5, 6);
  CRigvanePage after(CCompletedDlg::IDD);
  g_track = &track;
  const int status = pagesdemo::RunWizardOverPages(file, {&before, &track, &after}, Watch, pagesdemo::GiveUp,
                                                   giveUp, argv[1], argv[3]);
  g_track = nullptr;
  return status;
}
