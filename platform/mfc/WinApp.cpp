/*
 * Runs the program around one application object: that object registers itself when constructed,
 * and the free functions, message boxes and recent file list find it through AfxGetApp. AfxWinMain
 * stores the arguments, fills in the application's start values, calls InitApplication and
 * InitInstance, then runs the message loop, or goes to ExitInstance when either fails. Settings
 * pass through the profile methods to the registry under one key rule, and documents are opened by
 * the document manager. A mutex guards the shared registry of application, arguments and message
 * box hook where they are set, and it is released before outside code is called.
 */
#include "platform/mfc/WinApp.h"
#include "platform/mfc/DocTemplate.h"

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "platform/base/Registry.h"
#include "platform/gui/TerminateWatch.h"
#include "platform/mfc/FrameIds.h"
#include "platform/mfc/Wnd.h"

#include <cwchar>
#include <cwctype>
#include <mutex>

namespace {

// The one application object of the process.
class AppRegistry {
public:
  // Built on first use, so an application object that is a static in another source file can
  // register whatever the order of static construction. As the registry is complete before that
  // object's constructor ends, it is also destroyed after it, and ~CWinApp can still take the
  // mutex.
  static AppRegistry& Instance()
  {
    static AppRegistry registry;
    return registry;
  }
  std::mutex mutex;
  CWinApp* app = nullptr;
  std::vector<std::wstring> arguments;
  platform::mfc::MessageBoxHook messageBoxHook;
};

// Converts UTF-8 in two passes, first for the length and then for the text. The length -1 makes
// the count include the terminator, which the final resize cuts off again; text that can't be
// converted gives an empty string.
std::wstring Widen(const char* text)
{
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring out(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
  if (n > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  out.resize(std::wcslen(out.c_str()));
  return out;
}

// The caption of a message box that names none, as the framework gives it: the application's
// name, else its title string, else the program's file name without its extension.
CString MessageBoxTitle(const CWinApp* app)
{
  if (app && app->m_pszAppName && *app->m_pszAppName)
    return app->m_pszAppName;
  CString title;
  if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty())
    return title;
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short, so no name is taken from it. Without a
  // separator find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole name.
  std::wstring name(path, length < MAX_PATH ? length : 0);
  name = name.substr(name.find_last_of(L"/\\") + 1);
  // Only the last extension goes: "report.v2.exe" becomes "report.v2". A dot in first place is
  // part of the name and stays.
  if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos && dot > 0)
    name.resize(dot);
  return name.c_str();
}

// Equal only when both strings end together, so "p" does not match "pt" and the order of the tests
// in ParseParamFlag does not matter.
bool EqualNoCase(const TCHAR* a, const TCHAR* b)
{
  for (; *a && *b; ++a, ++b)
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b)))
      return false;
  return *a == *b;
}

// The window layer's message box when it offers one (found when the call is resolved).
template <class H>
concept HasMessageBoxW = requires(H h)
{
  MessageBoxW(h, L"", L"", 0u);
};

