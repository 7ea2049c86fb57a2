// Horizontal geometry: a CoordGeom's lines, curves, spirals and irregular lines become pieces of
// horizontal alignment; an element that does not start where the one before ended starts a new
// piece.
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "ravenda/Importers/LandXMLImporter.h"
#include "ravenda/Importers/LandXMLText.h"

#include <cmath>
#include <memory>

namespace {
// The station the interchange model reads as "not given".
constexpr double kUnsetStation = 2e-308;

// Only the exact text "ccw" gives -1; "cw", a missing attribute and other spellings give 1.
// Callers multiply a radius by it, so a radius of 200 turning ccw is kept as -200.
double RotationSign(const qelv_text::CQelvStringT<wchar_t>& rot)
{
  return rot == L"ccw" ? -1.0 : 1.0;
}

// A spiral radius text: "INF" and "-INF" (any case) are a straight end, 0.
bool IsInfiniteRadius(qelv_text::CQelvStringT<wchar_t> text)
{
  // The text came in by value, so upper-casing it here leaves the caller's attribute as it was.
  text.MakeUpper();
  return text == L"INF" || text == L"-INF";
}

// The match is exact, case included. A name that is not in the table, "clothoid" among them, comes
// out as a clothoid, so an unknown type does not stop the import.
TIESpiralEnums::ESpiralType SpiralTypeOf(const qelv_text::CQelvStringT<wchar_t>& text)
{
  static const struct {
    const wchar_t* name;
    TIESpiralEnums::ESpiralType type;
  } kTypes[] = {
      {L"biquadratic", TIESpiralEnums::SPIRAL_BIQUADRATIC},
      {L"bloss", TIESpiralEnums::SPIRAL_BLOSS},
      {L"cosine", TIESpiralEnums::SPIRAL_COSINE},
      {L"cubic", TIESpiralEnums::SPIRAL_CUBIC},
      {L"sinusoid", TIESpiralEnums::SPIRAL_SINUSOID},
      {L"revBiquadratic", TIESpiralEnums::SPIRAL_REV_BIQUADRATIC},
      {L"revBloss", TIESpiralEnums::SPIRAL_REV_BLOSS},
      {L"revCosine", TIESpiralEnums::SPIRAL_REV_COSINE},
      {L"revSinusoid", TIESpiralEnums::SPIRAL_REV_SINUSOID},
  };
  for (const auto& entry : kTypes)
    if (text == entry.name)
      return entry.type;
  return TIESpiralEnums::SPIRAL_CLOTHOID;
}
} // namespace

// Appends an empty piece; elements read after this reach it through pieces.back(). The list holds
// raw pointers: ReadCoordGeom deletes them when an element fails, otherwise they are left to its
// caller.
void CLandXMLImporter::StartHorizontalAlignment(Pieces& pieces, double station)
{
  // The stored end point belongs to the piece before. If it stayed, the first element of a new
  // CoordGeom would be compared with the end of an earlier one, and SplitAt would leave an empty
  // piece behind.
  delete m_pLastEndPoint;
  m_pLastEndPoint = nullptr;
  auto* piece = new CIEHorizontalAlignment();
  if (piece->GetStateType() == IIEStateInterface::STATE_0)
    piece->SetStateType(IIEStateInterface::STATE_ANY);
  piece->SetStaStart(station);
  pieces.push_back(piece);
}

// Call this once the start point of an element is read, but before its end point is stored or its
// segment added. An end at (100, 50) followed by a start at (100, 60) opens a piece at the given
// station, and the segment then lands there. With no stored end point, as right after a new piece,
// nothing happens.
void CLandXMLImporter::SplitAt(const CIEPosition2D& start, Pieces& pieces, double station)
{
  if (m_pLastEndPoint && *m_pLastEndPoint != start)
    StartHorizontalAlignment(pieces, station);
}

