// The "Units" record of the site-parameters file.
#include "pemrin/XMLSiteFile.h"

namespace {
const wchar_t* const kUnits = L"Units";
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
  const std::pair<const wchar_t*, DWORD> codes[] = {{L"HorizontalDistance", r.HorizontalDistance},
                                                    {L"DistancePrecision", r.DistancePrecision},
                                                    {L"VerticalDistance", r.VerticalDistance},
                                                    {L"Length", r.Length},
                                                    {L"Angles", r.Angles},
                                                    {L"Bearings", r.Bearings},
                                                    {L"VerticalCircle", r.VerticalCircle},
                                                    {L"Grade", r.Grade},
                                                    {L"Stationing", r.Stationing},
                                                    {L"Area", r.Area},
                                                    {L"Volume", r.Volume},
                                                    {L"Coords", r.Coords},
                                                    {L"Dimension", r.Dimension},
                                                    {L"GradePrecision", r.GradePrecision}};
  for (const auto& [name, value] : codes)
    if (!AppendXMLDWORDElement(node, name, value))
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
  auto required = [&](const wchar_t* name, DWORD& field) { ok &= ExtractXMLDWORDElement(node, name, field); };
  required(L"HorizontalDistance", r.HorizontalDistance);
  required(L"DistancePrecision", r.DistancePrecision);
  required(L"VerticalDistance", r.VerticalDistance);
  required(L"Length", r.Length);
  required(L"Angles", r.Angles);
  required(L"Bearings", r.Bearings);
  required(L"VerticalCircle", r.VerticalCircle);
  required(L"Grade", r.Grade);
  required(L"Stationing", r.Stationing);
  required(L"Area", r.Area);
  required(L"Volume", r.Volume);
  required(L"Coords", r.Coords);
  ExtractXMLDWORDElement(node, L"Dimension", r.Dimension);
  ExtractXMLDWORDElement(node, L"GradePrecision", r.GradePrecision);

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
  auto required = [&](const wchar_t* name, DWORD field) { ok &= ModifyXMLDWORDElement(node, name, field); };
  required(L"HorizontalDistance", r.HorizontalDistance);
  required(L"DistancePrecision", r.DistancePrecision);
  required(L"VerticalDistance", r.VerticalDistance);
  required(L"Length", r.Length);
  required(L"Angles", r.Angles);
  required(L"Bearings", r.Bearings);
  required(L"VerticalCircle", r.VerticalCircle);
  required(L"Grade", r.Grade);
  required(L"Stationing", r.Stationing);
  required(L"Area", r.Area);
  required(L"Volume", r.Volume);
  required(L"Coords", r.Coords);
  ModifyXMLDWORDElement(node, L"Dimension", r.Dimension);
  ModifyXMLDWORDElement(node, L"GradePrecision", r.GradePrecision);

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
