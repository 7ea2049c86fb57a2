/*
 * Edits antenna heights and positions that the file stores with the antenna's own vertical offset
 * included, and along the boom also turned by the boom's slope. OnSetActive takes the offset out
 * into m_height, m_ahead and m_auxHeight, and OnKillActive puts it back for the antenna type then
 * chosen. m_ahead and m_height are kept in the along-boom form whatever the check box says;
 * ShowStored and TakeEdits convert between that form and the edits. The slope comes from the
 * trencher record, so the boom page has to store it before this page is opened.
 */
#include "rigvane/trenchers/TrencherPagesHeights.h"

#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <cmath>
#include <memory>

using trencher_pages::kUnset;
using trencher_pages::Tidy;

namespace {

Poco::Logger& Log() { return Poco::Logger::get("Rigvane.Trencher"); }

// A control the dialog does not have is skipped.
void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// The vertical offset of the antenna a record names (0 without a model for it).
double VOffsetOf(XMLGNSSAntenna record)
{
  // The antenna object is made only to ask for its offset and is freed on return.
  const std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(record));
  return antenna ? antenna->VOffset() : 0.0;
}

// The caller owns the button and frees it through DeleteButtons. It starts hidden; Selected shows
// it once an entry after the first is chosen.
VU21BitmapButton* ConfigureButton(CWnd& page, UINT id)
{
  auto* button = new VU21BitmapButton(&page, id, L"CONFIGURE", L"CONFIGURE", false);
  Show(page, id, false);
  return button;
}

// The item data of a selector's choice; false without a choice.
bool ChosenData(VU21ComboBox& combo, DWORD& data)
{
  // Without a choice the data is left untouched, so callers give it a starting value.
  if (!combo.GetSafeHwnd() || combo.GetCurSel() < 0)
    return false;
  data = static_cast<DWORD>(combo.GetItemData(combo.GetCurSel()));
  return true;
}

} // namespace

IMPLEMENT_DYNCREATE(CTrencherGPSAntennaHeights, CRigvanePage)

BEGIN_MESSAGE_MAP(CTrencherGPSAntennaHeights, CRigvanePage)
ON_CBN_SELENDOK(CTrencherGPSAntennaHeights::kBodySensor, &CTrencherGPSAntennaHeights::OnBodySelected)
ON_CBN_SELENDOK(CTrencherGPSAntennaHeights::kBoomSensor, &CTrencherGPSAntennaHeights::OnBoomSelected)
ON_BN_CLICKED(CTrencherGPSAntennaHeights::kBodyConfigure, &CTrencherGPSAntennaHeights::OnConfigure)
ON_BN_CLICKED(CTrencherGPSAntennaHeights::kBoomConfigure, &CTrencherGPSAntennaHeights::OnConfigure)
ON_BN_CLICKED(CTrencherGPSAntennaHeights::kAlongBoom, &CTrencherGPSAntennaHeights::OnAlongBoom)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTrencherGPSAntennaHeights::CTrencherGPSAntennaHeights() : CRigvanePage(IDD) {}

CTrencherGPSAntennaHeights::~CTrencherGPSAntennaHeights()
{
  DeleteButtons();
}

// A cutting wheel on the boom has the same picture for either state of the box. At the other mount
// points the attachment matters only while alongBoom is true.
int CTrencherGPSAntennaHeights::BitmapFor(SensorMountPoint mountPoint, bool cuttingWheel, bool alongBoom)
{
  switch (mountPoint) {
  case SMP_BODY: return alongBoom ? (cuttingWheel ? 13365 : 13302) : 13358;
  case SMP_BOOM: return alongBoom ? (cuttingWheel ? 13361 : 13360) : (cuttingWheel ? 13361 : 13356);
  case SMP_BODY_AND_BOOM: return alongBoom ? (cuttingWheel ? 13364 : 13363) : (cuttingWheel ? 13364 : 13362);
  default: return alongBoom ? (cuttingWheel ? 13281 : 13299) : 13358;
  }
}

CLengthEdit& CTrencherGPSAntennaHeights::Edit(UINT id)
{
  return id == kThird ? m_third : id == kSecond ? m_second : m_first;
}

