// The road's templates and template applications: adding, replacing, deleting and looking them up
// while keeping the name map and the two per-side lists consistent, and the bulk operations
// (copies, reduction, zero templates, subgrade templates).
#include "tessam/road/GeoRoad.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoPoint.h"
#include "tessam/road/GeoTemplateApplication.h"

#include <algorithm>
#include <cmath>

// --- Applications ---

bool CGeoTemplateApplication::operator==(const CGeoTemplateApplication& other) const
{
  // The tolerance is that of the left operand. With 0.0001, stations 100.00000 and 100.00005 are
  // the same application if name and side agree exactly.
  return templateName == other.templateName && side == other.side &&
         std::fabs(station - other.station) < calcTolerance;
}

// Looks the name up once and keeps the answer. -1 stands both for not yet looked up and for not
// found, so a failed lookup is tried again. A kept index is not checked against the road, so
// whatever renumbers the templates has to call ResetApplicationIndices.
int CGeoTemplateApplication::TemplateIndex(CGeoRoad* road)
{
  if (cachedTemplateIndex == -1 && road)
    cachedTemplateIndex = road->GetTemplateIndex(templateName);
  return cachedTemplateIndex;
}

int CGeoTemplateApplication::TemplateIndex(std::vector<CGeoTemplate>& templates, bool force)
{
  if (cachedTemplateIndex != -1 && !force)
    return cachedTemplateIndex;
  for (std::size_t i = 0; i < templates.size(); ++i) {
    // Compares without regard to case, and the first match wins.
    if (templates[i].Name().CompareNoCase(templateName) == 0) {
      cachedTemplateIndex = static_cast<int>(i);
      break;
    }
  }
  return cachedTemplateIndex;
}

// --- Name map and side lists ---

void CGeoRoad::RebuildTemplateIndex()
{
  templateIndex.clear();
  // emplace does not replace an existing entry, so of several templates with one name the lowest
  // index answers: for A, B, A the name A maps to 0.
  for (std::size_t i = 0; i < templates.size(); ++i)
    templateIndex.emplace(templates[i].Name(), static_cast<int>(i));
}

void CGeoRoad::ResetApplicationIndices()
{
  // The side lists hold copies of the applications, each with its own cached index, so all three
  // lists need the reset.
  for (auto* list : {&templateApps, &leftApps, &rightApps})
    for (CGeoTemplateApplication& a : *list)
      a.ResetTemplateIndex();
}

// templateApps is the master list, in the order of insertion; the side lists are derived from it,
// and an application on both sides goes into each. Call this after any change to templateApps. An
// order arranged by hand in a side list, as AddZeroTemplates does, lasts until the next call.
void CGeoRoad::RebuildSideLists()
{
  leftApps.clear();
  rightApps.clear();
  for (const CGeoTemplateApplication& a : templateApps) {
    if (a.side == geodef_LeftSide || a.side == geodef_BothSides)
      leftApps.push_back(a);
    if (a.side == geodef_RightSide || a.side == geodef_BothSides)
      rightApps.push_back(a);
  }
  for (auto* list : {&leftApps, &rightApps}) {
    std::stable_sort(list->begin(), list->end());
    std::vector<CGeoTemplateApplication> kept;
    kept.reserve(list->size());
    // Drops an application equal to the one kept just before it. Two that differ in side both
    // stay, even with the same name and station, and templateApps keeps its repeats.
    for (const CGeoTemplateApplication& a : *list)
      if (kept.empty() || !(kept.back() == a))
        kept.push_back(a);
    list->swap(kept);
  }
}

// --- Templates ---

int CGeoRoad::AddTemplate(const CGeoTemplate* t)
{
  if (!t)
    return 0;
  AutoLock lock(*this);
  templates.push_back(*t);
  // A name already in the map stays with its earlier template; the new one is then reachable by
  // index alone. Appending moves no template, so cached indices stay valid.
  templateIndex.emplace(t->Name(), static_cast<int>(templates.size()) - 1);
  modified = 1;
  return 1;
}

