// The remote view: a modeless window that shows a machine's control-box screen through the VNC
// viewer control, connected directly or through the site client's TCP proxy. It sizes itself to
// the remote screen and sits in the middle of the primary screen; Escape and Enter do nothing;
// its end disconnects and takes it out of the main frame's open remote views.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/vnc/VncViewer.h"

#include <cstdint>
#include <functional>

class CVeskVncViewerDlg : public CDialog {
public:
  // Called with the client id when the view goes (the main frame drops its entry).
  using Removed = std::function<void(uint32_t)>;

  explicit CVeskVncViewerDlg(const platform::vnc::VncViewerSettings& settings = {});

  // Creates the view under the application's main window, titles and shows it and connects; on
  // a failure the message box says why and the view goes (a connection failure posts its close).
  // False with no window (the view could not be made, or went while its failure was shown): the
  // object is the caller's to delete; with a window, the view deletes itself when it goes.
  bool Open(const CString& title, uint32_t clientId, const CString& host, int port, const CString& password);
  void SetRemoved(Removed removed) { m_removed = std::move(removed); }
  uint32_t ClientId() const { return m_clientId; }
  CSmartCodeVNCViewer& Viewer() { return m_viewer; }

  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnScreenSizeKnown(WPARAM id, LPARAM);
  // The viewer's link ended by itself: the title says so over the last picture.
  LRESULT OnLinkLost(WPARAM id, LPARAM);
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
  DECLARE_MESSAGE_MAP()

private:
  void FitToRemoteScreen();

  CSmartCodeVNCViewer m_viewer;
  uint32_t m_clientId = 0;
  CString m_title;
  // Set while Open makes the window or shows its failure, whose destruction then leaves the
  // object alive.
  bool m_opening = false;
  Removed m_removed;
};
