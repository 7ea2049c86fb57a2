// The machine file's document and machines: the new document, the "Machine" elements with their
// "name" attribute, and the header values below each machine.
#include "pemrin/XMLMachineFile.h"

namespace {

const wchar_t* const kRootName = L"HalvexMachinery";
const wchar_t* const kNoMatchingName = L"Could not find a <Machine> tag with matching \"name\" attribute";

} // namespace

bool CXMLMachineFile::NewDocument()
{
  if (!CreateDocument(L" version='1.0' encoding='UTF-8'  standalone='no' ", kRootName))
    return false;
  // The old machine element belonged to the document just emptied.
  m_pMachineElement = nullptr;
  m_bChanged = false;
  return true;
}

// ---- machines ----

bool CXMLMachineFile::LocateMachine(int index, const CString& context)
{
  IXMLDOMNodePtr machine;
  if (!ExtractXMLElement(m_pRoot, L"Machine", machine, context, index)) {
    if (index == 0)
      m_pMachineElement = nullptr;
    return false;
  }
  m_pMachineElement = machine;
  return true;
}

bool CXMLMachineFile::LocateMachineByName(const CString& name, const CString& context)
{
  for (int index = 0;; ++index) {
    if (!LocateMachine(index, context))
      return SetError(context + L": " + kNoMatchingName);
    CString candidate;
    if (MachineName(m_pMachineElement, candidate) && candidate == name)
      return true;
  }
}

bool CXMLMachineFile::MachineName(const IXMLDOMNodePtr& machine, CString& name)
{
  IXMLDOMElementPtr element = machine;
  if (!element)
    return false;
  _variant_t value = element->getAttribute(L"name");
  if (value.vt == VT_NULL || value.vt == VT_EMPTY)
    return false;
  _bstr_t text = static_cast<_bstr_t>(value);
  name = text.length() ? CString(static_cast<const wchar_t*>(text)) : CString();
  return true;
}

bool CXMLMachineFile::SetMachineName(const IXMLDOMNodePtr& machine, const CString& name)
{
  IXMLDOMElementPtr element = machine;
  if (!element)
    return false;
  element->setAttribute(L"name", _variant_t(name.GetString()));
  return true;
}

bool CXMLMachineFile::CreateHeader(const XMLMachine& header)
{
  if (!m_bOpen)
    return DocNotOpenError(L"CreateHeader");
  if (!m_pRoot)
    return NodeNotFoundError(L"CreateHeader", kRootName, 0);
  // Clear the machines. A first machine that has no readable header stays (and everything after
  // it); one without a name is removed directly, so that the clearing always advances.
  XMLMachine scratch;
  while (ExtractHeader(scratch, 0)) {
    CString name;
    if (MachineName(m_pMachineElement, name)) {
      if (RemoveMachine(name))
        continue;
    }
    m_pRoot->removeChild(m_pMachineElement);
  }
  m_pMachineElement = nullptr;
  IXMLDOMNodePtr machine;
  if (!AppendXMLElement(m_pRoot, L"Machine", machine, L"CreateHeader"))
    return false;
  m_pMachineElement = machine;
  SetMachineName(machine, header.Name);
  return AppendHeaderChildren(machine, header);
}

