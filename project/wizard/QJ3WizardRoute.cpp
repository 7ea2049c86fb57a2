/*
 * Works out where Next and Back lead, and builds the texts the wizard shows or uses at its end.
 * The constructor turns the flags into one switch per page; Next and Back then walk the sheet
 * order over those switches, skip pages not added and let EntersFlags decide about the Flags page.
 * The target's counts, as gathered by ContentOf, are passed in on each call and not kept, so the
 * same page can lead elsewhere once the target has changed. The free functions below hold no
 * state.
 */
#include "project/wizard/QJ3WizardRoute.h"

#include "project/QJ3File.h"

#include <cwchar>
#include <cwctype>

namespace {

// The position of each page in the sheet's order, by page number.
int SheetPosition(int page)
{
  // Page numbers are not positions: Points is page 1 but stands at position 3, Patterns is page 3
  // but stands at position 1.
  const auto& order = CQJ3WizardRoute::SheetOrder();
  for (int i = 0; i < qj3wiz_PageCount; ++i)
    if (order[i] == page)
      return i;
  return -1;
}

} // namespace

CQJ3WizardRoute::CQJ3WizardRoute(std::uint64_t flags)
{
  // Bits above the low 32 are dropped here and cannot add a page.
  const auto flags32 = static_cast<std::uint32_t>(flags);
  m_added[qj3wiz_Surface] = (flags32 & qj3wiz_AddSurface) != 0;
  m_added[qj3wiz_Patterns] = (flags32 & qj3wiz_AddPatterns) != 0;
  m_added[qj3wiz_Lines] = (flags32 & qj3wiz_AddLines) != 0;
  m_added[qj3wiz_Points] = (flags32 & qj3wiz_AddPoints) != 0;
  m_added[qj3wiz_Control] = (flags32 & qj3wiz_AddControl) != 0;
  m_added[qj3wiz_Tarvello] = (flags32 & qj3wiz_AddTarvello) != 0;
  m_added[qj3wiz_Flags] = (flags32 & qj3wiz_AddFlags) != 0;
  // Added whatever the flags say, so Next from an earlier page always finds somewhere to go.
  m_added[qj3wiz_Summary] = true;
}

const std::array<int, qj3wiz_PageCount>& CQJ3WizardRoute::SheetOrder()
{
  static const std::array<int, qj3wiz_PageCount> order{qj3wiz_Surface, qj3wiz_Patterns, qj3wiz_Lines,
                                                       qj3wiz_Points,  qj3wiz_Control,  qj3wiz_Tarvello,
                                                       qj3wiz_Flags,   qj3wiz_Summary};
  return order;
}

// Which content counts depends on the page being left. With three surfaces and nothing else in the
// target, leaving Lines enters the Flags page, while leaving Patterns does not, because that case
// looks at patterns instead of surfaces.
bool CQJ3WizardRoute::EntersFlags(int from, const QJ3WizardContent& target) const
{
  switch (from) {
  case qj3wiz_Tarvello:
    return true;
  case qj3wiz_Patterns:
    return target.polylines + target.points + target.patterns != 0;
  default:
    return target.polylines + target.points + target.surfaces != 0;
  }
}

int CQJ3WizardRoute::Next(int from, const QJ3WizardContent& target) const
{
  const int position = SheetPosition(from);
  // Without this test an unknown page would have position -1, and the loop would start at 0 and
  // lead to the first added page.
  if (position < 0)
    return qj3wiz_None;
  const auto& order = SheetOrder();
  for (int i = position + 1; i < qj3wiz_PageCount; ++i) {
    const int page = order[i];
    if (!m_added[page])
      continue;
    // Summary stands directly behind Flags in the sheet order and is always added, so it can be
    // returned without walking on.
    if (page == qj3wiz_Flags && !EntersFlags(from, target))
      return qj3wiz_Summary;
    return page;
  }
  return qj3wiz_None;
}

int CQJ3WizardRoute::Back(int from, const QJ3WizardContent& target) const
{
  const int position = SheetPosition(from);
  const auto& order = SheetOrder();
  for (int i = position - 1; i >= 0; --i) {
    const int page = order[i];
    if (!m_added[page])
      continue;
    if (page == qj3wiz_Flags) {
      // The Flags page counts only when Next from the page before it would have entered it.
      int before = qj3wiz_None;
      for (int j = i - 1; j >= 0 && before == qj3wiz_None; --j)
        if (m_added[order[j]])
          before = order[j];
      // With Surface, Flags and Summary added and an empty target, Back from Summary finds Surface
      // as the page before, gets 0 from its counts and goes on to Surface. With no added page
      // before it, Flags is kept.
      if (before != qj3wiz_None && !EntersFlags(before, target))
        continue;
    }
    return page;
  }
  return qj3wiz_None;
}