int CGeoRoad::GetNthTemplate(int i, CGeoTemplate* t)
{
  AutoLock lock(*this);
  if (!t || i < 0 || i >= NumberTemplates())
    return 0;
  *t = templates[static_cast<std::size_t>(i)];
  return 1;
}

// Replaces a template in place. The index does not move, so the map and the cached indices need
// work only when the name changes.
int CGeoRoad::SetNthTemplate(int i, const CGeoTemplate* t)
{
  AutoLock lock(*this);
  if (!t || i < 0 || i >= NumberTemplates())
    return 0;
  // Copied before the template holding it is overwritten.
  const CString oldName = templates[static_cast<std::size_t>(i)].Name();
  templates[static_cast<std::size_t>(i)] = *t;
  if (oldName != t->Name()) {
    // The old name leaves the map only where it named this template; another template of that
    // name then answers for it.
    auto it = templateIndex.find(oldName);
    if (it != templateIndex.end() && it->second == i) {
      templateIndex.erase(it);
      // With names A, A, B, renaming template 0 to C leaves A pointing to 1 and C to 0.
      for (std::size_t j = 0; j < templates.size(); ++j) {
        if (static_cast<int>(j) != i && templates[j].Name() == oldName) {
          templateIndex.emplace(oldName, static_cast<int>(j));
          break;
        }
      }
    }
    // If another template already answers for the new name, it goes on doing so.
    templateIndex.emplace(t->Name(), i);
    // The applications name their templates: those that found this one under its old name look
    // again, as the road read back from its file does.
    ResetApplicationIndices();
  }
  modified = 1;
  return 1;
}

int CGeoRoad::DeleteNthTemplate(int i)
{
  AutoLock lock(*this);
  if (i < 0 || i >= NumberTemplates())
    return 0;
  templates.erase(templates.begin() + i);
  // The templates after i have moved down by one, so both the map and the cached indices are out
  // of date. Applications that name the deleted template remain; they find another of that name or
  // resolve to -1.
  RebuildTemplateIndex();
  ResetApplicationIndices();
  modified = 1;
  return 1;
}

void CGeoRoad::DeleteAllTemplates()
{
  AutoLock lock(*this);
  templates.clear();
  templateIndex.clear();
  // The applications themselves stay and look their templates up again by name.
  ResetApplicationIndices();
  modified = 1;
}

int CGeoRoad::GetTemplateIndex(const CString& name)
{
  AutoLock lock(*this);
  auto it = templateIndex.find(name);
  return it == templateIndex.end() ? -1 : it->second;
}

// --- Applications of the road ---

int CGeoRoad::AddTemplateApplication(const CGeoTemplateApplication& a)
{
  return AddTemplateApplications(std::vector<CGeoTemplateApplication>{a});
}

int CGeoRoad::AddTemplateApplication(const CString& name, double station, int side)
{
  // Starts with no cached index and a station tolerance of 0.0001.
  return AddTemplateApplication(CGeoTemplateApplication(station, side, name, -1, 0.0001));
}

// One rebuild of the side lists serves the whole batch, so adding many applications here costs
// less than adding them singly. Whether the named templates exist is not checked; that comes out
// when an index is asked for.
int CGeoRoad::AddTemplateApplications(const std::vector<CGeoTemplateApplication>& list)
{
  AutoLock lock(*this);
  templateApps.insert(templateApps.end(), list.begin(), list.end());
  RebuildSideLists();
  modified = 1;
  return 1;
}

// i counts in templateApps, in insertion order, not by station. The new application may change
// side or station, hence the rebuild.
int CGeoRoad::SetNthTemplateApplication(int i, const CGeoTemplateApplication& a)
{
  AutoLock lock(*this);
  if (i < 0 || i >= NumberTemplateApplications())
    return 0;
  templateApps[static_cast<std::size_t>(i)] = a;
  RebuildSideLists();
  modified = 1;
  return 1;
}

int CGeoRoad::SetNthTemplateApplication(int i, const CString& name, double station, int side)
{
  return SetNthTemplateApplication(i, CGeoTemplateApplication(station, side, name, -1, 0.0001));
}

