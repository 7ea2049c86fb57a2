#include "velmora/VelmoraApp.h"
#include "velmora/cameras/CameraProgram.h"
#include "velmora/cameras/CameraViewManager.h"
#include "velmora/resources/CameraWindowResource.h"

#include "lorvik/ChatLog.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/enrolment/DeviceId.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"
#include "platform/base/Path.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Shell.h"
#include "platform/com/Com.h"
#include "platform/gui/Dde.h"
#include "platform/gui/HtmlHelp.h"
#include "platform/net/Winsock.h"
#include "project/QJ3File.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/AboutDlg.h"
#include "velmora/AppSettings.h"
#include "velmora/AppVersionInfo.h"
#include "velmora/QJ3Doc.h"
#include "velmora/CrashHandlers.h"
#include "velmora/DataRoot.h"
#include "velmora/DocTemplates.h"
#include "nimqext/QueryController.h"
#include "velmora/DrawingDocument.h"
#include "velmora/KvorParameters.h"
#include "velmora/MainFrame.h"
#include "velmora/ProjectConnection.h"
#include "velmora/ProjectDocument.h"
#include "velmora/SeException.h"
#include "velmora/SetForegroundThread.h"
#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/commands/MachineCommands.h"
#include "velmora/dialogs/CustomProjectionDlg.h"
#include "velmora/dialogs/CoordCalculatorDlg.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/simulation/SimulationOpen.h"
#include "velmora/simulation/SimulationView.h"
#include "wendlo/3rdPartyFormat.h"
#include "zentha/EnvironmentNumber.h"
#include "zentha/MemoryMap.h"
#include "zentha/Paths.h"

#include <Poco/AsyncChannel.h>
#include <Poco/AutoPtr.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/PatternFormatter.h>
#include <Poco/SplitterChannel.h>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

Poco::Logger* g_renderCacheLogger = nullptr;
constexpr const wchar_t* kDdeService = L"Velmora";

// The site client's settings: the system's, but for the transmissions of one datagram before the
// server counts as gone, which VELMORA_SITE_TRANSMISSIONS may raise (a test of the running program
// whose server holds back its answers on purpose, on a machine too loaded for the system's few
// seconds; 8 to 1000, anything else is ignored).
qelv_vesk::VeskClientSettings SiteClientSettings()
{
  qelv_vesk::VeskClientSettings settings;
  if (const auto count = qelv_util::EnvironmentNumber("VELMORA_SITE_TRANSMISSIONS",
                                                      long(settings.engine.maxTransmissions), 1000))
    settings.engine.maxTransmissions = static_cast<unsigned>(*count);
  return settings;
}

// Runs one step of the program inside the top-level guard: an exception that reaches it
// shows a message and ends the process with exit code 1.
template <class F> auto Guarded(F&& body) -> decltype(body())
{
  try {
    return body();
  } catch (CSeException* e) {
    CString text;
    e->FormatErrorMessage(text);
    AfxMessageBox(text, 0, 0);
    WriteMiniDump(e->GetSePointers());
    std::_Exit(1);
  } catch (const std::exception& e) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, e.what(), -1, nullptr, 0);
    std::vector<wchar_t> text(static_cast<size_t>(n > 0 ? n : 1), 0);
    if (n > 0)
      ::MultiByteToWideChar(CP_ACP, 0, e.what(), -1, text.data(), n);
    AfxMessageBox(text.data(), 0, 0);
    std::_Exit(1);
  } catch (...) {
    AfxMessageBox(L"Unhandled Exception", 0, 0);
    std::_Exit(1);
  }
}

// Drive and directory of a path (the directory with its trailing separator).
CString FolderOf(const CString& path)
{
  int at = path.ReverseFind(L'/');
  const int backslash = path.ReverseFind(L'\\');
  if (backslash > at)
    at = backslash;
  return at >= 0 ? path.Left(at + 1) : CString();
}

CString SettingsKeyName()
{
  CString name;
  name.Format(velmora::ResourceString(IDS_KEY_FORMAT), static_cast<LPCWSTR>(velmora::ResourceString(IDS_SETTINGS_ROOT)),
              static_cast<LPCWSTR>(velmora::ResourceString(IDS_SETTINGS_PRODUCT)));
  return name;
}

