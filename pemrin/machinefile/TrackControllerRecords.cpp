// Machine-file records of outside makers' controllers on tracked and trenching machines
// ("ControlInterface" of types "ParkBully", "Volvo", "Tesmec" and "Trencor"): a timeout, their
// own values and a multipliers record.
#include "pemrin/machinefile/ControllerSupport.h"

namespace rm = machinefile_removal;
namespace mc = machinefile_controller;
using machinefile_fields::Read;

namespace {

// Stores, reads, rewrites and removes four kinds of controller record, selected by the overload of
// the record argument. Field lists are generic lambdas that hand each element name, member and
// read rule to a visitor, so one list serves a const record being written and a mutable one being
// filled. The overloads pass these lists to shared helpers; only the Tesmec rewrite spells out its
// steps here. Creating and rewriting may take different lists for one record, so a new field must
// reach every list its type uses. This empty list fills a helper's slot when a record has nothing
// to put there.
constexpr auto kNoFields = [](auto&, auto&&) {};

// The one value common to all four records; the other lists call this one instead of repeating the
// element name.
constexpr auto kTimeoutFields = [](auto& r, auto&& f) { f(L"NopzTimeout", r.NopzTimeout, Read::Required); };

// The common head: reading and rewriting order.
constexpr auto kTrackFields = [](auto& r, auto&& f) {
  // Length comes before timeout here, the reverse of kParkBullyFields. The two lists name the same
  // elements, so a field added to one is needed in the other too.
  f(L"HalfTrackLength", r.HalfTrackLength, Read::Required);
  kTimeoutFields(r, f);
};

// Storage order.
constexpr auto kParkBullyFields = [](auto& r, auto&& f) {
  kTimeoutFields(r, f);
  f(L"HalfTrackLength", r.HalfTrackLength, Read::Required);
};

// Kept apart from the head because rewriting passes the head and these offsets as separate lists,
// while creating and reading take them joined.
constexpr auto kVolvoOffsetFields = [](auto& r, auto&& f) {
  f(L"RadiusPositionOffsetAhead", r.RadiusPositionOffsetAhead, Read::Required);
  f(L"AzimuthPositionOffsetAhead", r.AzimuthPositionOffsetAhead, Read::Required);
  f(L"RearErrorToFront", r.RearErrorToFront, Read::Required);
};

// Creation visits NopzTimeout, HalfTrackLength, then the three offsets.
constexpr auto kVolvoFields = [](auto& r, auto&& f) {
  kParkBullyFields(r, f);
  kVolvoOffsetFields(r, f);
};

// Reading visits HalfTrackLength, NopzTimeout, then the same three offsets; only the first two
// places differ from kVolvoFields.
constexpr auto kVolvoReadFields = [](auto& r, auto&& f) {
  kTrackFields(r, f);
  kVolvoOffsetFields(r, f);
};

constexpr auto kTesmecFields = [](auto& r, auto&& f) {
  kTimeoutFields(r, f);
  // Optional for this record, whereas the element of the same name is Required in
  // kTrencorValveFields.
  f(L"BodySensorInUse", r.BodySensorInUse, Read::Optional);
};

// These fourteen values form a list of their own so that rewriting can pass them separately from
// the timeout.
constexpr auto kTrencorValveFields = [](auto& r, auto&& f) {
  f(L"BodySensorInUse", r.BodySensorInUse, Read::Required);
  f(L"LeftRaiseValveGain", r.LeftRaiseValveGain, Read::Required);
  f(L"LeftLowerValveGain", r.LeftLowerValveGain, Read::Required);
  f(L"RightRaiseValveGain", r.RightRaiseValveGain, Read::Required);
  f(L"RightLowerValveGain", r.RightLowerValveGain, Read::Required);
  f(L"LeftRaiseValveOffset", r.LeftRaiseValveOffset, Read::Required);
  f(L"LeftLowerValveOffset", r.LeftLowerValveOffset, Read::Required);
  f(L"RightRaiseValveOffset", r.RightRaiseValveOffset, Read::Required);
  f(L"RightLowerValveOffset", r.RightLowerValveOffset, Read::Required);
  f(L"LeftDeadband", r.LeftDeadband, Read::Required);
  f(L"RightDeadband", r.RightDeadband, Read::Required);
  f(L"ElevationWorkingWindow", r.ElevationWorkingWindow, Read::Required);
  f(L"SteeringWorkingWindow", r.SteeringWorkingWindow, Read::Required);
  f(L"ExternalSwitches", r.ExternalSwitches, Read::Required);
};

// Used for creating and reading only. A field added directly here would not be rewritten by
// ModifyRecord, which takes the two inner lists.
constexpr auto kTrencorFields = [](auto& r, auto&& f) {
  kTimeoutFields(r, f);
  kTrencorValveFields(r, f);
};

} // namespace

