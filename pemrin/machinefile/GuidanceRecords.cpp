// Machine-file records of the guidance displays and sounds: light bars, audible guidance, the
// grade indicator, the steering button and colours.
#include "pemrin/machinefile/RecordFields.h"

#include <optional>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// The light bar's children up to its 2D extents and deadbands, which older files lack.
constexpr auto kLightBarFields3D = [](auto& r, auto&& f) {
  // The visitor f gets each child's name, the member that holds it and a Read mark. Because r is
  // deduced, the one list serves const records on create and modify and writable ones on extract.
  f(L"Name", r.Name, Read::Required);
  f(L"ImplementName", r.ImplementName, Read::Required);
  f(L"ID", r.ID, Read::Required);
  f(L"LateralOffset", r.LateralOffset, Read::Required);
  f(L"Extents", r.Extents, Read::Required);
  f(L"Deadband", r.Deadband, Read::Required);
  f(L"ColorPattern", r.ColorPattern, Read::Required);
  f(L"Inverted", r.Inverted, Read::Required);
  f(L"Centred", r.Centred, Read::Required);
  f(L"IsAutoLeft", r.IsAutoLeft, Read::Optional);
  f(L"IsAutoRight", r.IsAutoRight, Read::Optional);
  f(L"Is2DLeft", r.Is2DLeft, Read::Optional);
  f(L"Is2DRight", r.Is2DRight, Read::Optional);
};

// Create and modify walk this full list, while ExtractRecord uses the shorter one and reads the
// last four children by hand, so a child added here alone would be written but not read back. f is
// handed on as a plain name, not forwarded, since the four calls below still use it.
constexpr auto kLightBarFields = [](auto& r, auto&& f) {
  kLightBarFields3D(r, f);
  f(L"Extents2DSlope", r.Extents2DSlope, Read::Optional);
  f(L"Deadband2DSlope", r.Deadband2DSlope, Read::Optional);
  f(L"Extents2DElevation", r.Extents2DElevation, Read::Optional);
  f(L"Deadband2DElevation", r.Deadband2DElevation, Read::Optional);
};

// Create, extract and modify of this record all run through this one list, so a child added here
// reaches all three at once. The quoted name has to stay as it is in existing files, whereas the
// member may be renamed.
constexpr auto kAudibleGuidanceFields = [](auto& r, auto&& f) {
  f(L"Enabled", r.Enabled, Read::Required);
  f(L"AboveGradeTone", r.AboveGradeTone, Read::Required);
  f(L"OnGradeTone", r.OnGradeTone, Read::Required);
  f(L"BelowGradeTone", r.BelowGradeTone, Read::Required);
  f(L"AboveGradeToneOn", r.AboveGradeToneOn, Read::Required);
  f(L"AboveGradeToneOff", r.AboveGradeToneOff, Read::Required);
  f(L"OnGradeToneOn", r.OnGradeToneOn, Read::Required);
  f(L"OnGradeToneOff", r.OnGradeToneOff, Read::Required);
  f(L"BelowGradeToneOn", r.BelowGradeToneOn, Read::Required);
  f(L"BelowGradeToneOff", r.BelowGradeToneOff, Read::Required);
  f(L"AboveGradeFrom", r.AboveGradeFrom, Read::Required);
  f(L"AboveGradeTo", r.AboveGradeTo, Read::Required);
  f(L"OnGradeFrom", r.OnGradeFrom, Read::Required);
  f(L"OnGradeTo", r.OnGradeTo, Read::Required);
  f(L"BelowGradeFrom", r.BelowGradeFrom, Read::Required);
  f(L"BelowGradeTo", r.BelowGradeTo, Read::Required);
  f(L"MasterVolume", r.MasterVolume, Read::Required);
};

