// The camera window: a camera's live video through the media control (control 659 of the
// window's template), steered with the mouse on the video, with the close button beside it.
// Modeless; the camera view manager opens and closes it through CCameraViewWindow.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/mfc/Afx.h"
#include "velmora/cameras/CameraCaptures.h"
#include "velmora/cameras/CameraPresetList.h"
#include "velmora/cameras/CameraSteering.h"
#include "velmora/cameras/CameraViewLayout.h"
#include "velmora/cameras/CameraViewManager.h"
#include "velmora/dialogs/ComboSelDlgCtrl.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora::cameras {

// What the media control's wrapper tells its parent (WM_NOTIFY, the control id as its first
// parameter) for each mouse message on the video: the control itself never receives them.
struct VideoMouseNotify {
  NMHDR hdr;
  UINT keys = 0;
  int x = 0;
  int y = 0;
  int wheelDelta = 0; // the wheel's signed distance for kVideoWheel, 0 otherwise
};
constexpr int kVideoButtonDown = -1000;
constexpr int kVideoButtonUp = -1001;
constexpr int kVideoMouseMove = -1002;
constexpr int kVideoWheel = -1003;

// The media control as the camera window drives it: its dispatch interface and the mouse
// messages on it turned into notifications once it is initialised.
class CCameraMediaControl {
public:
  CCameraMediaControl() = default;
  ~CCameraMediaControl();
  CCameraMediaControl(const CCameraMediaControl&) = delete;
  CCameraMediaControl& operator=(const CCameraMediaControl&) = delete;

  // Binds the wrapper to the template's control; false when the window is no media control.
  bool Attach(HWND control);
  void Detach();
  HWND Window() const { return m_window; }
  IDispatch* Dispatch() const { return m_dispatch; }

  // Sets property 3 to the empty string the first time; from then on the mouse is taken.
  HRESULT Initialize(HRESULT* code);
  // A mouse message for the control (the wheel's while the mouse is over it), once initialised,
  // is sent on to the parent as a VideoMouseNotify and reported handled.
  bool PreTranslateMessage(const MSG& msg);

  // Property put and method calls; the automation error's code lands in `code`.
  HRESULT Put(DISPID id, const VARIANT& value, HRESULT* code);
  HRESULT Call(DISPID id, HRESULT* code);
  // A method with arguments, given in their order (the call clears them).
  HRESULT Call(DISPID id, std::vector<VARIANT> arguments, HRESULT* code);

private:
  HWND m_window = nullptr;
  IDispatch* m_dispatch = nullptr;
  bool m_initialised = false;
};

// The PTZ panel, always shown beside the video: pan and tilt one step, zoom in and out one
// step. Each button's command goes to the camera in the camera's mode (it waits for the camera's
// answer on the window thread). Enter and Escape close nothing.
class CCameraViewPtzDlg : public CDialog {
public:
  CCameraViewPtzDlg();
  void AttachView(CameraConnection* camera) { m_camera = camera; }

protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  CameraConnection* m_camera = nullptr;
};

// The preset dialog: a preset's name (blanks at both ends trimmed) and whether it is the home
// preset; OK only with a name the camera takes. Modal.
class CCameraViewPresetsAddModDlg : public CDialog {
public:
  CCameraViewPresetsAddModDlg(bool add, CWnd* parent);
  CString m_name;
  bool m_home = false;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  bool m_add;
};

// The Presets page: the camera's presets (the home preset marked), Add, Modify, Delete and Go
// Home. The list is made again when the page is set up and each time it drops down; choosing an
// entry sends the camera to its preset. Every step waits for the camera.
class CCameraViewPresetsDlg : public CDialog {
public:
  CCameraViewPresetsDlg();
  void AttachView(CameraConnection* camera) { m_camera = camera; }
  CameraPresetList* List() { return m_list.get(); }
  // Asks for a preset's name and home flag (true on OK); the program's asker is the preset
  // dialog, a test gives its own.
  using NameAsker = std::function<bool(bool add, CString& name, bool& home, CWnd* parent)>;
  static void SetNameAsker(NameAsker asker);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  void ShowList();
  bool Ask(bool add, CString& name, bool& home);
  CameraConnection* m_camera = nullptr;
  std::unique_ptr<CameraPresetList> m_list;
  // Expires with the page: a command that waited for the user sees whether the page is still there.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The Control Panel page: the camera's automatic focus, automatic iris and backlight
// compensation, each an On / Off pair shown as the camera reports it (neither checked when it
// does not answer) and sent to the camera as soon as one is clicked.
class CCameraViewCtrlPnlDlg : public CDialog {
public:
  CCameraViewCtrlPnlDlg();
  void AttachView(CameraConnection* camera) { m_camera = camera; }

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  void Show(int on, int off, bool known, bool value);
  CameraConnection* m_camera = nullptr;
};

// The Stream page: a recording of the video into a capture file and a snapshot of its last frame
// into another, both named after the camera in the page's capture folders; the folders are
// changed in the stream settings dialog and each opens in the file manager from its link.
class CCameraViewStreamDlg : public CDialog {
public:
  CCameraViewStreamDlg();
  void AttachView(CameraConnection* camera, CCameraMediaControl* media,
                  std::function<void(const CString&)> tell);
  // The recording bit's changes: Start and Stop follow it.
  void OnStatusChange(LONG status, LONG previous);
  CaptureFolders& Folders() { return m_folders; }
  static constexpr wchar_t kRecordingExtension[] = L".mjpg";
  static constexpr wchar_t kSnapshotExtension[] = L".jpg";

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override {}
  void OnCancel() override {}

private:
  // The capture file's path, or empty when none can be named (the user is told).
  CString CaptureFile(const CString& folder, const CString& defaultFolder, const wchar_t* extension);
  void Checked(HRESULT hr, HRESULT code);
  void ShowFolder(int link, const CString& folder);