// One element that cannot be read drops the whole geometry, including the pieces built before it:
// the list is emptied and the result is false. The pieces get their names only at the end, when
// their number and a possible Gemini name are known.
bool CLandXMLImporter::ReadCoordGeom(const Text& attributes, const Text& defaultName, Pieces& pieces)
{
  const Text ownName = Attr(attributes, L"name");
  bool ok = true;
  Text geminiName;
  Token token;
  while (Next(token) && token.tag != L"/CoordGeom") {
    if (token.tag == L"Line" || token.tag == L"Curve" || token.tag == L"Spiral" || token.tag == L"IrregularLine") {
      // Set ahead of the failure check, so the flag also records an irregular line that follows a
      // failed element.
      if (token.tag == L"IrregularLine")
        m_bIrregularLineRead = true;
      // After a failure the loop still runs on to the closing tag, so that the caller continues
      // behind this CoordGeom and not in the middle of it.
      if (!ok)
        continue;
      if (token.tag == L"Line")
        ok = ReadLineElement(token.attributes, pieces);
      else if (token.tag == L"Curve")
        ok = ReadCurve(token.attributes, pieces);
      else if (token.tag == L"Spiral")
        ok = ReadSpiral(token.attributes, pieces);
      else
        ok = ReadIrregularLine(token.attributes, pieces);
    } else if (token.tag == L"Feature" && Attr(token.attributes, L"code") == L"Gemini attributes") {
      const Text name = ReadGeminiName();
      // An empty name does not wipe out one found in an earlier Feature; among several names the
      // last one counts.
      if (!name.IsEmpty())
        geminiName = name;
    }
  }
  if (!ok) {
    for (CIEHorizontalAlignment* piece : pieces)
      delete piece;
    pieces.clear();
    return false;
  }
  const bool gemini = IsGeminiApplication();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The first piece keeps the bare name and later ones add their index, so three pieces become
    // "Axis", "Axis1" and "Axis2".
    const Text suffix = i == 0 ? Text() : IEUtils::IntToString(static_cast<int>(i));
    Text name;
    if (!ownName.IsEmpty())
      name = ownName + suffix;
    else if (gemini && !geminiName.IsEmpty())
      name = geminiName;
    else
      name = defaultName + suffix;
    pieces[i]->SetName(name);
  }
  return true;
}

bool CLandXMLImporter::ReadLineElement(const Text& attributes, Pieces& pieces)
{
  // The smart pointer frees the line on the early returns below; release() gives it up only once
  // both points have been read.
  auto line = std::make_unique<CIELine2D>();
  const Text dir = Attr(attributes, L"dir");
  const Text length = Attr(attributes, L"length");
  const Text staStart = Attr(attributes, L"staStart");
  if (!dir.IsEmpty())
    line->SetData(CIELine2D::LINE_DIRECTION, Direction(dir));
  if (!length.IsEmpty())
    line->SetData(CIELine2D::LINE_LENGTH, Length(length));
  const double station = staStart.IsEmpty() ? 0.0 : Length(staStart);
  // The line stores the marker when no station is given, so that this stays distinct from a real
  // station 0. A piece opened by the same line still starts at 0.
  line->SetData(CIELine2D::LINE_START_STATION, staStart.IsEmpty() ? kUnsetStation : station);
  // The first element has to open the first piece itself, because SplitAt acts only when there is
  // an earlier end point to compare with.
  if (pieces.empty())
    StartHorizontalAlignment(pieces, station);

  CIEPosition3D start;
  if (!ReadPointElement3D(start, L"/Line"))
    return false;
  const CIEPosition2D start2D(start.x, start.y);
  line->SetPosition(CIELine2D::LINE_START_POINT, start2D);
  SplitAt(start2D, pieces, station);
  CIEPosition3D end;
  if (!ReadPointElement3D(end, L"/Line"))
    return false;
  const CIEPosition2D end2D(end.x, end.y);
  line->SetPosition(CIELine2D::LINE_END_POINT, end2D);
  // StartHorizontalAlignment deletes the point, so it may have to be created again here; otherwise
  // the existing one is overwritten.
  if (!m_pLastEndPoint)
    m_pLastEndPoint = new CIEPosition2D();
  *m_pLastEndPoint = end2D;
  line->SetPosition(CIELine2D::LINE_ELEVATIONS, CIEPosition2D());
  pieces.back()->AddSegment(line.release());
  return true;
}