int CGeoRoad::DeleteNthTemplateApplication(int i)
{
  AutoLock lock(*this);
  if (i < 0 || i >= NumberTemplateApplications())
    return 0;
  templateApps.erase(templateApps.begin() + i);
  RebuildSideLists();
  modified = 1;
  return 1;
}

void CGeoRoad::DeleteAllTemplateApplications()
{
  AutoLock lock(*this);
  templateApps.clear();
  leftApps.clear();
  rightApps.clear();
  modified = 1;
}

int CGeoRoad::GetNthTemplateApplication(int i, CGeoTemplateApplication& a)
{
  AutoLock lock(*this);
  if (i < 0 || i >= NumberTemplateApplications())
    return 0;
  a = templateApps[static_cast<std::size_t>(i)];
  return 1;
}

int CGeoRoad::GetNthTemplateApplication(int i, CString& name, double& station, int& side, int* index)
{
  AutoLock lock(*this);
  if (i < 0 || i >= NumberTemplateApplications())
    return 0;
  // A reference to the stored application, so that an index looked up here stays cached in it.
  CGeoTemplateApplication& a = templateApps[static_cast<std::size_t>(i)];
  name = a.templateName;
  station = a.station;
  side = a.side;
  if (index)
    *index = a.TemplateIndex(this);
  return 1;
}

// An application on both sides answers for either side. The index returned is into templateApps,
// not into a side list.
int CGeoRoad::GetFirstTemplateApplicationIndex(const CString& name, int side)
{
  AutoLock lock(*this);
  for (std::size_t i = 0; i < templateApps.size(); ++i) {
    const CGeoTemplateApplication& a = templateApps[i];
    if (a.templateName == name && (a.side == side || a.side == geodef_BothSides))
      return static_cast<int>(i);
  }
  return -1;
}

// An application on both sides counts against a single side. A name that is not applied anywhere
// gives 1.
int CGeoRoad::TemplateAppliedToThisSideOnly(const CString& name, int side)
{
  AutoLock lock(*this);
  for (const CGeoTemplateApplication& a : templateApps)
    if (a.templateName == name && a.side != side)
      return 0;
  return 1;
}

int CGeoRoad::NumberCurbFeatures()
{
  AutoLock lock(*this);
  if (templateApps.empty())
    return 0;
  // Goes by the first application in insertion order, not the one with the lowest station.
  const int k = templateApps.front().TemplateIndex(this);
  if (k < 0 || k >= NumberTemplates())
    return 0;
  const CGeoTemplate& t = templates[static_cast<std::size_t>(k)];
  return static_cast<int>(std::count_if(t.begin(), t.end(),
                                        [](const CGeoTemplateElement& e) { return e.Type() == geotemp_Curb; }));
}

// --- Bulk operations ---

void CGeoRoad::CopyTemplates(CGeoRoad* source, int side)
{
  PairLock locks(this, source); // both at once, as a copy each way between two roads takes them
  if (source == this)
    return; // its templates are already its own, as CopyHorizontal keeps its elements
  // Besides emptying the templates this resets the cached indices of this road's applications,
  // which would otherwise point into the old numbering.
  DeleteAllTemplates();
  if (!source) {
    modified = 1;
    return;
  }
  if (!source->templates.empty()) {
    if (side == geodef_BothSides) {
      // The order is taken over unchanged, so the source's map fits as it is.
      templates = source->templates;
      templateIndex = source->templateIndex;
    } else {
      auto& list = side == geodef_LeftSide ? source->leftApps : source->rightApps;
      // For one side, copies the templates that side uses, each name once, in the order its
      // applications come. The numbering can therefore differ from the source's, and AddTemplate
      // builds the map as it goes. The lookups also fill cached indices in the source.
      for (CGeoTemplateApplication& a : list) {
        const int k = a.TemplateIndex(source);
        if (k != -1 && k < source->NumberTemplates() && templateIndex.find(a.templateName) == templateIndex.end())
          AddTemplate(&source->templates[static_cast<std::size_t>(k)]);
      }
    }
  }
  modified = 1;
}

