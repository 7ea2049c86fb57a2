/*
 * Fills three combos that filter one another, keeps a layout picture in step with the chosen
 * control output, and moves the choices between the machine file and the page. Activation reads
 * the file, settles the combos through FillAndShow, looks up the stored layout and ends in
 * OnControlOutputSelected, the same path a user's pick takes. Leaving the page writes the choices
 * back through OnKillActive. The combos hold only texts, so each has a name list beside it in the
 * same order, and a selection is turned into an identifier by its index. The current layout is
 * m_controlType together with m_configurationIndex, and the index means nothing without the list
 * of that control type.
 */
#include "rigvane/pavers/PaverOptionsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/ColorDlg.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/pavers/PaverOptionsAdvancedDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/setup/RecordStore.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>
#include <set>

namespace paver_options {

// These strings are compared with identifiers and record fields and written into the machine file
// as they stand, so changing one breaks the match with files already saved.
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kFourTrack = L"4Track";
constexpr const wchar_t* kTwoTrack = L"2Track";
constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
constexpr const wchar_t* kPowerPaver = L"Power Paver";
constexpr const wchar_t* kBladeCross = L"Blade Cross";

// Where a combo item with the name `name` is, or -1.
int IndexOf(const std::vector<CString>& names, const CString& name)
{
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// The name of the selected item, or nothing when the combo has no selection.
bool SelectedName(VU21ComboBox& combo, const std::vector<CString>& names, CString& name)
{
  // Each failing path leaves `name` untouched. Callers rely on that: they pass in the present
  // choice and keep it when the combo has no window or no selection.
  if (!combo.GetSafeHwnd())
    return false;
  const int item = combo.GetCurSel();
  if (item < 0 || item >= static_cast<int>(names.size()))
    return false;
  name = names[static_cast<size_t>(item)];
  return true;
}

// Empties the combo and fills it, in list order, with the entries whose identifier is allowed.
template <class Entry>
void Refill(VU21ComboBox& combo, std::vector<CString>& names, const std::vector<Entry>& entries,
            const std::set<CString>& allowed)
{
  // The names are refilled even when the combo has no window. Item i of the combo and names[i]
  // must be the same entry, so a skipped entry is left out of both and the combo must not sort its
  // items.
  names.clear();
  if (combo.GetSafeHwnd())
    combo.ResetContent();
  for (const Entry& entry : entries) {
    if (!allowed.count(entry.identifier))
      continue;
    if (combo.GetSafeHwnd())
      combo.AddString(entry.text, 0, 0);
    names.push_back(entry.identifier);
  }
}

// Selects the item named `name`; a combo still without a selection selects its first item.
void Select(VU21ComboBox& combo, const std::vector<CString>& names, const CString& name)
{
  if (!combo.GetSafeHwnd())
    return;
  const int item = IndexOf(names, name);
  // A name that is not in the list changes nothing here. After a Refill there is no selection
  // left, so the first item is then taken, which is how FillAndShow learns of a choice no longer
  // allowed.
  if (item >= 0)
    combo.SetCurSel(item);
  if (combo.GetCurSel() < 0 && combo.GetCount() > 0)
    combo.SetCurSel(0);
}

void Show(CWnd* item, bool show)
{
  if (item && item->GetSafeHwnd())
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

COLORREF Complement(COLORREF colour)
{
  // Flips the 24 colour bits and leaves the top byte alone: red, 0x0000FF as a COLORREF, becomes
  // 0xFFFF00, which is cyan.
  return colour ^ 0xFFFFFF;
}

VU21BitmapButton* ColouredButton(CWnd* parent, UINT id, const wchar_t* text, COLORREF face)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  // The button is handed over as a raw pointer; the caller owns it and puts it in a unique_ptr.
  return new VU21BitmapButton(parent, id, text, face, kDefault, kDefault, nullptr, Complement(face), 0, false);
}

} // namespace paver_options

IMPLEMENT_DYNCREATE(CPaverOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CPaverOptionsDlg, CMachineOptionsDlg)
ON_CBN_SELENDOK(CMachineOptionsDlg::kControlInterface, &CPaverOptionsDlg::OnControlOutputSelected)
ON_BN_CLICKED(CPaverOptionsDlg::kAdvanced, &CPaverOptionsDlg::OnAdvancedClicked)
ON_BN_CLICKED(CPaverOptionsDlg::kBodyColour, &CPaverOptionsDlg::OnBodyColourClicked)
ON_BN_CLICKED(CPaverOptionsDlg::kPrevious, &CPaverOptionsDlg::OnPreviousClicked)
ON_BN_CLICKED(CPaverOptionsDlg::kNext, &CPaverOptionsDlg::OnNextClicked)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPaverOptionsDlg::CPaverOptionsDlg() : CMachineOptionsDlg(IDD)
{
  // The length of a default implement record stands until an activation reads the machine's own.
  m_lengthEdit.m_value = XMLImplement().Length;
  // Held in a member so that another chooser can take its place. `colour` is written on OK alone.
  m_chooseColour = [this](COLORREF& colour) {
    VU21ColorDlg dialog(colour, false, false, false, this);
    if (dialog.DoModal() != IDOK)
      return false;
    colour = dialog.GetColor();
    return true;
  };
}

CPaverOptionsDlg::~CPaverOptionsDlg()
{
  ReleasePicture();
}

void CPaverOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  // Ties the length edit to m_lengthEdit: UpdateData(FALSE) shows the length read from the file,
  // and UpdateData(TRUE) must run before m_lengthEdit.m_value is saved.
  DDX_HorizontalDistanceControl(dx, static_cast<int>(kLength), m_lengthEdit);
}

