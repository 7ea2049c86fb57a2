#include "platform/farthen/DxfReader.h"

#include "platform/farthen/DxfGroupReader.h"

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <string_view>
#include <system_error>
#include <utility>

namespace farthen {

std::uint32_t DxfDrawing::LayerIndex(const std::wstring& name)
{
  std::wstring key = name;
  for (wchar_t& c : key)
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  const auto found = m_layerIndex.find(key);
  if (found != m_layerIndex.end())
    return found->second;
  const auto index = static_cast<std::uint32_t>(layers.size());
  layers.push_back(DxfLayer{name, 7, false});
  m_layerIndex.emplace(std::move(key), index);
  return index;
}

namespace {

// One group of a record: its code and its value (a line of an ASCII file).
struct Group {
  int code = 0;
  std::string_view value;
  std::size_t line = 0; // line of the code
};

struct Failure {
  DxfStatus status;
  std::size_t line;
  std::string message;
};

std::string_view Trim(std::string_view s)
{
  return DxfTrim(s);
}

bool IsDwg(const char* data, std::size_t size)
{
  // A DWG file starts with its version: "AC10" or "AC1." and two digits ("AC1015", "AC1032").
  return size >= 6 && data[0] == 'A' && data[1] == 'C' && data[2] == '1' &&
         std::isdigit(static_cast<unsigned char>(data[3])) &&
         std::isdigit(static_cast<unsigned char>(data[4])) &&
         std::isdigit(static_cast<unsigned char>(data[5]));
}

// The groups of the shared tokenizer, with the checks this reader makes of every line and code.
class GroupStream {
public:
  explicit GroupStream(DxfGroupReader& reader) : m_reader(reader) {}

  // The next group; false at the end of the text. Throws Failure on a malformed pair. The value
  // stays valid until the next call.
  bool Next(Group& out)
  {
    DxfGroup g;
    switch (m_reader.Next(g)) {
    case DxfNext::End:
      return false;
    case DxfNext::Error:
      switch (m_reader.LastError()) {
      case DxfGroupError::LineTooLong:
        throw Failure{DxfStatus::TooLarge, m_reader.ErrorLine(), "a line is too long"};
      case DxfGroupError::NulByte:
        throw Failure{DxfStatus::Malformed, m_reader.ErrorLine(), "a line holds a NUL byte"};
      case DxfGroupError::Truncated:
        throw Failure{DxfStatus::Malformed, m_reader.ErrorLine(), "the file ends after a group code"};
      default:
        throw Failure{DxfStatus::CannotOpen, m_reader.ErrorLine(), "the file cannot be read"};
      }
    case DxfNext::Group:
      break;
    }
    if (!g.codeValid || g.code < 0 || g.code > 1071)
      throw Failure{DxfStatus::Malformed, g.line, "a group code was expected"};
    out.code = g.code;
    out.line = g.line;
    // A binary file's numbers arrive typed: they are written as the text an ASCII file would
    // hold (reals in the shortest form that reads back exactly), so that one parser reads both.
    switch (g.kind) {
    case DxfValueKind::Real:
    case DxfValueKind::Integer: {
      const auto [end, ec] = g.kind == DxfValueKind::Real
                                 ? std::to_chars(m_number, m_number + sizeof m_number, g.real)
                                 : std::to_chars(m_number, m_number + sizeof m_number, g.integer);
      out.value = ec == std::errc() ? std::string_view(m_number, static_cast<std::size_t>(end - m_number))
                                    : std::string_view();
      break;
    }
    default:
      out.value = g.text;
      break;
    }
    return true;
  }

