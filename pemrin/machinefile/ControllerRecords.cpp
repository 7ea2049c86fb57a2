// Machine-file records of machine controllers stored as "ControlInterface" elements and told apart
// by their "Type": the control interface itself, the CAN and serial steering and elevation
// networks, the side-shift valve controller, the tilt-rotator, road-machine and trencher
// controllers. The type scan they share is FindController.
#include "pemrin/machinefile/ControllerSupport.h"

namespace rm = machinefile_removal;
namespace mc = machinefile_controller;
using machinefile_fields::Read;

namespace {

// A type rule for one text known only at run time (a record's own type).
struct OneType {
  // The three members point into one another: rule refers to types, and types to the characters of
  // text. They must therefore be declared in this order, since members are initialised in the
  // order of declaration, and the object must outlive each use of its rule. A temporary in a
  // call's arguments is enough, as it lives until the full expression ends. A copy's rule would
  // still point into the object it was copied from.
  explicit OneType(const CString& type) : text(type), types{text.GetString()}, rule{L"", types, 1} {}
  CString text;
  const wchar_t* types[1];
  rm::TypeRule rule;
};

// The variants of the side-shift valve controller, as its reader accepts them.
constexpr const wchar_t* kVerevedodTypes[] = {L"Cat CAN", L"DOSTREL-SLR4", L"Plus1", L"HBM"};
// The count must equal the number of entries in kVerevedodTypes; a variant added there without
// raising it would be left out of the family.
constexpr rm::TypeRule kVerevedodFamily{L"", kVerevedodTypes, 4};

// Turns a kind into the text stored in "Type". Kinds 1 to 4 have their own text, while 0 and any
// number outside that range share the default text.
CString SNetType(int kind)
{
  switch (kind) {
  case 1:
    return L"VAra J1939";
  case 2:
    return L"Wirtgen";
  case 3:
    return L"Zuzizoru";
  case 4:
    return L"VAra RS232";
  default:
    return L"VAra";
  }
}

// The inverse of SNetType, found by trying each kind in turn, so that the texts are spelled in one
// place only. A text matching none of them gives 0: a record of kind 7 is written with the default
// text and reads back as kind 0. A new case in SNetType needs the loop's upper bound raised with
// it.
int SNetKind(const CString& type)
{
  for (int kind = 1; kind <= 4; ++kind)
    if (type == SNetType(kind))
      return kind;
  return 0;
}

// The flags are tested in a fixed order and the first one set wins, so a record with both IsPlus1
// and IsSLR4 is treated as Plus1. No flag set means the remaining variant. Creating, modifying and
// removing all take the type from here, which keeps them agreed on what a given record is.
CString VerevedodType(const XMLVerevedod& r)
{
  if (r.IsPlus1)
    return L"Plus1";
  if (r.IsHBM)
    return L"HBM";
  if (r.IsSLR4)
    return L"DOSTREL-SLR4";
  return L"Cat CAN";
}

constexpr auto kSNetFields = [](auto& r, auto&& f) {
  f(L"CanPort", r.CanPort, Read::Required);
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
};

// These two are kept out of kSNetFields because they are optional: ExtractRecord drops their
// outcome, and ModifyRecord writes them through ModifyOrReplaceFields instead of ModifyFields.
constexpr auto kSNetWindowFields = [](auto& r, auto&& f) {
  f(L"WorkingWindow", r.WorkingWindow, Read::Optional);
  f(L"AzimuthPositionOffsetAhead", r.AzimuthPositionOffsetAhead, Read::Optional);
};

// NopzTimeout is not in this list although it stands beside these children. It is required and
// counts towards the result of reading, whereas the outcome of these three is dropped.
constexpr auto kNavitronicOffsetFields = [](auto& r, auto&& f) {
  f(L"LeftMainSlopeOffset", r.LeftMainSlopeOffset, Read::Optional);
  f(L"RightMainSlopeOffset", r.RightMainSlopeOffset, Read::Optional);
  f(L"CrossSlopeOffset", r.CrossSlopeOffset, Read::Optional);
};

// The first 27 fields are required, and the four invert switches at the end are optional. Each
// switch belongs to the slope or rotation offset of the matching name.
constexpr auto kVerevedodFields = [](auto& r, auto&& f) {
  f(L"CanPort", r.CanPort, Read::Required);
  f(L"SideShiftValveType", r.SideShiftValveType, Read::Required);
  f(L"SideShiftValvePWMFrequency", r.SideShiftValvePWMFrequency, Read::Required);
  f(L"SideShiftValveDither", r.SideShiftValveDither, Read::Required);
  f(L"SideShiftValveDitherFrequency", r.SideShiftValveDitherFrequency, Read::Required);
  f(L"SideShiftValveMaxCurrent", r.SideShiftValveMaxCurrent, Read::Required);
  f(L"SideShiftValveHysteresis", r.SideShiftValveHysteresis, Read::Required);
  f(L"SideShiftLeftValveGain", r.SideShiftLeftValveGain, Read::Required);
  f(L"SideShiftRightValveGain", r.SideShiftRightValveGain, Read::Required);
  f(L"SideShiftLeftValveOffset", r.SideShiftLeftValveOffset, Read::Required);
  f(L"SideShiftRightValveOffset", r.SideShiftRightValveOffset, Read::Required);
  f(L"SideShiftDeadband", r.SideShiftDeadband, Read::Required);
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
  f(L"ExternalSwitches", r.ExternalSwitches, Read::Required);
  f(L"CrossSlopeOffset", r.CrossSlopeOffset, Read::Required);
  f(L"MainSlopeOffset", r.MainSlopeOffset, Read::Required);
  f(L"BladeMainSlopeOffset", r.BladeMainSlopeOffset, Read::Required);
  f(L"RotationOffset", r.RotationOffset, Read::Required);
  f(L"InvertCrossSlope", r.InvertCrossSlope, Read::Optional);
  f(L"InvertMainSlope", r.InvertMainSlope, Read::Optional);
  f(L"InvertBladeMainSlope", r.InvertBladeMainSlope, Read::Optional);
  f(L"InvertRotation", r.InvertRotation, Read::Optional);
};

// The sixteen valve fields run through rear and front, gain and offset, left and right, raise and
// lower, with names that differ in one word. The compiler cannot notice a name paired with the
// wrong member, so each line needs checking when the list is changed.
constexpr auto kVurmelFields = [](auto& r, auto&& f) {
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
  f(L"LeftRearRaiseValveGain", r.LeftRearRaiseValveGain, Read::Required);
  f(L"LeftRearLowerValveGain", r.LeftRearLowerValveGain, Read::Required);
  f(L"RightRearRaiseValveGain", r.RightRearRaiseValveGain, Read::Required);
  f(L"RightRearLowerValveGain", r.RightRearLowerValveGain, Read::Required);
  f(L"LeftRearRaiseValveOffset", r.LeftRearRaiseValveOffset, Read::Required);
  f(L"LeftRearLowerValveOffset", r.LeftRearLowerValveOffset, Read::Required);
  f(L"RightRearRaiseValveOffset", r.RightRearRaiseValveOffset, Read::Required);
  f(L"RightRearLowerValveOffset", r.RightRearLowerValveOffset, Read::Required);
  f(L"LeftFrontRaiseValveGain", r.LeftFrontRaiseValveGain, Read::Required);
  f(L"LeftFrontLowerValveGain", r.LeftFrontLowerValveGain, Read::Required);
  f(L"RightFrontRaiseValveGain", r.RightFrontRaiseValveGain, Read::Required);
  f(L"RightFrontLowerValveGain", r.RightFrontLowerValveGain, Read::Required);
  f(L"LeftFrontRaiseValveOffset", r.LeftFrontRaiseValveOffset, Read::Required);
  f(L"LeftFrontLowerValveOffset", r.LeftFrontLowerValveOffset, Read::Required);
  f(L"RightFrontRaiseValveOffset", r.RightFrontRaiseValveOffset, Read::Required);
  f(L"RightFrontLowerValveOffset", r.RightFrontLowerValveOffset, Read::Required);
  f(L"SteeringGainFront", r.SteeringGainFront, Read::Required);
  f(L"SteeringGainRear", r.SteeringGainRear, Read::Required);
  f(L"CrossTrackGainFront", r.CrossTrackGainFront, Read::Required);
  f(L"CrossTrackGainRear", r.CrossTrackGainRear, Read::Required);
  f(L"InRadiusCrossTrackGainFront", r.InRadiusCrossTrackGainFront, Read::Required);
  f(L"InRadiusCrossTrackGainRear", r.InRadiusCrossTrackGainRear, Read::Required);
  f(L"WorkingWindow", r.WorkingWindow, Read::Required);
  f(L"HorizontalWorkingWindow", r.HorizontalWorkingWindow, Read::Required);
  f(L"WorkingWindowTimeout", r.WorkingWindowTimeout, Read::Required);
  f(L"HorizontalWorkingWindowTimeout", r.HorizontalWorkingWindowTimeout, Read::Required);
  f(L"LeftRearDeadband", r.LeftRearDeadband, Read::Required);
  f(L"RightRearDeadband", r.RightRearDeadband, Read::Required);
  f(L"LeftFrontDeadband", r.LeftFrontDeadband, Read::Required);
  f(L"RightFrontDeadband", r.RightFrontDeadband, Read::Required);
  f(L"ExternalSwitches", r.ExternalSwitches, Read::Required);
};

// The fields are split into three groups so that the two orders below can be put together from the
// same parts. A field added to a group reaches creating, reading and rewriting at once; a new
// group must be added to both combined lists.
constexpr auto kTiltRotatorValues = [](auto& r, auto&& f) {
  f(L"TiltDeadband", r.TiltDeadband, Read::Required);
  f(L"RotationDeadband", r.RotationDeadband, Read::Required);
  f(L"TiltGain", r.TiltGain, Read::Required);
  f(L"RotationGain", r.RotationGain, Read::Required);
  f(L"WorkingWindowElevation", r.WorkingWindowElevation, Read::Required);
};

constexpr auto kTiltRotatorFlags = [](auto& r, auto&& f) {
  f(L"InvertTiltControl", r.InvertTiltControl, Read::Required);
  f(L"InvertRotationControl", r.InvertRotationControl, Read::Required);
  f(L"EnableElevation", r.EnableElevation, Read::Required);
  f(L"NeutralControlPos", r.NeutralControlPos, Read::Required);
};

constexpr auto kTiltRotatorHeading = [](auto& r, auto&& f) {
  f(L"HeadingMode", r.HeadingMode, Read::Required);
};

// Creation and reading order.
constexpr auto kTiltRotatorFields = [](auto& r, auto&& f) {
  kTiltRotatorValues(r, f);
  kTiltRotatorFlags(r, f);
  kTiltRotatorHeading(r, f);
};

// Rewriting order.
constexpr auto kTiltRotatorModifyFields = [](auto& r, auto&& f) {
  kTiltRotatorHeading(r, f);
  kTiltRotatorFlags(r, f);
  kTiltRotatorValues(r, f);
};

constexpr auto kRoadtecFields = [](auto& r, auto&& f) {
  f(L"NopzTimeout", r.NopzTimeout, Read::Required);
  f(L"LeftRaiseValveGain", r.LeftRaiseValveGain, Read::Required);
  f(L"LeftLowerValveGain", r.LeftLowerValveGain, Read::Required);
  f(L"RightRaiseValveGain", r.RightRaiseValveGain, Read::Required);
  f(L"RightLowerValveGain", r.RightLowerValveGain, Read::Required);
  f(L"LeftRaiseValveOffset", r.LeftRaiseValveOffset, Read::Required);
  f(L"LeftLowerValveOffset", r.LeftLowerValveOffset, Read::Required);
  f(L"RightRaiseValveOffset", r.RightRaiseValveOffset, Read::Required);
  f(L"RightLowerValveOffset", r.RightLowerValveOffset, Read::Required);
  f(L"SteeringGainFront", r.SteeringGainFront, Read::Required);
  f(L"SteeringGainRear", r.SteeringGainRear, Read::Required);
  f(L"CrossTrackGainFront", r.CrossTrackGainFront, Read::Required);
  f(L"CrossTrackGainRear", r.CrossTrackGainRear, Read::Required);
  // The two multipliers are the only optional fields here. They keep their place in the middle of
  // the list, so position says nothing about which fields are required.
  f(L"ElevationMultiplier", r.ElevationMultiplier, Read::Optional);
  f(L"SteeringMultiplier", r.SteeringMultiplier, Read::Optional);
  f(L"LeftDeadband", r.LeftDeadband, Read::Required);
  f(L"RightDeadband", r.RightDeadband, Read::Required);
  f(L"ExternalSwitches", r.ExternalSwitches, Read::Required);
};

// All nine fields are required, so this controller needs no second list and no separate handling
// of optional children.
constexpr auto kVermeerFields = [](auto& r, auto&& f) {
  f(L"CanPort", r.CanPort, Read::Required);
  f(L"ElevationRaiseValveGain", r.ElevationRaiseValveGain, Read::Required);
  f(L"ElevationLowerValveGain", r.ElevationLowerValveGain, Read::Required);
  f(L"TiltRaiseValveGain", r.TiltRaiseValveGain, Read::Required);
  f(L"TiltLowerValveGain", r.TiltLowerValveGain, Read::Required);
  f(L"ElevationRaiseValveOffset", r.ElevationRaiseValveOffset, Read::Required);
  f(L"ElevationLowerValveOffset", r.ElevationLowerValveOffset, Read::Required);
  f(L"TiltRaiseValveOffset", r.TiltRaiseValveOffset, Read::Required);
  f(L"TiltLowerValveOffset", r.TiltLowerValveOffset, Read::Required);
};

} // namespace

