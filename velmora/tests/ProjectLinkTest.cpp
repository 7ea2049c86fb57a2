// The program's links to the design project: the site-server settings moved between a project
// file and its connection record, and, on the main frame with a project document open, the
// current project's site id and the VPN login saved into the project.
#include "velmora/MainFrame.h"
#include "velmora/ProjectConnection.h"
#include "velmora/ProjectDocument.h"
#include "velmora/VelmoraApp.h"
#include "velmora/VpnConnectionDlg.h"

#include "platform/ras/ScriptedRas.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform::gui {
// Declared here for the fixture, which calls it before it creates the application and its windows.
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace {

// A record with two servers and two empty entries. The ports are 21300 and 21301 for the first two
// and the default for the rest, which is how such a record reads back from a project.
TarvelloConnectionParams SiteRecord()
{
  TarvelloConnectionParams record;
  const wchar_t* servers[] = {L"10.0.0.5", L"site.example.net", L"", L""};
  for (int i = 0; i < 4; ++i) {
    record.serverAddress[static_cast<std::size_t>(i)] = servers[i];
    // An entry without a server is not kept in a saved file: it reads back with the default port.
    record.serverPort[static_cast<std::size_t>(i)] =
        servers[i][0] ? 21300 + i : TarvelloConnectionParams::kDefaultPort;
  }
  record.siteId = L"NORTH-PIT";
  record.timeout = 45;
  record.clientName = L"office";
  record.vpnConnectionName = L"Site VPN";
  record.vpnUserName = L"carol";
  record.vpnPassword = L"s3cret-pw";
  record.comment = L"Stage 2 haul road";
  return record;
}

// True when the UTF-16LE bytes of `text` occur in `bytes`.
bool Holds(const std::vector<std::uint8_t>& bytes, const wchar_t* text)
{
  std::vector<std::uint8_t> pattern;
  for (const wchar_t* c = text; *c; ++c) {
    // Low byte first, then the high byte, so "carol" is searched for as 63 00 61 00 and so on.
    // Only 16 bits of each character are used, which is enough for the plain text passed here.
    pattern.push_back(static_cast<std::uint8_t>(*c & 0xFF));
    pattern.push_back(static_cast<std::uint8_t>((*c >> 8) & 0xFF));
  }
  return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end();
}

} // namespace

TEST(ProjectConnection, SettingsGoThroughTheStoredProjectWithoutThePassword)
{
  const TarvelloConnectionParams original = SiteRecord();
  CQJ3File project;
  StoreConnectionInProject(original, project);
  std::vector<std::uint8_t> bytes;
  qjfile_Error error{};
  ASSERT_TRUE(project.WriteToMemory(bytes, &error));
  EXPECT_FALSE(Holds(bytes, L"s3cret-pw")) << "the VPN password never goes into the file";
  // Finding the user name proves that the search matches the way text is stored; without it, the
  // missing password above could merely mean a different encoding.
  EXPECT_TRUE(Holds(bytes, L"carol"));

  CQJ3File read;
  ASSERT_TRUE(read.ReadFromMemory(bytes.data(), bytes.size(), &error));
  TarvelloConnectionParams record;
  record.clientName = L"office";
  // The password and the state are set beforehand to values the original record does not have, so
  // the checks at the end can tell whether taking the settings touched them.
  record.vpnPassword = L"typed-this-run";
  record.connectionState = 2;
  TakeConnectionFromProject(read, record);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(record.serverAddress[i], original.serverAddress[i]) << i;
    EXPECT_EQ(record.serverPort[i], original.serverPort[i]) << i;
  }
  // This holds although the two passwords differ, so the comparison of server settings does not
  // count the password.
  EXPECT_TRUE(TarvelloConnectionParams::SameServerSettings(record, original));
  EXPECT_EQ(record.timeout, 45) << "the time-out survives entries without a server";
  EXPECT_EQ(record.vpnConnectionName, L"Site VPN");
  EXPECT_EQ(record.vpnUserName, L"carol");
  EXPECT_EQ(record.comment, L"Stage 2 haul road");
  EXPECT_TRUE(record.valid);
  // What the file does not hold stays as the record had it.
  EXPECT_EQ(record.vpnPassword, L"typed-this-run");
  EXPECT_EQ(record.connectionState, 2);
}