// ---- Configurations ----

void CPaverOptionsDlg::ClearConfigurations()
{
  m_configurations.clear();
}

void CPaverOptionsDlg::AddConfiguration(const CString& controlInterface, UINT bitmapId, bool fourTrack,
                                        int controlPosition)
{
  m_configurations[controlInterface].push_back({bitmapId, fourTrack, controlPosition});
  m_configurationIndex = 0;
}

const std::vector<PaverConfiguration>* CPaverOptionsDlg::ConfigurationsOf(const CString& controlInterface) const
{
  // Looks up with find, since operator[] would add an empty list for an unknown control output.
  // The pointer stays valid while other control outputs are added, but not past
  // ClearConfigurations.
  const auto found = m_configurations.find(controlInterface);
  return found == m_configurations.end() ? nullptr : &found->second;
}

PaverConfiguration CPaverOptionsDlg::GetCurrentConfiguration() const
{
  const std::vector<PaverConfiguration>* list = ConfigurationsOf(m_controlType);
  // The index can outlive the list it was made for, because the control type changes separately.
  // Index 2 with a list of one entry gives the default: no bitmap, four tracks, position 2.
  if (!list || m_configurationIndex < 0 || m_configurationIndex >= static_cast<int>(list->size()))
    return kDefaultConfiguration;
  return (*list)[static_cast<size_t>(m_configurationIndex)];
}

void CPaverOptionsDlg::ReleasePicture()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CPaverOptionsDlg::ShowConfiguration(int index)
{
  const std::vector<PaverConfiguration>* list = ConfigurationsOf(m_controlType);
  if (!list || index < 0 || index >= static_cast<int>(list->size()))
    return;
  const PaverConfiguration& entry = (*list)[static_cast<size_t>(index)];
  // Recorded before the window test, so the shown bitmap is known even while the page has no
  // window.
  m_shownBitmap = entry.bitmapId;
  if (!m_hWnd)
    return;
  // The new picture goes into the same members, so the old one has to be released first.
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), static_cast<int>(entry.bitmapId), m_memDC, m_bitmap,
                   m_oldBitmap, m_pictureRect);
  SetDlgItemText(static_cast<int>(kLengthLabel), entry.bitmapId == kRollerBitmap ? L"Roller Length" : L"Pan Length");
  if (m_wizardSheet && m_wizardSheet->m_hWnd)
    m_wizardSheet->Invalidate();
  else
    Invalidate();
}

void CPaverOptionsDlg::ShowPicker(bool show)
{
  paver_options::Show(m_previousButton.get(), show);
  paver_options::Show(m_nextButton.get(), show);
  paver_options::Show(GetDlgItem(static_cast<int>(kConfigurationLabel)), show);
}

