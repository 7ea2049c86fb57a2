// Shared pieces of the project document's tests: a fixture with a private registry, temporary
// folder and message boxes, documents made from templates of one file type, and a document
// whose undo state and commands the tests reach through the command routing.
#pragma once

#include "platform/base/Path.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/WinApp.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/QJ3Doc.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// Runs one command update and keeps what the handler set.
class RecordingCmdUI : public CCmdUI {
public:
  void Enable(BOOL on) override
  {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetText(LPCTSTR text) override { this->text = text ? text : L""; }
  bool enabled = false;
  CString text;
};

class TestDoc : public CQJ3Doc {
public:
  struct MenuState {
    bool enabled;
    UINT textId; // the id whose text the item shows
    CString text;
  };
  MenuState UndoState() { return State(ID_EDIT_UNDO, m_posUndoText >= 0 ? m_undoTextIds[m_posUndoText] : 0); }
  MenuState RedoState()
  {
    return State(ID_EDIT_REDO, m_posRedoText >= 0 ? m_redoTextIds[m_posRedoText] : IDS_REDO_DEFAULT);
  }
  bool Command(UINT id) { return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr) != FALSE; }
  void Undo() { Command(ID_EDIT_UNDO); }
  void Redo() { Command(ID_EDIT_REDO); }
  bool Enabled(UINT id)
  {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(this, TRUE);
    return ui.enabled;
  }

private:
  MenuState State(UINT id, UINT textId)
  {
    RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(this, TRUE);
    return {ui.enabled, textId, ui.text};
  }
};

// A TIN of five points over 10 m by 10 m, triangulated.
inline void FillTin(CGeoTIN& tin)
{
  const geo_nee points[] = {{0, 0, 100}, {0, 10, 101}, {10, 10, 102}, {10, 0, 103}, {5, 5, 104.5}};
  tin.AddPoints(5, points, nullptr, GEOTIN_PT_ACTIVE);
  // The convex hull bounds it: without a hull or boundary lines there is nothing to triangulate.
  tin.Triangulate(0x4C | CGeoTIN::kConvexHull, 0.3490658503988659, 100.0, nullptr);
}

class DocFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* tmp = std::getenv("TMPDIR");
    m_oldTmp = tmp ? tmp : "";
    // A file dialog makes the chosen folder the current one, as on the desktop; the test folder
    // goes away after the test, and later tests (and the processes they start) need a folder.
    m_oldCurrent = std::filesystem::current_path();
    std::filesystem::create_directories(m_files.Folder() / "tmp");
    ::setenv("TMPDIR", (m_files.Folder() / "tmp").c_str(), 1);
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      m_messages.emplace_back(text ? text : L"");
      return IDOK;
    });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook(nullptr);
    std::error_code ignored;
    std::filesystem::current_path(m_oldCurrent, ignored);
    if (m_oldTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
  }

  const std::filesystem::path& Folder() const { return m_files.Folder(); }
  const std::vector<std::wstring>& Messages() const { return m_messages; }
  // Through UTF-8, as the program names files: the wide forms of std::filesystem::path take no
  // letter beyond ASCII in the plain locale.
  static CString Wide(const std::filesystem::path& p)
  {
    return CString(platform::PathFromUtf8(p.string()).c_str());
  }
  static std::filesystem::path Path(const CString& s)
  {
    return std::filesystem::path(platform::PathToUtf8(s.GetString()));
  }

  // The template of a file type (".qj3" ...), made once per fixture.
  CMultiDocTemplate& Template(const wchar_t* extension)
  {
    for (auto& t : m_templates) {
      CString ext;
      t->GetDocString(ext, CDocTemplate::filterExt);
      if (ext == extension)
        return *t;
    }
    auto t = std::make_unique<CMultiDocTemplate>(0, RUNTIME_CLASS(CQJ3Doc), nullptr, nullptr);
    t->SetDocStrings((std::wstring(L"\nProject\nProject\nFiles (*") + extension + L")\n" + extension + L"\n\n").c_str());
    m_templates.push_back(std::move(t));
    return *m_templates.back();
  }
  // A new document of the file type, as File > New makes it (without a window).
  std::unique_ptr<TestDoc> NewDocument(const wchar_t* extension)
  {
    auto doc = std::make_unique<TestDoc>();
    Template(extension).AddDocument(doc.get());
    if (!doc->OnNewDocument())
      return nullptr;
    return doc;
  }
  // The file opened into a new document; null when the open failed.
  std::unique_ptr<TestDoc> OpenDocument(const std::filesystem::path& file)
  {
    auto doc = std::make_unique<TestDoc>();
    Template(L".qj3").AddDocument(doc.get());
    if (!doc->OnOpenDocument(Wide(file)))
      return nullptr;
    return doc;
  }

private:
  PrivateUserFiles m_files;
  std::string m_oldTmp;
  std::filesystem::path m_oldCurrent;
  std::vector<std::wstring> m_messages;
  std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
};

} // namespace velmora::test
