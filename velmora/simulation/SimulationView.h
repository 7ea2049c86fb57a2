// The 3D simulation view: one design surface of the open project (a TIN, a plane or a road) as
// textured ground under a sky, with machine models on it, seen through one of three cameras.
// The machines come from one of three sources, the view's modes: a local machine of a kind the
// user picks ("Local Machine"), moved to a picked point and driven by keys through its
// simulator; the same machine replaying a machine position log; or, in site mode, every site
// client that is a machine, moved by the positions the site service reports.
//
// The view renders on the user-interface thread from a window timer: the engine draws into its
// own back buffer (a device without a window of its own and the software renderer), and each
// frame is copied into the client area through a DIB section and the window DC. The view never
// erases its background and its OnDraw paints nothing.
//
// The view shows no message box: when the device, the scene, the terrain, the first machine or
// a site focus fails, it posts WM_CLOSE to its frame.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/simulation/FrameCopy.h"
#include "velmora/simulation/ViewTarget.h"

#include <irrlicht/dimension2d.h>

#include <map>
#include <memory>

class CGeoSurface;
class CMachine;
class CQJ3File;
class CVirtualMachine;
class VeskClientManagerBase;
struct VeskClientRecord;

namespace irr {
class IrrlichtDevice;
}
namespace qelv_3d_render {
class SimulationScene;
}

class UiTaskQueue;

class CSimulationView : public CView {
  DECLARE_DYNCREATE(CSimulationView)
public:
  // The window timer's id and period (milliseconds); the period is a seam for the tests.
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kDefaultTimerPeriod = 66;
  static UINT& TimerPeriod();

  CSimulationView();
  ~CSimulationView() override;

  // Applies a target: a new surface rebuilds the device and the scene; a client id enters site
  // mode and watches that client; a point moves the local machine there.
  void SetViewTarget(const ViewTarget& target);

  // --- Machines of the three modes ---
  bool LoadLocalMachine(const CString& type);
  bool InstallLocalMachine(CVirtualMachine* machine);
  void StartPlayback(const CString& path);
  void StopPlayback();
  bool EnterSiteMode();
  void LeaveSiteMode();
  void RefreshSiteMachines();

  // One timer tick: the local machine steps, the scene animates and draws, and the frame is
  // copied into the window.
  void RenderFrame();

  // The context menu for a client point (the pick there decides its items); the caller tracks
  // and destroys it.
  bool BuildContextMenu(CMenu& menu, CPoint clientPoint);

  // Whether the machine factory makes machines of the kind (a kind it does not register has its
  // command disabled); asked of the factory once per kind and view.
  bool MachineKindAvailable(const CString& type);

  // --- What the tests and the frame read ---
  irr::IrrlichtDevice* Device() const { return m_device; }
  qelv_3d_render::SimulationScene* Scene() const { return m_scene; }
  CVirtualMachine* LocalMachine() const { return m_machine; }
  bool SiteMode() const { return m_siteMode; }
  CGeoSurface* Surface() const { return m_surface; }
  const ViewTarget& Target() const { return m_target; }
  const FrameCopy& Copy() const { return m_copy; }
  UINT_PTR TimerId() const { return m_timerId; }

  // The nine machine kinds of the machine commands, in command order.
  static const CString& MachineKind(int index);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  void OnDraw(CDC* pDC) override;

