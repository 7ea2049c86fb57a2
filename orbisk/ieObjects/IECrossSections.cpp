/*
 * Keeps the template list and centre-line levels of a single station, the road's owned list of
 * such stations, and a separate three-value survey record. Sections only point at templates, so
 * removing or copying entries destroys none, while the set deletes its sections. Template names
 * enter the set's name index at the moment a section is added, so a section needs its templates
 * before that; ones it gets later are not noted.
 */
#include "orbisk/ieObjects/IECrossSections.h"

#include "orbisk/ieObjects/IEFixedValues.h"
#include "orbisk/ieObjects/IERoadTemplates.h"

// ---- CIECrossSection ----

CIECrossSection::CIECrossSection(const CIERoadTemplate* roadTemplate)
{
  // Held for reference only: the dictionary owns the template.
  m_templates.Add(const_cast<CIERoadTemplate*>(roadTemplate));
}

void CIECrossSection::SetLevelAtCL(double level, const CIEVerticalAlignment* vertical)
{
  m_levels[vertical] = level;
}

double CIECrossSection::GetLevelAtCL(const CIEVerticalAlignment* vertical) const
{
  const auto found = m_levels.find(vertical);
  // Looking up with find adds no entry; a missing alignment and one entered at level 0 both read
  // 0.0.
  return found != m_levels.end() ? found->second : 0.0;
}

void CIECrossSection::AddRoadTemplate(CIERoadTemplate* roadTemplate)
{
  if (roadTemplate)
    m_templates.Add(roadTemplate);
}

CIERoadTemplate* CIECrossSection::GetRoadTemplateAt(int index) const
{
  return IEFixedValues::EntryAt(m_templates, index);
}

CIERoadTemplate* CIECrossSection::FindRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name) const
{
  for (CIERoadTemplate* roadTemplate : m_templates) {
    // Entries can be null because the constructor adds its argument unchecked, so the pointer is
    // tested before the name.
    if (roadTemplate && roadTemplate->GetName() == name)
      return roadTemplate;
  }
  return nullptr;
}

bool CIECrossSection::RemoveRoadTemplate(const qelv_text::CQelvStringT<wchar_t>& name)
{
  for (int i = 0; i < m_templates.GetSize(); ++i) {
    if (m_templates[i] && m_templates[i]->GetName() == name) {
      // Later entries move down one place here, so the loop ends at once; a second entry of the
      // same name stays listed.
      m_templates.RemoveAt(i);
      return true;
    }
  }
  return false;
}

void CIECrossSection::CopyData(const CIECrossSection* source)
{
  // Copying from itself has to stop here, since RemoveAll below would empty the very list being
  // read.
  if (!source || source == this)
    return;
  m_levels = source->m_levels;
  SetSta(source->GetSta());
  m_templates.RemoveAll();
  for (CIERoadTemplate* roadTemplate : source->m_templates) {
    if (roadTemplate)
      m_templates.Add(roadTemplate);
  }
  SetTurn(source->GetTurn());
}

// ---- CIECrossSectionSet ----

CIECrossSectionSet::~CIECrossSectionSet()
{
  // Deletion runs once per entry, so the same section must not be added twice.
  for (CIECrossSection* crossSection : m_crossSections)
    delete crossSection;
}

bool CIECrossSectionSet::AddCrossSection(CIECrossSection* crossSection)
{
  if (!crossSection)
    return false;
  m_crossSections.Add(crossSection);
  if (m_useTemplateMap) {
    for (int i = 0; i < crossSection->GetNumberOfRoadTemplates(); ++i) {
      if (const CIERoadTemplate* roadTemplate = crossSection->GetRoadTemplateAt(i))
        m_templatesUsed.insert(roadTemplate->GetName());
    }
  }
  return true;
}

CIECrossSection* CIECrossSectionSet::GetCrossSectionAt(int index)
{
  return IEFixedValues::EntryAt(m_crossSections, index);
}

const CIECrossSection* CIECrossSectionSet::GetCrossSectionAt(int index) const
{
  return IEFixedValues::EntryAt(m_crossSections, index);
}

bool CIECrossSectionSet::IsTemplateUsed(qelv_text::CQelvStringT<wchar_t> name) const
{
  return m_templatesUsed.count(name) != 0;
}

// ---- CIESurveyXSection ----

void CIESurveyXSection::SetData(ESXSDataType type, double value)
{
  IEFixedValues::Set(m_values, type, value);
}

double CIESurveyXSection::GetData(ESXSDataType type) const
{
  return IEFixedValues::Get(m_values, type);
}
