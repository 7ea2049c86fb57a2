// CRusmaneLightBarWizardDlg: a setup page for the external light bars of up to three positions
// (top, left, right). For each bar the user chooses the machine quantity it shows (from the keys
// its owner offered) and a precision level from 1 (fine) to 5 (coarse); leaving the page replaces
// every "LightBar" record of the machine file by one record per bar in use.
//
// CRusmaneLightBars holds what the page knows apart from its controls: the display texts of the
// quantity keys, the offered keys and the precision tables of each bar, and how a record of a bar
// is built and its level found again.
//
// Each bar also has an "Inverted" check box in the template; the page never reads it (the top bar's
// inversion follows from its quantity), so the boxes are kept hidden rather than offering a choice
// that does nothing.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/machinefile/XMLGuidanceRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <map>
#include <utility>
#include <vector>

class CRusmaneLightBars {
public:
  static constexpr int kBars = 3;   // 0 top, 1 left, 2 right
  static constexpr int kGroups = 3; // 0 cut/fill, 1 slope, 2 steering
  static constexpr int kLevels = 5;
  static constexpr const wchar_t* kTitle = L"Rusmane Light Bars";
  using Table = std::array<std::array<std::pair<double, double>, kLevels>, kGroups>; // (deadband, extents)

  CRusmaneLightBars();

  // The record ID of a bar ("Rusmane Top", "Rusmane Left", "Rusmane Right").
  static CString BarName(int bar);
  // The bar of a record ID; -1 for any other ID.
  static int BarOf(const CString& id);
  // The quantity group of a key; -1 when it has none.
  static int GroupOf(const CString& key);
  // The display text of a key (the key itself when it has none).
  CString DisplayText(const CString& key) const;

  // Offers `key` on `bar` (other bars are ignored).
  void AddQuantity(int bar, const CString& key);
  // A bar's precision levels of one group from ten values (deadband, extents of level 1 first);
  // a bar or group out of range is ignored.
  void SetPrecisions(int bar, int group, const std::array<double, 10>& values);

  const std::vector<CString>& Keys(int bar) const { return m_keys[static_cast<size_t>(bar)]; }
  const Table& Precisions(int bar) const { return m_tables[static_cast<size_t>(bar)]; }

  // The level (0 to 4) of `bar` whose extents equal `record`'s in whole millimetres (truncated):
  // the first such of the group of the record's Name; level 1 (0) when none does.
  int LevelOf(int bar, const XMLLightBar& record) const;
  // The record of `bar` showing `key` at `level` (0 to 4); false when the key has no group.
  bool BuildRecord(int bar, const CString& key, int level, XMLLightBar& record) const;

private:
  std::map<CString, CString> m_texts;
  std::array<std::vector<CString>, kBars> m_keys;
  std::array<Table, kBars> m_tables{};
};

// The controls of the three bars on the page or the modal dialog: per bar a quantity list, a
// precision list and the hidden "Inverted" box.
class CRusmaneBarControls {
public:
  static constexpr UINT kQuantity[3] = {13402, 13329, 13370};
  static constexpr UINT kPrecision[3] = {13403, 13332, 13373};
  static constexpr UINT kInverted[3] = {13275, 13255, 13262};

  void Exchange(CDataExchange* dx);
  // Labels, "None" and the offered keys of each bar, the five levels; the boxes hidden.
  void Initialise(CWnd& owner, const CRusmaneLightBars& bars);
  // Every bar back to "None" at level 1.
  void Clear();
  // Shows `record` on its bar (nothing for an ID of no bar).
  void Show(const CRusmaneLightBars& bars, const XMLLightBar& record);
  // One record per bar in use (a quantity chosen whose key has a group), top, left, right.
  std::vector<XMLLightBar> Records(const CRusmaneLightBars& bars);

  std::array<VU21ComboBox, 3> m_quantity;
  std::array<VU21ComboBox, 3> m_precision;
  std::array<VU21CheckBox, 3> m_inverted;
};

class CRusmaneLightBarWizardDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CRusmaneLightBarWizardDlg)

public:
  static constexpr UINT IDD = 13242;

  CRusmaneLightBarWizardDlg();
  ~CRusmaneLightBarWizardDlg() override;

  // The owner's setters (see CRusmaneLightBars).
  void AddQuantity(int bar, const CString& key) { m_bars.AddQuantity(bar, key); }
  void SetPrecisions(int bar, int group, const std::array<double, 10>& values)
  {
    m_bars.SetPrecisions(bar, group, values);
  }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnWizardFinish() override;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

private:
  void WriteRecords();

  CRusmaneLightBars m_bars;
  CRusmaneBarControls m_controls;
};
