// CMyVelmoraApp: the program's application object. Its construction installs the crash
// handlers and creates the settings; InitInstance brings the process up in order (resource
// library, single instance, folders, settings, logging, main frame, first document, the
// bring-forward thread); ExitInstance undoes it; Run is the guarded message loop.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/KernelWrappers.h"

#include <memory>

class C3rdPartyFormat;
class CAppSettings;
class CAudioReporter;
class CQJ3File;
class CQuantityUnits;
class SetForegroundThread;
struct TarvelloConnectionParams;
namespace platform::dde {
class DdeExecuteServer;
} // namespace platform::dde
namespace Lorvik {
class CChatLog;
} // namespace Lorvik
namespace asbuilt_client_view {
class ClientView;
class ClientViewIoServices;
class TarvelloClient;
} // namespace asbuilt_client_view
namespace Poco {
class Channel;
class Logger;
} // namespace Poco

class CMyVelmoraApp : public CWinAppEx {
public:
  // `installCrashHandlers` false leaves the process's fault handling as it is (the program's own
  // tests, whose runner keeps its handlers).
  explicit CMyVelmoraApp(bool installCrashHandlers = true);
  ~CMyVelmoraApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;

  // The cached text of a string id (the resource-string manager).
  static const CString& GetString(UINT id);

  // The as-built stack; empty when it did not start.
  std::shared_ptr<asbuilt_client_view::ClientView> GetClientView() const { return m_clientView; }
  std::shared_ptr<asbuilt_client_view::TarvelloClient> GetSiteServerClient() const { return m_asBuiltClient; }

  CAppSettings* Settings() const { return m_settings.get(); }
  CQuantityUnits* Units() const { return m_units; }
  // The current custom text format: the one the text-file wizards' first page chose last.
  C3rdPartyFormat* TextFormat();
  // The audio-reporter singleton, from start-up until the end of ExitInstance; else null.
  CAudioReporter* Audio() const { return m_audio; }
  // The in-memory project kept for the whole run; the views use it as the clipboard of points,
  // linework and labels. Null before start-up and after the end of the run.
  CQJ3File* ClipboardProject() const { return m_project.get(); }
  const CString& CoordSysFolder() const { return m_coordSysFolder; }
  const CString& HelpFile() const { return m_helpFile; }
  const CString& PerUserFolder() const { return m_perUserFolder; }
  int SocketStartResult() const { return m_socketStartResult; }
  // Opens a further view of a kind (a row of the template table) onto the active document and
  // updates the document's views with the hint; null when that cannot be done.
  CView* OpenView(int kind, LPARAM hint, CView* sender);
  // The chat log of the run: open from start-up until the end of ExitInstance; else null.
  Lorvik::CChatLog* ChatLog() const;

protected:
  afx_msg void OnAppAbout();
  afx_msg void OnHelpTopics();
  afx_msg void OnFileOpenDrawing();
  afx_msg void OnToolsNewMachine();
  afx_msg void OnToolsEditMachine();
  afx_msg void OnToolsCustomProjection();
  afx_msg void OnToolsCoordCalculator();
  // Points > "Point list": a further point list window onto the active project.
  afx_msg void OnViewPointList();
  afx_msg void OnViewRoadProfile();
  afx_msg void OnViewProfileTable();
  afx_msg void OnViewAlignmentTable();
  // File > "Open Frellon file...": a project picked on the handheld, copied and opened.
  afx_msg void OnFileOpenHandheld();
  // File > "Export to Frellon controller...": the active project's file copied to the handheld.
  afx_msg void OnFileExportHandheld();
  afx_msg void OnUpdateFileExportHandheld(CCmdUI* pCmdUI);
  // A machine file picked on the handheld, saved on the PC under a name the user gives, its
  // machine renamed after the file (command 32955, which no menu of the program carries).
  afx_msg void OnImportMachineFromHandheld();
  // TIN, Alignment and Plane > "View 3D simulation": the project's 3D view on its current surface
  // of that kind (enabled while there is one).
  afx_msg void OnView3DSimulation(UINT id);
  afx_msg void OnUpdateView3DSimulation(CCmdUI* pCmdUI);
  // A camera of the "Site cameras" menu: its window opens.
  afx_msg void OnCameraCommand(UINT command);
  afx_msg void OnUpdateCameraCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  BOOL StartUp();
  // The single-instance check; a second copy does not return.
  void EnforceSingleInstance();
  void ConfigureLogging(const CString& exeFolder);
  // The as-built modules' loggers and registries, then the stack (I/O services, site-server
  // client, client view, surface cache); a failure of the stack is swallowed (AsBuiltStack.cpp).
  void StartAsBuilt(const CString& exeFolder);
  // Stops and releases the stack in its order; errors are swallowed.
  void StopAsBuilt();
  BOOL OpenFirstDocument();
  void ReadSettings();
  void WriteSettings();

  CQuantityUnits* m_units = nullptr;
  CAudioReporter* m_audio = nullptr;
  std::unique_ptr<CQJ3File> m_project;
  int m_reserved = 0;
  std::unique_ptr<CAppSettings> m_settings;
  std::unique_ptr<C3rdPartyFormat> m_textFormat;
  CString m_coordSysFolder;
  CString m_helpFile;
  CString m_perUserFolder;
  int m_socketStartResult = 10091;
  std::shared_ptr<qelv_util::MutexWrapper> m_instanceMutex;
  std::shared_ptr<qelv_util::EventWrapper> m_foregroundEvent;
  std::shared_ptr<SetForegroundThread> m_foregroundThread;
  Poco::Channel* m_logChannel = nullptr; // the asynchronous root channel (a counted reference)
  // Takes the documents a second copy hands over (DDE execute commands to the main window).
  std::unique_ptr<platform::dde::DdeExecuteServer> m_ddeServer;
  std::shared_ptr<asbuilt_client_view::ClientViewIoServices> m_asBuiltServices;
  std::shared_ptr<asbuilt_client_view::TarvelloClient> m_asBuiltClient;
  std::shared_ptr<asbuilt_client_view::ClientView> m_clientView;
  struct ChatLogHolder;
  std::unique_ptr<ChatLogHolder> m_chatLog;
};

// The application object.
CMyVelmoraApp* GetTheApp();
// The application's chat log, or null (no application object, or outside its run).
Lorvik::CChatLog* TheChatLog();
// The cached text of a string id, and the same as a plain pointer valid while the text lives.
const CString& AppGetString(UINT id);
LPCWSTR AppGetStringPtr(UINT id);
// The site-server record of the current project (the main frame's active-document key).
TarvelloConnectionParams& CurrentTarvelloConnectionParams();
// The current project's key; false when there is none. The site id is the active project
// document's site id (empty when the active document is not a project document).
bool GetCurrentProjectSiteId(CString& projectKey, CString& siteId);
// Hands the VPN login of the credentials question (entry, user, password) to the current
// project's connection record when the active document is a project document; the project's
// file then takes the record's settings, the entry and the user name but never the password,
// and the document is marked modified. False in every case.
bool SaveVpnLoginToProject(const TarvelloConnectionParams& request);
// Starts a command line as a new process after 500 ms (a parameter); true when it started.
bool RunProgram(const CString& commandLine, DWORD delayMs = 500);
// The named logger kept for the render-mode configuration of the as-built views.
Poco::Logger* RenderCacheConfigureLogger();
