// CLandXMLImporter: the importer of LandXML documents (import type 18). The document is pulled
// token by token through the interchange library's token reader, without a tree: every reader
// reads its own element's tokens and decides by the tag names what to do; elements no reader asks
// for are passed over. Everything read goes into one dataset "Import dataset" of the interchange
// data (points, point groups, TIN surfaces and breaklines, alignments, parcels, plan features) or
// into its dictionaries (codes, alignment parts, road templates).
//
// Lengths, stations, coordinates and elevations are in the unit of the document's Units element
// (meters until one is read) and are stored in meters; directions and angles in its direction and
// angle units, stored in decimal degrees.
//
// The readers live in several source units: the driver and the shared value readers
// (LandXMLImporter.cpp), points and surfaces, horizontal geometry, alignments with parcels and
// plan features, profiles, design cross-sections, and grade surfaces with their zones.
#pragma once

#include "orbisk/ieObjects/IEImportExport.h"

#include <map>
#include <unordered_map>
#include <vector>

class CIEAlignment;
class CIECrossSectionSet;
class CIEDataset;
class CIEDesignPoint;
class CIEHorizontalAlignment;
class CIELongSection;
class CIERoadTemplate;
class CIERoadTemplatesDictionary;
class CIESurface;
class CIEVerticalAlignment;
class CIEXMLParser;
struct CIEPosition2D;
struct CIEPosition3D;

class CLandXMLImporter : public CImporterImpl {
public:
  // One entry of a grade-surface zone at one station (stations and widths in the file's unit).
  struct TSegmentInfo {
    double dStation = 0.0;
    bool bWidthSet = false;
    bool bStartVertGiven = false;
    bool bVertSet = false;
    double dWidth = 0.0;
    double dVertDelta = 0.0;
    double dVertValue = 0.0;
    int nVertType = 2; // 0 slope, 1 other vertical type, 2 none given
    int nRole = 0;     // 0 start, 1 end, 2 start and end (or an inner end), 3 filler
    double dCutSlope = 0.0;
    double dFillSlope = 0.0;
  };
  using ZoneList = std::vector<TSegmentInfo>;
  struct SideList {
    int nSide = 2; // 0 left, 1 right, 2 both
    std::vector<ZoneList> zones;
  };

  // The result of a document of which a section could not be used.
  static constexpr EIEResult kPartlyRead = static_cast<EIEResult>(5);
  // The deepest nesting of CgPoints in CgPoints, or Parcels in Parcel, that is followed; deeper
  // groups are passed over as unknown content (a hostile document must not exhaust the stack).
  static constexpr int kMaxNesting = 64;

  CLandXMLImporter(CIEData* data, const Text& path);
  ~CLandXMLImporter() override;

  // 17 when everything was read, 5 when a section was dropped, -8 for a document that is no
  // LandXML (no root within the first 1001 tokens, text before the first tag, a reader that stops
  // before the end of the file), -10 when the file does not open, -14 when stopped, -15 when the
  // free memory runs low, -18 without data. What was read before a failure stays.
  EIEResult Import() override;

  // What the TIN surfaces of the document held that was not taken: points without three finite
  // coordinates within kMaxCoordinate, faces marked invisible (holes, outside the boundary) and
  // faces that name a point that was refused or never read; and whether the document ended
  // before </LandXML>. The data read into hears of the refused points and faces and of the end.
  struct TinRefusals {
    int points = 0;
    int invisibleFaces = 0;
    int faces = 0;
    bool endedEarly = false;
  };
  const TinRefusals& Refusals() const { return m_tinRefusals; }
  // The largest coordinate (metres) a TIN point may have; anything beyond is no site.
  static constexpr double kMaxCoordinate = 1e9;

private:
  struct Token {
    Text tag;
    Text attributes;
    Text text;
  };

