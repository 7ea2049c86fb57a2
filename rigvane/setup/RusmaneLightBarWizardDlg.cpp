/*
 * Translates between light-bar records and the quantity and precision choices for three bars.
 * CRusmaneLightBars holds each bar's quantity keys and precision tables, finds the level of a
 * record and builds a record from a choice. CRusmaneBarControls fills the combo boxes from it,
 * shows records in them and reads them back. The wizard page shows the file's records on each
 * activation and replaces them when it is left or finished. Keys have to be added before
 * Initialise, which copies them into the lists.
 */
#include "rigvane/setup/RusmaneLightBarWizardDlg.h"

#include "pemrin/XMLMachineFile.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/LightBarControls.h"
#include "rigvane/setup/RecordStore.h"

#include <cmath>

namespace rusmanepage {

// These names are also the record IDs: BarName writes them and BarOf looks them up, so changing
// one makes records already in a file unrecognised.
constexpr const wchar_t* kBarNames[3] = {L"Rusmane Top", L"Rusmane Left", L"Rusmane Right"};
constexpr UINT kBarLabels[3][2] = {{14695, 14699}, {14399, 14418}, {14563, 14581}};
constexpr UINT kPrecisionText = 14699; // "Precision:"
constexpr UINT kNoneText = 13707;
constexpr DWORD kNone = 0xFFFFFFFF; // item data of "None"
// Records read on activation, at most: a bound against a file that never ends.
constexpr int kMaximumRecords = 10000;

// Levels of the default tables, deadband and extents equal.
constexpr double kLengthLevels[5] = {0.015, 0.02, 0.03, 0.05, 0.1};
constexpr double kSlopeLevels[5] = {0.005, 0.01, 0.02, 0.03, 0.04};

// Truncates towards zero, so values within the same thousandth compare equal: 0.0204 and 0.02 both
// give 20, but 0.0199 gives 19. Slopes go through the same scaling.
long Millimetres(double metres)
{
  return static_cast<long>(std::trunc(metres * 1000.0));
}

} // namespace rusmanepage

using namespace rusmanepage;

// ---- CRusmaneLightBars ----

CRusmaneLightBars::CRusmaneLightBars()
    : m_texts{{L"Steering", L"Steering x-track"},  {L"Slope", L"Cross-slope"},
              {L"Mainfall", L"Main-slope"},        {L"CutFill", L"Cut/fill"},
              {L"Direction", L"Orientation"},      {L"CutFillLeft", L"Cut/fill left"},
              {L"CutFillRight", L"Cut/fill right"}}
{
  // All three bars start with the same defaults, so a bar whose owner never calls SetPrecisions
  // still has usable levels.
  for (Table& table : m_tables)
    for (size_t level = 0; level < kLevels; ++level) {
      table[0][level] = {kLengthLevels[level], kLengthLevels[level]};
      table[1][level] = {kSlopeLevels[level], kSlopeLevels[level]};
      table[2][level] = {kLengthLevels[level], kLengthLevels[level]};
    }
}

CString CRusmaneLightBars::BarName(int bar)
{
  return bar >= 0 && bar < kBars ? kBarNames[bar] : L"";
}

int CRusmaneLightBars::BarOf(const CString& id)
{
  for (int bar = 0; bar < kBars; ++bar)
    if (id == kBarNames[bar])
      return bar;
  return -1;
}

// Picks the table within a bar: 0 for cut/fill lengths, 1 for slopes, 2 for steering. The
// comparison is exact; for a key in no group, LevelOf answers 0 and BuildRecord refuses.
int CRusmaneLightBars::GroupOf(const CString& key)
{
  if (key == L"CutFill" || key == L"CutFillLeft" || key == L"CutFillRight")
    return 0;
  if (key == L"Slope" || key == L"Mainfall" || key == L"Direction")
    return 1;
  if (key == L"Steering")
    return 2;
  return -1;
}

CString CRusmaneLightBars::DisplayText(const CString& key) const
{
  const auto found = m_texts.find(key);
  return found != m_texts.end() ? found->second : key;
}

// The position in this list becomes the combo item's data, so the order of the calls matters. A
// bar number out of range is ignored.
void CRusmaneLightBars::AddQuantity(int bar, const CString& key)
{
  if (bar >= 0 && bar < kBars)
    m_keys[static_cast<size_t>(bar)].push_back(key);
}

