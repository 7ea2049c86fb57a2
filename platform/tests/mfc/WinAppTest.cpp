/*
 * Exercises the application object: profile settings, the recent file list, command line parsing,
 * message box captions and DDE open commands. Settings go to a private registry file, where a
 * second application object reads what the first one wrote. The argument list and the message box
 * hook are process-wide, so the tests that set them clear them at the end. An application object
 * becomes the current one while it lives, and the message box captions depend on that.
 */
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

// Points the registry at a file of this process. It has to be declared before the application
// objects, so that it is destroyed after them.
class RegistryFile {
public:
  RegistryFile()
  {
    m_path = std::filesystem::temp_directory_path() /
             ("velmora-mfc-registry-" + std::to_string(::getpid()) + ".dat");
    // A leftover file from an earlier process with the same id would bring in old values. The
    // variable is set before the reload, which has to find the new path.
    std::filesystem::remove(m_path);
    ::setenv("VELMORA_REGISTRY_FILE", m_path.c_str(), 1);
    platform::RegistryReloadForTest();
  }
  ~RegistryFile()
  {
    std::filesystem::remove(m_path);
    std::filesystem::remove(m_path.string() + ".lock");
  }

private:
  std::filesystem::path m_path;
};

TEST(CWinApp, ProfileSettingsRoundTrip)
{
  RegistryFile file;
  {
    CWinApp app(L"Velmora");
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetAppName(), L"Velmora");
    app.SetRegistryKey(L"Halvex");
    EXPECT_TRUE(app.WriteProfileInt(L"Settings", L"Zoom", -3));
    EXPECT_TRUE(app.WriteProfileString(L"Settings", L"LastSite", L"North pit \u00e9"));
    BYTE block[] = {0, 1, 2, 255};
    EXPECT_TRUE(app.WriteProfileBinary(L"Settings", L"Block", block, sizeof(block)));
  }
  // The first application is gone and the registry is loaded anew, so the second one has to get
  // the values from what was stored.
  platform::RegistryReloadForTest();
  CWinApp app(L"Velmora");
  app.SetRegistryKey(L"Halvex");
  // GetProfileInt returns an unsigned value, so -3 comes back as 4294967293 until it is cast.
  EXPECT_EQ(static_cast<int>(app.GetProfileInt(L"Settings", L"Zoom", 0)), -3);
  EXPECT_EQ(app.GetProfileString(L"Settings", L"LastSite"), CString(L"North pit \u00e9"));
  EXPECT_EQ(app.GetProfileInt(L"Settings", L"Missing", 17), 17u);
  EXPECT_EQ(app.GetProfileString(L"Settings", L"Missing", L"dflt"), CString(L"dflt"));
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(app.GetProfileBinary(L"Settings", L"Block", &data, &size));
  // The buffer was allocated for the caller, who has to free it as an array. owned keeps it when
  // the failing call below sets data to null.
  std::unique_ptr<BYTE[]> owned(data);
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(data[3], 255);
  EXPECT_FALSE(app.GetProfileBinary(L"Settings", L"Missing", &data, &size));
  EXPECT_EQ(data, nullptr);

  // The value lives where the framework puts it.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Velmora\\Settings", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  ::RegCloseKey(key);

  // Writing a null string removes the value, so the next read falls back to its default.
  EXPECT_TRUE(app.WriteProfileString(L"Settings", L"LastSite", nullptr));
  EXPECT_EQ(app.GetProfileString(L"Settings", L"LastSite", L"gone"), CString(L"gone"));
}

TEST(CWinApp, RecentFilesMoveUpAndPersist)
{
  RegistryFile file;
  {
    CWinApp app(L"Velmora");
    app.SetRegistryKey(L"Halvex");
    app.LoadStdProfileSettings(3);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    for (const wchar_t* name :
         {L"/data/a.qj3", L"/data/b.qj3", L"/data/c.qj3", L"/DATA/A.QJ3", L"/data/d.qj3"})
      app.AddToRecentFileList(name);
    // The list holds three. After a, b, c it reads c, b, a; /DATA/A.QJ3 replaces a and goes to the
    // top, giving A, c, b; adding d pushes b off the end.
    CRecentFileList& list = *app.m_pRecentFileList;
    EXPECT_EQ(list[0], CString(L"/data/d.qj3"));
    EXPECT_EQ(list[1], CString(L"/DATA/A.QJ3")) << "an entry differing only in case moves up";
    EXPECT_EQ(list[2], CString(L"/data/c.qj3"));
    EXPECT_EQ(app.ExitInstance(), 0); // saves the list
  }
  CWinApp app(L"Velmora");
  app.SetRegistryKey(L"Halvex");
  app.LoadStdProfileSettings(3);
  CRecentFileList& list = *app.m_pRecentFileList;
  EXPECT_EQ(list[0], CString(L"/data/d.qj3"));
  EXPECT_EQ(list[2], CString(L"/data/c.qj3"));
  // Stored names count from 1, so File2 is list[1].
  EXPECT_EQ(app.GetProfileString(L"Recent File List", L"File2"), CString(L"/DATA/A.QJ3"));
  list.Remove(0);
  EXPECT_EQ(list[0], CString(L"/DATA/A.QJ3"));
  EXPECT_TRUE(list[2].IsEmpty());
  CString shown;
  EXPECT_TRUE(list.GetDisplayName(shown, 0, L"/DATA", 5));
  EXPECT_EQ(shown, CString(L"A.QJ3")) << "a file of the current folder shows its name only";
}

