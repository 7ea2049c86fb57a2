// Machine-file records of outside makers' paving, curbing and milling controllers
// ("ControlInterface" of types "Wirtgen PLC", "Guntert and Zimmerman", "Miller Formless",
// "Power Curber", "Power Paver", "Wirtgen SP" and "Gomaco G+"). A modify that must create or
// rebuild one does so below the current machine element.
#include "pemrin/machinefile/ControllerSupport.h"

namespace rm = machinefile_removal;
namespace mc = machinefile_controller;
using machinefile_fields::Read;

namespace {

// Stands in for the second list that ModifyWithMultipliers takes; the controllers with the shared
// layout have nothing to put there, while XMLWirtgenSP passes its slope offsets.
constexpr auto kNoFields = [](auto&, auto&&) {};

// The shared layout: storage order, then reading and rewriting order.
constexpr auto kPavingFields = [](auto& r, auto&& f) {
  // Creation uses this list and the next one serves reading and modifying, so a field added to the
  // layout belongs in both. Left out of the second, it would be stored but not read back.
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
  f(L"HalfTrackLength", r.HalfTrackLength, Read::Required);
};

constexpr auto kPavingReadFields = [](auto& r, auto&& f) {
  f(L"HalfTrackLength", r.HalfTrackLength, Read::Required);
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
};

constexpr auto kWirtgenSPHeadFields = [](auto& r, auto&& f) {
  f(L"XOffsetChassisMold", r.XOffsetChassisMold, Read::Required);
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
};

constexpr auto kWirtgenSPSlopeFields = [](auto& r, auto&& f) {
  // Optional, and separate from the head fields because the modify hands them over as its second
  // list.
  f(L"LeftMainSlopeOffset", r.LeftMainSlopeOffset, Read::Optional);
  f(L"RightMainSlopeOffset", r.RightMainSlopeOffset, Read::Optional);
};

// "HalfTrackLength" is stored but never read back or rewritten.
constexpr auto kWirtgenSPFields = [](auto& r, auto&& f) {
  // The reading list leaves out HalfTrackLength, so an extract does not fill that member from the
  // file, and a modify in place leaves the stored child alone.
  kWirtgenSPHeadFields(r, f);
  f(L"HalfTrackLength", r.HalfTrackLength, Read::Optional);
  kWirtgenSPSlopeFields(r, f);
};

constexpr auto kWirtgenSPReadFields = [](auto& r, auto&& f) {
  kWirtgenSPHeadFields(r, f);
  kWirtgenSPSlopeFields(r, f);
};

constexpr auto kGomacoHeadFields = [](auto& r, auto&& f) {
  // The fields are split into groups because the modify rewrites them in a different order and by
  // two methods. Moving a field to another group therefore changes how it is rewritten as well as
  // where it is stored.
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
  f(L"HalfTrackLength", r.HalfTrackLength, Read::Required);
  f(L"LeftCrossSlopeOffset", r.LeftCrossSlopeOffset, Read::Required);
  f(L"RightCrossSlopeOffset", r.RightCrossSlopeOffset, Read::Required);
  f(L"LeftMainSlopeOffset", r.LeftMainSlopeOffset, Read::Required);
  f(L"RightMainSlopeOffset", r.RightMainSlopeOffset, Read::Required);
  f(L"AzimuthPositionOffsetAhead", r.AzimuthPositionOffsetAhead, Read::Required);
};

constexpr auto kGomacoWindowFields = [](auto& r, auto&& f) {
  f(L"WorkingWindow", r.WorkingWindow, Read::Optional);
  f(L"WorkingWindowFrontMultiplier", r.WorkingWindowFrontMultiplier, Read::Optional);
  f(L"HorizontalWorkingWindow", r.HorizontalWorkingWindow, Read::Optional);
  f(L"HorizontalWorkingWindowFrontMultiplier", r.HorizontalWorkingWindowFrontMultiplier, Read::Optional);
  f(L"StopVelocity", r.StopVelocity, Read::Optional);
};

constexpr auto kGomacoSteeringFields = [](auto& r, auto&& f) {
  // The modify passes this group to ModifyOrReplaceFields, as it does the bridge-deck corners,
  // whereas the other groups go through ModifyFields.
  f(L"SteeringMainX", r.SteeringMainX, Read::Optional);
  f(L"SteeringMainY", r.SteeringMainY, Read::Optional);
  f(L"SteeringSecondaryX", r.SteeringSecondaryX, Read::Optional);
  f(L"SteeringSecondaryY", r.SteeringSecondaryY, Read::Optional);
};

constexpr auto kGomacoTimeoutFields = [](auto& r, auto&& f) {
  // Not part of the window group, since these two are stored after the steering points.
  f(L"WorkingWindowTimeout", r.WorkingWindowTimeout, Read::Optional);
  f(L"HorizontalWorkingWindowTimeout", r.HorizontalWorkingWindowTimeout, Read::Optional);
};

constexpr auto kGomacoBridgeDeckFields = [](auto& r, auto&& f) {
  f(L"BridgeDeckX1", r.BridgeDeckX1, Read::Optional);
  f(L"BridgeDeckY1", r.BridgeDeckY1, Read::Optional);
  f(L"BridgeDeckX2", r.BridgeDeckX2, Read::Optional);
  f(L"BridgeDeckY2", r.BridgeDeckY2, Read::Optional);
  f(L"BridgeDeckX3", r.BridgeDeckX3, Read::Optional);
  f(L"BridgeDeckY3", r.BridgeDeckY3, Read::Optional);
  f(L"BridgeDeckX4", r.BridgeDeckX4, Read::Optional);
  f(L"BridgeDeckY4", r.BridgeDeckY4, Read::Optional);
  f(L"BridgeDeckX5", r.BridgeDeckX5, Read::Optional);
  f(L"BridgeDeckY5", r.BridgeDeckY5, Read::Optional);
  f(L"BridgeDeckX6", r.BridgeDeckX6, Read::Optional);
  f(L"BridgeDeckY6", r.BridgeDeckY6, Read::Optional);
};

constexpr auto kGomacoBusFields = [](auto& r, auto&& f) {
  // Last of the groups in storage order, yet rewritten right after the head fields.
  f(L"Use125k", r.Use125k, Read::Required);
  f(L"Use11bit", r.Use11bit, Read::Optional);
};

// Storage order.
constexpr auto kGomacoFields = [](auto& r, auto&& f) {
  // Creation and reading share this list, so a group left out here would be missing from both,
  // even if the modify rewrites it.
  kGomacoHeadFields(r, f);
  kGomacoWindowFields(r, f);
  kGomacoSteeringFields(r, f);
  kGomacoTimeoutFields(r, f);
  kGomacoBridgeDeckFields(r, f);
  kGomacoBusFields(r, f);
};

} // namespace

