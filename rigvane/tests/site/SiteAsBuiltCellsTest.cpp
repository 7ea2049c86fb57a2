// The site client's as-built cell queue as the plan view reads it: until the site-connectivity
// library offers a way to take its cells out, no cell is ever delivered and the caller's values
// are left as they were, so a reader's loop ends at once.
#include "rigvane/site/SiteMachineClient.h"

#include "rigvane/machine/MachineFactory.h"
#include "vesk/tests/support/ClientHarness.h"

#include <gtest/gtest.h>

namespace {

TEST(SiteAsBuiltCells, NoCellIsDeliveredAndTheOutputsAreLeftAlone)
{
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-cells");
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  ASSERT_NE(site, nullptr);
  std::uint8_t grid = 7;
  std::uint16_t column = 11, row = 13;
  float value = 2.5f;
  std::uint64_t time = 99;
  std::uint32_t word = 5;
  EXPECT_EQ(site->GetAsBuiltCellData(grid, column, row, value, time, word), qelv_vesk::VESK_NOT_IMPLEMENTED);
  EXPECT_EQ(grid, 7);
  EXPECT_EQ(column, 11);
  EXPECT_EQ(row, 13);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(time, 99u);
  EXPECT_EQ(word, 5u);
  CSiteMachineClient::DestroyInstance();
  CMachineFactory::DestroyInstance();
}

} // namespace
