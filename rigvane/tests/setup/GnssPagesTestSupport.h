// What the GNSS receiver page tests share: a machine file of the test's own as the wizard's
// open file, the page under test as the first page of a modeless wizard sheet with a blank page
// after it (leaving the page and coming back are real page changes), message boxes answered and
// recorded, and a log channel that keeps every line any logger writes.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/setup/RigvanePage.h"
#include "rigvane/tests/support/MachineTestSupport.h"

#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gnsspagetest {

// A page without controls: where the sheet goes when the page under test is left.
class CBlankPage : public CPropertyPage {
public:
  CBlankPage()
  {
    platform::gui::DialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.rect = {0, 0, 300, 200};
    ConstructFromTemplate(t);
  }
};

// Keeps the text of every message logged through it.
class KeptLines : public Poco::Channel {
public:
  void log(const Poco::Message& message) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(message.getText());
  }
  std::vector<std::string> Lines() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// Every logger (the root and those made so far) writes at every level into one KeptLines for
// the life of the scope; channels and levels are put back afterwards.
class LogCapture {
public:
  LogCapture() : m_kept(new KeptLines)
  {
    std::vector<std::string> names;
    Poco::Logger::names(names);
    names.push_back("");
    for (const std::string& name : names) {
      Poco::Logger& logger = Poco::Logger::get(name);
      m_saved.push_back({name, Poco::AutoPtr<Poco::Channel>(logger.getChannel(), true), logger.getLevel()});
      logger.setChannel(m_kept);
      logger.setLevel(Poco::Message::PRIO_TRACE);
    }
  }
  ~LogCapture()
  {
    for (const Saved& s : m_saved) {
      Poco::Logger& logger = Poco::Logger::get(s.name);
      logger.setChannel(s.channel);
      logger.setLevel(s.level);
    }
    // A logger first made during the capture took the capture's channel and level from its
    // parent and would keep them for the rest of the program (a later test then sees trace lines
    // it never asked for). It gets what it would have taken from its parent after the capture.
    std::vector<std::string> names;
    Poco::Logger::names(names);
    for (const std::string& name : names) {
      if (Find(name))
        continue;
      const Saved& parent = NearestSaved(name);
      Poco::Logger& logger = Poco::Logger::get(name);
      logger.setChannel(parent.channel);
      logger.setLevel(parent.level);
    }
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<std::string> Lines() const { return m_kept->Lines(); }

private:
  struct Saved {
    std::string name;
    Poco::AutoPtr<Poco::Channel> channel;
    int level;
  };
  const Saved* Find(const std::string& name) const
  {
    for (const Saved& s : m_saved)
      if (s.name == name)
        return &s;
    return nullptr;
  }
  // The saved logger a logger named `name` inherits from: its nearest saved ancestor ("a.b"
  // for "a.b.c"), else the root, which is always saved.
  const Saved& NearestSaved(std::string name) const
  {
    for (;;) {
      const std::string::size_type dot = name.rfind('.');
      name = dot == std::string::npos ? std::string() : name.substr(0, dot);
      if (const Saved* s = Find(name))
        return *s;
    }
  }
  Poco::AutoPtr<KeptLines> m_kept;
  std::vector<Saved> m_saved;
};

// The fixture of the tests of one page type: a fresh page, sheet and machine file per test, and
// again for each case of a table (Fresh).
template <class Page> class GnssPageFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    Fresh();
  }
  void TearDown() override
  {
    CloseSheet();
    DialogsFixture::TearDown();
    CRigvanePage::m_xml = nullptr;
    CRigvanePage::ResetSharedState();
  }
  // A new page, a new empty machine file and fresh shared wizard state.
  virtual void Fresh()
  {
    CloseSheet();
    boxes.clear();
    CRigvanePage::ResetSharedState();
    rigvanetest::MachineFileSpec spec;
    spec.header.Name = L"Dozer 3";
    file = rigvanetest::MakeMachineFile(spec);
    CRigvanePage::m_xml = file.get();
    page = std::make_unique<Page>();
  }
  void CloseSheet()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
    sheet.reset();
    blank.reset();
  }
  // The page becomes the sheet's first page and is entered.
  void Open()
  {
    sheet = std::make_unique<CWizardSheet>();
    blank = std::make_unique<CBlankPage>();
    sheet->AddPage(page.get());
    sheet->AddPage(blank.get());
    sheet->SetWizardMode();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Leave()
  {
    sheet->SetActivePage(1);
    dlgtest::Pump();
  }
  void Enter()
  {
    sheet->SetActivePage(0);
    dlgtest::Pump();
  }
  // The GPS record of that Name and Type; false when the file has none.
  bool Read(XMLGPS& gps, const CString& name, const CString& type = L"GPS")
  {
    gps = XMLGPS();
    gps.Name = name;
    gps.Type = type;
    return file->ExtractRecord(gps) || gps.PresentFields != 0;
  }
  // A GPS record of that Name and Type in the file, changed by `change` before it is created.
  template <class Change> void Create(const CString& name, Change change, const CString& type = L"GPS")
  {
    XMLGPS gps;
    gps.Name = name;
    gps.Type = type;
    change(gps);
    ASSERT_TRUE(file->CreateRecord(gps));
  }
  HWND Control(UINT id) { return ::GetDlgItem(page->m_hWnd, static_cast<int>(id)); }
  // Selection end in a combo of the page, as the user's choice reports it.
  void ChooseItem(UINT comboId, int index)
  {
    ::SendMessageW(Control(comboId), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(comboId, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(Control(comboId)));
    dlgtest::Pump();
  }
  void ClickButton(UINT id)
  {
    ::SendMessageW(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Control(id)));
    dlgtest::Pump();
  }
  void SetText(UINT id, const wchar_t* text) { ::SetWindowTextW(Control(id), text); }
  std::wstring TextOf(UINT id) { return Text(Control(id)); }
  std::wstring TextOfSheet() { return Text(sheet->m_hWnd); }
  bool Shown(UINT id) { return ::IsWindowVisible(Control(id)) != FALSE; }
  bool Masked(UINT id) { return (::GetWindowLongW(Control(id), GWL_STYLE) & ES_PASSWORD) != 0; }
  // True when no logged line holds `secret`.
  static bool NoLineHolds(const LogCapture& log, const std::string& secret)
  {
    for (const std::string& line : log.Lines())
      if (line.find(secret) != std::string::npos)
        return false;
    return true;
  }

  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<Page> page;
  std::unique_ptr<CWizardSheet> sheet;
  std::unique_ptr<CBlankPage> blank;
};

} // namespace gnsspagetest