// The test is made at compile time for the owner's type, so the code also builds where the window
// layer has no MessageBoxW; the other branch is then the one compiled.
template <class H> int WindowLayerMessageBox(H owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
  if constexpr (HasMessageBoxW<H>) {
    return MessageBoxW(owner, text, caption, type);
  } else {
    // No way to ask anyone: the default button answers.
    static const int buttons[][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                     {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                     {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
    // The low bits choose the row of buttons and bits 8 and 9 the default one. MB_YESNO |
    // MB_DEFBUTTON2 gives kind 4 and def 1, hence IDNO. Values outside the table answer IDOK.
    const UINT kind = type & MB_TYPEMASK;
    const UINT def = (type >> 8) & 0x3;
    return kind < 6 && def < 3 ? buttons[kind][def] : IDOK;
  }
}

} // namespace

namespace platform::mfc {

void SetCommandLineArguments(std::vector<std::wstring> arguments)
{
  auto& r = AppRegistry::Instance();
  std::lock_guard lock(r.mutex);
  r.arguments = std::move(arguments);
}

// Returns a reference into the registry, not a copy, so the arguments must be set before they are
// read and left alone afterwards. AfxWinMain sets them ahead of InitInstance, where
// ParseCommandLine is normally called.
const std::vector<std::wstring>& CommandLineArguments()
{
  return AppRegistry::Instance().arguments;
}

void SetMessageBoxHook(MessageBoxHook hook)
{
  auto& r = AppRegistry::Instance();
  std::lock_guard lock(r.mutex);
  r.messageBoxHook = std::move(hook);
}

// All message boxes of this code end here, so a hook set once answers for AfxMessageBox,
// DoMessageBox and CWnd::MessageBox alike.
int ShowMessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
  MessageBoxHook hook;
  {
    // The hook is copied under the lock and called after its release. The mutex is not recursive,
    // so a hook that called AfxGetApp or SetMessageBoxHook while it was held would deadlock.
    auto& r = AppRegistry::Instance();
    std::lock_guard lock(r.mutex);
    hook = r.messageBoxHook;
  }
  if (hook)
    return hook(owner, text, caption, type);
  return WindowLayerMessageBox(owner, text, caption, type);
}

CString DefaultMessageBoxCaption()
{
  return MessageBoxTitle(AfxGetApp());
}

} // namespace platform::mfc

// ----- CCommandLineInfo -----------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast)
{
  if (bFlag)
    ParseParamFlag(pszParam);
  else
    ParseParamNotFlag(pszParam);
  // Runs after the parameter itself is stored, since its decisions on the last parameter depend on
  // the file name and command that parameter may have set.
  ParseLast(bLast);
}

// Takes the switch without its leading '-' or '/'. Unknown switches are ignored, and of several
// that set the shell command the last one wins.
void CCommandLineInfo::ParseParamFlag(const TCHAR* pszParam)
{
  if (EqualNoCase(pszParam, L"pt"))
    m_nShellCommand = FilePrintTo;
  else if (EqualNoCase(pszParam, L"p"))
    m_nShellCommand = FilePrint;
  else if (EqualNoCase(pszParam, L"Register") || EqualNoCase(pszParam, L"Regserver"))
    m_nShellCommand = AppRegister;
  else if (EqualNoCase(pszParam, L"Unregister") || EqualNoCase(pszParam, L"Unregserver"))
    m_nShellCommand = AppUnregister;
  else if (EqualNoCase(pszParam, L"dde"))
    m_nShellCommand = FileDDE;
  else if (EqualNoCase(pszParam, L"Embedding"))
    m_bRunEmbedded = TRUE, m_bShowSplash = FALSE;
  else if (EqualNoCase(pszParam, L"Automation"))
    m_bRunAutomated = TRUE, m_bShowSplash = FALSE;
}

// Names are filled by position: the first is the file, and only after "pt" do the next three
// become printer, driver and port. The switch must therefore come before those names; in "/pt
// a.txt Laser" the printer is "Laser", while without it the second name is dropped.
void CCommandLineInfo::ParseParamNotFlag(const TCHAR* pszParam)
{
  if (m_strFileName.IsEmpty())
    m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
    m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
    m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
    m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast)
{
  // A file name with no other command means open. A command set by a switch is kept, so "/p a.txt"
  // stays FilePrint.
  if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
    m_nShellCommand = FileOpen;
  if (bLast)
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

// ----- CRecentFileList --------------------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(nSize > 0 ? nSize : 0), m_nMaxDisplayLength(nMaxDispLen),
      m_arrNames(static_cast<size_t>(m_nSize))
{
}

// Moves a path to the front of a list of fixed size. With four slots holding a, b, c, d, adding C
// gives C, a, b, d, since case is ignored and the new spelling replaces the old; adding e instead
// gives e, a, b, c and d drops out.
void CRecentFileList::Add(LPCTSTR lpszPathName)
{
  if (!lpszPathName || !*lpszPathName || m_nSize == 0)
    return;
  // Starting from the last slot makes a new path push out the oldest entry, with the same shift
  // that closes the gap of a path found.
  int found = m_nSize - 1;
  for (int i = 0; i < m_nSize; ++i)
    if (m_arrNames[static_cast<size_t>(i)].CompareNoCase(lpszPathName) == 0) {
      found = i;
      break;
    }
  // Runs from the back to the front, so that each entry is copied before it is overwritten.
  for (int i = found; i > 0; --i)
    m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i) - 1];
  m_arrNames[0] = lpszPathName;
}