void CGeoRoad::CopyTemplateApplications(CGeoRoad* source, int side)
{
  PairLock locks(this, source); // as in CopyTemplates
  if (source == this)
    return;
  DeleteAllTemplateApplications();
  if (!source)
    return;
  if (!source->templateApps.empty()) {
    if (side == geodef_BothSides) {
      // The copies keep the source's cached indices, which fit templates copied whole and in the
      // same order.
      templateApps = source->templateApps;
      leftApps = source->leftApps;
      rightApps = source->rightApps;
    } else {
      auto& target = side == geodef_LeftSide ? leftApps : rightApps;
      target = side == geodef_LeftSide ? source->leftApps : source->rightApps;
      for (CGeoTemplateApplication& a : target) {
        // Templates copied for one side may be numbered differently, so the index is dropped
        // before the application goes into the master list as well.
        a.ResetTemplateIndex();
        templateApps.push_back(a);
      }
    }
  }
  modified = 1;
}

// Drops each inner application whose template is what interpolation between its neighbours gives
// anyway, or whose template cannot be found, then keeps only the templates that the remaining
// applications name. A template that was not applied is removed too.
void CGeoRoad::ReduceTemplates()
{
  AutoLock lock(*this);
  std::vector<CGeoTemplateApplication> kept;
  std::vector<CGeoTemplate> keptTemplates;
  std::map<CString, int> keptIndex;
  auto templateOf = [this](CGeoTemplateApplication& a) -> const CGeoTemplate* {
    const int k = a.TemplateIndex(this);
    return k >= 0 && k < NumberTemplates() ? &templates[static_cast<std::size_t>(k)] : nullptr;
  };
  for (auto* list : {&leftApps, &rightApps}) {
    std::vector<CGeoTemplateApplication>& l = *list;
    std::vector<const CGeoTemplateApplication*> survivors;
    if (l.size() == 1) {
      survivors.push_back(&l.front());
    } else if (l.size() > 1) {
      // The first and last applications of a side hold its extent and are kept without a test; the
      // loop stops short of the last.
      survivors.push_back(&l.front());
      std::size_t prev = 0;
      for (std::size_t cur = 1; cur + 1 < l.size(); ++cur) {
        const std::size_t next = cur + 1;
        bool drop = false;
        const CGeoTemplate* current = templateOf(l[cur]);
        if (!current) {
          drop = true;
        } else {
          const CGeoTemplate* before = templateOf(l[prev]);
          const CGeoTemplate* after = templateOf(l[next]);
          if (before && after) {
            // With stations 100, 120 and 200 the middle one is compared with the interpolation at
            // f = 20/100 = 0.2.
            const double f = (l[cur].station - l[prev].station) / (l[next].station - l[prev].station);
            CGeoTemplate interpolated;
            before->Interpolate(after, f, &interpolated);
            drop = interpolated == *current &&
                   std::fabs(interpolated.VOffsetShoulder() - current->VOffsetShoulder()) <= 0.0001 &&
                   std::fabs(interpolated.HOffsetShoulder() - current->HOffsetShoulder()) <= 0.0001;
          }
        }
        if (!drop)
          survivors.push_back(&l[cur]);
        // Moves on past a dropped application too: each one is judged against its neighbours in
        // the full list, not against the last survivor.
        prev = cur;
      }
      survivors.push_back(&l.back());
    }
    // Surviving in either list is enough for an application on both sides to be kept with both.
    for (const CGeoTemplateApplication* a : survivors) {
      // An application on both sides sits in both lists: it is kept once.
      if (a->side == geodef_BothSides && std::find(kept.begin(), kept.end(), *a) != kept.end())
        continue;
      // Built anew without a cached index, since the kept templates get a new numbering.
      kept.emplace_back(a->station, a->side, a->templateName, -1, 0.0001);
      const int k = GetTemplateIndex(a->templateName);
      if (k >= 0 && k < NumberTemplates()) {
        const CGeoTemplate& t = templates[static_cast<std::size_t>(k)];
        if (keptIndex.find(t.Name()) == keptIndex.end()) {
          keptTemplates.push_back(t);
          keptIndex.emplace(t.Name(), static_cast<int>(keptTemplates.size()) - 1);
        }
      }
    }
  }
  // Must wait until kept is filled: the survivors are pointers into the side lists, which this
  // empties. No index is looked up between here and the exchange of templates and map below, so
  // none from the old numbering is cached.
  DeleteAllTemplateApplications();
  AddTemplateApplications(kept);
  templates = std::move(keptTemplates);
  templateIndex = std::move(keptIndex);
  modified = 1;
}

