/*
 * Converts between DXF drawings and the project, with a DxfDrawing in memory as the step between.
 * Reading parses the file into the drawing and Fill builds layers, points, polylines, labels and
 * TINs from it; writing runs the other way, through Collect and the DXF writer. Both directions
 * swap the axes (drawing x is east, y is north) and scale by metres per drawing unit. A failed
 * read goes through Fail, which empties the project and keeps a status and text for the caller.
 */
#include "project/AutocadFile.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/farthen/DxfDrawing.h"
#include "platform/farthen/DxfWriter.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"

#include <chrono>
#include <cmath>
#include <cwchar>
#include <map>
#include <memory>
#include <numbers>

namespace {

// Label rotations are radians in the project and degrees in the drawing: Fill divides by this
// factor and Collect multiplies.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Corners of faces closer than this (metres) are one TIN point.
constexpr double kTinPointTolerance = 0.00001;

std::uint64_t NowJavaTime()
{
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Drawing colour number <-> palette index (entry i is colour number i + 1). Palette entry 255
// (white again) has no number of its own: it is white, 7.
std::uint8_t PaletteIndex(int color)
{
  // Numbers outside 1 to 255, such as those for "by layer" and "by block", have no palette entry
  // and become index 6, which ColorNumber turns back into 7.
  return static_cast<std::uint8_t>(color >= 1 && color <= 255 ? color - 1 : 6);
}

int ColorNumber(std::uint8_t index)
{
  // Without the special case index 255 would give 256, which DXF reads as "by layer" and not as a
  // colour.
  return index == 255 ? 7 : index + 1;
}

// Carries the project's callback through the single context pointer of the DXF reader and the TIN
// builder. It borrows the text, so the string behind it must outlive the call it is passed to.
struct ProgressRelay {
  qjfile_ProgressCallback callback;
  void* data;
  const wchar_t* text;
  std::uint16_t stage;
};

bool RelayRead(double percent, void* context)
{
  const auto* relay = static_cast<const ProgressRelay*>(context);
  return relay->callback(relay->stage, relay->text, percent, relay->data) != 0;
}

int RelayTin(void* context, double percent)
{
  const auto* relay = static_cast<const ProgressRelay*>(context);
  return relay->callback(relay->stage, relay->text, percent, relay->data) != 0 ? 1 : 0;
}

} // namespace

// A factor that is zero, negative, infinite or not a number becomes 1, so Collect can divide by
// it. For a drawing in feet it would be 0.3048.
CAutocadFile::CAutocadFile(double metresPerUnit)
    : m_metresPerUnit(std::isfinite(metresPerUnit) && metresPerUnit > 0.0 ? metresPerUnit : 1.0)
{
}

CAutocadFile::~CAutocadFile() = default;

// The copy kept here serves the DXF reading and the TIN building in this class; the base class
// gets the same pair for its own work.
void CAutocadFile::SetProgressCallback(qjfile_ProgressCallback callback, void* data)
{
  m_callback = callback;
  m_callbackData = data;
  CQJ3File::SetProgressCallback(callback, data);
}

// Drops whatever was built so far, so a failed read does not leave half a drawing in the project.
// The detail message is added for malformed files alone. The result is 0 so that callers can
// return the call itself.
int CAutocadFile::Fail(farthen::DxfStatus status, const std::string& message)
{
  Reset();
  m_status = status;
  m_errorText = CString(farthen::DxfReader::StatusText(status).c_str());
  if (!message.empty() && status == farthen::DxfStatus::Malformed)
    m_errorText += CString((" (" + message + ")").c_str());
  return 0;
}

int CAutocadFile::Read(const wchar_t* path, int selection)
{
  Reset();
  m_status = farthen::DxfStatus::Ok;
  m_errorText.Empty();
  // Bits outside the known kinds are dropped, so that Fill's test for a whole read compares like
  // with like.
  const unsigned what = static_cast<unsigned>(selection) & farthen::kReadAll;
  farthen::DxfDrawing drawing;
  const CString title = path ? CString(platform::PathFromUtf8(platform::MapPath(path)).c_str()) : CString();
  // ReverseFind gives -1 when there is no slash, and Mid(0) then keeps the whole title. The name
  // is shown as progress text and has to live until ReadFile returns.
  const int slash = title.ReverseFind(L'/');
  const CString name = title.Mid(slash + 1);
  ProgressRelay relay{m_callback, m_callbackData, name.GetString(), autocad_StageLoading};
  const farthen::DxfReadResult result =
      farthen::DxfReader().ReadFile(path, what, drawing, m_callback ? RelayRead : nullptr, &relay);
  if (!result.ok())
    return Fail(result.status, result.message);
  SetFilePath(CString(path));
  return Fill(drawing, static_cast<int>(what));
}

int CAutocadFile::Read(const wchar_t* path, qjfile_Error* error)
{
  if (Read(path, autocad_ReadPoints | autocad_ReadFaces | autocad_ReadLinework | autocad_ReadLabels))
    return 1;
  // Cancelling and running out of room keep their own codes; the remaining failures, from a
  // missing file to a malformed one, all become a read error. On success the caller's error is not
  // touched.
  if (error)
    *error = m_status == farthen::DxfStatus::Cancelled  ? qjfile_Cancelled
             : m_status == farthen::DxfStatus::TooLarge ? qjfile_OutOfMemory
                                                        : qjfile_ReadError;
  return 0;
}

int CAutocadFile::Fill(const farthen::DxfDrawing& d, int selection)
{
  Reset();
  // A drawing that declares its length unit is read in it; one that does not is in the user's.
  const double declared = farthen::DrawingUnitMetres(d.insunits);
  const double f = declared > 0.0 ? declared : m_metresPerUnit;
  // Taken once, so everything from one import carries the same time.
  const std::uint64_t now = NowJavaTime();
  // Drawing layer -> project layer, made on first use (every layer for a whole read, so that an
  // opened drawing keeps its layer table).
  std::vector<std::uint16_t> layers(d.layers.size(), qjfile_None16);
  auto layerOf = [&](std::uint32_t index) -> std::uint16_t {
    // An index outside the drawing's layer table yields qjfile_None16, and the loops for points,
    // polylines and texts skip such an entity.
    if (index >= d.layers.size())
      return qjfile_None16;
    if (layers[index] == qjfile_None16) {
      const farthen::DxfLayer& from = d.layers[index];
      bool created = false;
      const std::uint16_t made = CopyTargetLayer(from.name.c_str(), PaletteIndex(from.color), created);
      // The drawing's "off" state is applied to a layer made here; one that was already there
      // keeps its own visibility.
      if (created && from.off)
        SetLayerState(made, static_cast<std::uint16_t>(LayerState(made) & ~qjfile_LayerVisible));
      layers[index] = made;
    }
    return layers[index];
  };
  const bool whole = (selection & farthen::kReadAll) == farthen::kReadAll;
  if (whole)
    for (std::uint32_t i = 0; i < d.layers.size(); ++i)
      layerOf(i);
  // A drawing without a layer table still gives a project with one layer, white (index 6 is colour
  // 7).
  if (whole && NumberOfLayers() == 0)
    CreateNewLayer(CString(L"0"), 6, nullptr, nullptr);

  try {
    for (const farthen::DxfPoint& p : d.points) {
      const std::uint16_t layer = layerOf(p.layer);
      if (layer == qjfile_None16)
        continue;
      CGeoPoint position(p.y * f, p.x * f, p.z * f);
      // A colour taken from the layer or block is not the entity's own, so the colour flag stays
      // clear and the index passed along is just a filler.
      const bool own = p.color != farthen::kColorByLayer && p.color != farthen::kColorByBlock;
      AddPointBasic(p.name.empty() ? nullptr : p.name.c_str(), nullptr, position, layer,
                    qjfile_PtGrid | (own ? qjfile_PtColorSet : 0u), now, own ? PaletteIndex(p.color) : 6);
    }
    for (const farthen::DxfPolyline& p : d.polylines) {
      const std::uint16_t layer = layerOf(p.layer);
      if (layer == qjfile_None16)
        continue;
      const bool own = p.color != farthen::kColorByLayer && p.color != farthen::kColorByBlock;
      const std::uint16_t flags = (p.closed ? qjfile_PLClosed : 0) | (own ? qjfile_PLColorSet : 0);
      const std::uint16_t pline = CreateNewPLine(layer, now, flags, own ? PaletteIndex(p.color) : 0);
      if (pline == qjfile_None16)
        continue; // the layer is full
      // Coordinates are scaled but the bulge is not: it is the tangent of a quarter of the arc's
      // angle and has no unit.
      for (const farthen::DxfVertex& v : p.vertices)
        AddPLineVertex(layer, pline, geo_nee{v.y * f, v.x * f, v.z * f}, v.bulge);
    }
    for (const farthen::DxfText& t : d.texts) {
      const std::uint16_t layer = layerOf(t.layer);
      if (layer == qjfile_None16)
        continue;
      const bool own = t.color != farthen::kColorByLayer && t.color != farthen::kColorByBlock;
      AddLabel(t.text.c_str(), layer, geo_nee{t.y * f, t.x * f, t.z * f}, t.height * f, t.rotation / kDegrees,
               own ? qjfile_LbColorSet : 0, own ? PaletteIndex(t.color) : 0);
    }
    // One TIN per layer holding faces, in the order the layers' first faces came.
    std::vector<std::uint32_t> order;
    // The map is sorted by layer index, so the separate list is what remembers the order of first
    // appearance. Corners are stored flat, three to a triangle.
    std::map<std::uint32_t, std::vector<geo_nee>> corners;
    for (const farthen::DxfFace& face : d.faces) {
      auto [at, added] = corners.try_emplace(face.layer);
      if (added)
        order.push_back(face.layer);
      auto corner = [&](int c) {
        return geo_nee{face.corner[c][1] * f, face.corner[c][0] * f, face.corner[c][2] * f};
      };
      // Whether corners a, b and c lie in a line in plan: such a triangle has no area.
      auto flat = [&](int a, int b, int c) {
        // Twice the signed area in x and y, compared with exactly zero. Heights play no part, so a
        // vertical triangle counts as flat too.
        const double* p = face.corner[a];
        const double* q = face.corner[b];
        const double* r = face.corner[c];
        return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]) == 0.0;
      };
      // DXF stores a triangle as a face whose fourth corner repeats the third; a difference in any
      // coordinate makes it a quadrilateral.
      const bool quad = face.corner[3][0] != face.corner[2][0] || face.corner[3][1] != face.corner[2][1] ||
                        face.corner[3][2] != face.corner[2][2];
      // A quadrilateral is two triangles, 0-1-2 and 0-2-3. A half with three corners in a line
      // has no area and is left out: in the TIN it would only lie over that line, where heights
      // are then not found.
      if (!quad || !flat(0, 1, 2)) {
        at->second.push_back(corner(0));
        at->second.push_back(corner(1));
        at->second.push_back(corner(2));
      }
      if (quad && !flat(0, 2, 3)) {
        at->second.push_back(corner(0));
        at->second.push_back(corner(2));
        at->second.push_back(corner(3));
      }
    }
    for (std::uint32_t layer : order) {
      const std::vector<geo_nee>& c = corners[layer];
      // Faces are not put through layerOf, so an index outside the table is caught here and the
      // TIN is named "0".
      const std::wstring& name = layer < d.layers.size() ? d.layers[layer].name : std::wstring(L"0");
      auto tin = std::make_unique<CGeoTIN>();
      tin->SetName(CString(name.c_str()));
      ProgressRelay relay{m_callback, m_callbackData, name.c_str(), autocad_StageTin};
      geotin_Error error = geotin_NoError;
      const int built =
          tin->CreateTriangles(static_cast<std::uint32_t>(c.size() / 3), c.data(),
                               m_callback ? RelayTin : nullptr, &relay, &error, kTinPointTolerance);
      // One TIN that fails or is cancelled ends the whole read, including what was already added.
      // Errors other than cancelling are reported as too large.
      if (!built)
        return Fail(error == geotin_Cancelled ? farthen::DxfStatus::Cancelled : farthen::DxfStatus::TooLarge,
                    "");
      if (tin->NumberOfTriangles() == 0)
        continue; // every face of the layer was degenerate
      // release() gives up the unique_ptr's ownership as the TIN is handed to the project.
      AddTin(tin.release(), qjfile_None16, 0x0100, now, 0);
    }
  } catch (const std::bad_alloc&) {
    return Fail(farthen::DxfStatus::TooLarge, "");
  }
  if (NumberOfTins() > 0 && CurrentTin() == nullptr)
    SetCurrentTinIndex(0);
  // Comes after the last addition, so that a freshly read drawing starts out unmodified.
  SetModifiedFlag(0);
  m_status = farthen::DxfStatus::Ok;
  m_errorText.Empty();
  return 1;
}

