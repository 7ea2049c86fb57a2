// The parts a road is made of in an outside format: a horizontal alignment (plan geometry), a
// vertical alignment (profile) and a set of cross sections. Each part is an object of its own,
// owned by the one alignment-parts dictionary of an interchange data object and filed there by
// kind, so that several roads of one file can share a part and a part can be found by name.
// Nothing here checks that the parts fit together. Parts and dictionaries are not copied: they
// own what they hold.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/brastel/QelvArray.h"

class CIEDesignPoint;
class CIELongSection;
class CIEVerticalElement;
struct IIEAlignmentObjInterface;

class IIEAlignmentPart : public IIEStateInterface, public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  enum EIEAlignmentPartType : int {
    PART_HORIZONTAL = 0,
    PART_VERTICAL = 1,
    PART_CROSS_SECTIONS = 2,
  };
  // The number of part kinds.
  static constexpr int kPartTypes = 3;

  IIEAlignmentPart() = default;
  IIEAlignmentPart(const IIEAlignmentPart&) = delete;
  IIEAlignmentPart& operator=(const IIEAlignmentPart&) = delete;
  ~IIEAlignmentPart() override = default;

  void SetStateType(ECurrentState state) override { m_state = state; }
  ECurrentState GetStateType() const override { return m_state; }
  virtual EIEAlignmentPartType GetType() const = 0;
  // The start point belongs to its dataset.
  virtual void SetStartPoint(CIEDesignPoint* point) { m_startPoint = point; }
  virtual CIEDesignPoint* GetStartPoint() const { return m_startPoint; }
  virtual void SetStaStart(double station) { m_staStart = station; }
  virtual double GetStaStart() const { return m_staStart; }
  virtual void SetLength(double length) { m_length = length; }
  virtual double GetLength() const { return m_length; }
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }

private:
  CIEDesignPoint* m_startPoint = nullptr;
  double m_staStart = 0.0;
  double m_length = 0.0;
  qelv_text::CQelvStringT<wchar_t> m_name;
  ECurrentState m_state = STATE_0;
};

// The plan geometry: its elements in road order, owned.
class CIEHorizontalAlignment : public IIEAlignmentPart {
public:
  IE_DECLARE_ALLOCATION
  CIEHorizontalAlignment() = default;
  // Destroys the elements in list order.
  ~CIEHorizontalAlignment() override;
  EIEAlignmentPartType GetType() const override { return PART_HORIZONTAL; }

  // Appends and takes ownership; false for null.
  bool AddSegment(IIEAlignmentObjInterface* element);
  const IIEAlignmentObjInterface* GetSegmentAt(int index) const;
  int GetNumberOfSegments() const { return m_segments.GetSize(); }

private:
  qelv_templ::CQelvArray<IIEAlignmentObjInterface*> m_segments;
};

// The profile, as points of vertical intersection (long sections) or as vertical elements,
// whichever the format gives; both lists owned. A converter uses the long sections when there
// are any.
class CIEVerticalAlignment : public IIEAlignmentPart {
public:
  IE_DECLARE_ALLOCATION
  CIEVerticalAlignment() = default;
  // Destroys the long sections, then the vertical elements, in list order.
  ~CIEVerticalAlignment() override;
  EIEAlignmentPartType GetType() const override { return PART_VERTICAL; }

  // Appends and takes ownership; a null entry is appended too.
  void AddLongSection(CIELongSection* longSection) { m_longSections.Add(longSection); }
  // Appends and takes ownership; false for null.
  bool AddVerticalElement(CIEVerticalElement* element);
  const CIELongSection* GetLongSectionAt(int index) const;
  const CIEVerticalElement* GetVerticalElementAt(int index) const;
  // The first long section at exactly that station; null for none.
  CIELongSection* FindLongSection(double station);
  int GetNumberOfLongSections() const { return m_longSections.GetSize(); }
  int GetNumberOfVerticalElements() const { return m_verticalElements.GetSize(); }

private:
  qelv_templ::CQelvArray<CIELongSection*> m_longSections;
  qelv_templ::CQelvArray<CIEVerticalElement*> m_verticalElements;
};

// Every alignment part of one interchange data object, filed by kind and owned.
class CIEAlignmentPartsDictionary {
public:
  IE_DECLARE_ALLOCATION
  CIEAlignmentPartsDictionary() = default;
  CIEAlignmentPartsDictionary(const CIEAlignmentPartsDictionary&) = delete;
  CIEAlignmentPartsDictionary& operator=(const CIEAlignmentPartsDictionary&) = delete;
  // Destroys the parts of each kind in turn, each list in order.
  virtual ~CIEAlignmentPartsDictionary();

  // Appends the part to the list of its kind and takes ownership. Null, a part already held
  // and a part of a kind outside the three are not taken. Parts of one name may be added twice:
  // the interchange data object looks the name up first.
  void AddAlignmentPart(IIEAlignmentPart* part);
  // The length of the list of that kind; -1 for a kind outside the three.
  int GetNumberOfElements(IIEAlignmentPart::EIEAlignmentPartType type) const;
  IIEAlignmentPart* GetAlignmentPartAt(IIEAlignmentPart::EIEAlignmentPartType type, int index);
  const IIEAlignmentPart* GetAlignmentPartAt(IIEAlignmentPart::EIEAlignmentPartType type, int index) const;
  // The first part of that kind with exactly that name.
  IIEAlignmentPart* FindAlignmentPart(IIEAlignmentPart::EIEAlignmentPartType type,
                                      const qelv_text::CQelvStringT<wchar_t>& name);
  const IIEAlignmentPart* FindAlignmentPart(IIEAlignmentPart::EIEAlignmentPartType type,
                                            const qelv_text::CQelvStringT<wchar_t>& name) const;

private:
  qelv_templ::CQelvArray<IIEAlignmentPart*> m_parts[IIEAlignmentPart::kPartTypes];
};
