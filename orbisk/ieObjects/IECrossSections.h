// Cross sections: which road templates apply at a station of a road, on which side of the
// alignment, and the level of the centre line for each vertical alignment. A cross-section set is
// the road part that holds them in station order. A surveyed cross section is a different thing:
// a record of three values and a code kept in a dataset.
#pragma once

#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/brastel/QelvArray.h"

#include <map>
#include <set>

class CIECodeDescription;
class CIERoadTemplate;
class CIEVerticalAlignment;

// One station of a road's template list. The templates belong to the road templates dictionary
// and the vertical alignments to the alignment-parts dictionary; a cross section only refers to
// them. It is duplicated with CopyData, not copied.
class CIECrossSection {
public:
  IE_DECLARE_ALLOCATION
  // The template becomes the first entry of the list (a null template a null entry).
  explicit CIECrossSection(const CIERoadTemplate* roadTemplate);
  CIECrossSection(const CIECrossSection&) = delete;
  CIECrossSection& operator=(const CIECrossSection&) = delete;
  virtual ~CIECrossSection() = default;

  virtual void SetSta(double station) { m_station = station; }
  virtual double GetSta() const { return m_station; }
  // Enters or replaces the centre-line level for that vertical alignment.
  virtual void SetLevelAtCL(double level, const CIEVerticalAlignment* vertical);
  // The level entered for that vertical alignment, 0 when none was.
  virtual double GetLevelAtCL(const CIEVerticalAlignment* vertical) const;
  // The side the templates apply on: false left, true right.
  virtual void SetTurn(bool turn) { m_turn = turn; }
  virtual bool GetTurn() const { return m_turn; }

  // Appends (again, if already listed); null is ignored.
  void AddRoadTemplate(CIERoadTemplate* roadTemplate);
  CIERoadTemplate* GetRoadTemplateAt(int index) const;
  int GetNumberOfRoadTemplates() const { return m_templates.GetSize(); }
  // The first template of that name.
  CIERoadTemplate* FindRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name) const;
  // Takes the first template of that name out of the list (it is not destroyed); false for none.
  bool RemoveRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name);
  // Takes the levels, the station, the templates (null entries left out) and the side of
  // `source`; null changes nothing.
  void CopyData(const CIECrossSection* source);

private:
  qelv_templ::CQelvArray<CIERoadTemplate*> m_templates;
  std::map<const CIEVerticalAlignment*, double> m_levels;
  double m_station = 0.0;
  bool m_turn = true;
};

// The road part of kind 2: the cross sections of a road in station order, owned, and optionally
// the names of the templates they use.
class CIECrossSectionSet : public IIEAlignmentPart {
public:
  IE_DECLARE_ALLOCATION
  explicit CIECrossSectionSet(bool useTemplateMap) : m_useTemplateMap(useTemplateMap) {}
  // Destroys the cross sections in list order.
  ~CIECrossSectionSet() override;
  EIEAlignmentPartType GetType() const override { return PART_CROSS_SECTIONS; }

  // Appends and takes ownership, and notes the names of its templates when the template map is
  // used; false for null.
  bool AddCrossSection(CIECrossSection* crossSection);
  CIECrossSection* GetCrossSectionAt(int index);
  const CIECrossSection* GetCrossSectionAt(int index) const;
  int GetNumberOfCrossSections() const { return m_crossSections.GetSize(); }
  bool IsTemplateMapUsed() const { return m_useTemplateMap; }
  // Whether a cross section of the set uses a template of that name (always false without the
  // template map).
  bool IsTemplateUsed(qelv_text::CQelvStringT<wchar_t> name) const;

private:
  qelv_templ::CQelvArray<CIECrossSection*> m_crossSections;
  std::set<qelv_text::CQelvStringT<wchar_t>> m_templatesUsed;
  bool m_useTemplateMap;
};

// A surveyed cross-section record; the code belongs to the data dictionary.
class CIESurveyXSection {
public:
  IE_DECLARE_ALLOCATION
  // Stored and returned; only outside parser plug-ins give them a meaning.
  enum ESXSDataType : int {
    SXS_VALUE_0 = 0,
    SXS_VALUE_1 = 1,
    SXS_VALUE_2 = 2,
  };

  CIESurveyXSection() = default;
  CIESurveyXSection(const CIESurveyXSection&) = default;
  CIESurveyXSection& operator=(const CIESurveyXSection&) = default;
  virtual ~CIESurveyXSection() = default;
  // A type outside 0 to 2 changes nothing, and reads 0.
  virtual void SetData(ESXSDataType type, double value);
  virtual double GetData(ESXSDataType type) const;
  void SetCodeDescription(CIECodeDescription* code) { m_code = code; }
  CIECodeDescription* GetCodeDescription() const { return m_code; }

private:
  double m_values[3] = {};
  CIECodeDescription* m_code = nullptr;
};
