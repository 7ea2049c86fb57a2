/*
 * Builds the text of a whole DXF file in one string. DxfWriter::Write makes a single pass: header,
 * tables, then entities. Each value goes through Out, which appends a group as a code line and a
 * value line, and names and labels are first encoded by Out::Text. Entities refer to their layer
 * by name, so the layer table and the entities both pass names through LayerName; if only one did,
 * an entity would point at a layer the table lacks.
 */
#include "platform/farthen/DxfWriter.h"

#include "platform/base/CodePage.h"

#include <charconv>
#include <cstdio>
#include <cwchar>

namespace farthen {

namespace {

class Out {
public:
  void Group(int code, const char* value)
  {
    char head[16];
    // Codes are padded to three places, so 0 is written as two spaces and a 0, while 1001 takes
    // its full four digits.
    std::snprintf(head, sizeof head, "%3d\r\n", code);
    m_text += head;
    m_text += value;
    m_text += "\r\n";
  }
  void Group(int code, const std::string& value) { Group(code, value.c_str()); }
  void Int(int code, int value) { Group(code, std::to_string(value)); }
  void Real(int code, double value)
  {
    char buffer[64];
    // to_chars gives the shortest digits that read back as the same double and ignores the locale,
    // so the decimal sign stays a point. The last byte of the buffer is kept for the terminator.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *end = '\0';
    // R12 readers expect a decimal point in a real value.
    std::string text(buffer);
    // 5 is printed as "5" and becomes "5.0"; a value with a point or an exponent, such as 1e+30,
    // stays as it is.
    if (text.find_first_of(".eEn") == std::string::npos)
      text += ".0";
    Group(code, text);
  }
  // A text in the drawing's code page (Windows-1252), other characters as \U+XXXX (those beyond
  // 16 bits as two, their surrogate pair); line breaks, which would end the value, become spaces.
  void Text(int code, const std::wstring& text)
  {
    std::string out;
    for (wchar_t c : text) {
      if (c == L'\r' || c == L'\n')
        c = L' ';
      // A character is written as a plain byte only if the trip to the code page and back returns
      // it unchanged, so a substitute is not mistaken for the character. A null character matches
      // no branch and is dropped.
      const std::string ansi = platform::ToAnsi(&c, 1);
      const std::wstring back = platform::FromAnsi(ansi.data(), ansi.size());
      if (back.size() == 1 && back[0] == c && c != 0) {
        out += ansi;
      } else if (c > 0 && c <= 0xFFFF) {
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c));
        out += escape;
      } else if (c > 0xFFFF && c <= 0x10FFFF) {
        // Beyond 16 bits: the escapes of its surrogate pair, as a 16-bit text holds it.
        const unsigned v = static_cast<unsigned>(c) - 0x10000;
        char escape[32];
        // For U+1F600, v is 0xF600: the upper part gives D83D and the low ten bits DE00.
        std::snprintf(escape, sizeof escape, "\\U+%04X\\U+%04X", 0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF));
        out += escape;
      }
    }
    Group(code, out);
  }
  void Point(int code, double x, double y, double z)
  {
    // Code 10 gives the groups 10, 20 and 30; code 13 gives 13, 23 and 33.
    Real(code, x);
    Real(code + 10, y);
    Real(code + 20, z);
  }
  std::string& Result() { return m_text; }

private:
  std::string m_text;
};

const std::wstring& NameOf(const DxfDrawing& d, std::uint32_t layer)
{
  // Static, because a reference to it is returned when the layer index is past the table.
  static const std::wstring zero = L"0";
  return layer < d.layers.size() ? d.layers[layer].name : zero;
}

void Common(Out& o, const DxfDrawing& d, const char* type, std::uint32_t layer, int color)
{
  o.Group(0, type);
  o.Text(8, DxfWriter::LayerName(NameOf(d, layer)));
  // Without group 62 an entity takes the colour of its layer.
  if (color >= 1 && color <= 255)
    o.Int(62, color);
}

} // namespace

std::wstring DxfWriter::LayerName(const std::wstring& name)
{
  // The cut comes first; the replacement below is one for one and keeps the length. Control
  // characters also become '_'.
  std::wstring out = name.empty() ? std::wstring(L"0") : name.substr(0, 255);
  for (wchar_t& c : out)
    if (c < 0x20 || std::wcschr(L"<>/\\\":;?*|=`", c))
      c = L'_';
  return out;
}