// The edit holding the second antenna's height depends on the mount point: with body and boom the
// second edit is taken by the distance along the boom, so the height moves to the third. Null
// means that no such height is asked for.
CLengthEdit* CTrencherGPSAntennaHeights::AuxEdit()
{
  if (m_mountPoint == SMP_BODY_AND_BOOM)
    return &m_third;
  if (m_mountPoint == SMP_BODY_FRONT_AND_REAR)
    return &m_second;
  return nullptr;
}

void CTrencherGPSAntennaHeights::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kAntennaType, m_antennaType);
  DDX_Control(dx, kAlongBoom, m_alongBoom);
  DDX_LengthControl(dx, kFirst, m_first);
  DDX_LengthControl(dx, kSecond, m_second);
  DDX_LengthControl(dx, kThird, m_third);
  DDX_Control(dx, kBoomSensor, m_boomSensor);
  DDX_Control(dx, kBodySensor, m_bodySensor);
}

// Before the check box has a window it counts as checked, which means no conversion.
bool CTrencherGPSAntennaHeights::Checked() const
{
  return !m_alongBoom.GetSafeHwnd() || m_alongBoom.GetCheck() == BST_CHECKED;
}

// Returns the sine and cosine of the stored slope, read from the file at each call so that a
// change made on the boom page is picked up.
void CTrencherGPSAntennaHeights::BoomAngle(double& s, double& c) const
{
  XMLTrencher trencher;
  if (m_xml)
    m_xml->ExtractRecord(trencher);
  s = std::sin(trencher.BoomSlopeAtZero);
  c = std::cos(trencher.BoomSlopeAtZero);
}

void CTrencherGPSAntennaHeights::ShowStored()
{
  double s = 0.0, c = 1.0;
  BoomAngle(s, c);
  double along = m_ahead, height = m_height;
  // An empty value has no upright form: it stays empty.
  if (!Checked() && m_ahead != kUnset && m_height != kUnset) {
    // Turns the along-boom pair by the slope into the upright one. With a sine of 0.6 and a cosine
    // of 0.8, 5 along and 1 high become 0.8 * 5 + 0.6 * 1 = 4.6 along and 0.8 * 1 - 0.6 * 5 = -2.2
    // high.
    along = c * m_ahead + s * m_height;
    height = c * m_height - s * m_ahead;
  }
  m_first.m_value = height;
  if (OnBoom())
    m_second.m_value = along;
}

// The inverse of ShowStored. The argument says in which form the edits were typed, which during a
// click on the box is not the form it now shows.
void CTrencherGPSAntennaHeights::TakeEdits(bool alongBoom)
{
  const double height = m_first.m_value;
  const double along = OnBoom() ? m_second.m_value : kUnset;
  // An unset value cannot be turned, so the pair is stored as it stands. Off the boom the distance
  // is unset, and the height passes through unchanged.
  if (alongBoom || along == kUnset || height == kUnset) {
    m_ahead = along;
    m_height = height;
    return;
  }
  double s = 0.0, c = 1.0;
  BoomAngle(s, c);
  // Turns the upright pair back: 4.6 and -2.2 from the example in ShowStored give 3.68 + 1.32 = 5
  // along and 2.76 - 1.76 = 1 high.
  m_ahead = c * along - s * height;
  m_height = s * along + c * height;
}

// Leaves each selector with the single entry "?" and hides both configure controls. Earlier
// choices are dropped, so a caller that wants one kept must select it again afterwards.
void CTrencherGPSAntennaHeights::RebuildSensorLists()
{
  for (VU21ComboBox* combo : {&m_bodySensor, &m_boomSensor}) {
    if (!combo->GetSafeHwnd())
      continue;
    combo->ResetContent();
    combo->AddString(L"?", 0, 0);
  }
  if (!m_hideBodySelector && m_bodySensor.GetSafeHwnd())
    m_bodySensor.SetCurSel(0);
  if (!m_hideBoomSelector && m_boomSensor.GetSafeHwnd())
    m_boomSensor.SetCurSel(0);
  Show(*this, kBodyConfigure, false);
  Show(*this, kBoomConfigure, false);
}