  // Token reading: false at the end of the file or when the stop flag is set. A token handed
  // back is read again by the next call.
  bool Next(Token& token);
  void PushBack(const Token& token);
  // Whether a token follows the one just read (it is handed back for the next read): false when
  // the file ends there.
  bool FollowedByMore();
  // An attribute's value with the predefined entities and character references decoded.
  Text Attr(const Text& attributes, const wchar_t* name) const;
  double Length(const Text& text) const;
  // A value in the file's linear unit in metres, and back.
  double ToMeters(double value) const;
  double FromMeters(double meters) const;
  // A height (z, elevation, section height) in the file's height unit, in metres.
  double Height(const Text& text) const;
  double HeightToMeters(double value) const;
  double Direction(const Text& text) const;
  double Angle(const Text& text) const;

  // Driver.
  EIEResult ReadDocument();
  // One line into the diagnostic log when a TIN surface lost points or faces.
  void LogTinRefusals() const;
  bool ReadApplication(const Text& attributes);
  bool ReadUnits();
  bool IsGeminiApplication() const;

  // Shared value readers.
  // `count`, when given, receives the number of values the text held, 0 when one of them is no
  // number or lies beyond the number range.
  // `heightAt`: the index of the value that is a height (in the height unit), -1 for none.
  bool ReadPointText(CIEPosition3D& position, const Text& text, bool convert, std::size_t* count = nullptr,
                     int heightAt = 2);
  // Up to three values into the position's x, y and z, in meters when `convert`; the value at
  // `heightAt` by the height unit, the others by the linear unit.
  void StoreValues(CIEPosition3D& position, const double* values, std::size_t count, bool convert,
                   int heightAt = 2) const;
  // A plan point whose third value is a height.
  bool ReadPointElement3D(CIEPosition3D& position, const wchar_t* endTag);
  // `heightSecond`: a profile point (station, elevation), else a plan point.
  bool ReadPointElement2D(CIEPosition2D& position, const wchar_t* endTag, bool heightSecond = false);
  // Fills up to `count` coordinates, the one at `heightAt` (-1 for none) by the height unit;
  // false when the enclosing element ended or had no point.
  bool ReadPointElement(double* coordinates, int count, const wchar_t* endTag, int heightAt);

  // Points and surfaces.
  bool ReadCgPoints(const Text& attributes, CIEDataset* dataset);
  CIEDesignPoint* ReadCgPoint(const Text& attributes, const Text& text, CIEDataset* dataset);
  bool ReadSurfaces(CIEDataset* dataset);
  // A point or face of a TIN surface on a plain line of its own, read from the line's bytes and
  // taken as its tokens would be; false, with nothing read, for any other next line.
  bool TakePlainSurfaceLine(CIESurface& surface, bool point, int& faces);
  // Whether a point of `count` values is kept; a refused one is counted.
  bool KeepTinPoint(const CIEPosition3D& position, std::size_t count);
  void AddTinPoint(CIESurface& surface, const CIEPosition3D& position, int id);
  // The face through the points its corners name, or counted as refused.
  void AddTinFace(CIESurface& surface, const CIEPosition3D& corners);

  // Horizontal geometry.
  using Pieces = std::vector<CIEHorizontalAlignment*>;
  bool ReadCoordGeom(const Text& attributes, const Text& defaultName, Pieces& pieces);
  bool ReadLineElement(const Text& attributes, Pieces& pieces);
  bool ReadCurve(const Text& attributes, Pieces& pieces);
  bool ReadSpiral(const Text& attributes, Pieces& pieces);
  bool ReadIrregularLine(const Text& attributes, Pieces& pieces);
  void StartHorizontalAlignment(Pieces& pieces, double station);
  // Starts a new piece when the element does not begin where the last one ended.
  void SplitAt(const CIEPosition2D& start, Pieces& pieces, double station);
  Text ReadGeminiName();

  // Alignments, parcels, plan features.
  bool ReadAlignment(const Text& attributes, CIEDataset* dataset);
  bool ReadParcels(CIEDataset* dataset);
  bool ReadPlanFeature(const Text& attributes, CIEDataset* dataset);

