// The program's one camera manager: it mirrors the site server's camera list into camera
// records, keeps one camera window per camera open at most, closes a window when its camera
// goes, and fills the "Site cameras" menu. Window thread only.
//
// The window itself (the live video and the camera's panels) is made by the factory the program
// sets; the manager drives it through CameraView. Failures to open one are told to the sink the
// program sets, which shows the message.
#pragma once

#include "platform/base/WinTypes.h"
#include "velmora/cameras/CameraManager.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace velmora::cameras {

// A camera window as the manager drives it.
class CameraView {
public:
  virtual ~CameraView() = default;
  // The caption follows the camera's name.
  virtual void SetCaption(const CString& name) = 0;
  // The video is stopped and started again for a new address or port.
  virtual void StopStream() = 0;
  virtual void StartStream() = 0;
  // Shown once it is made: centred on the primary screen, then shown.
  virtual void Show() = 0;
  virtual void BringToTop() = 0;
  // The window goes; the object is deleted right after.
  virtual void DestroyWindow() = 0;
};

// One camera of the site server's list, as the site client reports it.
struct SiteCamera {
  std::uint32_t key = 0;
  std::uint32_t clientId = 0;
  CString name;
  std::uint32_t address = 0; // host byte order
  int port = 0;
};

class CameraViewManager : public CameraManager {
public:
  // Made on the first call, gone at process exit (Clear comes first: the program's exit).
  static CameraViewManager& Instance();

  CameraViewManager() = default;
  ~CameraViewManager() override;

  // Closes every window, then destroys every record.
  void Clear() override;

  // While disabled (from creation until the site's first camera list) a refresh does nothing.
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

  // Takes the site client's camera list, copied under its lists lock, and synchronises with it
  // (the program's binding to the site client).
  void RefreshCameras();
  // Synchronises with a copy of the list: new cameras are added, known ones updated (an open
  // window's caption follows a new name; a new address or port restarts its video); then the
  // windows of cameras the list no longer has are closed and their records removed.
  void RefreshCameras(const std::vector<SiteCamera>& list);

  enum class OpenFailure {
    Unreachable, // the camera does not answer its connection check: "Failed to connect to camera"
    NoWindow,    // the window could not be made
  };
  using ViewFactory = std::function<std::unique_ptr<CameraView>(std::uint32_t key, HWND parent)>;
  using FailureSink = std::function<void(OpenFailure, const CameraConnection&)>;
  void SetViewFactory(ViewFactory factory) { m_factory = std::move(factory); }
  void SetFailureSink(FailureSink sink) { m_failure = std::move(sink); }

  // Brings the key's window up: the open one to the top, or a new one once the camera answers
  // (its check runs on this thread). False, and nothing open, for an unknown key, a camera that
  // does not answer or a window that cannot be made.
  bool ShowCameraView(std::uint32_t key, HWND parent);
  // Destroys and forgets the key's window; none, nothing done.
  void CloseCameraView(std::uint32_t key);
  CameraView* FindView(std::uint32_t key) const;
  std::size_t ViewCount() const { return m_views.size(); }

  // The keys of the cameras in menu order: by name without regard to case, from Z to A.
  std::vector<std::uint32_t> MenuOrder() const;
  // Refills the camera menu: every item removed, then one item per camera in menu order with
  // command kFirstCameraCommand + i and the camera's name, or, without cameras, the one item
  // kFirstCameraCommand with `noneText`. The menu keys follow the items.
  void BuildCameraMenu(HMENU menu, const CString& noneText);
  const std::vector<std::uint32_t>& MenuKeys() const { return m_menuKeys; }
  // The menu keys made again in menu order (what BuildCameraMenu lists).
  // At most kCameraCommands: a camera past them has no command of its own.
  const std::vector<std::uint32_t>& UpdateMenuKeys()
  {
    m_menuKeys = MenuOrder();
    if (m_menuKeys.size() > kCameraCommands)
      m_menuKeys.resize(kCameraCommands);
    return m_menuKeys;
  }
  // The key of the camera command, or kNoCamera for a command past the list.
  std::uint32_t MenuKey(UINT command) const;
  // Opens the window of the camera command's camera (nothing for one past the list).
  bool ShowCameraFromMenu(UINT command, HWND parent);

  static constexpr UINT kFirstCameraCommand = 727;
  // The commands 727 to 826 the program routes to the cameras.
  static constexpr std::size_t kCameraCommands = 100;
  static constexpr std::uint32_t kNoCamera = 0xFFFFFFFFu;

private:
  bool m_enabled = false;
  std::map<std::uint32_t, std::unique_ptr<CameraView>> m_views;
  std::vector<std::uint32_t> m_menuKeys;
  ViewFactory m_factory;
  FailureSink m_failure;
};

} // namespace velmora::cameras