void CPaverOptionsDlg::OnPaint()
{
  // Constructed before the early return on purpose: it validates the update region, and without it
  // Windows would keep sending WM_PAINT to a page that has no picture.
  CPaintDC dc(this);
  BITMAP bm{};
  if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm))
    return;
  // Stretched to the frame; pure blue stays unpainted.
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, m_pictureRect.right - m_pictureRect.left,
                  m_pictureRect.bottom - m_pictureRect.top, m_memDC.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight,
                  kPictureTransparent);
}

void CPaverOptionsDlg::OnPreviousConfiguration()
{
  const std::vector<PaverConfiguration>* list = ConfigurationsOf(m_controlType);
  if (!list || list->empty())
    return;
  const int count = static_cast<int>(list->size());
  // Steps back with wrap-around, and an index outside the list also lands on the last entry. With
  // three entries, 0 goes to 2, 2 goes to 1 and 5 goes to 2.
  m_configurationIndex = m_configurationIndex <= 0 || m_configurationIndex >= count ? count - 1 : m_configurationIndex - 1;
  ShowConfiguration(m_configurationIndex);
}

void CPaverOptionsDlg::OnNextConfiguration()
{
  const std::vector<PaverConfiguration>* list = ConfigurationsOf(m_controlType);
  if (!list || list->empty())
    return;
  const int count = static_cast<int>(list->size());
  // Steps forward with wrap-around; an index outside the list goes to the first entry. With three
  // entries, 0 goes to 1, 2 goes to 0 and 5 goes to 0.
  m_configurationIndex = m_configurationIndex + 1 >= count || m_configurationIndex < 0 ? 0 : m_configurationIndex + 1;
  ShowConfiguration(m_configurationIndex);
}

void CPaverOptionsDlg::OnPreviousClicked()
{
  // The message map binds to this plain handler, which calls the virtual method, so a derived page
  // can change the step without a message map entry of its own.
  OnPreviousConfiguration();
}

void CPaverOptionsDlg::OnNextClicked()
{
  OnNextConfiguration();
}

// ---- Combos ----

void CPaverOptionsDlg::AppendSensorEntry(const CString& text, const CString& name)
{
  if (m_auxiliaryCombo.GetSafeHwnd())
    m_auxiliaryCombo.AddString(text, 0, 0);
  m_sensorNames.push_back(name);
}

void CPaverOptionsDlg::FillCombos(const CString& P, const CString& C, const CString& S)
{
  using paver_options::Refill;
  // An empty field in a rule means the rule says nothing about that combo. An entry gets in only
  // through a rule that matches a choice already made, so three empty choices leave all three
  // lists empty.
  std::set<CString> allowedP, allowedC, allowedS;
  for (const OptionRule& rule : m_rules) {
    const CString& p = rule.positionInput;
    const CString& c = rule.controlInterface;
    const CString& s = rule.auxiliarySystem;
    if (!P.IsEmpty() && p == P) {
      // A rule of position and control admits every control paired with P, while a rule naming all
      // three counts only when all three are the present choices. A rule of position and sensor
      // admits the sensor.
      if (!c.IsEmpty() && s.IsEmpty()) {
        allowedC.insert(c);
      } else if (!c.IsEmpty() && !s.IsEmpty() && s == S && c == C) {
        allowedC.insert(c);
        allowedS.insert(s);
      } else if (!s.IsEmpty() && c.IsEmpty()) {
        allowedS.insert(s);
      }
    }
    // The same test seen from the control output: it admits the positions paired with C and the
    // sensors paired with C.
    if (!C.IsEmpty() && c == C) {
      if (!p.IsEmpty() && s.IsEmpty()) {
        allowedP.insert(p);
      } else if (!p.IsEmpty() && !s.IsEmpty() && s == S && p == P) {
        allowedP.insert(p);
        allowedS.insert(s);
      } else if (!s.IsEmpty() && p.IsEmpty()) {
        allowedS.insert(s);
      }
    }
    // The chosen sensor input admits positions as well, but it never admits a control output.
    if (!S.IsEmpty() && s == S && !p.IsEmpty() && c.IsEmpty())
      allowedP.insert(p);
  }
  Refill(m_positionCombo, m_positionNames, m_positionInputs, allowedP);
  Refill(m_controlCombo, m_controlNames, m_controlInterfaces, allowedC);
  Refill(m_auxiliaryCombo, m_sensorNames, m_auxiliarySystems, allowedS);

  // The flags are looked up by m_controlType, not by the parameter C, so the caller has to set
  // m_controlType before this call.
  m_sensorFromControl = false;
  for (const ControlInterfaceOption& entry : m_controlInterfaces) {
    if (entry.identifier != m_controlType)
      continue;
    const bool sameText = std::any_of(m_auxiliarySystems.begin(), m_auxiliarySystems.end(),
                                      [&](const MachineOption& o) { return o.text == entry.text; });
    // The control interface is added as a sensor input unless that would list it twice, by
    // identifier or by a text that an auxiliary system already carries.
    if (entry.flags[0] && !allowedS.count(entry.identifier) && !sameText &&
        paver_options::IndexOf(m_sensorNames, entry.identifier) < 0)
      AppendSensorEntry(entry.text, entry.identifier);
    m_sensorFromControl = entry.flags[1];
  }
  if (m_hWnd) {
    paver_options::Show(&m_auxiliaryCombo, !m_sensorFromControl);
    paver_options::Show(GetDlgItem(static_cast<int>(kSensorInputLabel)), !m_sensorFromControl);
  }
  // With the sensor combo hidden, this member carries the answer; FillAndShow reads it from here
  // and not from the combo.
  if (m_sensorFromControl)
    m_sensorInput = m_controlType;

  paver_options::Select(m_positionCombo, m_positionNames, P);
  paver_options::Select(m_controlCombo, m_controlNames, C);
  paver_options::Select(m_auxiliaryCombo, m_sensorNames, S);
}

