// CScreed: construction, modes and settings, the screed's machine-file parameters and its cab
// menu. The control cycle is in ScreedControl.cpp, the points and transformations in
// ScreedPoints.cpp.
#include "dovrel/implement/Screed.h"

#include "dovrel/implement/BladeControlDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/XMLMachineFile.h"

#include <cmath>

// Holds the choices that the control cycle reads and ties them to the machine file and the cab
// menu. The setters that lay out the points again store their new value first and then call
// SetupPOIs, while the averaging setters mark the collected samples stale and leave the clearing
// to the event thread. The right main sensor starts as the implement's own placeholder and returns
// to it on null, so the slope check needs no null test for it. Menu requests are recognised by
// their distance from the first id handed out, so GetControlMenuIDs has to run before MenuRequest
// and EndMenuRequest.
CScreed::CScreed(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  m_rightMainSensor = m_noMainSensor;
  m_bitmapId = 15012;
  m_width = 4.0;
  m_designCrossSlope = 0.0;
  m_frontRearDistance = m_length;
  // Virtual calls made while the base is being constructed cannot reach this override, so the
  // screed's own settings are read here. It comes last so that the defaults above do not overwrite
  // what it reads.
  CScreed::UpdateParametersFromXML(file);
}

CScreed::~CScreed() = default;

CString CScreed::Identifier() const
{
  return StaticIdentifier();
}

bool CScreed::SlopeFixed()
{
  return true;
}

bool CScreed::slope_equal(double a, double b)
{
  return std::fabs(a - b) < kSlopeTolerance;
}

// ---- Modes and settings ---------------------------------------------------------------------

void CScreed::SetSinglePositionSensorControl(bool single)
{
  const bool changed = single != m_singlePositionSensorControl;
  m_singlePositionSensorControl = single;
  if (changed)
    SetupPOIs();
}

void CScreed::SecondarySensorForHeading(bool on)
{
  m_secondarySensorForHeading = on;
}

void CScreed::OverridePrimarySensorIsRight(bool right)
{
  m_rightSidePrimary = right;
  SetupPOIs();
}

void CScreed::UseAssistForLeftAndRightEdge(bool on)
{
  m_useAssist = on;
}

void CScreed::SetThicknessMode(bool on)
{
  m_thicknessMode = on;
}

void CScreed::SetFrontRearDistance(double distance)
{
  m_frontRearDistance = distance;
}

int CScreed::LeftAverage()
{
  return m_leftAverageCount;
}

int CScreed::RightAverage()
{
  return m_rightAverageCount;
}

bool CScreed::AveragingEnabled()
{
  return m_averagingEnabled;
}

void CScreed::SetLeftAverage(int count)
{
  m_leftAverageCount = count;
  // Raised after the count is stored: when Average sees the flag and clears the samples, it is
  // sure to read the new count as well.
  m_samplesStale = true;
}

void CScreed::SetRightAverage(int count)
{
  m_rightAverageCount = count;
  m_samplesStale = true;
}

void CScreed::SetAveragingEnabled(bool on)
{
  m_averagingEnabled = on;
  m_samplesStale = true;
}

void CScreed::SetCanDoAveraging(bool can)
{
  m_canDoAveraging = can;
  m_samplesStale = true;
}

void CScreed::SetLeftOrientation(OrientationSensor*) {}

void CScreed::SetRightOrientation(OrientationSensor*) {}

void CScreed::ChangeToGrey()
{
  m_bitmapId = 15011;
}

void CScreed::OverrideInDesign(bool left, bool right)
{
  m_leftInDesign = left;
  m_rightInDesign = right;
  // These values last until the next CalcControlData, which works the flags out again from the
  // design.
  m_withinDesignArea = left && right;
}

bool CScreed::LeftInDesign()
{
  return m_leftInDesign;
}

bool CScreed::RightInDesign()
{
  return m_rightInDesign;
}

bool CScreed::LeftInDesign2()
{
  // The cycle works out the other edge from a depth above 0.01, but it is reported from 0.02 up: a
  // depth of 0.015 still answers with the elevation point's own flag.
  return Length() < 0.02 ? m_leftInDesign : m_leftFrontRearInDesign;
}

bool CScreed::RightInDesign2()
{
  return Length() < 0.02 ? m_rightInDesign : m_rightFrontRearInDesign;
}

void CScreed::SetNoSlopeControlDialog(bool first, bool hideSlopeEntry)
{
  m_noSlopeControlDialog[0] = first;
  m_noSlopeControlDialog[1] = hideSlopeEntry;
}

void CScreed::OverrideAllowSlopeControlMenu(bool allow)
{
  m_allowSlopeControlMenu = allow;
}

void CScreed::SetUseMiddleOffsets(bool on)
{
  const bool changed = on != m_useMiddleOffsets;
  m_useMiddleOffsets = on;
  if (changed)
    SetupPOIs();
}

void CScreed::SetLeftWidth(double) {}

void CScreed::SetWidth(double width)
{
  CImplement::SetWidth(width);
  SetupPOIs();
}

int CScreed::BladeControlMenuID()
{
  return m_bladeControlMenuId;
}

void CScreed::SetRightMainSlopeSensor(CSlopeSensor* sensor)
{
  if (sensor) {
    m_rightMainSensor = sensor;
    sensor->SetSlopeChangeEvent(m_changeEvent);
    return;
  }
  m_rightMainSensor = m_noMainSensor;
  // The placeholder has no hardware behind it, so it is marked connected and valid here; otherwise
  // choosing no sensor could look like a failed one.
  m_noMainSensor->SetCommsState(COMMS_CONNECTED);
  m_noMainSensor->SetSlopeValid(true);
}