// ---- shared steps ----

bool CXMLMachineFile::BeginController(const IXMLDOMNodePtr& parent, const wchar_t* createLabel,
                                      const wchar_t* appendContext, const CString& type, IXMLDOMNodePtr& node)
{
  // The document is checked before the parent is resolved, and the error is returned as this
  // function's result, so the && chains of the callers stop there.
  if (!m_bOpen)
    return DocNotOpenError(createLabel);
  // "Type" is appended at once, as the first child, because these records share one element name
  // and only this text tells them apart. The node is meant for use by the caller only when the
  // result is true.
  return AppendXMLElement(ResolveParent(parent), L"ControlInterface", node, appendContext) &&
         AppendXMLStringElement(node, L"Type", type);
}

bool CXMLMachineFile::FindControllerRecord(const IXMLDOMNodePtr& parent, const wchar_t* label,
                                           const machinefile_removal::TypeRule& rule, const CString& context,
                                           int index, IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(label);
  // The parent passed by the caller is resolved here, just as BeginController does for creation,
  // so finding and creating start from the same element when given the same parent.
  return FindController(ResolveParent(parent), rule, context, index, node);
}

// ---- XMLControlInterface ----

bool CXMLMachineFile::CreateRecord(const XMLControlInterface& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Only the type is written. The controllers that also have settings use the same first step and
  // then append their own fields to n.
  return BeginController(parent, L"CreateRecord (ControlInterface)", L"CreateRecord (ControlInterface)",
                         r.Type, n);
}