  double Percent() const
  {
    const std::uint64_t size = m_reader.Size();
    return size ? 100.0 * double(m_reader.Offset()) / double(size) : 100.0;
  }

private:
  DxfGroupReader& m_reader;
  char m_number[64] = {}; // the text of a binary group's number
};

// The groups of one entity or table record, after its "0" group.
// Takes a polyline's vertices, written in the coordinates of its own plane (its elevation the
// height along the extrusion), into world ones by the drawing format's arbitrary-axis rule. A
// plane that faces down is the plan seen from below: its arcs turn the other way in the plan. An
// extrusion of no length, or the plan's own, leaves the vertices as they are; only then is false
// returned.
bool PlaneToWorld(std::vector<DxfVertex>& vertices, const double extrusion[3])
{
  // Scaled by its largest component first, so that no finite extrusion overflows its length.
  const double largest =
      std::max({std::fabs(extrusion[0]), std::fabs(extrusion[1]), std::fabs(extrusion[2])});
  if (!(largest > 0.0) || (extrusion[0] == 0.0 && extrusion[1] == 0.0 && extrusion[2] > 0.0))
    return false;
  double n[3] = {extrusion[0] / largest, extrusion[1] / largest, extrusion[2] / largest};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& c : n)
    c /= length;
  const auto cross = [](const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    const double l = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int i = 0; i < 3; ++i)
      out[i] /= l;
  };
  static constexpr double kWorldY[3] = {0.0, 1.0, 0.0}, kWorldZ[3] = {0.0, 0.0, 1.0};
  const bool nearPole = std::fabs(n[0]) < 1.0 / 64.0 && std::fabs(n[1]) < 1.0 / 64.0;
  double ax[3], ay[3];
  cross(nearPole ? kWorldY : kWorldZ, n, ax);
  cross(n, ax, ay);
  const bool facesDown = n[2] < 0.0;
  for (DxfVertex& v : vertices) {
    const double x = v.x, y = v.y, z = v.z;
    v.x = x * ax[0] + y * ay[0] + z * n[0];
    v.y = x * ax[1] + y * ay[1] + z * n[1];
    v.z = x * ax[2] + y * ay[2] + z * n[2];
    if (facesDown)
      v.bulge = -v.bulge;
  }
  return true;
}

// A TEXT's insertion point and rotation are in its own plane: the point is taken into the plan as
// a polyline's vertices are, and the rotation becomes the direction its baseline runs in the
// plan. A baseline that runs straight up or down has no direction in the plan and keeps its angle.
void TextPlaneToWorld(DxfText& t, const double extrusion[3])
{
  const double angle = t.rotation * M_PI / 180.0;
  std::vector<DxfVertex> placed{{t.x, t.y, t.z, 0.0}, {std::cos(angle), std::sin(angle), 0.0, 0.0}};
  if (!PlaneToWorld(placed, extrusion))
    return;
  t.x = placed[0].x;
  t.y = placed[0].y;
  t.z = placed[0].z;
  if (std::hypot(placed[1].x, placed[1].y) > 1e-9)
    t.rotation = std::atan2(placed[1].y, placed[1].x) * 180.0 / M_PI;
}

struct Record {
  std::string type;
  std::size_t line = 0;
  std::vector<Group> groups;
  std::string values; // the groups' values, one after the other

  // Keeps a group whose value lives in the tokenizer's buffer; Seal points the values here.
  void Keep(const Group& g)
  {
    groups.push_back(Group{g.code, std::string_view(), g.line});
    m_spans.emplace_back(values.size(), g.value.size());
    values.append(g.value);
  }
  void Seal()
  {
    for (std::size_t i = 0; i < groups.size(); ++i)
      groups[i].value = std::string_view(values.data() + m_spans[i].first, m_spans[i].second);
  }

private:
  std::vector<std::pair<std::size_t, std::size_t>> m_spans; // offset and length in `values`
};

class Parser {
public:
  Parser(const DxfLimits& limits, unsigned what, DxfDrawing& out) : m_limits(limits), m_what(what), m_out(out)
  {
  }

