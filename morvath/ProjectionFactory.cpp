/*
 * Puts the shared coordinate-system catalogue behind one class: it sets the folders the catalogue
 * works with, looks up and edits projections and datums, and lists them for dialogs. Lookups go to
 * the catalogue singleton at each call, so a factory object itself keeps little more than two
 * paths and a flag for having loaded the catalogue. BuildProjectionTree sorts the projections with
 * NaturalCompare into a flat node list, which GetProjectionTree copies into a tree control. The
 * CStringArray overloads run the vector versions and copy the results. The folder settings are
 * shared too, so the last path set through one factory applies to the others.
 */
#include "morvath/ProjectionFactory.h"

#include "morvath/geodetic/CsCatalogue.h"
#include "morvath/geodetic/CsSettings.h"
#include "morvath/geodetic/CsText.h"
#include "platform/mfc/CommonControls.h"
#include "zentha/Paths.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <string>

namespace jp_Calvoro {

using qelv::csx::CCsCatalogue;
using qelv::csx::CCsPathSettings;

namespace {

bool IsDigit(wchar_t c)
{
  return c >= L'0' && c <= L'9';
}

int PlainCompare(const wchar_t* a, const wchar_t* b)
{
  for (; *a && *a == *b; ++a, ++b) {
  }
  // Equal characters here can only be two terminators. Otherwise the first differing code unit
  // decides, without case folding, and a string that ends early sorts first.
  if (*a == *b)
    return 0;
  return static_cast<unsigned>(*a) < static_cast<unsigned>(*b) ? -1 : 1;
}

// The cap of 7 digits keeps RunValue at or below 9999999, which fits a 32-bit long. A longer
// number is compared in blocks of seven from the left.
int DigitRun(const wchar_t* p)
{
  int n = 0;
  while (n < 7 && IsDigit(p[n]))
    ++n;
  return n;
}

long RunValue(const wchar_t* p, int length)
{
  long v = 0;
  for (int i = 0; i < length; ++i)
    v = v * 10 + (p[i] - L'0');
  return v;
}

CString Text(const std::wstring& s)
{
  return CString(s.c_str());
}

} // namespace

// Orders text with embedded numbers by value, so "Zone 9" comes before "Zone 10". Null sorts
// before any string, and a string before its own extensions. The result is 0 only for identical
// strings (or two nulls), which BuildProjectionTree needs to keep equal regions and groups
// adjacent.
int NaturalCompare(const wchar_t* a, const wchar_t* b)
{
  if (!a || !b)
    return a == b ? 0 : (!a ? -1 : 1);
  for (;;) {
    if (!*a)
      return *b ? -1 : 0;
    if (!*b)
      return 1;
    const int ra = DigitRun(a), rb = DigitRun(b);
    // A digit sorts before any other character at the same place: "A1" comes before "AB".
    if ((ra > 0) != (rb > 0))
      return ra > 0 ? -1 : 1;
    if (ra == 0) {
      if (*a != *b)
        return PlainCompare(a, b);
      ++a;
      ++b;
      continue;
    }
    const long va = RunValue(a, ra), vb = RunValue(b, rb);
    if (va != vb)
      return va < vb ? -1 : 1;
    // Same value but different lengths means leading zeros: "07" and "7" are both 7, and the plain
    // comparison puts "07" first.
    if (ra != rb)
      return PlainCompare(a, b);
    const int digits = std::wcsncmp(a, b, static_cast<size_t>(ra));
    if (digits != 0)
      return digits < 0 ? -1 : 1;
    a += ra;
    b += rb;
  }
}

// -----------------------------------------------------------------------------------------------

ProjectionFactory::ProjectionFactory(const CString& path)
{
  // m_live must still be false here, so that SetXmlPath only sets the folders and the catalogue is
  // loaded once, by the next line.
  SetXmlPath(path.GetString());
  CCsCatalogue::Instance().Load();
  m_live = true;
}

// Copies the two paths only. The copy does not load the catalogue, so it must not take over the
// live flag, or its destructor would make a Release with no Load of its own.
ProjectionFactory::ProjectionFactory(const ProjectionFactory& other)
    : m_xmlPath(other.m_xmlPath), m_snakeGridPath(other.m_snakeGridPath)
{
}

ProjectionFactory& ProjectionFactory::operator=(const ProjectionFactory& other)
{
  m_xmlPath = other.m_xmlPath;
  m_snakeGridPath = other.m_snakeGridPath;
  return *this;
}

ProjectionFactory::~ProjectionFactory()
{
  if (m_live)
    CCsCatalogue::Instance().Release();
}

int ProjectionFactory::SetXmlPath(const wchar_t* path)
{
  m_xmlPath = path ? path : L"";
  std::wstring folder = m_xmlPath.GetString();
  // m_xmlPath stays empty in this case; only the folder handed to the settings falls back to
  // CoordSys under the executable's path.
  if (folder.empty())
    folder = std::wstring(_halvexExePath()) + L"\\CoordSys";
  auto& settings = CCsPathSettings::Instance();
  settings.SetCatalogueFolder(folder);
  settings.SetUserFolder(folder);
  settings.SetDataFolder(_halvexOrvanPath(), 1);
  settings.SetDataFolder(_halvexOrvanPath(), 0);
  // On a live factory the folders have just changed, so the catalogue is loaded again from the new
  // ones.
  if (m_live)
    CCsCatalogue::Instance().Load();
  return 1;
}

void ProjectionFactory::SetSnakeGridDataFile(const CString& path)
{
  CCsCatalogue::Instance().RegisterDataFile(L"SnakeGrid", path.GetString());
  // Kept so that BuildProjectionTree can find which data file to mark as selected.
  m_snakeGridPath = path;
}

int ProjectionFactory::DoesProjectionExist(const CString& name) const
{
  return CCsCatalogue::Instance().FindProjection(name.GetString()) ? 1 : 0;
}

int ProjectionFactory::IsUserProjection(const CString& name) const
{
  const auto p = CCsCatalogue::Instance().FindProjection(name.GetString());
  return p && p->user ? 1 : 0;
}

int ProjectionFactory::DoesDatumExist(const CString& name) const
{
  return CCsCatalogue::Instance().FindDatum(name.GetString()) ? 1 : 0;
}

int ProjectionFactory::IsUserDatum(const CString& name) const
{
  const auto d = CCsCatalogue::Instance().FindDatum(name.GetString());
  return d && d->user ? 1 : 0;
}

int ProjectionFactory::GetDatumList(std::vector<CString>* names, std::vector<CString>* ellipsoids) const
{
  if (!names)
    return 0;
  names->clear();
  if (ellipsoids)
    ellipsoids->clear();
  for (const auto& d : CCsCatalogue::Instance().Datums()) {
    names->push_back(Text(d->def.name));
    if (ellipsoids)
      ellipsoids->push_back(Text(d->ellipsoid.name));
  }
  return 1;
}

// Gives one entry per datum, in the order GetDatumList uses, so an ellipsoid shared by two datums
// appears twice.
int ProjectionFactory::GetEllipsoidList(std::vector<CString>* names) const
{
  if (!names)
    return 0;
  names->clear();
  for (const auto& d : CCsCatalogue::Instance().Datums())
    names->push_back(Text(d->ellipsoid.name));
  return 1;
}

// An empty or unknown projection name leaves both outputs untouched, and the CStringArray overload
// relies on that. A projection that accepts every datum gets the full datum list; one that names
// none gets WGS84.
void ProjectionFactory::GetAvailableDatumsPerProjection(const wchar_t* projection,
                                                        std::vector<CString>* datums,
                                                        std::vector<CString>* ellipsoids) const
{
  if (!projection || !*projection)
    return;
  const auto& catalogue = CCsCatalogue::Instance();
  const auto entry = catalogue.FindProjection(projection);
  if (!entry)
    return;
  if (entry->def.everyDatum) {
    GetDatumList(datums, ellipsoids);
    return;
  }
  if (datums)
    datums->clear();
  if (ellipsoids)
    ellipsoids->clear();
  if (entry->def.datums.empty()) {
    if (datums)
      datums->push_back(CString(L"WGS84"));
    if (ellipsoids)
      ellipsoids->push_back(CString(L"WGS84"));
    return;
  }
  std::vector<CString> nadcon;
  for (const auto& name : entry->def.datums) {
    const auto d = catalogue.FindDatum(name);
    if (datums)
      datums->push_back(Text(name));
    // A datum missing from the catalogue still gets an empty ellipsoid, so that both lists keep
    // the same index.
    if (ellipsoids)
      ellipsoids->push_back(d ? Text(d->ellipsoid.name) : CString());
    if (d && d->NadconCapable())
      nadcon.push_back(Text(name + L"(NADCON)"));
  }
  // The NADCON variants go after all the plain names so that ellipsoids[i] still belongs to
  // datums[i]. With datums A and B, where only A is capable, datums becomes A, B, A(NADCON) while
  // ellipsoids has two entries.
  if (datums)
    datums->insert(datums->end(), nadcon.begin(), nadcon.end());
}

namespace {
void Fill(CStringArray* out, const std::vector<CString>& in)
{
  if (!out)
    return;
  out->RemoveAll();
  for (const auto& s : in)
    out->Add(s);
}
} // namespace

int ProjectionFactory::GetDatumList(CStringArray* names, CStringArray* ellipsoids) const
{
  if (!names)
    return 0;
  std::vector<CString> n, e;
  GetDatumList(&n, &e);
  Fill(names, n);
  Fill(ellipsoids, e);
  return 1;
}

int ProjectionFactory::GetEllipsoidList(CStringArray* names) const
{
  std::vector<CString> n;
  GetEllipsoidList(&n);
  Fill(names, n);
  return 1;
}

void ProjectionFactory::GetAvailableDatumsPerProjection(const wchar_t* projection, CStringArray* datums,
                                                        CStringArray* ellipsoids) const
{
  std::vector<CString> d, e;
  GetAvailableDatumsPerProjection(projection, &d, &e);
  // Empty results mean that nothing was found, and the caller's arrays then keep their contents
  // instead of being cleared.
  if (!d.empty())
    Fill(datums, d);
  if (!e.empty())
    Fill(ellipsoids, e);
}

// shifts and rotations must each point to at least three values. scale is only read: a factor of
// 1.0000025 is stored as 2.5 parts per million. text1 becomes the ellipsoid name and text2 the
// note.
int ProjectionFactory::AddDatum(const wchar_t* name, const double* shifts, const double* rotations,
                                double& scale, const wchar_t* text1, const wchar_t* text2)
{
  if (!name || !shifts || !rotations)
    return 0;
  auto& catalogue = CCsCatalogue::Instance();
  const auto existing = catalogue.FindDatum(name);
  // A catalogue datum is not redefined here: only a user datum of that name is replaced.
  if (existing && !existing->user)
    return 0;
  qelv::csx::CsDatumDef def;
  def.name = name;
  std::copy(shifts, shifts + 3, def.shifts);
  std::copy(rotations, rotations + 3, def.rotations);
  // The datum dialogs hand a scale factor (1 for none); the catalogue keeps parts per million.
  def.scale = (scale - 1.0) * 1e6;
  def.ellipsoid = text1 ? text1 : L"";
  def.note = text2 ? text2 : L"";
  if (!existing)
    return catalogue.AddUserDatum(def) ? 1 : 0;
  // The parameters carry no grid name, so it is taken from the datum being replaced; otherwise an
  // edit would drop it.
  def.nadconGrid = existing->def.nadconGrid;
  return catalogue.ReplaceUserDatum(def) ? 1 : 0;
}

int ProjectionFactory::RemoveDatum(const wchar_t* name)
{
  return name && CCsCatalogue::Instance().RemoveUserDatum(name) ? 1 : 0;
}

int ProjectionFactory::AddProjection(const wchar_t* name, const wchar_t* region, const wchar_t* type,
                                     int count, const double* parameters, const wchar_t* datum,
                                     const wchar_t* note)
{
  if (!name || !*name || !type)
    return 0;
  qelv::csx::CsProjectionDef def;
  def.id = def.keyName = def.name = name;
  def.region = region ? region : L"";
  def.method = type;
  const auto keys = qelv::csx::MethodParameterKeys(type);
  // Values are paired with the method's keys by position, so the caller must pass them in the
  // order of MethodParameterKeys. Values beyond the last key are ignored, and keys without a value
  // are left out of the definition.
  for (int i = 0; i < count && parameters && static_cast<size_t>(i) < keys.size(); ++i)
    def.parameters.emplace_back(keys[static_cast<size_t>(i)], parameters[i]);
  if (datum && *datum)
    def.datums.push_back(datum);
  def.note = note ? note : L"";
  def.unit = L"m";
  def.flag1 = 1;
  def.flag2 = 0;
  auto& catalogue = CCsCatalogue::Instance();
  // A name already in the catalogue goes to ReplaceUserProjection, whose result decides success;
  // there is no check for a user entry here.
  const bool ok = catalogue.FindProjection(name) ? catalogue.ReplaceUserProjection(def)
                                                 : catalogue.AddUserProjection(def);
  return ok ? 1 : 0;
}

std::vector<CString> ProjectionFactory::SnakeGridDataFiles()
{
  std::vector<CString> files;
  std::error_code ec;
  const std::string folder = qelv::csx::ToFilePath(_halvexOrvanPath());
  if (folder.empty())
    return files;
  // With the error code overload, a folder that cannot be opened gives an empty range and so an
  // empty list. The order of the files is whatever the file system returns.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto name = entry.path().filename().string();
    // The length test comes first so that substr never starts before the name, and it also leaves
    // out a file called just ".dat".
    if (name.size() > 4 &&
        qelv::csx::CompareNames(qelv::csx::FromUtf8(name.substr(name.size() - 4)), L".dat") == 0)
      files.push_back(CString(qelv::csx::FromUtf8(name).c_str()));
  }
  return files;
}

