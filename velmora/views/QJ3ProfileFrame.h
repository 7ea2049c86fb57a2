// CQJ3ProfileFrame: the popup window of one profile line drawn in a project plan view. It holds
// one CQJ3ProfileView with a tool bar (zoom, pan and select, the vertical scale, printing, the
// stepping and playback along a road) and a status bar (message, station, X, Y, and the
// elevation with the vertical exaggeration). The plan view that drew the line owns the window:
// the profile view sends it its position and zoom messages, and the window closes with it.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/ToolBar.h"

class CDocument;
class CGeoPolyLine;
class CQJ3ProfileView;

class CQJ3ProfileFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CQJ3ProfileFrame)
public:
  CQJ3ProfileFrame() = default;
  ~CQJ3ProfileFrame() override;

  // The normal size of the window, centred on the screen each time it is shown.
  static constexpr int kWidth = 600, kHeight = 400;
  // How much narrower than its default the message pane starts.
  static constexpr int kMessagePaneNarrowing = 275;

  // Makes the profile window of the line `line` (the plan view's point array: its first and last
  // point are the line) owned by `owner` on the document; the document's views then hear of the
  // new line (hint 0x20). Null when the window could not be made.
  static CQJ3ProfileFrame* OpenFor(CWnd* owner, CDocument* document, CGeoPolyLine* line);

  // The window the profile view's messages go to: the owner, else the parent.
  CWnd* MessageTarget() const;
  // The plan view that drew the line (null when none was given).
  HWND OwnerView() const { return m_ownerView; }
  CQJ3ProfileView* ProfileView() const;

  // The station pane's border: shown while the view is snapped to a road.
  void SetStationPaneVisible(bool visible);

  void ActivateFrame(int nCmdShow = -1) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CToolBar& ToolBar() { return m_toolBar; }
  CStatusBar& StatusBar() { return m_statusBar; }

  CGeoPolyLine* m_profileLine = nullptr;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnExit();
  DECLARE_MESSAGE_MAP()

private:
  CToolBar m_toolBar;
  CStatusBar m_statusBar;
  HWND m_ownerView = nullptr;
};
