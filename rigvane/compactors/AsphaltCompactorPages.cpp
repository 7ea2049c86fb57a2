/*
 * Runs the wizard pages that set up an asphalt compactor: input choices, units and bounds per
 * quantity, and the overlay and button display lists. Each page reads the machine document in
 * OnSetActive, edits its own copy while shown, and writes it back in OnKillActive. That write
 * extracts the document again first, so settings the page does not show are kept. The units page
 * holds one Quantity per tab under a fixed key, and the display page maps a scrolling window of
 * rows onto its item list. The sensor input decides which quantities the last two pages offer.
 */
#include "rigvane/compactors/AsphaltCompactorPages.h"

#include "pemrin/AsphaltCompactorQuantity.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/PageFlipper.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace {

// Serves two purposes: the sensor choice the units page compares m_sensorInput with, and the entry
// shown in the units combo for a quantity without supported units.
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kVendrak = L"Vendrak";
constexpr const wchar_t* kDostrelSLR4 = L"Dostrel-SLR4";
// These two are matched against names stored in the machine document, kSpeed against list entries
// and kStiffness against a record's xmlName, so they must keep the document's spelling. kSpeed is
// also shown as the row text.
constexpr const wchar_t* kSpeed = L"Speed";
constexpr const wchar_t* kStiffness = L"Stiffness";

// A page whose window does not exist yet has no sheet to reach, so the call then does nothing.
void SetSheetText(CPropertyPage& page, const CString& title)
{
  if (CPropertySheet* sheet = page.m_hWnd ? page.GetParent() : nullptr)
    sheet->SetTitle(title);
}

// Disables as well as hides, because a hidden window that is still enabled can be reached by a
// keyboard mnemonic. An id the page lacks, or a page without a window, is ignored.
void ShowItem(CWnd& page, UINT id, bool show)
{
  if (CWnd* item = page.m_hWnd ? page.GetDlgItem(static_cast<int>(id)) : nullptr) {
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
    item->EnableWindow(show ? TRUE : FALSE);
  }
}

// Moves through the wizard shared by all pages. Without one nothing happens, and the handlers that
// call this still return 1.
void Flip(CRigvanePage* page, bool next)
{
  if (!CRigvanePage::m_wizard)
    return;
  if (next)
    CRigvanePage::m_wizard->NextPage(page);
  else
    CRigvanePage::m_wizard->PreviousPage(page);
}

} // namespace

// ======================================================================================
// Options page
// ======================================================================================

IMPLEMENT_DYNCREATE(CAsphaltCompactorOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CAsphaltCompactorOptionsDlg, CMachineOptionsDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAsphaltCompactorOptionsDlg::CAsphaltCompactorOptionsDlg() : CMachineOptionsDlg(IDD) {}

CAsphaltCompactorOptionsDlg::~CAsphaltCompactorOptionsDlg() = default;

// The base class sets the dialog up first, and the two captions written afterwards replace
// whatever it put there.
BOOL CAsphaltCompactorOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kPositionInputLabel), L"Position Input :");
  SetDlgItemText(static_cast<int>(kSensorInputLabel), L"Sensor Input :");
  return TRUE;
}

void CAsphaltCompactorOptionsDlg::OnDestroy()
{
  CMachineOptionsDlg::OnDestroy();
}