bool CXMLMachineFile::AppendHeaderChildren(const IXMLDOMNodePtr& m, const XMLMachine& h)
{
  return AppendXMLStringElement(m, L"CreatedBy", h.CreatedBy) &&
         AppendXMLStringElement(m, L"BuildVersion", DllVersion()) &&
         AppendXMLStringElement(m, L"Type", h.Type) &&
         AppendXMLStringElement(m, L"ElevationImplement", h.ElevationImplement) &&
         AppendXMLStringElement(m, L"ElevationPOI", h.ElevationPOI) &&
         AppendXMLStringElement(m, L"SteeringImplement", h.SteeringImplement) &&
         AppendXMLStringElement(m, L"SteeringPOI", h.SteeringPOI) &&
         AppendXMLStringElement(m, L"TopoImplement", h.TopoImplement) &&
         AppendXMLStringElement(m, L"TopoPOI", h.TopoPOI) &&
         AppendXMLStringElement(m, L"PositionCheckImplement", h.PositionCheckImplement) &&
         AppendXMLStringElement(m, L"PositionCheckPOI", h.PositionCheckPOI) &&
         AppendXMLStringElement(m, L"CurrentSensorType", h.CurrentSensorType) &&
         AppendXMLStringElement(m, L"CurrentMountPoint", h.CurrentMountPoint) &&
         AppendXMLStringElement(m, L"CurrentPositionInput", h.CurrentPositionInput) &&
         AppendXMLStringElement(m, L"CurrentControlType", h.CurrentControlType) &&
         AppendXMLStringElement(m, L"CurrentSensorInput", h.CurrentSensorInput) &&
         AppendXMLDWORDElement(m, L"Last2D3DButtonCombo", h.Last2D3DButtonCombo) &&
         AppendXMLIntElement(m, L"SetPointIndex", h.SetPointIndex) &&
         AppendXMLDWORDElement(m, L"SectionViewTextLeft", h.SectionViewTextLeft) &&
         AppendXMLDWORDElement(m, L"SectionViewTextMid", h.SectionViewTextMid) &&
         AppendXMLDWORDElement(m, L"SectionViewTextRight", h.SectionViewTextRight) &&
         AppendXMLDWORDElement(m, L"ProfileViewTextLeft", h.ProfileViewTextLeft) &&
         AppendXMLDWORDElement(m, L"ProfileViewTextMid", h.ProfileViewTextMid) &&
         AppendXMLDWORDElement(m, L"ProfileViewTextRight", h.ProfileViewTextRight) &&
         AppendXMLDWORDElement(m, L"PlanViewTextLeft", h.PlanViewTextLeft) &&
         AppendXMLDWORDElement(m, L"PlanViewTextMid", h.PlanViewTextMid) &&
         AppendXMLDWORDElement(m, L"PlanViewTextRight", h.PlanViewTextRight) &&
         AppendXMLDWORDElement(m, L"TextViewTextLeft", h.TextViewTextLeft) &&
         AppendXMLboolElement(m, L"CrossHairVisible", h.CrossHairVisible) &&
         AppendXMLboolElement(m, L"ImplementHighlightsVisible", h.ImplementHighlightsVisible) &&
         AppendXMLIntElement(m, L"PathRegressionPointCount", h.PathRegressionPointCount) &&
         AppendXMLDoubleElement(m, L"PathRegressionPointSeparation", h.PathRegressionPointSeparation);
}

bool CXMLMachineFile::ExtractHeader(XMLMachine& header, int index)
{
  if (!m_bOpen)
    return DocNotOpenError(L"Extract Header");
  if (!LocateMachine(index, L"Extract Header"))
    return false;
  CString name;
  if (MachineName(m_pMachineElement, name))
    header.Name = name;
  return ExtractMachineParameters(header);
}

bool CXMLMachineFile::ExtractHeader(XMLMachine& header, bool byName)
{
  if (!byName || header.Name.IsEmpty())
    return ExtractHeader(header, 0);
  if (!m_bOpen)
    return DocNotOpenError(L"Extract Header");
  return LocateMachineByName(header.Name, L"Extract Header") && ExtractMachineParameters(header);
}

bool CXMLMachineFile::ModifyHeader(const XMLMachine& header, int index)
{
  if (!m_bOpen)
    return DocNotOpenError(L"Modify Header");
  if (!LocateMachine(index, L"Modify Header"))
    return false;
  CString name;
  if (!MachineName(m_pMachineElement, name))
    return SetError(L"Modify Header: Could not find <Machine> tag with matching \"name\" attribute");
  SetMachineName(m_pMachineElement, header.Name);
  if (name != header.Name)
    m_bChanged = true;
  return ModifyMachineParameters(header);
}

bool CXMLMachineFile::ModifyHeader(const XMLMachine& header, bool byName)
{
  if (!byName || header.Name.IsEmpty())
    return ModifyHeader(header, 0);
  if (!m_bOpen)
    return DocNotOpenError(L"Modify Header");
  return LocateMachineByName(header.Name, L"Modify Header") && ModifyMachineParameters(header);
}

bool CXMLMachineFile::ModifyHeader(const XMLMachine& header, const CString& oldName)
{
  if (oldName.IsEmpty())
    return ModifyHeader(header, 0);
  if (!m_bOpen)
    return DocNotOpenError(L"Modify Header");
  if (!LocateMachineByName(oldName, L"Modify Header"))
    return false;
  SetMachineName(m_pMachineElement, header.Name);
  m_bChanged = true;
  return ModifyMachineParameters(header);
}