  CameraConnection* m_camera = nullptr;
  CCameraMediaControl* m_media = nullptr;
  std::function<void(const CString&)> m_tell;
  CaptureFolders m_folders;
};

// The stream settings dialog: the two capture folders shown, each changed through the folder
// chooser or put back to its default, and stored on OK. Modal.
class CCameraViewStreamSettingsDlg : public CDialog {
public:
  CCameraViewStreamSettingsDlg(CaptureFolders& folders, std::function<void(const CString&)> tell,
                               CWnd* parent);
  CString m_recordingFolder;
  CString m_snapshotFolder;

  // Where "Change" asks for a folder (the folder chooser unless a test gives its own): true and
  // `folder` set when one was chosen.
  using FolderAsker = std::function<bool(const CString& title, const CString& initial, CString& folder)>;
  static void SetFolderAsker(FolderAsker asker);

protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

private:
  void Change(int edit, CString& folder, UINT title);
  void Show(int edit, CString& folder, const CString& text);

  CaptureFolders& m_folders;
  std::function<void(const CString&)> m_tell;
};

class CCameraViewDlg : public CDialog {
public:
  CCameraViewDlg(std::uint32_t key, CameraViewManager& manager, CWnd* parent);
  ~CCameraViewDlg() override;

  // Makes the window from its template, owned by `parent`; false when the media control
  // cannot be made (the window is gone again then).
  bool CreateView(HWND parent);

  void StartStream();
  void StopStream();

  std::uint32_t Key() const { return m_key; }
  float Aspect() const { return m_aspect; }
  CCameraMediaControl& Media() { return m_media; }
  CameraSteering& Steering() { return m_steering; }
  CCameraViewPtzDlg& Ptz() { return m_ptz; }
  CCameraViewStreamDlg& Stream() { return m_stream; }
  CCameraViewCtrlPnlDlg& ControlPanel() { return m_controlPanel; }
  CCameraViewPresetsDlg& Presets() { return m_presets; }
  CComboSelDlgCtrl& Pages() { return m_pages; }

  // Where the window's messages go (the program's message box unless a test gives its own).
  using MessageSink = std::function<void(const CString& text)>;
  static void SetMessageSink(MessageSink sink);

  // The media control's events, as its sink passes them on.
  void OnStatusChange(LONG status, LONG previous);
  void OnVideoError(LONG code, const CString& text);

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  class EventSink;
  void Layout();
  LayoutColumn Column() const;
  static void Tell(const CString& text);
  // Shows the automation error of a failed call; true when the call went through.
  bool Checked(HRESULT hr, HRESULT code);

  std::uint32_t m_key;
  CameraViewManager& m_manager;
  CameraConnection* m_camera;
  CCameraMediaControl m_media;
  CCameraViewPtzDlg m_ptz;
  CCameraViewPresetsDlg m_presets;
  CCameraViewCtrlPnlDlg m_controlPanel;
  CCameraViewStreamDlg m_stream;
  // After the pages it holds: it goes first and still finds them when it lets their windows go.
  CComboSelDlgCtrl m_pages;
  CameraSteering m_steering;
  float m_aspect = 4.0f / 3.0f;
  EventSink* m_sink = nullptr;
  DWORD m_cookie = 0;
  bool m_closing = false;
};

// The manager's handle on one camera window.
class CCameraViewWindow final : public CameraView {
public:
  explicit CCameraViewWindow(std::unique_ptr<CCameraViewDlg> dialog) : m_dialog(std::move(dialog)) {}
  ~CCameraViewWindow() override;
  void SetCaption(const CString& name) override;
  void StopStream() override { m_dialog->StopStream(); }
  void StartStream() override { m_dialog->StartStream(); }
  void Show() override;
  void BringToTop() override;
  void DestroyWindow() override;
  CCameraViewDlg& Dialog() { return *m_dialog; }

private:
  std::unique_ptr<CCameraViewDlg> m_dialog;
};

// The program's factory for the manager: a camera window, or null when it cannot be made.
CameraViewManager::ViewFactory CameraWindowFactory(CameraViewManager& manager);

// The media addresses the window gives the control: the PTZ program and the camera's
// Motion-JPEG stream at the camera's address text and port, as stored.
CString PtzControlAddress(const CString& addressText, int port);
CString MediaAddress(const CString& addressText, int port);

} // namespace velmora::cameras
