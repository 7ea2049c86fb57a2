// Survey points and point groups, TIN surfaces and their breaklines.
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "orbisk/ieObjects/IEXMLParser.h"
#include "ravenda/Importers/LandXMLImporter.h"
#include "ravenda/Importers/LandXMLText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <memory>
#include <string_view>

bool CLandXMLImporter::ReadCgPoints(const Text& attributes, CIEDataset* dataset)
{
  const Text name = Attr(attributes, L"name");
  CIEObjectList* list = dataset->FindObjectListByName(name);
  if (!list) {
    list = new CIEObjectList();
    list->SetName(name);
    dataset->AddObjectList(list);
  }
  ++m_nNesting;
  Token token;
  while (Next(token) && token.tag != L"/CgPoints") {
    if (token.tag == L"CgPoints") {
      // Groups nested deeper than the limit are passed over; their points go to this group.
      if (m_nNesting < kMaxNesting)
        ReadCgPoints(token.attributes, dataset);
    } else if (token.tag == L"CgPoint") {
      if (CIEDesignPoint* point = ReadCgPoint(token.attributes, token.text, dataset)) {
        point->SetIEObjectListName(list);
        list->AddObject(point);
      }
    }
  }
  --m_nNesting;
  return true;
}

CIEDesignPoint* CLandXMLImporter::ReadCgPoint(const Text& attributes, const Text& text, CIEDataset* dataset)
{
  auto point = std::make_unique<CIEDesignPoint>();
  CIEStation station(2, CS_DEFAULT);
  station.SetName(Attr(attributes, L"name"));
  station.SetNotes(IsGeminiApplication() ? Attr(attributes, L"oID") : Attr(attributes, L"desc"));
  const Text code = Attr(attributes, L"code");
  if (!code.IsEmpty()) {
    CIECodeDescription* description = m_pData->GetIEDataDictionary()->FindCodeDiscription(code);
    if (!description) {
      auto made = std::make_unique<CIECodeDescription>(code);
      if (m_pData->AddCodeToIEDataDictionary(made.get()))
        description = made.release();
    }
    if (description)
      point->AddCode(new CIECodeValues(description));
  }
  if (!ReadPointText(station, text, true))
    return nullptr;
  point->SetStation(station);
  CIEDesignPoint* added = point.release();
  dataset->Add(added);
  return added;
}

namespace {
// A face corner as a point id: the value truncated, or nothing when it lies outside `int`.
bool CornerId(double value, int& id)
{
  if (!(value > static_cast<double>(INT_MIN) - 1.0 && value < static_cast<double>(INT_MAX) + 1.0))
    return false;
  id = static_cast<int>(value);
  return true;
}

// The id of a point whose attributes are ` id="N"` alone, N of one to nine digits (what
// producers write), read without making its texts; false for any other attributes, which the
// attribute reader then reads.
bool PlainPointId(const CLandXMLImporter::Text& attributes, int& id)
{
  const wchar_t* c = attributes.GetString();
  const int length = attributes.GetLength();
  if (length < 7 || length > 15 || std::wcsncmp(c, L" id=\"", 5) != 0 || c[length - 1] != L'"')
    return false;
  int value = 0;
  for (int i = 5; i < length - 1; ++i) {
    if (c[i] < L'0' || c[i] > L'9')
      return false;
    value = value * 10 + (c[i] - L'0');
  }
  id = value;
  return true;
}

// A surface point or face on a line of its own as producers write them, whole:
// `<P id="N">values</P>` (N of one to nine digits) or `<F>values</F>`. Gives the values and the
// point's id; false for any other line, whose tokens are then read one by one.
bool PlainSurfaceLine(std::string_view line, bool point, std::string_view& values, int& id)
{
  const std::string_view close = point ? "</P>" : "</F>";
  std::size_t at = 0;
  id = 0;
  if (point) {
    if (line.substr(0, 7) != "<P id=\"")
      return false;
    at = 7;
    while (at < line.size() && at < 16 && line[at] >= '0' && line[at] <= '9')
      id = id * 10 + (line[at++] - '0');
    if (at == 7 || line.substr(at, 2) != "\">")
      return false;
    at += 2;
  } else {
    if (line.substr(0, 3) != "<F>")
      return false;
    at = 3;
  }
  if (line.size() < at + close.size() || line.substr(line.size() - close.size()) != close)
    return false;
  values = line.substr(at, line.size() - close.size() - at);
  // No other tag in the values, and at least one byte that is no blank (the reader trims text of
  // the same blanks that separate the values, so the values are those of its text token). One
  // pass over the bytes.
  bool any = false;
  for (const char c : values) {
    if (c == '<' || c == '>')
      return false;
    any = any || !(c == ' ' || (c >= 9 && c <= 13));
  }
  return any;
}

// Three coordinates were given, each finite and within the bound of a site.
bool IsSitePosition(const CIEPosition3D& position, std::size_t count)
{
  const double values[3] = {position.x, position.y, position.z};
  return count == 3 && std::all_of(std::begin(values), std::end(values), [](double v) {
           return std::isfinite(v) && std::fabs(v) < CLandXMLImporter::kMaxCoordinate;
         });
}
} // namespace