bool CXMLMachineFile::RemoveMachine(const CString& name)
{
  if (!m_bOpen)
    return SetError(L"Remove Machine: No DOM Document open");
  if (!LocateMachineByName(name, L"Remove Machine"))
    return false;
  m_pRoot->removeChild(m_pMachineElement);
  return true;
}

CString CXMLMachineFile::SelectTextNodes(const CString& xpath)
{
  CString result;
  if (!m_pXMLDoc || !m_pRoot)
    return result;
  IXMLDOMNodeListPtr nodes = m_pRoot->selectNodes(_bstr_t(xpath.GetString()));
  if (!nodes)
    return result;
  for (LONG i = 0; i < nodes->Getlength(); ++i) {
    try {
      _bstr_t text = nodes->Getitem(i)->Gettext();
      if (text.length())
        result += static_cast<const wchar_t*>(text);
    } catch (const _com_error&) {
      // a node whose text cannot be read adds nothing
    }
  }
  return result;
}

// ---- header values ----

bool CXMLMachineFile::ExtractMachineParameters(XMLMachine& h)
{
  const IXMLDOMNodePtr& m = m_pMachineElement;
  bool result = ExtractXMLStringElement(m, L"Type", h.Type);
  ExtractXMLStringElement(m, L"CreatedBy", h.CreatedBy);
  if (ExtractXMLStringElement(m, L"PrimaryPOI", h.ElevationPOI))
    h.SteeringPOI = h.ElevationPOI;
  if (ExtractXMLStringElement(m, L"POIImplement", h.ElevationImplement))
    h.SteeringImplement = h.ElevationImplement;
  const std::pair<const wchar_t*, CString*> texts[] = {{L"ElevationImplement", &h.ElevationImplement},
                                                       {L"ElevationPOI", &h.ElevationPOI},
                                                       {L"SteeringImplement", &h.SteeringImplement},
                                                       {L"SteeringPOI", &h.SteeringPOI},
                                                       {L"TopoImplement", &h.TopoImplement},
                                                       {L"TopoPOI", &h.TopoPOI},
                                                       {L"PositionCheckImplement", &h.PositionCheckImplement},
                                                       {L"PositionCheckPOI", &h.PositionCheckPOI},
                                                       {L"CurrentSensorType", &h.CurrentSensorType},
                                                       {L"CurrentMountPoint", &h.CurrentMountPoint},
                                                       {L"CurrentPositionInput", &h.CurrentPositionInput},
                                                       {L"CurrentControlType", &h.CurrentControlType},
                                                       {L"CurrentSensorInput", &h.CurrentSensorInput}};
  for (const auto& [name, field] : texts)
    ExtractXMLStringElement(m, name, *field);
  ExtractXMLDWORDElement(m, L"Last2D3DButtonCombo", h.Last2D3DButtonCombo);
  ExtractXMLIntElement(m, L"SetPointIndex", h.SetPointIndex);
  const std::pair<const wchar_t*, DWORD*> views[] = {
      {L"SectionViewTextLeft", &h.SectionViewTextLeft},   {L"SectionViewTextMid", &h.SectionViewTextMid},
      {L"SectionViewTextRight", &h.SectionViewTextRight}, {L"ProfileViewTextLeft", &h.ProfileViewTextLeft},
      {L"ProfileViewTextMid", &h.ProfileViewTextMid},     {L"ProfileViewTextRight", &h.ProfileViewTextRight},
      {L"PlanViewTextLeft", &h.PlanViewTextLeft},         {L"PlanViewTextMid", &h.PlanViewTextMid},
      {L"PlanViewTextRight", &h.PlanViewTextRight},       {L"TextViewTextLeft", &h.TextViewTextLeft}};
  for (const auto& [name, field] : views)
    ExtractXMLDWORDElement(m, name, *field);
  ExtractXMLboolElement(m, L"CrossHairVisible", h.CrossHairVisible);
  ExtractXMLboolElement(m, L"IsVirtual", h.IsVirtual);
  ExtractXMLboolElement(m, L"ImplementHighlightsVisible", h.ImplementHighlightsVisible);
  ExtractXMLIntElement(m, L"PathRegressionPointCount", h.PathRegressionPointCount);
  ExtractXMLDoubleElement(m, L"PathRegressionPointSeparation", h.PathRegressionPointSeparation);
  return result;
}