void CRusmaneLightBars::SetPrecisions(int bar, int group, const std::array<double, 10>& values)
{
  if (bar < 0 || bar >= kBars || group < 0 || group >= kGroups)
    return;
  // The values are deadband and extents in turn: values[0] and values[1] make level 0, values[8]
  // and values[9] make level 4.
  for (size_t level = 0; level < kLevels; ++level)
    m_tables[static_cast<size_t>(bar)][static_cast<size_t>(group)][level] = {values[2 * level],
                                                                             values[2 * level + 1]};
}

int CRusmaneLightBars::LevelOf(int bar, const XMLLightBar& record) const
{
  const int group = GroupOf(record.Name);
  if (group < 0 || bar < 0 || bar >= kBars)
    return 0;
  const auto& levels = m_tables[static_cast<size_t>(bar)][static_cast<size_t>(group)];
  // Only the extents decide; the deadband is not compared. In the default length table 0.03 gives
  // level 2, while 0.025 matches nothing and falls back to level 0.
  for (size_t level = 0; level < kLevels; ++level)
    if (Millimetres(levels[level].second) == Millimetres(record.Extents))
      return static_cast<int>(level);
  return 0;
}

bool CRusmaneLightBars::BuildRecord(int bar, const CString& key, int level, XMLLightBar& record) const
{
  const int group = GroupOf(key);
  if (group < 0 || bar < 0 || bar >= kBars || level < 0 || level >= kLevels)
    return false;
  const size_t l = static_cast<size_t>(level);
  // Starts from a fresh record, so nothing the caller had in it survives; on the refusal above it
  // stays untouched.
  record = XMLLightBar();
  record.Name = key;
  record.ID = BarName(bar);
  const auto& own = m_tables[static_cast<size_t>(bar)][static_cast<size_t>(group)][l];
  record.Deadband = own.first;
  record.Extents = own.second;
  // The 2D values come from the top bar's table whichever bar this is.
  const Table& top = m_tables[0];
  // The level is the chosen one, only the bar differs. With default tables, "CutFillLeft" on the
  // left bar at level 2 gets 0.03 for its own pair, 0.02 for 2D slope and 0.03 for 2D elevation.
  record.Deadband2DSlope = top[1][l].first;
  record.Extents2DSlope = top[1][l].second;
  record.Deadband2DElevation = top[0][l].first;
  record.Extents2DElevation = top[0][l].second;
  // Derived from bar and key alone; the hidden check box has no say in it.
  record.Inverted = bar == 0 && key == L"Slope";
  record.Is2DLeft = bar == 1;
  record.Is2DRight = bar == 2;
  return true;
}

// ---- CRusmaneBarControls ----

void CRusmaneBarControls::Exchange(CDataExchange* dx)
{
  for (size_t bar = 0; bar < 3; ++bar) {
    DDX_V21ComboControl(dx, static_cast<int>(kQuantity[bar]), m_quantity[bar]);
    DDX_V21ComboControl(dx, static_cast<int>(kPrecision[bar]), m_precision[bar]);
    DDX_V21CheckBoxControl(dx, static_cast<int>(kInverted[bar]), m_inverted[bar]);
  }
}

void CRusmaneBarControls::Initialise(CWnd& owner, const CRusmaneLightBars& bars)
{
  for (size_t bar = 0; bar < 3; ++bar) {
    owner.SetDlgItemText(static_cast<int>(kBarLabels[bar][0]), gnss_page::Text(kBarLabels[bar][0]));
    owner.SetDlgItemText(static_cast<int>(kBarLabels[bar][1]), gnss_page::Text(kPrecisionText));
    VU21ComboBox& quantity = m_quantity[bar];
    quantity.ResetContent();
    // "None" has to stay at position 0: Clear and Show select it by position, and Records takes
    // position 0 to mean an unused bar.
    quantity.AddString(gnss_page::Text(kNoneText), 0, kNone);
    const std::vector<CString>& keys = bars.Keys(static_cast<int>(bar));
    for (size_t i = 0; i < keys.size(); ++i)
      quantity.AddString(bars.DisplayText(keys[i]), 0, static_cast<DWORD>(i));
    m_precision[bar].ResetContent();
    light_bar::FillPrecisions(m_precision[bar]);
    m_inverted[bar].ShowWindow(SW_HIDE);
  }
  // Comes last, since the selections need the filled lists.
  Clear();
}