// The system's own option, as a derived parser handles it.
class CVelmoraCommandLine : public CCommandLineInfo {
public:
  CString m_dataRoot;
  void ParseParam(const TCHAR* param, BOOL flag, BOOL last) override
  {
    CString text(param);
    // param comes without its leading dash or slash. The prefix is 10 characters long; a shorter
    // parameter gives a shorter text, which cannot match.
    if (flag && text.Left(10).CompareNoCase(L"orvanPath:") == 0) {
      m_dataRoot = text.Mid(10);
      // The base parser is skipped for this option, so the end-of-line handling has to be called
      // here, or an option in last place would leave the command undecided.
      ParseLast(last);
      return;
    }
    CCommandLineInfo::ParseParam(param, flag, last);
  }
};

// A file named with a drive letter is in the current folder when the drive's folder holds it:
// both are compared as the files they name.
TEST(CRecentFileList, ADriveFileInTheCurrentFolderShowsItsNameOnly)
{
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/velmora-recent-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  ::setenv("VELMORA_DRIVE_Q", folder, 1);
  std::filesystem::create_directories(std::filesystem::path(folder) / "Jobs");
  CRecentFileList list(0, L"Recent File List", L"File%d", 4);
  list.Add(L"Q:\\jobs\\North.qj3");
  // Add puts the newest entry first, so South is at index 0 and North at 1.
  list.Add(L"Q:\\Other\\South.qj3");
  const std::wstring current = std::wstring(std::filesystem::path(folder).wstring()) + L"/Jobs/";
  CString shown;
  ASSERT_TRUE(list.GetDisplayName(shown, 1, current.c_str(), static_cast<int>(current.size())));
  EXPECT_EQ(shown, CString(L"North.qj3"));
  ASSERT_TRUE(list.GetDisplayName(shown, 0, current.c_str(), static_cast<int>(current.size()), FALSE));
  EXPECT_EQ(shown, CString(L"Q:\\Other\\South.qj3")) << "a file of another folder shows its path";
  ::unsetenv("VELMORA_DRIVE_Q");
  std::filesystem::remove_all(folder);
}

TEST(CCommandLineInfo, ParsesShellCommandsAndFiles)
{
  CWinApp app(L"Velmora");
  // Switches are taken with a dash or a slash and in either case, yet a path that starts with a
  // slash is still a file. The PT switch is followed by file, printer, driver and port.
  const struct {
    std::vector<std::wstring> args;
    int command;
    const wchar_t* file;
    const wchar_t* printer;
    BOOL splash;
  } cases[] = {
      {{L"velmora"}, CCommandLineInfo::FileNew, L"", L"", TRUE},
      {{L"velmora", L"site.qj3"}, CCommandLineInfo::FileOpen, L"site.qj3", L"", TRUE},
      {{L"velmora", L"/p", L"site.qj3"}, CCommandLineInfo::FilePrint, L"site.qj3", L"", TRUE},
      {{L"velmora", L"-PT", L"site.qj3", L"Plotter", L"drv", L"port"},
       CCommandLineInfo::FilePrintTo,
       L"site.qj3",
       L"Plotter",
       TRUE},
      {{L"velmora", L"/dde"}, CCommandLineInfo::FileDDE, L"", L"", TRUE},
      {{L"velmora", L"/srv/jobs/site.qj3"}, CCommandLineInfo::FileOpen, L"/srv/jobs/site.qj3", L"", TRUE},
      {{L"velmora", L"/p", L"/srv/jobs/site.qj3"}, CCommandLineInfo::FilePrint, L"/srv/jobs/site.qj3", L"", TRUE},
      {{L"velmora", L"/Embedding"}, CCommandLineInfo::FileNew, L"", L"", FALSE},
      {{L"velmora", L"-regserver"}, CCommandLineInfo::AppRegister, L"", L"", TRUE},
      {{L"velmora", L"/Unregister"}, CCommandLineInfo::AppUnregister, L"", L"", TRUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.size());
    platform::mfc::SetCommandLineArguments(c.args);
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_nShellCommand, c.command);
    EXPECT_EQ(info.m_strFileName, CString(c.file));
    EXPECT_EQ(info.m_strPrinterName, CString(c.printer));
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
  platform::mfc::SetCommandLineArguments({L"velmora", L"-orvanPath:/srv/orvan", L"road.qj3"});
  CVelmoraCommandLine own;
  app.ParseCommandLine(own);
  EXPECT_EQ(own.m_dataRoot, CString(L"/srv/orvan"));
  EXPECT_EQ(own.m_nShellCommand, CCommandLineInfo::FileOpen);
  EXPECT_EQ(own.m_strFileName, CString(L"road.qj3"));
  platform::mfc::SetCommandLineArguments({});
}

