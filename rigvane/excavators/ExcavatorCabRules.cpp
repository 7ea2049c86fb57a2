// The excavator's attachment sub-menu, its elevation-reference cycle and the simulator's key and
// joystick steps of the arm.
#include "rigvane/excavators/ExcavatorCabRules.h"

#include "platform/audio/MmSystem.h"
#include "platform/gui/WinUser.h"

#include <cmath>

namespace {

constexpr double kTwoDegrees = 0.03490658503988659;
constexpr double kThreeDegrees = 0.05235987755982989;
constexpr double kFourDegrees = 2.0 * kTwoDegrees;
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kSevenDegrees = kTwoDegrees + kFiveDegrees;

// Joystick buttons 4 and 5.
constexpr UINT kJoyButton4 = 0x08;
constexpr UINT kJoyButton5 = 0x10;

// The four arm angles F2 and F3 move, by `angle`.
void WholeArm(ExcavatorArmStep& step, double angle, bool moveBoom)
{
  step.boom = moveBoom ? angle : 0.0;
  step.secondaryBoom = angle;
  step.stick = angle;
  step.attachment = angle;
}

} // namespace

void ExcavatorAttachmentEntries(std::vector<MenuTree>& out, UINT base, const std::vector<CString>& names,
                                const CString& current, std::map<int, CString>& menuNames)
{
  menuNames.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int key = static_cast<int>(kExcavatorBucketMenuOffset + i);
    MenuTree entry;
    entry.commandId = base + static_cast<UINT>(key);
    entry.text = names[i];
    entry.ticked = names[i] == current;
    out.push_back(entry);
    menuNames[key] = names[i];
  }
}

int ExcavatorAttachmentSubmenu(MenuTree& parent, UINT base, const std::vector<CString>& names, const CString& current,
                               std::map<int, CString>& menuNames, UINT& addEditId)
{
  ExcavatorAttachmentEntries(parent.children, base, names, current, menuNames);
  if (!names.empty())
    parent.children.push_back(MenuTree{});
  const UINT count = static_cast<UINT>(names.size());
  addEditId = base + kExcavatorBucketMenuOffset + count;
  MenuTree addEdit;
  addEdit.commandId = addEditId;
  addEdit.text = L"Add/Edit...";
  parent.children.push_back(addEdit);
  return static_cast<int>(count + base + 1);
}

ExcavatorReferenceStep ExcavatorNextReference(ExcavatorReference current)
{
  switch (current) {
  case ExcavatorReference::BestFit:
    return {ExcavatorReference::Left, 13517};
  case ExcavatorReference::Left:
    return {ExcavatorReference::Middle, 13518};
  case ExcavatorReference::Middle:
    return {ExcavatorReference::Right, 13519};
  case ExcavatorReference::Right:
    break;
  }
  return {ExcavatorReference::BestFit, 14485};
}

bool ExcavatorSimulatorKeyStep(unsigned char key, bool shift, bool hasSecondaryBoom, ExcavatorArmStep& step)
{
  step = ExcavatorArmStep{};
  const bool moveBoom = !(shift && hasSecondaryBoom);
  switch (key) {
  case 'I':
    step.pitchOffset = -kTwoDegrees;
    return true;
  case 'U':
    step.pitchOffset = kTwoDegrees;
    return true;
  case 'Q':
    step.bodyRoll = kTwoDegrees;
    return true;
  case 'W':
    step.bodyRoll = -kTwoDegrees;
    return true;
  case VK_F2:
    WholeArm(step, kFiveDegrees, moveBoom);
    return true;
  case VK_F3:
    WholeArm(step, -kFiveDegrees, moveBoom);
    return true;
  case VK_F4:
  case VK_F5:
    step.stick = step.attachment = key == VK_F4 ? kFiveDegrees : -kFiveDegrees;
    return true;
  case VK_F6:
  case VK_F7:
    step.attachment = key == VK_F6 ? kTwoDegrees : -kTwoDegrees;
    return true;
  case VK_F8:
  case VK_F9:
    step.attachmentRoll = key == VK_F8 ? kTwoDegrees : -kTwoDegrees;
    return true;
  default:
    return false;
  }
}

double ExcavatorJoystickAxis(UINT value) { return static_cast<double>(value) / 32767.0 - 1.0; }

double ExcavatorJoystickRate(double v)
{
  if (!std::isfinite(v) || std::fabs(v) < kExcavatorJoystickDeadZone)
    return 0.0;
  const double span = 1.0 - kExcavatorJoystickDeadZone;
  return v > 0.0 ? (v - kExcavatorJoystickDeadZone) / span : (v + kExcavatorJoystickDeadZone) / span;
}

ExcavatorJoystickStep ExcavatorJoy1Step(const JOYINFO& joy)
{
  ExcavatorJoystickStep step;
  step.velocity = 1.0 - static_cast<double>(joy.wZpos) / 65535.0;
  const double x = ExcavatorJoystickAxis(joy.wXpos);
  const double y = ExcavatorJoystickAxis(joy.wYpos);
  if (std::fabs(x) > kExcavatorJoystickDeadZone) {
    step.adjustHeading = true;
    step.headingAdjustment = ExcavatorJoystickRate(x);
  }
  const double rate = ExcavatorJoystickRate(y);
  step.arm.stick = step.arm.attachment = -rate * kFourDegrees;
  return step;
}

ExcavatorArmStep ExcavatorJoy2Step(const JOYINFO& joy)
{
  ExcavatorArmStep step;
  const double y = ExcavatorJoystickRate(ExcavatorJoystickAxis(joy.wYpos));
  const double x = ExcavatorJoystickRate(ExcavatorJoystickAxis(joy.wXpos));
  step.boom = step.stick = y * kTwoDegrees;
  step.attachment = y * kTwoDegrees + x * kSevenDegrees;
  if (joy.wButtons & kJoyButton4)
    step.attachmentRoll = -kThreeDegrees;
  else if (joy.wButtons & kJoyButton5)
    step.attachmentRoll = kThreeDegrees;
  return step;
}
