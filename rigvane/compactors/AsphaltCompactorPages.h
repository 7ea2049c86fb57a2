// The asphalt compactor's own pages of the machine setup wizard:
//
// - CAsphaltCompactorOptionsDlg: the options page. Of the base page's three choices it shows the
//   position input and the sensor input (the control type goes through unchanged); a new machine
//   gets the hub ("Vendrak") for both where the lists offer it. The choices go into the machine
//   parameters and the wizard's shared state, from which the later pages read the sensor input.
// - CAsphaltCompactorUnitsAndExtentsDlg: per measured quantity (one tab each; the speed tab alone
//   without a compaction sensor) its units, its lower and upper bound and whether the bounds
//   hold for the magnitude. An edit that would make the bounds cross is undone silently.
// - CAsphaltCompactorDisplayDlg: which items of one display group (the status button's entries
//   or the overlay's) are shown, and in which order: seven rows of a check box and two arrows
//   over a working list, scrolled by one item with two arrows over the first and last row when
//   the list is longer. Without a compaction sensor only the speed item is offered.
//
// All three read the compactor record from the wizard's machine file on activation and write it
// back when they are left; edits live in the page until then.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class VU21BitmapButton;

// ---- Options page ----

class CAsphaltCompactorOptionsDlg : public CMachineOptionsDlg {
  DECLARE_DYNCREATE(CAsphaltCompactorOptionsDlg)
public:
  static constexpr UINT IDD = 13124;
  static constexpr UINT kPositionInputLabel = 14533;
  static constexpr UINT kSensorInputLabel = 14625;
  // The choice a machine without stored choices starts from, for both shown combos.
  static constexpr const wchar_t* kDefaultChoice = L"Vendrak";

  CAsphaltCompactorOptionsDlg();
  ~CAsphaltCompactorOptionsDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The position input and sensor input the two shown combos select (the wizard's own when a
  // combo has no selection).
  void TakeShownChoices();
};

// ---- Units and extents page ----

// The editor of one quantity's settings: a working copy of its record entry and its bounds as
// texts in the quantity's display units.
class QuantityBase {
public:
  virtual ~QuantityBase() = default;
  // The unit the units combo carries when the quantity lists no supported units.
  virtual int DefaultUnits() const = 0;
  virtual CString UnitName(int unit) const = 0;
  // The bound in display units: with its unit ("12.5 km/h"), or as a plain number with two
  // decimals for the keypad. 0 when the units cannot be converted.
  virtual CString LowerBoundText(bool withUnits) const = 0;
  // Reads a number from the start of the text (0 when there is none) in display units and stores
  // it in input units; nothing is stored when the units cannot be converted.
  virtual void SetLowerBoundText(const CString& text) = 0;
  virtual CString UpperBoundText(bool withUnits) const = 0;
  virtual void SetUpperBoundText(const CString& text) = 0;

  XMLAsphaltCompactorQuantity& Record() { return m_record; }
  const XMLAsphaltCompactorQuantity& Record() const { return m_record; }

protected:
  XMLAsphaltCompactorQuantity m_record;
};

// The editor of quantity N (stiffness 1 ... amplitude 5), converting through its traits.
template <int N> class Quantity : public QuantityBase {
public:
  // A copy of the record's entry for quantity N (an empty entry when the record has none).
  explicit Quantity(const XMLAsphaltCompactor& record);
  int DefaultUnits() const override { return 0; }
  CString UnitName(int unit) const override;
  CString LowerBoundText(bool withUnits) const override;
  void SetLowerBoundText(const CString& text) override;
  CString UpperBoundText(bool withUnits) const override;
  void SetUpperBoundText(const CString& text) override;

private:
  CString BoundText(double bound, bool withUnits) const;
  void SetBound(double& bound, const CString& text);
};

class CAsphaltCompactorUnitsAndExtentsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13003;
  static constexpr UINT kTabs = 14744;
  static constexpr UINT kUnits = 13407;
  static constexpr UINT kLowerBound = 13132;
  static constexpr UINT kUpperBound = 13210;
  static constexpr UINT kLowerEnabled = 13256;
  static constexpr UINT kUpperEnabled = 13278;
  static constexpr UINT kUseAbsolute = 13227;
  static constexpr UINT kUnitsLabel = 14718;
  static constexpr UINT kLowerLabel = 14441;
  static constexpr UINT kUpperLabel = 14719;
  static constexpr UINT kAbsoluteLabel = 14124;
  static constexpr const wchar_t* kTitle = L"Units and Extents";

  CAsphaltCompactorUnitsAndExtentsDlg();
  ~CAsphaltCompactorUnitsAndExtentsDlg() override;

  // True when the entry's bounds contradict each other: both enabled and the lower above the
  // upper (by magnitude when the entry uses the absolute value). Equal bounds, and comparisons
  // with a value that is no number, are consistent.
  static bool ExtentsInconsistent(const XMLAsphaltCompactorQuantity& record);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  void ClearQuantityMap();
  // The editor of the selected tab, and its working copy (null without tabs).
  QuantityBase* CurrentQuantityBase();
  XMLAsphaltCompactorQuantity* CurrentQuantity();
  void SetupCombo(QuantityBase& quantity);

  // The keypad the bound buttons open: given the preset text, true with the entered text when
  // the user ends it with OK. The default is the on-screen numeric keypad.
  std::function<bool(CString& text)> m_keypad;

