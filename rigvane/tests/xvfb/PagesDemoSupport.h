// What the demo programs that run the setup wizard over a few pages of their own share: the
// wizard on a machine file with those pages in place of its first page, polled by a watch timer
// and ended by a give-up timer, the screen saved and the file written when it ends.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/Rigvane.h"

#include "pemrin/tests/xvfb/DemoSupport.h"

#include <cstdlib>
#include <initializer_list>
#include <iostream>

namespace pagesdemo {

// The give-up time of a demo called "<program> <screen.png> <give-up-milliseconds> <machine
// file>"; 0 (after the usage on standard error) when the call is not one.
inline long GiveUpMilliseconds(int argc, char** argv)
{
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " <screen.png> <give-up-milliseconds> <machine file>\n";
    return 0;
  }
  const long giveUp = std::strtol(argv[2], nullptr, 10);
  return giveUp >= 1 && giveUp <= 600000 ? giveUp : 0;
}

// A new document holding one machine "Rig 1" of `type`.
inline bool NewMachineFile(CXMLMachineFile& file, const wchar_t* type)
{
  XMLMachine header;
  header.Name = L"Rig 1";
  header.Type = type;
  return file.NewDocument() && file.CreateHeader(header);
}

// Runs the wizard on `file` over `pages`, `watch` every watch period and `giveUp` after
// `giveUpMilliseconds`; then saves the screen to `shotPath`, writes the file to `filePath` and
// reports "shot=", "written=" and "end=". Exits 0 (the answer) when the wizard was cancelled and
// the file written.
inline int RunWizardOverPages(CXMLMachineFile& file, std::initializer_list<CRigvanePage*> pages,
                              TIMERPROC watch, TIMERPROC giveUp, long giveUpMilliseconds,
                              const char* shotPath, const char* filePath)
{
  CRigvane wizard(L"Rig 1", file, true);
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  sheet->RemovePage(0); // the demo starts on its own pages
  for (CRigvanePage* page : pages) {
    sheet->AddPage(page);
    CRigvanePage::m_pages.push_back(page);
  }
  const UINT_PTR watchTimer = ::SetTimer(nullptr, 0, demo::kWatchMilliseconds, watch);
  const UINT_PTR endTimer = ::SetTimer(nullptr, 0, static_cast<UINT>(giveUpMilliseconds), giveUp);
  const int result = wizard.RunWizard();
  ::KillTimer(nullptr, watchTimer);
  ::KillTimer(nullptr, endTimer);
  if (platform::gui::SaveScreenPng(shotPath))
    std::cout << "shot=" << shotPath << "\n";
  const bool written = file.WriteToFile(platform::FromUtf8(filePath), true);
  std::cout << "written=" << (written ? 1 : 0) << "\n"
            << "end=" << result << std::endl;
  CRigvanePage::m_pages.clear();
  return result == IDCANCEL && written ? 0 : 1;
}

} // namespace pagesdemo
