#include "nimqext_plugins/common/ReportQuery.h"
#include "nimqext/HostPages.h"
#include "nimqext/QueryObject.h"
#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/tests/data/FrameTestIds.h"

#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <vector>

namespace nimq_frame_test {
namespace {

// {0D1C2B3A-4958-4677-8695-A4B3C2D1E0F9}
constexpr GUID kCountingGuid = {0x0D1C2B3A, 0x4958, 0x4677, {0x86, 0x95, 0xA4, 0xB3, 0xC2, 0xD1, 0xE0, 0xF9}};

// What the query made and has not deleted yet.
struct Alive {
  int objects = 0;
  int pages = 0;
};

class CountedObject : public nimq_ext::QueryObject {
public:
  explicit CountedObject(Alive& alive) : m_alive(alive) { ++m_alive.objects; }
  ~CountedObject() override { --m_alive.objects; }

private:
  Alive& m_alive;
};

class CountedPage : public nimq_ext::CWizardPage {
public:
  explicit CountedPage(Alive& alive)
      : nimq_ext::CWizardPage(IDD_FRAME_RESULTS, PluginResources()), m_alive(alive)
  {
    ++m_alive.pages;
  }
  ~CountedPage() override { --m_alive.pages; }

private:
  Alive& m_alive;
};

class CountingQuery : public CReportQuery {
public:
  CountingQuery(const GUID& guid, Alive& alive)
      : CReportQuery(guid, IDS_CSV_NAME, IDS_TXT_NAME), m_alive(alive)
  {
  }

  int madeObjects = 0;
  int madePages = 0;

protected:
  nimq_ext::QueryObject* MakeQueryObject() override
  {
    ++madeObjects;
    return new CountedObject(m_alive);
  }
  std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override
  {
    ++madePages;
    return {new CountedPage(m_alive), new CountedPage(m_alive)};
  }

private:
  Alive& m_alive;
};

TEST(ReportQuery, MakesItsObjectAndPagesOnceUntilReleasedAndDeletesThemWithItself)
{
  Alive alive;
  {
    CountingQuery query(kCountingGuid, alive);
    EXPECT_EQ(query.GetName(), LoadPluginString(IDS_CSV_NAME));
    EXPECT_EQ(query.GetDescription(), LoadPluginString(IDS_TXT_NAME));
    EXPECT_FALSE(query.GetName().IsEmpty());
    EXPECT_EQ(query.GetVersion(), 65536);
    EXPECT_EQ(alive.objects, 0) << "nothing is made before it is asked for";
    EXPECT_EQ(alive.pages, 0);

    nimq_ext::QueryObject* object = query.GetQueryObject();
    std::vector<nimq_ext::CWizardPage*>& pages = query.GetWizardPages();
    EXPECT_EQ(query.GetQueryObject(), object);
    EXPECT_EQ(&query.GetWizardPages(), &pages);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(query.madeObjects, 1);
    EXPECT_EQ(query.madePages, 1);

    query.ReleaseObjects();
    EXPECT_EQ(alive.objects, 0);
    EXPECT_EQ(alive.pages, 0);
    EXPECT_TRUE(query.GetWizardPages().size() == 2u);
    query.GetQueryObject();
    EXPECT_EQ(query.madeObjects, 2);
    EXPECT_EQ(query.madePages, 2);
    EXPECT_EQ(alive.objects, 1);
    EXPECT_EQ(alive.pages, 2);
  }
  EXPECT_EQ(alive.objects, 0) << "the query's end deletes what it made";
  EXPECT_EQ(alive.pages, 0);
}

class PlainQuery : public CReportQuery {
public:
  explicit PlainQuery(const GUID& guid) : CReportQuery(guid, IDS_CSV_NAME, IDS_CSV_DESCRIPTION) {}

protected:
  nimq_ext::QueryObject* MakeQueryObject() override { return new nimq_ext::QueryObject(); }
  std::vector<nimq_ext::CWizardPage*> MakeWizardPages() override { return {}; }
};

TEST(ReportPlugin, HandsOutOneQueryMadeWithItsGuid)
{
  CReportPlugin<PlainQuery> plugin(kCountingGuid);
  EXPECT_TRUE(IsEqualGUID(plugin.GetGUID(), kCountingGuid));
  nimq_ext::Query* query = plugin.GetQuery();
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(plugin.GetQuery(), query);
  EXPECT_TRUE(IsEqualGUID(query->GetQueryGuid(), kCountingGuid));
}

TEST(ReportQuery, PeriodReportPagesPutTheReportsPagesAmongTheHostsInOrder)
{
  Alive alive;
  auto* own = new CountedPage(alive);
  auto* results = new CountedPage(alive);
  std::vector<nimq_ext::CWizardPage*> pages = PeriodReportPages(0x00110000, own, results);
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDatabaseConnDlg*>(pages[0]), nullptr);
  auto* selection = dynamic_cast<nimq_ext::CWPMachineOperatorSelectDlg*>(pages[1]);
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->m_flags & 0x00110000u, 0x00110000u) << "the selection's options are added";
  EXPECT_NE(dynamic_cast<nimq_ext::CWPDateTimeSelectDlg*>(pages[2]), nullptr);
  EXPECT_EQ(pages[3], own);
  EXPECT_NE(dynamic_cast<nimq_ext::CWPExecuteStatusDlg*>(pages[4]), nullptr);
  EXPECT_EQ(pages[5], results);
  for (nimq_ext::CWizardPage* page : pages)
    delete page;
  EXPECT_EQ(alive.pages, 0);
}

} // namespace
} // namespace nimq_frame_test
