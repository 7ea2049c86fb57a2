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

} // namespace plugintest
