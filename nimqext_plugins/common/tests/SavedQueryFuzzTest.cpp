// The saved-query round trip of the reports' fuzz targets, on a query object of the test's own:
// a value in element "Value", which a load needs.
#include "nimqext_plugins/common/fuzz/SavedQueryFuzz.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace nimq_frame_test {
namespace {

// The smallest object with a saved state: one integer, written as the text of a child element.
class ValueObject : public nimq_ext::QueryObject {
public:
  bool Serialise(nimq_ext::MXMLElement* element, bool load) override
  {
    if (!load) {
      nimq_ext::MXMLElement* value = element->AppendElement("Value");
      return value && value->AppendTextFormatted("%d", m_value);
    }
    const nimq_ext::MXMLElement* value = element->FindChild("Value");
    // Fails before m_value is assigned, so a failed load leaves the object's value as it was, 0
    // for a new object.
    if (!value || !value->GetText())
      return false;
    // atoi gives 0 for text that is no number, so such text still counts as loaded.
    m_value = std::atoi(value->GetText());
    return true;
  }
  int m_value = 0;
};

std::string Xml(const char* value)
{
  // The value goes in unescaped, so it must hold no markup characters.
  return std::string("<SavedQuery><Value>") + value + "</Value></SavedQuery>";
}

bool RoundTrip(const std::string& xml, const plugintest::SavedQueryChecks<ValueObject>& checks)
{
  return plugintest::SavedQueryRoundTrip(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size(),
                                         checks);
}

plugintest::SavedQueryChecks<ValueObject> SameValue()
{
  plugintest::SavedQueryChecks<ValueObject> checks;
  // The complement differs from the value for every int (42 gives -43), so the two objects agree
  // only if the second load really wrote the value.
  checks.setApart = [](const ValueObject& loaded, ValueObject& again) { again.m_value = ~loaded.m_value; };
  checks.same = [](const ValueObject& loaded, const ValueObject& again) {
    return again.m_value == loaded.m_value;
  };
  return checks;
}

TEST(SavedQueryFuzz, ALoadedQuerySavesAndLoadsBackToTheSameValues)
{
  EXPECT_TRUE(RoundTrip(Xml("42"), SameValue()));
  EXPECT_TRUE(RoundTrip(Xml("-7"), SameValue()));
  // The round trip also returns true for input that does not load, so this checks separately that
  // the form made by Xml() does load.
  EXPECT_TRUE(plugintest::LoadQueryXml(*std::make_unique<ValueObject>(), Xml("1")));
}

TEST(SavedQueryFuzz, InputsThatDoNotLoadPassUnlessTheirCheckFails)
{
  // The first two are no XML document; the other two parse but lack the "Value" element.
  const std::string notLoading[] = {"", "no xml", "<SavedQuery/>", "<SavedQuery><Other/></SavedQuery>"};
  for (const std::string& xml : notLoading) {
    EXPECT_TRUE(RoundTrip(xml, SameValue())) << xml;
    plugintest::SavedQueryChecks<ValueObject> strict = SameValue();
    // After a failed load m_value is still 0, so this check cannot hold; the false result proves
    // that it is consulted.
    strict.failedLoadHolds = [](const ValueObject& loaded) { return loaded.m_value == 1; };
    EXPECT_FALSE(RoundTrip(xml, strict)) << xml;
  }
}

TEST(SavedQueryFuzz, AFailedCheckOrADifferenceFails)
{
  plugintest::SavedQueryChecks<ValueObject> held = SameValue();
  held.loadHolds = [](const ValueObject& loaded) { return loaded.m_value >= 0; };
  EXPECT_TRUE(RoundTrip(Xml("3"), held));
  // -3 loads without trouble, so only the loadHolds check can fail it.
  EXPECT_FALSE(RoundTrip(Xml("-3"), held));

  plugintest::SavedQueryChecks<ValueObject> differs = SameValue();
  // Turned round on purpose: equal values count as a difference, so a faithful round trip must be
  // reported as failed.
  differs.same = [](const ValueObject& loaded, const ValueObject& again) {
    return again.m_value != loaded.m_value;
  };
  EXPECT_FALSE(RoundTrip(Xml("3"), differs));

  // A saved form no load takes is not loaded back at all.
  differs.savedFormLoads = [](const ValueObject&) { return false; };
  // The comparison that failed just above is now never reached, so the same input passes.
  EXPECT_TRUE(RoundTrip(Xml("3"), differs));
}

TEST(SavedQueryFuzz, ANameOfBlanksOnlyIsNotSaved)
{
  EXPECT_TRUE(plugintest::NameIsSaved(L"grading.csv"));
  // Blanks around a letter do no harm; only a name with nothing else is refused, and a tab counts
  // as a blank.
  EXPECT_TRUE(plugintest::NameIsSaved(L" a "));
  EXPECT_FALSE(plugintest::NameIsSaved(L""));
  EXPECT_FALSE(plugintest::NameIsSaved(L" \t "));
}

} // namespace
} // namespace nimq_frame_test
