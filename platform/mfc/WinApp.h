// The application object: CWinApp (and CWinAppEx, the same here), its profile settings in
// the registry, the recent-file list, command-line parsing, message boxes and the program
// entry (AfxWinMain), plus the module-state helpers that are no-ops in one address space.
#pragma once

#include "platform/base/String.h"
#include "platform/mfc/WinThread.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDocument;
class CCmdUI;

// ----- Command line ---------------------------------------------------------------------------------
class CCommandLineInfo : public CObject {
public:
  CCommandLineInfo() = default;
  ~CCommandLineInfo() override = default;

  // One argument: `bFlag` when it started with '-' or '/' (removed), `bLast` for the last one.
  virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

protected:
  void ParseParamFlag(const TCHAR* pszParam);
  void ParseParamNotFlag(const TCHAR* pszParam);
  void ParseLast(BOOL bLast);
};

// ----- Recent files ---------------------------------------------------------------------------------
#define AFX_ABBREV_FILENAME_LEN 30

class CRecentFileList {
public:
  // Entries `lpszEntryFormat` ("File%d", numbered from 1) in profile section `lpszSection`.
  CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                  int nMaxDispLen = AFX_ABBREV_FILENAME_LEN);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return m_nSize; }
  CString& operator[](int nIndex) { return m_arrNames[static_cast<size_t>(nIndex)]; }
  // Puts the file first; a name already in the list (compared without regard to case) moves up.
  virtual void Add(LPCTSTR lpszPathName);
  virtual void Remove(int nIndex);
  virtual void ReadList();
  virtual void WriteList();
  // The name to show: the file name alone when it is in `lpszCurDir`, else the path (cut
  // with "..." to the display length).
  virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                              BOOL bAtLeastName = TRUE) const;
  virtual void UpdateMenu(CCmdUI* pCmdUI);

  UINT m_nStart;
  CString m_strSectionName;
  CString m_strEntryFormat;
  int m_nSize;
  int m_nMaxDisplayLength;
  std::vector<CString> m_arrNames;
};

// ----- Module state (one address space: these only keep the names working) -------------------------
struct AFX_MODULE_STATE {
  HINSTANCE m_hCurrentInstanceHandle = nullptr;
  HINSTANCE m_hCurrentResourceHandle = nullptr;
};
AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState();
AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState();
struct AFX_MAINTAIN_STATE2 {
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE*) {}
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HMODULE hResource = nullptr;
};
BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);
// An extension library in the resource search order (its resources are registered already).
class CDynLinkLibrary : public CCmdTarget {
public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
  HMODULE m_hModule;
  HMODULE m_hResource;
};
void AFXAPI AfxEnableControlContainer();

// ----- The application ------------------------------------------------------------------------------
class CDocTemplate;
class CDocument;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  // Documents open through the application's document manager, by the file's extension.
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  virtual void AddToRecentFileList(LPCTSTR lpszPathName);
  // The manager owns the template from here on.
  void AddDocTemplate(CDocTemplate* pTemplate);
  // The handlers an application maps to ID_FILE_NEW and ID_FILE_OPEN.
  void OnFileNew();
  void OnFileOpen();

  // Profile settings: HKEY_CURRENT_USER\Software\<registry key>\<application>\<section>.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  // A copy of the data in a new[] block the caller deletes; FALSE (null, 0) when absent.
  BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void SaveStdProfileSettings();

  // Shell open: the program takes documents handed to it by the desktop and by a second copy
  // of itself, as DDE execute commands to its main window.
  void EnableShellOpen();
  BOOL IsShellOpenEnabled() const { return m_shellOpen; }
  // Records each document template's file type under HKEY_CLASSES_ROOT of the per-user
  // registry: the extension names the type, the type its name, "shell\open\command" the
  // program with "%1", and with shell open "shell\open\ddeexec" the command [open("%1")].
  void RegisterShellFileTypes(BOOL bCompat = FALSE);
  // A DDE execute command: [open("path")] opens the document (TRUE when it opened); any
  // other command is refused (FALSE).
  virtual BOOL OnDDECommand(LPTSTR lpszCommand);

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // FileNothing and FileNew succeed; FileOpen opens through OpenDocumentFile.
  virtual BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;

  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszHelpFilePath = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  CRecentFileList* m_pRecentFileList = nullptr;

private:
  std::wstring RegistryKeyForProfile() const;
  std::wstring m_appName, m_registryKey, m_profileName, m_exeName, m_cmdLine;
  std::unique_ptr<CRecentFileList> m_recentFiles;
  BOOL m_shellOpen = FALSE;
};

// The feature-pack application class; it behaves as CWinApp.
class CWinAppEx : public CWinApp {
  DECLARE_DYNAMIC(CWinAppEx)
public:
  explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE);
  BOOL InitInstance() override { return CWinApp::InitInstance(); }
  int ExitInstance() override { return CWinApp::ExitInstance(); }
};

CWinApp* AFXAPI AfxGetApp();
LPCTSTR AFXAPI AfxGetAppName();
// Sets the application object's instance, command line and show state.
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The program's entry: arguments, AfxWinInit, InitApplication, InitInstance, Run. Returns
// the exit code (ExitInstance's result).
int AFXAPI AfxWinMain(int argc, char** argv);

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

namespace platform::mfc {
// The program's arguments as ParseCommandLine reads them (argv[0] is the program).
void SetCommandLineArguments(std::vector<std::wstring> arguments);
const std::vector<std::wstring>& CommandLineArguments();
// Replaces the message box (headless runs and tests); an empty function restores it.
using MessageBoxHook = std::function<int(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHook hook);
// Shows a message box through the hook, the window layer's MessageBoxW, or (without either)
// answers the default button.
int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
// The caption the framework's message boxes take when given none: the application's name, else
// its title string, else the program's file name without its extension.
CString DefaultMessageBoxCaption();
} // namespace platform::mfc
