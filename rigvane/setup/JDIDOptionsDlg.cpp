/*
 * Lets the user pick a dozer model and a measuring method and switch on three actions, then writes
 * the choices to the machine file. Activation loads the stored model and method into the combos,
 * and the buttons only flip flags. Next asks for confirmation, stores the model and, for a new
 * machine or a reset, spreads the model's row of dimensions over several records. Deactivation
 * writes the machine's fixed input and control types, the receiver of a new machine, the measuring
 * method and the calibration request. Records are read before they are changed, so fields not set
 * here keep their stored values.
 */
#include "rigvane/setup/JDIDOptionsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/setup/RecordStore.h"

#include <numbers>

namespace {

constexpr const wchar_t* kMachineType = L"MastlessDozer";
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kOrvanSquared = L"Orvan Squared";
constexpr const wchar_t* kReceiverName = L"Body Front and Rear";
constexpr const wchar_t* kAntennaType = L"Halvex Brundel";
constexpr const wchar_t* kRotatingBlade = L"Rotating Blade";
constexpr const wchar_t* kDefault = L"700K 132\"";
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);

// Strings of the page's own ids. Four of its labels and texts carry ids that the library's
// string table gives other texts already; those are built in (see the resource script).
constexpr UINT kTitleText = 14164;
constexpr UINT kCaptionText = 13027;
constexpr UINT kResetWarningText = 14350;
constexpr UINT kModelChangedText = 14424;
constexpr UINT kDisabledText = 14347;
constexpr UINT kEnabledText = 13395;
constexpr UINT kTapeMeasureText = 14360;
constexpr UINT kDirectText = 14359;

// The string `id`, or `builtIn` when the string table has none.
CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

const wchar_t* const kContinue = L"Do you wish to continue?";
const wchar_t* const kEditWarning =
    L"Attention: Any change to machine measurements will require the calibration process to be performed.";

// Only an explicit Yes counts as consent; whatever else the message box returns is taken as No.
bool Ask(CWnd* parent, const CString& text)
{
  return V21MessageBox(TextOr(kCaptionText, L"Halvex Orvan"), text, MB_YESNO | MB_ICONQUESTION, parent) ==
         IDYES;
}

} // namespace

IMPLEMENT_DYNCREATE(CJDIDOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CJDIDOptionsDlg, CMachineOptionsDlg)
ON_BN_CLICKED(CJDIDOptionsDlg::kEditDimensions, &CJDIDOptionsDlg::OnEditDimensions)
ON_BN_CLICKED(CJDIDOptionsDlg::kResetToDefaults, &CJDIDOptionsDlg::OnResetToDefaults)
ON_BN_CLICKED(CJDIDOptionsDlg::kEditCalibrations, &CJDIDOptionsDlg::OnEditCalibrations)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CJDIDOptionsDlg::CJDIDOptionsDlg() : CMachineOptionsDlg(IDD) {}

CJDIDOptionsDlg::~CJDIDOptionsDlg() { DeleteButtons(); }

// Element n - 1 of a row is Qn, so Q13 of the first row is 1.9476 and Q25 is 3.70837. The table is
// static because Dimensions returns pointers into it and the model combo keeps the rows' name
// pointers as item data; both must outlive the calls that hand them out.
const std::array<JDModelDimensions, 4>& CJDIDOptionsDlg::ModelTable()
{
  // Q1 ... Q30 of each model's dimension sheet.
  static const std::array<JDModelDimensions, 4> table{{
      {L"850L 146\"",
       {0.4777, -3.2793, 0.7903, 4.2709, -1.4239, 1.0539, -1.8542, 0.3286, -0.5147, 0.5865,
        -2.9944, 3.2992, 1.9476, 0, 0.0058, -2.3396, 3.2791, -3.2879, -1.7482, 2.6444,
        2.6359, 1.151, 1.1538, 3.3602, 3.70837, 0.7112, 2.286, 0.1075, 0.0676, 0.127}},
      {L"850L 158\"",
       {0.4777, -3.4317, 0.7903, 4.2709, -1.5763, 1.0539, -2.0065, 0.3286, -0.5147, 0.5865,
        -2.9944, 3.2992, 1.9476, 0, 0.0058, -2.3396, 3.2791, -3.2879, -1.9006, 2.6444,
        2.6359, 1.151, 1.1538, 3.3602, 4.01317, 0.7112, 2.5908, 0.1075, 0.0676, 0.127}},
      {L"850L 168\"",
       {0.4777, -3.5587, 0.7903, 4.2709, -1.7033, 1.0539, -2.1336, 0.3286, -0.5147, 0.5865,
        -2.9944, 3.2992, 1.9476, 0, 0.0058, -2.3396, 3.2791, -3.2878, -2.0276, 2.6444,
        2.6359, 1.151, 1.1538, 3.36, 4.2672, 0.6858, 2.8956, 0.1075, 0.0676, 0.127}},
      {L"850L 172\"",
       {0.4777, -3.6048, 0.7903, 4.2709, -1.7494, 1.0539, -2.1797, 0.3286, -0.5147, 0.5865,
        -2.9944, 3.2992, 1.9476, 0, 0.0058, -2.3396, 3.2791, -3.2879, -2.0737, 2.6444,
        2.6359, 1.151, 1.1538, 3.3602, 4.3593, 0.7112, 2.9369, 0.1075, 0.0676, 0.127}},
  }};
  return table;
}