// Defines create, extract, modify and remove for a record type R that has the shared layout, so R
// needs the members NopzTimeout and HalfTrackLength. ruleName is joined to rm:: and gives the rule
// that all four operations pass on. createText fills both text arguments of the creating helper,
// and labelText names the record in the extract and modify calls.
#define MF_PAVING_CONTROLLER(R, createText, labelText, ruleName)                                             \
  bool CXMLMachineFile::CreateRecord(const R& r, IXMLDOMNodePtr parent)                                      \
  {                                                                                                          \
    return CreateWithMultipliers(createText, createText, rm::ruleName, r, kPavingFields, parent);            \
  }                                                                                                          \
  bool CXMLMachineFile::ExtractRecord(R& r, int index, IXMLDOMNodePtr parent)                                \
  {                                                                                                          \
    return ExtractWithMultipliers(labelText, rm::ruleName, r, kPavingReadFields, index, parent);             \
  }                                                                                                          \
  bool CXMLMachineFile::ModifyRecord(const R& r, bool create, int index, IXMLDOMNodePtr parent)              \
  {                                                                                                          \
    return ModifyWithMultipliers(labelText, rm::ruleName, r, kPavingReadFields, kNoFields, mc::BelowMachine, \
                                 create, index, parent);                                                     \
  }                                                                                                          \
  bool CXMLMachineFile::RemoveRecord(const R&, int index, IXMLDOMNodePtr parent)                             \
  {                                                                                                          \
    return RemoveByType(rm::ruleName, index, parent);                                                        \
  }