std::string DxfWriter::Write(const DxfDrawing& d)
{
  Out o;
  o.Group(0, "SECTION");
  o.Group(2, "HEADER");
  o.Group(9, "$ACADVER");
  o.Group(1, "AC1009");
  o.Group(9, "$DWGCODEPAGE");
  o.Group(3, "ANSI_1252");
  o.Group(0, "ENDSEC");

  o.Group(0, "SECTION");
  o.Group(2, "TABLES");
  o.Group(0, "TABLE");
  o.Group(2, "LTYPE");
  // The line type has to be defined here because the layers below name it in group 6.
  o.Int(70, 1);
  o.Group(0, "LTYPE");
  o.Group(2, "CONTINUOUS");
  o.Int(70, 0);
  o.Group(3, "Solid line");
  o.Int(72, 65);
  o.Int(73, 0);
  o.Real(40, 0.0);
  o.Group(0, "ENDTAB");
  o.Group(0, "TABLE");
  o.Group(2, "LAYER");
  o.Int(70, static_cast<int>(d.layers.size()));
  for (const DxfLayer& layer : d.layers) {
    o.Group(0, "LAYER");
    o.Text(2, LayerName(layer.name));
    o.Int(70, 0);
    // A colour outside 1 to 255 becomes 7. A layer that is off is marked by a negative colour: 3
    // is written as -3.
    const int color = layer.color >= 1 && layer.color <= 255 ? layer.color : 7;
    o.Int(62, layer.off ? -color : color);
    o.Group(6, "CONTINUOUS");
  }
  o.Group(0, "ENDTAB");
  o.Group(0, "TABLE");
  // Registers the application name under which the points below carry their extended data.
  o.Group(2, "APPID");
  o.Int(70, 1);
  o.Group(0, "APPID");
  o.Group(2, "VELMORA");
  o.Int(70, 0);
  o.Group(0, "ENDTAB");
  o.Group(0, "ENDSEC");

  o.Group(0, "SECTION");
  o.Group(2, "ENTITIES");
  for (const DxfPoint& p : d.points) {
    Common(o, d, "POINT", p.layer, p.color);
    o.Point(10, p.x, p.y, p.z);
    if (!p.name.empty()) {
      o.Group(1001, "VELMORA");
      o.Text(1000, p.name.substr(0, 255));
    }
  }
  for (const DxfText& t : d.texts) {
    Common(o, d, "TEXT", t.layer, t.color);
    o.Point(10, t.x, t.y, t.z);
    o.Real(40, t.height);
    o.Text(1, t.text.substr(0, 255));
    if (t.rotation != 0.0)
      o.Real(50, t.rotation);
  }
  for (const DxfPolyline& p : d.polylines) {
    // Skipping short polylines also guarantees that front() below has a vertex.
    if (p.vertices.size() < 2)
      continue;
    Common(o, d, "POLYLINE", p.layer, p.color);
    // Announces that VERTEX records follow, up to the SEQEND.
    o.Int(66, 1);
    o.Point(10, 0.0, 0.0, p.vertices.front().z);
    // A polyline with arcs is a 2D polyline (bulges exist only there); its vertices still carry
    // their own elevations, which drawing programs keep as data. Without arcs it is a 3D
    // polyline, whose vertices are 3D points.
    bool arcs = false;
    for (const DxfVertex& v : p.vertices)
      arcs = arcs || v.bulge != 0.0;
    // Bit 1 means closed and bit 8 a 3D polyline: a closed one gets 9 without arcs and 1 with
    // them.
    o.Int(70, (p.closed ? 1 : 0) | (arcs ? 0 : 8));
    for (const DxfVertex& v : p.vertices) {
      Common(o, d, "VERTEX", p.layer, p.color);
      o.Point(10, v.x, v.y, v.z);
      if (v.bulge != 0.0)
        o.Real(42, v.bulge);
      // Marks a vertex of a 3D polyline, and so must go with bit 8 above.
      if (!arcs)
        o.Int(70, 32);
    }
    Common(o, d, "SEQEND", p.layer, p.color);
  }
  for (const DxfFace& f : d.faces) {
    Common(o, d, "3DFACE", f.layer, kColorByLayer);
    for (int c = 0; c < 4; ++c)
      o.Point(10 + c, f.corner[c][0], f.corner[c][1], f.corner[c][2]);
  }
  o.Group(0, "ENDSEC");
  o.Group(0, "EOF");
  // Result returns a reference, so without the move the whole text would be copied.
  return std::move(o.Result());
}

} // namespace farthen