// Fills tree with region, group and leaf nodes, parents first. A node's data is the index of its
// record in sorted order, or -1 for a pure heading. Returns 0, with tree emptied and the optional
// lists untouched, when the catalogue has no projections.
int ProjectionFactory::BuildProjectionTree(const wchar_t* current, std::vector<ProjectionTreeItem>& tree,
                                           int& selected, std::vector<CString>* list, int withDatums,
                                           std::vector<CString>* names, std::vector<CString>* datums,
                                           std::vector<CString>* ellipsoids) const
{
  tree.clear();
  selected = -1;
  const auto& catalogue = CCsCatalogue::Instance();
  const auto projections = catalogue.Projections();
  if (projections.empty())
    return 0;
  struct Record {
    CString text[6];
  };
  std::vector<Record> records;
  for (const auto& p : projections) {
    Record r;
    const std::wstring& name = p->def.name;
    // The first dash splits the name into group and leaf: "UTM-Zone 10" gives "UTM" and "Zone 10".
    // A name without a dash is all group and has no leaf.
    const size_t dash = name.find(L'-');
    r.text[0] = Text(p->def.id);
    r.text[1] = Text(name);
    r.text[2] = p->def.region.empty() ? CString(L"Global") : Text(p->def.region);
    r.text[3] = Text(dash == std::wstring::npos ? name : name.substr(0, dash));
    r.text[4] = dash == std::wstring::npos ? CString() : Text(name.substr(dash + 1));
    r.text[5] = p->def.datums.empty() ? CString(L"WGS84") : Text(p->def.datums.front());
    records.push_back(r);
  }
  // The loop below opens a new heading whenever region or group differs from the previous record,
  // so equal ones must be adjacent. Records equal in all three keys keep their catalogue order.
  std::stable_sort(records.begin(), records.end(), [](const Record& x, const Record& y) {
    for (int k : {2, 3, 4}) {
      const int c = NaturalCompare(x.text[k].GetString(), y.text[k].GetString());
      if (c != 0)
        return c < 0;
    }
    return false;
  });

  auto add = [&tree](int parent, const CString& text, int data) {
    tree.push_back({parent, text, data});
    return static_cast<int>(tree.size()) - 1;
  };
  const std::wstring snakePath = m_snakeGridPath.GetString();
  CString previousRegion, previousGroup;
  int regionNode = -1, groupNode = -1;
  bool first = true;
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    const int index = static_cast<int>(i);
    const bool newRegion = first || r.text[2] != previousRegion;
    first = false;
    if (newRegion) {
      regionNode = add(-1, r.text[2], -1);
      // An empty group sorts first within its region, so groupNode is still -1 for such records
      // and their leaves hang directly on the region.
      groupNode = r.text[3].IsEmpty() ? -1 : add(regionNode, r.text[3], -1);
    } else if (r.text[3] != previousGroup && !r.text[3].IsEmpty()) {
      groupNode = add(regionNode, r.text[3], -1);
    }
    previousRegion = r.text[2];
    previousGroup = r.text[3];
    // When a region's first group contains "Snake", its first record is shown as one child per
    // data file. All of these carry the same record index, and the selection follows the
    // registered grid path, not current.
    if (newRegion && r.text[3].Find(L"Snake") >= 0 && groupNode >= 0) {
      for (const CString& file : SnakeGridDataFiles()) {
        const int child = add(groupNode, file, index);
        if (snakePath.find(file.GetString()) != std::wstring::npos)
          selected = child;
      }
      continue;
    }
    // The record belongs to its deepest node. Without a leaf that is the group heading itself,
    // whose data then changes from -1 to the record's index.
    int deepest = regionNode;
    if (!r.text[3].IsEmpty() && groupNode >= 0)
      deepest = groupNode;
    if (!r.text[4].IsEmpty())
      deepest = add(groupNode >= 0 ? groupNode : regionNode, r.text[4], -1);
    tree[static_cast<size_t>(deepest)].data = index;
    if (current && r.text[0] == CString(current))
      selected = deepest;
  }

  // The datums are fetched only when an ellipsoid name is needed. ellipsoidOf returns pointers to
  // names owned by these entries, so datumList must stay alive while they are used.
  const bool needDatums = withDatums || ellipsoids;
  const auto datumList = needDatums ? catalogue.Datums() : decltype(catalogue.Datums()){};
  auto ellipsoidOf = [&](const CString& datum) -> const std::wstring* {
    for (const auto& d : datumList)
      if (qelv::csx::CompareNames(d->def.name, datum.GetString()) == 0)
        return &d->ellipsoid.name;
    return nullptr;
  };
  if (list) {
    list->clear();
    for (const Record& r : records) {
      if (!withDatums) {
        list->push_back(r.text[0]);
      } else if (const auto* e = ellipsoidOf(r.text[5])) {
        // Entries have the form id>datum>ellipsoid, using the projection's first datum.
        list->push_back(r.text[0] + L">" + r.text[5] + L">" + CString(e->c_str()));
      }
    }
  }
  // These three lists are appended to, not cleared. Each gets one entry per record, so a node's
  // data indexes them directly if they came in empty.
  for (const Record& r : records) {
    if (names)
      names->push_back(r.text[1]);
    if (datums)
      datums->push_back(r.text[5]);
    if (ellipsoids) {
      const auto* e = ellipsoidOf(r.text[5]);
      ellipsoids->push_back(e ? CString(e->c_str()) : CString());
    }
  }
  return 1;
}