// Order matters: the option lists are read before the combos are filled from them, and empty
// position and sensor choices get the default before they are selected. The last call names
// CRigvanePage directly, so an OnSetActive in CMachineOptionsDlg is not run from here.
BOOL CAsphaltCompactorOptionsDlg::OnSetActive()
{
  SetSheetText(*this, L"Compacting Roller");
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  if (parameters.CurrentPositionInput.IsEmpty())
    parameters.CurrentPositionInput = kDefaultChoice;
  if (parameters.CurrentSensorInput.IsEmpty())
    parameters.CurrentSensorInput = kDefaultChoice;
  FillCombos(parameters.CurrentPositionInput, parameters.CurrentControlType, parameters.CurrentSensorInput);
  SaveSelections();
  // Only values still empty after SaveSelections are filled, so a stored choice is not overwritten
  // by these steps. OnKillActive later takes the control type from m_storedControlType.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  // A combo that has entries but no selection, for instance because the document names an unknown
  // choice, falls back to its first entry. TakeShownChoices would otherwise skip it and leave the
  // old choice in place.
  for (VU21ComboBox* combo : {&m_positionCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

// Copies the selected entries of the two combos into m_positionInput and m_sensorInput. A combo
// without a window or selection leaves its member unchanged.
void CAsphaltCompactorOptionsDlg::TakeShownChoices()
{
  const auto chosen = [](VU21ComboBox& combo, const std::vector<MachineOption>& options, CString& choice) {
    if (!combo.GetSafeHwnd() || combo.GetCurSel() < 0)
      return;
    // The item data, not the item's position, is the index into the options vector. The bounds
    // check also rejects CB_ERR, which becomes a huge value as an unsigned DWORD_PTR.
    const DWORD_PTR index = combo.GetItemData(combo.GetCurSel());
    if (index < options.size())
      choice = options[index].identifier;
  };
  chosen(m_positionCombo, m_positionInputs, m_positionInput);
  chosen(m_auxiliaryCombo, m_auxiliarySystems, m_sensorInput);
}

// Takes the choices after UpdateData, so that what the combos show has the last word. The control
// type has no combo read here, so the stored one is written back.
BOOL CAsphaltCompactorOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  TakeShownChoices();
  m_controlType = m_storedControlType;
  if (m_xml) {
    // The full parameter set is read first and only three fields are replaced. Starting from an
    // empty XMLMachine would overwrite the other parameters with defaults.
    XMLMachine parameters;
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    parameters.CurrentSensorInput = m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);
  }
  return CMachineOptionsDlg::OnKillActive();
}

// Refreshes the members before the base handler runs, so that it works with what the combos show
// now and not with the choices from activation.
LRESULT CAsphaltCompactorOptionsDlg::OnWizardNext()
{
  TakeShownChoices();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CAsphaltCompactorOptionsDlg::OnWizardBack()
{
  Flip(this, false);
  return 1;
}

// ======================================================================================
// Units and extents page
// ======================================================================================

template <int N> Quantity<N>::Quantity(const XMLAsphaltCompactor& record)
{
  // The record is copied, so edits stay in this object until the units page's OnKillActive puts
  // them back. When the document has no entry for quantity N, m_record keeps its default state.
  const auto found = record.quantities.find(static_cast<AsphaltCompactorQuantity>(N));
  if (found != record.quantities.end())
    m_record = found->second;
}

template <int N> CString Quantity<N>::UnitName(int unit) const
{
  using Traits = AsphaltCompactorQuantityTraits<N>;
  return Traits::unitName(static_cast<typename Traits::Units>(unit));
}

namespace {

// A unit of quantity N's traits: the unset value -1 and codes the traits do not know convert to
// nothing (the traits take two equal codes as convertible whatever they are).
template <int N> bool KnownUnit(int code)
{
  using Traits = AsphaltCompactorQuantityTraits<N>;
  return code > 0 && !Traits::unitName(static_cast<typename Traits::Units>(code)).IsEmpty();
}

// Both unit codes are checked before the traits see them. If either is unknown, convert is not
// called and out keeps its value, so callers must test the result or preset out.
template <int N> bool ConvertBound(int from, int to, double value, double& out)
{
  using Traits = AsphaltCompactorQuantityTraits<N>;
  using Units = typename Traits::Units;
  return KnownUnit<N>(from) && KnownUnit<N>(to) &&
         Traits::convert(static_cast<Units>(from), static_cast<Units>(to), value, out);
}

} // namespace

// Bounds are stored in inputUnits and shown in displayUnits, so every text goes through a
// conversion; one that fails shows 0. With units the traits format the button caption. Without
// units the result is a bare number for the keypad, with two decimals and a point whatever the
// user's locale: 7.5 gives 7.50.
template <int N> CString Quantity<N>::BoundText(double bound, bool withUnits) const
{
  using Traits = AsphaltCompactorQuantityTraits<N>;
  using Units = typename Traits::Units;
  const auto display = static_cast<Units>(m_record.displayUnits);
  double shown = 0.0;
  if (!ConvertBound<N>(m_record.inputUnits, m_record.displayUnits, bound, shown))
    shown = 0.0;
  if (withUnits)
    return Traits::format(display, shown, 1);
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(2) << shown;
  return CString(CStringA(text.str().c_str()));
}

// The reverse of BoundText: reads the text in displayUnits and stores it in inputUnits. The
// classic locale matches the text BoundText makes, so the decimal sign must be a point. Reading
// stops at the first character that cannot belong to the number, so 12.5x is taken as 12.5. Text
// with no readable number, or one out of range for a double, counts as 0. If the units do not
// convert, the bound stays as it was.
template <int N> void Quantity<N>::SetBound(double& bound, const CString& text)
{
  std::istringstream in(std::string(CStringA(text).GetString()));
  in.imbue(std::locale::classic());
  double entered = 0.0;
  if (!(in >> entered) || !std::isfinite(entered))
    entered = 0.0;
  double stored = 0.0;
  if (ConvertBound<N>(m_record.displayUnits, m_record.inputUnits, entered, stored))
    bound = stored;
}

template <int N> CString Quantity<N>::LowerBoundText(bool withUnits) const
{
  return BoundText(m_record.lowerBound, withUnits);
}
template <int N> void Quantity<N>::SetLowerBoundText(const CString& text)
{
  SetBound(m_record.lowerBound, text);
}
template <int N> CString Quantity<N>::UpperBoundText(bool withUnits) const
{
  return BoundText(m_record.upperBound, withUnits);
}
template <int N> void Quantity<N>::SetUpperBoundText(const CString& text)
{
  SetBound(m_record.upperBound, text);
}

// The member templates are defined in this source file, so these instantiations are what other
// source files link against. A further quantity used elsewhere needs its own line here.
template class Quantity<ACQ_STIFFNESS>;
template class Quantity<ACQ_TEMPERATURE>;
template class Quantity<ACQ_SPEED>;
template class Quantity<ACQ_FREQUENCY>;
template class Quantity<ACQ_AMPLITUDE>;

BEGIN_MESSAGE_MAP(CAsphaltCompactorUnitsAndExtentsDlg, CRigvanePage)
ON_NOTIFY(TCN_SELCHANGE, CAsphaltCompactorUnitsAndExtentsDlg::kTabs,
          &CAsphaltCompactorUnitsAndExtentsDlg::OnSelchangeTab)
ON_CBN_SELENDOK(CAsphaltCompactorUnitsAndExtentsDlg::kUnits,
                &CAsphaltCompactorUnitsAndExtentsDlg::OnSelendokComboUnits)
ON_BN_CLICKED(CAsphaltCompactorUnitsAndExtentsDlg::kLowerBound,
              &CAsphaltCompactorUnitsAndExtentsDlg::OnButtonLower)
ON_BN_CLICKED(CAsphaltCompactorUnitsAndExtentsDlg::kUpperBound,
              &CAsphaltCompactorUnitsAndExtentsDlg::OnButtonUpper)
ON_BN_CLICKED(CAsphaltCompactorUnitsAndExtentsDlg::kLowerEnabled,
              &CAsphaltCompactorUnitsAndExtentsDlg::OnCheckEnableLower)
ON_BN_CLICKED(CAsphaltCompactorUnitsAndExtentsDlg::kUpperEnabled,
              &CAsphaltCompactorUnitsAndExtentsDlg::OnCheckEnableUpper)
ON_BN_CLICKED(CAsphaltCompactorUnitsAndExtentsDlg::kUseAbsolute,
              &CAsphaltCompactorUnitsAndExtentsDlg::OnCheckEnableAbsolute)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAsphaltCompactorUnitsAndExtentsDlg::CAsphaltCompactorUnitsAndExtentsDlg() : CRigvanePage(IDD)
{
  // The keypad is held as a callable, and EditBound reaches it only through this member. It
  // returns false on cancel and then leaves the text alone; the new text is handed over only on
  // IDOK.
  m_keypad = [](CString& text) {
    CNumericKeypad keypad(nullptr, 0.0, 0, true, true, false);
    keypad.m_text = text;
    if (keypad.DoModal() != IDOK)
      return false;
    text = keypad.m_text;
    return true;
  };
}

CAsphaltCompactorUnitsAndExtentsDlg::~CAsphaltCompactorUnitsAndExtentsDlg()
{
  ClearQuantityMap();
}

// Bounds conflict only when both are enabled, and equal bounds are allowed. In absolute mode the
// magnitudes are compared: lower -5 and upper 3 are fine as signed values but conflict as 5
// against 3, while lower 2 and upper -4 conflict as signed values and are fine as magnitudes. Both
// numbers are in inputUnits, so no conversion is needed.
bool CAsphaltCompactorUnitsAndExtentsDlg::ExtentsInconsistent(const XMLAsphaltCompactorQuantity& r)
{
  if (!r.lowerBoundEnabled || !r.upperBoundEnabled)
    return false;
  if (r.hasUseAbsoluteValue && r.useAbsoluteValue)
    return std::fabs(r.lowerBound) > std::fabs(r.upperBound);
  return r.lowerBound > r.upperBound;
}

// Only attaches the control objects to their windows; no values pass through here. RefreshControls
// fills the controls from the current record.
void CAsphaltCompactorUnitsAndExtentsDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, static_cast<int>(kTabs), m_tabs);
  DDX_V21ComboControl(dx, static_cast<int>(kUnits), m_unitsCombo);
  DDX_Control(dx, static_cast<int>(kLowerBound), m_lowerButton);
  DDX_Control(dx, static_cast<int>(kUpperBound), m_upperButton);
  DDX_V21CheckBoxControl(dx, static_cast<int>(kLowerEnabled), m_lowerEnabled);
  DDX_V21CheckBoxControl(dx, static_cast<int>(kUpperEnabled), m_upperEnabled);
  DDX_V21CheckBoxControl(dx, static_cast<int>(kUseAbsolute), m_useAbsolute);
}