CString GridKeyName()
{
  CString name;
  name.Format(velmora::ResourceString(IDS_GRID_SETTINGS_KEY),
              static_cast<LPCWSTR>(velmora::ResourceString(IDS_SETTINGS_ROOT)));
  return name;
}

void CreateFolder(const CString& folder)
{
  ::SHCreateDirectoryExW(nullptr, folder, nullptr); // an existing folder is no error
}

} // namespace

// ----- Global access --------------------------------------------------------------------------------

struct CMyVelmoraApp::ChatLogHolder {
  xmlbind::CSmartPtr<Lorvik::CChatLog> log;
};

Lorvik::CChatLog* CMyVelmoraApp::ChatLog() const
{
  return m_chatLog ? m_chatLog->log.get() : nullptr;
}

Lorvik::CChatLog* TheChatLog()
{
  CMyVelmoraApp* app = GetTheApp();
  return app ? app->ChatLog() : nullptr;
}

CMyVelmoraApp* GetTheApp()
{
  return dynamic_cast<CMyVelmoraApp*>(AfxGetApp());
}

const CString& CMyVelmoraApp::GetString(UINT id)
{
  return velmora::ResourceString(id);
}

const CString& AppGetString(UINT id)
{
  return CMyVelmoraApp::GetString(id);
}

LPCWSTR AppGetStringPtr(UINT id)
{
  return static_cast<LPCWSTR>(CMyVelmoraApp::GetString(id));
}

Poco::Logger* RenderCacheConfigureLogger()
{
  return g_renderCacheLogger;
}

TarvelloConnectionParams& CurrentTarvelloConnectionParams()
{
  CMainFrame* frame = GetMainFrame();
  return FindTarvelloConnectionParams(frame ? frame->GetActiveDocumentKey() : CString());
}

bool GetCurrentProjectSiteId(CString& projectKey, CString& siteId)
{
  CMainFrame* frame = GetMainFrame();
  projectKey = frame ? frame->GetActiveDocumentKey() : CString();
  siteId.Empty();
  if (projectKey.IsEmpty())
    return false;
  if (IProjectDocument* document = ActiveProjectDocument())
    siteId = document->ProjectFile().TarvelloId();
  return true;
}

bool SaveVpnLoginToProject(const TarvelloConnectionParams& request)
{
  IProjectDocument* document = ActiveProjectDocument();
  if (!document)
    return false;
  TarvelloConnectionParams& record = CurrentTarvelloConnectionParams();
  record.vpnConnectionName = request.vpnConnectionName;
  record.vpnUserName = request.vpnUserName;
  record.vpnPassword = request.vpnPassword;
  StoreConnectionInProject(record, document->ProjectFile());
  if (auto* framework = dynamic_cast<CDocument*>(document))
    framework->SetModifiedFlag(TRUE);
  return false;
}

