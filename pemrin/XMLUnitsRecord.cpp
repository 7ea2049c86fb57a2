// The "Units" record of the site-parameters file.
#include "pemrin/XMLSiteFile.h"

namespace {
const wchar_t* const kUnits = L"Units";

// The unit codes in element order. "Dimension" and "GradePrecision" may be missing from a stored
// record: reading or rewriting them does not count for the result.
struct UnitCode {
  const wchar_t* name;
  DWORD XMLUnits::*field;
  bool required;
};
const UnitCode kUnitCodes[] = {{L"HorizontalDistance", &XMLUnits::HorizontalDistance, true},
                               {L"DistancePrecision", &XMLUnits::DistancePrecision, true},
                               {L"VerticalDistance", &XMLUnits::VerticalDistance, true},
                               {L"Length", &XMLUnits::Length, true},
                               {L"Angles", &XMLUnits::Angles, true},
                               {L"Bearings", &XMLUnits::Bearings, true},
                               {L"VerticalCircle", &XMLUnits::VerticalCircle, true},
                               {L"Grade", &XMLUnits::Grade, true},
                               {L"Stationing", &XMLUnits::Stationing, true},
                               {L"Area", &XMLUnits::Area, true},
                               {L"Volume", &XMLUnits::Volume, true},
                               {L"Coords", &XMLUnits::Coords, true},
                               {L"Dimension", &XMLUnits::Dimension, false},
                               {L"GradePrecision", &XMLUnits::GradePrecision, false}};
} // namespace

bool CXMLSiteFile::AppendLockedDialogCtrl(const IXMLDOMNodePtr& units, WORD dialog,
                                          const std::vector<DWORD>& ids)
{
  IXMLDOMNodePtr ctrl;
  if (!AppendXMLElement(units, L"LockedDialogCtrl", ctrl, L"CreateRecord (Units)") ||
      !AppendXMLDWORDElement(ctrl, L"IDD", static_cast<DWORD>(dialog)))
    return false;
  for (DWORD id : ids)
    if (!AppendXMLDWORDElement(ctrl, L"ID", id))
      return false;
  return true;
}

bool CXMLSiteFile::CreateRecord(const XMLUnits& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!CreateRecordElement(parent, kUnits, L"CreateRecord (Units)", node))
    return false;
  for (const UnitCode& code : kUnitCodes)
    if (!AppendXMLDWORDElement(node, code.name, r.*code.field))
      return false;
  for (DWORD id : r.LockedMenuItems)
    if (!AppendXMLDWORDElement(node, L"LockedMenuItem", id))
      return false;
  for (const auto& [dialog, ids] : r.LockedDialogCtrls)
    if (!AppendLockedDialogCtrl(node, dialog, ids))
      return false;
  return AppendProtected(node, L"SupervisorPassword", r.SupervisorPassword) &&
         AppendXMLboolElement(node, L"UseBearings", r.UseBearings) &&
         AppendXMLDoubleElement(node, L"BearingOffset", r.BearingOffset);
}

bool CXMLSiteFile::ExtractRecord(XMLUnits& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kUnits, kUnits, L"Extract Record", index, node))
    return false;
  bool ok = true;
  for (const UnitCode& code : kUnitCodes) {
    bool read = ExtractXMLDWORDElement(node, code.name, r.*code.field);
    if (code.required)
      ok &= read;
  }

  r.LockedMenuItems.clear();
  for (DWORD id = 0;
       ExtractXMLDWORDElement(node, L"LockedMenuItem", id, static_cast<int>(r.LockedMenuItems.size()));)
    r.LockedMenuItems.push_back(id);

  r.LockedDialogCtrls.clear();
  IXMLDOMNodePtr ctrl;
  for (int n = 0; ExtractXMLElement(node, L"LockedDialogCtrl", ctrl, kUnits, n); ++n) {
    DWORD dialog = 0;
    if (!ExtractXMLDWORDElement(ctrl, L"IDD", dialog))
      continue;
    std::vector<DWORD> ids;
    for (DWORD id = 0; ExtractXMLDWORDElement(ctrl, L"ID", id, static_cast<int>(ids.size()));)
      ids.push_back(id);
    r.LockedDialogCtrls[static_cast<WORD>(dialog & 0xFFFF)] = std::move(ids);
  }

  ok &= ExtractProtected(node, L"SupervisorPassword", r.SupervisorPassword);
  ExtractXMLboolElement(node, L"UseBearings", r.UseBearings);
  ExtractXMLDoubleElement(node, L"BearingOffset", r.BearingOffset);
  return ok;
}

bool CXMLSiteFile::ModifyRecord(const XMLUnits& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr node;
  if (!FindRecord(parent, kUnits, kUnits, L"Modify Record", index, node))
    return false;
  bool ok = true;
  for (const UnitCode& code : kUnitCodes) {
    bool written = ModifyXMLDWORDElement(node, code.name, r.*code.field);
    if (code.required)
      ok &= written;
  }

  RemoveAllChildren(node, L"LockedMenuItem");
  for (DWORD id : r.LockedMenuItems)
    ok &= AppendXMLDWORDElement(node, L"LockedMenuItem", id);

  RemoveAllChildren(node, L"LockedDialogItem");
  RemoveAllChildren(node, L"LockedDialogCtrl");
  for (const auto& [dialog, ids] : r.LockedDialogCtrls)
    if (!AppendLockedDialogCtrl(node, dialog, ids))
      return false;

  ok &= ModifyProtected(node, L"SupervisorPassword", r.SupervisorPassword);
  ModifyXMLboolElement(node, L"UseBearings", r.UseBearings);
  ModifyXMLDoubleElement(node, L"BearingOffset", r.BearingOffset);
  return ok;
}

bool CXMLSiteFile::RemoveRecord(const XMLUnits&, int index, IXMLDOMNodePtr parent)
{
  return RemoveRecordElement(parent, kUnits, kUnits, CString(), index);
}