BOOL CAsphaltCompactorUnitsAndExtentsDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kUnitsLabel), L"Units");
  SetDlgItemText(static_cast<int>(kLowerLabel), L"Lower Bounds");
  SetDlgItemText(static_cast<int>(kUpperLabel), L"Upper Bounds");
  SetDlgItemText(static_cast<int>(kAbsoluteLabel), L"Use Absolute Value");
  SetSheetText(*this, kTitle);
  UpdateData(FALSE);
  return TRUE;
}

void CAsphaltCompactorUnitsAndExtentsDlg::OnDestroy()
{
  CRigvanePage::OnDestroy();
}

void CAsphaltCompactorUnitsAndExtentsDlg::ClearQuantityMap()
{
  m_quantities.clear();
}

// Finds the quantity through the key in the tab's lParam, not through the tab's position: when
// speed is the only tab it stands at position 0 but has key 2. The pointer belongs to m_quantities
// and is invalid once the map is cleared, which each successful OnSetActive does. Null means no
// tab control, no selection or no entry for the key, and callers must check for it.
QuantityBase* CAsphaltCompactorUnitsAndExtentsDlg::CurrentQuantityBase()
{
  if (!m_tabs.GetSafeHwnd())
    return nullptr;
  const int selected = m_tabs.GetCurSel();
  if (selected < 0)
    return nullptr;
  TCITEM item{};
  item.mask = TCIF_PARAM;
  if (!m_tabs.GetItem(selected, &item))
    return nullptr;
  const auto found = m_quantities.find(static_cast<int>(item.lParam));
  return found == m_quantities.end() ? nullptr : found->second.get();
}

// Gives the record inside the map, not a copy, so a change made through this pointer is what
// OnKillActive saves.
XMLAsphaltCompactorQuantity* CAsphaltCompactorUnitsAndExtentsDlg::CurrentQuantity()
{
  QuantityBase* q = CurrentQuantityBase();
  return q ? &q->Record() : nullptr;
}

// Accepts the document's compactor data only if it can be extracted and both display lists have
// entries. Otherwise a temporary machine named by m_machineName writes its defaults and the data
// is read a second time. Without a document it fails at once.
bool CAsphaltCompactorUnitsAndExtentsDlg::ReadRecord(XMLAsphaltCompactor& record)
{
  if (!m_xml)
    return false;
  if (AsphaltCompactorXMLHandler::Extract(m_xml, record) && !record.buttonEntries.empty() &&
      !record.overlayEntries.empty())
    return true;
  // The type's own defaults, written by a machine of the type into the wizard's document.
  CXMLMachineFile shared(m_xml);
  // The created machine belongs to this function and is needed only for BuildXML. If none can be
  // created, the second extraction still runs and its result decides.
  if (CMachine* machine = CMachineFactory::Instance()->CreateMachine(m_machineName, &shared)) {
    machine->BuildXML(shared);
    delete machine;
  }
  // Starts from an empty record, so nothing left by the first, rejected extraction mixes with the
  // defaults.
  record = XMLAsphaltCompactor();
  return AsphaltCompactorXMLHandler::Extract(&shared, record);
}

// Takes ownership of the quantity and ties it to the tab through key. The map entry is made even
// when the tab control has no window; a second call with the same key replaces the earlier
// quantity.
void CAsphaltCompactorUnitsAndExtentsDlg::AddTab(int key, const CString& text,
                                                 std::unique_ptr<QuantityBase> quantity)
{
  if (m_tabs.GetSafeHwnd()) {
    // TCITEM wants a writable buffer, hence the local copy. It must stay alive until InsertItem
    // has returned, and ReleaseBuffer comes only after that.
    CString caption = text;
    TCITEM item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = caption.GetBuffer();
    item.lParam = key;
    m_tabs.InsertItem(m_tabs.GetItemCount(), &item);
    caption.ReleaseBuffer();
  }
  m_quantities[key] = std::move(quantity);
}

