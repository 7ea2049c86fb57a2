#include "pemrin/XMLAsphaltCompactorFile.h"

namespace {

constexpr const wchar_t* kCompactor = L"AsphaltCompactor";
constexpr const wchar_t* kCreateQuantity = L"CreateRecord (AsphaltCompactorQuantity)";
constexpr const wchar_t* kCreateCompactor = L"CreateRecord (AsphaltCompactor)";

template <int Q> XMLAsphaltCompactorQuantity FromTraits()
{
  using T = AsphaltCompactorQuantityTraits<Q>;
  return XMLAsphaltCompactorQuantity(T::xmlName(), T::displayName(), T::HasBoundsField, T::HasDisplayRangeField,
                                     T::HasUseAbsoluteValueField);
}

} // namespace

XMLAsphaltCompactorQuantity::XMLAsphaltCompactorQuantity(const CString& name, const CString& display, bool bounds,
                                                         bool displayRangeField, bool useAbsoluteValueField)
    : xmlName(name), displayName(display), hasBounds(bounds), hasDisplayRange(displayRangeField),
      hasUseAbsoluteValue(useAbsoluteValueField)
{
}

XMLAsphaltCompactor::XMLAsphaltCompactor()
{
  quantities[ACQ_STIFFNESS] = FromTraits<ACQ_STIFFNESS>();
  quantities[ACQ_TEMPERATURE] = FromTraits<ACQ_TEMPERATURE>();
  quantities[ACQ_SPEED] = FromTraits<ACQ_SPEED>();
  quantities[ACQ_FREQUENCY] = FromTraits<ACQ_FREQUENCY>();
  quantities[ACQ_AMPLITUDE] = FromTraits<ACQ_AMPLITUDE>();
}

// ---- one quantity ----

bool CXMLAsphaltCompactorFile::CreateRecord(const XMLAsphaltCompactorQuantity& r, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(kCreateQuantity);
  IXMLDOMNodePtr n;
  if (!AppendXMLElement(ResolveParent(parent), r.xmlName, n, kCreateQuantity))
    return false;
  if (r.hasBounds &&
      (!AppendXMLboolElement(n, L"LowerBoundEnabled", r.lowerBoundEnabled) ||
       !AppendXMLDoubleElement(n, L"LowerBound", r.lowerBound) ||
       !AppendXMLboolElement(n, L"UpperBoundEnabled", r.upperBoundEnabled) ||
       !AppendXMLDoubleElement(n, L"UpperBound", r.upperBound)))
    return false;
  if (r.hasDisplayRange && !AppendXMLDoubleElement(n, L"DisplayRange", r.displayRange))
    return false;
  if (r.hasUseAbsoluteValue && !AppendXMLboolElement(n, L"UseAbsoluteValue", r.useAbsoluteValue))
    return false;
  for (int unit : r.supportedUnits)
    if (!AppendXMLIntElement(n, L"SupportedUnits", unit))
      return false;
  return AppendXMLIntElement(n, L"InputUnits", r.inputUnits) && AppendXMLIntElement(n, L"DisplayUnits", r.displayUnits);
}

bool CXMLAsphaltCompactorFile::ExtractRecord(XMLAsphaltCompactorQuantity& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, r.xmlName, L"AsphaltCompactorQuantity", L"Extract Record", index, n))
    return false;
  // Every element is read; a missing one makes the result false and leaves its field as it was.
  bool ok = true;
  if (r.hasBounds) {
    ok &= ExtractXMLboolElement(n, L"LowerBoundEnabled", r.lowerBoundEnabled);
    ok &= ExtractXMLDoubleElement(n, L"LowerBound", r.lowerBound);
    ok &= ExtractXMLboolElement(n, L"UpperBoundEnabled", r.upperBoundEnabled);
    ok &= ExtractXMLDoubleElement(n, L"UpperBound", r.upperBound);
  }
  if (r.hasDisplayRange)
    ok &= ExtractXMLDoubleElement(n, L"DisplayRange", r.displayRange);
  if (r.hasUseAbsoluteValue)
    ok &= ExtractXMLboolElement(n, L"UseAbsoluteValue", r.useAbsoluteValue);
  r.supportedUnits.clear();
  for (int i = 0;; ++i) {
    int unit = 0;
    if (!ExtractXMLIntElement(n, L"SupportedUnits", unit, i))
      break;
    r.supportedUnits.push_back(unit);
  }
  ok &= ExtractXMLIntElement(n, L"InputUnits", r.inputUnits);
  ok &= ExtractXMLIntElement(n, L"DisplayUnits", r.displayUnits);
  return ok;
}

