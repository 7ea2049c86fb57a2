// The VNC viewer control: a child window that shows a remote screen over the RFB protocol (in
// place of the ActiveX VNC viewer of the Windows program), built on libvncclient. Its contract is
// the one the remote view relies on: connect by host, port and password; disconnect; tell the
// parent when the remote screen's size is known (the registered message VncScreenSizeMessage,
// wParam the control id); the remote screen's width and height. A link that ends by itself (the
// server gone, or a message the library refuses) is told to the parent too
// (VncLinkLostMessage), once; the control keeps the last picture and is no longer connected.
//
// Connect runs the connection and the handshake (with the password) on the caller's thread,
// bounded by the connect and read time-outs, and fails with the library's description of what
// went wrong. Then a reader thread of the control takes the server's messages: each pass waits
// for the socket at most the poll period (bytes the library has already read are handled first,
// without waiting), every read is bounded by the read time-out, a frame buffer larger than the
// size limit is refused, and nothing escapes the thread. The pixels go
// into the control's own copy under a lock; the window paints from that copy.
#pragma once

#include "platform/mfc/Afx.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _rfbClient;

namespace platform::vnc {

struct VncViewerSettings {
  unsigned connectTimeoutSeconds = 10;
  unsigned readTimeoutSeconds = 30;
  // The reader's wait for the socket in one pass; a disconnect wakes it at once.
  unsigned pollMicroseconds = 500000;
  // The largest remote screen taken (each side).
  int maxSide = 8192;
};

// The registered message the control posts to its parent when the remote screen's size is known
// or changes: wParam the control's id, lParam its window handle.
UINT VncScreenSizeMessage();
// The registered message the control posts to its parent when its link ended without a
// disconnect: wParam the control's id, lParam its window handle.
UINT VncLinkLostMessage();

} // namespace platform::vnc

class CSmartCodeVNCViewer : public CWnd {
public:
  explicit CSmartCodeVNCViewer(const platform::vnc::VncViewerSettings& settings = {});
  ~CSmartCodeVNCViewer() override;

  BOOL Create(LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Connects to the server and runs the handshake; false with the failure's description.
  bool Connect(const CString& host, int port, const CString& password, CString& error);
  // Ends the connection and the reader (nothing without one).
  void Disconnect();
  // Connected and the link still up (a lost link stays held, for its last picture, until the
  // disconnect).
  bool IsConnected() const { return m_client != nullptr && !m_lost.load(); }
  // The remote screen in pixels (0 before a connection).
  int GetWidth() const;
  int GetHeight() const;
  // The colour of a remote pixel as the control holds it (COLORREF); 0 outside the screen.
  COLORREF RemotePixel(int x, int y) const;

protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnUpdated(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  friend struct VncCallbacks;
  void ReaderLoop();
  // From the library (reader thread or the connecting thread).
  bool TakeFrameBuffer(_rfbClient* client);
  void TakeUpdate(int x, int y, int w, int h);
  void NotifySize();

  platform::vnc::VncViewerSettings m_settings;
  _rfbClient* m_client = nullptr;
  std::string m_password;
  std::thread m_reader;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_lost{false};
  std::atomic<bool> m_updatePosted{false};
  HWND m_notify = nullptr;
  UINT m_id = 0;
  // The library's frame buffer (written by the library on the connecting and reader threads only).
  std::vector<std::uint8_t> m_frame;
  mutable std::mutex m_lock; // the copy below
  std::vector<std::uint32_t> m_pixels;
  int m_width = 0, m_height = 0;
};