  void Run(GroupStream& in, DxfProgress progress, void* context)
  {
    Group g;
    bool more = in.Next(g);
    std::size_t sinceReport = 0;
    while (more) {
      if (g.code == 999) { // comment
        more = in.Next(g);
        continue;
      }
      if (g.code != 0)
        throw Failure{DxfStatus::Malformed, g.line, "a record must start with group 0"};
      Record r;
      r.type = std::string(Trim(g.value));
      r.line = g.line;
      for (more = in.Next(g); more && g.code != 0; more = in.Next(g)) {
        if (g.code == 999)
          continue;
        if (r.groups.size() >= m_limits.maxRecordGroups)
          throw Failure{DxfStatus::TooLarge, g.line, "a record has too many groups"};
        r.Keep(g);
      }
      r.Seal();
      Handle(r);
      if (m_ended)
        break;
      if (progress && ++sinceReport >= 4096) {
        sinceReport = 0;
        if (!progress(in.Percent(), context))
          throw Failure{DxfStatus::Cancelled, 0, "the read was cancelled"};
      }
    }
    if (!m_ended && m_inSection)
      throw Failure{DxfStatus::Malformed, 0, "the file ends inside a section"};
    if (!m_sawSection && !m_ended)
      throw Failure{DxfStatus::Malformed, 0, "the file has no DXF sections"};
    FinishPolyline();
    if (progress && !progress(100.0, context))
      throw Failure{DxfStatus::Cancelled, 0, "the read was cancelled"};
  }

private:
  void Handle(const Record& r)
  {
    if (r.type == "EOF") {
      if (m_inSection)
        throw Failure{DxfStatus::Malformed, r.line, "EOF inside a section"};
      m_ended = true;
      return;
    }
    if (r.type == "SECTION") {
      if (m_inSection)
        throw Failure{DxfStatus::Malformed, r.line, "a section starts inside a section"};
      m_inSection = true;
      m_sawSection = true;
      m_section =
          r.groups.empty() || r.groups.front().code != 2 ? std::string() : std::string(Trim(r.groups.front().value));
      if (m_section == "HEADER")
        SectionHeader(r.groups);
      return;
    }
    if (r.type == "ENDSEC") {
      if (!m_inSection)
        throw Failure{DxfStatus::Malformed, r.line, "ENDSEC outside a section"};
      FinishPolyline();
      m_inSection = false;
      m_section = {};
      return;
    }
    if (!m_inSection)
      throw Failure{DxfStatus::Malformed, r.line, "a record outside any section"};
    if (m_section == "TABLES") {
      if (r.type == "LAYER")
        LayerRecord(r);
    } else if (m_section == "ENTITIES")
      Entity(r);
  }

  // The header variables arrive as the SECTION record's groups: "9 $NAME" and its values.
  void SectionHeader(const std::vector<Group>& groups)
  {
    std::string_view variable;
    for (const Group& g : groups) {
      if (g.code == 9)
        variable = Trim(g.value);
      else if (variable == "$ACADVER" && g.code == 1)
        m_version = std::string(Trim(g.value));
      else if (variable == "$INSUNITS" && g.code == 70)
        m_out.insunits = HeaderInt(g);
    }
  }

  void LayerRecord(const Record& r)
  {
    std::wstring name;
    int color = 7;
    bool haveName = false;
    for (const Group& g : r.groups) {
      if (g.code == 2) {
        name = Text(g);
        haveName = true;
      } else if (g.code == 62)
        color = Int(g, -256, 256);
    }
    if (!haveName)
      return;
    const std::size_t before = m_out.layers.size();
    const std::uint32_t index = Layer(name, r.line);
    if (index < before && m_out.layers.size() == before && color == 7)
      return; // a second record of a known layer without a colour of its own
    DxfLayer& layer = m_out.layers[index];
    layer.off = color < 0;
    const int c = std::abs(color);
    layer.color = c >= 1 && c <= 255 ? c : 7;
  }

  std::uint32_t Layer(const std::wstring& name, std::size_t line)
  {
    const std::size_t before = m_out.layers.size();
    const std::uint32_t index = m_out.LayerIndex(name.empty() ? std::wstring(L"0") : name);
    if (m_out.layers.size() > before && m_out.layers.size() > m_limits.maxLayers)
      throw Failure{DxfStatus::TooLarge, line, "the drawing has too many layers"};
    return index;
  }

  void CountEntity(std::size_t line)
  {
    if (++m_entities > m_limits.maxEntities)
      throw Failure{DxfStatus::TooLarge, line, "the drawing has too many entities"};
  }