// Rebuilds tabs and quantities from the document on each activation, so units and bounds changed
// elsewhere show up. If no record can be read, the earlier tabs and quantities stay.
BOOL CAsphaltCompactorUnitsAndExtentsDlg::OnSetActive()
{
  XMLAsphaltCompactor record;
  if (ReadRecord(record)) {
    ClearQuantityMap();
    if (m_tabs.GetSafeHwnd())
      m_tabs.DeleteAllItems();
    // A name in the document takes precedence over the built-in one.
    const auto text = [&](AsphaltCompactorQuantity q) {
      const auto found = record.quantities.find(q);
      return found == record.quantities.end() ? pemrin_compactor::DisplayName(q) : found->second.displayName;
    };
    // The keys 0 to 4 are fixed per quantity and repeated in OnKillActive, so both places must
    // change together. Speed keeps key 2 even when it is the only tab.
    if (m_sensorInput == kNone) {
      AddTab(2, text(ACQ_SPEED), std::make_unique<Quantity<ACQ_SPEED>>(record));
    } else {
      AddTab(0, text(ACQ_STIFFNESS), std::make_unique<Quantity<ACQ_STIFFNESS>>(record));
      AddTab(1, text(ACQ_TEMPERATURE), std::make_unique<Quantity<ACQ_TEMPERATURE>>(record));
      AddTab(2, text(ACQ_SPEED), std::make_unique<Quantity<ACQ_SPEED>>(record));
      AddTab(3, text(ACQ_FREQUENCY), std::make_unique<Quantity<ACQ_FREQUENCY>>(record));
      AddTab(4, text(ACQ_AMPLITUDE), std::make_unique<Quantity<ACQ_AMPLITUDE>>(record));
    }
    if (m_tabs.GetSafeHwnd())
      m_tabs.SetCurSel(0);
    // Selecting a tab from code sends no TCN_SELCHANGE, so OnSelchangeTab does not run and the
    // controls have to be refreshed here.
    RefreshControls();
  }
  SetSheetText(*this, kTitle);
  return CRigvanePage::OnSetActive();
}

// Nothing needs saving on a tab change, because each edit goes straight into the record of the
// quantity it belongs to.
void CAsphaltCompactorUnitsAndExtentsDlg::OnSelchangeTab(NMHDR*, LRESULT* result)
{
  RefreshControls();
  if (result)
    *result = 0;
}

// Fills the units list for one quantity, with the unit code as item data, which
// OnSelendokComboUnits reads back. Without supported units a single placeholder entry stands in,
// and that handler ignores it.
void CAsphaltCompactorUnitsAndExtentsDlg::SetupCombo(QuantityBase& q)
{
  if (!m_unitsCombo.GetSafeHwnd())
    return;
  m_unitsCombo.ResetContent();
  const XMLAsphaltCompactorQuantity& r = q.Record();
  if (r.supportedUnits.empty()) {
    const int item = m_unitsCombo.CComboBox::AddString(kNone);
    m_unitsCombo.SetItemData(item, static_cast<DWORD_PTR>(q.DefaultUnits()));
    m_unitsCombo.SetCurSel(item);
    return;
  }
  // If displayUnits is not among the supported units, item 0 is selected; the record itself is not
  // changed by that.
  int selected = 0;
  for (size_t i = 0; i < r.supportedUnits.size(); ++i) {
    const int unit = r.supportedUnits[i];
    const int item = m_unitsCombo.CComboBox::AddString(q.UnitName(unit));
    m_unitsCombo.SetItemData(item, static_cast<DWORD_PTR>(unit));
    if (unit == r.displayUnits)
      selected = item;
  }
  m_unitsCombo.SetCurSel(selected);
}

// Both captions are rewritten together because they share the display unit, so a change of unit
// alters both.
void CAsphaltCompactorUnitsAndExtentsDlg::RefreshBoundCaptions(QuantityBase& q)
{
  if (!m_hWnd)
    return;
  SetDlgItemText(static_cast<int>(kLowerBound), q.LowerBoundText(true));
  SetDlgItemText(static_cast<int>(kUpperBound), q.UpperBoundText(true));
}

// Brings all controls in line with the current tab's record. Bound and absolute-value controls are
// hidden for a quantity that does not have them, and their check boxes are then left untouched,
// since no click can reach them.
void CAsphaltCompactorUnitsAndExtentsDlg::RefreshControls()
{
  QuantityBase* q = CurrentQuantityBase();
  if (!q || !m_hWnd)
    return;
  SetupCombo(*q);
  const XMLAsphaltCompactorQuantity& r = q->Record();
  for (UINT id : {kLowerLabel, kLowerBound, kLowerEnabled, kUpperLabel, kUpperBound, kUpperEnabled})
    ShowItem(*this, id, r.hasBounds);
  if (r.hasBounds) {
    RefreshBoundCaptions(*q);
    m_lowerEnabled.SetCheck(r.lowerBoundEnabled ? BST_CHECKED : BST_UNCHECKED);
    m_upperEnabled.SetCheck(r.upperBoundEnabled ? BST_CHECKED : BST_UNCHECKED);
  }
  for (UINT id : {kAbsoluteLabel, kUseAbsolute})
    ShowItem(*this, id, r.hasUseAbsoluteValue);
  if (r.hasUseAbsoluteValue)
    m_useAbsolute.SetCheck(r.useAbsoluteValue ? BST_CHECKED : BST_UNCHECKED);
}

// A new unit normally changes only displayUnits: the stored bounds keep their numbers, and the
// captions are converted afresh from inputUnits. For stiffness inputUnits moves along, so a bound
// stored as 80 still reads 80 under the new unit. The item data holds the unit code; the list
// position would not do.
void CAsphaltCompactorUnitsAndExtentsDlg::OnSelendokComboUnits()
{
  QuantityBase* q = CurrentQuantityBase();
  if (!q || q->Record().supportedUnits.empty() || m_unitsCombo.GetCurSel() < 0)
    return;
  XMLAsphaltCompactorQuantity& r = q->Record();
  const int code = static_cast<int>(m_unitsCombo.GetItemData(m_unitsCombo.GetCurSel()));
  // Stiffness values are not converted between its units: the stored numbers keep their unit.
  if (r.xmlName == kStiffness)
    r.inputUnits = code;
  r.displayUnits = code;
  if (r.hasBounds)
    RefreshBoundCaptions(*q);
}