void CLandXMLImporter::TinPointIndex::Set(int id, int index)
{
  ++m_nCount;
  // The table covers ids up to a few times the points read: a file cannot make it large with
  // a few points of huge ids.
  const long long bound = 2LL * m_nCount + 1024;
  if (id >= 0 && id < bound) {
    if (static_cast<std::size_t>(id) >= m_dense.size())
      m_dense.resize(std::max<std::size_t>(static_cast<std::size_t>(id) + 1, m_dense.size() * 2), -1);
    m_dense[static_cast<std::size_t>(id)] = index;
    m_sparse.erase(id);
  } else {
    m_sparse[id] = index;
  }
}

int CLandXMLImporter::TinPointIndex::Find(int id) const
{
  if (id >= 0 && static_cast<std::size_t>(id) < m_dense.size() && m_dense[static_cast<std::size_t>(id)] >= 0)
    return m_dense[static_cast<std::size_t>(id)];
  const auto at = m_sparse.find(id);
  return at == m_sparse.end() ? -1 : at->second;
}

void CLandXMLImporter::TinPointIndex::Clear()
{
  m_dense.clear();
  m_sparse.clear();
  m_nCount = 0;
}

bool CLandXMLImporter::FollowedByMore()
{
  if (m_bPushed)
    return true;
  // Read into the handed-back token itself, whose room is used again.
  if (!Next(m_Pushed))
    return false;
  m_bPushed = true;
  return true;
}

bool CLandXMLImporter::KeepTinPoint(const CIEPosition3D& position, std::size_t count)
{
  if (IsSitePosition(position, count))
    return true;
  ++m_tinRefusals.points;
  return false;
}

void CLandXMLImporter::AddTinPoint(CIESurface& surface, const CIEPosition3D& position, int id)
{
  surface.AddPosition(position);
  m_mapTinPointIndex.Set(id, surface.GetNumberOfPositions() - 1);
}

void CLandXMLImporter::AddTinFace(CIESurface& surface, const CIEPosition3D& corners)
{
  const double values[3] = {corners.x, corners.y, corners.z};
  int indexes[3] = {-1, -1, -1};
  bool found = true;
  for (int corner = 0; corner < 3 && found; ++corner) {
    int id = 0;
    indexes[corner] = CornerId(values[corner], id) ? m_mapTinPointIndex.Find(id) : -1;
    found = indexes[corner] >= 0;
  }
  if (!found) {
    // The face names a point that was refused or never read: the face goes, the surface's other
    // faces stay.
    ++m_tinRefusals.faces;
    return;
  }
  auto* triangle = new CIETriangle();
  for (int corner = 0; corner < 3; ++corner)
    triangle->SetPosition(static_cast<CIETriangle::EPositionNumber>(corner), indexes[corner]);
  surface.AddTriangle(triangle);
}

bool CLandXMLImporter::TakePlainSurfaceLine(CIESurface& surface, bool point, int& faces)
{
  if (m_bPushed || CIEData::IsStopRequested(m_pData))
    return false;
  const std::string_view line = m_pParser->PeekLine();
  std::string_view text;
  int id = 0;
  if (!line.data() || !PlainSurfaceLine(line, point, text, id))
    return false;
  double values[3] = {};
  bool numbers = true;
  const std::size_t count = landxml::ReadNumbers(text, values, 3, &numbers);
  m_pParser->TakeLine(point ? L"/P" : L"/F");
  // What the element's tokens would have given: more than three values take nothing, and a
  // point of them is refused.
  if (count > 3) {
    if (point)
      ++m_tinRefusals.points;
    return true;
  }
  CIEPosition3D position;
  StoreValues(position, values, count, point);
  if (!point) {
    ++faces;
    AddTinFace(surface, position);
  } else if (KeepTinPoint(position, numbers ? count : 0)) {
    AddTinPoint(surface, position, id);
  }
  return true;
}