TEST(ProjectConnection, AProjectWithoutServersEmptiesTheRecordsServersAndIsNotValid)
{
  CQJ3File project; // a new project: no server entries
  TarvelloConnectionParams record = SiteRecord();
  // Works out `valid` from the filled record. It has to be true first, so that the false at the
  // end is due to taking the empty project.
  record.UpdateValid();
  ASSERT_TRUE(record.valid);
  TakeConnectionFromProject(project, record);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_TRUE(record.serverAddress[i].IsEmpty()) << i;
  EXPECT_TRUE(record.siteId.IsEmpty());
  EXPECT_TRUE(record.vpnConnectionName.IsEmpty());
  EXPECT_FALSE(record.valid);
}

namespace {

// A document that does not implement IProjectDocument, for the cases where the active document has
// no project behind it.
class PlainDocument : public CDocument {
  DECLARE_DYNCREATE(PlainDocument)
};
IMPLEMENT_DYNCREATE(PlainDocument, CDocument)

class ProjectDocument : public CDocument, public IProjectDocument {
  DECLARE_DYNCREATE(ProjectDocument)

public:
  // Hands out the member itself by reference, so changes made through the interface show up
  // directly in `project`, where the tests look.
  CQJ3File& ProjectFile() override { return project; }
  CQJ3File project;
};
IMPLEMENT_DYNCREATE(ProjectDocument, CDocument)

class BlankView : public CView {
  DECLARE_DYNCREATE(BlankView)

protected:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(BlankView, CView)

// The main frame with the VPN question answered by the test.
class AnsweringFrame : public CMainFrame {
public:
  // Passed on as the "apply to project" part of the answer; a test sets it before it prompts.
  bool applyToProject = true;

protected:
  // Stands in for showing the dialog: it fills in the answer and returns IDOK, so no modal loop
  // runs and the code after the question works as if the user had confirmed.
  INT_PTR RunVpnDialog(OpenVPNConnectionDlg& dialog) override
  {
    // The entry is the scripted one for "bob", but the login given is "dave", so the tests can
    // tell the typed user name from the one stored with the entry.
    dialog.SetAnswer({L"Office", L"bob", false}, L"dave", L"dial-pw", false, applyToProject);
    return IDOK;
  }
};

constexpr UINT kProjectTemplateId = 3101;
constexpr UINT kPlainTemplateId = 3102;

// Sets up a headless main frame with a scripted RAS back end and two document types, one with a
// project and one without. The display, the connection table and the back end are global to the
// process, so the set-up has to put them in place before the frame exists and the tear-down has to
// reset them.
class ProjectLinks : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::UseHeadlessDisplay(1280, 800);
    // Cleared here and again in TearDown, so no connection record carries over from one test to
    // another.
    ClearTarvelloConnectionTable();
    script = std::make_shared<platform::ras::ScriptedRasBackEnd>();
    script->AddEntry({L"Office", L"bob", L"", false});
    platform::ras::SetRasBackEnd(script);
    app = std::make_unique<CWinAppEx>(TRUE);
    // Created with plain new and not deleted by the fixture, because an MFC frame window deletes
    // itself once its window is destroyed.
    frame = new AnsweringFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    app->m_pMainWnd = frame;
    projectTemplate = new CMultiDocTemplate(kProjectTemplateId, RUNTIME_CLASS(ProjectDocument),
                                            RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(BlankView));
    // Seven fields separated by line breaks: window title (empty here), document name, name for
    // File New, filter text, extension, registry type id and registry type name.
    projectTemplate->SetDocStrings(L"\nProject\nProject\nProjects (*.qj3)\n.qj3\nVelmora.Project\nProject");
    plainTemplate = new CMultiDocTemplate(kPlainTemplateId, RUNTIME_CLASS(PlainDocument),
                                          RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(BlankView));
    plainTemplate->SetDocStrings(L"\nNotes\nNotes\nNotes (*.txt)\n.txt\nVelmora.Notes\nNotes");
    // Once added, the templates belong to the document manager, which deletes them in
    // AfxDeleteDocManager; the fixture only keeps pointers to open documents with.
    AfxAddDocTemplate(projectTemplate);
    AfxAddDocTemplate(plainTemplate);
  }
  void TearDown() override
  {
    // The frame stops being the main window first, so destroying it does not leave a quit
    // request in this thread's queue for the next test's modal loops.
    app->m_pMainWnd = nullptr;
    if (::IsWindow(frame->m_hWnd))
      frame->DestroyWindow();
    // The order matters: the windows go first, then the templates they were made from, and the
    // application object last.
    AfxDeleteDocManager();
    app.reset();
    platform::ras::SetRasBackEnd(platform::ras::MakeEmptyRasBackEnd());
    ClearTarvelloConnectionTable();
  }
  // A new document of the template, active in its own window, with `path` as its path name.
  CDocument* Open(CMultiDocTemplate* docTemplate, const wchar_t* path)
  {
    // A null path makes a new, empty document instead of reading a file, so the paths used in the
    // tests need not exist on disk.
    CDocument* document = docTemplate->OpenDocumentFile(nullptr);
    if (document)
      document->SetPathName(path, FALSE);
    return document;
  }
  // What the project file stores in its four server entries: "site|entry|user" per entry.
  static std::vector<std::wstring> Entries(CQJ3File& project)
  {
    // An entry with site id NORTH-PIT, connection Office and user dave reads
    // "NORTH-PIT|Office|dave". Server, port and time-out are fetched because the call requires
    // them, but are left out.
    std::vector<std::wstring> entries;
    for (int i = 0; i < 4; ++i) {
      CString site, entry, user, server;
      std::int32_t port = 0, timeout = 0;
      project.GetTarvelloConnectionParams(site, entry, user, server, port, timeout, i);
      entries.push_back(std::wstring(site) + L"|" + std::wstring(entry) + L"|" + std::wstring(user));
    }
    return entries;
  }

