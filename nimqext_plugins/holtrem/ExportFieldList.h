// gen_exp::ExportFieldList: the fields a generic export offers, in list order: the 24 fixed fields
// (date, time, time delta, catalogue names, angles, positions), then one field per host filter
// flag of the candidate bits that the query's filter does not exclude. A saved query and the
// settings page refer to fields by their position in this list.
#pragma once

#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gen_exp {

enum class FieldKind : int {
  Fixed = 0, // number: the fixed field (FixedField)
  Flag = 1,  // number: the index into nimq_ext::g_flags
};

// The fixed fields; the number is also the offset of the field's name in the string table.
enum FixedField : int {
  kFieldDate = 0,
  kFieldTime,
  kFieldTimeDelta,
  kFieldMachineName,
  kFieldMachineType,
  kFieldOperatorName,
  kFieldActivityName,
  kFieldMaterialName,
  kFieldDelayName,
  kFieldHeading,
  kFieldRoll,
  kFieldPitch,
  kFieldYaw,
  kFieldRawSensorX,
  kFieldRawSensorY,
  kFieldRawSensorZ,
  kFieldPrimaryPoiX,
  kFieldPrimaryPoiY,
  kFieldPrimaryPoiZ,
  kFieldAngle1,
  kFieldAngle2,
  kFieldAngle3,
  kFieldAngle4,
  kFieldAngle5,
  kFixedFieldCount
};

struct ExportField {
  FieldKind kind = FieldKind::Fixed;
  int number = 0;
};

// The candidate bits of the flag fields, per flag word (status, positioning).
inline constexpr std::uint32_t kStatusFlagCandidates = 0xFC00;
inline constexpr std::uint32_t kPositioningFlagCandidates = 0x88000;

class ExportFieldList {
public:
  // `excluded` is the query's excluded filter-flag pair, read at each Rebuild. The list is empty
  // until the first Rebuild.
  ExportFieldList(std::uint32_t statusCandidates, std::uint32_t positioningCandidates,
                  const std::uint32_t (&excluded)[2]);

  // The fixed fields named from the plug-in's string table, then the flag fields of the host's
  // flag table, in its order, whose bit is a candidate of its word and not excluded in it.
  void Rebuild();
  std::size_t Count() const { return m_fields.size(); }
  // The field or name at `index`; the first entry for an index outside the list (a default
  // field and an empty name while the list is empty).
  const ExportField& GetField(int index) const;
  const CString& GetName(int index) const;

private:
  std::vector<ExportField> m_fields;
  std::vector<CString> m_names;
  std::uint32_t m_candidates[2];
  const std::uint32_t (&m_excluded)[2];
};

} // namespace gen_exp
