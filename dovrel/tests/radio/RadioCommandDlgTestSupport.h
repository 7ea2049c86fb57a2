// What the text-command radios' dialog tests share: a headless screen, the radio's line on
// "COM8:", a modal script for the real input, and a dialog prepared with short channel waits
// whose messages are recorded instead of shown.
#pragma once

#include "dovrel/radio/RadioCommandDlg.h"
#include "dovrel/tests/support/LinkCommandRadio.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"
#include "testsupport/PtyLine.h"

#include <string>
#include <vector>

namespace dovreltest {

class CommandDialogTest : public dlgtest::DialogFixture {
protected:
  void Prepare(CRadioCommandDlg& dlg, DWORD readTotal = 200)
  {
    dlg.SetChannelWaits(QuickCommandWaits(readTotal));
    dlg.SetMessageSink([this](const CString& text) { messages_.emplace_back(text.GetString()); });
  }

  testsupport::PtyLine line_;
  testsupport::ScopedComName com8_{8, line_.SlavePath()};
  testsupport::ModalScript script_;
  std::vector<std::wstring> messages_;
};

} // namespace dovreltest
