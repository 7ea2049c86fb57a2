// The reports' tests' saved queries: an object saved as the host saves it, and a saved query's
// text loaded into an object.
#pragma once

#include "nimqext_plugins/common/tests/SavedQueryXml.h"

#include <gtest/gtest.h>

#include <string>

namespace plugintest {

// The object's saved query (an expectation fails when the object or the document cannot save).
inline std::string SavedQuery(nimq_ext::QueryObject& object)
{
  std::string xml;
  EXPECT_TRUE(SaveQueryXml(object, xml));
  return xml;
}

// Loads `xml` into `object`; the result of its Serialise (false also when the text is no XML).
inline bool LoadQuery(nimq_ext::QueryObject& object, const std::string& xml)
{
  return LoadQueryXml(object, xml);
}

// A saved query's text edited: the first `from` replaced by `to` (a fatal failure when the text
// has no `from`).
inline void ReplaceOnce(std::string& text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

} // namespace plugintest
