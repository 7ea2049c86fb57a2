/*
 * Keeps the button combinations in a map by id and hands out a usable one along with the parent
 * window. A combination takes its control ids from the templates present when it is added, and a
 * template added later does not change it, so the templates come first. EnableButton then alters
 * the enabled state inside the stored copies. Combinations and GetButtonList both judge that state
 * through AllEnabled.
 */
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>

namespace {

// An empty list passes too, so a combination stored without buttons counts as usable.
bool AllEnabled(const std::vector<SensorButtonID>& buttons)
{
  return std::all_of(buttons.begin(), buttons.end(), [](const SensorButtonID& b) { return b.enabled; });
}

} // namespace

CSensorButtonList::CSensorButtonList(CWnd* parent, unsigned controlId) : m_parent(parent)
{
  m_idTemplates[1] = {controlId};
}

CSensorButtonList::CSensorButtonList(CWnd* parent, std::vector<unsigned>& controlIds) : m_parent(parent)
{
  // The list sits under key 1 and m_maxTemplateSize stays 1, so it also serves larger
  // combinations: three ids given here supply three buttons, because the lookup of key 3 fails and
  // falls back to key 1.
  m_idTemplates[1] = controlIds;
}

CSensorButtonList::~CSensorButtonList() = default;

void CSensorButtonList::AddIDTemplate(const std::vector<unsigned>& controlIds)
{
  if (controlIds.empty())
    return;
  const int size = static_cast<int>(controlIds.size());
  m_idTemplates[size] = controlIds;
  m_maxTemplateSize = std::max(m_maxTemplateSize, size);
}

void CSensorButtonList::AddButtonCombination(unsigned id, std::vector<SensorButtonID>& buttons)
{
  auto found = m_idTemplates.find(static_cast<int>(buttons.size()));
  // With templates for one and two buttons, a combination of three finds no key 3, takes the
  // two-id template and loses its third button.
  if (found == m_idTemplates.end())
    found = m_idTemplates.find(m_maxTemplateSize);
  // The largest template is the one key 1 holds until a longer one arrives, and key 1 always
  // exists; still, a list without a template gives its buttons no control and keeps them all.
  static const std::vector<unsigned> none;
  const std::vector<unsigned>& ids = found != m_idTemplates.end() ? found->second : none;
  if (found != m_idTemplates.end() && ids.size() < buttons.size())
    buttons.resize(ids.size());
  for (std::size_t i = 0; i < buttons.size(); ++i)
    buttons[i].controlId = i < ids.size() ? ids[i] : 0;
  m_combinations[id] = buttons;
  // Zero stands for "no default yet", so the first combination added with a nonzero id becomes the
  // default.
  if (m_defaultCombination == 0)
    m_defaultCombination = id;
}

void CSensorButtonList::RemoveButtonCombination(unsigned id)
{
  m_combinations.erase(id);
}

bool CSensorButtonList::SetDefaultCombination(unsigned id)
{
  if (!m_combinations.contains(id))
    return false;
  m_defaultCombination = id;
  return true;
}

bool CSensorButtonList::IsCombinationValid(unsigned id) const
{
  return m_combinations.contains(id);
}

bool CSensorButtonList::IsCombination2D(unsigned id, bool& flag) const
{
  flag = false;
  auto found = m_combinations.find(id);
  if (found == m_combinations.end() || found->second.empty())
    return false;
  return std::none_of(found->second.begin(), found->second.end(),
                      [](const SensorButtonID& b) { return b.is3D; });
}

bool CSensorButtonList::Any2DCombinations() const
{
  return std::any_of(m_combinations.begin(), m_combinations.end(),
                     [](const auto& entry) { return !entry.second.empty() && !entry.second.front().is3D; });
}

void CSensorButtonList::EnableButton(SensorButtonID button)
{
  for (auto& [id, buttons] : m_combinations)
    for (SensorButtonID& held : buttons)
      if (held.identifier == button.identifier && held.mountPoint == button.mountPoint)
        held.enabled = button.enabled;
}

void CSensorButtonList::Combinations(std::vector<unsigned>& ids) const
{
  ids.clear();
  for (const auto& [id, buttons] : m_combinations)
    if (AllEnabled(buttons))
      ids.push_back(id);
}

CWnd* CSensorButtonList::GetButtonList(unsigned& id, std::vector<SensorButtonID>& buttons) const
{
  buttons.clear();
  auto found = m_combinations.find(id);
  if (found != m_combinations.end() && AllEnabled(found->second)) {
    buttons = found->second;
    return m_parent;
  }
  // The caller's id changes only when the default is handed out; on a null return it keeps its
  // value and the buttons stay empty.
  auto fallback = m_combinations.find(m_defaultCombination);
  if (fallback == m_combinations.end() || !AllEnabled(fallback->second))
    return nullptr;
  id = m_defaultCombination;
  buttons = fallback->second;
  return m_parent;
}