void CXMLMachineFile::RemoveAllElements(const CString& name)
{
  if (!m_pMachineElement)
    return;
  while (RemoveXMLElement(m_pMachineElement, name, 0)) {
  }
}

template <class T> void CXMLMachineFile::ModifyOrReplace(const CString& name, const T& value)
{
  if (ModifyXMLValue(m_pMachineElement, name, value))
    return;
  RemoveAllElements(name);
  AppendXMLValue(m_pMachineElement, name, value);
}

bool CXMLMachineFile::ModifyMachineParameters(const XMLMachine& h)
{
  const IXMLDOMNodePtr& m = m_pMachineElement;
  bool result = ModifyXMLStringElement(m, L"Type", h.Type);
  ModifyOrReplace(L"CreatedBy", h.CreatedBy);
  ModifyOrReplace(L"BuildVersion", DllVersion());
  RemoveAllElements(L"PrimaryPOI");
  RemoveAllElements(L"POIImplement");
  const std::pair<const wchar_t*, const CString*> pairs[][2] = {
      {{L"ElevationImplement", &h.ElevationImplement}, {L"ElevationPOI", &h.ElevationPOI}},
      {{L"SteeringImplement", &h.SteeringImplement}, {L"SteeringPOI", &h.SteeringPOI}},
      {{L"TopoImplement", &h.TopoImplement}, {L"TopoPOI", &h.TopoPOI}},
      {{L"PositionCheckImplement", &h.PositionCheckImplement}, {L"PositionCheckPOI", &h.PositionCheckPOI}},
      {{L"CurrentSensorType", &h.CurrentSensorType}, {L"CurrentMountPoint", &h.CurrentMountPoint}}};
  for (const auto& pair : pairs) {
    if (ModifyXMLStringElement(m, pair[0].first, *pair[0].second) &&
        ModifyXMLStringElement(m, pair[1].first, *pair[1].second))
      continue;
    RemoveAllElements(pair[0].first);
    RemoveAllElements(pair[1].first);
    AppendXMLStringElement(m, pair[0].first, *pair[0].second);
    AppendXMLStringElement(m, pair[1].first, *pair[1].second);
  }
  ModifyOrReplace(L"CurrentPositionInput", h.CurrentPositionInput);
  ModifyOrReplace(L"CurrentControlType", h.CurrentControlType);
  ModifyOrReplace(L"CurrentSensorInput", h.CurrentSensorInput);
  if (!ModifyXMLDWORDElement(m, L"Last2D3DButtonCombo", h.Last2D3DButtonCombo)) {
    RemoveAllElements(L"Last2D3DButtonCombo");
    RemoveAllElements(L"Last2DButtonCombo");
    RemoveAllElements(L"Last3DButtonCombo");
    AppendXMLDWORDElement(m, L"Last2D3DButtonCombo", h.Last2D3DButtonCombo);
  }
  ModifyOrReplace(L"SetPointIndex", h.SetPointIndex);
  ModifyOrReplace(L"SectionViewTextLeft", h.SectionViewTextLeft);
  ModifyOrReplace(L"SectionViewTextMid", h.SectionViewTextMid);
  ModifyOrReplace(L"SectionViewTextRight", h.SectionViewTextRight);
  ModifyOrReplace(L"ProfileViewTextLeft", h.ProfileViewTextLeft);
  ModifyOrReplace(L"ProfileViewTextMid", h.ProfileViewTextMid);
  ModifyOrReplace(L"ProfileViewTextRight", h.ProfileViewTextRight);
  ModifyOrReplace(L"PlanViewTextLeft", h.PlanViewTextLeft);
  ModifyOrReplace(L"PlanViewTextMid", h.PlanViewTextMid);
  ModifyOrReplace(L"PlanViewTextRight", h.PlanViewTextRight);
  ModifyOrReplace(L"TextViewTextLeft", h.TextViewTextLeft);
  ModifyOrReplace(L"CrossHairVisible", h.CrossHairVisible);
  ModifyOrReplace(L"IsVirtual", h.IsVirtual);
  ModifyOrReplace(L"ImplementHighlightsVisible", h.ImplementHighlightsVisible);
  ModifyOrReplace(L"PathRegressionPointCount", h.PathRegressionPointCount);
  ModifyOrReplace(L"PathRegressionPointSeparation", h.PathRegressionPointSeparation);
  return result;
}