// Later entries move up one place and the last slot is emptied, so the list keeps its size and
// gains no gap. An index out of range is ignored.
void CRecentFileList::Remove(int nIndex)
{
  if (nIndex < 0 || nIndex >= m_nSize)
    return;
  for (int i = nIndex; i < m_nSize - 1; ++i)
    m_arrNames[static_cast<size_t>(i)] = m_arrNames[static_cast<size_t>(i) + 1];
  m_arrNames[static_cast<size_t>(m_nSize) - 1].Empty();
}

void CRecentFileList::ReadList()
{
  CWinApp* app = AfxGetApp();
  for (int i = 0; i < m_nSize && app; ++i) {
    CString entry;
    // Entries are numbered from 1: slot 0 with the format "File%d" is read from "File1". A missing
    // entry leaves an empty name in its slot.
    entry.Format(m_strEntryFormat, i + 1);
    m_arrNames[static_cast<size_t>(i)] = app->GetProfileString(m_strSectionName, entry, L"");
  }
}

void CRecentFileList::WriteList()
{
  CWinApp* app = AfxGetApp();
  if (!app)
    return;
  // A null entry name deletes the section, so that names no longer in the list don't come back at
  // the next ReadList.
  app->WriteProfileString(m_strSectionName, nullptr, nullptr); // the section is rewritten whole
  for (int i = 0; i < m_nSize; ++i) {
    if (m_arrNames[static_cast<size_t>(i)].IsEmpty())
      continue;
    CString entry;
    entry.Format(m_strEntryFormat, i + 1);
    app->WriteProfileString(m_strSectionName, entry, m_arrNames[static_cast<size_t>(i)]);
  }
}

// Gives the text to show for an entry: the bare file name when the file lies in the current
// folder, else the full path, shortened if too long. FALSE means the slot is empty or out of
// range, and strName is then untouched.
BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex, LPCTSTR lpszCurDir, int nCurDir,
                                     BOOL bAtLeastName) const
{
  if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[static_cast<size_t>(nIndex)].IsEmpty())
    return FALSE;
  const CString& path = m_arrNames[static_cast<size_t>(nIndex)];
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  // The file's folder and the current one compared as the files they name.
  auto folderOf = [](const std::wstring& spelled) {
    std::string mapped = platform::MapPath(spelled);
    // Trailing separators are dropped so that "/srv/jobs/" and "/srv/jobs" compare equal; a lone
    // "/" is kept.
    while (mapped.size() > 1 && mapped.back() == '/')
      mapped.pop_back();
    return platform::PathFromUtf8(mapped);
  };
  const std::wstring folder = slash >= 0 ? folderOf(path.Left(slash).GetString()) : std::wstring();
  const std::wstring current = lpszCurDir && nCurDir > 0
                                   ? folderOf(std::wstring(lpszCurDir, static_cast<size_t>(nCurDir)))
                                   : std::wstring();
  strName = path;
  if ((!current.empty() && platform::NamesEqualNoCase(folder, current)) ||
      (bAtLeastName && strName.GetLength() > m_nMaxDisplayLength))
    strName = strName.Mid(slash + 1);
  // The three dots count toward the limit: with a limit of 10, "LongFileName.txt" becomes
  // "LongFil...". Limits of 3 or less leave no room for them, so the text is not cut.
  if (strName.GetLength() > m_nMaxDisplayLength && m_nMaxDisplayLength > 3)
    strName = strName.Left(m_nMaxDisplayLength - 3) + L"...";
  return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
  // Without a menu the first entry stands for the list: enabled while the list has a name.
  if (pCmdUI)
    pCmdUI->Enable(m_nSize > 0 && !m_arrNames[0].IsEmpty());
}