  // --- Values ---

  double Number(const Group& g) const
  {
    const std::string_view v = Trim(g.value);
    double d = 0.0;
    const char* first = v.data();
    const char* last = v.data() + v.size();
    // A '+' may lead the digits; one before a '-' stays, so that "+-5" is refused.
    if (last - first > 1 && *first == '+' && first[1] != '-')
      ++first;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (first == last || ec != std::errc() || end != last || !std::isfinite(d))
      throw Failure{DxfStatus::Malformed, g.line + 1, "a number was expected"};
    return d;
  }

  double Coordinate(const Group& g) const
  {
    const double d = Number(g);
    if (std::fabs(d) > m_limits.maxAbsCoordinate)
      throw Failure{DxfStatus::TooLarge, g.line + 1, "a coordinate is out of range"};
    return d;
  }

  // A header value as an integer; 0 (nothing declared) when it is none: a header variable the
  // reader does not understand never refuses the drawing.
  static int HeaderInt(const Group& g)
  {
    const std::string_view v = Trim(g.value);
    int i = 0;
    const char* first = v.data();
    const char* last = v.data() + v.size();
    // A '+' may lead the digits, as in the drawing's other numbers.
    if (last - first > 1 && *first == '+' && first[1] != '-')
      ++first;
    const auto [end, ec] = std::from_chars(first, last, i);
    return ec == std::errc() && end == last ? i : 0;
  }

  int Int(const Group& g, int low, int high) const
  {
    const std::string_view v = Trim(g.value);
    long long i = 0;
    const char* first = v.data();
    const char* last = v.data() + v.size();
    // A '+' may lead the digits; one before a '-' stays, so that "+-5" is refused.
    if (last - first > 1 && *first == '+' && first[1] != '-')
      ++first;
    const auto [end, ec] = std::from_chars(first, last, i);
    if (first == last || ec != std::errc() || end != last)
      throw Failure{DxfStatus::Malformed, g.line + 1, "an integer was expected"};
    if (i < low || i > high)
      throw Failure{DxfStatus::Malformed, g.line + 1, "an integer is out of range"};
    return static_cast<int>(i);
  }

  bool Utf8Text() const
  {
    // Drawings of the 2007 format on (AC1021 and later) store text in UTF-8.
    return m_version.size() == 6 && m_version.compare(0, 2, "AC") == 0 && m_version >= "AC1021";
  }