bool CXMLMachineFile::ExtractRecord(XMLControlInterface& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // This search goes by element name and has no type rule, so it is not limited to one kind of
  // controller. The type it finds is reported in r.Type.
  return FindRecord(parent, L"ControlInterface", L"ControlInterface", L"Extract Record", index, n) &&
         ExtractXMLStringElement(n, L"Type", r.Type);
}

bool CXMLMachineFile::RemoveRecord(const XMLControlInterface& r, int index, IXMLDOMNodePtr parent)
{
  // Unlike reading, removal also takes the record's Type as a key, so r.Type has to be set before
  // the call.
  return RemoveByKey(rm::ControlInterface, L"Type", r.Type, index, parent);
}

// ---- XMLSNet ----

bool CXMLMachineFile::CreateRecord(const XMLSNet& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginController(parent, L"CreateRecord (VAra)", L"CreateRecord (VAra)", SNetType(r.Kind), n) &&
         AppendFields(n, r, kSNetFields) && AppendFields(n, r, kSNetWindowFields);
}

bool CXMLMachineFile::ExtractRecord(XMLSNet& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, L"VAra", rm::SNet, L"Extract Record", index, n))
    return false;
  CString type;
  ExtractXMLStringElement(n, L"Type", type);
  // The kind comes from the stored text, not from what r held before. The search accepts the whole
  // family, so the caller learns here which variant was found.
  r.Kind = SNetKind(type);
  bool result = ExtractFields(n, r, kSNetFields);
  // The outcome is left out of the result on purpose: a record without the two window fields is
  // still complete.
  ExtractFields(n, r, kSNetWindowFields);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLSNet& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  bool found = FindControllerRecord(parent, L"VAra", rm::SNet, L"Modify Record", index, n);
  bool written = false;
  if (found) {
    // Each step is called before && written is applied, so a failed field does not keep the later
    // ones from being written.
    written = ModifyFields(n, r, kSNetFields);
    written = ModifyOrReplaceFields(n, r, kSNetWindowFields) && written;
    // Any variant of the network is found; the stored "Type" then becomes the record's variant.
    CString stored;
    // The type is rewritten only when it differs. With the text of kind 2 stored and r.Kind at 3,
    // the same element is kept and its text becomes that of kind 3; a Kind outside 1 to 4 turns it
    // into the default variant.
    ExtractXMLStringElement(n, L"Type", stored);
    const CString wanted = SNetType(r.Kind);
    if (stored != wanted)
      written = ModifyXMLStringElement(n, L"Type", wanted) && written;
  }
  // Both outcomes are handed on because they end differently under the policy. With mc::Replace, a
  // missing record and a failed rewrite each lead to a rebuild if the create flag is set, at any
  // index, and a rebuild removes every record of this kind, not just the one at the index.
  return EndControllerModify(mc::Replace, found, written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLSNet&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::SNet, index, parent);
}