bool RunProgram(const CString& commandLine, DWORD delayMs)
{
  ::Sleep(delayMs);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWDEFAULT;
  PROCESS_INFORMATION process{};
  CString line = commandLine;
  if (!::CreateProcessW(nullptr, line.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

C3rdPartyFormat* CMyVelmoraApp::TextFormat()
{
  if (!m_textFormat)
    m_textFormat = std::make_unique<C3rdPartyFormat>();
  return m_textFormat.get();
}

// ----- Construction ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMyVelmoraApp, CWinAppEx)
ON_COMMAND(ID_APP_ABOUT, &CMyVelmoraApp::OnAppAbout)
ON_COMMAND(ID_HELP_TOPICS, &CMyVelmoraApp::OnHelpTopics)
ON_COMMAND(ID_FILE_OPEN_DRAWING, &CMyVelmoraApp::OnFileOpenDrawing)
ON_COMMAND(ID_TOOLS_NEW_MACHINE, &CMyVelmoraApp::OnToolsNewMachine)
ON_COMMAND(ID_TOOLS_EDIT_MACHINE, &CMyVelmoraApp::OnToolsEditMachine)
ON_COMMAND(ID_TOOLS_CUSTOM_PROJECTION, &CMyVelmoraApp::OnToolsCustomProjection)
ON_COMMAND(ID_TOOLS_COORD_CALCULATOR, &CMyVelmoraApp::OnToolsCoordCalculator)
ON_COMMAND(ID_VIEW_POINT_LIST, &CMyVelmoraApp::OnViewPointList)
ON_COMMAND(ID_VIEW_ROAD_PROFILE, &CMyVelmoraApp::OnViewRoadProfile)
ON_COMMAND(ID_VIEW_PROFILE_TABLE, &CMyVelmoraApp::OnViewProfileTable)
ON_COMMAND(ID_VIEW_ALIGNMENT_TABLE, &CMyVelmoraApp::OnViewAlignmentTable)
ON_COMMAND(ID_FILE_OPEN_HANDHELD, &CMyVelmoraApp::OnFileOpenHandheld)
ON_COMMAND(ID_FILE_EXPORT_HANDHELD, &CMyVelmoraApp::OnFileExportHandheld)
ON_UPDATE_COMMAND_UI(ID_FILE_EXPORT_HANDHELD, &CMyVelmoraApp::OnUpdateFileExportHandheld)
ON_COMMAND(ID_IMPORT_MACHINE_FROM_HANDHELD, &CMyVelmoraApp::OnImportMachineFromHandheld)
ON_COMMAND_RANGE(ID_VIEW_3D_TIN, ID_VIEW_3D_TIN, &CMyVelmoraApp::OnView3DSimulation)
ON_COMMAND_RANGE(ID_VIEW_3D_ALIGNMENT, ID_VIEW_3D_ALIGNMENT, &CMyVelmoraApp::OnView3DSimulation)
ON_COMMAND_RANGE(ID_VIEW_3D_PLANE, ID_VIEW_3D_PLANE, &CMyVelmoraApp::OnView3DSimulation)
ON_UPDATE_COMMAND_UI(ID_VIEW_3D_TIN, &CMyVelmoraApp::OnUpdateView3DSimulation)
ON_UPDATE_COMMAND_UI(ID_VIEW_3D_ALIGNMENT, &CMyVelmoraApp::OnUpdateView3DSimulation)
ON_UPDATE_COMMAND_UI(ID_VIEW_3D_PLANE, &CMyVelmoraApp::OnUpdateView3DSimulation)
ON_COMMAND_RANGE(ID_CAMERA_COMMAND_FIRST, ID_CAMERA_COMMAND_LAST, &CMyVelmoraApp::OnCameraCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_CAMERA_COMMAND_FIRST, ID_CAMERA_COMMAND_LAST, &CMyVelmoraApp::OnUpdateCameraCommand)
END_MESSAGE_MAP()

CMyVelmoraApp::CMyVelmoraApp(bool installCrashHandlers) : CWinAppEx(TRUE)
{
  if (installCrashHandlers)
    InstallCrashHandlers();
  m_socketStartResult = 10091;
  // The device's client id for the site service ("Kvor_" and the device id), found once here and
  // given to the machine-side site client, the process's one site client (no site file).
  std::wstring clientId;
  GetUniqueId(clientId, true, L"Kvor_");
  CSiteMachineClient::CreateInstance(SiteClientSettings(), nullptr, clientId.c_str());
  m_settings = std::make_unique<CAppSettings>();
}

// The site client goes at exit; an application object that never ran its exit leaves none behind.
CMyVelmoraApp::~CMyVelmoraApp() { CSiteMachineClient::DestroyInstance(); }

// ----- Start-up -------------------------------------------------------------------------------------

BOOL CMyVelmoraApp::InitInstance()
{
  return Guarded([this] { return StartUp(); });
}

void CMyVelmoraApp::EnforceSingleInstance()
{
  m_instanceMutex = std::make_shared<qelv_util::MutexWrapper>(GetString(IDS_INSTANCE_MUTEX));
  m_foregroundEvent = std::make_shared<qelv_util::EventWrapper>(GetString(IDS_FOREGROUND_EVENT), false);
  if (!m_instanceMutex->AlreadyExisted())
    return;
  // A file given to the second copy is handed to the first, as the desktop's DDE would: under
  // its full path, since the first copy resolves a relative name against its own folder.
  CCommandLineInfo command;
  ParseCommandLine(command);
  if (!command.m_strFileName.IsEmpty())
    platform::dde::SendDdeExecute(
        kDdeService,
        std::wstring(L"[open(\"") + static_cast<LPCWSTR>(FullDocumentPath(command.m_strFileName)) + L"\")]");
  const CString text = GetString(IDS_ONE_INSTANCE_1) + L"\n" + GetString(IDS_ONE_INSTANCE_2);
  AfxMessageBox(text, MB_OK);
  ::SetEvent(m_foregroundEvent->Handle());
  ::ExitProcess(0);
}

BOOL CMyVelmoraApp::StartUp()
{
  if (!CWinAppEx::InitInstance())
    return FALSE;
  if (HMODULE resources = ::LoadLibraryW(L"Resources.dll"))
    ::AfxSetResourceHandle(resources);
  EnforceSingleInstance();
  CQJ3Doc::RemoveSnapshotsOfEndedRuns();
  m_chatLog = std::make_unique<ChatLogHolder>();
  m_chatLog->log = Lorvik::CChatLog::InitLog(std::wstring());
  AfxEnableControlContainer();
  WSADATA socketData{};
  m_socketStartResult = ::WSAStartup(0x202, &socketData);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  wchar_t modulePath[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(nullptr, modulePath, MAX_PATH + 1);
  const CString exeFolder = FolderOf(modulePath);
  _setHalvexExePath(exeFolder);
  m_coordSysFolder = exeFolder + GetString(IDS_COORDSYS_FOLDER);
  m_helpFile = exeFolder + GetString(IDS_HELP_FILE);

  wchar_t halvex[MAX_PATH + 1] = {};
  const DWORD halvexLength = ::GetEnvironmentVariableW(L"HALVEX", halvex, MAX_PATH + 1);
  const velmora::DataFolders folders =
      velmora::ResolveDataFolders(m_lpCmdLine ? CString(m_lpCmdLine) : CString(), exeFolder,
                                  halvexLength > 0 && halvexLength <= MAX_PATH ? CString(halvex) : CString(),
                                  GetString(IDS_DEFAULT_ROOT), GetString(IDS_DEFAULT_DATA));
  _setHalvexRootPath(folders.root);
  _setHalvexOrvanPath(folders.data);
  // Every machine file the program writes names its version in the header; readers take a file
  // without one for one of the oldest and convert values it stores in their old form, so a file
  // the program wrote itself would be converted again on every load.
  {
    CAppVersionInfo running;
    if (running.Load())
      _setHalvexApplicationVersion(running.ApplicationVersionText());
  }
  CreateFolder(folders.root);
  CreateFolder(folders.data);
  qelv_util::CMemoryMap::CleanUp();
  m_settings->lastGeoidPath = folders.data;

  SetRegistryKey(GetString(IDS_REGISTRY_KEY));
  LoadStdProfileSettings(10);

  wchar_t appData[MAX_PATH + 1] = {};
  if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) {
    m_perUserFolder = CString(appData) + L"\\" + GetString(IDS_REGISTRY_KEY);
    CreateFolder(m_perUserFolder);
    m_perUserFolder += L"\\" + GetString(IDS_APP_TITLE);
    CreateFolder(m_perUserFolder);
    m_perUserFolder += L"\\";
  }

  // The site parameters come first: their file's unit records make the unit system.
  if (!m_perUserFolder.IsEmpty())
    LoadSiteParameters(m_perUserFolder + GetString(IDS_SITE_PARAMETERS_FILE));
  m_units = CQuantityUnits::Instance();
  if (m_units)
    m_units->EnablePopUps(0);
  m_audio = CAudioReporter::Instance();
  m_project = std::make_unique<CQJ3File>();

  // The text editor of exported files: the desktop's opener, found on the program path.
  m_settings->textFileEditor = GetString(IDS_TEXT_EDITOR);
  m_settings->textFileEditorActive = true;
  m_settings->textFileDir = folders.data;
  m_settings->textFileFormat.justification = -1;
  m_settings->textFileFormat.precision = m_units ? m_units->HDistPrecision() : 3;
  m_settings->printFontSize = 12;
  m_settings->mapFontSize = 8;
  m_settings->mapBackgroundColor = 0;
  m_settings->maxGradeChange = m_units ? m_units->GradeToRadians(1.0) : 0.0;
  m_reserved = 0;
  ReadSettings();
  // New site-server records register under the name stored in the settings.
  SetTarvelloDefaultClientName(m_settings->localMachineName);

  // The site client keeps its folders (other clients' host objects among them) under the data
  // folder and puts received files into its in-box.
  CreateFolder(folders.data + L"\\Inbox");
  if (CSiteMachineClient* site = CSiteMachineClient::Instance()) {
    site->SetOrvanPath(platform::PathFromUtf8(platform::MapPath(std::wstring(folders.data))));
    site->SetInboxPath(platform::PathFromUtf8(platform::MapPath(std::wstring(folders.data + L"\\Inbox"))));
  }

  // The query host loads its report plug-ins from the program's folder; its configuration is the
  // user's. Without them the wizard offers no query: start-up goes on either way.
  nimq_ext::QueryController::Get().Init(static_cast<LPCWSTR>(exeFolder + L"nimqext_plugins"),
                                        static_cast<LPCWSTR>(m_perUserFolder + L"nimqext_config.xml"));

  RegisterDocTemplates();
  ConfigureLogging(exeFolder);
  StartAsBuilt(exeFolder);

  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
    delete frame;
    return FALSE;
  }
  m_pMainWnd = frame;
  // The site cameras' manager, empty until the site sends its camera list.
  velmora::cameras::StartCameraViews(m_settings->cameraLogin);

  if (!OpenFirstDocument())
    return FALSE;
  m_pMainWnd->ShowWindow(m_nCmdShow);
  m_pMainWnd->UpdateWindow();

  if (IsShellOpenEnabled()) {
    m_ddeServer = std::make_unique<platform::dde::DdeExecuteServer>();
    m_ddeServer->Start(kDdeService, m_pMainWnd->GetSafeHwnd());
  }

  m_foregroundThread =
      std::make_shared<SetForegroundThread>(&m_foregroundEvent, m_pMainWnd->GetSafeHwnd(), SetForegroundThread::kWaitMs);
  m_foregroundThread->Start(m_hInstance, 0, 0);
  return TRUE;
}

void CMyVelmoraApp::ReadSettings()
{
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyName(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    m_settings->Read(key);
    ::RegCloseKey(key);
  }
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, GridKeyName(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
    m_settings->gridSurface.Read(key);
    ::RegCloseKey(key);
  }
}

void CMyVelmoraApp::WriteSettings()
{
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyName(), 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
    m_settings->Write(key);
    ::RegCloseKey(key);
  }
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, GridKeyName(), 0, KEY_READ | KEY_WRITE, &key) == ERROR_SUCCESS) {
    m_settings->gridSurface.Write(key);
    ::RegCloseKey(key);
  }
}

