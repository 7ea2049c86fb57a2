/*
 * Loads ellipsoids, datums and map projections from text tables with "|" between the fields, keeps
 * them in memory and sets up PROJ projections from them. Load fills local lists in order of
 * dependency and swaps them in under m_lock; lookups return shared pointers, so an entry in use
 * outlives a reload or Release. ProjectionOnDatum joins a projection and a datum in an object
 * whose constructor translates the method's keys, through the table in Methods, into a PROJ
 * definition that the scale and convergence queries use. User entries are changed in memory first,
 * stored second, and rolled back when the files cannot be written.
 */
#include "morvath/geodetic/CsCatalogue.h"

#include "morvath/geodetic/CsSettings.h"
#include "morvath/geodetic/CsText.h"

#include "platform/base/AtomicFile.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <string_view>

namespace qelv::csx {

namespace {

// Ties a method name of the catalogue to the PROJ projection that computes it. Values are looked
// up by key, so the order of the keys matters to callers of MethodParameterKeys but not to the
// definition built from them.
struct Method {
  const wchar_t* name;
  // An empty name marks a method that catalogue lines may use but that gets no PROJ projection, as
  // with SnakeGrid.
  const char* engine;
  std::vector<std::wstring> keys;
  // Angles of the parameters in radians (the type codes of the custom projection definitions)
  // instead of degrees (the catalogue's own methods).
  bool radians = false;
  // The engine's parameter for each key, when it differs from the usual one; "" leaves the key
  // out of the engine's definition (kept in the entry all the same).
  std::vector<std::pair<std::wstring, const char*>> engineKeys = {};
};

const std::vector<Method>& Methods()
{
  static const std::vector<Method> methods = {
      {L"TransverseMercator", "tmerc", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}},
      {L"LambertConic2SP", "lcc", {L"lat1", L"lat2", L"lat0", L"lon0", L"fe", L"fn"}},
      {L"LambertConic1SP", "lcc", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}},
      {L"ObliqueStereographic", "sterea", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}},
      {L"PolarStereographic", "stere", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}},
      {L"SwissObliqueMercator", "somerc", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}},
      {L"Mercator", "merc", {L"lon0", L"k0", L"fe", L"fn"}},
      {L"Cassini", "cass", {L"lat0", L"lon0", L"fe", L"fn"}},
      {L"SnakeGrid", "", {}},
      // The custom projection definitions: their type codes and parameter orders, angles in
      // radians. Conics take the south standard parallel first (lat1), then the north one (lat2).
      {L"TMERC", "tmerc", {L"lon0", L"k0", L"lat0", L"fe", L"fn"}, true},
      {L"LC", "lcc", {L"lat1", L"lat2", L"lon0", L"lat0", L"fe", L"fn"}, true},
      {L"DSTER", "sterea", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}, true},
      {L"AlbersConic", "aea", {L"lat1", L"lat2", L"lon0", L"lat0", L"fe", L"fn"}, true},
      // The axis azimuth is kept with the entry; the engine's Cassini has no use for it.
      {L"CASSINI", "cass", {L"lat0", L"lon0", L"az", L"fe", L"fn"}, true, {{L"az", ""}}},
      // The oblique Mercator's longitude is that of its centre, its azimuth that of the centre line.
      {L"OM", "omerc", {L"az", L"k0", L"lon0", L"lat0", L"fe", L"fn"}, true, {{L"az", "alpha"}, {L"lon0", "lonc"}}},
      {L"STER", "stere", {L"lat0", L"lon0", L"k0", L"fe", L"fn"}, true},
  };
  return methods;
}

// Decides which values are converted from radians: lat0, lat1, lat2, lon0 and az are, while k0, fe
// and fn pass unchanged. An angular key with another prefix has to be added here, or its radians
// would reach PROJ as degrees.
bool IsAngleKey(const std::wstring& key)
{
  return key.rfind(L"lat", 0) == 0 || key.rfind(L"lon", 0) == 0 || key == L"az";
}

// The result points into the static table, so it stays valid without being owned; null means that
// the method is unknown, which makes Load skip the line.
const Method* FindMethod(const std::wstring& name)
{
  // The exact spelling first: "CASSINI" (radians) and "Cassini" (degrees) differ in case only.
  for (const Method& m : Methods())
    if (name == m.name)
      return &m;
  // Only a name without an exact match gets here, and the order of the table then decides: if both
  // spellings compare equal, "Cassini" (degrees) is found before "CASSINI" (radians).
  for (const Method& m : Methods())
    if (CompareNames(m.name, name) == 0)
      return &m;
  return nullptr;
}