bool CXMLAsphaltCompactorFile::ModifyRecord(const XMLAsphaltCompactorQuantity& r, bool replace, int index,
                                            IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"AsphaltCompactorQuantity");
  const IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr n;
  if (!ExtractXMLElement(scope, r.xmlName, n, L"Modify Record", index))
    return replace ? CreateRecord(r, parent) : false;
  bool ok = true;
  if (r.hasBounds) {
    ok &= ModifyXMLboolElement(n, L"LowerBoundEnabled", r.lowerBoundEnabled);
    ok &= ModifyXMLDoubleElement(n, L"LowerBound", r.lowerBound);
    ok &= ModifyXMLboolElement(n, L"UpperBoundEnabled", r.upperBoundEnabled);
    ok &= ModifyXMLDoubleElement(n, L"UpperBound", r.upperBound);
  }
  if (r.hasDisplayRange)
    ok &= ModifyXMLDoubleElement(n, L"DisplayRange", r.displayRange);
  if (r.hasUseAbsoluteValue)
    ok &= ModifyXMLboolElement(n, L"UseAbsoluteValue", r.useAbsoluteValue);
  RemoveAllChildren(n, L"SupportedUnits");
  for (int unit : r.supportedUnits)
    if (!AppendXMLIntElement(n, L"SupportedUnits", unit))
      return false;
  // The units follow the supported list, as a new record has them.
  ok &= ModifyXMLIntElement(n, L"InputUnits", r.inputUnits) && MoveToEnd(n, L"InputUnits", L"Modify Record");
  ok &= ModifyXMLIntElement(n, L"DisplayUnits", r.displayUnits) && MoveToEnd(n, L"DisplayUnits", L"Modify Record");
  if (!ok && replace && index == 0) {
    // A record that cannot be rewritten is written anew, once.
    while (RemoveXMLElement(scope, r.xmlName, 0)) {
    }
    return CreateRecord(r, parent);
  }
  return ok;
}

bool CXMLAsphaltCompactorFile::RemoveRecord(const XMLAsphaltCompactorQuantity& r, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove AsphaltCompactorQuantity Record: No DOM Document open");
  const IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr n;
  if (!ExtractXMLElement(scope, r.xmlName, n, L"Remove Record", index))
    return false;
  return Detach(scope, n);
}

// ---- the whole set ----

bool CXMLAsphaltCompactorFile::MoveToEnd(const IXMLDOMNodePtr& record, const CString& name, const CString& context)
{
  // Every child of that name moves, in its order, so that the first one stays the one read.
  std::vector<IXMLDOMNodePtr> children;
  for (IXMLDOMNodePtr child; ExtractXMLElement(record, name, child, context, static_cast<int>(children.size()));)
    children.push_back(child);
  if (children.empty())
    return false;
  try {
    for (const IXMLDOMNodePtr& child : children)
      record->appendChild(child);
  } catch (const _com_error&) {
    return SetError(context + L": could not move " + name);
  }
  m_bChanged = true;
  return true;
}

bool CXMLAsphaltCompactorFile::AppendEntries(const IXMLDOMNodePtr& record, const CString& listName,
                                             const std::vector<std::pair<CString, bool>>& entries,
                                             const CString& context)
{
  IXMLDOMNodePtr list;
  if (!AppendXMLElement(record, listName, list, context))
    return false;
  for (const auto& [name, enabled] : entries) {
    IXMLDOMNodePtr entry;
    if (!AppendXMLElement(list, L"Entry", entry, context) || !AppendXMLStringElement(entry, L"Name", name) ||
        !AppendXMLboolElement(entry, L"Enabled", enabled))
      return false;
  }
  return true;
}

