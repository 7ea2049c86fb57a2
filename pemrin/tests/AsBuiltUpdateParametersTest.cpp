/*
 * Checks the as-built update parameters, first as a set of named configurations in memory, then as
 * a record of the machine file. The set reports errors by throwing std::runtime_error; the record
 * calls return false and leave a text, prefixed with a call's name, in LastError. The record tests
 * go through the fixture's file_: they write a set with CreateRecord or load XML by hand, inspect
 * the elements by path or as text, and read them back with ExtractRecord. A written record starts
 * with an example Configuration, so the live ones begin at index 2 in the paths.
 */
#include "MachineFileTestSupport.h"

#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "testsupport/CommaLocale.h"

#include <clocale>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

using machinefile_test::ChildNames;
using machinefile_test::Load;
using machinefile_test::TestMachineFile;
using machinefile_test::W;
using Params = AsBuiltUpdateParameters;

namespace {

// The text that `call` throws as a std::runtime_error, or "no error".
template <class F> std::string Thrown(F&& call)
{
  // Other exception types are not caught here and fail the test by themselves. A call that does
  // not throw shows up as "no error" in the comparison.
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

Params::Configuration Config(const wchar_t* name)
{
  return Params::Configuration(name);
}

// Sample set shared by the tests: a configuration with all defaults, one with two conditions
// changed and one with all but the direction changed. The selection comes last because
// SelectConfiguration looks the name up among those already added. The limit 0.125 fits in four
// decimals, so it survives being written as "0.1250" and the set compares equal after a round
// trip.
Params ThreeConfigurations()
{
  Params set;
  set.AddConfiguration(Config(L"default"));
  Params::Configuration cut(L"Earthworks (cut)");
  cut.elevation = Params::ElevationLower;
  cut.direction = Params::DirectionReverse;
  set.AddConfiguration(cut);
  Params::Configuration fill(L"Earthworks (fill)");
  fill.elevation = Params::ElevationHigher;
  fill.valveControl = Params::ValveControlAutomatic;
  fill.positionQuality = Params::PositionQualityAlways;
  fill.designProximity = Params::DesignProximityInVertical;
  fill.limit = 0.125;
  set.AddConfiguration(fill);
  set.SelectConfiguration(L"Earthworks (fill)");
  return set;
}

// Fixture for the record tests. They write to file_ straight away, which relies on the base class
// having it open with a Machine element in it.
class AsBuiltRecord : public machinefile_test::MachineTest {
protected:
  // The "when" (or another) attribute of the element `xpath` selects; "(none)" when missing.
  std::wstring Attr(const wchar_t* xpath, const wchar_t* name = L"when")
  {
    IXMLDOMElementPtr element = file_.Node(xpath);
    if (!element)
      return L"(no element)";
    _variant_t value = element->getAttribute(name);
    // An absent attribute comes back as VT_NULL, which does not convert to a string and has to be
    // caught first. An attribute that is present but empty passes and returns an empty text.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
      return L"(none)";
    return static_cast<const wchar_t*>(static_cast<_bstr_t>(value));
  }
  // Expects the read to fail and returns the text it left. The set is taken by reference, so the
  // caller can check afterwards that it is unchanged.
  std::wstring Extracted(Params& set)
  {
    EXPECT_FALSE(file_.ExtractRecord(set));
    return W(file_.LastError());
  }
};

} // namespace

TEST(AsBuiltPredicates, TextsConvertBothWaysExactly)
{
  EXPECT_EQ(Params::ElevationPredicate_FromString(L"higher"), Params::ElevationHigher);
  EXPECT_EQ(Params::DirectionPredicate_FromString(L"reverse"), Params::DirectionReverse);
  EXPECT_EQ(Params::ValveControlPredicate_FromString(L"manual"), Params::ValveControlManual);
  EXPECT_EQ(Params::PositionQualityPredicate_FromString(L"always"), Params::PositionQualityAlways);
  EXPECT_EQ(Params::DesignProximityPredicate_FromString(L"in_vertical"), Params::DesignProximityInVertical);
  EXPECT_EQ(W(Params::PositionQualityPredicate_ToString(Params::PositionQualityFixed)), L"fixed");
  EXPECT_EQ(W(Params::PositionQualityPredicate_ToString(Params::PositionQualityAlways)), L"always");
  EXPECT_EQ(W(Params::ValveControlPredicate_ToString(Params::ValveControlAutomatic)), L"automatic");

  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // Texts must match whole and in case: a capital, a trailing space, a shortened word or the
  // schema's list of alternatives is refused. In the other direction a number without a text
  // throws; 3 is out of range for the direction, while 2 already is for the position quality,
  // which has just two texts.
  const Case cases[] = {
      {[] { Params::ElevationPredicate_FromString(L"Higher"); },
       "Invalid ElevationPredicate - string not recognised"},
      {[] { Params::ElevationPredicate_FromString(L""); },
       "Invalid ElevationPredicate - string not recognised"},
      {[] { Params::DirectionPredicate_FromString(L"forward "); },
       "Invalid DirectionPredicate - string not recognised"},
      {[] { Params::ValveControlPredicate_FromString(L"auto"); },
       "Invalid ValveControlPredicate - string not recognised"},
      {[] { Params::PositionQualityPredicate_FromString(L"Fixed"); },
       "Invalid PositionQualityPredicate - string not recognised"},
      {[] { Params::DesignProximityPredicate_FromString(L"always|in_boundary"); },
       "Invalid DesignProximityPredicate - string not recognised"},
      {[] { Params::PositionQualityPredicate_ToString(static_cast<Params::PositionQualityPredicate>(2)); },
       "Invalid PositionQualityPredicate - out of range"},
      {[] { Params::ElevationPredicate_ToString(static_cast<Params::ElevationPredicate>(-1)); },
       "Invalid ElevationPredicate - out of range"},
      {[] { Params::DirectionPredicate_ToString(static_cast<Params::DirectionPredicate>(3)); },
       "Invalid DirectionPredicate - out of range"},
      {[] { Params::ValveControlPredicate_ToString(static_cast<Params::ValveControlPredicate>(99)); },
       "Invalid ValveControlPredicate - out of range"},
      {[] { Params::DesignProximityPredicate_ToString(static_cast<Params::DesignProximityPredicate>(3)); },
       "Invalid DesignProximityPredicate - out of range"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Thrown(c.call), c.text);
}

// The position quality is the one condition whose default is "fixed" and not "always". The writer
// leaves out conditions at their defaults, so changing a default would change what existing files
// mean.
TEST(AsBuiltPredicates, DefaultConfigurationAcceptsOnlyFixedPositions)
{
  Params::Configuration c;
  EXPECT_EQ(W(c.name), L"default");
  EXPECT_EQ(W(Params::ElevationPredicate_ToString(c.elevation)), L"always");
  EXPECT_EQ(W(Params::DirectionPredicate_ToString(c.direction)), L"always");
  EXPECT_EQ(W(Params::ValveControlPredicate_ToString(c.valveControl)), L"always");
  EXPECT_EQ(W(Params::PositionQualityPredicate_ToString(c.positionQuality)), L"fixed");
  EXPECT_EQ(W(Params::DesignProximityPredicate_ToString(c.designProximity)), L"always");
  EXPECT_EQ(c.limit, 0.0);
  Params set;
  EXPECT_TRUE(set.GetConfigurations().empty());
  EXPECT_EQ(W(set.GetSelectedConfigurationName()), L"default");
}

TEST(AsBuiltSet, CopiesAreIndependent)
{
  Params original = ThreeConfigurations();
  Params copy = original;
  EXPECT_EQ(copy, original);
  // Both the list and the selected name are changed in the copy, since either could be shared by
  // mistake.
  copy.RemoveConfiguration(L"Earthworks (cut)");
  copy.SelectConfiguration(L"default");
  EXPECT_EQ(original.GetConfigurations().size(), 3u);
  EXPECT_EQ(W(original.GetConfigurations()[1].name), L"Earthworks (cut)");
  EXPECT_EQ(W(original.GetSelectedConfigurationName()), L"Earthworks (fill)");
  Params assigned;
  assigned = original;
  EXPECT_EQ(assigned, original);
}

TEST(AsBuiltSet, ListMembersAndTheirErrors)
{
  Params set;
  EXPECT_EQ(Thrown([&] { set.GetConfiguration(L"default"); }), "Configuration not found: default");
  EXPECT_EQ(Thrown([&] { set.GetSelectedConfiguration(); }), "Selected configuration not found: default");
  // With neither the name nor "default" in the set there is nothing to fall back to, so the call
  // throws and the selected name stays as it was.
  EXPECT_EQ(Thrown([&] { set.SelectConfiguration(L"x"); }),
            "Select failed - configuration not found: x or default");
  EXPECT_EQ(W(set.GetSelectedConfigurationName()), L"default");
  EXPECT_EQ(Thrown([&] { set.TryGetConfiguration(L"a", L"b"); }),
            "Configuration not found: a or fallback: b");

  set.AddConfiguration(Config(L"default"));
  Params::Configuration cut(L"cut");
  cut.elevation = Params::ElevationLower;
  set.AddConfiguration(cut);
  // The second "cut" has the default elevation. Finding ElevationLower afterwards shows that the
  // refused configuration did not replace the first.
  Params::Configuration again(L"cut");
  EXPECT_EQ(Thrown([&] { set.AddConfiguration(again); }), "Duplicate configuration: cut");
  EXPECT_EQ(set.GetConfigurations().size(), 2u);
  EXPECT_EQ(set.GetConfiguration(L"cut").elevation, Params::ElevationLower);
  EXPECT_EQ(W(set.TryGetConfiguration(L"none", L"cut").name), L"cut");
  EXPECT_EQ(W(set.TryGetConfiguration(L"default", L"cut").name), L"default");
  EXPECT_EQ(W(set.SelectConfiguration(L"cut")), L"cut");
  EXPECT_EQ(set.GetSelectedConfiguration().elevation, Params::ElevationLower);
  // The return value is the name really selected, which lets a caller notice the fallback.
  EXPECT_EQ(W(set.SelectConfiguration(L"Cut")), L"default"); // exact names only
  EXPECT_EQ(W(set.GetSelectedConfigurationName()), L"default");

  set.RemoveConfiguration(L"nothing");
  EXPECT_EQ(set.GetConfigurations().size(), 2u);
  set.RemoveConfiguration(L"default");
  ASSERT_EQ(set.GetConfigurations().size(), 1u);
  EXPECT_EQ(W(set.GetConfigurations()[0].name), L"cut");
}

TEST_F(AsBuiltRecord, WritesCommentsExampleAndLiveConfigurations)
{
  ASSERT_TRUE(file_.CreateRecord(ThreeConfigurations())) << W(file_.LastError());
  EXPECT_TRUE(file_.Changed());
  // The record is compared as one text, so the wording, order and spacing of its comments count
  // too. The first Configuration is an example whose values list the alternatives; reading skips
  // it. Of the live ones, "default" has nothing off its defaults and is an empty element, the
  // "cut" one lists its two changed conditions, and the limit 0.125 becomes "0.1250".
  const std::wstring expected =
      L"<AsBuiltUpdateParameters selectedConfigurationName=\"Earthworks (fill)\">"
      L"<!--These parameters define a set of one or more configurations that-->"
      L"<!--determine when machines positions will contribute towards AsBuilt-->"
      L"<!--surface data.  There must be at least one configuration named-->"
      L"<!--default.  All attributes of a configuration are optional.  Where-->"
      L"<!--an attribute is omitted from a configuration, when == always,-->"
      L"<!--unless otherwise explicitly stated.-->"
      L"<!--The selected configuration is the configuration that will be used-->"
      L"<!--when multiple configurations are available.  Note that this-->"
      L"<!--attribute will be overridden by the task definition when orvan is-->"
      L"<!--connected to Tarvello3D.  If the selected configuration doesn't-->"
      L"<!--exist, the 'default' configuration will be used instead.  This-->"
      L"<!--attribute is optional and the 'default' configuration will be-->"
      L"<!--selected if it is ommitted.-->"
      L"<!---->"
      L"<!--Configuration schema-->"
      L"<Configuration name=\"default|some_other_identifier\">"
      L"<Elevation when=\"always|lower|higher\"/>"
      L"<Direction when=\"always|forward|reverse\"/>"
      L"<ValveControl when=\"always|manual|automatic\"/>"
      L"<!--Default: when == fixed.-->"
      L"<!--Warning: when != fixed may result in extremely poor quality-->"
      L"<!--         asbuilt surface information!-->"
      L"<PositionQuality when=\"fixed|always\"/>"
      L"<DesignProximity when=\"always|in_boundary|in_vertical\" limit=\"0.0\"/>"
      L"</Configuration>"
      L"<!--Live configurations-->"
      L"<Configuration name=\"default\"/>"
      L"<Configuration name=\"Earthworks (cut)\">"
      L"<Elevation when=\"lower\"/><Direction when=\"reverse\"/>"
      L"</Configuration>"
      L"<Configuration name=\"Earthworks (fill)\">"
      L"<Elevation when=\"higher\"/><ValveControl when=\"automatic\"/><PositionQuality when=\"always\"/>"
      L"<DesignProximity when=\"in_vertical\" limit=\"0.1250\"/>"
      L"</Configuration>"
      L"</AsBuiltUpdateParameters>";
  std::wstring text = file_.Text();
  EXPECT_NE(text.find(expected), std::wstring::npos) << text;
  // The leading comma makes sure that the whole element name matches and that the record was added
  // after a child already there.
  EXPECT_TRUE(ChildNames(file_, L"Machine").ends_with(L",AsBuiltUpdateParameters"));
}

TEST_F(AsBuiltRecord, LimitHasFourDecimalsWhateverTheProcessLocale)
{
  Params set;
  Params::Configuration c;
  c.designProximity = Params::DesignProximityInBoundary;
  c.limit = 2.5;
  set.AddConfiguration(c);
  ASSERT_TRUE(file_.CreateRecord(set));
  EXPECT_EQ(Attr(L"Machine/AsBuiltUpdateParameters/Configuration[2]/DesignProximity"), L"in_boundary");
  EXPECT_EQ(Attr(L"Machine/AsBuiltUpdateParameters/Configuration[2]/DesignProximity", L"limit"), L"2.5000");

  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("pemrin_asbuilt_locale_" + std::to_string(::getpid()));
  const bool comma = testsupport::UseCommaLocale(scratch);
  TestMachineFile other;
  Load(other, L"<Machine name=\"M\"/>");
  // Writing and reading both run under the comma locale, where plain C formatting would give
  // "2,5000" and plain parsing of "2.5000" would stop at the point and give 2. The results are
  // kept and asserted later: a failing ASSERT here would return at once and leave the locale and
  // the scratch directory behind.
  bool created = other.CreateRecord(set);
  Params back;
  bool read = other.ExtractRecord(back);
  std::setlocale(LC_ALL, "C");
  std::filesystem::remove_all(scratch);
  // Without a comma locale the run above proves nothing, so the test is skipped, but after the
  // clean-up.
  if (!comma)
    GTEST_SKIP() << "no locale with a decimal comma can be had";
  ASSERT_TRUE(created);
  ASSERT_TRUE(read) << W(other.LastError());
  EXPECT_NE(other.Text().find(L"limit=\"2.5000\""), std::wstring::npos);
  EXPECT_EQ(back.GetConfiguration(L"default").limit, 2.5);
}

TEST_F(AsBuiltRecord, OnlyConditionsOffTheirDefaultsAreWritten)
{
  Params set;
  set.AddConfiguration(Config(L"default"));
  Params::Configuration always(L"any quality");
  always.positionQuality = Params::PositionQualityAlways;
  always.limit = 7.0; // not written: design proximity is "always"
  set.AddConfiguration(always);
  ASSERT_TRUE(file_.CreateRecord(set));
  EXPECT_EQ(file_.Count(L"Machine/AsBuiltUpdateParameters/Configuration[2]/*"), 0);
  EXPECT_EQ(ChildNames(file_, L"Machine/AsBuiltUpdateParameters/Configuration[3]"), L"PositionQuality");
  EXPECT_EQ(Attr(L"Machine/AsBuiltUpdateParameters/Configuration[3]/PositionQuality"), L"always");
  Params back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back.GetConfigurations().size(), 2u);
  EXPECT_EQ(back.GetConfiguration(L"default"), Config(L"default"));
  EXPECT_EQ(back.GetConfiguration(L"any quality").positionQuality, Params::PositionQualityAlways);
  // The limit 7.0 was dropped on writing and comes back as the default 0.0, so a set like this one
  // does not survive a round trip unchanged.
  EXPECT_EQ(back.GetConfiguration(L"any quality").limit, 0.0);
}

TEST_F(AsBuiltRecord, ReadsBackWhatWasWritten)
{
  Params written = ThreeConfigurations();
  ASSERT_TRUE(file_.CreateRecord(written));
  Params back;
  ASSERT_TRUE(file_.ExtractRecord(back)) << W(file_.LastError());
  EXPECT_EQ(back, written);

  // A selected name that names no configuration reads back as "default".
  IXMLDOMElementPtr element = file_.Node(L"Machine/AsBuiltUpdateParameters");
  // The attribute is changed in the document itself, because SelectConfiguration falls back to
  // "default" and would not store an unknown name. Before the next read, back still has
  // "Earthworks (fill)" selected, so "default" has to come from that read.
  element->setAttribute(L"selectedConfigurationName", _variant_t(L"gone"));
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(W(back.GetSelectedConfigurationName()), L"default");
  element->setAttribute(L"selectedConfigurationName", _variant_t(L""));
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(W(back.GetSelectedConfigurationName()), L"default");
}

TEST_F(AsBuiltRecord, FailedReadsLeaveTheSetAndGiveTheirTexts)
{
  const std::wstring example =
      L"<Configuration name=\"default|some_other_identifier\"><Elevation when=\"always|lower|higher\"/>"
      L"</Configuration>";
  struct Case {
    std::wstring body;
    const wchar_t* text;
  };
  // The second case shows that the example, whose name starts with "default", does not count as
  // the required "default" configuration. A missing name, a condition given as element text and
  // not as "when", and a design proximity without its limit share one error text.
  const Case cases[] = {
      {L"", L"ExtractRecord(AsBuiltUpdateParameters): Element not found: AsBuiltUpdateParameters"},
      {L"<AsBuiltUpdateParameters>" + example + L"</AsBuiltUpdateParameters>",
       L"ExtractRecord(AsBuiltUpdateParameters): Configuration not found: default"},
      {L"<AsBuiltUpdateParameters><Configuration/></AsBuiltUpdateParameters>",
       L"ExtractRecord(AsBuiltUpdateParameters): Attribute not found"},
      {L"<AsBuiltUpdateParameters><Configuration name=\"default\"><Direction "
       L"when=\"backward\"/></Configuration>"
       L"</AsBuiltUpdateParameters>",
       L"ExtractRecord(AsBuiltUpdateParameters): Invalid DirectionPredicate - string not recognised"},
      {L"<AsBuiltUpdateParameters><Configuration "
       L"name=\"default\"><Elevation>lower</Elevation></Configuration>"
       L"</AsBuiltUpdateParameters>",
       L"ExtractRecord(AsBuiltUpdateParameters): Attribute not found"},
      {L"<AsBuiltUpdateParameters><Configuration name=\"default\"><DesignProximity when=\"in_boundary\"/>"
       L"</Configuration></AsBuiltUpdateParameters>",
       L"ExtractRecord(AsBuiltUpdateParameters): Attribute not found"},
      {L"<AsBuiltUpdateParameters><Configuration name=\"default\"/><Configuration name=\"default\"/>"
       L"</AsBuiltUpdateParameters>",
       L"ExtractRecord(AsBuiltUpdateParameters): Duplicate configuration: default"},
  };
  for (const Case& c : cases) {
    // Puts the body inside a Machine element: even the empty body fails for the missing record and
    // not for a missing machine.
    Machine(c.body);
    // The set starts filled, so a read that stored its results bit by bit would show. In the
    // duplicate case, the first "default" is valid and the failure comes with the second.
    Params set = ThreeConfigurations();
    EXPECT_EQ(Extracted(set), c.text) << W(c.body.c_str());
    EXPECT_EQ(set, ThreeConfigurations());
  }
}

TEST_F(AsBuiltRecord, HostileButReadableValues)
{
  // Unknown child elements, text inside the conditions and a limit that is no number read as far
  // as the record goes: the limit as 0, the first of repeated children.
  Machine(L"<AsBuiltUpdateParameters selectedConfigurationName=\"x\"><Other/>text"
          L"<Configuration name=\"default\"><DesignProximity when=\"in_boundary\" "
          L"limit=\"abc\">9</DesignProximity>"
          L"<Elevation when=\"higher\"><x/></Elevation><Elevation when=\"bogus\"/></Configuration>"
          L"</AsBuiltUpdateParameters>");
  Params set;
  ASSERT_TRUE(file_.ExtractRecord(set)) << W(file_.LastError());
  const Params::Configuration& c = set.GetConfiguration(L"default");
  EXPECT_EQ(c.designProximity, Params::DesignProximityInBoundary);
  // An unreadable limit is accepted as 0, whereas a missing one fails the read.
  EXPECT_EQ(c.limit, 0.0);
  // The "bogus" in the second Elevation would fail the read if it were converted.
  EXPECT_EQ(c.elevation, Params::ElevationHigher);
}

TEST_F(AsBuiltRecord, NoDocumentMachineOrValidValueTexts)
{
  Params set = ThreeConfigurations();
  TestMachineFile closed;
  EXPECT_FALSE(closed.CreateRecord(set));
  EXPECT_EQ(W(closed.LastError()), L"CreateRecord(AsBuiltUpdateParameters): No DOM Document open");
  EXPECT_FALSE(closed.ExtractRecord(set));
  EXPECT_EQ(W(closed.LastError()), L"ExtractRecord(AsBuiltUpdateParameters): No DOM Document open");
  EXPECT_FALSE(closed.RemoveRecord(set));
  EXPECT_EQ(W(closed.LastError()), L"RemoveRecord(AsBuiltUpdateParameters): No DOM Document open");
  // The text names CreateRecord and not ModifyRecord, so code that shows or compares these texts
  // has to expect that.
  EXPECT_FALSE(closed.ModifyRecord(set));
  EXPECT_EQ(W(closed.LastError()), L"CreateRecord(AsBuiltUpdateParameters): No DOM Document open");

  TestMachineFile noMachine;
  ASSERT_TRUE(noMachine.NewDocument());
  EXPECT_FALSE(noMachine.CreateRecord(set));
  EXPECT_EQ(W(noMachine.LastError()), L"CreateRecord(AsBuiltUpdateParameters): No Machine Element");
  EXPECT_FALSE(noMachine.ExtractRecord(set));
  EXPECT_EQ(W(noMachine.LastError()), L"ExtractRecord(AsBuiltUpdateParameters): No Machine Element");
  EXPECT_FALSE(noMachine.RemoveRecord(set));
  EXPECT_EQ(W(noMachine.LastError()), L"RemoveRecord(AsBuiltUpdateParameters): No Machine Element");

  // A value out of range fails the write and leaves nothing behind.
  Params::Configuration bad(L"bad");
  bad.elevation = static_cast<Params::ElevationPredicate>(5);
  // The bad configuration is added last, after three that can be written, so the zero count shows
  // that a half-built record does not stay in the document.
  set.AddConfiguration(bad);
  EXPECT_FALSE(file_.CreateRecord(set));
  EXPECT_EQ(W(file_.LastError()),
            L"CreateRecord(AsBuiltUpdateParameters): Invalid ElevationPredicate - out of range");
  EXPECT_EQ(file_.Count(L"Machine/AsBuiltUpdateParameters"), 0);
}

TEST_F(AsBuiltRecord, ModifyAndRemoveTakeEveryStoredSet)
{
  Params set = ThreeConfigurations();
  EXPECT_TRUE(file_.RemoveRecord(set)); // none stored: still true
  ASSERT_TRUE(file_.CreateRecord(set));
  // CreateRecord does not replace a stored record; a second call adds a second element.
  ASSERT_TRUE(file_.CreateRecord(set));
  EXPECT_EQ(file_.Count(L"Machine/AsBuiltUpdateParameters"), 2);
  set.RemoveConfiguration(L"Earthworks (cut)");
  // Modifying takes out both stored records and writes one, so the count drops from 2 to 1.
  ASSERT_TRUE(file_.ModifyRecord(set));
  EXPECT_EQ(file_.Count(L"Machine/AsBuiltUpdateParameters"), 1);
  Params back;
  ASSERT_TRUE(file_.ExtractRecord(back));
  EXPECT_EQ(back, set);
  ASSERT_TRUE(file_.CreateRecord(set));
  ASSERT_TRUE(file_.RemoveRecord(set));
  EXPECT_EQ(file_.Count(L"Machine/AsBuiltUpdateParameters"), 0);
}