// Shared by both bound buttons. The bound goes to the keypad as a bare number in the display unit
// and comes back through SetBound, which writes into the same record r refers to; the consistency
// check therefore already sees the new value.
void CAsphaltCompactorUnitsAndExtentsDlg::EditBound(bool lower)
{
  QuantityBase* q = CurrentQuantityBase();
  if (!q || !m_keypad)
    return;
  XMLAsphaltCompactorQuantity& r = q->Record();
  const double kept = lower ? r.lowerBound : r.upperBound;
  CString text = lower ? q->LowerBoundText(false) : q->UpperBoundText(false);
  if (!m_keypad(text))
    return;
  if (lower)
    q->SetLowerBoundText(text);
  else
    q->SetUpperBoundText(text);
  // With lower 10 and upper 40, both enabled and signed, entering 50 as the lower bound conflicts
  // and 10 is put back. The caption still shows the old value, so it needs no update. If the other
  // bound is disabled the entry is accepted, and ToggleFlag checks the pair when that bound is
  // enabled.
  if (ExtentsInconsistent(r)) {
    (lower ? r.lowerBound : r.upperBound) = kept;
    return;
  }
  if (m_hWnd)
    SetDlgItemText(static_cast<int>(lower ? kLowerBound : kUpperBound),
                   lower ? q->LowerBoundText(true) : q->UpperBoundText(true));
}

void CAsphaltCompactorUnitsAndExtentsDlg::OnButtonLower()
{
  EditBound(true);
}

void CAsphaltCompactorUnitsAndExtentsDlg::OnButtonUpper()
{
  EditBound(false);
}

// Flips one flag of the current record, chosen by member pointer, and takes the change back if it
// makes the bounds conflict. With lower -5 and upper 3 enabled, switching to absolute values is
// refused, since 5 exceeds 3. The record decides, not the state of the check box.
void CAsphaltCompactorUnitsAndExtentsDlg::ToggleFlag(bool XMLAsphaltCompactorQuantity::*flag, bool allowed,
                                                     UINT checkId)
{
  XMLAsphaltCompactorQuantity* r = CurrentQuantity();
  if (!r || !allowed)
    return;
  const bool old = r->*flag;
  r->*flag = !old;
  if (ExtentsInconsistent(*r))
    r->*flag = old;
  // The box shows the flag whether the click went through or not.
  CheckDlgButton(static_cast<int>(checkId), r->*flag ? BST_CHECKED : BST_UNCHECKED);
}

void CAsphaltCompactorUnitsAndExtentsDlg::OnCheckEnableLower()
{
  // Without a current quantity the test on r short-circuits, so allowed is false and the record is
  // not touched.
  const XMLAsphaltCompactorQuantity* r = CurrentQuantity();
  ToggleFlag(&XMLAsphaltCompactorQuantity::lowerBoundEnabled, r && r->hasBounds, kLowerEnabled);
}

void CAsphaltCompactorUnitsAndExtentsDlg::OnCheckEnableUpper()
{
  const XMLAsphaltCompactorQuantity* r = CurrentQuantity();
  ToggleFlag(&XMLAsphaltCompactorQuantity::upperBoundEnabled, r && r->hasBounds, kUpperEnabled);
}

void CAsphaltCompactorUnitsAndExtentsDlg::OnCheckEnableAbsolute()
{
  const XMLAsphaltCompactorQuantity* r = CurrentQuantity();
  ToggleFlag(&XMLAsphaltCompactorQuantity::useAbsoluteValue, r && r->hasUseAbsoluteValue, kUseAbsolute);
}

// Extracts the document afresh and replaces only the quantities this page showed, so the display
// lists and the hidden quantities keep their stored values.
BOOL CAsphaltCompactorUnitsAndExtentsDlg::OnKillActive()
{
  XMLAsphaltCompactor record;
  if (m_xml && AsphaltCompactorXMLHandler::Extract(m_xml, record)) {
    // A key without an entry in the map is skipped, so the document's own record for that quantity
    // survives instead of being replaced by an empty one.
    const auto replace = [&](int key, AsphaltCompactorQuantity q) {
      const auto found = m_quantities.find(key);
      if (found != m_quantities.end())
        record.quantities[q] = found->second->Record();
    };
    if (m_sensorInput == kNone) {
      replace(2, ACQ_SPEED);
    } else {
      replace(0, ACQ_STIFFNESS);
      replace(1, ACQ_TEMPERATURE);
      replace(2, ACQ_SPEED);
      replace(3, ACQ_FREQUENCY);
      replace(4, ACQ_AMPLITUDE);
    }
    AsphaltCompactorXMLHandler::Modify(m_xml, record);
  }
  return CRigvanePage::OnKillActive();
}

// Leaves saving to OnKillActive; this handler only asks the shared wizard to move on.
LRESULT CAsphaltCompactorUnitsAndExtentsDlg::OnWizardNext()
{
  Flip(this, true);
  return 1;
}

LRESULT CAsphaltCompactorUnitsAndExtentsDlg::OnWizardBack()
{
  Flip(this, false);
  return 1;
}

// ======================================================================================
// Display page
// ======================================================================================

#define COMPACTOR_DISPLAY_ROW(n)                                                                             \
  void CAsphaltCompactorDisplayDlg::OnCheck##n()                                                             \
  {                                                                                                          \
    OnCheck(n);                                                                                              \
  }                                                                                                          \
  void CAsphaltCompactorDisplayDlg::OnUp##n()                                                                \
  {                                                                                                          \
    OnUp(n);                                                                                                 \
  }                                                                                                          \
  void CAsphaltCompactorDisplayDlg::OnDown##n()                                                              \
  {                                                                                                          \
    OnDown(n);                                                                                               \
  }