  // A text value, decoded from the drawing's code page, with the \U+XXXX escapes resolved.
  std::wstring Text(const Group& g) const
  {
    std::string_view v = g.value;
    if (v.size() > m_limits.maxTextChars)
      v = v.substr(0, m_limits.maxTextChars);
    std::wstring raw;
    if (Utf8Text()) {
      const CString text = platform::FromUtf8(v);
      raw.assign(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    } else {
      raw = platform::FromAnsi(v.data(), v.size());
    }
    std::wstring out;
    out.reserve(raw.size());
    // The code of the escape "\U+XXXX" at `at`, or 0 when there is none.
    const auto escaped = [&raw](std::size_t at) -> unsigned {
      if (at + 6 >= raw.size() || raw[at] != L'\\' || (raw[at + 1] != L'U' && raw[at + 1] != L'u') ||
          raw[at + 2] != L'+')
        return 0;
      unsigned code = 0;
      for (std::size_t k = 3; k < 7; ++k) {
        const wchar_t c = raw[at + k];
        unsigned digit;
        if (c >= L'0' && c <= L'9')
          digit = unsigned(c - L'0');
        else if (c >= L'a' && c <= L'f')
          digit = unsigned(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
          digit = unsigned(c - L'A' + 10);
        else
          return 0;
        code = code * 16 + digit;
      }
      return code;
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (const unsigned code = escaped(i)) {
        if (!(code >= 0xD800 && code <= 0xDFFF)) {
          out.push_back(static_cast<wchar_t>(code));
          i += 6;
          continue;
        }
        // A character beyond 16 bits is the escapes of its surrogate pair, one after the other.
        const unsigned low = code < 0xDC00 ? escaped(i + 7) : 0;
        if (low >= 0xDC00 && low <= 0xDFFF) {
          out.push_back(static_cast<wchar_t>(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)));
          i += 13;
          continue;
        }
      }
      if (raw[i] == L'%' && i + 2 < raw.size() && raw[i + 1] == L'%') {
        const wchar_t c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(raw[i + 2])));
        const wchar_t special = c == L'd'   ? L'\u00B0'
                                : c == L'p' ? L'\u00B1'
                                : c == L'c' ? L'\u2300'
                                : c == L'%' ? L'%'
                                            : 0;
        if (special) {
          out.push_back(special);
          i += 2;
          continue;
        }
        if (c == L'o' || c == L'u') { // overline and underline switches draw nothing
          i += 2;
          continue;
        }
      }
      out.push_back(raw[i]);
    }
    return out;
  }

  // The plain text of a multi-line text: paragraph breaks become spaces, formatting codes go.
  static std::wstring PlainMText(const std::wstring& s)
  {
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const wchar_t c = s[i];
      if (c == L'{' || c == L'}')
        continue;
      if (c == L'\\' && i + 1 < s.size()) {
        const wchar_t k = s[i + 1];
        if (k == L'P' || k == L'~') {
          out.push_back(L' ');
          ++i;
        } else if (k == L'\\' || k == L'{' || k == L'}') {
          out.push_back(k);
          ++i;
        } else if (std::wcschr(L"fFHWQTACcpa", k)) {
          const std::size_t end = s.find(L';', i + 2);
          i = end == std::wstring::npos ? s.size() : end;
        } else if (std::wcschr(L"LlOoKkN", k)) {
          ++i;
        } else if (k == L'S') { // stacked text "\Sa^b;": keep a and b
          const std::size_t end = s.find(L';', i + 2);
          const std::wstring stacked =
              s.substr(i + 2, end == std::wstring::npos ? std::wstring::npos : end - i - 2);
          for (wchar_t sc : stacked)
            out.push_back(sc == L'^' || sc == L'#' ? L'/' : sc);
          i = end == std::wstring::npos ? s.size() : end;
        } else {
          out.push_back(c);
        }
        continue;
      }
      out.push_back(c);
    }
    return out;
  }

  // --- Entities ---

  void Entity(const Record& r)
  {
    if (r.type == "VERTEX") {
      if (m_polylineOpen)
        Vertex(r);
      return; // a vertex outside a polyline (or of a skipped mesh) is ignored
    }
    if (r.type == "SEQEND") {
      FinishPolyline();
      return;
    }
    FinishPolyline(); // a POLYLINE without its SEQEND ends at the next entity
    if (r.type == "POINT")
      Point(r);
    else if (r.type == "TEXT" || r.type == "MTEXT")
      TextEntity(r, r.type == "MTEXT");
    else if (r.type == "LINE")
      Line(r);
    else if (r.type == "LWPOLYLINE")
      LwPolyline(r);
    else if (r.type == "POLYLINE")
      StartPolyline(r);
    else if (r.type == "3DFACE")
      Face(r);
  }

  // The entity's layer (group 8), "0" when it names none.
  std::uint32_t EntityLayer(const Record& r)
  {
    for (const Group& g : r.groups)
      if (g.code == 8)
        return Layer(Text(g), r.line);
    return Layer(L"0", r.line);
  }

  // The colour group common to every entity.
  void Common(const Group& g, int& color)
  {
    if (g.code == 62) {
      const int c = std::abs(Int(g, -256, 256));
      color = c >= 1 && c <= 255 ? c : kColorByLayer;
    }
  }

  void Point(const Record& r)
  {
    if (!(m_what & kReadPoints))
      return;
    CountEntity(r.line);
    DxfPoint p;
    p.layer = EntityLayer(r);
    bool ours = false;
    for (const Group& g : r.groups) {
      Common(g, p.color);
      switch (g.code) {
      case 10:
        p.x = Coordinate(g);
        break;
      case 20:
        p.y = Coordinate(g);
        break;
      case 30:
        p.z = Coordinate(g);
        break;
      case 1001:
        ours = Trim(g.value) == "VELMORA";
        break;
      case 1000:
        if (ours && p.name.empty())
          p.name = Text(g);
        break;
      default:
        break;
      }
    }
    m_out.points.push_back(std::move(p));
  }

  void TextEntity(const Record& r, bool multiline)
  {
    if (!(m_what & kReadLabels))
      return;
    CountEntity(r.line);
    DxfText t;
    t.layer = EntityLayer(r);
    std::wstring chunks, last;
    double directionX = 0.0, directionY = 0.0;
    double extrusion[3] = {0.0, 0.0, 1.0};
    for (const Group& g : r.groups) {
      // An MTEXT's own groups end at its embedded object (group 101), whose points, height and
      // direction are not the text's.
      if (multiline && g.code == 101)
        break;
      Common(g, t.color);
      switch (g.code) {
      case 10:
        t.x = Coordinate(g);
        break;
      case 20:
        t.y = Coordinate(g);
        break;
      case 30:
        t.z = Coordinate(g);
        break;
      case 40:
        t.height = Coordinate(g);
        break;
      case 50:
        t.rotation = Coordinate(g);
        break;
      case 11:
        if (multiline)
          directionX = Coordinate(g);
        break;
      case 21:
        if (multiline)
          directionY = Coordinate(g);
        break;
      case 210:
      case 220:
      case 230:
        extrusion[g.code / 10 - 21] = Number(g);
        break;
      case 1:
        last = Text(g);
        break;
      case 3:
        if (multiline && chunks.size() < m_limits.maxTextChars)
          chunks += Text(g);
        break;
      default:
        break;
      }
    }
    std::wstring text = chunks + last;
    if (text.size() > m_limits.maxTextChars)
      text.resize(m_limits.maxTextChars);
    t.text = multiline ? PlainMText(text) : text;
    if (multiline && (directionX != 0.0 || directionY != 0.0))
      t.rotation = std::atan2(directionY, directionX) * 180.0 / M_PI;
    if (!multiline)
      TextPlaneToWorld(t, extrusion);
    if (!(t.height > 0.0))
      t.height = 1.0;
    m_out.texts.push_back(std::move(t));
  }

  void Line(const Record& r)
  {
    if (!(m_what & kReadLinework))
      return;
    CountEntity(r.line);
    DxfPolyline p;
    p.layer = EntityLayer(r);
    p.vertices.resize(2);
    for (const Group& g : r.groups) {
      Common(g, p.color);
      switch (g.code) {
      case 10:
        p.vertices[0].x = Coordinate(g);
        break;
      case 20:
        p.vertices[0].y = Coordinate(g);
        break;
      case 30:
        p.vertices[0].z = Coordinate(g);
        break;
      case 11:
        p.vertices[1].x = Coordinate(g);
        break;
      case 21:
        p.vertices[1].y = Coordinate(g);
        break;
      case 31:
        p.vertices[1].z = Coordinate(g);
        break;
      default:
        break;
      }
    }
    m_out.polylines.push_back(std::move(p));
  }

  void AddVertex(DxfPolyline& p, std::size_t line)
  {
    if (p.vertices.size() >= m_limits.maxPolylineVertices)
      throw Failure{DxfStatus::TooLarge, line, "a polyline has too many vertices"};
    p.vertices.emplace_back();
  }

  void LwPolyline(const Record& r)
  {
    if (!(m_what & kReadLinework))
      return;
    CountEntity(r.line);
    DxfPolyline p;
    p.layer = EntityLayer(r);
    double elevation = 0.0;
    double extrusion[3] = {0.0, 0.0, 1.0};
    for (const Group& g : r.groups) {
      Common(g, p.color);
      switch (g.code) {
      case 10:
        AddVertex(p, g.line);
        p.vertices.back().x = Coordinate(g);
        break;
      case 20:
        if (p.vertices.empty())
          throw Failure{DxfStatus::Malformed, g.line, "a vertex Y before its X"};
        p.vertices.back().y = Coordinate(g);
        break;
      case 42:
        if (p.vertices.empty())
          throw Failure{DxfStatus::Malformed, g.line, "a bulge before its vertex"};
        p.vertices.back().bulge = Bulge(g);
        break;
      case 38:
        elevation = Coordinate(g);
        break;
      case 70:
        p.closed = (Int(g, -32768, 65535) & 1) != 0;
        break;
      case 210:
      case 220:
      case 230:
        extrusion[g.code / 10 - 21] = Number(g);
        break;
      default:
        break;
      }
    }
    for (DxfVertex& v : p.vertices)
      v.z = elevation;
    PlaneToWorld(p.vertices, extrusion);
    if (p.vertices.size() >= 2)
      m_out.polylines.push_back(std::move(p));
  }

  double Bulge(const Group& g) const
  {
    // tan(sweep / 4): a full circle would be infinite; beyond 1e6 nothing sensible remains.
    const double b = Number(g);
    if (std::fabs(b) > 1e6)
      throw Failure{DxfStatus::Malformed, g.line + 1, "a bulge is out of range"};
    return b;
  }

  void StartPolyline(const Record& r)
  {
    int flags = 0;
    m_polyline = DxfPolyline();
    // A polyline without an elevation group lies at 0, whatever a skipped mesh before it declared.
    m_polylineElevation = 0.0;
    m_polylineExtrusion[0] = m_polylineExtrusion[1] = 0.0;
    m_polylineExtrusion[2] = 1.0;
    m_polyline.layer = EntityLayer(r);
    for (const Group& g : r.groups) {
      Common(g, m_polyline.color);
      if (g.code == 70)
        flags = Int(g, -32768, 65535);
      else if (g.code == 30)
        m_polylineElevation = Coordinate(g);
      else if (g.code == 210 || g.code == 220 || g.code == 230)
        m_polylineExtrusion[g.code / 10 - 21] = Number(g);
    }
    // A 3D polyline's vertices are world coordinates: its extrusion places nothing.
    m_polylinePlanar = (flags & 8) == 0;
    // Polygon and polyface meshes (16, 64) are not linework.
    if (!(m_what & kReadLinework) || (flags & (16 | 64)))
      return;
    CountEntity(r.line);
    m_polyline.closed = (flags & 1) != 0;
    m_polylineOpen = true;
  }

  void Vertex(const Record& r)
  {
    AddVertex(m_polyline, r.line);
    DxfVertex& v = m_polyline.vertices.back();
    v.z = m_polylineElevation;
    for (const Group& g : r.groups) {
      switch (g.code) {
      case 10:
        v.x = Coordinate(g);
        break;
      case 20:
        v.y = Coordinate(g);
        break;
      case 30:
        v.z = Coordinate(g);
        break;
      case 42:
        v.bulge = Bulge(g);
        break;
      case 70:
        if (Int(g, -32768, 65535) & 16) { // a spline frame control point is no vertex of the line
          m_polyline.vertices.pop_back();
          return;
        }
        break;
      default:
        break;
      }
    }
  }

  void FinishPolyline()
  {
    if (!m_polylineOpen)
      return;
    m_polylineOpen = false;
    m_polylineElevation = 0.0;
    if (m_polylinePlanar)
      PlaneToWorld(m_polyline.vertices, m_polylineExtrusion);
    if (m_polyline.vertices.size() >= 2)
      m_out.polylines.push_back(std::move(m_polyline));
    m_polyline = DxfPolyline();
  }

  void Face(const Record& r)
  {
    if (!(m_what & kReadFaces))
      return;
    CountEntity(r.line);
    DxfFace f;
    f.layer = EntityLayer(r);
    int dummyColor = 0;
    bool fourth = false;
    for (const Group& g : r.groups) {
      Common(g, dummyColor);
      if (g.code >= 10 && g.code <= 33 && g.code % 10 <= 3) {
        const int axis = g.code / 10 - 1; // 0 x, 1 y, 2 z
        const int corner = g.code % 10;
        f.corner[corner][axis] = Coordinate(g);
        if (corner == 3)
          fourth = true;
      }
    }
    if (!fourth) // a face without its fourth corner is a triangle
      std::copy(f.corner[2], f.corner[2] + 3, f.corner[3]);
    m_out.faces.push_back(f);
  }

  const DxfLimits& m_limits;
  unsigned m_what;
  DxfDrawing& m_out;
  bool m_inSection = false;
  bool m_ended = false;
  bool m_sawSection = false;
  std::string m_section;
  std::string m_version;
  std::size_t m_entities = 0;
  bool m_polylineOpen = false;
  double m_polylineElevation = 0.0;
  double m_polylineExtrusion[3] = {0.0, 0.0, 1.0};
  bool m_polylinePlanar = true;
  DxfPolyline m_polyline;
};

} // namespace