// The grade indicator's children that its modify rewrites first, in that order.
constexpr auto kGradeIndicatorPlainFields = [](auto& r, auto&& f) {
  // These seven and the four in kGradeIndicatorLaterFields together make up the eleven of
  // kGradeIndicatorFields. A child added to the full list only would be created and extracted but
  // left unchanged by ModifyRecord.
  f(L"LeftLateralOffset", r.LeftLateralOffset, Read::Required);
  f(L"RightLateralOffset", r.RightLateralOffset, Read::Required);
  f(L"Extents", r.Extents, Read::Required);
  f(L"Deadband", r.Deadband, Read::Required);
  f(L"SetPointIncrement", r.SetPointIncrement, Read::Required);
  f(L"SetPointArrowsLeftEnabled", r.SetPointArrowsLeftEnabled, Read::Required);
  f(L"SetPointArrowsRightEnabled", r.SetPointArrowsRightEnabled, Read::Required);
};

// The children that later versions added, in the order the modify repairs them.
constexpr auto kGradeIndicatorLaterFields = [](auto& r, auto&& f) {
  // The order decides what is still written once a repair is needed: if InvertColors has to be
  // replaced, SetPointArrowsSteeringEnabled has already been rewritten, while
  // SetPointSteeringIncrement and ArrowStyle keep their stored values.
  f(L"SetPointArrowsSteeringEnabled", r.SetPointArrowsSteeringEnabled, Read::Optional);
  f(L"InvertColors", r.InvertColors, Read::Optional);
  f(L"SetPointSteeringIncrement", r.SetPointSteeringIncrement, Read::Optional);
  f(L"ArrowStyle", r.ArrowStyle, Read::Optional);
};

// Creation order.
constexpr auto kGradeIndicatorFields = [](auto& r, auto&& f) {
  f(L"LeftLateralOffset", r.LeftLateralOffset, Read::Required);
  f(L"RightLateralOffset", r.RightLateralOffset, Read::Required);
  f(L"Extents", r.Extents, Read::Required);
  f(L"Deadband", r.Deadband, Read::Required);
  f(L"SetPointIncrement", r.SetPointIncrement, Read::Required);
  // Sixth here but third in the repair order. A record whose increment was replaced carries it at
  // its end instead, so the position of a child within the record can differ from this list.
  f(L"SetPointSteeringIncrement", r.SetPointSteeringIncrement, Read::Optional);
  f(L"SetPointArrowsLeftEnabled", r.SetPointArrowsLeftEnabled, Read::Required);
  f(L"SetPointArrowsRightEnabled", r.SetPointArrowsRightEnabled, Read::Required);
  f(L"SetPointArrowsSteeringEnabled", r.SetPointArrowsSteeringEnabled, Read::Optional);
  f(L"InvertColors", r.InvertColors, Read::Optional);
  f(L"ArrowStyle", r.ArrowStyle, Read::Optional);
};

constexpr auto kSteeringButtonFields = [](auto& r, auto&& f) {
  f(L"SetPointOffset", r.SetPointOffset, Read::Required);
  f(L"Extents", r.Extents, Read::Required);
  f(L"Zone1", r.Zone1, Read::Required);
  f(L"Zone2", r.Zone2, Read::Required);
  f(L"Flags", r.Flags, Read::Required);
};

constexpr auto kColorFields = [](auto& r, auto&& f) {
  f(L"Red", r.Red, Read::Required);
  f(L"Green", r.Green, Read::Required);
  f(L"Blue", r.Blue, Read::Required);
  f(L"Transparent", r.Transparent, Read::Optional);
};

} // namespace

// ---- XMLLightBar ----

bool CXMLMachineFile::CreateRecord(const XMLLightBar& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, L"LightBar", L"CreateRecord (LightBar)", n) &&
         AppendFields(n, r, kLightBarFields);
}

