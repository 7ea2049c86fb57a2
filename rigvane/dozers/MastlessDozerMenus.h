// What the mastless dozer's cab hands to its neighbours and its tests: the offsets of its
// control-menu command ids from their base, its two "Display text" entries and their flag bits,
// the tractor grade-control settings (activity, material type, load level, gradual start) with
// their menu texts, report messages, button pictures and shortcut names, and the small rules the
// menus and the blade-wear pages follow.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cmath>

namespace mastless_menus {

// Command ids of the dozer's own control-menu entries, as offsets from the control-menu base.
enum MenuOffset : int {
  kCalibration = 0,        // "Ebrisk+ Calibration..."
  kMaterialTypeMenu = 1,   // sub-menu; its three entries follow at 2, 3, 4
  kLoadLevelMenu = 5,      // sub-menu; entries 6, 7, 8
  kActivityMenu = 9,       // sub-menu; entries 10, 11, 12
  kGradualStartMenu = 13,  // sub-menu; entries 14 (on), 15 (off)
  kGravenorMenu = 16,      // the node of the four settings
  kBladeWear = 17,         // "Blade wear..."
};

// The "Display text" entries, as offsets from the context-menu base, and their flag bits.
inline constexpr int kSlopeErrorOffset = 0;
inline constexpr int kBladeHeadingOffset = 1;
inline constexpr DWORD kSlopeErrorBit = 0x1000000;
inline constexpr DWORD kBladeHeadingBit = 0x2000000;

// Texts and icons.
inline constexpr UINT kCalibrationText = 14372;
inline constexpr UINT kCalibrationIcon = 13198;
inline constexpr UINT kGravenorText = 14357;
inline constexpr UINT kGravenorIcon = 15513;
inline constexpr UINT kBladeWearText = 14899;
inline constexpr UINT kBladeWearIcon = 13027;
inline constexpr UINT kSlopeErrorText = 13975;
inline constexpr UINT kBladeHeadingText = 14344;
inline constexpr UINT kDisplayText = 13661;
inline constexpr UINT kWearQuestionText = 14418;
inline constexpr UINT kWearButtonText = 13154;
inline constexpr UINT kRightWearTitle = 14504;
inline constexpr UINT kLeftWearTitle = 14503;
// The slope error's number is put into this format after "ER ".
inline constexpr UINT kNumberFormat = 13430;

// The four settings, in the order of their shortcut buttons.
enum class Setting : int { Activity = 0, MaterialType = 1, LoadLevel = 2, GradualStart = 3 };
inline constexpr int kSettingCount = 4;

// One value of a setting: its menu text, the message its choice reports and its button picture
// (the greyed picture is the name followed by "_G").
struct SettingValue {
  UINT text;
  UINT message;
  const wchar_t* bitmap;
};

// A setting: its sub-menu (offset and text), the offset of its first value, how many values it
// has, the values, and its shortcut's description and name.
struct SettingRow {
  Setting setting;
  int menuOffset;
  UINT menuText;
  int firstValueOffset;
  int valueCount;
  std::array<SettingValue, 3> values;
  UINT shortcutText;
  const wchar_t* shortcutName;
};

// Gradual start has two values: 0 is on ("Enabled"), 1 is off ("Disabled").
inline constexpr std::array<SettingRow, kSettingCount> kSettings = {{
    {Setting::Activity,
     kActivityMenu,
     13554,
     10,
     3,
     {{{13555, 13555, L"JDIDACTIVITYGRADING"},
       {13556, 13556, L"JDIDACTIVITYCUTTING"},
       {13557, 13557, L"JDIDACTIVITYSPREADING"}}},
     13953,
     L"Gravenor Activity"},
    {Setting::MaterialType,
     kMaterialTypeMenu,
     13442,
     2,
     3,
     {{{13453, 13453, L"JDIDSURFACEHARD"}, {13463, 13463, L"JDIDSURFACEPACKED"}, {13549, 13549, L"JDIDSURFACELOOSE"}}},
     13393,
     L"Gravenor Surface"},
    {Setting::LoadLevel,
     kLoadLevelMenu,
     13550,
     6,
     3,
     {{{13551, 13551, L"JDIDLOADSMALL"}, {13552, 13552, L"JDIDLOADMODERATE"}, {13553, 13553, L"JDIDLOADHEAVY"}}},
     13952,
     L"Gravenor Load Level"},
    {Setting::GradualStart,
     kGradualStartMenu,
     13558,
     14,
     2,
     {{{13395, 13610, L"JDIDGRADUALSTARTON"}, {14347, 13740, L"JDIDGRADUALSTARTOFF"}, {0, 0, nullptr}}},
     14378,
     L"Gravenor Gradual Start"},
}};

inline const SettingRow& Row(Setting setting) { return kSettings[static_cast<int>(setting)]; }

// The setting and value index a control-menu offset chooses; false for an offset that is no value.
inline bool ValueOfOffset(int offset, Setting& setting, int& value)
{
  for (const SettingRow& row : kSettings)
    if (offset >= row.firstValueOffset && offset < row.firstValueOffset + row.valueCount) {
      setting = row.setting;
      value = offset - row.firstValueOffset;
      return true;
    }
  return false;
}

// The picture a button shows for a value: its own with the grade control answering (status not
// 0), the greyed one without.
inline CString ButtonBitmap(const wchar_t* name, BYTE status)
{
  CString bitmap(name);
  if (status == 0)
    bitmap += L"_G";
  return bitmap;
}

// An end's blade wear counts as applied once its entered actual wear differs from the measured
// slant by more than half a millimetre.
inline constexpr double kWearAppliedThreshold = 0.0005;
inline bool WearDiffers(double slant, double actual) { return std::fabs(slant - actual) > kWearAppliedThreshold; }

} // namespace mastless_menus