// Button handlers in the message map take no argument, so each row gets its own three, which pass
// its number on. Rows count from 1, and the same numbers are added to the base ids in the map
// below; a new row needs a line in both places.
COMPACTOR_DISPLAY_ROW(1)
COMPACTOR_DISPLAY_ROW(2)
COMPACTOR_DISPLAY_ROW(3)
COMPACTOR_DISPLAY_ROW(4)
COMPACTOR_DISPLAY_ROW(5)
COMPACTOR_DISPLAY_ROW(6)
COMPACTOR_DISPLAY_ROW(7)
#undef COMPACTOR_DISPLAY_ROW

#define COMPACTOR_DISPLAY_ROW_MAP(n)                                                                         \
  ON_BN_CLICKED(13241 + n, &CAsphaltCompactorDisplayDlg::OnCheck##n)                                         \
  ON_BN_CLICKED(13202 + n, &CAsphaltCompactorDisplayDlg::OnUp##n)                                            \
  ON_BN_CLICKED(13104 + n, &CAsphaltCompactorDisplayDlg::OnDown##n)

BEGIN_MESSAGE_MAP(CAsphaltCompactorDisplayDlg, CRigvanePage)
COMPACTOR_DISPLAY_ROW_MAP(1)
COMPACTOR_DISPLAY_ROW_MAP(2)
COMPACTOR_DISPLAY_ROW_MAP(3)
COMPACTOR_DISPLAY_ROW_MAP(4)
COMPACTOR_DISPLAY_ROW_MAP(5)
COMPACTOR_DISPLAY_ROW_MAP(6)
COMPACTOR_DISPLAY_ROW_MAP(7)
ON_BN_CLICKED(CAsphaltCompactorDisplayDlg::kScrollUp, &CAsphaltCompactorDisplayDlg::OnScrollUp)
ON_BN_CLICKED(CAsphaltCompactorDisplayDlg::kScrollDown, &CAsphaltCompactorDisplayDlg::OnScrollDown)
ON_WM_DESTROY()
END_MESSAGE_MAP()
#undef COMPACTOR_DISPLAY_ROW_MAP

CAsphaltCompactorDisplayDlg::DisplayRowControls::DisplayRowControls(VU21CheckBox& check,
                                                                    std::unique_ptr<VU21BitmapButton> up,
                                                                    std::unique_ptr<VU21BitmapButton> down)
    : m_check(check), m_up(std::move(up)), m_down(std::move(down))
{
}

// The two arrows are owned and go with the row. The check box is only referenced: it is a member
// of the page, so the page must outlive its rows.
CAsphaltCompactorDisplayDlg::DisplayRowControls::~DisplayRowControls() = default;

void CAsphaltCompactorDisplayDlg::DisplayRowControls::Show()
{
  if (m_check.GetSafeHwnd()) {
    m_check.ShowWindow(SW_SHOW);
    m_check.EnableWindow(TRUE);
  }
  for (VU21BitmapButton* arrow : {m_up.get(), m_down.get()})
    if (arrow && arrow->GetSafeHwnd()) {
      arrow->ShowWindow(SW_SHOW);
      arrow->EnableWindow(TRUE);
    }
}

// The counterpart of Show. Disabling the hidden controls keeps the keyboard from reaching a row
// that has no item or lies under a scroll arrow.
void CAsphaltCompactorDisplayDlg::DisplayRowControls::Hide()
{
  if (m_check.GetSafeHwnd()) {
    m_check.ShowWindow(SW_HIDE);
    m_check.EnableWindow(FALSE);
  }
  for (VU21BitmapButton* arrow : {m_up.get(), m_down.get()})
    if (arrow && arrow->GetSafeHwnd()) {
      arrow->ShowWindow(SW_HIDE);
      arrow->EnableWindow(FALSE);
    }
}

// One class serves both display pages: the group fixed here selects the title and, through
// GroupList, the list that is read and written.
CAsphaltCompactorDisplayDlg::CAsphaltCompactorDisplayDlg(DisplayGroup group)
    : CRigvanePage(IDD), m_group(group)
{
}

CAsphaltCompactorDisplayDlg::~CAsphaltCompactorDisplayDlg() = default;

CString CAsphaltCompactorDisplayDlg::Title(DisplayGroup group)
{
  return group == OverlayDisplayItems ? L"Overlay Display Items" : L"Button Display Items";
}

void CAsphaltCompactorDisplayDlg::SetTitle()
{
  SetSheetText(*this, Title(m_group));
}

// Returns a reference into the caller's record. OnKillActive relies on this, as changes to the
// list reach the document when that record is passed to Modify; the reference must not outlive the
// record.
std::vector<std::pair<CString, bool>>&
CAsphaltCompactorDisplayDlg::GroupList(XMLAsphaltCompactor& record) const
{
  return m_group == OverlayDisplayItems ? record.overlayEntries : record.buttonEntries;
}

void CAsphaltCompactorDisplayDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  for (int i = 0; i < kSlots; ++i)
    DDX_V21CheckBoxControl(dx, static_cast<int>(kChecks[static_cast<size_t>(i)]),
                           m_checks[static_cast<size_t>(i)]);
}

BOOL CAsphaltCompactorDisplayDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  // Drops rows left from an earlier window before new ones are built.
  m_rows.clear();
  // Each row's arrows stand right of its check box, square and a little higher than the box; the
  // scroll arrows lie over the first and the last row.
  std::array<CRect, kSlots> rows{};
  for (int i = 0; i < kSlots; ++i) {
    // A check box missing from the dialog keeps the empty rectangle, and its arrows are then
    // placed from the client origin.
    CRect box(0, 0, 0, 0);
    if (CWnd* check = GetDlgItem(static_cast<int>(kChecks[static_cast<size_t>(i)]))) {
      check->GetWindowRect(&box);
      ScreenToClient(&box);
    }
    rows[static_cast<size_t>(i)] = box;
  }
  // Slot counts from 0 here, and which is 0 for the up arrow and 1 for the down arrow. For a box
  // with top 50, height 20 and right edge 200 the side is 26: up starts at 204, down at 234, and
  // both run from 47 to 73, three pixels beyond the box at each end.
  const auto arrowRect = [&](int slot, int which) {
    const CRect& box = rows[static_cast<size_t>(slot)];
    const int side = std::max(box.Height(), 1) + 6;
    const int left = box.right + 4 + which * (side + 4);
    return CRect(left, box.top - 3, left + side, box.top - 3 + side);
  };
  // A scroll arrow is as large as a row's arrow, in the middle of the row it covers.
  const auto spanRect = [&](int slot) {
    // The middle is taken over check box and arrows together. With the box starting at 10 and the
    // down arrow ending at 260 it is 135, so a 26 pixel arrow spans 122 to 148.
    const CRect& box = rows[static_cast<size_t>(slot)];
    const CRect arrow = arrowRect(slot, 1);
    const int middle = (box.left + arrow.right) / 2;
    return CRect(middle - arrow.Width() / 2, arrow.top, middle - arrow.Width() / 2 + arrow.Width(), arrow.bottom);
  };
  const LPCWSTR up = MAKEINTRESOURCE(kUpBitmap);
  const LPCWSTR down = MAKEINTRESOURCE(kDownBitmap);
  m_scrollUp = std::make_unique<VU21BitmapButton>(this, kScrollUp, spanRect(0), up, nullptr, false);
  m_scrollDown =
      std::make_unique<VU21BitmapButton>(this, kScrollDown, spanRect(kSlots - 1), down, nullptr, false);
  // Each row starts hidden; OnSetActive shows as many as there are items.
  for (int i = 0; i < kSlots; ++i) {
    auto upArrow = std::make_unique<VU21BitmapButton>(this, kUps[static_cast<size_t>(i)], arrowRect(i, 0), up,
                                                      nullptr, false);
    auto downArrow = std::make_unique<VU21BitmapButton>(this, kDowns[static_cast<size_t>(i)], arrowRect(i, 1),
                                                        down, nullptr, false);
    m_rows.push_back(std::make_unique<DisplayRowControls>(m_checks[static_cast<size_t>(i)],
                                                          std::move(upArrow), std::move(downArrow)));
    m_rows.back()->Hide();
  }
  ShowArrow(m_scrollUp.get(), false);
  ShowArrow(m_scrollDown.get(), false);
  // The scroll arrows cover their rows.
  for (VU21BitmapButton* arrow : {m_scrollUp.get(), m_scrollDown.get()})
    if (arrow->GetSafeHwnd())
      arrow->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetTitle();
  UpdateData(FALSE);
  return TRUE;
}

// Releases the buttons before the base handler runs. Later calls stay harmless because ShowArrow
// accepts null and ShowSlot checks the slot against the now empty m_rows.
void CAsphaltCompactorDisplayDlg::OnDestroy()
{
  m_scrollUp.reset();
  m_scrollDown.reset();
  m_rows.clear();
  CRigvanePage::OnDestroy();
}

// Slots count from 1, as in the button handlers, while m_rows counts from 0. A slot outside the
// built rows is ignored, which also covers calls before OnInitDialog.
void CAsphaltCompactorDisplayDlg::ShowSlot(int slot, bool show)
{
  if (slot < 1 || slot > static_cast<int>(m_rows.size()))
    return;
  DisplayRowControls& row = *m_rows[static_cast<size_t>(slot - 1)];
  if (show)
    row.Show();
  else
    row.Hide();
}

void CAsphaltCompactorDisplayDlg::ShowArrow(VU21BitmapButton* arrow, bool show)
{
  if (!arrow || !arrow->GetSafeHwnd())
    return;
  arrow->ShowWindow(show ? SW_SHOW : SW_HIDE);
  arrow->EnableWindow(show ? TRUE : FALSE);
}

// Loads the group's list into m_items, which holds the page's state until OnKillActive. Without a
// readable document the previous items and controls stay.
BOOL CAsphaltCompactorDisplayDlg::OnSetActive()
{
  XMLAsphaltCompactor record;
  if (m_xml && AsphaltCompactorXMLHandler::Extract(m_xml, record)) {
    const std::vector<std::pair<CString, bool>>& list = GroupList(record);
    m_items.clear();
    // With a sensor input other than these two only speed is offered. The row appears even if the
    // list has no speed entry, and is then unchecked.
    if (m_sensorInput != kVendrak && m_sensorInput != kDostrelSLR4) {
      const auto speed =
          std::find_if(list.begin(), list.end(), [](const auto& e) { return e.first == kSpeed; });
      m_items.push_back({kSpeed, kSpeed, speed != list.end() && speed->second});
    } else {
      for (const auto& [name, shown] : list) {
        CString text = name;
        // Only the row text is translated to a display name; name keeps the document's spelling,
        // because OnKillActive matches by it. A name that maps to none of the quantities from
        // stiffness to amplitude is shown as it stands. The range test relies on the enumerators'
        // order.
        const AsphaltCompactorQuantity q = AsphaltCompactorQuantityFactory::XmlNameToEnum(name);
        if (q >= ACQ_STIFFNESS && q <= ACQ_AMPLITUDE) {
          const auto found = record.quantities.find(q);
          text =
              found != record.quantities.end() ? found->second.displayName : pemrin_compactor::DisplayName(q);
        }
        m_items.push_back({name, text, shown});
      }
    }
    m_itemCount = static_cast<int>(m_items.size());
    // Scrolling starts only when the items outnumber the rows. With three items more than rows,
    // the window can start at item 0 to 3.
    if (m_itemCount > kSlots) {
      m_scrolling = true;
      // A list that got shorter keeps the window inside it.
      m_firstWindowItem = std::clamp(m_firstWindowItem, 0, m_itemCount - kSlots);
      for (int slot = 1; slot <= kSlots; ++slot)
        ShowSlot(slot, true);
    } else {
      m_scrolling = false;
      m_firstWindowItem = 0;
      ShowArrow(m_scrollUp.get(), false);
      ShowArrow(m_scrollDown.get(), false);
      for (int slot = 1; slot <= kSlots; ++slot)
        ShowSlot(slot, slot <= m_itemCount);
    }
    SyncControls();
  }
  SetTitle();
  return CRigvanePage::OnSetActive();
}

bool CAsphaltCompactorDisplayDlg::CanScrollUp() const
{
  return m_scrolling && m_firstWindowItem > 0;
}

// Testing for inequality is enough because the start is clamped in OnSetActive and moves by one
// step, so the window's end never passes the item count.
bool CAsphaltCompactorDisplayDlg::CanScrollDown() const
{
  return m_scrolling && m_firstWindowItem + kSlots != m_itemCount;
}

// Redraws the rows from m_items, and runs after each change to the items or the window. When
// scrolling is possible in a direction, the arrow takes the place of the first or last row, which
// is hidden and not filled. Moving the start from 0 to 1 therefore takes items 0 and 1 out of
// sight together: item 1 would belong to the row now under the arrow.
void CAsphaltCompactorDisplayDlg::SyncControls()
{
  int first = 1;
  int last = m_itemCount;
  if (m_scrolling) {
    last = kSlots;
    if (CanScrollUp()) {
      ShowArrow(m_scrollUp.get(), true);
      ShowSlot(1, false);
      first = 2;
    } else {
      ShowArrow(m_scrollUp.get(), false);
      ShowSlot(1, true);
    }
    if (CanScrollDown()) {
      ShowArrow(m_scrollDown.get(), true);
      ShowSlot(kSlots, false);
      last = kSlots - 1;
    } else {
      ShowArrow(m_scrollDown.get(), false);
      ShowSlot(kSlots, true);
    }
  }
  last = std::min(last, kSlots);
  for (int slot = first; slot <= last; ++slot) {
    // Slot 3 with the window starting at item 2 shows item 4. The button handlers use the same
    // formula, so a click acts on the item the row displays.
    const int index = m_firstWindowItem + slot - 1;
    if (index < 0 || index >= static_cast<int>(m_items.size()))
      continue;
    VU21CheckBox& check = m_checks[static_cast<size_t>(slot - 1)];
    if (!check.GetSafeHwnd())
      continue;
    check.SetCheck(m_items[static_cast<size_t>(index)].shown ? BST_CHECKED : BST_UNCHECKED);
    check.SetWindowText(m_items[static_cast<size_t>(index)].text);
  }
}

// The item's flag is the state that counts; SyncControls then sets the box from it.
void CAsphaltCompactorDisplayDlg::OnCheck(int slot)
{
  const int index = m_firstWindowItem + slot - 1;
  if (index < 0 || index >= static_cast<int>(m_items.size()))
    return;
  m_items[static_cast<size_t>(index)].shown = !m_items[static_cast<size_t>(index)].shown;
  SyncControls();
}

// Swaps whole items, so text and check mark move together. The window stays where it is, and the
// first item of the list cannot go higher. From start 2, row 3 is item 4 and changes places with
// item 3, even if that one lies under the scroll arrow.
void CAsphaltCompactorDisplayDlg::OnUp(int slot)
{
  const int index = m_firstWindowItem + slot - 1;
  if (index <= 0 || index >= static_cast<int>(m_items.size()))
    return;
  std::swap(m_items[static_cast<size_t>(index)], m_items[static_cast<size_t>(index - 1)]);
  SyncControls();
}

// The last item has no successor and stays in place.
void CAsphaltCompactorDisplayDlg::OnDown(int slot)
{
  const int index = m_firstWindowItem + slot - 1;
  if (index < 0 || index + 1 >= static_cast<int>(m_items.size()))
    return;
  std::swap(m_items[static_cast<size_t>(index)], m_items[static_cast<size_t>(index + 1)]);
  SyncControls();
}

// At the top of the list the start stays as it is and the controls are only redrawn.
void CAsphaltCompactorDisplayDlg::OnScrollUp()
{
  if (CanScrollUp())
    --m_firstWindowItem;
  SyncControls();
}

void CAsphaltCompactorDisplayDlg::OnScrollDown()
{
  if (CanScrollDown())
    ++m_firstWindowItem;
  SyncControls();
}

// Applies the page's items to a freshly extracted record, so the other group and the quantities
// are kept. A list entry without an item on the page is switched off: when only speed is offered,
// the remaining entries of this group are stored as not shown.
BOOL CAsphaltCompactorDisplayDlg::OnKillActive()
{
  XMLAsphaltCompactor record;
  if (m_xml && AsphaltCompactorXMLHandler::Extract(m_xml, record)) {
    std::vector<std::pair<CString, bool>>& list = GroupList(record);
    for (auto& entry : list) {
      const CString& name = entry.first;
      const auto found = std::find_if(m_items.begin(), m_items.end(),
                                      [&](const DisplayItem& item) { return item.name == name; });
      entry.second = found != m_items.end() && found->shown;
    }
    // When the page lists the whole group, the order chosen with the arrows is the group's
    // order from now on (else the arrows would change nothing lasting).
    std::vector<std::wstring> listed, shownNames;
    for (const auto& entry : list)
      listed.emplace_back(entry.first.GetString());
    for (const DisplayItem& item : m_items)
      shownNames.emplace_back(item.name.GetString());
    // Sorting both name lists makes the comparison independent of order but not of duplicates.
    // Stored A, B, C against C, A, B on the page counts as whole; a page with speed alone against
    // several entries does not, and the stored order then remains.
    std::sort(listed.begin(), listed.end());
    std::sort(shownNames.begin(), shownNames.end());
    const bool whole = listed == shownNames;
    if (whole) {
      // The list is a reference into record, so refilling it here is what Modify writes below.
      list.clear();
      for (const DisplayItem& item : m_items)
        list.emplace_back(item.name, item.shown);
    }
    AsphaltCompactorXMLHandler::Modify(m_xml, record);
  }
  return CRigvanePage::OnKillActive();
}

// Changes to the items are not saved here; OnKillActive writes them.
LRESULT CAsphaltCompactorDisplayDlg::OnWizardNext()
{
  Flip(this, true);
  return 1;
}

LRESULT CAsphaltCompactorDisplayDlg::OnWizardBack()
{
  Flip(this, false);
  return 1;
}