// ---- XMLNavitronic ----

bool CXMLMachineFile::CreateRecord(const XMLNavitronic& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The communication settings are a record of their own below the controller, so they are created
  // with n as their parent, and n must exist first.
  return BeginController(parent, L"CreateRecord (Navitronic)", L"CreateRecord (Navitronic)", L"Navitronic",
                         n) &&
         CreateRecord(r.Comms, n) && AppendXMLDWORDElement(n, L"NopzTimeout", r.NopzTimeout) &&
         AppendFields(n, r, kNavitronicOffsetFields);
}

bool CXMLMachineFile::ExtractRecord(XMLNavitronic& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, L"Navitronic", rm::Navitronic, L"Extract Record", index, n))
    return false;
  // Comms is read at index 0 below this controller, not below the caller's parent, so each
  // controller gets its own settings. A failure there makes the result false, but the timeout and
  // the offsets are still read.
  bool result = ExtractRecord(r.Comms, 0, n);
  result = ExtractXMLDWORDElement(n, L"NopzTimeout", r.NopzTimeout) && result;
  ExtractFields(n, r, kNavitronicOffsetFields);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLNavitronic& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  bool found = FindControllerRecord(parent, L"Navitronic", rm::Navitronic, L"Modify Record", index, n);
  bool written = false;
  if (found) {
    // A Comms record that cannot be rewritten counts as a failed write of the whole controller,
    // and so can lead to a rebuild when the create flag is set.
    written = ModifyRecord(r.Comms, 0, n);
    written = ModifyXMLDWORDElement(n, L"NopzTimeout", r.NopzTimeout) && written;
    written = ModifyOrReplaceFields(n, r, kNavitronicOffsetFields) && written;
  }
  return EndControllerModify(mc::Replace, found, written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLNavitronic&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::Navitronic, index, parent);
}