std::string Number(double v)
{
  // Seventeen significant digits bring a double back unchanged when it is read again, at the price
  // of forms such as 0.10000000000000001 for 0.1.
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

// "key=value" pairs separated by blanks.
bool ParseParameters(const std::wstring& text, std::vector<std::pair<std::wstring, double>>& out)
{
  // For "lat0=45 k0=0.9996" this appends (lat0, 45) and (k0, 0.9996). Keys are not compared with
  // those of the method here. After a failure, out may already hold the pairs before the bad
  // token.
  std::wistringstream in(text);
  std::wstring token;
  while (in >> token) {
    const size_t eq = token.find(L'=');
    if (eq == std::wstring::npos || eq == 0)
      return false;
    wchar_t* end = nullptr;
    const std::wstring value = token.substr(eq + 1);
    const double v = std::wcstod(value.c_str(), &end);
    // The empty check is needed because wcstod leaves end at the terminator for an empty text, so
    // "lat0=" would pass as 0. A value such as "9x" stops at the x and is refused, as are
    // infinities and NaN.
    if (value.empty() || *end != L'\0' || !std::isfinite(v))
      return false;
    out.emplace_back(token.substr(0, eq), v);
  }
  return true;
}

// Demands exactly count finite numbers: six or eight values in a seven-value field both fail.
// Since out is written as the numbers are read, callers may use it only after a true result.
bool ParseNumbers(const std::wstring& text, size_t count, double* out)
{
  std::wistringstream in(text);
  for (size_t i = 0; i < count; ++i)
    if (!(in >> out[i]) || !std::isfinite(out[i]))
      return false;
  std::wstring rest;
  return !(in >> rest);
}

std::vector<std::wstring> ReadLines(const std::wstring& path, bool& found)
{
  std::ifstream in(ToFilePath(path));
  found = static_cast<bool>(in);
  std::vector<std::wstring> lines;
  std::string line;
  // A UTF-8 byte-order mark (an editor's "save as UTF-8") is no part of the first line.
  char mark[3] = {};
  if (!in.read(mark, 3) || std::string_view(mark, 3) != "\xEF\xBB\xBF") {
    // A file shorter than three bytes leaves the stream in a failed state, which has to be cleared
    // before the seek; otherwise no character would be read afterwards.
    in.clear();
    in.seekg(0);
  }
  // A line ends at an LF or a CR (old Mac files), CR LF being one line end.
  for (char c; in.get(c);) {
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      continue;
    }
    if (c == '\r' && in.peek() == '\n')
      in.get();
    // Blank lines are kept too, so that an index plus one is the line number ReadTable logs.
    lines.push_back(FromUtf8(line));
    line.clear();
  }
  if (!line.empty())
    lines.push_back(FromUtf8(line));
  return lines;
}

// An empty folder gives the bare file name, which resolves against the current directory. A folder
// that already ends in either kind of slash gets no second one.
std::wstring JoinPath(const std::wstring& folder, const wchar_t* file)
{
  if (folder.empty())
    return file;
  const wchar_t last = folder.back();
  return folder + (last == L'/' || last == L'\\' ? L"" : L"/") + file;
}

// Calls parse(fields, lineNumber) for each data line; logs and skips lines it refuses.
template <class Parse> bool ReadTable(const std::wstring& path, size_t fieldCount, Parse parse)
{
  bool found = false;
  const auto lines = ReadLines(path, found);
  if (!found)
    return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::wstring line = Trim(lines[i]);
    if (line.empty() || line[0] == L'#')
      continue;
    auto fields = Split(line, L'|');
    // The field count and a non-empty first field are checked before parse runs, so the parsers
    // may index up to fieldCount - 1 and rely on having a name. A refused line does not make the
    // table fail; only a file that cannot be opened does.
    if (fields.size() != fieldCount || fields[0].empty() || !parse(fields)) {
      Log(2, L"Catalogue line skipped: " + path + L":" + std::to_wstring(i + 1));
      continue;
    }
  }
  return true;
}

// Keeps the list sorted and free of names that compare equal. In a table read from top to bottom,
// the last line with a given name therefore wins.
template <class List, class Key> void InsertOrReplace(List& list, typename List::value_type entry, Key key)
{
  for (auto& e : list)
    if (CompareNames(key(*e), key(*entry)) == 0) {
      // The new key compares equal to the old one, so the entry can take over the position without
      // a new sort.
      e = entry;
      return;
    }
  list.push_back(entry);
  std::stable_sort(list.begin(), list.end(),
                   [&](const auto& a, const auto& b) { return CompareNames(key(*a), key(*b)) < 0; });
}

