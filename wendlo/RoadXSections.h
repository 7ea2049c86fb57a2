// Cross sections of CLIP (".TRV"), InRoads (".SOE") and ISPOL (".SC1") files read into a road as
// pairs of templates (left and right of the centre line) with their applications.
//
// The three readers are one family: the same point and section model, the same line reader and
// the same conversion. They differ in their file grammars and in the rules of the table
// `XSectionRules` (how a section's centre point is found, and how its points become template
// elements). Sections whose templates repeat both neighbours' are left out, so of a run of equal
// sections only the first and the last are applied.
#pragma once

#include "platform/base/String.h"

#include <list>

class CGeoRoad;
class CGeoTemplate;

// One point of a section: offset from the centre line (negative to the left), elevation, code.
class CRoadXSectionNode {
public:
  CRoadXSectionNode();
  CRoadXSectionNode(double offset, double elevation, const CString& code);
  bool operator<(const CRoadXSectionNode& other) const { return m_offset < other.m_offset; }
  bool operator==(const CRoadXSectionNode& other) const;

  double m_offset;
  double m_elevation;
  CString m_code; // at most 32 characters
};

// What tells the three formats' conversions apart.
struct XSectionRules {
  enum class Centre {
    CodeBeginsWithD,    // the first point whose code begins with 'd' (CLIP TRV2 files)
    CodeSecondCharIsD,  // the first point whose code has 'D' as its second character (CLIP)
    OffsetAtLeast,      // the first point whose offset is at least `centreOffset`
  };
  Centre centre;
  double centreOffset;
  double stepThreshold;         // a centre point beyond this offset lies right of the centre line
  bool referenceFromProfile;    // vertical distances from the centre's (or the profile's) elevation
  bool nudgeRepeatedOffsets;    // a repeated offset becomes a 1 mm wide step
  bool zeroOffsetFirstIsStep;   // a first point at offset 0 is a step to its elevation
  bool applyLastSection;        // the last section is always applied
};

// One cross section: its points in file order and its station.
class CRoadXSection {
public:
  CRoadXSection();
  explicit CRoadXSection(double station);
  bool operator<(const CRoadXSection& other) const { return m_station < other.m_station; }
  bool operator==(const CRoadXSection& other) const { return m_station == other.m_station; }
  void Add(double offset, double elevation, const CString& code);
  // The section as a left and a right template named "<station> (L)" and "<station> (R)".
  void ConvertToRD3Templates(CGeoTemplate& left, CGeoTemplate& right, CGeoRoad* road,
                             const XSectionRules& rules) const;

  std::list<CRoadXSectionNode> m_points;
  double m_station;
};

// The reader of one file: its sections in file order. Reading again appends.
class CRoadXSections {
public:
  virtual ~CRoadXSections() = default;
  // False when the file cannot be opened, a line is longer than 1024 bytes or a read fails;
  // what was read before stays. A point or section holding a value that is no finite number
  // ("nan", "inf", beyond the range of a double) is left out and logged.
  virtual bool ReadFromFile(const wchar_t* path) = 0;
  // Adds the sections' templates and applications to the road; nothing when it is null.
  void ConvertToRD3(CGeoRoad* road) const;
  const std::list<CRoadXSection>& Sections() const { return m_sections; }

protected:
  virtual XSectionRules Rules() const = 0;
  std::list<CRoadXSection> m_sections;
};

class CCLIPXSections : public CRoadXSections {
public:
  bool ReadFromFile(const wchar_t* path) override;
  bool m_bTRV2 = false; // the header names a TRV2 file

protected:
  XSectionRules Rules() const override;
};

class CINROADXSections : public CRoadXSections {
public:
  bool ReadFromFile(const wchar_t* path) override;

protected:
  XSectionRules Rules() const override;
};

class CISPOLXSections : public CRoadXSections {
public:
  bool ReadFromFile(const wchar_t* path) override;

protected:
  XSectionRules Rules() const override;
};

// The family's point and section classes under each format's name.
using CCLIPXSectionNode = CRoadXSectionNode;
using CINROADXSectionNode = CRoadXSectionNode;
using CISPOLXSectionNode = CRoadXSectionNode;
using CCLIPXSection = CRoadXSection;
using CINROADXSection = CRoadXSection;
using CISPOLXSection = CRoadXSection;
