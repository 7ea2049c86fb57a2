// The compactor quantity stores as tables: the texts a store draws before and after data, the
// validity rule of the flags, the decimals per quantity, the direction pictures, the
// out-of-limits text ids and the error display cycling across the stores.
#include "pemvis/AsphaltCompactorStorage.h"

#include "pemvis/AsphaltCompactorStrings.h"

#include <gtest/gtest.h>

#include <functional>

namespace compactorstoragetest {

// A record whose quantity `q` is shown from `input` to `display` units.
XMLAsphaltCompactor RecordWithUnits(AsphaltCompactorQuantity q, int input, int display)
{
  // Only the units of q are set; the other quantities keep the record's defaults.
  XMLAsphaltCompactor record;
  record.quantities.at(q).inputUnits = input;
  record.quantities.at(q).displayUnits = display;
  return record;
}

// Both flags are set before Store, because a store decides its validity when the value arrives;
// setting them afterwards would leave the text at "?".
template <int N> void Feed(StorageBaseValue<N>& s, typename StorageValueType<N>::type v, bool inBounds = true)
{
  s.dataValid = true;
  s.supported = true;
  s.Store(v, inBounds);
}

} // namespace compactorstoragetest
using namespace compactorstoragetest;

TEST(CompactorStorage, EveryStoreShowsAQuestionMarkBeforeData)
{
  // A default record is enough, since no value is stored and so no unit is needed.
  const XMLAsphaltCompactor record;
  for (int q = ACQ_STIFFNESS; q <= ACQ_PASS_COUNT; ++q) {
    auto store = MakeCompactorStorage(static_cast<AsphaltCompactorQuantity>(q), record);
    ASSERT_TRUE(store) << q;
    EXPECT_FALSE(store->valid) << q;
    EXPECT_TRUE(store->InBounds()) << q;
    EXPECT_FALSE(store->errorShown) << q;
    // Direction is shown as a picture and not as text; its state before data is checked through
    // PictureID further down.
    if (q != ACQ_DIRECTION) {
      EXPECT_EQ(CompactorStorageText(static_cast<AsphaltCompactorQuantity>(q), *store), L"?") << q;
    }
  }
  // Neither ACQ_NONE nor 8, one past ACQ_PASS_COUNT, has a store. The result is then empty, so a
  // caller with an unchecked quantity must test it before use.
  EXPECT_FALSE(MakeCompactorStorage(ACQ_NONE, record));
  EXPECT_FALSE(MakeCompactorStorage(static_cast<AsphaltCompactorQuantity>(8), record));
}

TEST(CompactorStorage, OutOfBoundsTextIdsPerQuantity)
{
  const XMLAsphaltCompactor record;
  // Indexed by q - 1, so the order must follow the enumeration from ACQ_STIFFNESS, which is 1.
  // Direction and pass count have no out-of-limits text and give 0.
  const UINT expected[] = {IDS_COMPACTOR_ICMV_OUT_OF_LIMITS,
                           IDS_COMPACTOR_TEMPERATURE_OUT_OF_LIMITS,
                           IDS_COMPACTOR_SPEED_OUT_OF_LIMITS,
                           IDS_COMPACTOR_FREQUENCY_OUT_OF_LIMITS,
                           IDS_COMPACTOR_AMPLITUDE_OUT_OF_LIMITS,
                           0,
                           0};
  for (int q = ACQ_STIFFNESS; q <= ACQ_PASS_COUNT; ++q)
    EXPECT_EQ(MakeCompactorStorage(static_cast<AsphaltCompactorQuantity>(q), record)->OutOfBoundsMessageID(),
              expected[q - 1])
        << q;
  // The numbers themselves are pinned, so renumbering the string ids shows up here.
  EXPECT_EQ(IDS_COMPACTOR_ICMV_OUT_OF_LIMITS, 19603);
  EXPECT_EQ(IDS_COMPACTOR_AMPLITUDE_OUT_OF_LIMITS, 19607);
}