// Fills up the side that starts later or ends earlier with a template of no width and no height,
// so that both sides cover the same stations.
bool CGeoRoad::AddZeroTemplates()
{
  AutoLock lock(*this);
  if (templateApps.empty())
    return false;
  int nLeft = 0, nRight = 0;
  for (const CGeoTemplateApplication& a : templateApps) {
    if (a.side == geodef_LeftSide || a.side == geodef_BothSides)
      ++nLeft;
    if (a.side == geodef_RightSide || a.side == geodef_BothSides)
      ++nRight;
  }
  if (nLeft == 0 && nRight == 0)
    return false;
  const CString zeroName(kZeroTemplateName);
  CGeoTemplate zero;
  zero.SetName(zeroName);
  const double nothing[2] = {0.0, 0.0};
  zero.AddElement(geotemp_HVDist, nothing);
  zero.SetElementFeatureName(0, zeroName);
  AddTemplate(&zero);

  // Finds the outermost stations and the side that reaches them. The comparisons are strict, so of
  // several applications at the same station the first inserted gives the side.
  double smin = templateApps.front().station, smax = smin;
  int sideMin = templateApps.front().side, sideMax = sideMin;
  for (const CGeoTemplateApplication& a : templateApps) {
    if (a.station < smin) {
      smin = a.station;
      sideMin = a.side;
    }
    if (a.station > smax) {
      smax = a.station;
      sideMax = a.side;
    }
  }
  // A side with no application gets the zero template at both ends of the road, which covers it in
  // full.
  if (nRight == 0 || nLeft == 0) {
    const int missing = nRight == 0 ? geodef_RightSide : geodef_LeftSide;
    AddTemplateApplication(zeroName, smin, missing);
    AddTemplateApplication(zeroName, smax, missing);
    return true;
  }
  const auto onSide = [this](int side, bool largest) {
    double best = GEO_UNSET;
    for (const CGeoTemplateApplication& a : templateApps) {
      if (a.side != side && a.side != geodef_BothSides)
        continue;
      if (best == GEO_UNSET || (largest ? a.station > best : a.station < best))
        best = a.station;
    }
    return best;
  };
  if (sideMax != geodef_BothSides) {
    const int other = sideMax == geodef_LeftSide ? geodef_RightSide : geodef_LeftSide;
    // With the left ending at 500 and the right at 300, the right gets zero templates at 300 and
    // 500: it drops to nothing at its own end and stays so. Appended later, the one at 300 follows
    // the design template there.
    AddTemplateApplication(zeroName, onSide(other, true), other);
    AddTemplateApplication(zeroName, smax, other);
  }
  if (sideMin != geodef_BothSides) {
    const int other = sideMin == geodef_LeftSide ? geodef_RightSide : geodef_LeftSide;
    // Read before the zero template at smin is added, which would itself become the smallest
    // station on that side.
    const double s = onSide(other, false);
    AddTemplateApplication(zeroName, smin, other);
    AddTemplateApplication(zeroName, s, other);
    // In the side list the zero template goes in front of the design template at s.
    std::vector<CGeoTemplateApplication>& list = other == geodef_LeftSide ? leftApps : rightApps;
    const int before = other == geodef_RightSide ? nRight : nLeft;
    // Exact equality holds here because s was copied from one of these applications.
    auto first = std::find_if(list.begin(), list.end(), [s](const CGeoTemplateApplication& a) { return a.station == s; });
    if (first != list.end() && first->templateName != zeroName) {
      auto zeroAt = std::find_if(list.begin(), list.end(), [s, &zeroName](const CGeoTemplateApplication& a) {
        return a.station == s && a.templateName == zeroName;
      });
      if (zeroAt != list.end()) {
        const std::size_t zeroPos = static_cast<std::size_t>(zeroAt - list.begin());
        // Taken by value, since the insertion can move the list's storage and invalidate zeroAt.
        const CGeoTemplateApplication copy = *zeroAt;
        auto inserted = list.insert(first, copy);
        const std::size_t insertedPos = static_cast<std::size_t>(inserted - list.begin());
        // The original goes once its copy stands in front, and its place is one further on if the
        // insertion came before it: inserted at 1, an original at 2 is erased at 3. A side that
        // had a single application keeps both, as its design template at s then needs a zero
        // template before it to begin and one after it to end.
        if (before > 1)
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(zeroPos >= insertedPos ? zeroPos + 1 : zeroPos));
      }
    }
  }
  return true;
}