  // Profiles.
  // Appends each profile's vertical alignments to `verticals`, those of a ProfAlign (the design)
  // also to `designs`.
  bool ReadProfile(std::vector<CIEVerticalAlignment*>& verticals,
                   std::vector<CIEVerticalAlignment*>& designs);
  // Puts the design profiles first, so the road's vertical alignment is the first ProfAlign, a
  // ProfSurf only when there is none; says which in the diagnostic log when both kinds were read.
  void ChooseRoadProfile(const Text& alignment, std::vector<CIEVerticalAlignment*>& verticals,
                         const std::vector<CIEVerticalAlignment*>& designs);
  CIELongSection* ReadVerticalElement(const Text& tag, const Text& attributes);

  // Design cross-sections.
  bool ReadCrossSects(CIEAlignment* holder);
  bool ReadCrossSectSurf(CIERoadTemplate* roadTemplate, Text& leftName, Text& rightName, double& leftCut,
                         double& leftFill, double& rightCut, double& rightFill);
  bool ReadDesignCrossSectSurf(CIERoadTemplate* roadTemplate, bool bothSides);
  bool AddCrossSectionForTemplate(CIECrossSectionSet* set, CIERoadTemplate*& roadTemplate,
                                  CIERoadTemplatesDictionary* dictionary, int side, double station,
                                  const Text& baseName);

  // Grade surfaces and zones.
  bool ReadGradeSurface(const Text& attributes, CIEDataset* dataset);
  void ReadZone(const Text& attributes, double alignmentEnd, ZoneList& zone);
  void MergeSegmentInfo(ZoneList& zone, const TSegmentInfo& entry, int kind);
  void AlignZoneStations(SideList& side);
  void InsertZoneStation(SideList& side, double station);
  void ComputeSegmentValues(SideList& side);
  void MarkZoneEnds(SideList& side);
  void BuildZoneTemplates(CIEAlignment* alignment, CIECrossSectionSet* set, SideList& side,
                          CIERoadTemplatesDictionary*& dictionary);
  void MergeSideTemplates(CIERoadTemplatesDictionary* dictionary);
  void NoteZoneStation(double station);

  CIEXMLParser* m_pParser = nullptr;
  bool m_bIrregularLineRead = false;
  EDIST_UNITS m_eLinearUnit = DIST_METERS;
  // Metres per file unit for the linear units the unit enumeration lacks (millimetre, centimetre,
  // kilometre, inch); 1 for the others, which m_eLinearUnit converts.
  double m_dLinearFactor = 1.0;
  // The unit of heights, and its factor as m_dLinearFactor's: the linear unit's unless the file
  // gives a height unit of its own.
  EDIST_UNITS m_eHeightUnit = DIST_METERS;
  double m_dHeightFactor = 1.0;
  EANGLE_UNITS m_eAngularUnit = ANGLE_RADIANS;
  EANGLE_UNITS m_eDirectionUnit = ANGLE_RADIANS;
  // TIN point id to its index in the surface being read: ids from 0 up to a bound that grows with
  // the points read are kept in a table, the others in a hash map.
  class TinPointIndex {
  public:
    void Set(int id, int index);
    // -1 for an id not read.
    int Find(int id) const;
    void Clear();

  private:
    std::vector<int> m_dense;
    std::unordered_map<int, int> m_sparse;
    int m_nCount = 0;
  };
  TinPointIndex m_mapTinPointIndex;
  TinRefusals m_tinRefusals;
  std::vector<double> m_lstZoneStations;
  std::map<double, double> m_mapCentrelineElevation;
  CIEPosition2D* m_pLastEndPoint = nullptr;

  CIEDataset* m_pDataset = nullptr; // the import dataset, owned by the data
  Token m_Pushed;
  Token m_Scratch; // the token a point text is read from, its room used again
  bool m_bPushed = false;
  bool m_bFromParser = false; // the token Next gave last came from the reader, not handed back
  bool m_bMetEndTag = false; // the last point read met the end tag of its element
  int m_nNesting = 0;
};