  // ---- State, for the tests ----
  const std::map<int, std::unique_ptr<QuantityBase>>& Quantities() const { return m_quantities; }
  VU21TabCtrl& Tabs() { return m_tabs; }
  VU21ComboBox& UnitsCombo() { return m_unitsCombo; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeTab(NMHDR* header, LRESULT* result);
  afx_msg void OnSelendokComboUnits();
  afx_msg void OnButtonLower();
  afx_msg void OnButtonUpper();
  afx_msg void OnCheckEnableLower();
  afx_msg void OnCheckEnableUpper();
  afx_msg void OnCheckEnableAbsolute();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Fills the controls for the selected tab.
  void RefreshControls();
  void RefreshBoundCaptions(QuantityBase& quantity);
  // The keypad on one bound: the entry is kept unless it makes the bounds cross.
  void EditBound(bool lower);
  // Inverts one flag of the selected entry, back again when the bounds would cross.
  void ToggleFlag(bool XMLAsphaltCompactorQuantity::*flag, bool allowed, UINT checkId);
  // The compactor record, with the type's default records written into the wizard's file first
  // when the file has none (or one without entries).
  bool ReadRecord(XMLAsphaltCompactor& record);
  void AddTab(int key, const CString& text, std::unique_ptr<QuantityBase> quantity);

  VU21TabCtrl m_tabs;
  VU21ComboBox m_unitsCombo;
  CButton m_lowerButton;
  CButton m_upperButton;
  VU21CheckBox m_lowerEnabled;
  VU21CheckBox m_upperEnabled;
  VU21CheckBox m_useAbsolute;
  std::map<int, std::unique_ptr<QuantityBase>> m_quantities;
};

// ---- Display page ----

class CAsphaltCompactorDisplayDlg : public CRigvanePage {
public:
  enum DisplayGroup { ButtonDisplayItems = 0, OverlayDisplayItems = 1 };

  static constexpr UINT IDD = 13002;
  static constexpr int kSlots = 7;
  static constexpr std::array<UINT, kSlots> kChecks = {13242, 13243, 13244, 13245, 13246, 13247, 13248};
  static constexpr std::array<UINT, kSlots> kUps = {13203, 13204, 13205, 13206, 13207, 13208, 13209};
  static constexpr std::array<UINT, kSlots> kDowns = {13105, 13106, 13107, 13108, 13109, 13110, 13111};
  static constexpr UINT kScrollUp = 13162;
  static constexpr UINT kScrollDown = 13161;
  static constexpr UINT kUpBitmap = 13135;
  static constexpr UINT kDownBitmap = 13130;

  // One row of the working list.
  struct DisplayItem {
    CString name; // the record item's name
    CString text; // shown beside the check box
    bool shown = false;
    bool operator==(const DisplayItem&) const = default;
  };

  explicit CAsphaltCompactorDisplayDlg(DisplayGroup group);
  ~CAsphaltCompactorDisplayDlg() override;

  // "Button Display Items" or "Overlay Display Items".
  static CString Title(DisplayGroup group);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The row commands of window slot n (1 to 7) and the scrolling.
  void OnCheck(int slot);
  void OnUp(int slot);
  void OnDown(int slot);
  afx_msg void OnScrollUp();
  afx_msg void OnScrollDown();
  bool CanScrollUp() const;
  bool CanScrollDown() const;
  // Arrows, check states and texts from the working list.
  void SyncControls();

  // ---- State, for the tests ----
  DisplayGroup Group() const { return m_group; }
  const std::vector<DisplayItem>& Items() const { return m_items; }
  bool Scrolling() const { return m_scrolling; }
  int FirstWindowItem() const { return m_firstWindowItem; }
  VU21BitmapButton* ScrollUpArrow() const { return m_scrollUp.get(); }
  VU21BitmapButton* ScrollDownArrow() const { return m_scrollDown.get(); }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnCheck1();
  afx_msg void OnCheck2();
  afx_msg void OnCheck3();
  afx_msg void OnCheck4();
  afx_msg void OnCheck5();
  afx_msg void OnCheck6();
  afx_msg void OnCheck7();
  afx_msg void OnUp1();
  afx_msg void OnUp2();
  afx_msg void OnUp3();
  afx_msg void OnUp4();
  afx_msg void OnUp5();
  afx_msg void OnUp6();
  afx_msg void OnUp7();
  afx_msg void OnDown1();
  afx_msg void OnDown2();
  afx_msg void OnDown3();
  afx_msg void OnDown4();
  afx_msg void OnDown5();
  afx_msg void OnDown6();
  afx_msg void OnDown7();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The controls of one window slot: the page's check box and the slot's two arrows (owned).
  class DisplayRowControls {
  public:
    DisplayRowControls(VU21CheckBox& check, std::unique_ptr<VU21BitmapButton> up,
                       std::unique_ptr<VU21BitmapButton> down);
    ~DisplayRowControls();
    void Show();
    void Hide();
    VU21CheckBox& Check() { return m_check; }

  private:
    VU21CheckBox& m_check;
    std::unique_ptr<VU21BitmapButton> m_up;
    std::unique_ptr<VU21BitmapButton> m_down;
  };

  void ShowSlot(int slot, bool show);
  void ShowArrow(VU21BitmapButton* arrow, bool show);
  // The record's list of this page's group.
  std::vector<std::pair<CString, bool>>& GroupList(XMLAsphaltCompactor& record) const;
  void SetTitle();

  DisplayGroup m_group;
  std::vector<DisplayItem> m_items;
  int m_itemCount = 0;
  bool m_scrolling = false;
  int m_firstWindowItem = 0;
  std::array<VU21CheckBox, kSlots> m_checks;
  std::vector<std::unique_ptr<DisplayRowControls>> m_rows;
  std::unique_ptr<VU21BitmapButton> m_scrollUp;
  std::unique_ptr<VU21BitmapButton> m_scrollDown;
};