// Changing a flag alone doesn't alter what is shown; the flags are read at the next Store. The
// steps share one store and build on each other, so their order matters.
TEST(CompactorStorage, ValidityIsDecidedWhenAValueArrives)
{
  Storage<1> s(RecordWithUnits(ACQ_STIFFNESS, UNITS_DENSITY_MN_PER_M, UNITS_DENSITY_MN_PER_M));
  struct Step {
    const char* what;
    // Captures the store by reference and runs in the loop below, not while the table is built.
    std::function<void()> act;
    const wchar_t* text;
  };
  const Step steps[] = {
      {"data valid, not supported, value",
       [&] {
         // Supported is still false when this value arrives, so the value isn't shown, not even
         // once the next step sets the flag.
         s.dataValid = true;
         s.Store(20.0, true);
       },
       L"?"},
      {"supported afterwards, no new value", [&] { s.supported = true; }, L"?"},
      {"a value while both are set", [&] { s.Store(20.0, true); }, L"20.0 MN/m"},
      {"the reading marked invalid: the shown value stays", [&] { s.dataValid = false; }, L"20.0 MN/m"},
      {"a value while marked invalid", [&] { s.Store(21.0, true); }, L"?"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(s.Text(), step.text) << step.what;
  }
}

namespace compactorstoragetest {

// The text of store N from `input` to `display` units after one valid value.
template <int N> CString Shown(int input, int display, typename StorageValueType<N>::type v)
{
  // Input and display units go through the record, as they would for a real button, so the
  // conversion is part of what is tested.
  Storage<N> s(RecordWithUnits(static_cast<AsphaltCompactorQuantity>(N), input, display));
  Feed(s, v);
  return s.Text();
}

} // namespace compactorstoragetest

TEST(CompactorStorage, ValueTextsConvertAndKeepTheQuantityDecimals)
{
  struct Case {
    const char* what;
    // Holds the finished text and not a function, because the store's number is a template
    // argument that differs from row to row.
    CString text;
    const wchar_t* expected;
  };
  // 212 °F becomes (212 - 32) * 5 / 9 = 100.0 °C, and 0.5 is padded to 0.50. A display unit of
  // none gives "?" even though the value itself is valid.
  const Case cases[] = {
      {"stiffness, one decimal", Shown<1>(UNITS_DENSITY_MN_PER_M, UNITS_DENSITY_MN_PER_M, 12.345),
       L"12.3 MN/m"},
      {"stiffness without a unit symbol: the number alone",
       Shown<1>(UNITS_DENSITY_UNITLESS, UNITS_DENSITY_UNITLESS, 12.345), L"12.3"},
      {"temperature converted to the display unit",
       Shown<2>(UNITS_TEMPERATURE_FAHRENHEIT, UNITS_TEMPERATURE_CELSIUS, 212.0), L"100.0 \u00b0C"},
      {"amplitude, two decimals", Shown<5>(UNITS_AMPLITUDE_MILLIMETRES, UNITS_AMPLITUDE_MILLIMETRES, 0.5),
       L"0.50 mm"},
      {"display unit none: no conversion", Shown<3>(UNITS_SPEED_KM_PER_HOUR, UNITS_SPEED_NONE, 12.0), L"?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, c.expected) << c.what;
  // Pass count is a whole number, drawn without decimals or unit. The braces matter: with
  // parentheses this line would declare a function.
  Storage<7> passes{XMLAsphaltCompactor()};
  Feed(passes, 12u);
  EXPECT_EQ(passes.Text(), L"12");
}

TEST(CompactorStorage, DirectionPicksItsPicture)
{
  Storage<6> s{XMLAsphaltCompactor()};
  EXPECT_EQ(s.PictureID(), 0u) << "no value yet";
  Feed(s, true);
  EXPECT_EQ(s.PictureID(), static_cast<UINT>(IDB_COMPACTOR_DIRECTION_FORWARD));
  Feed(s, false);
  EXPECT_EQ(s.PictureID(), static_cast<UINT>(IDB_COMPACTOR_DIRECTION_REVERSE));
  // The reverse picture from the last valid value must not remain once an invalid reading is
  // stored.
  s.dataValid = false;
  s.Store(true, true);
  EXPECT_EQ(s.PictureID(), 0u) << "an invalid reading";
  EXPECT_EQ(IDB_COMPACTOR_DIRECTION_FORWARD, 19609);
  EXPECT_EQ(IDB_COMPACTOR_DIRECTION_REVERSE, 19610);
}

namespace compactorstoragetest {

// Stores of the quantities `shown`, each fed in bounds.
CompactorStorageMap Stores(std::initializer_list<AsphaltCompactorQuantity> shown)
{
  // New stores start in bounds with no error shown, as the first test checks, so the map begins
  // with nothing to display.
  CompactorStorageMap stores;
  for (AsphaltCompactorQuantity q : shown)
    stores.emplace(q, MakeCompactorStorage(q, XMLAsphaltCompactor()));
  return stores;
}

} // namespace compactorstoragetest
using namespace compactorstoragetest;

// One map runs through all the steps, so each result depends on those before it; inserting or
// moving a step changes what the later ones should show.
TEST(CompactorStorage, ErrorDisplayCyclesInAscendingOrder)
{
  // Each step sets the stores' verdicts (quantity -> in bounds), cycles once and names the
  // quantity shown afterwards.
  struct Step {
    // Names only the verdicts that change; a quantity left out keeps the one from an earlier step,
    // and an empty map just cycles again.
    std::map<AsphaltCompactorQuantity, bool> inBounds;
    AsphaltCompactorQuantity shown;
  };
  // With both out of limits the display goes from frequency (4) round to temperature (2), then to
  // frequency and back. Once temperature is in limits again, frequency is the only one left and
  // stays until it recovers too.
  const Step steps[] = {
      {{{ACQ_TEMPERATURE, true}, {ACQ_FREQUENCY, true}}, ACQ_NONE},
      {{{ACQ_FREQUENCY, false}}, ACQ_FREQUENCY},
      {{}, ACQ_FREQUENCY},                           // the only one out of limits stays
      {{{ACQ_TEMPERATURE, false}}, ACQ_TEMPERATURE}, // two: the next, wrapping to the first
      {{}, ACQ_FREQUENCY},
      {{}, ACQ_TEMPERATURE},
      {{{ACQ_TEMPERATURE, true}}, ACQ_FREQUENCY}, // shown one back in limits: the other
      {{}, ACQ_FREQUENCY},
      {{{ACQ_FREQUENCY, true}}, ACQ_NONE}, // back in limits: cleared
      {{}, ACQ_NONE},
  };
  CompactorStorageMap stores = Stores({ACQ_TEMPERATURE, ACQ_FREQUENCY});
  int n = 0;
  for (const Step& step : steps) {
    for (const auto& [q, in] : step.inBounds)
      stores.at(q)->inBounds = in;
    // The shown quantity moves only in this call, so the verdicts have to be set before it and the
    // result read after it.
    CompactorCycleErrorMessage(stores);
    EXPECT_EQ(CompactorLastErrorDisplayed(stores), step.shown) << "step " << n;
    ++n;
  }
}

TEST(CompactorStorage, AllInBoundsAndLastErrorOverTheStores)
{
  CompactorStorageMap none;
  EXPECT_TRUE(CompactorAllInBounds(none));
  EXPECT_EQ(CompactorLastErrorDisplayed(none), ACQ_NONE);
  // Nothing to compare here: with no stores the call just has to return.
  CompactorCycleErrorMessage(none);

  CompactorStorageMap stores = Stores({ACQ_STIFFNESS, ACQ_SPEED, ACQ_AMPLITUDE});
  EXPECT_TRUE(CompactorAllInBounds(stores));
  stores.at(ACQ_AMPLITUDE)->inBounds = false;
  EXPECT_FALSE(CompactorAllInBounds(stores));
  // Speed is still in bounds, so the answer below follows the errorShown flags and not the
  // verdicts. With two flags set, speed (3) comes before amplitude (5).
  stores.at(ACQ_SPEED)->errorShown = true;
  stores.at(ACQ_AMPLITUDE)->errorShown = true;
  EXPECT_EQ(CompactorLastErrorDisplayed(stores), ACQ_SPEED) << "the smallest shown quantity";
}