// The entry named `name` in `list`; null when there is none.
template <class List, class Key>
typename List::value_type Named(const List& list, const std::wstring& name, Key key)
{
  for (const auto& e : list)
    if (CompareNames(key(*e), name) == 0)
      return e;
  return nullptr;
}

// Undoes the insertion of `added`: `previous`, the entry it replaced, takes its place again.
template <class List, class Key>
void PutBack(List& list, const typename List::value_type& added, const typename List::value_type& previous,
             Key key)
{
  if (previous) {
    InsertOrReplace(list, previous, key);
    return;
  }
  // Searches by pointer, not by name, so only the very entry that was added can be erased.
  const auto it = std::find(list.begin(), list.end(), added);
  if (it != list.end())
    list.erase(it);
}

// The five fields and the order of the seven numbers must match what datumParser in Load reads
// back: shifts, rotations, then scale.
std::wstring DatumLine(const CsDatumDef& d)
{
  std::wostringstream s;
  s.precision(17);
  s << d.name << L" | " << d.ellipsoid << L" | " << d.shifts[0] << L' ' << d.shifts[1] << L' ' << d.shifts[2]
    << L' ' << d.rotations[0] << L' ' << d.rotations[1] << L' ' << d.rotations[2] << L' ' << d.scale << L" | "
    << d.nadconGrid << L" | " << d.note;
  return s.str();
}

// Writes the seven fields in the order projectionParser in Load reads them; a change to one side
// needs the same change to the other.
std::wstring ProjectionLine(const CsProjectionDef& p)
{
  std::wostringstream s;
  s.precision(17);
  s << p.id << L" | " << p.name << L" | " << p.region << L" | " << p.method << L" | ";
  for (size_t i = 0; i < p.parameters.size(); ++i)
    s << (i ? L" " : L"") << p.parameters[i].first << L'=' << p.parameters[i].second;
  s << L" | ";
  if (p.everyDatum)
    s << L'*';
  for (size_t i = 0; i < p.datums.size(); ++i)
    s << (i ? L"," : L"") << p.datums[i];
  s << L" | " << p.grid;
  return s.str();
}

// Stored angles stay in the unit of their method. For a TMERC entry, lon0=0.15707963267948966
// comes out as 9 degrees, while a TransverseMercator entry with lon0=9 is returned as it is. A
// missing key gives 0.
double AngleInDegrees(const CsProjectionDef& def, const wchar_t* key)
{
  const Method* method = FindMethod(def.method);
  const double value = def.Parameter(key, 0.0);
  return method && method->radians ? value * 180.0 / std::numbers::pi : value;
}

// A "|" inside a text would shift the fields after it and a line break would cut the entry in two,
// so such texts must not reach the user files.
bool NoSeparators(const std::wstring& text)
{
  return text.find_first_of(L"|\n\r") == std::wstring::npos;
}

} // namespace

// -----------------------------------------------------------------------------------------------

double CsProjectionDef::Parameter(const std::wstring& key, double fallback) const
{
  // Keys are compared exactly, and the first match wins if a key was given twice.
  for (const auto& [k, v] : parameters)
    if (k == key)
      return v;
  return fallback;
}

// The result is empty for an unknown method and also for SnakeGrid, which has no parameters, so an
// empty list does not prove that the name is wrong.
std::vector<std::wstring> MethodParameterKeys(const std::wstring& method)
{
  const Method* m = FindMethod(method);
  return m ? m->keys : std::vector<std::wstring>{};
}

bool CCsProjection::AcceptsDatum(const std::wstring& datum) const
{
  if (def.everyDatum)
    return true;
  // A projection that names no datum is tied to WGS84 rather than open to all; openness needs the
  // "*" that sets everyDatum.
  if (def.datums.empty())
    return CompareNames(datum, L"WGS84") == 0;
  return std::any_of(def.datums.begin(), def.datums.end(),
                     [&](const std::wstring& d) { return CompareNames(d, datum) == 0; });
}

std::string EngineEllipsoid(const CsEllipsoidDef& e)
{
  return "+a=" + Number(e.a) + " +rf=" + Number(e.rf);
}