// The whole name must match, inch mark included. A model without a row gives null, and Next then
// leaves the dimensions alone.
const JDModelDimensions* CJDIDOptionsDlg::Dimensions(const CString& model)
{
  for (const JDModelDimensions& row : ModelTable())
    if (model == row.model)
      return &row;
  return nullptr;
}

const wchar_t* CJDIDOptionsDlg::DefaultModel() { return kDefault; }

// The yaw offset of the body unit in radians: a quarter turn for the first list, a half turn for
// the second, none for a name in neither. The models in ModelTable are all in the second list, so
// WriteDimensions stores pi; a row added there needs its name in one of the lists unless zero is
// meant.
double CJDIDOptionsDlg::HeadingOffset(const CString& model)
{
  static const wchar_t* const quarter[] = {L"650K 115\"", L"650K 128\"", L"700K 120\"",
                                           L"700K 126\"", L"700K 132\"", L"700K 144\""};
  static const wchar_t* const half[] = {L"850L 146\"", L"850L 158\"", L"850L 168\"", L"850L 172\""};
  for (const wchar_t* m : quarter)
    if (model == m)
      return std::numbers::pi / 2;
  for (const wchar_t* m : half)
    if (model == m)
      return std::numbers::pi;
  return 0.0;
}

void CJDIDOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_Control(dx, kModelCombo, m_modelCombo);
  DDX_Control(dx, kPowerPitchCombo, m_powerPitchCombo);
  DDX_Control(dx, kMeasureMethodCombo, m_measureMethodCombo);
}

BOOL CJDIDOptionsDlg::OnInitDialog()
{
  // Has to come first: the combos get their windows through DoDataExchange, which MFC runs from
  // here, and the code below fills them.
  CMachineOptionsDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kModelLabel), TextOr(14469, L"Model:"));
  SetDlgItemText(static_cast<int>(kBladeTypeLabel), L"Blade Type");
  SetDlgItemText(static_cast<int>(kEditDimensionsLabel), TextOr(14470, L"Edit Dimensions"));
  SetDlgItemText(static_cast<int>(kResetLabel), L"Reset to Defaults");
  SetDlgItemText(static_cast<int>(kEditCalibrationsLabel), TextOr(14472, L"Edit Calibrations"));
  SetDlgItemText(static_cast<int>(kMeasureMethodLabel), TextOr(14882, L"Measure Method:"));
  // The power-pitch label's text shares its number with the hand-over dialog's title.
  SetDlgItemText(static_cast<int>(kPowerPitchLabel), L"Power Pitch");

  m_modelCombo.ResetContent();
  for (const JDModelDimensions& row : ModelTable()) {
    const int item = m_modelCombo.AddString(row.model, 0, 0);
    // The item carries its model name, so SelectedModel and OnSetActive do not depend on the
    // item's position or on how the text is displayed.
    m_modelCombo.SetItemData(item, reinterpret_cast<DWORD_PTR>(row.model));
  }
  m_powerPitchCombo.ResetContent();
  // Disabled must stay item 0 and Enabled item 1, as OnSetActive selects by these positions.
  m_powerPitchCombo.AddString(TextOr(kDisabledText, L"Disabled"), 0, 0);
  m_powerPitchCombo.AddString(TextOr(kEnabledText, L"Enabled"), 0, 0);
  // The choice is filled and selected but kept out of sight; leaving the page writes Use3IMU as
  // false without reading it.
  m_powerPitchCombo.ShowWindow(SW_HIDE);
  if (CWnd* label = GetDlgItem(static_cast<int>(kPowerPitchLabel)))
    label->ShowWindow(SW_HIDE);
  m_measureMethodCombo.ResetContent();
  // Tape Measure must stay item 0: OnSetActive and OnKillActive both take position 0 to mean
  // MeasureSlant.
  m_measureMethodCombo.AddString(TextOr(kTapeMeasureText, L"Tape Measure"), 0, 0);
  m_measureMethodCombo.AddString(TextOr(kDirectText, L"Direct (Instrument)"), 0, 0);

  // Frees the buttons of an earlier initialisation, whose pointers would otherwise be overwritten
  // and lost.
  DeleteButtons();
  const CString off = TextOr(kDisabledText, L"Disabled");
  const auto make = [&](UINT id) {
    return new VU21BitmapButton(this, id, off, kOff, kDefaultColour, kDefaultColour, nullptr, kDefaultColour, 0,
                                false);
  };
  m_editDimensionsButton = make(kEditDimensions);
  m_resetButton = make(kResetToDefaults);
  m_editCalibrationsButton = make(kEditCalibrations);
  // The new buttons show the off text and colour, so the flags have to start off with them.
  m_editDimensions = m_resetToDefaults = m_editCalibrations = false;
  return TRUE;
}

