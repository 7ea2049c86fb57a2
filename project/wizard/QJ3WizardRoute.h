// The route through the QJ3 creation wizard: which page Next and Back lead to, which buttons a
// page shows, the summary of a project and the project name and output path given on Finish.
// Kept apart from the pages so the rules can be checked without windows.
#pragma once

#include "platform/mfc/Afx.h"

#include <array>
#include <cstdint>

class CQJ3File;

// The wizard's pages, in the order of its page numbers.
enum qj3wiz_Page : int {
  qj3wiz_Surface = 0,
  qj3wiz_Points,
  qj3wiz_Lines,
  qj3wiz_Patterns,
  qj3wiz_Control,
  qj3wiz_Tarvello,
  qj3wiz_Flags,
  qj3wiz_Summary,
  qj3wiz_PageCount,
  qj3wiz_None = -1
};

// The wizard's flags (the low 32 bits of its word).
inline constexpr std::uint64_t qj3wiz_AddSurface = 0x1;
inline constexpr std::uint64_t qj3wiz_AddLines = 0x2;
inline constexpr std::uint64_t qj3wiz_AddPoints = 0x4;
inline constexpr std::uint64_t qj3wiz_AddControl = 0x8;
inline constexpr std::uint64_t qj3wiz_AddTarvello = 0x10;
inline constexpr std::uint64_t qj3wiz_OfferCurrent = 0x20;
inline constexpr std::uint64_t qj3wiz_Export = 0x40;
inline constexpr std::uint64_t qj3wiz_SelectAll = 0x80;
inline constexpr std::uint64_t qj3wiz_SelectSelected = 0x100;
inline constexpr std::uint64_t qj3wiz_AddFlags = 0x200;
inline constexpr std::uint64_t qj3wiz_AddPatterns = 0x400;

// What the target already holds, as far as the route cares.
struct QJ3WizardContent {
  std::uint32_t polylines = 0;
  std::uint32_t points = 0;
  std::uint32_t surfaces = 0;
  std::uint32_t patterns = 0;
};

class CQJ3WizardRoute {
public:
  explicit CQJ3WizardRoute(std::uint64_t flags);

  bool IsAdded(int page) const { return page >= 0 && page < qj3wiz_PageCount && m_added[page]; }
  // The pages in the order the sheet holds them, sheet order Surface, Patterns, Lines, Points,
  // Control, Tarvello, Flags, Summary.
  static const std::array<int, qj3wiz_PageCount>& SheetOrder();

  // The page Next leads to from an added page (qj3wiz_None from the Summary page).
  int Next(int from, const QJ3WizardContent& target) const;
  // The page Back leads to (qj3wiz_None from the first page).
  int Back(int from, const QJ3WizardContent& target) const;
  // The wizard buttons (PSWIZB_*) a page shows when it is activated.
  DWORD Buttons(int page) const;

  static QJ3WizardContent ContentOf(const CQJ3File& target);

private:
  // Whether Next from this page enters the Flags page (when it is the next added page).
  bool EntersFlags(int from, const QJ3WizardContent& target) const;
  std::array<bool, qj3wiz_PageCount> m_added{};
};

// The order of the list pages' rows by their texts: when either text holds a letter, an empty
// text comes first and the others compare as text (case-sensitive); otherwise they compare by
// their whole-number values (an empty text counts as 0). The column is not used.
int QJ3WizardCompareRows(int column, const CString* a, const CString* b);

// One line per item the project holds, each ending in CR LF; empty for an empty project.
CString QJ3WizardSummary(CQJ3File& target);
// The name given on Finish without its ".qj3" or ".QJ3" ending (kept when the ending is all of it).
CString QJ3WizardProjectName(const CString& text);
// The output path: the folder and the name with ".qj3".
CString QJ3WizardOutputPath(const CString& folder, const CString& name);