// ----- Module state ---------------------------------------------------------------------------------

AFX_MODULE_STATE* AFXAPI AfxGetModuleState()
{
  // One static object serves all three accessors, and its handles are refreshed at each call. A
  // caller that keeps the pointer sees later changes too.
  static AFX_MODULE_STATE state;
  state.m_hCurrentInstanceHandle = AfxGetInstanceHandle();
  state.m_hCurrentResourceHandle = AfxGetResourceHandle();
  return &state;
}
AFX_MODULE_STATE* AFXAPI AfxGetStaticModuleState()
{
  return AfxGetModuleState();
}
AFX_MODULE_STATE* AFXAPI AfxGetAppModuleState()
{
  return AfxGetModuleState();
}
BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule)
{
  state.bInitialized = TRUE;
  state.hModule = state.hResource = hModule;
  return TRUE;
}
void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL)
{
  state.bInitialized = FALSE;
}
CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL)
    : m_hModule(state.hModule), m_hResource(state.hResource)
{
}
void AFXAPI AfxEnableControlContainer() {}

// ----- CWinApp ----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
IMPLEMENT_DYNAMIC(CWinAppEx, CWinApp)

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
  if (lpszAppName) {
    m_appName = lpszAppName;
    // Points into m_appName, so changing that string later would leave m_pszAppName dangling
    // unless it is set again.
    m_pszAppName = m_appName.c_str();
  }
  m_bAutoDelete = FALSE; // the application object is a static of the program
  auto& r = AppRegistry::Instance();
  std::lock_guard lock(r.mutex);
  // The application constructed last is the one AfxGetApp returns.
  r.app = this;
}

CWinApp::~CWinApp()
{
  auto& r = AppRegistry::Instance();
  std::lock_guard lock(r.mutex);
  // Clears the entry only if it is still this object, so that destroying an earlier application
  // does not unregister a later one.
  if (r.app == this)
    r.app = nullptr;
}

BOOL CWinApp::InitApplication()
{
  return TRUE;
}

BOOL CWinApp::InitInstance()
{
  return TRUE;
}

int CWinApp::ExitInstance()
{
  // The list is written while the application is still registered, as WriteList reaches the
  // profile through AfxGetApp.
  if (m_pRecentFileList)
    SaveStdProfileSettings();
  return CWinThread::ExitInstance();
}

int CWinApp::Run()
{
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
  return CWinThread::OnIdle(lCount);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
  HWND owner = nullptr;
  CWnd::GetSafeOwner_(nullptr, &owner);
  return platform::mfc::ShowMessageBox(owner, lpszPrompt, MessageBoxTitle(this), nType);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
  return AfxGetDocManager()->OpenDocumentFile(lpszFileName);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
  AfxAddDocTemplate(pTemplate);
}

void CWinApp::OnFileNew()
{
  AfxGetDocManager()->OnFileNew();
}

void CWinApp::OnFileOpen()
{
  AfxGetDocManager()->OnFileOpen();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
  if (m_pRecentFileList)
    m_pRecentFileList->Add(lpszPathName);
}