void CMyVelmoraApp::ConfigureLogging(const CString& exeFolder)
{
  using Poco::AutoPtr;
  AutoPtr<Poco::FileChannel> file(new Poco::FileChannel);
  file->setProperty("path", platform::MapPath(static_cast<LPCWSTR>(exeFolder + L"AsBuiltClientView.log")));
  file->setProperty("rotation", "5 M");
  file->setProperty("archive", "timestamp");
  file->setProperty("compress", "false");
  AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter);
  formatter->setProperty("pattern", "%d/%m/%Y %H:%M:%S %p \"%t\" %s %U(%u)");
  AutoPtr<Poco::FormattingChannel> formatting(new Poco::FormattingChannel(formatter, file));
  AutoPtr<Poco::SplitterChannel> splitter(new Poco::SplitterChannel);
  splitter->addChannel(formatting);
  AutoPtr<Poco::AsyncChannel> async(new Poco::AsyncChannel(splitter));
  Poco::Logger::root().setChannel(async);
  Poco::Logger::root().setLevel(Poco::Message::PRIO_NOTICE);
  site_report::Configure();
  g_renderCacheLogger = &Poco::Logger::get("AsBuilClientViewOrvan.RenderCacheConfigureorvan");
  async->duplicate();
  m_logChannel = async.get();
}

