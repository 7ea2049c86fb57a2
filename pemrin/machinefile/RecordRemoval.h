// The removal rules of the machine file's records: for each record kind, the element that its
// RemoveRecord detaches, the look-up context of the not-found text and the whole last-error text
// left when no document is open. CXMLMachineFile's removal engine (RemoveByPosition, RemoveByKey,
// RemoveByType) takes one of these rules, so each RemoveRecord overload is a single call.
#pragma once

namespace machinefile_removal {

// One rule ties a record kind to a single element name. Besides the removals, CreateListed,
// ExtractListed and ModifyListed take the same rule and use its element, so the name that is
// written, looked up and detached cannot drift apart. The struct holds borrowed pointers to string
// literals, which live for the whole program, so rules can be constants and need no cleanup.
struct Rule {
  // This is part of the stored document format. Changing the string for a kind that goes through
  // CreateListed or ExtractListed makes new documents use the new name, while records already
  // stored under the old one are no longer found.
  const wchar_t* element;
  // The field-list steps do not use this: ExtractListed and ModifyListed pass FindRecord their own
  // "Extract Record" and "Modify Record" labels, so a change here does not alter their look-ups.
  const wchar_t* context;
  // The text is kept whole instead of being built from the element name, because the wording
  // varies between kinds: some say "Remove ... Record", others "RemoveRecord (...)" or "Remove
  // Record (...)".
  const wchar_t* removeText;
  // The element at position 0 is removed whatever index the caller gives.
  bool firstOnly = false;
};

// The controller records stored as "ControlInterface" elements, removed by their "Type" child.
struct TypeRule {
  // There is no element member as in Rule, because the records selected through a TypeRule share
  // one element name and differ by their "Type" child.
  const wchar_t* removeText;
  // Points to an array that the rule does not own. The array must outlive the rule, which holds
  // here because both are namespace-scope constants.
  const wchar_t* const* types; // the "Type" texts that select an element
  // The pointer above carries no length, so this count must equal the number of entries in the
  // array. A smaller count leaves the last texts unselected, and a larger one reads past the end.
  int typeCount;
};

// The preprocessor replaces this name where MF_POSITION is used, not where that macro is defined,
// so it has to stay defined until the last MF_POSITION line below.
#define MF_CONTEXT L"Remove Record"
// Fills the first three members and leaves firstOnly at its default of false, so the caller's
// index counts. For example, the Crane line becomes a Rule with element "Crane", context "Remove
// Record", its own text and firstOnly false. The variables are inline, so several source files can
// include this header and share one definition.
#define MF_POSITION(id, element, text)                                                                       \
  inline constexpr Rule id                                                                                   \
  {                                                                                                          \
    element, MF_CONTEXT, text                                                                                \
  }

// Position rule: the element at position `index`.
MF_POSITION(Trencher, L"Trencher", L"Remove Trencher Record: No DOM Document open");
MF_POSITION(Crane, L"Crane", L"Remove Crame Record: No DOM Document open");
MF_POSITION(ReverseSwitch, L"ReverseSwitch", L"Remove ReverseSwitch Record: No DOM Document open");
MF_POSITION(Propulsion, L"Propulsion", L"Remove Propulsion Record: No DOM Document open");
MF_POSITION(GNSSRadio, L"GNSSRadio", L"Remove GNSSRadio Record: No DOM Document open");
MF_POSITION(IPModem, L"IPModem", L"Remove IPModem Record: No DOM Document open");
MF_POSITION(Serial, L"Serial", L"Remove Serial Record: No DOM Document open");
MF_POSITION(GNSSAntenna, L"GNSSAntenna", L"Remove GNSSAntenna Record: No DOM Document open");
MF_POSITION(Sorvik, L"Sorvik", L"Remove Sorvik Record: No DOM Document open");
// The identifier and the element name are independent. The identifier can be renamed freely in the
// code, but "Dimensions" is what stands in the document.
MF_POSITION(VehicleDimensions, L"Dimensions", L"Remove XMLVehicleDimensions Record: No DOM Document open");
MF_POSITION(Tarvello, L"Tarvello", L"Remove XMLTarvello Record: No DOM Document open");
MF_POSITION(AgScraper, L"AgScraper", L"Remove XMLAgScraper Record: No DOM Document open");
MF_POSITION(RangePoleDimensions, L"RangePoleDimensions",
            L"Remove RangePoleDimensions Record: No DOM Document open");
MF_POSITION(Color, L"BodyColor", L"Remove Color Record: No DOM Document open");
MF_POSITION(RoadFeature, L"RoadFeature", L"Remove RoadFeature Record: No DOM Document open");
MF_POSITION(TnrCompass, L"TnrCompass", L"Remove TnrCompass Record: No DOM Document open");
MF_POSITION(ImuCompass, L"ImuCompass", L"Remove ImuCompass Record: No DOM Document open");
MF_POSITION(APSTiltSensor, L"APSTiltSensor", L"Remove APSTiltSensor Record: No DOM Document open");
MF_POSITION(APSSensors, L"APSSensors", L"Remove APSSensors Record: No DOM Document open");
MF_POSITION(SteeringButton, L"SteeringButton", L"Remove SteeringButton Record: No DOM Document open");
MF_POSITION(GradeIndicator, L"GradeIndicator", L"Remove GradeIndicator Record: No DOM Document open");
MF_POSITION(AudibleGuidance, L"AudibleGuidance", L"Remove AudibleGuidance Record: No DOM Document open");
// The element is "ExcavatorBucket", not the identifier's name, and it is a different element from
// "Excavator" in the next rule.
MF_POSITION(ExcavatorAttachment, L"ExcavatorBucket", L"Remove ExcavatorBucket Record: No DOM Document open");
MF_POSITION(Excavator, L"Excavator", L"Remove Excavator Record: No DOM Document open");
MF_POSITION(Hobrisk, L"Hobrisk", L"Remove Hobrisk Record: No DOM Document open");
MF_POSITION(WheelLoaderBucket, L"WheelLoaderBucket",
            L"Remove WheelLoaderBucket Record: No DOM Document open");
MF_POSITION(WheelLoader, L"WheelLoader", L"Remove WheelLoader Record: No DOM Document open");
MF_POSITION(SnowGroomer, L"SnowGroomer", L"Remove SnowGroomer Record: No DOM Document open");
MF_POSITION(RotaryMixer, L"RotaryMixer", L"Remove RotaryMixer Record: No DOM Document open");
MF_POSITION(DrillHead, L"DrillHead", L"Remove DrillHead Record: No DOM Document open");
MF_POSITION(Drill, L"Drill", L"Remove Drill Record: No DOM Document open");
MF_POSITION(DumpTruck, L"DumpTruck", L"Remove DumpTruck Record: No DOM Document open");
// Written out without MF_POSITION because its look-up context is "Extract Record", while the macro
// would set "Remove Record".
inline constexpr Rule HaulItem{L"HaulList", L"Extract Record",
                               L"Remove HaulList Record: No DOM Document open"};
MF_POSITION(PolygonDrawing, L"PolygonDrawing", L"Remove PolygonDrawing Record: No DOM Document open");
MF_POSITION(CustomMachine, L"CustomMachine", L"Remove CustomMachine Record: No DOM Document open");
MF_POSITION(GradeSetPoint, L"GradeSetPoint", L"Remove GradeSetPoint Record: No DOM Document open");
MF_POSITION(Navigation, L"Navigation", L"Remove Navigation Record: No DOM Document open");
MF_POSITION(DesignTransitions, L"DesignTransitions",
            L"Remove DesignTransitions Record: No DOM Document open");
MF_POSITION(DistanceSensor, L"Distance", L"Remove Distance Record: No DOM Document open");
MF_POSITION(RotationSensor, L"Rotation", L"Remove Rotation Record: No DOM Document open");
MF_POSITION(Paver, L"Paver", L"Remove Paver Record: No DOM Document open");
MF_POSITION(PaverScreed, L"Screed", L"Remove Screed Record: No DOM Document open");
MF_POSITION(Payload, L"Payload", L"Remove Payload Record: No DOM Document open");
// The element name has no space, but the message does. The two strings are separate arguments, so
// the message can be worded for reading without affecting the look-up.
MF_POSITION(TransitionError, L"TransitionError", L"Remove Transition Error Record: No DOM Document open");
MF_POSITION(Mold, L"Mold", L"Remove Mold Record: No DOM Document open");
MF_POSITION(Curber, L"Curber", L"Remove Curber Record: No DOM Document open");
MF_POSITION(Multipliers, L"Multipliers", L"Remove Multipliers Record: No DOM Document open");
MF_POSITION(Vendrak, L"Vendrak", L"Remove Vendrak Record: No DOM Document open");
// To find this rule from a document or an error message, search for "VAVO"; the identifier appears
// in neither string.
MF_POSITION(JDID, L"VAVO", L"Remove VAVO Record: No DOM Document open");
// The outside dozer controller's record; its removal also takes the "Vodozori" element at the
// same position.
MF_POSITION(Vodozori, L"KomatsuAdvanced", L"Remove KomatsuAdvanced Record: No DOM Document open");
MF_POSITION(MastlessDozer, L"MastlessDozer", L"Remove MastlessDozer Record: No DOM Document open");
MF_POSITION(TervascLPS, L"TervascLPS", L"Remove TervascLPS Record: No DOM Document open");
// The control box's long-range link is written as "DOSTREL-TERVASC-LPS" (see its writer); the
// removal detaches that element, so that a rewrite does not leave the old copy behind.
inline constexpr Rule DostrelTervascLPS{L"DOSTREL-TERVASC-LPS", L"Remove Record (Dostrel-LL-LPS)",
                                        L"RemoveRecord (Dostrel-LL-LPS): No DOM Document open", true};
// The trailing true sets firstOnly, so a call with index 3 still detaches the first "Dostrel-PID"
// element.
inline constexpr Rule DostrelPID{L"Dostrel-PID", L"Remove Record (Dostrel-PID)",
                                 L"Remove Record (Dostrel-PID): No DOM Document open", true};
// XML names are case-sensitive, so the capitals in "VALVE" and the mixed case of the neighbouring
// Dostrel names must be kept exactly.
inline constexpr Rule DostrelValve{L"VALVE", L"Remove Record (VALVE)",
                                   L"Remove Record (VALVE): No DOM Document open", true};
// Unlike the three Dostrel rules before it, this one leaves firstOnly at false, so the index given
// by the caller selects the element.
inline constexpr Rule DostrelPlus1{L"Dostrel-PLUS1", L"Remove Record (Dostrel-PLUS1)",
                                   L"Remove Record (Dostrel-PLUS1): No DOM Document open"};

// Key rule: at index 0 with a key set, the first element whose key child equals the key.
inline constexpr Rule Offset3D{L"PointOfInterest", L"Extract Record",
                               L"Remove PointOfInterest Record: No DOM Document open"};
// A key rule has the same type as a position rule, and nothing in it marks the difference or names
// the key child. The choice lies in which engine method receives the rule and with what arguments.
inline constexpr Rule BladeWear{L"TwoDimensionalWearAdjustment", L"Extract Record",
                                L"RemoveRecord TwoDimensionalWearAdjustment: No DOM Document open"};
inline constexpr Rule Offset2D{L"Offset2D", L"Extract Record",
                               L"Remove Offset2D Record: No DOM Document open"};
inline constexpr Rule TiltOffset{L"TiltOffset", L"Extract Record",
                                 L"Remove TiltOffset Record: No DOM Document open"};
// Names the same element that the type rules below work on, but carries no "Type" text, so the
// rule by itself does not tell one controller kind from another.
inline constexpr Rule ControlInterface{L"ControlInterface", L"Extract Record",
                                       L"Remove Control Interface Record: No DOM Document open"};
// Position rules again, with the caller's index and the "Remove Record" context. They stand after
// the key rules, which is why MF_POSITION is undefined only after them.
MF_POSITION(LightBar, L"LightBar", L"Remove LightBar Record: No DOM Document open");
MF_POSITION(Inclinometer, L"Inclinometer", L"Remove Inclinometer Record: No DOM Document open");
MF_POSITION(Implement, L"Implement", L"Remove Implement Record: No DOM Document open");

#undef MF_POSITION
#undef MF_CONTEXT

// Type rule: the "ControlInterface" elements from position `index` on, by their "Type".
#define MF_TYPE(id, type, text)                                                                              \
  inline constexpr const wchar_t* id##Types[] = {type};                                                      \
  inline constexpr TypeRule id                                                                               \
  {                                                                                                          \
    text, id##Types, 1                                                                                       \
  }

// Each MF_TYPE line defines two constants: here KordelTypes, an array holding the one text
// "Kordel", and Kordel, the rule that points to it with a count of 1. The array comes first
// because the rule's initializer refers to it.
MF_TYPE(Kordel, L"Kordel", L"Remove Kordel Record: No DOM Document open");
MF_TYPE(Navitronic, L"Navitronic", L"Remove Navitronic Record: No DOM Document open");
// The "Type" text contains a space that the identifier cannot have. This text and the next begin
// with the same word as an entry of SNetTypes below, so they are distinct only when compared as
// whole strings.
MF_TYPE(WirtgenSP, L"Wirtgen SP", L"Remove WirtgenSP Record: No DOM Document open");
MF_TYPE(WirtgenPLC, L"Wirtgen PLC", L"Remove WirtgenPLC Record: No DOM Document open");
MF_TYPE(GandZ, L"Guntert and Zimmerman", L"Remove GandZ Record: No DOM Document open");
MF_TYPE(MillerFormless, L"Miller Formless", L"Remove MillerFormless Record: No DOM Document open");
MF_TYPE(PowerCurber, L"Power Curber", L"Remove PowerCurber Record: No DOM Document open");
MF_TYPE(PowerPaver, L"Power Paver", L"Remove PowerPaver Record: No DOM Document open");
MF_TYPE(GomacoGPlus, L"Gomaco G+", L"Remove GomacoGPlus Record: No DOM Document open");
MF_TYPE(Volvo, L"Volvo", L"Remove Volvo Record: No DOM Document open");
MF_TYPE(ParkBully, L"ParkBully", L"Remove ParkBully Record: No DOM Document open");
MF_TYPE(AsciiIO, L"AsciiIO", L"Remove AsciiIO Record: No DOM Document open");
// The "Type" text is unrelated to the identifier, and it is the text, not the identifier, that has
// to equal what the document holds.
MF_TYPE(TiltRotatorControl, L"Farnook Engcon", L"Remove TiltRotatorControl Record: No DOM Document open");
MF_TYPE(Roadtec, L"Roadtec", L"Remove Roadtec Record: No DOM Document open");
MF_TYPE(Razoriv, L"Razoriv", L"Remove Razoriv Record: No DOM Document open");
MF_TYPE(Tesmec, L"Tesmec", L"Remove Tesmec Record: No DOM Document open");
MF_TYPE(Trencor, L"Trencor", L"Remove Trencor Record: No DOM Document open");
MF_TYPE(Vermeer, L"Vermeer", L"Remove Vermeer Record: No DOM Document open");
#undef MF_TYPE

// Several "Type" texts stand for one record kind here, so the array is written by hand; MF_TYPE
// can only make arrays of one entry.
inline constexpr const wchar_t* SNetTypes[] = {L"VAra", L"VAra J1939", L"Wirtgen", L"Zuzizoru",
                                               L"VAra RS232"};
// The 5 matches the five texts above and must be changed together with them. With a sixth text
// added and the count left at 5, elements of that type would stay in the document.
inline constexpr TypeRule SNet{L"Remove VAra Record: No DOM Document open", SNetTypes, 5};
// The Verevedod and Vurmel removals take their "Type" from the record (RemoveByType with a text).
inline constexpr const wchar_t* VerevedodRemoveText = L"Remove Verevedod Record: No DOM Document open";
// Only the message can be a constant here. A TypeRule would also need its list of types fixed at
// compile time, whereas this type is known once a record is given.
inline constexpr const wchar_t* VurmelRemoveText = L"Remove Vurmel Record: No DOM Document open";

} // namespace machinefile_removal