// Builds the subgrade as a chain of grade elements at one angle, broken wherever the subgrade line
// meets template k. Elements are appended to out, which is not cleared here, so it should arrive
// empty.
int CGeoRoad::CalcNewSubgradeTemplate(CGeoTemplate* out, int k, double vOffset, double angle, int toEnd,
                                      double extraWidth, int side)
{
  AutoLock lock(*this);
  if (!out || k < 0 || k >= NumberTemplates())
    return 0;
  const CGeoTemplate m = templates[static_cast<std::size_t>(k)];
  const CString ipName = side == geodef_LeftSide ? CString(L"IP_L") : CString(L"IP_R");
  const CString endName = side == geodef_LeftSide ? CString(L"END_L") : CString(L"END_R");
  // A grade element at the subgrade angle whose end lies at offset h.
  auto gradeTo = [out, angle](double h, const CString& name) {
    // The width is counted from where out ends so far: if it reaches 3.0, a target of 7.5 gives an
    // element 4.5 wide. Targets therefore have to come in outward order.
    const double values[2] = {angle, h - out->HOffsetShoulder()};
    out->AddElement(geotemp_Grade, values);
    out->SetElementFeatureName(out->NumberElements() - 1, name);
  };
  // The depth of the subgrade at the centre line. At zero the chain starts on the centre line
  // itself and needs no vertical step.
  const double r = m.GetVertXSectionOffset() + vOffset;
  if (r != 0) {
    const double values[2] = {0.0, r};
    out->AddElement(geotemp_OffsetFromCL, values);
    out->SetElementFeatureName(out->NumberElements() - 1, CString(L"vOffset"));
  }
  const double lastEndH = m.empty() ? 0.0 : m.back().endH;
  const double length = lastEndH + extraWidth;
  // The subgrade line in the template plane: north is H, east is V.
  CGeoLine subgrade(geo_nee{0.0, r, 0.0}, geo_nee{length, r + std::tan(angle) * length, 0.0});
  for (int j = 0; j < m.NumberElements(); ++j) {
    CGeoPoint p;
    const unsigned short crossing = m.IntersectNthElementWithLine(j, subgrade, p);
    const CGeoTemplateElement& e = m[static_cast<std::size_t>(j)];
    if (crossing == 1)
      gradeTo(p.Northing(), ipName);
    else if (crossing == 4 && p.Northing() != e.startH && p.Easting() != e.startV)
      gradeTo(p.Northing(), CString(L"Grade"));
  }
  // With toEnd the chain ends at the template's own outer edge. Otherwise it runs to where it
  // meets the prolonged last element or, failing that, to the full length including the extra
  // width.
  if (toEnd != 0) {
    gradeTo(lastEndH, ipName);
  } else {
    unsigned short crossing = 0;
    CGeoPoint p;
    // A last element with no horizontal run has no slope to prolong and would divide by zero
    // below; crossing then stays 0 and the chain ends at length.
    if (!m.empty() && m.back().endH != m.back().startH) {
      // The last element prolonged along its own line by the extra width.
      const CGeoTemplateElement& e = m.back();
      const double h = e.endH + extraWidth;
      // An element from (4, -0.08) to (8, -0.16) with an extra width of 2 is prolonged to h = 10,
      // v = -0.20.
      const double v = e.startV + (e.endV - e.startV) / (e.endH - e.startH) * (h - e.startH);
      CGeoLine prolonged(geo_nee{e.startH, e.startV, 0.0}, geo_nee{h, v, 0.0});
      double station;
      crossing = prolonged.Intersection(subgrade, station, p, 1e-10);
    }
    if (crossing == 1)
      gradeTo(p.Northing(), ipName);
    else
      gradeTo(length, endName);
  }
  const double widthFive[2] = {angle, 5.0};
  out->AddElement(geotemp_Grade, widthFive);
  // Keeps the source's name, so putting the result in its place with SetNthTemplate leaves the
  // name map and cached indices alone.
  out->SetName(m.Name());
  return 1;
}

