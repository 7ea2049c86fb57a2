// Road templates: the shape of a road across its alignment as a named list of
// break points (segments), each an offset from the alignment and a height with
// the feature code of the point, plus the cut and fill slopes. All templates of
// one interchange data object are kept by name in one dictionary, which also
// says how offsets and heights are measured. Importers bring a template into
// the form the suite expects with the operations here: separating the left
// part, making offsets positive and ordered, removing a centre-line height,
// converting between offset conventions and comparing templates.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/base/Collections.h"
#include "platform/brastel/QelvArray.h"

class CIECodeDescription;

// One break point of a template. The code belongs to the data dictionary.
class CIETemplateSegment {
public:
  IE_DECLARE_ALLOCATION
  enum ETSDataType : int {
    TS_OFFSET = 0, // negative to the left of the alignment
    TS_HEIGHT = 1,
  };

  CIETemplateSegment() = default;
  CIETemplateSegment(const CIETemplateSegment&) = default;
  CIETemplateSegment& operator=(const CIETemplateSegment&) = default;
  virtual ~CIETemplateSegment() = default;
  // A type outside 0 and 1 changes nothing, and reads 0.
  virtual void SetData(ETSDataType type, double value);
  virtual double GetData(ETSDataType type) const;

  void SetCodeDescription(CIECodeDescription* code) { m_code = code; }
  CIECodeDescription* GetCodeDescription() const { return m_code; }
  // A new segment with the same values and the same code.
  CIETemplateSegment* clone() const { return new CIETemplateSegment(*this); }

private:
  double m_values[2] = {};
  CIECodeDescription* m_code = nullptr;
};

// A named, ordered list of segments, which it owns, with its cut and fill
// slopes. Templates are not copied (they own their segments); segments are
// duplicated with clone.
class CIERoadTemplate : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  enum ECSDataType : int {
    CS_CUT_SLOPE = 0,
    CS_FILL_SLOPE = 1,
  };

  CIERoadTemplate() = default;
  CIERoadTemplate(const CIERoadTemplate&) = delete;
  CIERoadTemplate& operator=(const CIERoadTemplate&) = delete;
  // Destroys the segments in list order.
  ~CIERoadTemplate() override;
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }
  // A type outside 0 and 1 changes nothing, and reads 0.
  virtual void SetData(ECSDataType type, double value);
  virtual double GetData(ECSDataType type) const;

  // Appends and takes ownership; null is ignored.
  void AddSegment(CIETemplateSegment* segment);
  // Inserts before the segment at `index`, or appends at the count, and takes
  // ownership. A null segment or an index outside 0 to the count is ignored
  // (the segment stays the caller's).
  void InsertTemplateAt(int index, CIETemplateSegment* segment);
  CIETemplateSegment* GetSegmentAt(int index);
  const CIETemplateSegment* GetSegmentAt(int index) const;
  int GetNumberOfSegments() const { return m_segments.GetSize(); }
  // The index of the first segment with exactly these values and this very
  // code; -1 for none.
  int FindSegment(const CIETemplateSegment* segment) const;

  // Subtracts `h` from every segment's height.
  void RemoveCLHeight(double h);
  // Turns negative offsets into their absolute values and moves each such
  // segment behind the last segment with a smaller offset: a left part comes
  // out in ascending order.
  void MakeOffsetsPositiveAndOrdered();
  // Moves the segments with negative offsets (and a lone centre-line segment
  // left behind) into a new template of this name, which the caller owns; null
  // when no offset is negative.
  CIERoadTemplate* SeparateLeftPart();
  // Same name and the same segments (offsets and heights to the dictionary's
  // tolerance, equal code names). Tolerant: the counts may differ by one, and a
  // centre-line point that only `other` has at its start (or else at its end)
  // is first copied into this template.
  bool IsEqual(const CIERoadTemplate* other, bool tolerant);

private:
  bool StartsWithCLPoint() const;
  bool EndsWithCLPoint() const;

  qelv_templ::CQelvArray<CIETemplateSegment*> m_segments;
  qelv_text::CQelvStringT<wchar_t> m_name;
  double m_values[2] = {};
};

// All road templates of one interchange data object by name (case-sensitive),
// owned. A template displaced by another of its name stays owned here until the
// dictionary dies, since cross sections may still refer to it. Dictionaries are
// not copied.
class CIERoadTemplatesDictionary {
public:
  IE_DECLARE_ALLOCATION
  // centralOffsets: every offset is measured from the centre line (else from
  // the previous segment of its template, the first from the centre line);
  // absHeights: heights are elevations.
  CIERoadTemplatesDictionary(bool centralOffsets, bool absHeights);
  CIERoadTemplatesDictionary(const CIERoadTemplatesDictionary&) = delete;
  CIERoadTemplatesDictionary& operator=(const CIERoadTemplatesDictionary&) = delete;
  virtual ~CIERoadTemplatesDictionary();

  bool AreCentralOffsetsUsed() const { return m_centralOffsets; }
  bool AreAbsHeightsUsed() const { return m_absHeights; }

  // Enters the template under its name and takes ownership; null is ignored.
  void AddRoadTemplate(CIERoadTemplate* roadTemplate);
  CIERoadTemplate* FindRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name) const;
  // Removes the template of that name from the dictionary and destroys it.
  void RemoveRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name);
  int GetNumberOfRoadTemplates() const { return static_cast<int>(m_templates.GetCount()); }

  // Iteration in the map's own order: null when empty; the position is null
  // after the last.
  POSITION GetStartPosition() const { return m_templates.GetStartPosition(); }
  CIERoadTemplate* GetNextRoadTemplate(POSITION& position);
  const CIERoadTemplate* GetNextRoadTemplate(POSITION& position) const;

  // Offsets (and/or heights) from the centre line become differences to the
  // previous segment, and back. With both flags false nothing changes;
  // otherwise the central-offsets flag follows.
  void ConvertOffsetsCentralToSeq(bool offsets, bool heights);
  void ConvertOffsetsSeqToCentral(bool offsets, bool heights);

private:
  bool Holds(const CIERoadTemplate* roadTemplate) const;
  void ConvertOffsets(bool offsets, bool heights, bool toCentral);

  CMap<qelv_text::CQelvStringT<wchar_t>, const wchar_t*, CIERoadTemplate*, CIERoadTemplate*> m_templates;
  bool m_centralOffsets;
  bool m_absHeights;
  // Templates displaced from the map by another of their name.
  qelv_templ::CQelvArray<CIERoadTemplate*> m_displaced;
};
