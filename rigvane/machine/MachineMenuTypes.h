// The values the machine's menus and shortcut buttons exchange with the host program: which text
// area a context menu was opened for, and what the host does after a machine shortcut press.
#pragma once

// A text area of the guidance screen. 0-2 are the left, middle and right areas of the section
// view, 3-5 those of the profile view, 6-8 those of the plan view, 9 the text view; each of these
// has a flag word saying which values it shows. 12 is one more area, without a flag word, that
// receives the navigation texts.
enum ContextSource : int {
  ContextSectionViewLeft = 0,
  ContextSectionViewMid = 1,
  ContextSectionViewRight = 2,
  ContextProfileViewLeft = 3,
  ContextProfileViewMid = 4,
  ContextProfileViewRight = 5,
  ContextPlanViewLeft = 6,
  ContextPlanViewMid = 7,
  ContextPlanViewRight = 8,
  ContextTextViewLeft = 9,
  ContextNavigationText = 12,
};

// The number of text areas with a flag word (sources 0-9).
inline constexpr int kContextFlagWords = 10;

// What the host does after OnMachineShortcutButton.
enum MachineShortcutAction : int {
  MachineShortcutNothing = 0,
  MachineShortcutOpenDialog = 1, // open the machine's shortcut dialog (GetShortcutDialog)
  MachineShortcutOpenMenu = 2,   // offer the button's menu (GetShortcutMenuIDs)
};