// r is input as well as output: its ID goes in as the search key, so the caller sets it before the
// call, and the field list then covers ID again along with the rest.
bool CXMLMachineFile::ExtractRecord(XMLLightBar& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindKeyedRecord(parent, L"LightBar", L"LightBar", L"ID", r.ID, L"Extract Record", index, n))
    return false;
  // The 3D children have to be read first, because the fallbacks below copy Extents and Deadband
  // out of r; run earlier, they would copy what the caller left there.
  bool result = ExtractFields(n, r, kLightBarFields3D);
  // A file written before the 2D values existed reads them equal to the 3D ones.
  if (!ExtractXMLDoubleElement(n, L"Extents2DSlope", r.Extents2DSlope))
    r.Extents2DSlope = r.Extents;
  if (!ExtractXMLDoubleElement(n, L"Deadband2DSlope", r.Deadband2DSlope))
    r.Deadband2DSlope = r.Deadband;
  // Each of the four falls back on its own. With Extents at 0.10 and only Extents2DSlope stored,
  // at 0.05, the slope extents come out as 0.05 and the elevation extents as 0.10.
  if (!ExtractXMLDoubleElement(n, L"Extents2DElevation", r.Extents2DElevation))
    r.Extents2DElevation = r.Extents;
  if (!ExtractXMLDoubleElement(n, L"Deadband2DElevation", r.Deadband2DElevation))
    r.Deadband2DElevation = r.Deadband;
  // Only the 3D pass decides the result; a missing 2D child is filled in and does not make the
  // read fail.
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLLightBar& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // If the search fails, a new light bar is made only when the file is open and the caller asked
  // for it; otherwise the call returns false without trying to create one.
  if (!FindKeyedRecord(parent, L"LightBar", L"LightBar", L"ID", r.ID, L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // The rebuild removes the light bars of this identifier (RemoveRecord finds them by key).
  return RebuildIfNeeded(ModifyFields(n, r, kLightBarFields), create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLLightBar& r, int index, IXMLDOMNodePtr parent)
{
  // Only r.ID is used, so a record with nothing but its ID filled in is enough.
  return RemoveByKey(rm::LightBar, L"ID", r.ID, index, parent);
}

// ---- XMLAudibleGuidance ----

bool CXMLMachineFile::CreateRecord(const XMLAudibleGuidance& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::AudibleGuidance, L"CreateRecord (AudibleGuidance)", r, kAudibleGuidanceFields,
                      parent);
}

bool CXMLMachineFile::ExtractRecord(XMLAudibleGuidance& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::AudibleGuidance, r, kAudibleGuidanceFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLAudibleGuidance& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::AudibleGuidance, r, kAudibleGuidanceFields, create, index, parent);
}

// The unnamed record only selects the overload; its values play no part and a default-built one
// will do. Which element goes is settled by index and parent.
bool CXMLMachineFile::RemoveRecord(const XMLAudibleGuidance&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::AudibleGuidance, index, parent);
}

// ---- XMLGradeIndicator ----

bool CXMLMachineFile::CreateRecord(const XMLGradeIndicator& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::GradeIndicator, L"CreateRecord (GradeIndicator)", r, kGradeIndicatorFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLGradeIndicator& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::GradeIndicator, r, kGradeIndicatorFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLGradeIndicator& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"GradeIndicator", L"GradeIndicator", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kGradeIndicatorPlainFields);
  // A later child that cannot be rewritten (it holds no text) is replaced by a fresh one at the
  // end of the record, and the operation ends with that repair: the children after it stay as
  // they are.
  std::optional<bool> repaired;
  // The list cannot be left early, so repaired also works as a stop flag: once it is set, the ||
  // skips ModifyField and the remaining calls do nothing. It is an optional because two facts are
  // needed, whether a repair took place and whether its append succeeded.
  kGradeIndicatorLaterFields(r, [&](const wchar_t* name, const auto& value, Read) {
    if (repaired || ModifyField(n, name, value))
      return;
    // The old children go first, so that the appended one is the only one of its name.
    RemoveAllChildren(n, name);
    repaired = AppendField(n, name, value);
  });
  if (repaired)
    return *repaired;
  // Reached only when all four later children were rewritten, so ok from the first seven then
  // speaks for the whole record.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLGradeIndicator&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::GradeIndicator, index, parent);
}

// ---- XMLSteeringButton ----

bool CXMLMachineFile::CreateRecord(const XMLSteeringButton& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::SteeringButton, L"CreateRecord (SteeringButton)", r, kSteeringButtonFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLSteeringButton& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::SteeringButton, r, kSteeringButtonFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLSteeringButton& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::SteeringButton, r, kSteeringButtonFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLSteeringButton&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::SteeringButton, index, parent);
}

// ---- XMLColor ----

bool CXMLMachineFile::CreateRecord(const XMLColor& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::Color, L"CreateRecord (Color)", r, kColorFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLColor& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::Color, r, kColorFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLColor& r, bool create, int index, IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::Color, r, kColorFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLColor&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Color, index, parent);
}