DWORD CQJ3WizardRoute::Buttons(int page) const
{
  const int position = SheetPosition(page);
  bool preceded = false;
  // The target's content plays no part here. This still agrees with Back, which passes over an
  // added Flags page only when another added page stands before it.
  for (int i = 0; i < position; ++i)
    preceded = preceded || m_added[SheetOrder()[i]];
  if (page == qj3wiz_Summary)
    return preceded ? (PSWIZB_BACK | PSWIZB_FINISH) : PSWIZB_FINISH;
  return preceded ? (PSWIZB_BACK | PSWIZB_NEXT) : PSWIZB_NEXT;
}

QJ3WizardContent CQJ3WizardRoute::ContentOf(const CQJ3File& target)
{
  QJ3WizardContent content;
  content.polylines = target.NumberOfPLines(qjfile_AllLayers, 0);
  content.points = target.NumberOfPoints(qjfile_AllLayers, 0);
  content.surfaces = static_cast<std::uint32_t>(target.Surfaces().size());
  content.patterns = target.NumberOfPatterns();
  return content;
}

CString QJ3WizardSummary(CQJ3File& target)
{
  CString text;
  CString line;
  auto& transformation = target.Transformation();
  if (const int controlPoints = transformation.NumberOfPoints(); controlPoints > 0) {
    line.Format(L"Control point(s) : %d\r\n", controlPoints);
    text += line;
  }
  CString projection;
  CString datum;
  if (transformation.IsProjectionUsed() && transformation.GetProjectionName(projection, datum) &&
      !projection.IsEmpty()) {
    line.Format(L"Projection : %s\r\n", static_cast<const wchar_t*>(projection));
    text += line;
  }
  if (const CString geoid = transformation.GetGeoidFileName(); !geoid.IsEmpty()) {
    line.Format(L"%s: %s\r\n", L"Geoid model", static_cast<const wchar_t*>(geoid));
    text += line;
  }
  if (const auto transmitters = target.SorvikStationData().size(); transmitters > 0) {
    // The cast matches the size to the int that %d reads from the variable arguments.
    line.Format(L"PZGPS Transmitter(s) %d\r\n", static_cast<int>(transmitters));
    text += line;
  }
  const QJ3WizardContent content = CQJ3WizardRoute::ContentOf(target);
  if (content.points > 0) {
    line.Format(L"Point(s) : %u\r\n", content.points);
    text += line;
  }
  if (content.polylines > 0) {
    line.Format(L"Polyline(s) : %u\r\n", content.polylines);
    text += line;
  }
  if (content.surfaces > 0) {
    line.Format(L"Surface(s) : %u\r\n", content.surfaces);
    text += line;
  }
  return text;
}

CString QJ3WizardProjectName(const CString& text)
{
  CString name = text;
  for (const wchar_t* ending : {L".qj3", L".QJ3"}) {
    const int at = name.Find(ending);
    // A match at position 0 is left alone, so ".qj3" stays whole instead of becoming an empty
    // name.
    if (at > 0)
      name = name.Left(at);
  }
  return name;
}

CString QJ3WizardOutputPath(const CString& folder, const CString& name)
{
  CString path;
  path.Format(L"%s\\%s.qj3", static_cast<const wchar_t*>(folder), static_cast<const wchar_t*>(name));
  return path;
}

int QJ3WizardCompareRows(int, const CString* a, const CString* b)
{
  auto hasLetter = [](const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
      if (std::iswalpha(static_cast<wint_t>(text[i])))
        return true;
    return false;
  };
  // One letter in either text switches the pair to text order: "10" comes after "9" by value, but
  // before "9a" as text.
  if (hasLetter(*a) || hasLetter(*b)) {
    if (a->IsEmpty() != b->IsEmpty())
      return a->IsEmpty() ? -1 : 1;
    const int order = std::wcscmp(a->GetString(), b->GetString());
    // wcscmp promises only a sign, so its result is folded to -1, 0 or 1 like the numeric branch.
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  const long long x = std::wcstoll(a->GetString(), nullptr, 10);
  const long long y = std::wcstoll(b->GetString(), nullptr, 10);
  return x < y ? -1 : x > y ? 1 : 0;
}
