// What the inclinometer calibration dialogs share: the type test, selection by item data, and
// the orientation lists by sensor type.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/ComboBox.h"
#include "pemrin/StringEdit.h"

#include <initializer_list>
#include <span>
#include <string>

class VU21BitmapButton;

namespace inclinometerdlg {

inline bool IsType(const std::string& type, std::initializer_list<const char*> names)
{
  for (const char* name : names)
    if (type == name)
      return true;
  return false;
}

// Selects the item whose data is `data`, or the first item when none has it.
inline void SelectByData(VU21ComboBox& combo, DWORD_PTR data)
{
  const int count = combo.GetCount();
  for (int i = 0; i < count; ++i)
    if (combo.GetItemData(i) == data) {
      combo.SetCurSel(i);
      return;
    }
  combo.SetCurSel(count > 0 ? 0 : -1);
}

// The item data of the selection, 0 without one.
inline DWORD SelectedData(VU21ComboBox& combo)
{
  const int selection = combo.GetCurSel();
  return selection < 0 ? 0 : static_cast<DWORD>(combo.GetItemData(selection));
}

struct OrientationItem {
  const wchar_t* text;
  DWORD code;
};

// Empties `combo` and fills it with `items`, each carrying its code as item data (0 included).
inline void Fill(VU21ComboBox& combo, std::span<const OrientationItem> items)
{
  combo.ResetContent();
  for (const OrientationItem& item : items) {
    const int index = combo.AddString(item.text, 0, item.code);
    if (index >= 0)
      combo.SetItemData(index, item.code);
  }
}

inline constexpr OrientationItem kTwoWay[] = {{L"Label left", 0}, {L"Label right", 1}};
inline constexpr OrientationItem kFourWay[] = {{L"Label up, arrow forward", 0},
                                               {L"Label up, arrow left", 1},
                                               {L"Label up, arrow right", 2},
                                               {L"Label up, arrow backward", 3}};
inline constexpr OrientationItem kAnyWay[] = {
    {L"Label up / arrow forward", 12},   {L"Label up / arrow right", 13},     {L"Label right / arrow forward", 16},
    {L"Label right / arrow up", 17},     {L"Label left / arrow forward", 18}, {L"Label left / arrow up", 19},
    {L"Label back / arrow up", 22},      {L"Label back / arrow right", 23},   {L"Label down / arrow forward", 14},
    {L"Label down / arrow right", 15},   {L"Label front / arrow up", 20},     {L"Label front / arrow right", 21}};

// The general lists by type: two orientations for "acs360" and "kelvrun", four for "acs80" and
// "kelvrund", twelve for any other type.
inline void FillByType(VU21ComboBox& combo, const std::string& type)
{
  if (IsType(type, {"acs360", "kelvrun"}))
    Fill(combo, kTwoWay);
  else if (IsType(type, {"acs80", "kelvrund"}))
    Fill(combo, kFourWay);
  else
    Fill(combo, kAnyWay);
}

// A signed-degree edit that shows two decimals and parses typed text as the edit itself does.
class CalibrationAngleEdit : public CSignedAngleDegreesEdit {
public:
  CalibrationAngleEdit() { m_precision = 2; }
  double Parse(const wchar_t* text) { return ParseText(text); }
};

// The controls of an inclinometer calibration dialog (template 15001) and what both dialogs do
// with them alike.
struct CalibrationControls {
  enum : UINT {
    kPitch = 15801, kRoll = 15803, kPitchOffset = 15802, kRollOffset = 15804, kSerial = 15799, kName = 15800,
    kOrientation = 15307, kFilter = 15306, kCheck = 15164, kSetPitch = 15114, kSetRoll = 15118, kOk = 15074,
    kCancel = 15020, kTitle = 15139,
  };
  static constexpr UINT kLabels[] = {16191, 16144, 16209, 16069, 16214, 16252, 16216, 16255};
  static constexpr double kEmpty = 2e-308;
  // The caption of a pressed "Set" button.
  static constexpr COLORREF kPressedCaption = 255;

  CalibrationControls();
  ~CalibrationControls();
  CalibrationControls(const CalibrationControls&) = delete;
  CalibrationControls& operator=(const CalibrationControls&) = delete;

  void Exchange(CDataExchange* pDX);
  // The labels' and the check box's texts.
  static void SetLabels(CWnd& dlg);
  // The five filter levels: the hub's or the general ones; only "0 (Off)" when `onlyOff`.
  void FillFilter(bool hubLevels, bool onlyOff);
  void MakeSetButtons(CWnd* dlg);
  void DeleteSetButtons();
  void ShowSetButtons();
  void PaintSetButtons(bool pitchPressed, bool rollPressed);
  // The edits' modes while "Set" of pitch (or roll) is pressed or not.
  void SetEditModes(bool pitchAxis, bool pressed);
  // Enables or disables the controls both dialogs treat alike, shows or hides OK.
  void Enable(CWnd& dlg, VU21BitmapButton* ok, bool on);
  // The typed value of `edit`, or the empty value.
  static double Typed(CalibrationAngleEdit& edit);
  void ShowValues(bool& writing);

  CalibrationAngleEdit pitch, roll, pitchOffset, rollOffset;
  CNameEdit serial, name;
  VU21ComboBox orientation, filter;
  VU21CheckBox check;
  VU21BitmapButton* setPitch = nullptr;
  VU21BitmapButton* setRoll = nullptr;
};

} // namespace inclinometerdlg
