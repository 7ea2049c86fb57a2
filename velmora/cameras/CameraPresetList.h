// The preset list of a camera window's Presets page: the camera's presets as the page lists
// them (the home preset with its suffix), the selection, and what the page's buttons do with
// the camera. The page's window shows what this holds; the questions it asks the user come in
// as callbacks. Window thread only: every step waits for the camera (mode 0).
#pragma once

#include "velmora/cameras/CameraConnection.h"

#include <functional>
#include <vector>

namespace velmora::cameras {

class CameraPresetList {
public:
  // `camera` may be null: the list stays empty and nothing is sent.
  CameraPresetList(CameraConnection* camera, const CString& homeSuffix);

  const std::vector<CString>& Entries() const { return m_entries; }
  int Selection() const { return m_selection; }
  int HomeIndex() const { return m_home; }
  // An entry's preset name: its text without the home suffix.
  CString NameAt(int index) const;

  // Lists the camera's presets again, keeping the selected name selected (without regard to
  // case) when it is still there; a camera that does not answer leaves the list empty.
  void Refresh();
  // The user chose an entry: the camera goes to its preset.
  bool Choose(int index);

  struct Buttons {
    bool modify = false;
    bool remove = false;
    bool home = false;
    bool operator==(const Buttons&) const = default;
  };
  Buttons ButtonStates() const;

  // A preset named by the user (checked already): a name already listed (without regard to
  // case) is overwritten in its listed case once `overwrite` agrees; otherwise it is added.
  void Add(const CString& name, bool home, const std::function<bool()>& overwrite);
  // The selected preset renamed or made (or no longer) the home preset.
  void Modify(const CString& name, bool home);
  // The selected preset: the camera goes to it, then it is removed once `confirm` agrees.
  void Delete(const std::function<bool(const CString& name)>& confirm);
  // The camera goes home; the home entry is selected in the list made again.
  void GoHome();

private:
  CString Shown(const CString& name, bool home) const { return home ? name + m_suffix : name; }

  CameraConnection* m_camera;
  CString m_suffix;
  std::vector<CString> m_entries;
  int m_selection = -1;
  int m_home = -1;
};

} // namespace velmora::cameras
