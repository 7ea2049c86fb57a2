/*
 * Checks how a plug-in's settings page answers the wizard's load, store and reset while it has no
 * window. The page finds its object through the active query of the process-wide QueryController,
 * so a HoldingQuery puts the test's object there for one scope and takes it out again. A page that
 * counts its control hooks then shows that none ran, while m_flags shows which requests were put
 * off. Each test needs the controller to start without an active query.
 */
#include "nimqext_plugins/common/SettingsPage.h"

#include "nimqext/Plugin.h"
#include "nimqext/QueryController.h"
#include "nimqext/QueryObject.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimq_frame_test {
namespace {

// The object type the page accepts. A plain QueryObject in the active query is refused, as the
// second test shows.
class SettingsObject : public nimq_ext::QueryObject {
public:
  std::vector<ExportFormat*> m_formats;
};

// Counts what the frame asks of the page's controls.
class CCountingSettingsPage : public CPluginSettingsPage<SettingsObject> {
public:
  CCountingSettingsPage() : CPluginSettingsPage(IDD_FRAME_RESULTS, IDS_CSV_NAME) {}

  int resets = 0;
  int loads = 0;
  int saves = 0;
  int offers = 0;

protected:
  void ResetControls() override { ++resets; }
  void LoadControls(SettingsObject&) override { ++loads; }
  void SaveControls(SettingsObject&) override { ++saves; }
  void UpdateExecuteButtons() override { ++offers; }
};

// The wizard's active query for one test, holding the object given.
class HoldingQuery : public nimq_ext::Query {
public:
  // Keeps only a reference, so the object must outlive the query; the tests declare the object
  // first, which destroys it last.
  explicit HoldingQuery(nimq_ext::QueryObject& object) : nimq_ext::Query(GUID{}), m_object(object)
  {
    nimq_ext::QueryController::Get().SetActiveQuery(this);
  }
  // The controller outlives the test, so without this it would keep a pointer to a destroyed query
  // and the next test would not start empty.
  ~HoldingQuery() override { nimq_ext::QueryController::Get().SetActiveQuery(nullptr); }
  CString GetName() override { return L"holding"; }
  CString GetDescription() override { return CString(); }
  int GetVersion() override { return 65536; }
  void ReleaseObjects() override {}
  nimq_ext::QueryObject* GetQueryObject() override { return &m_object; }
  std::vector<nimq_ext::CWizardPage*>& GetWizardPages() override { return m_pages; }

private:
  nimq_ext::QueryObject& m_object;
  std::vector<nimq_ext::CWizardPage*> m_pages;
};

TEST(SettingsPage, IsAPluginPageTitledFromThePluginsTable)
{
  CCountingSettingsPage page;
  EXPECT_EQ(page.m_flags & kPluginPageBit, kPluginPageBit);
  EXPECT_EQ(page.GetTitle(), LoadPluginString(IDS_CSV_NAME));
  // Two empty titles would also compare equal above, so the text itself is checked too.
  EXPECT_FALSE(page.GetTitle().IsEmpty());
}

TEST(SettingsPage, WithoutTheReportsObjectSerialiseFails)
{
  CCountingSettingsPage page;
  // Guards the precondition: an active query left by another test would make the next two checks
  // meaningless.
  ASSERT_EQ(nimq_ext::QueryController::Get().GetActiveQuery(), nullptr);
  EXPECT_FALSE(page.Serialise(true));
  EXPECT_FALSE(page.Serialise(false));

  nimq_ext::QueryObject otherReports;
  HoldingQuery query(otherReports);
  EXPECT_FALSE(page.Serialise(true)) << "another report's object is not the page's";
  EXPECT_FALSE(page.Serialise(false));
  // A refused call must not leave a mark either, or a load or reset would remain due for an object
  // that is not the page's.
  EXPECT_EQ(page.m_flags & (kLoadPendingBit | kResetPendingBit), 0u);
  EXPECT_EQ(page.loads + page.saves, 0);
}

TEST(SettingsPage, WithoutAWindowALoadAndAResetWaitAndAStoreHasNothingToStore)
{
  CCountingSettingsPage page;
  SettingsObject object;
  HoldingQuery query(object);

  // The store comes first, while both marks are still clear; after the load below, its mark would
  // hide whether a store sets one.
  EXPECT_TRUE(page.Serialise(false));
  EXPECT_EQ(page.m_flags & (kLoadPendingBit | kResetPendingBit), 0u) << "a store leaves no mark";
  EXPECT_TRUE(page.Serialise(true));
  EXPECT_EQ(page.m_flags & kLoadPendingBit, kLoadPendingBit);
  page.ResetState();
  EXPECT_EQ(page.m_flags & kResetPendingBit, kResetPendingBit);
  // The counters only go up, so a sum of 0 means that each of them is 0.
  EXPECT_EQ(page.resets + page.loads + page.saves, 0) << "no control is touched without a window";
}

} // namespace
} // namespace nimq_frame_test