BOOL CMyVelmoraApp::OpenFirstDocument()
{
  EnableShellOpen();
  RegisterShellFileTypes(TRUE);
  CCommandLineInfo command;
  ParseCommandLine(command);
  if (command.m_nShellCommand == CCommandLineInfo::FileDDE)
    return TRUE;
  command.m_nShellCommand = CCommandLineInfo::FileNew;
  if (!command.m_strFileName.IsEmpty()) {
    // A named file of no design-file type is refused, and the program starts without a document.
    if (!IsDesignFile(command.m_strFileName)) {
      AfxMessageBox(NotDesignFileMessage(command.m_strFileName), MB_ICONEXCLAMATION | MB_OK);
      return TRUE;
    }
    command.m_nShellCommand = CCommandLineInfo::FileOpen;
  } else if (m_pRecentFileList && m_pRecentFileList->GetSize() > 0 && !(*m_pRecentFileList)[0].IsEmpty() &&
             IsDesignFile((*m_pRecentFileList)[0])) {
    command.m_strFileName = (*m_pRecentFileList)[0];
    command.m_nShellCommand = CCommandLineInfo::FileOpen;
  }
  if (ProcessShellCommand(command))
    return TRUE;
  command.m_nShellCommand = CCommandLineInfo::FileNew;
  return ProcessShellCommand(command);
}

