// The excavator's cab rules that need no machine: the attachment sub-menu's entries and ids, the
// elevation-reference button's cycle, and what the simulator's keys and joysticks do to the arm.
// CExcavator applies them to its members; the tests pin them as tables.
#pragma once

#include "dovrel/sensor/MenuTree.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <vector>

struct JOYINFO;

// ---- Attachment sub-menu ----

// The attachment entries' offset from the control menu's base id B: entry i is B + 11 + i.
inline constexpr UINT kExcavatorBucketMenuOffset = 11;

// Appends to `parent` one ticked-or-not entry per attachment name (id base + 11 + i, ticked when
// it equals `current`), a separator after them when there is at least one, and "Add/Edit..." at
// base + 11 + N. `menuNames` is cleared and holds each listed name under key 11 + i;
// `addEditId` gets the "Add/Edit..." id. Answers N + base + 1.
int ExcavatorAttachmentSubmenu(MenuTree& parent, UINT base, const std::vector<CString>& names, const CString& current,
                               std::map<int, CString>& menuNames, UINT& addEditId);
// The attachment entries alone (no separator, no "Add/Edit..."), as the select-bucket shortcut
// button lists them.
void ExcavatorAttachmentEntries(std::vector<MenuTree>& out, UINT base, const std::vector<CString>& names,
                                const CString& current, std::map<int, CString>& menuNames);

// ---- Elevation reference button ----

enum class ExcavatorReference { BestFit, Left, Middle, Right };

struct ExcavatorReferenceStep {
  ExcavatorReference next;
  UINT messageId; // 13517 left, 13518 middle, 13519 right, 14485 auto
};
// best-fit -> left -> middle -> right -> best-fit.
ExcavatorReferenceStep ExcavatorNextReference(ExcavatorReference current);

// ---- Simulator keys and joysticks ----

// Changes the simulator applies to the arm and body, radians.
struct ExcavatorArmStep {
  double pitchOffset = 0.0;
  double bodyRoll = 0.0;
  double boom = 0.0;
  double secondaryBoom = 0.0;
  double stick = 0.0;
  double attachment = 0.0;
  double attachmentRoll = 0.0;
};

// The arm step of a simulator key ("I", "U", "Q", "W", F2 to F9); false for any other key. With
// Shift held on a machine with a secondary boom, F2 and F3 leave the boom.
bool ExcavatorSimulatorKeyStep(unsigned char key, bool shift, bool hasSecondaryBoom, ExcavatorArmStep& step);

// A joystick axis reading 0..65535 as -1..+1, and the rate of a value: 0 inside the dead zone of
// 0.2, else rescaled so the zone's edge is 0 and full travel 1.
inline constexpr double kExcavatorJoystickDeadZone = 0.2;
double ExcavatorJoystickAxis(UINT value);
double ExcavatorJoystickRate(double value);

// What the first joystick does: the simulated velocity 1 - Z / 65535, a heading adjustment when
// |x| is beyond the dead zone, and the stick and attachment angles down by the y rate x 4 degrees.
struct ExcavatorJoystickStep {
  ExcavatorArmStep arm;
  double velocity = 0.0;
  bool adjustHeading = false;
  double headingAdjustment = 0.0;
};
ExcavatorJoystickStep ExcavatorJoy1Step(const JOYINFO& joy);
// The second joystick: boom, stick and attachment up by the y rate x 2 degrees, the attachment
// by the x rate x 7 degrees, button 4 rolls the attachment 3 degrees down, else button 5 up.
ExcavatorArmStep ExcavatorJoy2Step(const JOYINFO& joy);