// Builds the PROJ pipeline from geodetic coordinates on the datum to geocentric WGS84 ones. An
// explicitly given grid comes first, then the datum's own NADCON grid if that mode is asked for
// and the datum is capable of it, and the seven-parameter shift last.
std::string EngineToWgs84(const CCsDatum& datum, const std::wstring& grid, bool nadcon)
{
  std::wstring shiftGrid = grid;
  if (shiftGrid.empty() && nadcon && datum.NadconCapable())
    shiftGrid = datum.def.nadconGrid;
  // After a grid shift the coordinates are no longer on the datum's own ellipsoid, so the
  // geocentric step uses GRS80 and the datum's shifts and rotations are left out.
  if (!shiftGrid.empty())
    return "+proj=pipeline +step +proj=hgridshift +grids=" + ToUtf8(shiftGrid) +
           " +step +proj=cart +ellps=GRS80";
  const auto& d = datum.def;
  std::string steps = "+proj=pipeline +step +proj=cart " + EngineEllipsoid(datum.ellipsoid);
  const bool identity = d.shifts[0] == 0 && d.shifts[1] == 0 && d.shifts[2] == 0 && d.rotations[0] == 0 &&
                        d.rotations[1] == 0 && d.rotations[2] == 0 && d.scale == 0;
  // With all seven values zero the geocentric coordinates are already the result, so no Helmert
  // step is added. The values go to PROJ unconverted, which reads rotations as arc-seconds and the
  // scale as parts per million; the convention fixes the sign of the rotations.
  if (!identity)
    steps += " +step +proj=helmert +x=" + Number(d.shifts[0]) + " +y=" + Number(d.shifts[1]) +
             " +z=" + Number(d.shifts[2]) + " +rx=" + Number(d.rotations[0]) +
             " +ry=" + Number(d.rotations[1]) + " +rz=" + Number(d.rotations[2]) + " +s=" + Number(d.scale) +
             " +convention=position_vector";
  return steps;
}

// -----------------------------------------------------------------------------------------------

CCsProjectionOnDatum::CCsProjectionOnDatum(std::shared_ptr<const CCsProjection> projection,
                                           std::shared_ptr<const CCsDatum> datum)
    : m_projection(std::move(projection)), m_datum(std::move(datum))
{
  const Method* method = FindMethod(m_projection->def.method);
  // An unknown method or one with an empty engine name ends here, before a PROJ context or
  // projection is created.
  if (!method || !*method->engine)
    return;
  const auto& p = m_projection->def;
  std::string def = std::string("+proj=") + method->engine;
  static const std::vector<std::pair<std::wstring, const char*>> names = {
      {L"lat0", "lat_0"}, {L"lon0", "lon_0"}, {L"k0", "k_0"},    {L"fe", "x_0"},
      {L"fn", "y_0"},     {L"lat1", "lat_1"}, {L"lat2", "lat_2"}};
  for (const auto& key : method->keys) {
    // The method's own engineKeys take precedence over the usual names. For OM, lon0 becomes lonc
    // and az becomes alpha; for CASSINI, az maps to "" and is dropped below.
    const char* engineKey = nullptr;
    for (const auto& [ours, engine] : method->engineKeys)
      if (key == ours)
        engineKey = engine;
    for (const auto& [ours, engine] : names)
      if (!engineKey && key == ours)
        engineKey = engine;
    if (!engineKey || !*engineKey)
      continue;
    // A key missing from the entry counts as 0, except k0, where 0 would collapse the scale and 1
    // is neutral. Radians become degrees here because PROJ reads plain numbers in a definition as
    // degrees.
    double value = p.Parameter(key, key == L"k0" ? 1.0 : 0.0);
    if (method->radians && IsAngleKey(key))
      value *= 180.0 / std::numbers::pi;
    def += std::string(" +") + engineKey + "=" + Number(value);
  }
  // PROJ's lcc takes its standard parallel from lat_1, while this method gives it as lat0. With
  // lat0=46.5 the definition carries both +lat_0=46.5 and +lat_1=46.5; no conversion is needed
  // since the method is in degrees.
  if (p.method == L"LambertConic1SP")
    def += " +lat_1=" + Number(p.Parameter(L"lat0", 0.0));
  def += " " + EngineEllipsoid(m_datum->ellipsoid) + " +units=m";
  // Each object has a PROJ context of its own, with PROJ's logging silenced and its network access
  // off, so that setting up a projection fetches nothing.
  m_ctx = proj_context_create();
  proj_log_level(m_ctx, PJ_LOG_NONE);
  proj_context_set_enable_network(m_ctx, 0);
  m_pj = proj_create(m_ctx, def.c_str());
  // On failure m_definition is not assigned and the context remains, to be freed by the
  // destructor.
  if (!m_pj) {
    Log(1, L"Projection cannot be set up: " + p.id);
    return;
  }
  m_definition = def;
}

