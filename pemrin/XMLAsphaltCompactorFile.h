// The asphalt compactor's quantity display settings, kept in its machine element of the machine
// file: which quantity buttons and overlay texts are shown and enabled, and for each quantity
// with settings its bounds, display range, absolute-value switch and units.
//
// "AsphaltCompactor"
//   "ButtonEntries"  / "OverlayEntries"   one "Entry" ("Name", "Enabled") per entry, in order
//   one element per quantity, named by its XML name ("Stiffness", "Temperature", ...):
//     "LowerBoundEnabled", "LowerBound", "UpperBoundEnabled", "UpperBound"   with bounds
//     "DisplayRange"                                                        with a display range
//     "UseAbsoluteValue"                                                    with the switch
//     "SupportedUnits" (repeated), "InputUnits", "DisplayUnits"
#pragma once

#include "pemrin/AsphaltCompactorQuantity.h"
#include "pemrin/XMLMachineFile.h"

#include <map>
#include <utility>
#include <vector>

// The settings of one quantity. The "has" flags say which optional groups the record has; they
// are not stored, and reading follows them, not the file.
struct XMLAsphaltCompactorQuantity {
  CString xmlName;
  CString displayName;
  bool hasBounds = false;
  bool lowerBoundEnabled = false;
  double lowerBound = 0.0;
  bool upperBoundEnabled = false;
  double upperBound = 0.0;
  bool hasDisplayRange = false;
  double displayRange = 0.0;
  bool hasUseAbsoluteValue = false;
  bool useAbsoluteValue = false;
  std::vector<int> supportedUnits;
  int inputUnits = -1; // -1: no unit chosen yet
  int displayUnits = -1;

  XMLAsphaltCompactorQuantity() = default;
  XMLAsphaltCompactorQuantity(const CString& name, const CString& display, bool bounds, bool displayRangeField,
                              bool useAbsoluteValueField);
  bool operator==(const XMLAsphaltCompactorQuantity&) const = default;
};

// The whole set: button and overlay entries (quantity XML name, enabled) and the quantities.
struct XMLAsphaltCompactor {
  std::vector<std::pair<CString, bool>> buttonEntries;
  std::vector<std::pair<CString, bool>> overlayEntries;
  std::map<AsphaltCompactorQuantity, XMLAsphaltCompactorQuantity> quantities;

  // No entries; stiffness, temperature, speed, frequency and amplitude with the fields their
  // traits declare.
  XMLAsphaltCompactor();
  bool operator==(const XMLAsphaltCompactor&) const = default;
};

class CXMLAsphaltCompactorFile : public CXMLMachineFile {
public:
  // Shares the file's document and current machine element.
  explicit CXMLAsphaltCompactorFile(const CXMLMachineFile* file) : CXMLMachineFile(file) {}

  bool CreateRecord(const XMLAsphaltCompactorQuantity& record, IXMLDOMNodePtr parent = nullptr);
  bool ExtractRecord(XMLAsphaltCompactorQuantity& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAsphaltCompactorQuantity& record, bool replace, int index = 0,
                    IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAsphaltCompactorQuantity& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

  bool CreateRecord(const XMLAsphaltCompactor& record, IXMLDOMNodePtr parent = nullptr);
  // Reads the quantities the record's map holds; others in the file are not read.
  bool ExtractRecord(XMLAsphaltCompactor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool ModifyRecord(const XMLAsphaltCompactor& record, bool replace, int index = 0, IXMLDOMNodePtr parent = nullptr);
  bool RemoveRecord(const XMLAsphaltCompactor& record, int index = 0, IXMLDOMNodePtr parent = nullptr);

private:
  // Moves the children `name` of `record` behind its other children, so that a rewritten record
  // keeps the order its first writing gave it; false when there is no such child.
  bool MoveToEnd(const IXMLDOMNodePtr& record, const CString& name, const CString& context);
  bool AppendEntries(const IXMLDOMNodePtr& record, const CString& listName,
                     const std::vector<std::pair<CString, bool>>& entries, const CString& context);
  // false when the list element is missing (`found` false) or an entry cannot be read.
  bool ExtractEntries(const IXMLDOMNodePtr& record, const CString& listName,
                      std::vector<std::pair<CString, bool>>& entries, bool& found);
};

// The entry point of the compactor's machine model; every operation on a null file is false.
struct AsphaltCompactorXMLHandler {
  static bool Extract(CXMLMachineFile* file, XMLAsphaltCompactor& compactor);
  // Modifies with replace at index 0: a missing or damaged record is written anew.
  static bool Modify(CXMLMachineFile* file, const XMLAsphaltCompactor& compactor);
  // Removes every "AsphaltCompactor" of the machine; true (also when there was none).
  static bool Remove(CXMLMachineFile* file, const XMLAsphaltCompactor& compactor);
};