// ----- The message loop and shutdown ----------------------------------------------------------------

int CMyVelmoraApp::Run()
{
  return Guarded([this] { return CWinAppEx::Run(); });
}

int CMyVelmoraApp::ExitInstance()
{
  // The camera windows and records go before the site client and the singletons they use.
  velmora::cameras::EndCameraViews();
  StopAsBuilt();
  m_ddeServer.reset();
  // The site parameters are saved before the other singletons go, then released with the unit
  // system they made.
  SaveSiteParameters(CString(), *CKvorParameters::Instance());
  nimq_ext::QueryController::Get().Done();
  CSiteParameters::DestroyInstance();
  if (CQuantityUnits::Instance())
    CQuantityUnits::DestroyInstance();
  m_units = nullptr;
  // Disconnects and frees the virtual machines of other clients.
  CSiteMachineClient::DestroyInstance();
  CAudioReporter::DestroyInstance();
  m_audio = nullptr;
  m_project.reset();
  if (m_settings) {
    WriteSettings();
    m_settings.reset();
  }
  ::CoUninitialize();
  if (m_socketStartResult == 0)
    ::WSACleanup();
  if (m_foregroundThread) {
    m_foregroundThread->StopOrKill();
    m_foregroundThread.reset();
  }
  const int result = CWinAppEx::ExitInstance();
  if (m_logChannel) {
    // The log thread ends with the run: the root channel is closed and released.
    Poco::Logger::root().setChannel(nullptr);
    m_logChannel->close();
    m_logChannel->release();
    m_logChannel = nullptr;
  }
  // The chat log is written when the run ends, last of all.
  if (m_chatLog && m_chatLog->log)
    m_chatLog->log->CloseLog(false);
  m_chatLog.reset();
  return result;
}

// ----- Commands -------------------------------------------------------------------------------------

CView* CMyVelmoraApp::OpenView(int kind, LPARAM hint, CView* sender)
{
  // A project has at most one 3D simulation view: opening it again activates its frame.
  if (kind == simulation::kSimulationViewKind) {
    CMainFrame* main = GetMainFrame();
    CDocument* document = main ? main->ActiveChildDocument() : nullptr;
    for (POSITION pos = document ? document->GetFirstViewPosition() : nullptr; pos;)
      if (auto* view = dynamic_cast<CSimulationView*>(document->GetNextView(pos))) {
        if (CFrameWnd* frame = view->GetParentFrame())
          frame->ActivateFrame();
        return view;
      }
  }
  return OpenViewOfRow(kind, hint, sender);
}

namespace {

// The surface kind of a "View 3D simulation" command.
int SurfaceKindOf(UINT id)
{
  return id == ID_VIEW_3D_ALIGNMENT ? geosurf_Road : id == ID_VIEW_3D_PLANE ? geosurf_Plane : geosurf_TIN;
}

// The active project's current surface of the command's kind in the combined list; -1 for none.
int View3DSurfaceIndex(UINT id)
{
  CMainFrame* main = GetMainFrame();
  auto* document = main ? dynamic_cast<CQJ3Doc*>(main->ActiveChildDocument()) : nullptr;
  CQJ3File* project = document ? document->Project() : nullptr;
  return project ? simulation::CurrentSurfaceIndex(*project, SurfaceKindOf(id)) : -1;
}

} // namespace

void CMyVelmoraApp::OnView3DSimulation(UINT id)
{
  const int index = View3DSurfaceIndex(id);
  if (index < 0)
    return;
  ViewTarget target;
  target.surfaceIndex = static_cast<std::int16_t>(index);
  simulation::OpenSimulationView(target);
}

