// The logging document base: temporary names, and the start, rename and close entries it writes
// into a chat log, with the site-connection record that follows a first save.
#include "velmora/LoggingDocument.h"

#include "platform/mfc/Afx.h"
#include "lorvik/ChatLog.h"
#include "platform/mfc/WinApp.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class LoggedDoc : public LoggingDocument {
public:
  explicit LoggedDoc(Lorvik::CChatLog* log) : m_log(log) {}

protected:
  Lorvik::CChatLog* ChatLog() const override { return m_log; }

private:
  Lorvik::CChatLog* m_log;
};

class LoggingDocumentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    log = Lorvik::CChatLog::InitLog((m_files.Folder() / "log").wstring());
    platform::mfc::SetMessageBoxHook([](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; });
  }
  void TearDown() override
  {
    platform::mfc::SetMessageBoxHook(nullptr);
    ClearTarvelloConnectionTable();
  }
  std::wstring CurrentPath() const
  {
    auto project = log->GetCurrentProject();
    return project ? project->GetPath() : L"(none)";
  }
  velmora::test::PrivateUserFiles m_files;
  xmlbind::CSmartPtr<Lorvik::CChatLog> log;
};

} // namespace

// Two new documents are logged under consecutive temporary names with an empty file-name part;
// the first save logs the change to the file and moves the site-connection record to its path;
// closing logs the close.
TEST_F(LoggingDocumentTest, NewSaveAndCloseAreLoggedUnderTheRightNames)
{
  auto* first = new LoggedDoc(log);
  ASSERT_TRUE(first->OnNewDocument());
  const CString unsaved = first->UnsavedName();
  ASSERT_EQ(unsaved.Left(12), L"QelvDocument");
  EXPECT_EQ(CurrentPath(), std::wstring(unsaved.GetString()));
  auto firstProject = log->GetCurrentProject();
  EXPECT_EQ(firstProject->GetName(), L"");

  auto* second = new LoggedDoc(log);
  ASSERT_TRUE(second->OnNewDocument());
  CString next;
  next.Format(L"QelvDocument%d", _wtoi(unsaved.Mid(12)) + 1);
  EXPECT_EQ(second->UnsavedName(), next);
  EXPECT_EQ(second->LoggedName(), next);

  FindTarvelloConnectionParams(unsaved).siteId = L"S-1";
  const CString path = L"C:\\Jobs\\site.qj3";
  ASSERT_TRUE(first->OnSaveDocument(path));
  EXPECT_TRUE(first->UnsavedName().IsEmpty());
  TarvelloConnectionParams moved;
  ASSERT_TRUE(LookupTarvelloConnectionParams(path, moved));
  EXPECT_EQ(moved.siteId, L"S-1");
  EXPECT_FALSE(LookupTarvelloConnectionParams(unsaved, moved));
  // The log's project of the temporary name now carries the file's name and path.
  EXPECT_EQ(firstProject->GetName(), L"site.qj3");
  EXPECT_EQ(firstProject->GetPath(), L"C:\\Jobs\\site.qj3");

  first->SetPathName(path, FALSE);
  first->OnCloseDocument(); // deletes the document

  // Closing the unsaved second document closes the log's current project, its own.
  ASSERT_TRUE(log->GetCurrentProject());
  EXPECT_EQ(log->GetCurrentProject()->GetPath(), std::wstring(next.GetString()));
  second->OnCloseDocument();
  EXPECT_FALSE(log->GetCurrentProject());
}

// An opened document is logged under its path at once; a failed open logs nothing.
TEST_F(LoggingDocumentTest, OpenLogsThePathAndAFailedOpenNothing)
{
  const fs::path file = m_files.Folder() / "site.qj3";
  std::ofstream(file) << "x";
  const std::wstring before = CurrentPath();
  LoggedDoc missing(log);
  EXPECT_FALSE(missing.OnOpenDocument((m_files.Folder() / "missing.qj3").wstring().c_str()));
  EXPECT_EQ(CurrentPath(), before);

  LoggedDoc doc(log);
  ASSERT_TRUE(doc.OnOpenDocument(file.wstring().c_str()));
  EXPECT_TRUE(doc.UnsavedName().IsEmpty());
  EXPECT_EQ(doc.GetPathName(), CString(file.wstring().c_str()));
  EXPECT_EQ(CurrentPath(), file.wstring());
  EXPECT_EQ(log->GetCurrentProject()->GetName(), L"site.qj3");
}