// Copies the key and keeps pointers into the copies, so the caller's buffer may go. The profile
// name is taken from the application name as it is at this moment.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
  m_registryKey = lpszRegistryKey ? lpszRegistryKey : L"";
  m_pszRegistryKey = m_registryKey.c_str();
  m_profileName = m_pszAppName ? m_pszAppName : L"";
  m_pszProfileName = m_profileName.c_str();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
  CString key;
  key.LoadString(nIDRegistryKey);
  SetRegistryKey(key);
}

std::wstring CWinApp::RegistryKeyForProfile() const
{
  // Without SetRegistryKey the settings still go to the registry, under the application's
  // own name, rather than to an INI file.
  if (m_pszRegistryKey && *m_pszRegistryKey)
    return m_pszRegistryKey;
  return m_pszAppName ? m_pszAppName : L"Application";
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
  return platform::ProfileGetInt(RegistryKeyForProfile(), m_pszAppName ? m_pszAppName : L"", lpszSection,
                                 lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
  return CString(platform::ProfileGetString(RegistryKeyForProfile(), m_pszAppName ? m_pszAppName : L"",
                                            lpszSection, lpszEntry, lpszDefault ? lpszDefault : L"")
                     .c_str());
}

// On success the caller owns the buffer and must free it with delete[]. On failure the pointer is
// null and the count 0. An empty value still succeeds and gives a buffer of one byte with a count
// of 0, so a non-null pointer does not mean that there is data.
BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
  *ppData = nullptr;
  *pBytes = 0;
  std::vector<BYTE> data;
  if (!platform::ProfileGetBinary(RegistryKeyForProfile(), m_pszAppName ? m_pszAppName : L"", lpszSection,
                                  lpszEntry, data))
    return FALSE;
  *ppData = new BYTE[data.empty() ? 1 : data.size()];
  std::copy(data.begin(), data.end(), *ppData);
  *pBytes = static_cast<UINT>(data.size());
  return TRUE;
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
  return platform::ProfileWriteInt(RegistryKeyForProfile(), m_pszAppName ? m_pszAppName : L"", lpszSection,
                                   lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
  return platform::ProfileWriteString(RegistryKeyForProfile(), m_pszAppName ? m_pszAppName : L"", lpszSection,
                                      lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
  return platform::ProfileWriteBinary(RegistryKeyForProfile(), m_pszAppName ? m_pszAppName : L"", lpszSection,
                                      lpszEntry, pData, nBytes);
}

// Creates the list and reads it from the profile, so SetRegistryKey must come first for the
// entries to be found under that key. With 0 no list is made, and adding and saving then do
// nothing.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
  if (nMaxMRU == 0)
    return;
  m_recentFiles =
      std::make_unique<CRecentFileList>(0, L"Recent File List", L"File%d", static_cast<int>(nMaxMRU));
  // A plain pointer to the list that m_recentFiles owns; it must not be deleted through this
  // pointer.
  m_pRecentFileList = m_recentFiles.get();
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
  if (m_pRecentFileList)
    m_pRecentFileList->WriteList();
}

void CWinApp::EnableShellOpen()
{
  m_shellOpen = TRUE;
}

// Links each template's extension to its file type id, and the id to the command that opens the
// file with this program. Templates without an extension or a type id are skipped. EnableShellOpen
// must be called before this for the ddeexec key to be written.
void CWinApp::RegisterShellFileTypes(BOOL)
{
  wchar_t program[MAX_PATH + 1] = {};
  if (::GetModuleFileNameW(nullptr, program, MAX_PATH + 1) == 0)
    return;
  // A null value name sets the key's default value. The size is in bytes and counts the
  // terminator, as REG_SZ requires; a key that can't be created is passed over silently.
  auto setText = [](HKEY root, const std::wstring& keyName, LPCWSTR valueName, const std::wstring& text) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(root, keyName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return;
    ::RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    ::RegCloseKey(key);
  };
  CDocManager* manager = AfxGetDocManager();
  POSITION pos = manager->GetFirstDocTemplatePosition();
  while (pos) {
    CDocTemplate* docTemplate = manager->GetNextDocTemplate(pos);
    CString extension, typeId, typeName;
    if (!docTemplate || !docTemplate->GetDocString(extension, CDocTemplate::filterExt) || extension.IsEmpty() ||
        !docTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId) || typeId.IsEmpty())
      continue;
    docTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
    const std::wstring id = static_cast<LPCWSTR>(typeId);
    setText(HKEY_CLASSES_ROOT, id, nullptr, static_cast<LPCWSTR>(typeName));
    // Both paths are quoted so that spaces in them don't split the command; the shell puts the
    // file's path in place of %1.
    setText(HKEY_CLASSES_ROOT, id + L"\\shell\\open\\command", nullptr,
            L"\"" + std::wstring(program) + L"\" \"%1\"");
    // This is the form that OnDDECommand reads, so the two must change together.
    if (m_shellOpen)
      setText(HKEY_CLASSES_ROOT, id + L"\\shell\\open\\ddeexec", nullptr, L"[open(\"%1\")]");
    setText(HKEY_CLASSES_ROOT, static_cast<LPCWSTR>(extension), nullptr, id);
  }
}