// Called on initialisation, on window destruction and from the destructor. Clearing each pointer
// makes a repeated call harmless, since deleting null does nothing.
void CJDIDOptionsDlg::DeleteButtons()
{
  for (VU21BitmapButton** button : {&m_editDimensionsButton, &m_resetButton, &m_editCalibrationsButton}) {
    delete *button;
    *button = nullptr;
  }
}

void CJDIDOptionsDlg::OnDestroy()
{
  // Before the base class, while the dialog's window and the buttons' own windows still exist.
  DeleteButtons();
  CMachineOptionsDlg::OnDestroy();
}

void CJDIDOptionsDlg::ShowSwitch(VU21BitmapButton* button, bool on)
{
  // There is no button before initialisation and after destruction; the flag has then changed
  // already and only the display is skipped.
  if (!button || !button->GetSafeHwnd())
    return;
  button->Update(on ? TextOr(kEnabledText, L"Enabled") : TextOr(kDisabledText, L"Disabled"), on ? kOn : kOff,
                 kDefaultColour, kDefaultColour, nullptr, kDefaultColour, TRUE);
  button->EnableWindow(TRUE); // the button's own enabling would repaint it in the default colours
}

void CJDIDOptionsDlg::Toggle(bool& value, VU21BitmapButton* button)
{
  value = !value;
  ShowSwitch(button, value);
  UpdateData(FALSE);
}

void CJDIDOptionsDlg::OnEditDimensions() { Toggle(m_editDimensions, m_editDimensionsButton); }
void CJDIDOptionsDlg::OnResetToDefaults() { Toggle(m_resetToDefaults, m_resetButton); }
void CJDIDOptionsDlg::OnEditCalibrations() { Toggle(m_editCalibrations, m_editCalibrationsButton); }

// With no window or no selection the first model of the table is returned, so a caller gets a name
// that Dimensions can find.
CString CJDIDOptionsDlg::SelectedModel()
{
  const int item = m_modelCombo.GetSafeHwnd() ? m_modelCombo.GetCurSel() : -1;
  if (item < 0)
    return ModelTable().front().model;
  return reinterpret_cast<const wchar_t*>(m_modelCombo.GetItemData(item));
}

BOOL CJDIDOptionsDlg::OnSetActive()
{
  if (CPropertySheet* sheet = m_hWnd ? dynamic_cast<CPropertySheet*>(GetParent()) : nullptr)
    sheet->SetTitle(TextOr(kTitleText, L"Tractor-Integrated Dozer Options"));

  XMLJDID jdid;
  // Without a file or a stored model the default name stands in, and it becomes the stored model
  // that Next compares the selection with.
  if (!m_xml || !m_xml->ExtractRecord(jdid, 0))
    jdid.Model = kDefault;
  m_storedModel = jdid.Model;
  // A stored model that the list does not have selects the first item. m_storedModel keeps the
  // stored name, so Next sees that selection as a change of model.
  int select = 0;
  for (int i = 0; i < m_modelCombo.GetCount(); ++i)
    if (m_storedModel == reinterpret_cast<const wchar_t*>(m_modelCombo.GetItemData(i))) {
      select = i;
      break;
    }
  m_modelCombo.SetCurSel(select);

  XMLMastlessDozer dozer;
  if (m_xml)
    m_xml->ExtractRecord(dozer, 0);
  // Without a stored record, the record type's own default for MeasureSlant decides the selection.
  m_measureMethodCombo.SetCurSel(dozer.MeasureSlant ? 0 : 1);

  XMLRazoriv razoriv;
  if (m_xml && m_xml->ExtractRecord(razoriv, 0))
    m_powerPitchCombo.SetCurSel(razoriv.Use3IMU ? 1 : 0);

  UpdateData(FALSE);
  return CMachineOptionsDlg::OnSetActive();
}

