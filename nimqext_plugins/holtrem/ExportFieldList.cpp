/*
 * Keeps a list of export fields and a parallel list of their names, so one index reads both.
 * Rebuild fills the pair, fixed fields first and open filter flags after, and the two getters look
 * entries up. A changed exclusion shows only after the next Rebuild, which also invalidates
 * references the getters returned from the lists.
 */
#include "nimqext_plugins/holtrem/ExportFieldList.h"

#include "nimqext/Flags.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/holtrem/resources/HoltremResources.h"

namespace gen_exp {

ExportFieldList::ExportFieldList(std::uint32_t statusCandidates, std::uint32_t positioningCandidates,
                                 const std::uint32_t (&excluded)[2])
    : m_candidates{statusCandidates, positioningCandidates}, m_excluded(excluded)
{
}

void ExportFieldList::Rebuild()
{
  m_fields.clear();
  m_names.clear();
  for (int n = 0; n < kFixedFieldCount; ++n) {
    m_fields.push_back({FieldKind::Fixed, n});
    m_names.push_back(LoadPluginString(IDS_FIELD_FIRST + static_cast<UINT>(n)));
  }
  // Excluded bits drop out per word: candidates 0xFC00 with 0x0400 excluded leave 0xF800.
  const std::uint32_t open[2] = {m_candidates[0] & ~m_excluded[0], m_candidates[1] & ~m_excluded[1]};
  for (std::size_t i = 0; i < nimq_ext::g_flagCount; ++i) {
    const nimq_ext::FilterFlag& flag = nimq_ext::g_flags[i];
    // The word test runs first because flag.word then indexes the two-element array.
    if ((flag.word == nimq_ext::kFlagWordStatus || flag.word == nimq_ext::kFlagWordPositioning) &&
        (flag.bit & open[flag.word]) != 0) {
      m_fields.push_back({FieldKind::Flag, static_cast<int>(i)});
      m_names.push_back(nimq_ext::GetFlagName(flag.word, flag.bit));
    }
  }
}

const ExportField& ExportFieldList::GetField(int index) const
{
  // Static, so the returned reference outlives the call.
  static const ExportField kNone;
  if (m_fields.empty())
    return kNone;
  if (index < 0 || static_cast<std::size_t>(index) >= m_fields.size())
    return m_fields.front();
  return m_fields[static_cast<std::size_t>(index)];
}

const CString& ExportFieldList::GetName(int index) const
{
  static const CString kNone;
  if (m_names.empty())
    return kNone;
  if (index < 0 || static_cast<std::size_t>(index) >= m_names.size())
    return m_names.front();
  return m_names[static_cast<std::size_t>(index)];
}

} // namespace gen_exp