CCsProjectionOnDatum::~CCsProjectionOnDatum()
{
  // The projection goes first, because it was created in the context and must not outlive it.
  if (m_pj)
    proj_destroy(m_pj);
  if (m_ctx)
    proj_context_destroy(m_ctx);
}

double CCsProjectionOnDatum::FalseEasting() const
{
  // When IsPlain is false the getters return neutral values, 0 or a scale factor of 1, so a caller
  // cannot tell them from real parameters without asking IsPlain.
  return IsPlain() ? m_projection->def.Parameter(L"fe", 0.0) : 0.0;
}

double CCsProjectionOnDatum::FalseNorthing() const
{
  return IsPlain() ? m_projection->def.Parameter(L"fn", 0.0) : 0.0;
}

double CCsProjectionOnDatum::OriginLatitude() const
{
  return IsPlain() ? AngleInDegrees(m_projection->def, L"lat0") : 0.0;
}

double CCsProjectionOnDatum::OriginLongitude() const
{
  return IsPlain() ? AngleInDegrees(m_projection->def, L"lon0") : 0.0;
}

double CCsProjectionOnDatum::ScaleFactor() const
{
  return IsPlain() ? m_projection->def.Parameter(L"k0", 1.0) : 1.0;
}

double CCsProjectionOnDatum::Convergence() const
{
  if (!IsPlain())
    return 0.0;
  std::lock_guard lock(m_lock);
  // Just off the origin: at a pole the convergence is not defined.
  const double lat = std::clamp(OriginLatitude(), -89.999, 89.999);
  // PROJ takes longitude before latitude, both in radians, and returns the convergence in radians
  // too, unlike the origin getters, which return degrees.
  const PJ_FACTORS f = proj_factors(m_pj, proj_coord(proj_torad(OriginLongitude()), proj_torad(lat), 0, 0));
  return std::isfinite(f.meridian_convergence) ? f.meridian_convergence : 0.0;
}

int CCsProjectionOnDatum::ScaleAtGeodetic(double lat, double lon, double, double& scale) const
{
  if (!IsPlain())
    return -1;
  std::lock_guard lock(m_lock);
  // PROJ keeps the last error on the projection object, so without the reset a failure of an
  // earlier call would be taken for one of this call.
  proj_errno_reset(m_pj);
  const PJ_FACTORS f = proj_factors(m_pj, proj_coord(proj_torad(lon), proj_torad(lat), 0, 0));
  if (proj_errno(m_pj) != 0 || !std::isfinite(f.meridional_scale) || !std::isfinite(f.parallel_scale))
    return -1;
  // The geometric mean of the scales along the meridian and the parallel: 0.9996 for both gives
  // 0.9996, and 2 with 0.5 gives 1. On failure scale is left untouched.
  scale = std::sqrt(f.meridional_scale * f.parallel_scale);
  return 0;
}

int CCsProjectionOnDatum::ScaleAtGrid(double north, double east, double height, double& scale) const
{
  if (!IsPlain())
    return -1;
  PJ_COORD geo{};
  {
    std::lock_guard lock(m_lock);
    proj_errno_reset(m_pj);
    // The arguments come north first, but PROJ's grid coordinates are east first. The inverse
    // yields longitude and latitude in radians.
    geo = proj_trans(m_pj, PJ_INV, proj_coord(east, north, 0, 0));
    if (proj_errno(m_pj) != 0 || !std::isfinite(geo.lp.lam) || !std::isfinite(geo.lp.phi))
      return -1;
  }
  // The block above ends the lock before this call, because ScaleAtGeodetic takes m_lock itself.
  return ScaleAtGeodetic(proj_todeg(geo.lp.phi), proj_todeg(geo.lp.lam), height, scale);
}

// -----------------------------------------------------------------------------------------------

CCsCatalogue& CCsCatalogue::Instance()
{
  static CCsCatalogue catalogue;
  return catalogue;
}