namespace {

// Reads the drawing from an opened tokenizer, ASCII or binary; refuses DWG by its first bytes.
DxfReadResult ReadGroups(DxfGroupReader& reader, const DxfLimits& limits, unsigned what, DxfDrawing& out,
                         DxfProgress progress, void* context)
{
  DxfReadResult result;
  const std::string_view head = reader.Lookahead(DxfGroupReader::kBinarySentinelSize);
  if (!reader.IsBinary() && IsDwg(head.data(), head.size()))
    result.status = DxfStatus::DwgNotSupported;
  if (!result.ok()) {
    result.message = DxfReader::StatusText(result.status);
    return result;
  }
  try {
    if (head.empty() && !reader.IsBinary())
      throw Failure{DxfStatus::Malformed, 0, "the file is empty"};
    GroupStream in(reader);
    Parser parser(limits, what, out);
    parser.Run(in, progress, context);
  } catch (const Failure& f) {
    out.Clear();
    result.status = f.status;
    result.line = f.line;
    result.message = f.message;
  } catch (const std::bad_alloc&) {
    out.Clear();
    result.status = DxfStatus::TooLarge;
    result.message = "not enough memory for the drawing";
  }
  return result;
}

} // namespace

DxfReadResult DxfReader::Read(const char* data, std::size_t size, unsigned what, DxfDrawing& out,
                              DxfProgress progress, void* context) const
{
  out.Clear();
  if (!data)
    size = 0;
  if (size > m_limits.maxFileBytes && !DxfGroupReader::LooksBinary(data, size) && !IsDwg(data, size)) {
    DxfReadResult result;
    result.status = DxfStatus::TooLarge;
    result.message = "the file is too large";
    return result;
  }
  DxfGroupReader reader(m_limits.maxLineChars);
  reader.OpenMemory(data, size);
  return ReadGroups(reader, m_limits, what, out, progress, context);
}

