// The layer list on a dialog of the headless screen: its entries for each kind of design file and
// flag, the choice made with real clicks and keys, and what it reads back.
#include "project/LayerCombo.h"

#include "pemrin/tests/DialogTestSupport.h"
#include "project/tests/DialogHost.h"
#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/QJ3File.h"
#include "project/tests/data/ProjectTestIds.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using dlgtest::ComboItems;
using dlgtest::Pump;

class CLayerDlg : public dlgtest::CHookedDlg<CLayerDlg> {
public:
  CLayerDlg() : CHookedDlg(IDD_LAYER_PICKER) {}

  CLayerCombo layers;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_LayerControl(pDX, IDC_LAYER, layers);
  }
  void OnOK() override {}
  void OnCancel() override {}
};

class LayerCombo : public dlgtest::DialogHostFixture<CLayerDlg> {
protected:
  void SetUp() override
  {
    DialogHostFixture::SetUp();
    m_project.CreateNewLayer(CString(L"Kerbs"), 12, nullptr, nullptr);
    const std::uint16_t hidden = m_project.CreateNewLayer(CString(L"Hidden"), 3, nullptr, nullptr);
    m_project.SetLayerState(hidden, 0);
  }
  CLayerDlg* OpenLayers(const std::function<void(CLayerDlg&)>& onInit) { return Open(onInit); }

  CQJ3File m_project;
};

TEST_F(LayerCombo, NewLayerAndNoLayerFirstThenTheLayersChosenWithClicks)
{
  CLayerDlg* d = OpenLayers([this](CLayerDlg& dlg) { dlg.layers.Initialise(&m_project, 7, 0x21); });
  ASSERT_TRUE(d->m_hWnd);
  CLayerCombo& combo = d->layers;
  EXPECT_EQ(ComboItems(combo), (std::vector<std::wstring>{L"<new layer>", L"<no layer>", L"Kerbs", L"Hidden"}));
  // No entry is layer 7: the entry after "<new layer>" is selected.
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.GetCurLayer(), 0xFFFF); // "<no layer>", -1 as 16 bits
  EXPECT_EQ(combo.GetCurSelectionValue(), CString());
  EXPECT_EQ(combo.EntryColor(0), 0xFFFFFFu);
  EXPECT_EQ(combo.EntryColor(2), m_project.LayerColor(0));

  // Open the list with a click on the field, then pick "Kerbs" with the keyboard.
  CRect field;
  combo.GetClientRect(&field);
  dlgtest::Click(combo.m_hWnd, field.Width() - 5, field.Height() / 2);
  dlgtest::Key(VK_DOWN);
  dlgtest::Key(VK_RETURN);
  EXPECT_EQ(combo.GetCurLayer(), 0);
  EXPECT_EQ(combo.GetCurSelectionValue(), CString(L"Kerbs"));

  dlgtest::Key(VK_HOME);
  EXPECT_EQ(combo.GetCurLayer(), static_cast<std::uint16_t>(CLayerCombo::kNewLayer));
  EXPECT_EQ(combo.GetCurSelectionValue(), CString());
}

TEST_F(LayerCombo, EntriesFollowTheFlagsAndTheKindOfFile)
{
  CLayerDlg* d = OpenLayers([](CLayerDlg&) {});
  ASSERT_TRUE(d->m_hWnd);
  CLayerCombo& combo = d->layers;
  CPointFile points;
  CLN3File lines;
  struct Case {
    const char* what;
    std::function<void()> fill;
    std::vector<std::wstring> items;
    int selected;
  };
  const Case cases[] = {
      {"visible layers, all layers, current layer 1 hidden",
       [&] { combo.Initialise(&m_project, 1, 0x06); }, {L"Kerbs", L"<all layers>"}, 0},
      {"every layer, current layer 1", [&] { combo.Initialise(&m_project, 1, 0); }, {L"Kerbs", L"Hidden"}, 1},
      {"from file", [&] { combo.Initialise(&m_project, 0, 0x40); }, {L"<from file>", L"Kerbs", L"Hidden"}, 1},
      {"a point file without layers", [&] { combo.Initialise(&points, 0, 0); }, {L"<new layer>"}, 0},
      {"a linework file without layers", [&] { combo.Initialise(&lines, 0, 0); }, {L"<no layer>"}, 0},
      {"no layer when none listed", [&] { combo.Initialise(&lines, 0, 0x08); }, {L"<no layer>", L"<no layer>"}, 0},
      {"a project without visible layers", [&] { combo.Initialise(static_cast<CQJ3File*>(nullptr), 0, 0x0C); },
       {L"<no layer>"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.fill();
    EXPECT_EQ(ComboItems(combo), c.items);
    EXPECT_EQ(combo.GetCurSel(), c.selected);
  }
  combo.Initialise(&m_project, 0, 0x40);
  combo.SetCurSel(0);
  EXPECT_EQ(combo.GetCurSelectionValue(), CString(L"<from file>"));
  combo.SetCurLayer(0, 1);
  EXPECT_EQ(combo.CurrentLayer(), 1);
  EXPECT_EQ(combo.GetCurLayer(), 1);

  lines.CreateNewLayer(L"Edges", 4);
  combo.Initialise(&lines, 0, 0x02);
  EXPECT_EQ(ComboItems(combo), (std::vector<std::wstring>{L"Edges", L"<all layers>"}));
  points.CreateNewLayer(CString(L"Pegs"), 4, nullptr, nullptr, 1);
  combo.Initialise(&points, 0, 0);
  EXPECT_EQ(ComboItems(combo), std::vector<std::wstring>{L"Pegs"});
  EXPECT_EQ(combo.GetCurLayer(), 0);
}

} // namespace
