#include "platform/ras/ScriptedRas.h"

#include <algorithm>

namespace platform::ras {

void ScriptedRasBackEnd::AddEntry(const RasBackEndEntry& entry)
{
  std::lock_guard guard(m_lock);
  m_entries.push_back(entry);
}

void ScriptedRasBackEnd::SetDialScript(const std::wstring& entry, std::vector<Step> steps)
{
  std::lock_guard guard(m_lock);
  std::erase_if(m_scripts, [&](const auto& s) { return s.first == entry; });
  m_scripts.emplace_back(entry, std::move(steps));
}

void ScriptedRasBackEnd::SetDialError(const std::wstring& entry, DWORD error)
{
  std::lock_guard guard(m_lock);
  std::erase_if(m_dialErrors, [&](const auto& s) { return s.first == entry; });
  if (error)
    m_dialErrors.emplace_back(entry, error);
}

void ScriptedRasBackEnd::AddActiveConnection(const std::wstring& entry)
{
  std::lock_guard guard(m_lock);
  Live live;
  live.entry = entry;
  live.steps = {{RASCS_Connected, 0}};
  m_live.emplace_back(m_nextId++, std::move(live));
}

void ScriptedRasBackEnd::Drop(const std::wstring& entry, DWORD error)
{
  std::lock_guard guard(m_lock);
  for (auto& [id, live] : m_live)
    if (live.entry == entry) {
      live.steps = {{RASCS_Disconnected, error}};
      live.next = 0;
    }
}

void ScriptedRasBackEnd::SetHangUpError(DWORD error)
{
  std::lock_guard guard(m_lock);
  m_hangUpError = error;
}

std::vector<ScriptedRasBackEnd::DialRecord> ScriptedRasBackEnd::Dials() const
{
  std::lock_guard guard(m_lock);
  return m_dials;
}

std::vector<std::wstring> ScriptedRasBackEnd::HangUps() const
{
  std::lock_guard guard(m_lock);
  return m_hangUps;
}

bool ScriptedRasBackEnd::IsUp(const std::wstring& entry) const
{
  std::lock_guard guard(m_lock);
  return std::any_of(m_live.begin(), m_live.end(), [&](const auto& l) { return l.second.entry == entry; });
}

std::vector<RasBackEndEntry> ScriptedRasBackEnd::Entries()
{
  std::lock_guard guard(m_lock);
  return m_entries;
}

DWORD ScriptedRasBackEnd::Dial(const std::wstring& entry, const std::wstring& userName, const std::wstring& password,
                               std::uint64_t& id)
{
  std::lock_guard guard(m_lock);
  m_dials.push_back({entry, userName, password});
  for (const auto& [name, error] : m_dialErrors)
    if (name == entry)
      return error;
  if (std::none_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.name == entry; }))
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  Live live;
  live.entry = entry;
  live.dialled = true;
  live.steps = {{RASCS_Connected, 0}};
  for (const auto& [name, steps] : m_scripts)
    if (name == entry && !steps.empty())
      live.steps = steps;
  id = m_nextId++;
  m_live.emplace_back(id, std::move(live));
  return 0;
}

std::vector<std::pair<std::wstring, std::uint64_t>> ScriptedRasBackEnd::ActiveConnections()
{
  std::lock_guard guard(m_lock);
  std::vector<std::pair<std::wstring, std::uint64_t>> active;
  for (const auto& [liveId, live] : m_live)
    if (!live.steps.empty() && live.steps[std::min(live.next, live.steps.size() - 1)].state == RASCS_Connected)
      active.emplace_back(live.entry, liveId);
  return active;
}

bool ScriptedRasBackEnd::Status(std::uint64_t id, RasBackEndStatus& status)
{
  std::lock_guard guard(m_lock);
  for (auto& [liveId, live] : m_live) {
    if (liveId != id)
      continue;
    const Step& step = live.steps[std::min(live.next, live.steps.size() - 1)];
    if (live.next < live.steps.size())
      ++live.next;
    status.state = step.state;
    status.error = step.error;
    return true;
  }
  return false;
}

DWORD ScriptedRasBackEnd::HangUp(std::uint64_t id)
{
  std::lock_guard guard(m_lock);
  if (m_hangUpError)
    return m_hangUpError;
  for (auto it = m_live.begin(); it != m_live.end(); ++it)
    if (it->first == id) {
      m_hangUps.push_back(it->second.entry);
      m_live.erase(it);
      return 0;
    }
  return ERROR_INVALID_HANDLE_RAS;
}

} // namespace platform::ras