void CPaverOptionsDlg::SaveSelections()
{
  paver_options::SelectedName(m_positionCombo, m_positionNames, m_positionInput);
  paver_options::SelectedName(m_controlCombo, m_controlNames, m_controlType);
  // This may pick up an item of the hidden sensor combo. FillAndShow puts the control type back
  // when the control interface is the sensor input.
  paver_options::SelectedName(m_auxiliaryCombo, m_sensorNames, m_sensorInput);
  FillAndShow(m_positionInput, m_controlType, m_sensorInput);
}

void CPaverOptionsDlg::FillAndShow(CString position, CString control, CString sensor)
{
  // Each list is filtered by the other two choices, so a list whose choice is missing (none made
  // yet on a new machine, or one the others no longer allow) comes back empty or shows its first
  // entry; that entry becomes the choice and the lists are filled again, until every list shows
  // the choice kept for it. A few passes settle any set of combinations; the last one stands.
  constexpr int kPasses = 4;
  for (int pass = 0; pass < kPasses; ++pass) {
    // An empty control leaves the earlier control type in place.
    if (!control.IsEmpty())
      m_controlType = control;
    // The arguments are this method's own copies. SaveSelections passes the members themselves,
    // and both m_controlType and m_sensorInput are overwritten during the passes.
    FillCombos(position, control, sensor);
    // Starting from the requested values makes a combo with no selection count as unchanged, so an
    // empty list cannot keep the loop running.
    CString shownPosition = position, shownControl = control, shownSensor = sensor;
    paver_options::SelectedName(m_positionCombo, m_positionNames, shownPosition);
    paver_options::SelectedName(m_controlCombo, m_controlNames, shownControl);
    if (m_sensorFromControl)
      shownSensor = m_sensorInput;
    else
      paver_options::SelectedName(m_auxiliaryCombo, m_sensorNames, shownSensor);
    // Example: position "Generic" with no control output. The first pass lists the controls paired
    // with "Generic" and selects the first, which differs from the empty request, so a second pass
    // filters the positions and sensors by that control as well.
    if (shownPosition == position && shownControl == control && shownSensor == sensor)
      break;
    position = shownPosition;
    control = shownControl;
    sensor = shownSensor;
  }
  m_positionInput = position;
  if (!control.IsEmpty())
    m_controlType = control;
  m_sensorInput = sensor;
}

void CPaverOptionsDlg::TakeShownChoices()
{
  paver_options::SelectedName(m_positionCombo, m_positionNames, m_positionInput);
  // A sensor input taken from the control interface is the control type, whatever the hidden
  // combo holds.
  if (!m_sensorFromControl)
    paver_options::SelectedName(m_auxiliaryCombo, m_sensorNames, m_sensorInput);
}