void CAutocadFile::Collect(CQJ3File& project, int writeType, farthen::DxfDrawing& d) const
{
  d.Clear();
  const double f = m_metresPerUnit;
  // 0xFFFFFFFF marks a project layer not yet entered in the drawing. Layers are entered on first
  // use, so writing a selection does not bring in the unused ones.
  std::vector<std::uint32_t> layers(project.NumberOfLayers(), 0xFFFFFFFFu);
  auto layerOf = [&](std::uint16_t l) -> std::uint32_t {
    if (layers[l] == 0xFFFFFFFFu) {
      // LayerIndex may lengthen d.layers, so the reference to the entry is taken after the call.
      layers[l] = d.LayerIndex(farthen::DxfWriter::LayerName(project.LayerName(l)));
      farthen::DxfLayer& layer = d.layers[layers[l]];
      layer.color = ColorNumber(project.LayerColorIdx(l));
      layer.off = !project.LayerIsVisible(l);
    }
    return layers[l];
  };
  // Infinite and not-a-number heights are written as 0 as well, which keeps them out of the file's
  // text.
  auto elevation = [](double z) { return z == GEO_UNSET || !std::isfinite(z) ? 0.0 : z; };
  // A project position in drawing units; an unset elevation is written as 0.
  auto place = [&](const geo_nee& p, double& x, double& y, double& z) {
    x = p.east / f;
    y = p.north / f;
    z = elevation(p.elev) / f;
  };
  auto addPoint = [&](std::uint16_t l, std::uint32_t i) {
    // Tested before layerOf, so a deleted point does not enter its layer in the drawing. Polylines
    // and labels follow the same order.
    if (project.PointFlags(l, i) & qjfile_PtDeleted)
      return;
    farthen::DxfPoint out;
    out.layer = layerOf(l);
    place(project.PointNEZ(l, i), out.x, out.y, out.z);
    out.name = project.PointName(l, i);
    if (project.PointIsColorSet(l, i))
      out.color = ColorNumber(project.PointColorIdx(l, i));
    d.points.push_back(std::move(out));
  };
  auto addPline = [&](std::uint16_t l, std::uint16_t i) {
    if (project.PLineFlags(l, i) & qjfile_PLDeleted)
      return;
    farthen::DxfPolyline out;
    out.layer = layerOf(l);
    out.closed = project.PLineClosed(l, i) != 0;
    if (project.PLineIsColorSet(l, i))
      out.color = ColorNumber(project.PLineColorIdx(l, i));
    for (std::uint16_t v = 0; v < project.PLineVCount(l, i); ++v) {
      farthen::DxfVertex& vertex = out.vertices.emplace_back();
      place(project.PLineNEZ(l, i, v), vertex.x, vertex.y, vertex.z);
      vertex.bulge = project.PLineBulge(l, i, v);
    }
    // A polyline needs two vertices to draw anything; shorter ones are left out.
    if (out.vertices.size() >= 2)
      d.polylines.push_back(std::move(out));
  };
  auto addLabel = [&](std::uint16_t l, std::uint16_t i) {
    if (project.LabelFlags(l, i) & qjfile_LbDeleted)
      return;
    farthen::DxfText out;
    out.layer = layerOf(l);
    place(project.LabelNEZ(l, i), out.x, out.y, out.z);
    out.height = project.LabelHeight(l, i) / f;
    out.rotation = project.LabelRotation(l, i) * kDegrees;
    out.text = project.LabelText(l, i);
    if (project.LabelIsColorSet(l, i))
      out.color = ColorNumber(project.LabelColorIdx(l, i));
    d.texts.push_back(std::move(out));
  };
  auto addTin = [&](CGeoTIN* tin) {
    if (!tin)
      return;
    // The TIN's name becomes the layer of its faces. Fill names a TIN after that layer, so the
    // name comes back on reading, as far as LayerName leaves it unchanged.
    const std::uint32_t layer = d.LayerIndex(farthen::DxfWriter::LayerName(tin->Name().GetString()));
    for (std::uint32_t t = 0; t < tin->NumberOfTriangles(); ++t) {
      const geotin_Triangle* tri = tin->NthTriangle(t);
      if (tri->flags & GEOTIN_TRI_DELETED)
        continue;
      farthen::DxfFace face;
      face.layer = layer;
      bool valid = true;
      for (int c = 0; c < 3; ++c) {
        // A triangle pointing past the end of the point list is dropped whole, before the point is
        // fetched.
        if (tri->point[c] >= tin->NumberOfPoints()) {
          valid = false;
          break;
        }
        place(tin->NthPoint(tri->point[c])->nee, face.corner[c][0], face.corner[c][1], face.corner[c][2]);
      }
      if (!valid)
        continue;
      // Repeats the third corner as the fourth, the form Fill recognises as a triangle.
      std::copy(face.corner[2], face.corner[2] + 3, face.corner[3]);
      d.faces.push_back(face);
    }
  };

  const CQJ3SelectionSet& selection = *project.Selection(qjfile_MainSelection);
  switch (writeType) {
  case autocad_WriteCurrentTin:
    addTin(project.CurrentTin());
    break;
  case autocad_WriteSelectedLinework:
    // The selection keeps items and their layers in two parallel arrays, so the shorter one sets
    // the end. Entries whose layer or item number is out of range are passed over, here and in the
    // two loops below.
    for (INT_PTR i = 0; i < selection.plines.GetSize() && i < selection.plineLayers.GetSize(); ++i) {
      const std::uint16_t l = selection.plineLayers[i];
      if (l < project.NumberOfLayers() && selection.plines[i] < project.NumberOfPLines(l, 1))
        addPline(l, selection.plines[i]);
    }
    for (INT_PTR i = 0; i < selection.labels.GetSize() && i < selection.labelLayers.GetSize(); ++i) {
      const std::uint16_t l = selection.labelLayers[i];
      if (l < project.NumberOfLayers() && selection.labels[i] < project.NumberOfLabels(l))
        addLabel(l, selection.labels[i]);
    }
    break;
  case autocad_WriteSelectedPoints:
    for (INT_PTR i = 0; i < selection.points.GetSize() && i < selection.pointLayers.GetSize(); ++i) {
      const std::uint16_t l = selection.pointLayers[i];
      if (l < project.NumberOfLayers() && selection.points[i] < project.NumberOfPoints(l, 1))
        addPoint(l, selection.points[i]);
    }
    break;
  case autocad_WriteProject:
    for (std::uint16_t l = 0; l < project.NumberOfLayers(); ++l) {
      // Enters the layer even when it holds nothing, so empty layers are written too and the
      // project's layers come ahead of those added for TINs.
      layerOf(l);
      for (std::uint32_t i = 0; i < project.NumberOfPoints(l, 1); ++i)
        addPoint(l, i);
      for (std::uint16_t i = 0; i < project.NumberOfPLines(l, 1); ++i)
        addPline(l, i);
      for (std::uint16_t i = 0; i < project.NumberOfLabels(l); ++i)
        addLabel(l, i);
    }
    for (std::uint16_t t = 0; t < project.NumberOfTins(); ++t)
      addTin(project.Tin(t));
    break;
  default:
    break;
  }
}