// Turns the road's templates into subgrade templates, the left side first and then the right. A
// template used on one side only is replaced in place; one that the other side also uses is left
// as it is, and the application gets a new template named with L or R.
int CGeoRoad::SetSubgradeFeature(double depth, double leftValue, double rightValue, int leftToEnd, int rightToEnd,
                                 double extraWidth, int byOffset)
{
  AutoLock lock(*this);
  if (horzElements.empty() || vertElements.empty() || templates.empty())
    return 0;
  for (int u : {static_cast<int>(geodef_LeftSide), static_cast<int>(geodef_RightSide)}) {
    const double value = u == geodef_LeftSide ? leftValue : rightValue;
    const int toEnd = u == geodef_LeftSide ? leftToEnd : rightToEnd;
    const double width = toEnd == 0 ? extraWidth : 0.0;
    // The bound is read afresh on each pass because the body can append applications. Those split
    // off for the right during the left pass are passed over by side and handled in the right
    // pass.
    for (int i = 0; i < NumberTemplateApplications(); ++i) {
      // A copy, because the body overwrites this entry and can make the list grow, while the old
      // name, station and side are still needed.
      CGeoTemplateApplication a = templateApps[static_cast<std::size_t>(i)];
      if (a.side != u && a.side != geodef_BothSides)
        continue;
      // Once a template has been replaced in place, later applications of its name must not
      // process it again, or a subgrade would be cut from a subgrade. Where the application was
      // renamed instead, the next one with the old name becomes the first and gets its turn.
      if (GetFirstTemplateApplicationIndex(a.templateName, u) != i)
        continue;
      const int k = templateApps[static_cast<std::size_t>(i)].TemplateIndex(this);
      if (k < 0 || k >= NumberTemplates())
        continue;
      double vOffset = depth;
      double angle = value;
      if (byOffset) {
        const CGeoTemplate& t = templates[static_cast<std::size_t>(k)];
        const int e = t.GetElementIndexAtHOffset(value);
        if (e >= 0) {
          const CGeoTemplateElement& el = t[static_cast<std::size_t>(e)];
          const double dh = el.endH - el.startH;
          const double dv = el.endV - el.startV;
          angle = el.angle;
          // Carries the element's line back to the centre line. An element from (4, -0.08) to (8,
          // -0.24) falls 0.04 per unit and meets it at 0.08, so a depth of -0.5 gives -0.42. A
          // nearly vertical element has no such line, and its start height is used.
          vOffset = depth + el.startV - (std::fabs(dh) <= 0.00001 ? 0.0 : el.startH * dv / dh);
        } else {
          // No element lies at that offset: the subgrade is level at the given depth.
          angle = 0.0;
        }
      }
      CGeoTemplate sub;
      if (!CalcNewSubgradeTemplate(&sub, k, vOffset, angle, toEnd, width, u))
        continue;
      if (TemplateAppliedToThisSideOnly(a.templateName, u) == 1) {
        SetNthTemplate(k, &sub);
      } else {
        const CString newName = a.templateName + (u == geodef_LeftSide ? CString(L"L") : CString(L"R"));
        sub.SetName(newName);
        AddTemplate(&sub);
        // Splits an application on both sides: for A the left gets AL, and a new application keeps
        // A on the right, where the right pass finds it.
        if (a.side == geodef_BothSides && u == geodef_LeftSide) {
          SetNthTemplateApplication(i, newName, a.station, geodef_LeftSide);
          AddTemplateApplication(a.templateName, a.station, geodef_RightSide);
        } else {
          SetNthTemplateApplication(i, newName, a.station, u);
        }
      }
    }
  }
  modified = 1;
  return 1;
}