DxfReadResult DxfReader::ReadFile(const wchar_t* path, unsigned what, DxfDrawing& out, DxfProgress progress,
                                  void* context) const
{
  out.Clear();
  DxfReadResult result;
  DxfGroupReader reader(m_limits.maxLineChars);
  if (!reader.Open(path)) {
    result.status = DxfStatus::CannotOpen;
    result.message = StatusText(result.status);
    return result;
  }
  if (reader.Size() > m_limits.maxFileBytes) {
    result.status = DxfStatus::TooLarge;
    result.message = "the file is too large";
    return result;
  }
  return ReadGroups(reader, m_limits, what, out, progress, context);
}

std::string DxfReader::StatusText(DxfStatus status)
{
  switch (status) {
  case DxfStatus::Ok:
    return "";
  case DxfStatus::CannotOpen:
    return "The drawing file cannot be opened.";
  case DxfStatus::DwgNotSupported:
    return "DWG drawings are not supported: drawings are read and written as ASCII DXF files (*.dxf).";
  case DxfStatus::BinaryDxf:
    return "Binary DXF files are not supported: save the drawing as an ASCII DXF file and open that.";
  case DxfStatus::Malformed:
    return "The file is not a well-formed ASCII DXF drawing.";
  case DxfStatus::TooLarge:
    return "The drawing is too large to be read.";
  case DxfStatus::Cancelled:
    return "The drawing was not read: cancelled.";
  }
  return "";
}

} // namespace farthen
