// A dial-up/VPN back end driven by a script, for tests: a phone book, connections that are up
// already, and for each entry the states its dial goes through (one step per status query; the
// last step stays). It records every dial (with the credentials it was given) and hang-up.
#pragma once

#include "platform/ras/Ras.h"

#include <mutex>

namespace platform::ras {

class ScriptedRasBackEnd final : public RasBackEnd {
public:
  struct Step {
    RASCONNSTATE state;
    DWORD error;
  };
  struct DialRecord {
    std::wstring entry, userName, password;
  };

  void AddEntry(const RasBackEndEntry& entry);
  // The steps of the next dials of `entry` (default: Connected at once).
  void SetDialScript(const std::wstring& entry, std::vector<Step> steps);
  // Dials of `entry` fail at once with `error` (0: they start again).
  void SetDialError(const std::wstring& entry, DWORD error);
  // A connection of `entry` that is up before anyone dials.
  void AddActiveConnection(const std::wstring& entry);
  // The connection of `entry` reports `error` (state Disconnected) from its next status query.
  void Drop(const std::wstring& entry, DWORD error);
  // Hang-ups fail with `error` (0: they succeed).
  void SetHangUpError(DWORD error);

  std::vector<DialRecord> Dials() const;
  std::vector<std::wstring> HangUps() const;
  bool IsUp(const std::wstring& entry) const;

  std::vector<RasBackEndEntry> Entries() override;
  DWORD Dial(const std::wstring& entry, const std::wstring& userName, const std::wstring& password,
             std::uint64_t& id) override;
  std::vector<std::pair<std::wstring, std::uint64_t>> ActiveConnections() override;
  bool Status(std::uint64_t id, RasBackEndStatus& status) override;
  DWORD HangUp(std::uint64_t id) override;

private:
  struct Live {
    std::wstring entry;
    std::vector<Step> steps;
    std::size_t next = 0;
    bool dialled = false;
  };

  mutable std::mutex m_lock;
  std::vector<RasBackEndEntry> m_entries;
  std::vector<std::pair<std::wstring, std::vector<Step>>> m_scripts;
  std::vector<std::pair<std::wstring, DWORD>> m_dialErrors;
  std::vector<std::pair<std::uint64_t, Live>> m_live;
  std::vector<DialRecord> m_dials;
  std::vector<std::wstring> m_hangUps;
  DWORD m_hangUpError = 0;
  std::uint64_t m_nextId = 1;
};

} // namespace platform::ras