void CScreed::UpdateMainSlopeValid()
{
  CSlopeSensor* main = m_mainSensor;
  CSlopeSensor* right = m_rightMainSensor;
  // A placeholder counts as valid, so just the real sensors can spoil the result. With a valid
  // main sensor and an invalid right one the cross sensor is told false; with placeholders on both
  // sides it is told true.
  bool valid = main == m_noMainSensor ? true : main->SlopeValid();
  if (right != m_noMainSensor)
    valid = valid && right->SlopeValid();
  m_crossSensor->SetMainSlopeValid(valid);
}

// ---- Machine file ----------------------------------------------------------------------------

void CScreed::BuildXML(CXMLMachineFile& file)
{
  CImplement::BuildXML(file);
  XMLImplement record;
  record.Name = m_name;
  record.Type = Identifier();
  // The base has written its part by now. The record is read back whole, changed in its averaging
  // fields and stored again, so the other fields keep what the base put there.
  if (!file.ExtractRecord(record, 0))
    return;
  record.AveragingEnabled = m_averagingEnabled;
  record.LeftAveraging = m_leftAverageCount;
  record.RightAveraging = m_rightAverageCount;
  file.ModifyRecord(record, false, 0);
}

void CScreed::UpdateParametersFromXML(CXMLMachineFile& file)
{
  CImplement::UpdateParametersFromXML(file);
  // The base may have read another length, so the distance follows it again. A value given earlier
  // through SetFrontRearDistance does not survive this call.
  m_frontRearDistance = Length();
  XMLImplement record;
  record.Name = m_name;
  // Without a record for this name the averaging choices stay as they are.
  if (!file.ExtractRecord(record, 0))
    return;
  m_averagingEnabled = record.AveragingEnabled;
  m_leftAverageCount = record.LeftAveraging;
  m_rightAverageCount = record.RightAveraging;
}

// ---- Cab menu --------------------------------------------------------------------------------

MenuTree CScreed::MenuEntry(int id, UINT text, UINT bitmap)
{
  MenuTree entry;
  entry.commandId = static_cast<UINT>(id);
  entry.text.LoadString(text);
  entry.bitmapId = bitmap;
  return entry;
}

int CScreed::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // Remembered because the request handlers compare ids with it. With firstId 100 the heading is
  // 100, the control dialog 101, averaging 102, slope control 103, and the base starts at 104. The
  // four ids stay reserved even when averaging or slope control is left out, so the numbering does
  // not shift with the settings.
  m_bladeControlMenuId = firstId;
  const bool pan = m_paverControlTitle;
  MenuTree top = MenuEntry(firstId, pan ? 16158 : 15761, 15008);
  top.children.push_back(MenuEntry(firstId + 1, pan ? 16159 : 15761, 15008));
  if (m_canDoAveraging)
    top.children.push_back(MenuEntry(firstId + 2, 15069, 15008));
  if (m_allowSlopeControlMenu || (TwoSensorMode() && !m_noSlopeControlDialog[1]))
    top.children.push_back(MenuEntry(firstId + 3, pan ? 16165 : 15525, 15087));
  menus.push_back(top);
  return CImplement::GetControlMenuIDs(firstId + 4, menus);
}

CBladeControlDlg* CScreed::OpenScreedDialog(CWnd* parent, UINT style, int mode)
{
  CBladeControlDlg* opened = OpenBladeControlDialog(parent, style, mode);
  // One sensor controls the whole screed: no side to switch off or lock.
  opened->SetShowOffChoice(!m_singlePositionSensorControl);
  opened->SetShowLockCheck(!m_singlePositionSensorControl);
  return opened;
}

bool CScreed::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT& extra)
{
  const int menuId = static_cast<int>(id);
  if (menuId == m_bladeControlMenuId + 1) {
    CBladeControlDlg* opened = OpenScreedDialog(
        parent, style, m_paverControlTitle ? CBladeControlDlg::MODE_PAN : CBladeControlDlg::MODE_SCREED);
    opened->SetShowOptionCheck(true);
    opened->SetOptionCheckState(m_optionFlag);
    if (dialog)
      *dialog = opened;
    return true;
  }
  // Claims both ids so that the base does not see them; the caller's dialog pointer is left as it
  // was.
  if (menuId == m_bladeControlMenuId + 2 || menuId == m_bladeControlMenuId + 3)
    return true;
  return CImplement::MenuRequest(id, dialog, parent, style, extra);
}

bool CScreed::EndMenuRequest(UINT id, int result, bool& changed)
{
  const int menuId = static_cast<int>(id);
  if (menuId == m_bladeControlMenuId + 1) {
    // The check box has to be read before CloseBladeControlDialog ends the dialog. Any result
    // other than OK leaves the stored option unchanged.
    if (result == IDOK)
      if (auto* dialog = dynamic_cast<CBladeControlDlg*>(m_controlMenuDialog))
        m_optionFlag = dialog->OptionCheckState();
    CloseBladeControlDialog(result, changed);
    return true;
  }
  if (menuId == m_bladeControlMenuId + 2) {
    if (result == IDOK)
      changed = true;
    return true;
  }
  return menuId == m_bladeControlMenuId + 3;
}