  std::shared_ptr<platform::ras::ScriptedRasBackEnd> script;
  std::unique_ptr<CWinAppEx> app;
  AnsweringFrame* frame = nullptr;
  CMultiDocTemplate* projectTemplate = nullptr;
  CMultiDocTemplate* plainTemplate = nullptr;
};

} // namespace

TEST_F(ProjectLinks, SiteIdComesFromTheActiveProjectDocument)
{
  // Filled with old text to show that the call clears the key even when it returns false.
  CString key = L"stale", site = L"stale";
  EXPECT_FALSE(GetCurrentProjectSiteId(key, site)) << "no document open";
  EXPECT_TRUE(key.IsEmpty());

  auto* project = dynamic_cast<ProjectDocument*>(Open(projectTemplate, L"/sites/north.qj3"));
  ASSERT_TRUE(project);
  project->project.SetTarvelloId(L"NORTH-PIT");
  site.Empty();
  ASSERT_TRUE(GetCurrentProjectSiteId(key, site));
  EXPECT_EQ(key, project->GetPathName());
  EXPECT_EQ(site, L"NORTH-PIT");

  // Another kind of document: its key, but no site id.
  CDocument* notes = Open(plainTemplate, L"/sites/notes.txt");
  ASSERT_TRUE(notes);
  // Set to old text again, so that an empty site id below means the call cleared it and did not
  // just leave it alone.
  site = L"stale";
  ASSERT_TRUE(GetCurrentProjectSiteId(key, site));
  EXPECT_EQ(key, notes->GetPathName());
  EXPECT_TRUE(site.IsEmpty());
}