bool CLandXMLImporter::ReadCurve(const Text& attributes, Pieces& pieces)
{
  auto curve = std::make_unique<CIECurve>();
  curve->SetCurveType(Attr(attributes, L"crvType") == L"chord" ? CIECurve::CURVE_BY_CHORD : CIECurve::CURVE_BY_ARC);
  const double sign = RotationSign(Attr(attributes, L"rot"));
  const Text length = Attr(attributes, L"length");
  const Text radius = Attr(attributes, L"radius");
  const Text dirEnd = Attr(attributes, L"dirEnd");
  const Text dirStart = Attr(attributes, L"dirStart");
  const Text delta = Attr(attributes, L"delta");
  const Text staStart = Attr(attributes, L"staStart");
  if (!length.IsEmpty())
    curve->SetData(CIECurve::CURVE_LENGTH, Length(length));
  // fabs drops a sign written in the file, so that rot alone decides the turn: "-300" gives -300
  // with ccw and 300 with cw.
  if (!radius.IsEmpty())
    curve->SetData(CIECurve::CURVE_RADIUS, std::fabs(Length(radius)) * sign);
  if (!dirEnd.IsEmpty())
    curve->SetData(CIECurve::CURVE_END_DIRECTION, Direction(dirEnd));
  if (!dirStart.IsEmpty())
    curve->SetData(CIECurve::CURVE_START_DIRECTION, Direction(dirStart));
  if (!delta.IsEmpty())
    curve->SetData(CIECurve::CURVE_DELTA, Angle(delta));
  const double station = staStart.IsEmpty() ? 0.0 : Length(staStart);
  curve->SetData(CIECurve::CURVE_START_STATION, station);
  if (pieces.empty())
    StartHorizontalAlignment(pieces, station);

  // The point children in document order: start, centre, end, and a PI when there is one.
  CIEPosition2D point;
  // Turns true only after start, centre and end have been read in a row; a curve short of one of
  // them is refused below and freed by its smart pointer.
  bool complete = false;
  if (ReadPointElement2D(point, L"/Curve")) {
    curve->SetPosition(CIECurve::CURVE_START_POINT, point);
    SplitAt(point, pieces, station);
    if (ReadPointElement2D(point, L"/Curve")) {
      curve->SetPosition(CIECurve::CURVE_CENTER, point);
      if (ReadPointElement2D(point, L"/Curve")) {
        curve->SetPosition(CIECurve::CURVE_END_POINT, point);
        if (!m_pLastEndPoint)
          m_pLastEndPoint = new CIEPosition2D();
        *m_pLastEndPoint = point;
        complete = true;
      }
    }
  }
  // The PI is looked for only while the curve has not ended: reading past its end tag would take
  // the tokens of the elements after it.
  if (!m_bMetEndTag && ReadPointElement2D(point, L"/Curve"))
    curve->SetPosition(CIECurve::CURVE_PI, point);
  if (!complete)
    return false;
  pieces.back()->AddSegment(curve.release());
  return true;
}

bool CLandXMLImporter::ReadSpiral(const Text& attributes, Pieces& pieces)
{
  auto spiral = std::make_unique<CIESpiral>();
  const double sign = RotationSign(Attr(attributes, L"rot"));
  const Text length = Attr(attributes, L"length");
  const Text spiType = Attr(attributes, L"spiType");
  const Text radiusStart = Attr(attributes, L"radiusStart");
  const Text radiusEnd = Attr(attributes, L"radiusEnd");
  const Text dirEnd = Attr(attributes, L"dirEnd");
  const Text dirStart = Attr(attributes, L"dirStart");
  const Text constant = Attr(attributes, L"constant");
  const Text staStart = Attr(attributes, L"staStart");
  if (!length.IsEmpty())
    spiral->SetData(CIESpiral::SPIRAL_LENGTH, Length(length));
  // Without a spiType the spiral keeps the type it was constructed with.
  if (!spiType.IsEmpty())
    spiral->SetSpiralType(SpiralTypeOf(spiType));
  // The infinite texts are caught before Length would have to read them as numbers. A finite start
  // radius takes its sign from rot alone.
  if (!radiusStart.IsEmpty())
    spiral->SetData(CIESpiral::SPIRAL_START_RADIUS,
                    IsInfiniteRadius(radiusStart) ? 0.0 : std::fabs(Length(radiusStart)) * sign);
  if (!dirEnd.IsEmpty())
    spiral->SetData(CIESpiral::SPIRAL_END_DIRECTION, Direction(dirEnd));
  if (!dirStart.IsEmpty())
    spiral->SetData(CIESpiral::SPIRAL_START_DIRECTION, Direction(dirStart));
  const double station = staStart.IsEmpty() ? 0.0 : Length(staStart);
  spiral->SetData(CIESpiral::SPIRAL_START_STATION, station);
  if (!radiusEnd.IsEmpty())
    spiral->SetData(CIESpiral::SPIRAL_END_RADIUS, IsInfiniteRadius(radiusEnd) ? 0.0 : Length(radiusEnd) * sign);
  if (!constant.IsEmpty())
    spiral->SetData(CIESpiral::SPIRAL_CONSTANT, IEUtils::StringToDouble(constant));
  if (pieces.empty())
    StartHorizontalAlignment(pieces, station);

  // Document order: start, PI, end.
  CIEPosition2D point;
  const bool started = ReadPointElement2D(point, L"/Spiral");
  if (started) {
    spiral->SetPosition(CIESpiral::SPIRAL_START_POINT, point);
    SplitAt(point, pieces, station);
  }
  if (!m_bMetEndTag && ReadPointElement2D(point, L"/Spiral"))
    spiral->SetPosition(CIESpiral::SPIRAL_PI, point);
  bool ended = false;
  // The points are told apart by their order alone. A spiral with just two has the second taken as
  // the PI and is refused for want of an end point.
  if (started && !m_bMetEndTag && ReadPointElement2D(point, L"/Spiral")) {
    spiral->SetPosition(CIESpiral::SPIRAL_END_POINT, point);
    if (!m_pLastEndPoint)
      m_pLastEndPoint = new CIEPosition2D();
    *m_pLastEndPoint = point;
    ended = true;
  }
  if (!started || !ended)
    return false;
  pieces.back()->AddSegment(spiral.release());
  return true;
}

