#include "nimqext_plugins/common/PageFrame.h"

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimq_frame_test {
namespace {

TEST(PageFrame, FlagBitsAreTheHostsPageFlags)
{
  EXPECT_EQ(kResetPendingBit, static_cast<DWORD>(nimq_ext::kPageResetPending));
  EXPECT_EQ(kLoadPendingBit, static_cast<DWORD>(nimq_ext::kPageLoadPending));
  EXPECT_EQ(kPluginPageBit, static_cast<DWORD>(nimq_ext::kPagePluginOwn));
}

TEST(PageFrame, ResetWaitsForTheWindowAndALoadTakesBothPendingBits)
{
  struct Case {
    DWORD flags;
    bool hasWindow;
    bool deferred;
    DWORD afterReset;
  };
  // The selection page's option bits share the word and are never touched.
  const Case resets[] = {
      {0x8, false, true, 0x9}, {0x00110008, false, true, 0x00110009},
      {0x9, false, true, 0x9}, {0x8, true, false, 0x8},
      {0xB, true, false, 0xB},
  };
  for (const Case& c : resets) {
    DWORD flags = c.flags;
    EXPECT_EQ(DeferResetWithoutWindow(flags, c.hasWindow), c.deferred) << std::hex << c.flags;
    EXPECT_EQ(flags, c.afterReset) << std::hex << c.flags;
  }
  DWORD done = 0x00110009;
  ResetDone(done);
  EXPECT_EQ(done, 0x00110008u);

  struct Load {
    DWORD flags;
    bool pending;
    DWORD after;
  };
  const Load loads[] = {
      {0x8, false, 0x8},
      // A pending reset alone is not a load, and stays.
      {0x9, false, 0x9},
      {0xA, true, 0x8},
      {0xB, true, 0x8},
      {0x0011000B, true, 0x00110008},
  };
  for (const Load& c : loads) {
    DWORD flags = c.flags;
    EXPECT_EQ(TakePendingLoad(flags), c.pending) << std::hex << c.flags;
    EXPECT_EQ(flags, c.after) << std::hex << c.flags;
  }
}

// A query of the test's own, picked as the wizard's active query for one test.
class PickedQuery : public nimq_ext::Query {
public:
  PickedQuery() : nimq_ext::Query(GUID{}) {}
  CString GetName() override { return L"picked"; }
  CString GetDescription() override { return CString(); }
  int GetVersion() override { return 65536; }
  void ReleaseObjects() override {}
  nimq_ext::QueryObject* GetQueryObject() override { return &object; }
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override { return pages; }

  nimq_ext::QueryObject object;
  std::vector<nimq_ext::CWizardPage*> pages;
};

TEST(PageFrame, PagesFindTheActiveQuerysObject)
{
  nimq_ext::QueryController& controller = nimq_ext::QueryController::Get();
  ASSERT_EQ(controller.GetActiveQuery(), nullptr);
  EXPECT_EQ(ActiveQueryObject(), nullptr);
  PickedQuery query;
  controller.SetActiveQuery(&query);
  EXPECT_EQ(ActiveQueryObject(), &query.object);
  controller.SetActiveQuery(nullptr);
  EXPECT_EQ(ActiveQueryObject(), nullptr);
}

} // namespace
} // namespace nimq_frame_test
