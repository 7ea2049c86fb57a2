// Machine-file records of the switching between design surfaces and target points: the
// thresholds and one recorded switching error.
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// Keeps two records, the switching thresholds and a single switching error, by passing field lists
// to shared helpers. Each list hands element name, member and read rule to a visitor, so the
// overloads hold no field logic themselves. The thresholds use one list for creating, reading and
// rewriting, while the error has one list for writing and another for reading. Removal takes no
// list and goes by position under the parent.
constexpr auto kDesignTransitionsFields = [](auto& r, auto&& f) {
  f(L"Flags", r.Flags, Read::Required);
  f(L"MinSurfaceSwitchSeparationAny", r.MinSurfaceSwitchSeparationAny, Read::Required);
  f(L"MinSurfaceSwitchSeparationHigher", r.MinSurfaceSwitchSeparationHigher, Read::Required);
  f(L"MinSurfaceSwitchSeparationLower", r.MinSurfaceSwitchSeparationLower, Read::Required);
  f(L"MinSurfaceSwitchTravelDistance", r.MinSurfaceSwitchTravelDistance, Read::Required);
  // From here on the values are Optional for reading; the five above are Required.
  f(L"MinTargetPointSwitchProximity", r.MinTargetPointSwitchProximity, Read::Optional);
  f(L"MinTargetPointSwitchViewDistance", r.MinTargetPointSwitchViewDistance, Read::Optional);
  f(L"MinTargetPointSwitchViewDeadband", r.MinTargetPointSwitchViewDeadband, Read::Optional);
};

// Used for creating and rewriting. It holds the same seven fields as the reading list below, so a
// field added to one must be added to the other, or it is written and never read back, or the
// reverse.
constexpr auto kTransitionErrorFields = [](auto& r, auto&& f) {
  f(L"Time", r.Time, Read::Required);
  f(L"Side", r.Side, Read::Required);
  f(L"From", r.From, Read::Required);
  f(L"To", r.To, Read::Required);
  f(L"Northing", r.Northing, Read::Required);
  f(L"Easting", r.Easting, Read::Required);
  f(L"Elevation", r.Elevation, Read::Required);
};

// Reading order: the design switched from before the side.
constexpr auto kTransitionErrorReadFields = [](auto& r, auto&& f) {
  f(L"Time", r.Time, Read::Required);
  // Only this field and the next trade places: writing visits Time, Side, From, To, reading visits
  // Time, From, Side, To. Values still reach the right members because each name is paired with
  // its own member.
  f(L"From", r.From, Read::Required);
  f(L"Side", r.Side, Read::Required);
  f(L"To", r.To, Read::Required);
  f(L"Northing", r.Northing, Read::Required);
  f(L"Easting", r.Easting, Read::Required);
  f(L"Elevation", r.Elevation, Read::Required);
};

} // namespace

// ---- XMLDesignTransitions ----

bool CXMLMachineFile::CreateRecord(const XMLDesignTransitions& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::DesignTransitions, L"CreateRecord (DesignTransitions)", r, kDesignTransitionsFields,
                      parent);
}

bool CXMLMachineFile::ExtractRecord(XMLDesignTransitions& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractListed(rm::DesignTransitions, r, kDesignTransitionsFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLDesignTransitions& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  return ModifyListed(rm::DesignTransitions, r, kDesignTransitionsFields, create, index, parent);
}

// The record only selects the overload; none of its thresholds is compared, so index and parent
// alone decide which element is meant.
bool CXMLMachineFile::RemoveRecord(const XMLDesignTransitions&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::DesignTransitions, index, parent);
}

// ---- XMLTransitionError ----

bool CXMLMachineFile::CreateRecord(const XMLTransitionError& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::TransitionError, L"CreateRecord (TransitionError)", r, kTransitionErrorFields,
                      parent);
}

bool CXMLMachineFile::ExtractRecord(XMLTransitionError& r, int index, IXMLDOMNodePtr parent)
{
  // The one operation on this record that takes the reading list.
  return ExtractListed(rm::TransitionError, r, kTransitionErrorReadFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLTransitionError& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // Takes the same list as CreateRecord, so a rewritten record visits its fields in the order of a
  // new one.
  return ModifyListed(rm::TransitionError, r, kTransitionErrorFields, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTransitionError&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::TransitionError, index, parent);
}