// Accepts exactly one open command and returns TRUE only if the document opened. Given
// [open("/srv/a.qj3")] with blanks around it, it opens /srv/a.qj3; other commands, further text
// after the bracket and an empty path give FALSE.
BOOL CWinApp::OnDDECommand(LPTSTR lpszCommand)
{
  if (!lpszCommand)
    return FALSE;
  std::wstring command = lpszCommand;
  while (!command.empty() && std::iswspace(static_cast<wint_t>(command.back())))
    command.pop_back();
  size_t at = 0;
  while (at < command.size() && std::iswspace(static_cast<wint_t>(command[at])))
    ++at;
  static const std::wstring open = L"[open(\"";
  // The 3 stands for the closing quote, parenthesis and bracket. The length is checked first, so
  // that substr starts within the string.
  if (command.size() < at + open.size() + 3 || !EqualNoCase(command.substr(at, open.size()).c_str(), open.c_str()))
    return FALSE;
  const size_t begin = at + open.size();
  const size_t end = command.find(L'"', begin);
  // The first quote after the path must begin the exact ending, which turns away a second command
  // in the same text.
  if (end == std::wstring::npos || command.compare(end, std::wstring::npos, L"\")]") != 0)
    return FALSE;
  const std::wstring path = command.substr(begin, end - begin);
  if (path.empty())
    return FALSE;
  return OpenDocumentFile(path.c_str()) != nullptr;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
  const auto& args = platform::mfc::CommandLineArguments();
  // Starts at 1 to pass over the program's name. Without further arguments ParseParam is not
  // called at all, so rCmdInfo keeps the values it came with.
  for (size_t i = 1; i < args.size(); ++i) {
    const wchar_t* param = args[i].c_str();
    BOOL flag = FALSE;
    // A switch is "-x" or "/x"; an absolute path of this system ("/srv/jobs/site.qj3") also
    // starts with '/' but holds a further separator, and is a file name.
    const bool absolutePath = param[0] == L'/' && std::wcschr(param + 1, L'/') != nullptr;
    if (param[0] == L'-' || (param[0] == L'/' && !absolutePath)) {
      flag = TRUE;
      ++param;
    }
    rCmdInfo.ParseParam(param, flag, i + 1 == args.size());
  }
}

