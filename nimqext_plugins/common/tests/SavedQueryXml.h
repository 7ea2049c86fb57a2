// A query object's saved query as the host writes and reads it: a "SavedQuery" document in
// memory. Shared by the reports' tests and their saved-query fuzz targets (no test framework).
#pragma once

#include "nimqext/MXML.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/tests/MemoryStream.h"

#include <cstddef>
#include <string>

namespace plugintest {

// The object saved into a new "SavedQuery" document, its bytes in `xml`; false when the object's
// Serialise or the document's save fails.
inline bool SaveQueryXml(nimq_ext::QueryObject& object, std::string& xml)
{
  nimq_ext::MXMLDocument document;
  nimq_ext::MXMLElement* root = document.AppendElement("SavedQuery");
  if (root == nullptr || !object.Serialise(root, false))
    return false;
  nimq_frame_test::MemoryStream out;
  if (!document.Save(out, false))
    return false;
  xml = std::move(out.bytes);
  return true;
}

// Loads the saved query of these bytes into `object`: the result of its Serialise (false also
// when the bytes are no XML document).
inline bool LoadQueryXml(nimq_ext::QueryObject& object, const char* data, std::size_t size)
{
  nimq_ext::MXMLDocument document;
  if (!document.LoadFromMemory(data, size))
    return false;
  nimq_ext::MXMLElement* root = document.GetRootElement();
  return root != nullptr && object.Serialise(root, true);
}

inline bool LoadQueryXml(nimq_ext::QueryObject& object, const std::string& xml)
{
  return LoadQueryXml(object, xml.data(), xml.size());
}

} // namespace plugintest