void CRusmaneBarControls::Clear()
{
  for (size_t bar = 0; bar < 3; ++bar) {
    m_quantity[bar].SetCurSel(0);
    m_precision[bar].SetCurSel(0);
    m_inverted[bar].SetCheck(BST_UNCHECKED);
  }
}

void CRusmaneBarControls::Show(const CRusmaneLightBars& bars, const XMLLightBar& record)
{
  const int bar = CRusmaneLightBars::BarOf(record.ID);
  // Records of other light bars are skipped. When several records name the same bar, the last one
  // shown wins.
  if (bar < 0)
    return;
  const size_t b = static_cast<size_t>(bar);
  const std::vector<CString>& keys = bars.Keys(bar);
  // Resets the bar first, so that a record whose name is not among the bar's keys shows "None" and
  // not an earlier choice.
  m_quantity[b].SetCurSel(0);
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == record.Name) {
      m_quantity[b].SetCurSelByItemData(static_cast<DWORD>(i));
      break;
    }
  // The list position is the level itself, here and when Records reads it back.
  m_precision[b].SetCurSel(bars.LevelOf(bar, record));
  m_inverted[b].SetCheck(BST_UNCHECKED);
}

std::vector<XMLLightBar> CRusmaneBarControls::Records(const CRusmaneLightBars& bars)
{
  std::vector<XMLLightBar> records;
  for (int bar = 0; bar < 3; ++bar) {
    VU21ComboBox& quantity = m_quantity[static_cast<size_t>(bar)];
    const int selected = quantity.GetCurSel();
    // Covers both "None" at 0 and no selection at all, which is negative.
    if (selected <= 0)
      continue;
    const size_t position = static_cast<size_t>(quantity.GetItemData(selected));
    const std::vector<CString>& keys = bars.Keys(bar);
    if (position >= keys.size())
      continue;
    const int level = m_precision[static_cast<size_t>(bar)].GetCurSel();
    XMLLightBar record;
    // A missing precision selection counts as level 0. A key that belongs to no group yields no
    // record, so the bar is left out.
    if (bars.BuildRecord(bar, keys[position], level < 0 ? 0 : level, record))
      records.push_back(record);
  }
  return records;
}

// ---- CRusmaneLightBarWizardDlg ----

IMPLEMENT_DYNCREATE(CRusmaneLightBarWizardDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CRusmaneLightBarWizardDlg, CRigvanePage)
END_MESSAGE_MAP()

CRusmaneLightBarWizardDlg::CRusmaneLightBarWizardDlg() : CRigvanePage(IDD) {}

CRusmaneLightBarWizardDlg::~CRusmaneLightBarWizardDlg() = default;

void CRusmaneLightBarWizardDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  m_controls.Exchange(dx);
}

BOOL CRusmaneLightBarWizardDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  m_controls.Initialise(*this, m_bars);
  return TRUE;
}

BOOL CRusmaneLightBarWizardDlg::OnSetActive()
{
  // Bars without a record show "None", so the page shows what the file holds.
  m_controls.Clear();
  // A new record for each index keeps fields of the previous one from carrying over; without a
  // machine file the bars stay at "None".
  for (int index = 0; m_xml && index < kMaximumRecords; ++index) {
    XMLLightBar record;
    if (!m_xml->ExtractRecord(record, index))
      break;
    m_controls.Show(m_bars, record);
  }
  // The parent is asked for only when the page has a window.
  if (CPropertySheet* sheet = m_hWnd ? static_cast<CPropertySheet*>(GetParent()) : nullptr)
    sheet->SetTitle(CRusmaneLightBars::kTitle);
  return CRigvanePage::OnSetActive();
}

void CRusmaneLightBarWizardDlg::WriteRecords()
{
  UpdateData(TRUE);
  if (!m_xml)
    return;
  // The old records go before the new ones are created, or each exit would add to them. Index 0 is
  // asked for every time, until a removal fails or the limit is reached.
  record_store::RepeatRemoval([&] { return m_xml->RemoveRecord(XMLLightBar(), 0); });
  for (const XMLLightBar& record : m_controls.Records(m_bars))
    m_xml->CreateRecord(record);
}

BOOL CRusmaneLightBarWizardDlg::OnKillActive()
{
  WriteRecords();
  return CRigvanePage::OnKillActive();
}

BOOL CRusmaneLightBarWizardDlg::OnWizardFinish()
{
  // Finish writes as well. Writing after an earlier exit is harmless, because the removal clears
  // the first set before the same choices are created again.
  WriteRecords();
  return CRigvanePage::OnWizardFinish();
}