int CAutocadFile::Write(const wchar_t* path, qjfile_Error* error, CQJ3File* project, int writeType)
{
  auto fail = [&] {
    if (error)
      *error = qjfile_CreateError;
    return 0;
  };
  m_status = farthen::DxfStatus::Ok;
  m_errorText.Empty();
  // The range test relies on the current TIN being the lowest write type and the whole project the
  // highest.
  if (!path || !project || writeType < autocad_WriteCurrentTin || writeType > autocad_WriteProject)
    return fail();
  // A DWG name would hold DXF text that no drawing program opens as DWG: refused, with the
  // reason for the caller to show.
  const std::size_t length = std::wcslen(path);
  // Compares the last four characters without regard to case, so "SITE.DWG" is refused as well.
  if (length >= 4 && platform::NamesEqualNoCase(std::wstring_view(path + length - 4), L".dwg")) {
    m_status = farthen::DxfStatus::DwgNotSupported;
    m_errorText = CString(farthen::DxfReader::StatusText(m_status).c_str());
    return fail();
  }
  std::string bytes;
  try {
    farthen::DxfDrawing drawing;
    // The query must be ended on both ways out, so an exception ends it and is then thrown on to
    // the handler below. The text is formatted afterwards, from the drawing's own copy of the
    // data.
    project->StartAtomicQuery();
    try {
      Collect(*project, writeType, drawing);
    } catch (...) {
      project->EndAtomicQuery();
      throw;
    }
    project->EndAtomicQuery();
    bytes = farthen::DxfWriter::Write(drawing);
  } catch (const std::bad_alloc&) {
    return fail();
  }
  // The file is first touched here, with the full text ready, so running out of memory earlier
  // leaves an existing drawing as it was.
  if (!platform::WriteFileAtomically(platform::MapPath(path), bytes)) {
    m_status = farthen::DxfStatus::CannotOpen;
    m_errorText = L"The drawing file cannot be written.";
    return fail();
  }
  return 1;
}