// Carries out only the nothing, new and open commands. Printing, registration and DDE return
// FALSE, and the caller must deal with them itself.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
  switch (rCmdInfo.m_nShellCommand) {
  case CCommandLineInfo::FileNothing:
    return TRUE;
  case CCommandLineInfo::FileNew:
    // A new document is made only when none is open and a template exists to make it from; the
    // result is TRUE either way.
    if (AfxGetDocManager()->GetDocumentCount() == 0 && !AfxGetDocManager()->m_templateList.empty())
      OnFileNew();
    return TRUE;
  case CCommandLineInfo::FileOpen:
    return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
  default:
    return FALSE;
  }
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const
{
  return ::LoadCursorW(nullptr, lpszCursorName);
}
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const
{
  // The module that holds the resource is looked up first, so a cursor need not be in the program
  // file itself.
  return ::LoadCursorW(AfxFindResourceHandle(lpszResourceName, RT_GROUP_CURSOR), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const
{
  return LoadCursor(MAKEINTRESOURCE(nIDResource));
}

CWinAppEx::CWinAppEx(BOOL) {}

// ----- Free functions ---------------------------------------------------------------------------------

CWinApp* AFXAPI AfxGetApp()
{
  auto& r = AppRegistry::Instance();
  std::lock_guard lock(r.mutex);
  return r.app;
}

LPCTSTR AFXAPI AfxGetAppName()
{
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : L"";
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow)
{
  // Fails without an application object, since the start values have nowhere to go. A null
  // instance is replaced by the module's own handle.
  CWinApp* app = AfxGetApp();
  if (!app)
    return FALSE;
  app->m_hInstance = hInstance ? hInstance : AfxGetInstanceHandle();
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  return TRUE;
}

int AFXAPI AfxWinMain(int argc, char** argv)
{
  std::vector<std::wstring> args;
  for (int i = 0; i < argc; ++i)
    args.push_back(Widen(argv[i]));
  // Must come before InitInstance, which may call ParseCommandLine and so read these arguments.
  platform::mfc::SetCommandLineArguments(args);
  CWinApp* app = AfxGetApp();
  if (!app)
    return -1;
  // The command line after the program's name, as one text.
  static std::wstring commandLine;
  // Being static, the text keeps its buffer after this function returns, for code that still reads
  // m_lpCmdLine. The arguments are joined by single blanks without quotes: "/p" and "my file.txt"
  // give "/p my file.txt", so the separate arguments can't be recovered from it.
  commandLine.clear();
  for (size_t i = 1; i < args.size(); ++i)
    commandLine += (i > 1 ? L" " : L"") + args[i];
  if (!AfxWinInit(AfxGetInstanceHandle(), nullptr, commandLine.data(), SW_SHOWNORMAL))
    return -1;
  // The session's request to end (SIGTERM) quits the main loop from the start on, so that the
  // program ends as its Exit command ends it; the queue it posts to is made first.
  MSG peek;
  ::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE);
  platform::gui::TerminateWatch terminate(::GetCurrentThreadId());
  int result;
  if (!app->InitApplication() || !app->InitInstance()) {
    // InitInstance may fail after making the main window, so the window is closed here.
    // ExitInstance still runs and supplies the exit code.
    if (app->m_pMainWnd)
      app->m_pMainWnd->DestroyWindow();
    result = app->ExitInstance();
  } else {
    result = app->Run();
  }
  // The document templates (and the menus they share) go while the window layer still lives,
  // not at static destruction after it.
  AfxDeleteDocManager();
  return result;
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
  // Goes through DoMessageBox so that the application can supply the owner window; without an
  // application the box has no owner.
  if (CWinApp* app = AfxGetApp())
    return app->DoMessageBox(lpszText, nType, nIDHelp);
  return platform::mfc::ShowMessageBox(nullptr, lpszText, MessageBoxTitle(nullptr), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
  CString text;
  text.LoadString(nIDPrompt);
  // A help id of -1 means none was given, and the prompt's own id takes its place.
  return AfxMessageBox(text, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
  // Only a null caption is replaced by the default; an empty one is passed on as it is. The
  // temporary CString lives until the call returns, so the caption stays valid while the box is
  // up.
  return platform::mfc::ShowMessageBox(
      m_hWnd, lpszText, lpszCaption ? CString(lpszCaption) : MessageBoxTitle(AfxGetApp()), nType);
}