// ---- XMLVerevedod ----

bool CXMLMachineFile::CreateRecord(const XMLVerevedod& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  return BeginController(parent, L"CreateRecord (Verevedod)", L"CreateRecord (Verevedod)", VerevedodType(r),
                         n) &&
         AppendFields(n, r, kVerevedodFields);
}

bool CXMLMachineFile::ExtractRecord(XMLVerevedod& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Reading accepts any of the four variants, whatever flags r has on entry. ModifyRecord and
  // RemoveRecord are narrower and look only for the variant that the flags name.
  if (!FindControllerRecord(parent, L"Verevedod", kVerevedodFamily, L"Extract Record", index, n))
    return false;
  CString type;
  ExtractXMLStringElement(n, L"Type", type);
  // All three flags are assigned, so at most one is true afterwards and none is left over from
  // earlier use of r. All three false stands for the fourth variant, which matches the fallback in
  // VerevedodType.
  r.IsPlus1 = type == L"Plus1";
  r.IsHBM = type == L"HBM";
  r.IsSLR4 = type == L"DOSTREL-SLR4";
  return ExtractFields(n, r, kVerevedodFields);
}

bool CXMLMachineFile::ModifyRecord(const XMLVerevedod& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // The search is for the record's own variant alone. If the file holds an HBM controller and r
  // has IsPlus1 set, nothing is found, and the record counts as missing. The object is a named
  // local so that its rule stays valid during the search.
  const OneType sought(VerevedodType(r));
  IXMLDOMNodePtr n;
  bool found = FindControllerRecord(parent, L"Verevedod", sought.rule, L"Modify Record", index, n);
  // The && keeps ModifyFields from being called with a node that was never found.
  bool written = found && ModifyFields(n, r, kVerevedodFields);
  // Under this policy a missing controller is created even without the create flag, while a failed
  // rewrite leads to a rebuild only with the flag and at index 0.
  return EndControllerModify(mc::CreateAlways, found, written, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVerevedod& r, int index, IXMLDOMNodePtr parent)
{
  // The variant text is worked out from the flags, so the removals of a rebuild are aimed at the
  // same variant that is then created.
  return RemoveByType(rm::VerevedodRemoveText, VerevedodType(r), index, parent);
}

// ---- XMLVurmel ----

bool CXMLMachineFile::CreateRecord(const XMLVurmel& r, IXMLDOMNodePtr parent)
{
  // The type of this controller is data in the record and not a constant, so a rule is built from
  // r.Type for the length of the call.
  return CreateTypedListed(L"CreateRecord (Vurmel)", OneType(r.Type).rule, r, kVurmelFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLVurmel& r, int index, IXMLDOMNodePtr parent)
{
  // Here r is input as well as output: r.Type must name the wanted controller before the call,
  // because the search rule is made from it.
  return ExtractTypedListed(L"Vurmel", OneType(r.Type).rule, r, kVurmelFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLVurmel& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // The search uses the type that r has now. After a change of r.Type, a controller stored under
  // the former type no longer matches and the record is handled as missing.
  return ModifyTypedListed(L"Vurmel", OneType(r.Type).rule, r, kVurmelFields, mc::Replace, create, index,
                           parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVurmel& r, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::VurmelRemoveText, r.Type, index, parent);
}

// ---- XMLTiltRotatorControl ----

bool CXMLMachineFile::CreateRecord(const XMLTiltRotatorControl& r, IXMLDOMNodePtr parent)
{
  return CreateTypedListed(L"CreateRecord (TiltRotatorControl)", rm::TiltRotatorControl, r,
                           kTiltRotatorFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLTiltRotatorControl& r, int index, IXMLDOMNodePtr parent)
{
  // Reading uses the same combined list as creation, while ModifyRecord below uses the one in
  // reverse group order. Both cover the same ten fields.
  return ExtractTypedListed(L"TiltRotatorControl", rm::TiltRotatorControl, r, kTiltRotatorFields, index,
                            parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLTiltRotatorControl& r, bool create, int index,
                                   IXMLDOMNodePtr parent)
{
  // With this policy a failed rewrite is rebuilt only at index 0: the same failure at index 2
  // leaves the other controllers of this kind alone, even with the create flag set. A missing
  // record is rebuilt at any index if the flag is set.
  return ModifyTypedListed(L"TiltRotatorControl", rm::TiltRotatorControl, r, kTiltRotatorModifyFields,
                           mc::RebuildAtZero, create, index, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLTiltRotatorControl&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::TiltRotatorControl, index, parent);
}

// ---- XMLRoadtec ----

bool CXMLMachineFile::CreateRecord(const XMLRoadtec& r, IXMLDOMNodePtr parent)
{
  // Creation goes below the parent it is given. The choice of the machine element is made by the
  // policy in ModifyRecord, not here.
  return CreateTypedListed(L"CreateRecord (Roadtec)", rm::Roadtec, r, kRoadtecFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLRoadtec& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractTypedListed(L"Roadtec", rm::Roadtec, r, kRoadtecFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLRoadtec& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // Like the paving controllers, it is created or rebuilt below the current machine element.
  return ModifyTypedListed(L"Roadtec", rm::Roadtec, r, kRoadtecFields, mc::BelowMachine, create, index,
                           parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLRoadtec&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByType(rm::Roadtec, index, parent);
}

// ---- XMLVermeer ----

bool CXMLMachineFile::CreateRecord(const XMLVermeer& r, IXMLDOMNodePtr parent)
{
  return CreateTypedListed(L"CreateRecord (Vermeer)", rm::Vermeer, r, kVermeerFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLVermeer& r, int index, IXMLDOMNodePtr parent)
{
  return ExtractTypedListed(L"Vermeer", rm::Vermeer, r, kVermeerFields, index, parent);
}

bool CXMLMachineFile::ModifyRecord(const XMLVermeer& r, bool create, int index, IXMLDOMNodePtr parent)
{
  // A missing controller is created whatever the create flag says; the flag matters only after a
  // failed rewrite, and then only at index 0.
  return ModifyTypedListed(L"Vermeer", rm::Vermeer, r, kVermeerFields, mc::CreateAlways, create, index,
                           parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLVermeer&, int index, IXMLDOMNodePtr parent)
{
  // The fixed type rule and the index pick the controller; the record's values play no part, so a
  // default-constructed record serves as the argument.
  return RemoveByType(rm::Vermeer, index, parent);
}
