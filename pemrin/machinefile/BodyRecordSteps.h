// Steps that the machine-body records share beyond the common record steps of the machine file.
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/RecordFields.h"

struct MachineBodySteps {
  // The inclinometer rule of the body records: the inclinometer nested in `element`, found by its
  // mount point; failing that, the bus node id `legacyId` that older files held instead, which
  // becomes the sensor's node id with the serial number 4294967295. False when neither is there.
  static bool ReadInclinometer(CXMLMachineFile& file, const IXMLDOMNodePtr& element, XMLInclinometer& sensor,
                               const wchar_t* legacyId);
  // Removes every list member of `member`'s kind under `parent` (by position 0, until none is left).
  template <class R>
  static void RemoveAll(CXMLMachineFile& file, const R& member, const IXMLDOMNodePtr& parent)
  {
    while (file.RemoveRecord(member, 0, parent)) {
    }
  }
  // Writes a list beside its body anew under `parent`: every member of the kind removed, then each
  // entry created in list order; false when one could not be written (the rest are still written).
  template <class R>
  static bool RewriteList(CXMLMachineFile& file, const std::vector<R>& list, const IXMLDOMNodePtr& parent)
  {
    RemoveAll(file, R(), parent);
    bool ok = true;
    for (const auto& member : list)
      ok = file.CreateRecord(member, parent) && ok;
    return ok;
  }
  // The rebuild of a body whose list stands beside it: the body's creation writes the list again,
  // so the members just written go first and the list stands once.
  template <class B, class R>
  static bool RebuildWithList(CXMLMachineFile& file, bool written, bool create, int index, const B& body,
                              const IXMLDOMNodePtr& bodyParent, const R& member,
                              const IXMLDOMNodePtr& listParent)
  {
    if (!written && create && index == 0)
      RemoveAll(file, member, listParent);
    return file.RebuildIfNeeded(written, create, index, body, bodyParent);
  }

  // The three operations of a boom machine whose children are its inclinometers, listed by
  // `sensors` as (sensor, older id name), followed by the plain children listed by `fields`.
  template <class R, class S, class V>
  static bool CreateBoom(CXMLMachineFile& file, const machinefile_removal::Rule& kind, const wchar_t* label,
                         const R& r, S sensors, V fields, const IXMLDOMNodePtr& parent)
  {
    IXMLDOMNodePtr n;
    if (!file.BeginCreate(parent, kind.element, label, n))
      return false;
    bool ok = true;
    sensors(r,
            [&](const XMLInclinometer& sensor, const wchar_t*) { ok = ok && file.CreateRecord(sensor, n); });
    return ok && file.AppendFields(n, r, fields);
  }
  template <class R, class S, class V>
  static bool ExtractBoom(CXMLMachineFile& file, const machinefile_removal::Rule& kind, R& r, S sensors,
                          V fields, int index, const IXMLDOMNodePtr& parent)
  {
    IXMLDOMNodePtr n;
    if (!file.FindRecord(parent, kind.element, kind.element, L"Extract Record", index, n))
      return false;
    bool result = true;
    sensors(r, [&](XMLInclinometer& sensor, const wchar_t* legacyId) {
      result = ReadInclinometer(file, n, sensor, legacyId) && result;
    });
    return file.ExtractFields(n, r, fields) && result;
  }
  template <class R, class S, class V>
  static bool ModifyBoom(CXMLMachineFile& file, const machinefile_removal::Rule& kind, const R& r, S sensors,
                         V fields, bool create, int index, const IXMLDOMNodePtr& parent)
  {
    IXMLDOMNodePtr n;
    if (!file.FindRecord(parent, kind.element, kind.element, L"Modify Record", index, n))
      return file.m_bOpen && create && file.CreateRecord(r, parent);
    bool ok = file.ModifyFields(n, r, fields);
    sensors(r, [&](const XMLInclinometer& sensor, const wchar_t*) {
      ok = file.ModifyRecord(sensor, false, 0, n) && ok;
    });
    return file.RebuildIfNeeded(ok, create, index, r, parent);
  }

  // Reads list members of the kind at positions 0, 1, 2 ... under `parent`, each into a fresh
  // record, until one cannot be read.
  template <class R>
  static void ReadList(CXMLMachineFile& file, std::vector<R>& list, const IXMLDOMNodePtr& parent)
  {
    list.clear();
    for (int i = 0;; ++i) {
      R member;
      if (!file.ExtractRecord(member, i, parent))
        break;
      list.push_back(member);
    }
  }
};