bool CCsCatalogue::Load()
{
  const auto& settings = CCsPathSettings::Instance();
  const std::wstring folder = settings.CatalogueFolder();
  // The tables are parsed into locals, so other threads see the previous catalogue until the swap
  // at the end.
  std::vector<std::shared_ptr<CsEllipsoidDef>> ellipsoids;
  std::vector<std::shared_ptr<CCsDatum>> datums;
  std::vector<std::shared_ptr<CCsProjection>> projections;

  auto findEllipsoid = [&](const std::wstring& name) -> std::shared_ptr<CsEllipsoidDef> {
    for (auto& e : ellipsoids)
      if (CompareNames(e->name, name) == 0)
        return e;
    return nullptr;
  };
  auto parseEllipsoid = [&](const std::vector<std::wstring>& f) {
    auto e = std::make_shared<CsEllipsoidDef>();
    e->name = f[0];
    // An inverse flattening of 1 or less is refused, so a sphere cannot be entered as 0. The
    // numbers go to PROJ later as +a and +rf.
    if (!ParseNumbers(f[1], 1, &e->a) || !ParseNumbers(f[2], 1, &e->rf) || e->a <= 0 || e->rf <= 1)
      return false;
    InsertOrReplace(ellipsoids, e, [](const CsEllipsoidDef& x) { return x.name; });
    return true;
  };
  auto datumParser = [&](bool user) {
    // The flag is captured by value because the returned parser is used after the datumParser call
    // that holds it has ended; the lists are locals of Load and may be captured by reference.
    return [&, user](const std::vector<std::wstring>& f) {
      auto d = std::make_shared<CCsDatum>();
      d->def.name = f[0];
      d->def.ellipsoid = f[1];
      double v[7];
      const auto e = findEllipsoid(f[1]);
      if (!e || !ParseNumbers(f[2], 7, v))
        return false;
      std::copy(v, v + 3, d->def.shifts);
      std::copy(v + 3, v + 6, d->def.rotations);
      d->def.scale = v[6];
      d->def.nadconGrid = f[3];
      d->def.note = f[4];
      // The datum holds its own copy of the ellipsoid, so building an engine definition needs no
      // further lookup.
      d->ellipsoid = *e;
      d->user = user;
      InsertOrReplace(datums, d, [](const CCsDatum& x) { return x.def.name; });
      return true;
    };
  };
  auto projectionParser = [&](bool user) {
    return [&, user](const std::vector<std::wstring>& f) {
      auto p = std::make_shared<CCsProjection>();
      auto& def = p->def;
      def.id = def.keyName = f[0];
      def.name = f[1].empty() ? f[0] : f[1];
      def.region = f[2];
      def.method = f[3];
      if (!FindMethod(def.method) || !ParseParameters(f[4], def.parameters))
        return false;
      // The field "*" opens the projection to every datum, and "ED50,WGS84" lists two. An empty
      // field leaves both settings unset, which AcceptsDatum treats as WGS84 only. The names are
      // not checked against the loaded datums.
      for (const auto& d : Split(f[5], L',')) {
        if (d == L"*")
          def.everyDatum = true;
        else if (!d.empty())
          def.datums.push_back(d);
      }
      def.grid = f[6];
      p->user = user;
      InsertOrReplace(projections, p, [](const CCsProjection& x) { return x.def.id; });
      return true;
    };
  };

  // The order matters: a datum line is refused when its ellipsoid has not been read yet. The chain
  // stops at the first file that cannot be opened.
  const bool ok = ReadTable(JoinPath(folder, L"Ellipsoids.txt"), 3, parseEllipsoid) &&
                  ReadTable(JoinPath(folder, L"Datums.txt"), 5, datumParser(false)) &&
                  ReadTable(JoinPath(folder, L"Projections.txt"), 7, projectionParser(false));
  if (!ok) {
    Log(1, L"Coordinate-system catalogue cannot be read from " + folder);
    // A failed load also drops whatever was loaded before, so the catalogue is empty afterwards
    // and not left at its old state.
    Release();
    return false;
  }
  const std::wstring userFolder = settings.UserFolder();
  if (!userFolder.empty()) {
    // User tables are read last, so a user entry replaces a catalogue entry of the same name.
    // Their results are ignored because a user folder without these files is no error.
    ReadTable(JoinPath(userFolder, L"UserDatums.txt"), 5, datumParser(true));
    ReadTable(JoinPath(userFolder, L"UserProjections.txt"), 7, projectionParser(true));
  }
  std::lock_guard lock(m_lock);
  m_ellipsoids = std::move(ellipsoids);
  m_datums = std::move(datums);
  m_projections = std::move(projections);
  m_loaded = true;
  return true;
}

void CCsCatalogue::Release()
{
  std::lock_guard lock(m_lock);
  m_ellipsoids.clear();
  m_datums.clear();
  m_projections.clear();
  m_dataFiles.clear();
  m_loaded = false;
}

bool CCsCatalogue::IsLoaded() const
{
  std::lock_guard lock(m_lock);
  return m_loaded;
}

std::shared_ptr<const CCsDatum> CCsCatalogue::FindDatum(const std::wstring& name) const
{
  std::lock_guard lock(m_lock);
  for (const auto& d : m_datums)
    if (CompareNames(d->def.name, name) == 0)
      return d;
  return nullptr;
}