// The operations of these types differ only in their texts and rule. A controller with more
// fields, such as XMLWirtgenSP or XMLGomacoGPlus, cannot use the macro and has its operations
// written out.
MF_PAVING_CONTROLLER(XMLWirtgenPLC, L"CreateRecord (WirtgenPLC)", L"WirtgenPLC", WirtgenPLC)
MF_PAVING_CONTROLLER(XMLGandZ, L"CreateRecord (GandZ)", L"GandZ", GandZ)
MF_PAVING_CONTROLLER(XMLMillerFormless, L"CreateRecord (MillerFormless)", L"MillerFormless", MillerFormless)
MF_PAVING_CONTROLLER(XMLPowerCurber, L"CreateRecord (PowerCurber)", L"PowerCurber", PowerCurber)
MF_PAVING_CONTROLLER(XMLPowerPaver, L"CreateRecord (PowerPaver)", L"PowerPaver", PowerPaver)
#undef MF_PAVING_CONTROLLER

// ---- XMLWirtgenSP ----

bool CXMLMachineFile::CreateRecord(const XMLWirtgenSP& r, IXMLDOMNodePtr parent)
{
  // The storage list is passed here and the reading list to the extract; swapping them would drop
  // "HalfTrackLength" from new records.
  return CreateWithMultipliers(L"CreateRecord (WirtgenSP)", L"CreateRecord (WirtgenSP)", rm::WirtgenSP, r,
                               kWirtgenSPFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLWirtgenSP& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractWithMultipliers(L"WirtgenSP", rm::WirtgenSP, r, kWirtgenSPReadFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLWirtgenSP& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // mc::BelowMachine says where a record that has to be created or rebuilt is placed, whatever
  // parent the look-up used.
  return ModifyWithMultipliers(L"WirtgenSP", rm::WirtgenSP, r, kWirtgenSPHeadFields, kWirtgenSPSlopeFields,
                               mc::BelowMachine, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLWirtgenSP&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::WirtgenSP, index, parent);
}

// ---- XMLGomacoGPlus ----

bool CXMLMachineFile::CreateRecord(const XMLGomacoGPlus& r, IXMLDOMNodePtr parent)
{
  return CreateWithMultipliers(L"CreateRecord (GomacoGPlus)", L"CreateRecord (GomacoGPlus)", rm::GomacoGPlus,
                               r, kGomacoFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLGomacoGPlus& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractWithMultipliers(L"GomacoGPlus", rm::GomacoGPlus, r, kGomacoFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLGomacoGPlus& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The result is kept in a flag because EndControllerModify below runs in both cases and is told
  // separately whether the record was found and whether it was fully rewritten.
  const bool found =
      FindControllerRecord(parent, L"GomacoGPlus", rm::GomacoGPlus, L"Modify Record", index, n);
  bool written = false;
  if (found) {
    written = ModifyFields(n, r, kGomacoHeadFields);
    // Each further call stands left of && written, so every group is attempted even after one
    // fails.
    written = ModifyFields(n, r, kGomacoBusFields) && written;
    written = ModifyFields(n, r, kGomacoWindowFields) && written;
    // Steering points and bridge-deck corners that cannot be rewritten are written afresh.
    written = ModifyOrReplaceFields(n, r, kGomacoSteeringFields) && written;
    written = ModifyOrReplaceFields(n, r, kGomacoBridgeDeckFields) && written;
    written = ModifyFields(n, r, kGomacoTimeoutFields) && written;
    // The multipliers are a nested record below the controller. The true asks for them to be
    // created if they are missing, which does not depend on the caller's create flag.
    written = ModifyRecord(r.Multipliers, true, 0, n) && written;
  }
  return EndControllerModify(mc::BelowMachine, found, written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLGomacoGPlus&, int index, IXMLDOMNodePtr parent)
{
  // The record's contents are ignored; rule and index choose the element.
  return RemoveByType(rm::GomacoGPlus, index, parent);
}
