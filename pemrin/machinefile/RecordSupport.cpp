// The steps that every record operation of the machine file shares: the default parent, the
// record element's creation and look-up (by position, by key, by type), the removal engine and
// the rebuild of a record that cannot be rewritten.
#include "pemrin/XMLMachineFile.h"

IXMLDOMNodePtr CXMLMachineFile::ResolveParent(const IXMLDOMNodePtr& parent) const
{
  if (parent)
    return parent;
  if (m_pMachineElement)
    return m_pMachineElement;
  return m_pRoot;
}

bool CXMLMachineFile::BeginCreate(const IXMLDOMNodePtr& parent, const CString& element, const CString& label,
                                  IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(label);
  return AppendXMLElement(ResolveParent(parent), element, node, label);
}

bool CXMLMachineFile::FindRecord(const IXMLDOMNodePtr& parent, const CString& element, const CString& label,
                                 const CString& context, int index, IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(label);
  return ExtractXMLElement(ResolveParent(parent), element, node, context, index);
}

bool CXMLMachineFile::FindNamedRecord(const IXMLDOMNodePtr& parent, const CString& element,
                                      const CString& label, const CString& name, const CString& context,
                                      int index, IXMLDOMNodePtr& node)
{
  return FindKeyedRecord(parent, element, label, L"Name", name, context, index, node);
}

bool CXMLMachineFile::FindKeyedRecord(const IXMLDOMNodePtr& parent, const CString& element,
                                      const CString& label, const CString& keyChild, const CString& key,
                                      const CString& context, int index, IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(label);
  return FindByKey(ResolveParent(parent), element, keyChild, key, context, index, node);
}

void CXMLMachineFile::ReadKey(const IXMLDOMNodePtr& element, const CString& child, CString& text)
{
  // A child that is missing or holds no text leaves the compared text as it was.
  ExtractXMLStringElement(element, child, text);
}

bool CXMLMachineFile::FindByKey(const IXMLDOMNodePtr& scope, const CString& element, const CString& keyChild,
                                const CString& key, const CString& context, int index, IXMLDOMNodePtr& node)
{
  if (index != 0 || key.IsEmpty())
    return ExtractXMLElement(scope, element, node, context, index);
  return FindMatching(scope, element, {{keyChild, key}}, context, node);
}

bool CXMLMachineFile::FindMatching(const IXMLDOMNodePtr& scope, const CString& element,
                                   const std::vector<std::pair<CString, CString>>& pairs,
                                   const CString& context, IXMLDOMNodePtr& node)
{
  for (int position = 0;; ++position) {
    IXMLDOMNodePtr candidate;
    if (!ExtractXMLElement(scope, element, candidate, context, position))
      return false;
    bool matches = true;
    for (const auto& [child, wanted] : pairs) {
      CString text;
      ReadKey(candidate, child, text);
      if (text != wanted) {
        matches = false;
        break;
      }
    }
    if (matches) {
      node = candidate;
      return true;
    }
  }
}

bool CXMLMachineFile::FindSensorOfType(const IXMLDOMNodePtr& scope, const CString& name, const CString& type,
                                       int index, IXMLDOMNodePtr& node)
{
  if (index == 0 && !name.IsEmpty())
    return FindMatching(scope, L"PositionSensor", {{L"Name", name}, {L"Type", type}}, L"Extract Record",
                        node);
  int counted = 0;
  for (int position = 0;; ++position) {
    IXMLDOMNodePtr candidate;
    if (!ExtractXMLElement(scope, L"PositionSensor", candidate, L"Extract Record", position))
      return false;
    CString text;
    if (!ExtractXMLStringElement(candidate, L"Type", text) || text != type)
      continue;
    if (counted++ == index) {
      node = candidate;
      return true;
    }
  }
}

bool CXMLMachineFile::FindController(const IXMLDOMNodePtr& scope, const machinefile_removal::TypeRule& rule,
                                     const CString& context, int index, IXMLDOMNodePtr& node)
{
  // An empty sought type would match the empty text compared before any look-up: nothing can be
  // found by it.
  for (int i = 0; i < rule.typeCount; ++i)
    if (!rule.types[i] || !*rule.types[i])
      return false;
  for (int position = index < 0 ? 0 : index;; ++position) {
    IXMLDOMNodePtr candidate;
    if (!ExtractXMLElement(scope, L"ControlInterface", candidate, context, position))
      return false;
    CString type;
    if (!ExtractXMLStringElement(candidate, L"Type", type))
      continue; // an element without a readable "Type" is passed over
    for (int i = 0; i < rule.typeCount; ++i)
      if (type == rule.types[i]) {
        node = candidate;
        return true;
      }
  }
}

// ---- removal engine ----

bool CXMLMachineFile::Detach(const IXMLDOMNodePtr& scope, const IXMLDOMNodePtr& node)
{
  // A DOM failure here reaches the caller as the platform's COM error exception.
  scope->removeChild(node);
  return true;
}

bool CXMLMachineFile::RemoveByPosition(const machinefile_removal::Rule& rule, int index,
                                       const IXMLDOMNodePtr& parent)
{
  if (!m_bOpen)
    return SetError(rule.removeText);
  IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr node;
  if (!ExtractXMLElement(scope, rule.element, node, rule.context, rule.firstOnly ? 0 : index))
    return false;
  return Detach(scope, node);
}

bool CXMLMachineFile::RemoveByKey(const machinefile_removal::Rule& rule, const CString& keyChild,
                                  const CString& key, int index, const IXMLDOMNodePtr& parent)
{
  if (!m_bOpen)
    return SetError(rule.removeText);
  IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr node;
  if (!FindByKey(scope, rule.element, keyChild, key, rule.context, index, node))
    return false;
  return Detach(scope, node);
}

bool CXMLMachineFile::RemoveByType(const machinefile_removal::TypeRule& rule, int index,
                                   const IXMLDOMNodePtr& parent)
{
  if (!m_bOpen)
    return SetError(rule.removeText);
  IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr node;
  if (!FindController(scope, rule, L"Remove Record", index, node))
    return false;
  return Detach(scope, node);
}

bool CXMLMachineFile::RemoveByType(const CString& removeText, const CString& type, int index,
                                   const IXMLDOMNodePtr& parent)
{
  const wchar_t* types[] = {type.GetString()};
  machinefile_removal::TypeRule rule{removeText.GetString(), types, 1};
  return RemoveByType(rule, index, parent);
}

void CXMLMachineFile::RemoveAllChildren(const IXMLDOMNodePtr& node, const CString& name)
{
  if (!node)
    return;
  while (IXMLDOMNodePtr child = FindChild(node, name, 0))
    node->removeChild(child);
}