BOOL CTrencherGPSAntennaHeights::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kAntennasLabel), m_totalStation ? CString() : gnss_page::Text(13106));
  gnss_page::SetLabels(*this, {{kAlongBoom, 14437},
                               {kFirstLabel, 14443},
                               {kSecondLabel, 14444},
                               {kThirdLabel, 14445},
                               {kBodyLabel, 13905},
                               {kBoomLabel, 13906}});
  gnss_page::SetSheetTitle(*this, kTitle);
  const bool second = m_mountPoint != SMP_BODY;
  const bool third = m_mountPoint == SMP_BODY_AND_BOOM;
  for (UINT id : {kSecond, kSecondLabel})
    Show(*this, id, second);
  for (UINT id : {kThird, kThirdLabel})
    Show(*this, id, third);
  // With a cutting wheel the box is hidden but stays checked, so the edits keep the along-boom
  // form.
  Show(*this, kAlongBoom, OnBoom() && !m_cuttingWheel);
  m_alongBoom.SetCheck(BST_CHECKED);
  m_picture.Show(*this, kPicture, BitmapFor(m_mountPoint, m_cuttingWheel, true));
  // Frees the buttons of an earlier initialisation before their pointers are overwritten.
  DeleteButtons();
  m_boomConfigure = ConfigureButton(*this, kBoomConfigure);
  m_bodyConfigure = ConfigureButton(*this, kBodyConfigure);
  for (UINT id : {kBodySensor, kBodyLabel})
    Show(*this, id, !m_hideBodySelector);
  for (UINT id : {kBoomSensor, kBoomLabel})
    Show(*this, id, !m_hideBoomSelector);
  RebuildSensorLists();
  UpdateData(FALSE);
  return TRUE;
}