std::shared_ptr<const CCsProjection> CCsCatalogue::FindProjection(const std::wstring& name) const
{
  std::lock_guard lock(m_lock);
  for (const auto& p : m_projections)
    if (CompareNames(p->def.id, name) == 0)
      return p;
  return nullptr;
}

std::shared_ptr<const CsEllipsoidDef> CCsCatalogue::FindEllipsoid(const std::wstring& name) const
{
  std::lock_guard lock(m_lock);
  for (const auto& e : m_ellipsoids)
    if (CompareNames(e->name, name) == 0)
      return e;
  return nullptr;
}

std::vector<std::shared_ptr<const CCsDatum>> CCsCatalogue::Datums() const
{
  std::lock_guard lock(m_lock);
  // Returns a snapshot of the list, so a caller can iterate without the lock while another thread
  // reloads or releases the catalogue.
  return {m_datums.begin(), m_datums.end()};
}

std::vector<std::shared_ptr<const CCsProjection>> CCsCatalogue::Projections() const
{
  std::lock_guard lock(m_lock);
  return {m_projections.begin(), m_projections.end()};
}

std::shared_ptr<CCsProjectionOnDatum> CCsCatalogue::ProjectionOnDatum(const std::wstring& projection,
                                                                      const std::wstring& datum) const
{
  // The lookups lock one after the other, so this function must not hold m_lock itself. The new
  // object shares ownership of both entries and stays usable after Release.
  auto p = FindProjection(projection);
  auto d = FindDatum(datum);
  if (!p || !d || !p->AcceptsDatum(d->def.name))
    return nullptr;
  return std::make_shared<CCsProjectionOnDatum>(p, d);
}

bool CCsCatalogue::IsNadconCapable(const std::wstring& datum) const
{
  const auto d = FindDatum(datum);
  return d && d->NadconCapable();
}

void CCsCatalogue::SetNadconMode(bool on)
{
  std::lock_guard lock(m_lock);
  m_nadcon = on;
}

bool CCsCatalogue::NadconMode() const
{
  std::lock_guard lock(m_lock);
  return m_nadcon;
}

bool CCsCatalogue::AddUserDatum(const CsDatumDef& def)
{
  // Any existing datum of that name blocks the addition, whether it comes from the catalogue or
  // from the user; ReplaceUserDatum is the way to override one.
  if (def.name.empty() || !NoSeparators(def.name) || !NoSeparators(def.note) || FindDatum(def.name))
    return false;
  return ReplaceUserDatum(def);
}

bool CCsCatalogue::ReplaceUserDatum(const CsDatumDef& def)
{
  if (def.name.empty() || !NoSeparators(def.name) || !NoSeparators(def.note) || !NoSeparators(def.nadconGrid))
    return false;
  // The store's reader skips a line with a value that is no number: such a datum would be
  // reported stored and then be missing at the next start.
  const double values[] = {def.shifts[0],    def.shifts[1],    def.shifts[2], def.rotations[0],
                           def.rotations[1], def.rotations[2], def.scale};
  if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })) {
    Log(1, L"User datum refused, a value is not a finite number: " + def.name);
    return false;
  }
  const auto ellipsoid = FindEllipsoid(def.ellipsoid);
  if (!ellipsoid) {
    Log(1, L"User datum refused, unknown ellipsoid: " + def.ellipsoid);
    return false;
  }
  auto d = std::make_shared<CCsDatum>();
  d->def = def;
  // The catalogue's spelling of the ellipsoid replaces the caller's, which only has to compare
  // equal.
  d->def.ellipsoid = ellipsoid->name;
  d->ellipsoid = *ellipsoid;
  d->user = true;
  auto key = [](const CCsDatum& x) { return x.def.name; };
  std::shared_ptr<CCsDatum> previous;
  {
    std::lock_guard lock(m_lock);
    // The displaced entry is remembered, and is null for a new name, so that PutBack can restore
    // the list if storing fails.
    previous = Named(m_datums, def.name, key);
    InsertOrReplace(m_datums, d, key);
  }
  // Runs after the block above has released the lock, because StoreUserEntries takes m_lock to
  // collect the entries.
  if (StoreUserEntries())
    return true;
  // Not stored: the catalogue keeps what it held, as the files do.
  std::lock_guard lock(m_lock);
  PutBack(m_datums, d, previous, key);
  return false;
}