// ---- XMLParkBully ----

bool CXMLMachineFile::CreateRecord(const XMLParkBully& r, IXMLDOMNodePtr parent)
{
  return CreateWithMultipliers(L"CreateRecord (ParkBully)", L"CreateRecord (ParkBully)", rm::ParkBully, r,
                               kParkBullyFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLParkBully& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractWithMultipliers(L"ParkBully", rm::ParkBully, r, kTrackFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLParkBully& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // kTrackFields already covers both values of this record, so the second list is empty.
  return ModifyWithMultipliers(L"ParkBully", rm::ParkBully, r, kTrackFields, kNoFields, mc::Replace, create,
                               index, parent);
}

// The record is unnamed because its type only picks the overload; its values play no part, and the
// element is chosen by type, index and parent.
bool CXMLMachineFile::RemoveRecord(const XMLParkBully&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::ParkBully, index, parent);
}

// ---- XMLVolvo ----

bool CXMLMachineFile::CreateRecord(const XMLVolvo& r, IXMLDOMNodePtr parent)
{
  return CreateWithMultipliers(L"CreateRecord (Volvo)", L"CreateRecord (Volvo)", rm::Volvo, r, kVolvoFields,
                               parent);
}

bool CXMLMachineFile::ExtractRecord(XMLVolvo& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractWithMultipliers(L"Volvo", rm::Volvo, r, kVolvoReadFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLVolvo& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // Head and offsets together cover the same five elements that kVolvoFields creates.
  return ModifyWithMultipliers(L"Volvo", rm::Volvo, r, kTrackFields, kVolvoOffsetFields, mc::Replace, create,
                               index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVolvo&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::Volvo, index, parent);
}

// ---- XMLTesmec ----

bool CXMLMachineFile::CreateRecord(const XMLTesmec& r, IXMLDOMNodePtr parent)
{
  return CreateWithMultipliers(L"CreateRecord (Tesmec)", L"CreateRecord (tesmec)", rm::Tesmec, r,
                               kTesmecFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLTesmec& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractWithMultipliers(L"Tesmec", rm::Tesmec, r, kTesmecFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLTesmec& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // On success n is the node that the three writes below work on. Otherwise they are skipped and
  // written stays false.
  const bool found = FindControllerRecord(parent, L"Tesmec", rm::Tesmec, L"Modify Record", index, n);
  bool written = false;
  if (found) {
    written = ModifyXMLDWORDElement(n, L"NopzTimeout", r.NopzTimeout);
    // The call stands left of && so that it runs even after a failed write. If the timeout fails
    // and the other two succeed, written goes false, false, false, yet both later values have been
    // attempted.
    written = ModifyRecord(r.Multipliers, true, 0, n) && written;
    written = ModifyOrReplaceField(n, L"BodySensorInUse", r.BodySensorInUse) && written;
  }
  // Reached whether or not the record was found; the two flags keep "not found" distinct from
  // "found but not fully written".
  return EndControllerModify(mc::Replace, found, written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTesmec&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::Tesmec, index, parent);
}

// ---- XMLTrencor ----

bool CXMLMachineFile::CreateRecord(const XMLTrencor& r, IXMLDOMNodePtr parent)
{
  return CreateWithMultipliers(L"CreateRecord (Trencor)", L"CreateRecord (Trencor)", rm::Trencor, r,
                               kTrencorFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLTrencor& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractWithMultipliers(L"Trencor", rm::Trencor, r, kTrencorFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLTrencor& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // The two lists that make up kTrencorFields, passed separately and in the same order.
  return ModifyWithMultipliers(L"Trencor", rm::Trencor, r, kTimeoutFields, kTrencorValveFields, mc::Replace,
                               create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTrencor&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::Trencor, index, parent);
}