BOOL CTrencherGPSAntennaHeights::OnSetActive()
{
  // A total station has no antenna offset, so 0 makes the conversions below leave its heights
  // alone.
  double vo = 0.0;
  if (m_totalStation) {
    Show(*this, kAntennaType, false);
  } else {
    XMLGPS gps;
    gps.Name = m_sensorId;
    if (!m_xml || !m_xml->ExtractRecord(gps)) {
      gps = XMLGPS();
      gps.Name = m_sensorId;
    }
    vo = VOffsetOf(gps.Antenna);
    CAntennaFactory::Instance()->PopulateCombo(m_antennaType, gps.Antenna.Type.GetString(), kAntennaRequired,
                                               kAntennaExcluded);
  }
  double s = 0.0, c = 1.0;
  BoomAngle(s, c);
  const double k = OnBoom() ? c : 1.0;
  XMLTrencher trencher;
  if (m_xml)
    m_xml->ExtractRecord(trencher);
  // Takes the antenna's own offset out, leaving the height the user measures. On a sloping boom
  // only the cosine part is vertical: 1.08 stored, a cosine of 0.8 and an offset of 0.1 show 1.0.
  m_height = trencher.MainOffsetAbove - k * vo;
  // The page counts the distance in the opposite direction to the record's Ahead. A stored -5.06
  // with a sine of 0.6 and an offset of 0.1 gives 5.06 - 0.06 = 5.
  m_ahead = OnBoom() ? Tidy(-trencher.MainOffsetAhead - s * vo) : trencher.MainOffsetAhead;
  // The second antenna's height uses the full offset, with no part taken by the slope.
  m_auxHeight = trencher.AuxOffsetAbove - vo;

  // The page opens in the along-boom form each time, and this must be set before ShowStored, which
  // consults the box.
  m_alongBoom.SetCheck(BST_CHECKED);
  m_picture.Show(*this, kPicture, BitmapFor(m_mountPoint, m_cuttingWheel, true));
  ShowStored();
  if (CLengthEdit* aux = AuxEdit())
    aux->m_value = m_auxHeight;
  if (!m_totalStation && m_antennaType.GetCurSel() < 0 && m_antennaType.GetCount() > 0)
    m_antennaType.SetCurSel(0);

  // These four are not editable here; they are held so that OnKillActive can write them back.
  m_bodyPitch = trencher.BodySensor.PitchOffset;
  m_bodyRoll = trencher.BodySensor.RollOffset;
  m_boomPitch = trencher.BoomSensor.PitchOffset;
  m_boomRoll = trencher.BoomSensor.RollOffset;
  if (!m_hideBodySelector)
    SetSensorPlacement(kBodyPlacement, trencher.BodySensor.NodeID);
  if (!m_hideBoomSelector)
    SetSensorPlacement(kBoomPlacement, trencher.BoomSensor.NodeID);
  RebuildSensorLists();
  // Has to follow the rebuild, which resets the selection to the first entry.
  m_bodySensor.SetCurSelByItemData(trencher.BodySensor.NodeID);
  m_boomSensor.SetCurSelByItemData(trencher.BoomSensor.NodeID);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

void CTrencherGPSAntennaHeights::Selected(VU21ComboBox& combo, UINT placement, VU21BitmapButton* button)
{
  m_reload = true;
  const int index = combo.GetCurSel();
  DWORD data = 0;
  // With nothing chosen the data stays 0, and the placement is set for that.
  ChosenData(combo, data);
  SetSensorPlacement(placement, data);
  if (button && button->GetSafeHwnd())
    button->ShowWindow(index > 0 ? SW_SHOW : SW_HIDE);
}

void CTrencherGPSAntennaHeights::OnBodySelected() { Selected(m_bodySensor, kBodyPlacement, m_bodyConfigure); }

void CTrencherGPSAntennaHeights::OnBoomSelected() { Selected(m_boomSensor, kBoomPlacement, m_boomConfigure); }

void CTrencherGPSAntennaHeights::OnConfigure() { RebuildSensorLists(); }

void CTrencherGPSAntennaHeights::OnAlongBoom()
{
  UpdateData(TRUE);
  // The box has changed already: a clear box means the edits were typed along the boom.
  const bool checked = Checked();
  // The edits are read in the old form before ShowStored rewrites them in the new one; the other
  // order would convert values that were never typed.
  TakeEdits(!checked);
  ShowStored();
  UpdateData(FALSE);
  m_picture.Show(*this, kPicture, BitmapFor(m_mountPoint, m_cuttingWheel, checked));
  // Repaints at once, so the new picture does not wait for the next paint message.
  if (CWnd* foreground = GetForegroundWindow()) {
    foreground->Invalidate(TRUE);
    foreground->UpdateWindow();
  }
}

LRESULT CTrencherGPSAntennaHeights::OnWizardNext()
{
  UpdateData(TRUE);
  const CLengthEdit* aux = AuxEdit();
  // The second edit counts only on the boom and the auxiliary one only where there is one, so a
  // hidden edit cannot block the wizard.
  if (m_first.m_value == kUnset || (OnBoom() && m_second.m_value == kUnset) || (aux && aux->m_value == kUnset)) {
    V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
    return -1;
  }
  DWORD body = 0, boom = 0;
  // Asks only when both selectors are shown and hold the same sensor. The first entry, \"?\", may
  // be chosen in both without a question.
  if (!m_hideBodySelector && !m_hideBoomSelector && ChosenData(m_bodySensor, body) && ChosenData(m_boomSensor, boom) &&
      body == boom && m_bodySensor.GetCurSel() != 0) {
    if (V21MessageBoxB(kCaption, kSameSensor, MB_OKCANCEL, this) == IDCANCEL)
      return -1;
  }
  return CRigvanePage::OnWizardNext();
}

LRESULT CTrencherGPSAntennaHeights::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CTrencherGPSAntennaHeights::OnKillActive()
{
  UpdateData(TRUE);
  // Brings m_ahead and m_height up to date from the edits before the offsets below are computed
  // from them.
  TakeEdits(Checked());
  const CLengthEdit* auxEdit = AuxEdit();
  const double auxHeight = auxEdit ? auxEdit->m_value : kUnset;
  if (!m_xml)
    return CRigvanePage::OnKillActive();

  double vo = 0.0;
  if (!m_totalStation) {
    const DWORD chosen = m_antennaType.GetSafeHwnd() && m_antennaType.GetCurSel() >= 0 ? m_antennaType.GetCurSelItemData() : 0;
    const CString type = CAntennaFactory::Instance()->Identifier(chosen).c_str();
    XMLGPS gps;
    gps.Name = m_sensorId;
    if (!m_xml->ExtractRecord(gps)) {
      gps = XMLGPS();
      gps.Name = m_sensorId;
      // The default comms settings go only into a receiver record made here; an existing one keeps
      // its own.
      gps.Comms = m_primaryCommsDefault;
      gps.AuxComms = m_secondaryCommsDefault;
    }
    gps.Antenna.Name = L"Trencher Rear";
    gps.Antenna.Type = type;
    // Cleared first, so that changing to a mount point with one antenna does not leave the second
    // one behind.
    gps.SecondAntenna.Name.Empty();
    gps.SecondAntenna.Type.Empty();
    if (m_mountPoint == SMP_BODY_AND_BOOM || m_mountPoint == SMP_BODY_FRONT_AND_REAR) {
      gps.SecondAntenna.Name = L"Trencher Front";
      gps.SecondAntenna.Type = type;
    }
    gps.MountedOn = m_sensorId;
    if (!trencher_pages::StoreRecord(*m_xml, gps))
      Log().error("The antenna heights page could not write the receiver record");
    // Uses the type just chosen, not the one the page opened with. The measured heights stay the
    // same when the type changes, and the stored offsets move by the difference.
    vo = VOffsetOf(gps.Antenna);
  }

  double s = 0.0, c = 1.0;
  BoomAngle(s, c);
  const double k = OnBoom() ? c : 1.0;
  XMLTrencher trencher;
  // Read again, so that the fields this page does not set are written back as they are.
  m_xml->ExtractRecord(trencher);
  trencher.MainOffsetAbove = k * vo + m_height;
  switch (m_mountPoint) {
  case SMP_BOOM:
    // Reverses OnSetActive: 5 along the boom, a sine of 0.6 and an offset of 0.1 store -(0.06 + 5)
    // = -5.06.
    trencher.MainOffsetAhead = -(s * vo + m_ahead);
    trencher.MainOffsetRight = 0.0;
    trencher.AuxOffsetAbove = trencher.MainOffsetAbove;
    // With one antenna on the boom, the second position is derived: the same height, 1.0 further
    // ahead and on the centre line.
    trencher.AuxOffsetAhead = trencher.MainOffsetAhead + 1.0;
    trencher.AuxOffsetRight = 0.0;
    break;
  case SMP_BODY_AND_BOOM:
    trencher.MainOffsetAhead = -(s * vo + m_ahead);
    trencher.AuxOffsetAbove = auxHeight + vo;
    break;
  case SMP_BODY_FRONT_AND_REAR:
    trencher.AuxOffsetAbove = auxHeight + vo;
    break;
  default:
    // One measured height serves both antennas here, and the Ahead and Right offsets stay as read.
    trencher.AuxOffsetAbove = trencher.MainOffsetAbove;
    break;
  }

  XMLTesmec controller;
  m_xml->ExtractRecord(controller);
  // Set for each mount point, whether or not the body selector is shown.
  controller.BodySensorInUse = true;
  m_xml->ModifyRecord(controller, false);

  trencher.BodySensor.PitchOffset = m_bodyPitch;
  trencher.BodySensor.RollOffset = m_bodyRoll;
  trencher.BoomSensor.PitchOffset = m_boomPitch;
  trencher.BoomSensor.RollOffset = m_boomRoll;
  DWORD data = 0;
  // The selector can only clear the stored node here. Another choice, no choice or a hidden
  // selector leaves the id as read from the file.
  if (!m_hideBodySelector && ChosenData(m_bodySensor, data) && data == 0)
    trencher.BodySensor.NodeID = 0;
  if (!m_hideBoomSelector && ChosenData(m_boomSensor, data) && data == 0)
    trencher.BoomSensor.NodeID = 0;
  if (!m_xml->ModifyRecord(trencher, true))
    Log().error("The antenna heights page could not write the trencher record");
  return CRigvanePage::OnKillActive();
}

void CTrencherGPSAntennaHeights::OnPaint()
{
  CPaintDC dc(this);
  m_picture.Paint(dc);
}

// Nulling the pointers makes repeated calls harmless; OnInitDialog, OnDestroy and the destructor
// all come through here.
void CTrencherGPSAntennaHeights::DeleteButtons()
{
  delete m_bodyConfigure;
  delete m_boomConfigure;
  m_bodyConfigure = nullptr;
  m_boomConfigure = nullptr;
}

void CTrencherGPSAntennaHeights::OnDestroy()
{
  m_picture.Release();
  DeleteButtons();
  CRigvanePage::OnDestroy();
}