bool CLandXMLImporter::ReadSurfaces(CIEDataset* dataset)
{
  Token token;
  while (Next(token) && token.tag != L"/Surfaces") {
    if (token.tag != L"Surface")
      continue;
    auto surface = std::make_unique<CIESurface>();
    surface->SetName(Attr(token.attributes, L"name"));
    bool valid = false;
    bool stopped = false;
    int faces = 0;
    while (!stopped && Next(token) && token.tag != L"/Surface") {
      if (token.tag == L"Definition") {
        if (Attr(token.attributes, L"surfType") != L"TIN") {
          valid = false;
          stopped = true;
          break;
        }
        valid = true;
        while (Next(token) && token.tag != L"/Definition") {
          if (token.tag == L"Pnts") {
            for (;;) {
              if (TakePlainSurfaceLine(*surface, true, faces))
                continue;
              if (!Next(token) || token.tag == L"/Pnts")
                break;
              if (token.tag != L"P" || token.text.GetLength() > 0)
                continue;
              CIEPosition3D position;
              // The point's own text is read next, into another token: its attributes move
              // out of this one, which the next tag refills.
              const Text attributes = std::move(token.attributes);
              std::size_t count = 0;
              const bool read = ReadPointText(position, Text(), true, &count);
              // The text the file ends in may be cut inside a number: only a point whose element
              // goes on is whole.
              if (!FollowedByMore())
                break;
              // More than three numbers is no point either.
              if (!KeepTinPoint(position, read ? count : 0))
                continue;
              int id = 0;
              if (!PlainPointId(attributes, id))
                id = IEUtils::StringToInt(Attr(attributes, L"id"));
              AddTinPoint(*surface, position, id);
            }
          } else if (token.tag == L"Faces") {
            for (;;) {
              if (TakePlainSurfaceLine(*surface, false, faces))
                continue;
              if (!Next(token) || token.tag == L"/Faces")
                break;
              if (token.tag != L"F" || token.text.GetLength() > 0)
                continue;
              // A face marked invisible is a hole or lies outside the surface's boundary.
              const bool invisible = !token.attributes.IsEmpty() && Attr(token.attributes, L"i") == L"1";
              CIEPosition3D corners;
              if (!ReadPointText(corners, Text(), false))
                continue;
              if (!FollowedByMore())
                break;
              ++faces;
              if (invisible) {
                ++m_tinRefusals.invisibleFaces;
                continue;
              }
              AddTinFace(*surface, corners);
            }
          }
        }
      } else if (token.tag == L"Breakline") {
        auto breakline = std::make_unique<CIEBreakline>(surface->GetName());
        breakline->SetName(surface->GetName() + L"#" + Attr(token.attributes, L"name"));
        while (Next(token) && token.tag != L"/Breakline") {
          if (token.tag != L"PntList2D" && token.tag != L"PntList3D")
            continue;
          const Text kind = token.tag;
          const Text end = L"/" + kind;
          const std::size_t group = kind == L"PntList3D" ? 3 : 2;
          while (Next(token) && token.tag != end) {
            Text values = landxml::Without(token.text, (L"<" + end + L">").GetString());
            values.Trim();
            const std::vector<Text> pieces = landxml::SplitBlanks(values);
            for (std::size_t i = 0; i + group <= pieces.size(); i += group) {
              CIEStation vertex(2, CS_DEFAULT);
              vertex.x = Length(pieces[i]);
              vertex.y = Length(pieces[i + 1]);
              if (group == 3)
                vertex.z = Height(pieces[i + 2]);
              breakline->AddStation(vertex);
            }
          }
        }
        dataset->Add(breakline.release());
      } else if (token.tag == L"Feature" && Attr(token.attributes, L"code") == L"Gemini attributes") {
        const Text name = ReadGeminiName();
        if (!name.IsEmpty())
          surface->SetName(name);
      }
    }
    m_mapTinPointIndex.Clear();
    // A surface whose every face was refused has nothing to show.
    if (valid && (faces == 0 || surface->GetNumberOfTriangles() > 0))
      dataset->Add(surface.release());
  }
  return true;
}

CLandXMLImporter::Text CLandXMLImporter::ReadGeminiName()
{
  Text name;
  Token token;
  while (Next(token) && token.tag != L"/Feature")
    if (token.tag == L"Property" && Attr(token.attributes, L"label") == L"S_FCODE")
      name = Attr(token.attributes, L"value");
  return name;
}