void CPaverOptionsDlg::OnControlOutputSelected()
{
  // Copied now because SaveSelections overwrites m_controlType, and the old list is needed to know
  // which layout was showing.
  const CString previous = m_controlType;
  SaveSelections();
  const std::vector<PaverConfiguration>* now = ConfigurationsOf(m_controlType);
  // A control output without configurations leaves the index, the picture and the picker as they
  // are.
  if (!now)
    return;
  const std::vector<PaverConfiguration>* before = ConfigurationsOf(previous);
  int index = 0;
  if (before && m_configurationIndex >= 0 && m_configurationIndex < static_cast<int>(before->size())) {
    const PaverConfiguration& kept = (*before)[static_cast<size_t>(m_configurationIndex)];
    // Keeps the user's layout across a change of control output. The bitmap is not compared, as
    // each control output can have its own picture: a four-track layout with position 0 at index 2
    // may be found at index 1 of the new list, and index 0 is used when there is none.
    const auto same = std::find_if(now->begin(), now->end(), [&](const PaverConfiguration& c) {
      return c.controlPosition == kept.controlPosition && c.fourTrack == kept.fourTrack;
    });
    index = same == now->end() ? 0 : static_cast<int>(same - now->begin());
  }
  m_configurationIndex = index;
  ShowPicker(now->size() >= 2);
  ShowConfiguration(m_configurationIndex);
}

// ---- The window ----

BOOL CPaverOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kPositionInputLabel), L"Position Input :");
  SetDlgItemText(static_cast<int>(kControlOutputLabel), L"Control Output :");
  SetDlgItemText(static_cast<int>(kSensorInputLabel), L"Sensor Input :");
  SetDlgItemText(static_cast<int>(kConfigurationLabel), L"Configuration");

  // The buttons are made anew for each window and freed in OnDestroy.
  m_colourButton.reset(paver_options::ColouredButton(this, kBodyColour, L"Change Body Color", m_bodyColour));
  m_previousButton.reset(gnss_page::TextButton(this, kPrevious, L"<"));
  m_nextButton.reset(gnss_page::TextButton(this, kNext, L">"));
  paver_options::Show(m_colourButton.get(), m_showBodyColourButton);

  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), 0, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);

  // Gives an empty control type a list of its own, so the lookup succeeds before a control output
  // is chosen. Assigning rather than appending keeps it at one entry if the window is made again.
  m_configurations[CString()] = {kDefaultConfiguration};
  m_configurationIndex = 0;
  ShowConfiguration(0);

  gnss_page::SetSheetTitle(*this, m_titleId);
  paver_options::Show(GetDlgItem(static_cast<int>(kLengthLabel)), m_showLengthEdit);
  paver_options::Show(GetDlgItem(static_cast<int>(kLength)), m_showLengthEdit);
  paver_options::Show(GetDlgItem(static_cast<int>(kCrossTrackOnly)), m_showCrossTrackCheck);
  if (!m_showCrossTrackCheck)
    CheckDlgButton(static_cast<int>(kCrossTrackOnly), BST_UNCHECKED);

  ReadCANSettings();
  UpdateData(FALSE);
  return TRUE;
}

void CPaverOptionsDlg::ReadCANSettings()
{
  // Runs from both OnInitDialog and OnSetActive; until the control type fits and there is a file,
  // it does nothing and can succeed on a later call.
  if (m_canSettingsRead || m_controlType != paver_options::kGomacoGPlus || !m_xml)
    return;
  XMLGomacoGPlus gomaco;
  m_xml->ExtractRecord(gomaco, 0);
  // The initial pair is what ReloadRequired compares with, so it is taken once and later
  // activations must not overwrite it.
  m_initial125k = m_use125k = gomaco.Use125k;
  m_initial11bit = m_use11bit = gomaco.Use11bit;
  m_canSettingsRead = true;
}

void CPaverOptionsDlg::RedrawColourButton()
{
  // The colour can change while there is no button, since the button exists only between
  // OnInitDialog and OnDestroy.
  if (!m_colourButton || !m_colourButton->GetSafeHwnd())
    return;
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  m_colourButton->Update(L"Change Body Color", m_bodyColour, kDefault, kDefault, nullptr,
                         paver_options::Complement(m_bodyColour), TRUE);
}