TEST_F(ProjectLinks, VpnLoginSavedToTheProjectKeepsThePasswordInTheRecordOnly)
{
  auto* project = dynamic_cast<ProjectDocument*>(Open(projectTemplate, L"/sites/north.qj3"));
  ASSERT_TRUE(project);
  // A reference to the live record, not a copy: the assignment below changes what
  // SaveVpnLoginToProject works with, and its result is read back through the same reference.
  TarvelloConnectionParams& record = CurrentTarvelloConnectionParams();
  record = SiteRecord();
  // Cleared so that the modified flag checked further down can only come from saving the login.
  project->SetModifiedFlag(FALSE);

  // Only the VPN fields are filled. The site id and comment found in the project afterwards come
  // from the current record.
  TarvelloConnectionParams request;
  request.vpnConnectionName = L"Office";
  request.vpnUserName = L"dave";
  request.vpnPassword = L"dial-pw";
  // The return value says nothing about success, so the outcome is checked in the record and the
  // project instead.
  EXPECT_FALSE(SaveVpnLoginToProject(request)) << "false in every case";
  EXPECT_EQ(record.vpnConnectionName, L"Office");
  EXPECT_EQ(record.vpnUserName, L"dave");
  EXPECT_EQ(record.vpnPassword, L"dial-pw");
  // The same site id, connection and user are written to all four entries, including the two
  // without a server.
  EXPECT_EQ(Entries(project->project), std::vector<std::wstring>(4, L"NORTH-PIT|Office|dave"));
  EXPECT_EQ(project->project.GetComment(), L"Stage 2 haul road");
  EXPECT_TRUE(project->IsModified());
  std::vector<std::uint8_t> bytes;
  qjfile_Error error{};
  ASSERT_TRUE(project->project.WriteToMemory(bytes, &error));
  EXPECT_FALSE(Holds(bytes, L"dial-pw"));

  // With another kind of document active nothing is handed over.
  Open(plainTemplate, L"/sites/notes.txt");
  // Fetched again because the current record goes with the active document, which is now the
  // notes.
  TarvelloConnectionParams& notesRecord = CurrentTarvelloConnectionParams();
  request.vpnUserName = L"erin";
  EXPECT_FALSE(SaveVpnLoginToProject(request));
  EXPECT_TRUE(notesRecord.vpnUserName.IsEmpty());
  EXPECT_EQ(Entries(project->project), std::vector<std::wstring>(4, L"NORTH-PIT|Office|dave"));
}

TEST_F(ProjectLinks, CredentialsAnsweredWithApplyToProjectReachTheProjectFile)
{
  auto* project = dynamic_cast<ProjectDocument*>(Open(projectTemplate, L"/sites/north.qj3"));
  ASSERT_TRUE(project);
  const std::vector<std::wstring> before = Entries(project->project);

  // The pass without applying has to come first, while the project still equals `before`; after
  // the other pass its entries already hold the login.
  for (bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "applied to the project" : "not applied");
    frame->applyToProject = apply;
    TarvelloConnectionParams& record = CurrentTarvelloConnectionParams();
    // The login is emptied in each pass, so the values checked below must come from this prompt
    // and not from the previous one.
    record.vpnUserName.Empty();
    record.vpnPassword.Empty();
    ASSERT_TRUE(frame->PromptVpnCredentials(record));
    EXPECT_EQ(record.vpnConnectionName, L"Office");
    EXPECT_EQ(record.vpnUserName, L"dave");
    EXPECT_EQ(record.vpnPassword, L"dial-pw");
    // The site part is empty because this test sets no site id; only the connection and the user
    // come from the answer.
    if (apply)
      EXPECT_EQ(Entries(project->project), std::vector<std::wstring>(4, L"|Office|dave"));
    else
      EXPECT_EQ(Entries(project->project), before);
  }
}