  // Makes the device and sets the scene up on it; false, with nothing of them kept, when a step
  // fails.
  bool CreateDeviceAndScene();
  bool SetUpScene();
  void DestroyDeviceAndScene();
  // The local machine goes (its playback ended). With KeepModel::Yes the scene keeps its model
  // for a machine that takes its place at once (or for the scene's own end).
  enum class KeepModel { No, Yes };
  void DropLocalMachine(KeepModel keep);
  bool LoadTerrain(CQJ3File* project, int surfaceIndex);
  CQJ3File* ProjectFile() const;
  VeskClientManagerBase* SiteManager() const;
  CMachine* WrappedMachine() const;
  bool InPlayback() const;
  void CloseFrame();
  // The engine's buffer follows the client area (even sides) and the camera its aspect.
  void ResizeBackBuffer();
  bool SkyShown() const;
  // A position or configuration message of a client: its model follows its machine.
  void UpdateSiteMachine(LPARAM clientId, bool configuration);
  // "Move machine here" and "Focus camera here" from the context menu.
  void MoveMachineToPick();
  void FocusCameraOnPick();
  // The machine the site client keeps for a client record (wrapped by its virtual machine);
  // null for a record that is not a machine or has none.
  CMachine* SiteClientMachine(const VeskClientRecord& record) const;

  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnDestroy();
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnServerConnected(WPARAM, LPARAM);
  afx_msg LRESULT OnServerDisconnected(WPARAM, LPARAM);
  afx_msg LRESULT OnClientListUpdated(WPARAM, LPARAM);
  afx_msg LRESULT OnMachinePositionUpdated(WPARAM, LPARAM clientId);
  afx_msg LRESULT OnMachineConfigurationUpdated(WPARAM, LPARAM clientId);
  // A task another thread handed to this view's thread (UiTaskQueue).
  afx_msg LRESULT OnUiTask(WPARAM, LPARAM task);
  // The program's seams of a machine this view makes: a dump truck hands its questions to this
  // view's thread, where the platform's message box asks them with its close time-out.
  void BindMachineSeams(CMachine* machine);

  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateZoom(CCmdUI* pCmdUI);
  afx_msg void OnCamera(UINT id);
  afx_msg void OnUpdateCamera(CCmdUI* pCmdUI);
  afx_msg void OnViewSky();
  afx_msg void OnUpdateViewSky(CCmdUI* pCmdUI);
  afx_msg void OnViewWireframe();
  afx_msg void OnUpdateViewWireframe(CCmdUI* pCmdUI);
  afx_msg void OnViewContours();
  afx_msg void OnUpdateViewContours(CCmdUI* pCmdUI);
  afx_msg void OnViewTextured();
  afx_msg void OnUpdateViewTextured(CCmdUI* pCmdUI);
  afx_msg void OnTheme(UINT id);
  afx_msg void OnUpdateTheme(CCmdUI* pCmdUI);
  afx_msg void OnMachineKind(UINT id);
  afx_msg void OnUpdateMachineKind(CCmdUI* pCmdUI);
  afx_msg void OnPlayback();
  afx_msg void OnUpdatePlayback(CCmdUI* pCmdUI);
  afx_msg void OnStopPlayback();
  afx_msg void OnUpdateStopPlayback(CCmdUI* pCmdUI);
  afx_msg void OnMonitorSite();
  afx_msg void OnUpdateMonitorSite(CCmdUI* pCmdUI);
  afx_msg void OnStopMonitoring();
  afx_msg void OnUpdateStopMonitoring(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  irr::IrrlichtDevice* m_device = nullptr;            // one reference held
  qelv_3d_render::SimulationScene* m_scene = nullptr; // owned
  bool m_menuOpen = false;
  bool m_siteMode = false;
  CGeoSurface* m_surface = nullptr;     // owned copy of the displayed surface
  CVirtualMachine* m_machine = nullptr; // owned local machine; null in site mode
  UINT_PTR m_timerId = 0;
  CPoint m_downPoint{0, 0};
  CPoint m_lastMousePoint{0, 0};
  ViewTarget m_target;
  // The stream the windowless engine device writes its text frames to (the null device).
  std::FILE* m_deviceSink = nullptr;
  // The size the device was made with: the largest back buffer it presents.
  irr::core::dimension2du m_deviceSize;
  FrameCopy m_copy;
  std::map<CString, bool> m_kindAvailable;
  // The tasks other threads hand to this view's thread; made with the first machine that needs it,
  // closed with the window.
  std::shared_ptr<UiTaskQueue> m_uiTasks;
};