void CPaverOptionsDlg::OnDestroy()
{
  ReleasePicture();
  // The child buttons go while the page's window still exists, before the base class handles the
  // message.
  m_colourButton.reset();
  m_previousButton.reset();
  m_nextButton.reset();
  CMachineOptionsDlg::OnDestroy();
}

BOOL CPaverOptionsDlg::OnSetActive()
{
  using namespace paver_options;
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  // The page's window may be made before the wizard knows the control type.
  ReadCANSettings();

  // A new machine's header holds no choices yet, and the combinations let an entry through only
  // with the choices made. "Generic" stands in when it is offered (or nothing is); a machine that
  // offers no "Generic" starts from its first position input and its first control output, the
  // entries its combos would select anyway (from "Generic" it was shown nothing to choose).
  const bool genericOffered =
      m_positionInputs.empty() || std::any_of(m_positionInputs.begin(), m_positionInputs.end(),
                                              [](const MachineOption& o) { return o.identifier == kGeneric; });
  CString position = parameters.CurrentPositionInput;
  // genericOffered is true for an empty list, so front() is reached only when there is a first
  // entry.
  if (position.IsEmpty())
    position = genericOffered ? CString(kGeneric) : m_positionInputs.front().identifier;
  CString control = parameters.CurrentControlType;
  // The first control output is assumed only when the file names neither a position nor a control;
  // a file that has a position keeps its missing control for FillAndShow to settle.
  if (control.IsEmpty() && parameters.CurrentPositionInput.IsEmpty() && !genericOffered &&
      !m_controlInterfaces.empty())
    control = m_controlInterfaces.front().identifier;
  CString sensor = parameters.CurrentSensorInput;
  if (sensor.IsEmpty() && m_xml) {
    XMLSlopeSensor slope;
    slope.Name = kBladeCross;
    // The name is checked again after the read, so a slope sensor record with another name does
    // not decide the sensor input.
    if (m_xml->ExtractRecord(slope, 0) && slope.Name == kBladeCross) {
      if (slope.Type == L"Razoriv")
        sensor = L"Orvan Squared";
      else if (slope.Type == L"Brelnik")
        sensor = L"DO1";
    }
  }
  FillAndShow(position, control, sensor);
  // The control interface offered as a sensor input is there even when the lists hold it not.
  for (const ControlInterfaceOption& entry : m_controlInterfaces)
    if (entry.identifier == m_controlType && entry.flags[0] && IndexOf(m_sensorNames, entry.identifier) < 0)
      AppendSensorEntry(entry.text, entry.identifier);
  // Selects again because the entry just appended may be the very one m_sensorInput names, which
  // FillCombos could not have found.
  Select(m_auxiliaryCombo, m_sensorNames, m_sensorInput);

  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = position;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = control;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = sensor;
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  TakeShownChoices();

  XMLColor colour;
  if (m_xml && m_xml->ExtractRecord(colour, 0))
    m_bodyColour = RGB(colour.Red, colour.Green, colour.Blue);
  RedrawColourButton();

  XMLImplement implement;
  implement.Name = m_implementName;
  if (m_xml && m_xml->ExtractRecord(implement, 0)) {
    m_lengthEdit.m_value = implement.Length;
    m_controlAtFront = implement.ControlAtFront;
  }
  XMLPropulsion propulsion;
  const bool propulsionRead = m_xml && m_xml->ExtractRecord(propulsion, 0);
  if (propulsionRead) {
    m_crossTrackOnly = propulsion.CrossTrackOnly;
    // Any type other than kFourTrack counts as two tracks. With no propulsion record the earlier
    // value stays, which is four tracks at the start.
    m_fourTrack = propulsion.Type == kFourTrack;
  }
  XMLPaver paver;
  if (m_xml && m_xml->ExtractRecord(paver, 0))
    m_defaultElevation = paver.DefaultElevation0Velocity0;

  if (const std::vector<PaverConfiguration>* list = ConfigurationsOf(m_controlType)) {
    // The file stores only whether the control point is at the front, so positions 1 and 2 look
    // alike and the first fitting entry wins. With entries {0, four tracks} and {2, four tracks},
    // a file saying "not at front, four tracks" gives index 1.
    const auto match = std::find_if(list->begin(), list->end(), [&](const PaverConfiguration& c) {
      return (c.controlPosition == 0) == m_controlAtFront && c.fourTrack == m_fourTrack;
    });
    if (match != list->end()) {
      // Taken once, so that ReloadRequired measures against the layout found first and not against
      // one saved in between.
      if (!m_firstTaken) {
        m_firstControlPosition = match->controlPosition;
        m_firstFourTrack = match->fourTrack;
        m_firstTaken = true;
      }
      m_configurationIndex = static_cast<int>(match - list->begin());
      ShowConfiguration(m_configurationIndex);
    }
    ShowPicker(list->size() > 1);
  } else {
    ShowPicker(false);
  }
  if (m_hWnd)
    CheckDlgButton(static_cast<int>(kCrossTrackOnly),
                   propulsionRead && propulsion.CrossTrackOnly && m_showCrossTrackCheck ? BST_CHECKED : BST_UNCHECKED);

  gnss_page::SetSheetTitle(*this, m_titleId);
  UpdateData(FALSE);
  // Runs the path of a user's pick. The layout matched above survives, because the search there
  // finds the first entry with the same position and track count, which is this one.
  OnControlOutputSelected();
  // Names CRigvanePage directly, so an activation step of CMachineOptionsDlg would not run here.
  return CRigvanePage::OnSetActive();
}