bool CCsCatalogue::RemoveUserDatum(const std::wstring& name)
{
  auto key = [](const CCsDatum& x) { return x.def.name; };
  std::shared_ptr<CCsDatum> removed;
  {
    std::lock_guard lock(m_lock);
    removed = Named(m_datums, name, key);
    // Only entries marked as user entries can be removed; a datum read from the catalogue folder
    // is refused.
    if (!removed || !removed->user)
      return false;
    m_datums.erase(std::find(m_datums.begin(), m_datums.end(), removed));
  }
  if (StoreUserEntries())
    return true;
  std::lock_guard lock(m_lock);
  // The removed entry was the only one of its name, so this sorts it back into its old place.
  InsertOrReplace(m_datums, removed, key);
  return false;
}

bool CCsCatalogue::AddUserProjection(const CsProjectionDef& def)
{
  if (FindProjection(def.id))
    return false;
  return ReplaceUserProjection(def);
}

bool CCsCatalogue::ReplaceUserProjection(const CsProjectionDef& def)
{
  if (def.id.empty() || !FindMethod(def.method))
    return false;
  for (const auto* text : {&def.id, &def.name, &def.region, &def.grid})
    if (!NoSeparators(*text))
      return false;
  // The datum names are stored as one comma-separated field, so a comma within a name would be
  // read back as two datums.
  for (const auto& d : def.datums)
    if (!NoSeparators(d) || d.find(L',') != std::wstring::npos)
      return false;
  // The store's reader skips a line with a value that is no number: such a projection would be
  // reported stored and then be missing at the next start.
  for (const auto& parameter : def.parameters)
    if (!std::isfinite(parameter.second)) {
      Log(1, L"User projection refused, a parameter is not a finite number: " + def.id);
      return false;
    }
  auto p = std::make_shared<CCsProjection>();
  p->def = def;
  if (p->def.name.empty())
    p->def.name = def.id;
  p->user = true;
  auto key = [](const CCsProjection& x) { return x.def.id; };
  std::shared_ptr<CCsProjection> previous;
  {
    std::lock_guard lock(m_lock);
    previous = Named(m_projections, def.id, key);
    InsertOrReplace(m_projections, p, key);
  }
  if (StoreUserEntries())
    return true;
  std::lock_guard lock(m_lock);
  PutBack(m_projections, p, previous, key);
  return false;
}

bool CCsCatalogue::StoreUserEntries() const
{
  const std::wstring folder = CCsPathSettings::Instance().UserFolder();
  // Without a user folder there is nothing to write, and reporting success keeps the callers from
  // rolling their change back.
  if (folder.empty())
    return true; // kept for this session only
  std::wstring datums = L"# User datums: name | ellipsoid | dx dy dz rx ry rz ds | NADCON grid | note\n";
  std::wstring projections =
      L"# User projections: identifier | name | region | method | parameters | datums | grid\n";
  {
    // The lock covers only the building of the texts. The files are written after it is released,
    // so a slow disk does not hold up lookups.
    std::lock_guard lock(m_lock);
    for (const auto& d : m_datums)
      if (d->user)
        datums += DatumLine(d->def) + L"\n";
    for (const auto& p : m_projections)
      if (p->user)
        projections += ProjectionLine(p->def) + L"\n";
  }
  // The user projections name the user datums: both files are written out in full before either
  // replaces its predecessor, so a store that cannot be written (a full disk) leaves both as they
  // were, as the catalogue is left.
  platform::AtomicFile datumsFile, projectionsFile;
  const bool ok = datumsFile.Open(JoinPath(folder, L"UserDatums.txt")) && datumsFile.Write(ToUtf8(datums)) &&
                  projectionsFile.Open(JoinPath(folder, L"UserProjections.txt")) &&
                  projectionsFile.Write(ToUtf8(projections)) && datumsFile.Commit() &&
                  projectionsFile.Commit();
  if (!ok)
    Log(1, L"User catalogue entries cannot be stored in " + folder);
  return ok;
}

bool CCsCatalogue::RegisterDataFile(const std::wstring& name, const std::wstring& path)
{
  // Looked up before the lock is taken, since FindProjection locks too. The path is recorded even
  // when no projection has that name; the result only tells whether one was known at that moment.
  const bool known = FindProjection(name) != nullptr;
  std::lock_guard lock(m_lock);
  m_dataFiles[name] = path;
  return known;
}

std::wstring CCsCatalogue::DataFile(const std::wstring& name) const
{
  std::lock_guard lock(m_lock);
  const auto it = m_dataFiles.find(name);
  // An empty path means that no file was registered under the name, or that Release has cleared
  // the registrations since.
  return it == m_dataFiles.end() ? std::wstring() : it->second;
}

} // namespace qelv::csx