void CMyVelmoraApp::OnUpdateView3DSimulation(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(View3DSurfaceIndex(pCmdUI->m_nID) >= 0);
}

void CMyVelmoraApp::OnViewPointList()
{
  // Always enabled: without an active project nothing opens.
  OpenView(1, 0, nullptr);
}

void CMyVelmoraApp::OnViewRoadProfile()
{
  // The road profile window onto the active project (row 5 of the templates).
  OpenView(5, 0, nullptr);
}

void CMyVelmoraApp::OnViewProfileTable()
{
  // The vertical-elements window onto the active project (row 13 of the templates); the
  // document disables the command without a current alignment.
  OpenView(13, 0, nullptr);
}

void CMyVelmoraApp::OnViewAlignmentTable()
{
  // The alignment table window onto the active project (row 12 of the templates); the document
  // offers the command only while the project has a current alignment.
  OpenView(12, 0, nullptr);
}

void CMyVelmoraApp::OnAppAbout()
{
  if (!m_settings)
    return;
  CAboutDlg about(m_settings->versionInfo, m_pMainWnd);
  about.DoModal();
}

void CMyVelmoraApp::OnFileOpenDrawing()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, 0x800006, GetString(IDS_DRAWING_FILE_FILTER));
  if (dialog.DoModal() == IDOK)
    velmora::OpenDrawingAsNewProject(dialog.GetPathName(), m_units ? m_units->HDistanceToMetres(1.0) : 1.0);
}

// The machine setup commands: a save dialog for the new machine file, an open dialog for the one
// to edit (prompt before overwriting, no read-only box, sizable), then the wizard on it.
void CMyVelmoraApp::OnToolsNewMachine()
{
  CFileDialog dialog(FALSE, GetString(IDS_MACHINE_EXTENSION), nullptr, 0x800006, GetString(IDS_MACHINE_FILE_FILTER));
  if (dialog.DoModal() == IDOK)
    velmora::commands::SetUpNewMachine(dialog.GetPathName(), dialog.GetFileTitle());
}

// The coordinate calculator, given the project's transformation when the active window shows a
// project; it changes nothing of the project.
void CMyVelmoraApp::OnToolsCoordCalculator()
{
  CMainFrame* frame = GetMainFrame();
  auto* project = frame ? dynamic_cast<CQJ3Doc*>(frame->ActiveChildDocument()) : nullptr;
  CCoordCalculatorDlg dialog(project ? &project->ProjectFile().Transformation() : nullptr, m_pMainWnd);
  dialog.DoModal();
}

void CMyVelmoraApp::OnToolsEditMachine()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, 0x800006, GetString(IDS_MACHINE_FILE_FILTER));
  if (dialog.DoModal() == IDOK)
    velmora::commands::EditMachineSetup(dialog.GetPathName());
}

// A user projection (and datum) defined here goes into the coordinate-system catalogue.
void CMyVelmoraApp::OnToolsCustomProjection()
{
  CCustomProjectionDlg dialog;
  dialog.DoModal();
}

void CMyVelmoraApp::OnHelpTopics()
{
  // The help file opens in the desktop's viewer; a missing file is reported.
  if (!::HtmlHelpW(nullptr, m_helpFile, HH_DISPLAY_TOC, 0))
    AfxMessageBox(GetString(IDS_HELP_NOT_FOUND), MB_ICONEXCLAMATION);
}

static_assert(ID_CAMERA_COMMAND_FIRST == velmora::cameras::CameraViewManager::kFirstCameraCommand &&
                  ID_CAMERA_COMMAND_LAST - ID_CAMERA_COMMAND_FIRST + 1 ==
                      velmora::cameras::CameraViewManager::kCameraCommands,
              "the camera menu's commands are the ones routed here");

void CMyVelmoraApp::OnCameraCommand(UINT command)
{
  velmora::cameras::ShowCameraCommand(command, m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
}

// The site cameras' commands go while the site client is connected to its server.
void CMyVelmoraApp::OnUpdateCameraCommand(CCmdUI* pCmdUI)
{
  const CSiteMachineClient* site = CSiteMachineClient::Instance();
  pCmdUI->Enable(site && site->IsConnectedToServer());
}