BOOL CPaverOptionsDlg::OnKillActive()
{
  using namespace paver_options;
  // Brings the typed length into m_lengthEdit before it is written below.
  UpdateData(TRUE);
  TakeShownChoices();
  const bool sensorFromControl = m_sensorFromControl || m_sensorInputForced;
  if (m_xml) {
    XMLMachine parameters;
    // Reads the header first so that only the three choices change and its other fields go back as
    // they were.
    m_xml->ExtractMachineParameters(parameters);
    parameters.CurrentPositionInput = m_positionInput;
    parameters.CurrentControlType = m_controlType;
    // When the sensor choice is hidden, m_sensorInput already equals the control type. The special
    // case matters for m_sensorInputForced, which has an effect on this field for this one control
    // type only.
    parameters.CurrentSensorInput = m_controlType == kKordel && sensorFromControl ? CString(kKordel) : m_sensorInput;
    m_xml->ModifyMachineParameters(parameters);

    if (m_bodyColour != kNoColour) {
      XMLColor colour;
      colour.Red = GetRValue(m_bodyColour);
      colour.Green = GetGValue(m_bodyColour);
      colour.Blue = GetBValue(m_bodyColour);
      colour.Transparent = false;
      record_store::ModifyOrCreate(*m_xml, colour, record_store::Replace::RemoveEvery);
    }

    // Without a configuration at the index the default is written: position 2 gives ControlAtFront
    // false, and the type is four tracks.
    const PaverConfiguration configuration = GetCurrentConfiguration();
    XMLImplement implement;
    implement.Name = m_implementName;
    m_xml->ExtractRecord(implement, 0);
    // Set again so that the record is written under the page's implement name, whatever the read
    // left there.
    implement.Name = m_implementName;
    implement.Length = m_lengthEdit.m_value;
    implement.ControlAtFront = configuration.controlPosition == 0;
    if (m_newMachine)
      implement.BladeControlEnabled = false;
    record_store::ModifyOrCreate(*m_xml, implement, record_store::Replace::RemoveEvery);

    XMLPropulsion propulsion;
    const bool existed = m_xml->ExtractRecord(propulsion, 0);
    const bool checkShown = m_showCrossTrackCheck;
    // A visible check box decides; otherwise the value comes from the file or from the advanced
    // dialog.
    propulsion.CrossTrackOnly =
        checkShown ? IsDlgButtonChecked(static_cast<int>(kCrossTrackOnly)) == BST_CHECKED : m_crossTrackOnly;
    // A new machine with this control output steers on cross-track only by default. Once the
    // advanced dialog has been left with OK, the user's own choice stands.
    if (m_newMachine && !checkShown && !m_advancedConfirmed && m_controlType == kPowerPaver)
      propulsion.CrossTrackOnly = true;
    propulsion.Type = configuration.fourTrack ? kFourTrack : kTwoTrack;
    if (!existed)
      m_xml->CreateRecord(propulsion);
    else
      record_store::ModifyOrCreate(*m_xml, propulsion, record_store::Replace::RemoveEvery);

    XMLPaver paver;
    m_xml->ExtractRecord(paver, 0);
    paver.DefaultElevation0Velocity0 = m_defaultElevation;
    // The paver record has to agree with the header: the cross slope sensor gets the sensor input
    // just written, and both main slope sensors are set to none.
    if (sensorFromControl) {
      paver.CrossSlopeSensor = parameters.CurrentSensorInput;
      paver.LeftMainSlopeSensor = paver.RightMainSlopeSensor = kNone;
    }
    m_xml->ModifyRecord(paver, true);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CPaverOptionsDlg::OnWizardNext()
{
  // Reads the combos first, so the base page works with the choices on screen.
  TakeShownChoices();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CPaverOptionsDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

bool CPaverOptionsDlg::ReloadRequired()
{
  if (CMachineOptionsDlg::ReloadRequired())
    return true;
  // Counts as a change only while the values differ from those first read; setting them back
  // cancels it.
  if (m_use125k != m_initial125k || m_use11bit != m_initial11bit)
    return true;
  const std::vector<PaverConfiguration>* list = ConfigurationsOf(m_controlType);
  if (!list || m_configurationIndex < 0 || m_configurationIndex >= static_cast<int>(list->size()))
    return false;
  const PaverConfiguration& current = (*list)[static_cast<size_t>(m_configurationIndex)];
  // Compares the layout and not the bitmap. If the first activation found position 2 with four
  // tracks, stepping to position 0 gives true and stepping back gives false.
  return current.controlPosition != m_firstControlPosition || current.fourTrack != m_firstFourTrack;
}

// ---- Buttons ----

void CPaverOptionsDlg::OnChangeBodyColor()
{
  // Works on a copy, so a cancelled dialog leaves the body colour alone. The chooser is tested
  // first because calling an empty std::function throws.
  COLORREF colour = m_bodyColour;
  if (!m_chooseColour || !m_chooseColour(colour))
    return;
  m_bodyColour = colour;
  RedrawColourButton();
}

void CPaverOptionsDlg::OnBodyColourClicked()
{
  OnChangeBodyColor();
}

void CPaverOptionsDlg::OnAdvancedOptions()
{
  using namespace paver_options;
  // Mirrors the default in OnKillActive, so the dialog opens showing the value that would be saved
  // without it.
  if (m_newMachine && !m_showCrossTrackCheck && !m_advancedConfirmed && m_controlType == kPowerPaver)
    m_crossTrackOnly = true;
  CPaverOptionsAdvancedDlg dialog(this);
  dialog.m_crossTrackOnly = m_crossTrackOnly;
  dialog.m_titleId = m_titleId;
  const bool gomaco = m_controlType == kGomacoGPlus;
  if (gomaco) {
    dialog.m_showCANSettings = true;
    XMLGomacoGPlus record;
    // The settings come from the file at each opening. Without a record both stay false, which
    // means 250 kbps and 29-bit identifiers.
    if (m_xml && m_xml->ExtractRecord(record, 0)) {
      dialog.m_use125k = record.Use125k;
      dialog.m_use11bit = record.Use11bit;
    }
  }
  const INT_PTR result = dialog.DoModal();
  // The dialog puts its own title on the sheet while it is up, so the page's title is set again
  // after Cancel as well as after OK.
  gnss_page::SetSheetTitle(*this, m_titleId);
  if (result != IDOK)
    return;
  m_crossTrackOnly = dialog.m_crossTrackOnly;
  // Set on OK alone; from here on the new-machine default no longer overrides the user's choice.
  m_advancedConfirmed = true;
  if (gomaco) {
    m_use125k = dialog.m_use125k;
    m_use11bit = dialog.m_use11bit;
    if (m_xml) {
      XMLGomacoGPlus record;
      // Unlike the page's other choices, the CAN settings are written at once. The record is read
      // first so that its other fields are kept.
      m_xml->ExtractRecord(record, 0);
      record.Use125k = m_use125k;
      record.Use11bit = m_use11bit;
      m_xml->ModifyRecord(record, true);
    }
  }
}

void CPaverOptionsDlg::OnAdvancedClicked()
{
  OnAdvancedOptions();
}