bool CXMLAsphaltCompactorFile::ExtractEntries(const IXMLDOMNodePtr& record, const CString& listName,
                                              std::vector<std::pair<CString, bool>>& entries, bool& found)
{
  IXMLDOMNodePtr list;
  found = ExtractXMLElement(record, listName, list, L"Extract Record");
  if (!found)
    return false;
  entries.clear();
  for (int i = 0;; ++i) {
    IXMLDOMNodePtr entry;
    if (!ExtractXMLElement(list, L"Entry", entry, L"Extract Record", i))
      return true;
    CString name;
    bool enabled = false;
    // An entry that cannot be read ends the list.
    if (!ExtractXMLStringElement(entry, L"Name", name) || !ExtractXMLboolElement(entry, L"Enabled", enabled))
      return false;
    entries.emplace_back(name, enabled);
  }
}

bool CXMLAsphaltCompactorFile::CreateRecord(const XMLAsphaltCompactor& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, kCompactor, kCreateCompactor, n))
    return false;
  if (!AppendEntries(n, L"ButtonEntries", r.buttonEntries, kCreateCompactor) ||
      !AppendEntries(n, L"OverlayEntries", r.overlayEntries, kCreateCompactor))
    return false;
  for (const auto& [quantity, record] : r.quantities)
    if (!CreateRecord(record, n))
      return false;
  return true;
}

bool CXMLAsphaltCompactorFile::ExtractRecord(XMLAsphaltCompactor& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, kCompactor, kCompactor, L"Extract Record", index, n))
    return false;
  bool ok = true;
  bool found = false;
  if (!ExtractEntries(n, L"ButtonEntries", r.buttonEntries, found)) {
    if (!found)
      return false;
    ok = false;
  }
  if (!ExtractEntries(n, L"OverlayEntries", r.overlayEntries, found)) {
    if (!found)
      return false;
    ok = false;
  }
  for (auto& [quantity, record] : r.quantities)
    ok &= ExtractRecord(record, 0, n);
  return ok;
}

bool CXMLAsphaltCompactorFile::ModifyRecord(const XMLAsphaltCompactor& r, bool replace, int index,
                                            IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(kCompactor);
  IXMLDOMNodePtr n;
  if (!ExtractXMLElement(ResolveParent(parent), kCompactor, n, L"Modify Record", index))
    return replace ? CreateRecord(r, parent) : false;
  RemoveAllChildren(n, L"ButtonEntries");
  if (!AppendEntries(n, L"ButtonEntries", r.buttonEntries, L"Modify Record"))
    return false;
  RemoveAllChildren(n, L"OverlayEntries");
  if (!AppendEntries(n, L"OverlayEntries", r.overlayEntries, L"Modify Record"))
    return false;
  // The quantities follow the two lists, as a new record has them.
  bool ok = true;
  for (const auto& [quantity, record] : r.quantities)
    ok &= ModifyRecord(record, true, 0, n) && MoveToEnd(n, record.xmlName, L"Modify Record");
  if (!ok && replace && index == 0) {
    // Rebuilt under the same parent as it was looked for.
    while (RemoveRecord(r, 0, parent)) {
    }
    return CreateRecord(r, parent);
  }
  return ok;
}

bool CXMLAsphaltCompactorFile::RemoveRecord(const XMLAsphaltCompactor&, int index, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return SetError(L"Remove AsphaltCompactor Record: No DOM Document open");
  const IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr n;
  if (!ExtractXMLElement(scope, kCompactor, n, L"Remove Record", index))
    return false;
  return Detach(scope, n);
}

// ---- handler ----

bool AsphaltCompactorXMLHandler::Extract(CXMLMachineFile* file, XMLAsphaltCompactor& compactor)
{
  if (!file)
    return false;
  CXMLAsphaltCompactorFile records(file);
  return records.ExtractRecord(compactor, 0, nullptr);
}

bool AsphaltCompactorXMLHandler::Modify(CXMLMachineFile* file, const XMLAsphaltCompactor& compactor)
{
  if (!file)
    return false;
  CXMLAsphaltCompactorFile records(file);
  return records.ModifyRecord(compactor, true, 0, nullptr);
}

bool AsphaltCompactorXMLHandler::Remove(CXMLMachineFile* file, const XMLAsphaltCompactor& compactor)
{
  if (!file)
    return false;
  CXMLAsphaltCompactorFile records(file);
  while (records.RemoveRecord(compactor, 0, nullptr)) {
  }
  return true;
}