bool CLandXMLImporter::ReadIrregularLine(const Text& attributes, Pieces& pieces)
{
  const Text staStart = Attr(attributes, L"staStart");
  const double station = staStart.IsEmpty() ? 0.0 : Length(staStart);
  if (pieces.empty())
    StartHorizontalAlignment(pieces, station);
  CIEPosition2D start;
  CIEPosition2D end;
  // Both ends come before the point lists in the element, so the end is already known when the
  // vertices between them are read.
  if (!ReadPointElement2D(start, L"/IrregularLine") || !ReadPointElement2D(end, L"/IrregularLine"))
    return false;
  SplitAt(start, pieces, station);
  CIEPosition2D previous = start;
  // pieces.back() is looked up at each call, so the lines go to the piece that SplitAt may just
  // have opened.
  auto addLine = [&pieces](const CIEPosition2D& from, const CIEPosition2D& to) {
    auto* line = new CIELine2D();
    line->SetPosition(CIELine2D::LINE_START_POINT, from);
    line->SetPosition(CIELine2D::LINE_END_POINT, to);
    pieces.back()->AddSegment(line);
  };
  Token token;
  while (Next(token) && token.tag != L"/IrregularLine") {
    if (token.tag != L"PntList2D" && token.tag != L"PntList3D")
      continue;
    // The closing tag is worked out now because the inner loop reuses the token and overwrites its
    // tag.
    const Text endTag = L"/" + token.tag;
    const std::size_t group = token.tag == L"PntList3D" ? 3 : 2;
    while (Next(token) && token.tag != endTag) {
      Text values = landxml::Without(token.text, (L"<" + endTag + L">").GetString());
      values.Trim();
      const std::vector<Text> pieceValues = landxml::SplitBlanks(values);
      // A 3D vertex takes three values, of which the third is stepped over. An incomplete group at
      // the end is ignored: seven values in a 3D list give two vertices.
      for (std::size_t i = 0; i + group <= pieceValues.size(); i += group) {
        const CIEPosition2D vertex(Length(pieceValues[i]), Length(pieceValues[i + 1]));
        // A first vertex that repeats the start point gets no line of zero length. With start (0,
        // 0) and the vertices (0, 0), (10, 0), (10, 5), the lines are (0, 0) to (10, 0) and (10,
        // 0) to (10, 5).
        if (i > 0 || vertex != previous)
          addLine(previous, vertex);
        previous = vertex;
      }
    }
    // The list holds the points in between, so one more line leads from its last vertex to the end
    // point of the element.
    addLine(previous, end);
    if (!m_pLastEndPoint)
      m_pLastEndPoint = new CIEPosition2D();
    *m_pLastEndPoint = end;
  }
  return true;
}
