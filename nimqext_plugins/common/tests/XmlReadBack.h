// An exported XML file read back with the platform's DOM: the root's name and each record
// element's name and attributes, in document order.
#pragma once

#include "platform/xml/MsXml.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace plugintest {

// The attributes of a record element as (name, value) pairs, in document order.
using XmlAttributes = std::vector<std::pair<std::wstring, std::wstring>>;

struct XmlReadBack {
  bool loaded = false;
  std::wstring root;
  std::vector<std::wstring> elementNames;
  std::vector<XmlAttributes> records;
};

inline std::wstring XmlText(const _bstr_t& text)
{
  return text.length() ? std::wstring(static_cast<const wchar_t*>(text)) : std::wstring();
}

inline XmlReadBack ReadXml(const std::filesystem::path& path)
{
  XmlReadBack back;
  MSXML2::IXMLDOMDocumentPtr doc;
  if (FAILED(doc.CreateInstance(L"Msxml2.DOMDocument")))
    return back;
  doc->Putasync(VARIANT_FALSE);
  if (doc->load(path.wstring().c_str()) != VARIANT_TRUE)
    return back;
  back.loaded = true;
  MSXML2::IXMLDOMElementPtr root = doc->GetdocumentElement();
  if (!root)
    return back;
  back.root = XmlText(root->GetnodeName());
  MSXML2::IXMLDOMNodeListPtr children = root->GetchildNodes();
  for (long i = 0; i < children->Getlength(); ++i) {
    MSXML2::IXMLDOMNodePtr child = children->Getitem(i);
    if (child->GetnodeType() != MSXML2::NODE_ELEMENT)
      continue;
    back.elementNames.push_back(XmlText(child->GetnodeName()));
    XmlAttributes attributes;
    MSXML2::IXMLDOMNamedNodeMapPtr map = child->Getattributes();
    for (long a = 0; a < map->Getlength(); ++a) {
      MSXML2::IXMLDOMNodePtr attribute = map->Getitem(a);
      attributes.emplace_back(XmlText(attribute->GetnodeName()), XmlText(attribute->Gettext()));
    }
    back.records.push_back(attributes);
  }
  return back;
}

} // namespace plugintest