int ProjectionFactory::GetProjectionTree(CTreeCtrl* tree, const wchar_t* current, CStringArray* list,
                                         HTREEITEM& selected, int withDatums, CStringArray* names,
                                         CStringArray* datums, CStringArray* ellipsoids) const
{
  // The old items go first, so a handle kept from an earlier fill would name nothing.
  selected = nullptr;
  if (tree)
    tree->DeleteAllItems();
  std::vector<ProjectionTreeItem> nodes;
  std::vector<CString> l, n, d, e;
  int selectedNode = -1;
  // Null is passed on for each list the caller did not ask for. On failure the control is already
  // empty and the caller's arrays are unchanged.
  if (!BuildProjectionTree(current, nodes, selectedNode, list ? &l : nullptr, withDatums,
                           names ? &n : nullptr, datums ? &d : nullptr, ellipsoids ? &e : nullptr))
    return 0;
  if (tree) {
    // Parents always precede their children in the node list.
    std::vector<HTREEITEM> handles(nodes.size(), nullptr);
    for (size_t i = 0; i < nodes.size(); ++i) {
      const ProjectionTreeItem& node = nodes[i];
      // This lookup works only because a parent's handle was stored in an earlier pass. TVI_LAST
      // keeps the order that the builder sorted.
      const HTREEITEM parent = node.parent < 0 ? TVI_ROOT : handles[static_cast<size_t>(node.parent)];
      handles[i] = tree->InsertItem(node.text.GetString(), parent, TVI_LAST);
      // A heading's -1 is stored with all bits set and reads back as -1 when cast to a signed
      // type.
      if (handles[i])
        tree->SetItemData(handles[i], static_cast<DWORD_PTR>(static_cast<INT_PTR>(node.data)));
    }
    if (selectedNode >= 0)
      selected = handles[static_cast<size_t>(selectedNode)];
  }
  Fill(list, l);
  Fill(names, n);
  Fill(datums, d);
  Fill(ellipsoids, e);
  return 1;
}

ProjectionFactory& GetProjectionFactory()
{
  // Built on the first call and shared from then on; the empty path selects the default CoordSys
  // folder. The braces matter: with parentheses this line would declare a function.
  static ProjectionFactory factory{CString()};
  return factory;
}

} // namespace jp_Calvoro
