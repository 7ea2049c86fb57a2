// The virtual slots of the grid interface and of the updater lie in the order their users (and
// derived classes built elsewhere) rely on. Read from the pointers to virtual members, which on
// this platform's C++ ABI hold the byte offset of the slot plus one.
#include "nimbrel/GridUpdaterGrid.h"
#include "nimbrel/Lumbrakr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using Nimbrel::guIGrid;
using Nimbrel::guLumbrakr;

template <class F> long SlotOf(F member)
{
  static_assert(sizeof(F) == 2 * sizeof(void*));
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  EXPECT_EQ(words[0] & 1u, 1u) << "not a virtual member";
  return static_cast<long>((words[0] - 1) / sizeof(void*));
}

// The destructor takes the first slots (the ABI gives it two entries), so slot 1 of the
// interface is the first entry after them.
constexpr long kFirstAfterDestructor = 2;

TEST(SlotOrder, GridInterfaceSlotsFollowTheDestructorInOrder)
{
  const long slots[] = {
      SlotOf(&guIGrid::OriginX),      SlotOf(&guIGrid::OriginY),      SlotOf(&guIGrid::OrientationDegrees),
      SlotOf(&guIGrid::Orientation),  SlotOf(&guIGrid::FirstColumn),  SlotOf(&guIGrid::ColumnLimit),
      SlotOf(&guIGrid::FirstRow),     SlotOf(&guIGrid::RowLimit),     SlotOf(&guIGrid::DimensionX),
      SlotOf(&guIGrid::DimensionY),   SlotOf(&guIGrid::Interval),     SlotOf(&guIGrid::CellEasting),
      SlotOf(&guIGrid::CellNorthing), SlotOf(&guIGrid::CellPosition), SlotOf(&guIGrid::ColumnAt),
      SlotOf(&guIGrid::RowAt),        SlotOf(&guIGrid::FindCell),     SlotOf(&guIGrid::GetCellData),
      SlotOf(&guIGrid::SetCellData),
  };
  ASSERT_EQ(std::size(slots), 19u);
  for (long i = 0; i < static_cast<long>(std::size(slots)); ++i)
    EXPECT_EQ(slots[i], kFirstAfterDestructor + i) << "interface slot " << i + 1;
}

TEST(SlotOrder, UpdaterSlotsFollowTheDestructorInOrder)
{
  const long slots[] = {
      SlotOf(&guLumbrakr::SetGrid),
      SlotOf(&guLumbrakr::UpdateEdge),
      SlotOf(&guLumbrakr::UpdatePoint),
      SlotOf(&guLumbrakr::Reset),
      SlotOf(&guLumbrakr::MinimumMovement),
      SlotOf(&guLumbrakr::OnBeginEdgeUpdate),
      SlotOf(&guLumbrakr::OnBeginPointUpdate),
      SlotOf(&guLumbrakr::ComputeCellElevation),
      SlotOf(&guLumbrakr::WriteCell),
      SlotOf(&guLumbrakr::OnCellSkipped),
      SlotOf(&guLumbrakr::ExitCodeText),
  };
  for (long i = 0; i < static_cast<long>(std::size(slots)); ++i)
    EXPECT_EQ(slots[i], kFirstAfterDestructor + i) << "updater slot " << i + 1;
}

} // namespace