BOOL CJDIDOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLMachine parameters;
    // Read first, so that the parameters not set below go back unchanged.
    m_xml->ExtractMachineParameters(parameters);
    parameters.Type = kMachineType;
    parameters.CurrentPositionInput = kKordel;
    parameters.CurrentControlType = kKordel;
    parameters.CurrentSensorInput = kOrvanSquared;
    m_xml->ModifyMachineParameters(parameters);
  }
  // The page's own copies follow the file, and they are set even when no machine file is open.
  m_positionInput = kKordel;
  m_controlType = kKordel;
  m_sensorInput = kOrvanSquared;

  // Only a new machine whose dimensions are not to be edited gets its receiver set up here;
  // otherwise the stored receiver and its antennas stay as they are.
  if (m_xml && !m_editDimensions && m_newMachine) {
    XMLGPS gps;
    gps.Name = kReceiverName;
    // A receiver already in the file keeps its communication settings; the defaults go only into
    // one that was not found.
    if (!m_xml->ExtractRecord(gps, 0)) {
      gps.Comms = m_primaryCommsDefault;
      gps.AuxComms = m_secondaryCommsDefault;
    }
    gps.Name = kReceiverName;
    gps.RazorivMode = true;
    gps.Antenna.Name = L"Body";
    gps.Antenna.Type = kAntennaType;
    gps.SecondAntenna.Name = L"Body Rear";
    gps.SecondAntenna.Type = kAntennaType;
    record_store::ModifyOrCreate(*m_xml, gps, record_store::Replace::RemoveEvery);
  }

  if (m_xml) {
    XMLMastlessDozer dozer;
    m_xml->ExtractRecord(dozer, 0);
    // Position 0 is the tape measure, the reverse of the selection made in OnSetActive.
    dozer.MeasureSlant = m_measureMethodCombo.GetCurSel() == 0;
    // The switch is saved with the dozer, so the request is still there once this page is gone.
    dozer.CalibrateRequested = m_editCalibrations;
    m_xml->ModifyRecord(dozer, true);

    XMLRazoriv razoriv;
    m_xml->ExtractRecord(razoriv, 0);
    razoriv.BladeType = 1;
    razoriv.Use3IMU = false;
    record_store::ModifyOrCreate(*m_xml, razoriv, record_store::Replace::RemoveFirst);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CJDIDOptionsDlg::OnWizardBack()
{
  // The wizard object does the stepping. The result is not 0 because 0 would tell the property
  // sheet to go back a page by itself.
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}

// Spreads one row over the records. The body unit, propulsion and implement records are written
// here, while `dozer` is only filled in and the caller must write it. The caller must also have
// checked that m_xml is set.
void CJDIDOptionsDlg::WriteDimensions(const JDModelDimensions& row, XMLMastlessDozer& dozer)
{
  m_q = row.q;
  // Takes the sheet's numbers, which count from 1: Q(13) reads m_q[12].
  const auto Q = [this](int n) { return m_q[static_cast<size_t>(n - 1)]; };

  XMLRazoriv razoriv;
  m_xml->ExtractRecord(razoriv, 0);
  razoriv.IMUTrackDistance = Q(13);
  razoriv.BodyYawOffset = HeadingOffset(row.model);
  // Array positions are one below the point numbers. The third point, index 2, is not touched, and
  // neither are the fourth's and fifth's other fields, such as the fifth's Right.
  XMLOffset3D& p1 = razoriv.PointsOfInterest[0];
  p1.Ahead = Q(1);
  p1.Right = Q(2);
  p1.Above = Q(3);
  XMLOffset3D& p2 = razoriv.PointsOfInterest[1];
  p2.Ahead = Q(4);
  p2.Right = Q(5);
  p2.Above = Q(6);
  // The sheet lists this point as right, above, ahead, unlike the two before it, so Q7 to Q9 must
  // not be reordered to match them.
  XMLOffset3D& p4 = razoriv.PointsOfInterest[3];
  p4.Right = Q(7);
  p4.Above = Q(8);
  p4.Ahead = Q(9);
  XMLOffset3D& p5 = razoriv.PointsOfInterest[4];
  p5.Above = Q(10);
  p5.Ahead = Q(11);
  record_store::ModifyOrCreate(*m_xml, razoriv, record_store::Replace::RemoveEvery);

  XMLPropulsion propulsion;
  m_xml->ExtractRecord(propulsion, 0);
  propulsion.TrackLength = Q(12);
  m_xml->ModifyRecord(propulsion, true);

  dozer.RearRight = Q(14);
  dozer.RearAbove = Q(15);
  dozer.RearAhead = Q(16);
  dozer.Above = Q(17);
  dozer.Ahead = Q(18);
  // The sign turns: Q18 is -3.2879 for the first model, so both blade offsets become 3.2879 while
  // Ahead keeps the negative value.
  dozer.LeftBladeOffset = dozer.RightBladeOffset = -Q(18);
  dozer.Right = Q(19);
  dozer.RightSlantHeight = Q(20);
  dozer.LeftSlantHeight = Q(21);
  dozer.TrackHeightRight = Q(22);
  dozer.TrackHeightLeft = Q(23);
  dozer.TrackToTrack = Q(24);
  // Q25 is left out of the dozer because it is the blade width, stored with the implement below.
  dozer.BladeBoltEdgeDistance = Q(26);
  dozer.BladeBoltDistance = Q(27);
  dozer.LeftBladeWearAbove = dozer.RightBladeWearAbove = Q(28);
  dozer.LeftBladeWearBehind = dozer.RightBladeWearBehind = Q(29);
  dozer.LeftBladeWearSlant = dozer.RightBladeWearSlant = Q(30);

  // The machine's first implement, whatever its name. Implements are found by name, so one that
  // is renamed here replaces its record: rewriting it under the new name would add a second one.
  XMLImplement implement;
  implement.Name.Empty();
  const bool found = m_xml->ExtractRecord(implement, 0);
  // Kept before the rename below, since the old record can only be found and removed by its old
  // name.
  const CString oldName = implement.Name;
  // The same Q14 to Q16 as the dozer's rear fields above, so the two records agree on the rear
  // point. An implement without a point of this name is left without one.
  for (XMLOffset3D& point : implement.PointsOfInterest)
    if (point.Name == L"Body Rear") {
      point.Ahead = Q(16);
      point.Right = Q(14);
      point.Above = Q(15);
      break;
    }
  implement.Name = L"Blade";
  implement.Type = kRotatingBlade;
  implement.Width = Q(25);
  if (found && oldName != implement.Name) {
    XMLImplement old;
    old.Name = oldName;
    m_xml->RemoveRecord(old, 0);
    m_xml->CreateRecord(implement);
  } else {
    m_xml->ModifyRecord(implement, true);
  }
}

LRESULT CJDIDOptionsDlg::OnWizardNext()
{
  // A reset outranks editing: with both switches on, only the reset question is asked. Anything
  // but Yes returns -1, which keeps the page, and nothing has been written by then.
  if (m_resetToDefaults) {
    const CString text = TextOr(kResetWarningText, L"Attention: You are about to reset all dimensions to factory "
                                                   L"default. This action will require the calibration process "
                                                   L"to be performed.") +
                         L"\r\n" + kContinue;
    if (!Ask(this, text))
      return -1;
  } else if (m_editDimensions) {
    if (!Ask(this, CString(kEditWarning) + L"\r\n" + kContinue))
      return -1;
  }
  const CString model = SelectedModel();
  // Asked only when no reset is already under way. A No still stores the new model below but,
  // unless the machine is new, leaves its measurements as they were.
  if (!m_resetToDefaults && model != m_storedModel &&
      Ask(this, TextOr(kModelChangedText,
                       L"The Bulldozer model has changed. Do you want to reset all measurements to default?")))
    m_resetToDefaults = true;
  // From now on the chosen model counts as stored, so pressing Next again with the same selection
  // does not repeat the question.
  m_storedModel = model;
  if (m_xml) {
    XMLJDID jdid;
    m_xml->ExtractRecord(jdid, 0);
    jdid.Model = m_storedModel;
    m_xml->ModifyRecord(jdid, true);

    XMLMastlessDozer dozer;
    m_xml->ExtractRecord(dozer, 0);
    // The row goes on top of the dozer just read, so fields the sheet does not cover survive. A
    // model without a row changes no dimensions.
    if (m_newMachine || m_resetToDefaults)
      if (const JDModelDimensions* row = Dimensions(model))
        WriteDimensions(*row, dozer);
    // Reset on each pass through Next, whether or not the dimensions were rewritten.
    dozer.DynamicPerformance = 0;
    m_xml->ModifyRecord(dozer, true);
  }
  return CMachineOptionsDlg::OnWizardNext();
}
