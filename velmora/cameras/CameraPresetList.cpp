/*
 * Mirrors a camera's presets as display texts, with the selection and the home preset held as
 * indexes into the same list, -1 for none. Refresh rebuilds all three from the camera; the other
 * operations send their command and adjust the list themselves, refresh it, or do both. Whenever
 * an entry is erased, both indexes have to be brought back in line.
 */
#include "velmora/cameras/CameraPresetList.h"

namespace velmora::cameras {

CameraPresetList::CameraPresetList(CameraConnection* camera, const CString& homeSuffix)
    : m_camera(camera), m_suffix(homeSuffix)
{
}

CString CameraPresetList::NameAt(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()))
    return {};
  const CString& text = m_entries[static_cast<std::size_t>(index)];
  // With the suffix " (Home)", "Gate (Home)" has 11 characters, so n is 4 and the name is "Gate".
  // A text shorter than the suffix makes n negative and is returned whole.
  const int n = text.GetLength() - m_suffix.GetLength();
  if (!m_suffix.IsEmpty() && n >= 0 && text.Mid(n) == m_suffix)
    return text.Left(n);
  return text;
}

void CameraPresetList::Refresh()
{
  // Taken as a name before the list is cleared, because the same preset may come back at another
  // index.
  const CString remembered = NameAt(m_selection);
  m_entries.clear();
  m_selection = -1;
  // Rebuilt by every refresh: a camera that does not answer leaves no home behind.
  m_home = -1;
  std::vector<CString> names;
  int home = -1;
  if (!m_camera || !m_camera->GetPresets(names, home))
    return;
  m_home = home;
  for (std::size_t i = 0; i < names.size(); ++i)
    m_entries.push_back(Shown(names[i], static_cast<int>(i) == m_home));
  if (remembered.IsEmpty())
    return;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].CompareNoCase(remembered) == 0) {
      m_selection = static_cast<int>(i);
      break;
    }
}

bool CameraPresetList::Choose(int index)
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()))
    return false;
  // The selection moves even when the camera does not take the command.
  m_selection = index;
  return m_camera && m_camera->GotoPreset(NameAt(index));
}

CameraPresetList::Buttons CameraPresetList::ButtonStates() const
{
  if (m_entries.empty())
    return {};
  return {m_selection >= 0, m_selection >= 0, m_home != -1};
}

void CameraPresetList::Add(const CString& typed, bool home, const std::function<bool()>& overwrite)
{
  if (!m_camera)
    return;
  // The typed name is compared with what the camera holds now, not with an older listing.
  Refresh();
  CString name = typed;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const int index = static_cast<int>(i);
    if (NameAt(index).CompareNoCase(name) != 0)
      continue;
    if (!overwrite())
      return;
    // The listed spelling replaces the typed one, so the command names the preset already there:
    // "gate" typed over "Gate" is sent as "Gate".
    name = NameAt(index);
    if (!m_camera->SetPreset(name, home))
      return;
    if (home)
      m_home = index;
    else if (m_home == index)
      m_home = -1;
    m_entries[i] = Shown(name, home);
    m_selection = index;
    return;
  }
  if (!m_camera->SetPreset(name, home))
    return;
  m_entries.push_back(Shown(name, home));
  m_selection = static_cast<int>(m_entries.size()) - 1;
  if (home)
    m_home = m_selection;
}

void CameraPresetList::Modify(const CString& name, bool home)
{
  if (!m_camera || m_entries.empty() || m_selection < 0)
    return;
  const int index = m_selection;
  const CString old = NameAt(index);
  const bool wasHome = index == m_home;
  const bool renamed = name != old;
  if (!renamed && home == wasHome)
    return;
  // A rename stores the new name first and removes the old one only after that succeeded, so a
  // refused command leaves the old preset in place. The index steps below follow the erase: with
  // home at 3 and entry 1 erased, home becomes 2.
  if (m_camera->SetPreset(name, home)) {
    if (renamed) {
      m_camera->RemovePreset(old);
      m_entries.erase(m_entries.begin() + index);
      if (wasHome)
        m_home = -1;
      else if (m_home > index)
        --m_home;
      m_entries.push_back(Shown(name, home));
      if (home)
        m_home = static_cast<int>(m_entries.size()) - 1;
      m_selection = static_cast<int>(m_entries.size()) - 1;
    } else {
      m_entries[static_cast<std::size_t>(index)] = Shown(name, home);
      m_home = home ? index : -1;
      m_selection = index;
    }
  }
  // Runs after a failure too. After a success it finds the selection again by the name m_selection
  // was just set to.
  Refresh();
}

void CameraPresetList::Delete(const std::function<bool(const CString& name)>& confirm)
{
  if (!m_camera || m_entries.empty() || m_selection < 0)
    return;
  const CString name = NameAt(m_selection);
  // Sent before the question, so the camera has moved even when the user declines.
  m_camera->GotoPreset(name);
  if (!confirm(name))
    return;
  m_camera->RemovePreset(name);
  // Compared while m_selection still holds the erased entry's index; it is reset last.
  if (m_selection == m_home)
    m_home = -1;
  else if (m_home > m_selection)
    --m_home;
  m_entries.erase(m_entries.begin() + m_selection);
  m_selection = -1;
}

void CameraPresetList::GoHome()
{
  if (!m_camera)
    return;
  m_camera->GotoHome();
  Refresh();
  // Refresh may have selected the earlier name again; without this it would stay selected when no
  // home entry is found.
  m_selection = -1;
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].Find(L" (H", 1) > 0) {
      m_selection = static_cast<int>(i);
      break;
    }
}

} // namespace velmora::cameras