TEST(AfxMessageBox, GoesThroughTheHookWithTheAppName)
{
  CWinApp app(L"Velmora");
  CString seenText, seenCaption;
  UINT seenType = 0;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    seenText = text;
    seenCaption = caption;
    seenType = type;
    return IDNO;
  });
  EXPECT_EQ(AfxMessageBox(L"Delete the surface?", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seenText, CString(L"Delete the surface?"));
  EXPECT_EQ(seenCaption, CString(L"Velmora"));
  EXPECT_EQ(seenType, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  // The hook refers to locals of this test, so it has to be removed before they go out of scope.
  platform::mfc::SetMessageBoxHook({});
}

// An application made without a name (as a program's usually is) still gives its message
// boxes a title: with no title string among the resources, the program's file name.
TEST(AfxMessageBox, WithoutAnAppNameTakesTheProgramsName)
{
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  const CString program = std::filesystem::path(path).stem().c_str();
  ASSERT_FALSE(program.IsEmpty());
  CString unused;
  ASSERT_FALSE(unused.LoadString(AFX_IDS_APP_TITLE)); // the test program has no title string
  std::vector<CString> captions;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR, LPCWSTR caption, UINT) {
    // A null caption is recorded as its own text, so it cannot be taken for an empty one.
    captions.emplace_back(caption ? caption : L"<null>");
    return IDOK;
  });
  {
    CWinApp app;
    AfxMessageBox(L"Saved.");
    CWnd plain;
    plain.MessageBox(L"Saved.");
    plain.MessageBox(L"Saved.", L"Own caption");
  }
  AfxMessageBox(L"No application object.");
  platform::mfc::SetMessageBoxHook({});
  EXPECT_EQ(captions, (std::vector<CString>{program, program, L"Own caption", program}));
}

} // namespace

namespace {

// An application whose documents open by recording their path.
class CRecordingApp : public CWinApp {
public:
  CRecordingApp() : CWinApp(L"Velmora") {}
  CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override
  {
    opened.push_back(lpszFileName);
    // The returned pointer only signals success: it is this object under another type and must not
    // be used as a document. A path containing "missing" plays the failed open.
    return lpszFileName && CString(lpszFileName).Find(L"missing") < 0 ? reinterpret_cast<CDocument*>(this) : nullptr;
  }
  std::vector<CString> opened;
};

TEST(CWinApp, DdeOpenCommandsOpenTheirDocument)
{
  CRecordingApp app;
  // opened tells a refused command from a failed open: both return FALSE, but only the failed open
  // has reached OpenDocumentFile. Blanks before and a line end after the brackets are accepted,
  // other trailing text is not.
  const struct {
    const wchar_t* command;
    BOOL result;
    const wchar_t* opened;
  } cases[] = {
      {L"[open(\"/site/road.qj3\")]", TRUE, L"/site/road.qj3"},
      {L"  [OPEN(\"C:\\Site\\a b.qj3\")]\r\n", TRUE, L"C:\\Site\\a b.qj3"},
      {L"[open(\"/site/missing.qj3\")]", FALSE, L"/site/missing.qj3"},
      {L"[print(\"/site/road.qj3\")]", FALSE, nullptr},
      {L"[open(\"\")]", FALSE, nullptr},
      {L"[open(\"/x.qj3\")] trailing", FALSE, nullptr},
      {L"[open(/x.qj3)]", FALSE, nullptr},
  };
  for (const auto& c : cases) {
    app.opened.clear();
    // OnDDECommand takes a writable buffer, so the literal is copied first.
    std::wstring text = c.command;
    EXPECT_EQ(app.OnDDECommand(text.data()), c.result) << text;
    if (c.opened) {
      ASSERT_EQ(app.opened.size(), 1u) << text;
      EXPECT_EQ(app.opened[0], c.opened);
    } else {
      EXPECT_TRUE(app.opened.empty()) << text;
    }
  }
  EXPECT_FALSE(app.OnDDECommand(nullptr));
}

} // namespace
