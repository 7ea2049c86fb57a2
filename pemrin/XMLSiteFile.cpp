#include "pemrin/XMLSiteFile.h"

#include "pemrin/UserDataProtection.h"

bool CXMLSiteFile::NewDocument()
{
  return CreateDocument(L" version='1.0' encoding='UTF-8'  standalone='no' ", L"HalvexSiteParameters");
}

CString CXMLSiteFile::UserParametersPath()
{
  CString folder = CUserDataProtection::UserFolder();
  return folder.IsEmpty() ? CString() : folder + L"/_params.xml";
}

// ---- shared record steps ----

bool CXMLSiteFile::CreateRecordElement(const IXMLDOMNodePtr& parent, const CString& element,
                                       const CString& context, IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(context);
  return AppendXMLElement(ParentOrRoot(parent), element, node, context);
}

bool CXMLSiteFile::FindRecord(const IXMLDOMNodePtr& parent, const CString& kind, const CString& element,
                              const CString& context, int index, IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(kind);
  return ExtractXMLElement(ParentOrRoot(parent), element, node, context, index);
}

bool CXMLSiteFile::FindNamedRecord(const IXMLDOMNodePtr& parent, const CString& element, const CString& name,
                                   const CString& context, int index, IXMLDOMNodePtr& node)
{
  if (!m_bOpen)
    return DocNotOpenError(element);
  IXMLDOMNodePtr scope = ParentOrRoot(parent);
  if (index != 0 || name.IsEmpty())
    return ExtractXMLElement(scope, element, node, context, index);
  for (int i = 0;; ++i) {
    IXMLDOMNodePtr candidate;
    if (!ExtractXMLElement(scope, element, candidate, context, i))
      return false;
    CString candidateName;
    if (ExtractXMLStringElement(candidate, L"Name", candidateName) && candidateName == name) {
      node = candidate;
      return true;
    }
  }
}

bool CXMLSiteFile::RemoveRecordElement(const IXMLDOMNodePtr& parent, const CString& kind,
                                       const CString& element, const CString& name, int index)
{
  if (!m_bOpen)
    return SetError(L"Remove " + kind + L" Record: No DOM Document open");
  IXMLDOMNodePtr scope = ParentOrRoot(parent);
  IXMLDOMNodePtr node;
  if (!FindNamedRecord(scope, element, name, L"Remove Record", index, node))
    return false;
  try {
    scope->removeChild(node);
  } catch (const _com_error&) {
    return SetError(L"Remove " + kind + L" Record: could not remove the element");
  }
  return true;
}

void CXMLSiteFile::RemoveAllChildren(const IXMLDOMNodePtr& node, const CString& name)
{
  IXMLDOMNodePtr child;
  while (ExtractXMLElement(node, name, child, L"Modify Record", 0))
    node->removeChild(child);
}

// ---- protected secrets ----

bool CXMLSiteFile::AppendProtected(const IXMLDOMNodePtr& node, const CString& name, const CString& secret)
{
  CString stored;
  if (!CUserDataProtection::Protect(secret, name, stored))
    return SetError(name + L": Could not protect the value for the current user");
  return AppendXMLStringElement(node, name, stored);
}

bool CXMLSiteFile::ExtractProtected(const IXMLDOMNodePtr& node, const CString& name, CString& secret)
{
  CString stored;
  if (!ExtractXMLStringElement(node, name, stored))
    return false;
  switch (CUserDataProtection::Unprotect(stored, name, secret)) {
  case CUserDataProtection::Result::Ok:
    return true;
  case CUserDataProtection::Result::NotProtected:
    // A clear text of an older file: taken as it is, and protected at the next write.
    secret = stored;
    return true;
  case CUserDataProtection::Result::Refused:
    break;
  }
  return SetError(name + L": The stored value cannot be decrypted for the current user");
}

bool CXMLSiteFile::ModifyProtected(const IXMLDOMNodePtr& node, const CString& name, const CString& secret)
{
  CString stored, current;
  bool present = ExtractXMLStringElement(node, name, stored);
  // The stored element stays as it is when it already holds this secret in protected form.
  if (present && CUserDataProtection::Unprotect(stored, name, current) == CUserDataProtection::Result::Ok &&
      current == secret)
    return true;
  CString protectedText;
  if (!CUserDataProtection::Protect(secret, name, protectedText))
    return SetError(name + L": Could not protect the value for the current user");
  return ModifyXMLStringElement(node, name, protectedText);
}
