#include "dovrel/implement/NavigationData.h"

#include "pemrin/XMLMachineFile.h"

namespace {

CString FeatureName(const CString& name)
{
  const int most = CNavigationData::kFeatureNameLength - 1;
  return name.GetLength() > most ? name.Left(most) : name;
}

} // namespace

CNavigationData::CNavigationData()
{
  Reset();
}

CNavigationData::~CNavigationData() = default;

void CNavigationData::BuildXML(CXMLMachineFile& file)
{
  XMLNavigation record;
  {
    CSingleLock lock(&m_lock, TRUE);
    record.Mode = m_targetMode;
    record.TargetStation = m_targetStation;
    record.SteeringEqualsStationing = m_steeringEqualsStationing;
    record.ElevationMode = m_elevationMode;
    record.FeatureVOffset = m_featureVOffset;
    record.UserdefinedGrade = m_userGrade;
    record.AddUserdefinedGradeToCL = m_userGradeAddedToCL;
    record.ExtendFeatureOffset = m_extendFeatureOffset;
    record.Feature.ApplysTo = CString();
    record.Feature.Name = m_extendFeature.name;
    record.Feature.Index = m_extendFeature.index;
    record.Feature.Side = m_extendFeature.side;
    record.Feature.Type = m_extendFeature.type;
  }
  if (!file.ModifyRecord(record, false, 0)) {
    while (file.RemoveRecord(record, 0)) {
    }
    file.CreateRecord(record);
  }
}

void CNavigationData::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLNavigation record;
  if (!file.ExtractRecord(record, 0))
    return;
  CSingleLock lock(&m_lock, TRUE);
  m_targetMode = record.Mode;
  m_targetStation = record.TargetStation;
  m_steeringEqualsStationing = record.SteeringEqualsStationing;
  m_elevationMode = record.ElevationMode;
  m_featureVOffset = record.FeatureVOffset;
  m_userGrade = record.UserdefinedGrade;
  m_userGradeAddedToCL = record.AddUserdefinedGradeToCL;
  m_extendFeatureOffset = record.ExtendFeatureOffset;
  m_extendFeature.name = FeatureName(record.Feature.Name);
  m_extendFeature.index = record.Feature.Index;
  m_extendFeature.side = record.Feature.Side;
  m_extendFeature.type = record.Feature.Type;
}

void CNavigationData::Set(double station, double crossTrack, double value)
{
  CSingleLock lock(&m_lock, TRUE);
  m_station = station;
  m_crossTrack = crossTrack;
  m_value = value;
  m_stored = true;
}

void CNavigationData::Get(double& station, double& crossTrack, double& value, bool& stored)
{
  CSingleLock lock(&m_lock, TRUE);
  station = m_station;
  crossTrack = m_crossTrack;
  value = m_value;
  stored = m_stored;
}

void CNavigationData::Reset()
{
  CSingleLock lock(&m_lock, TRUE);
  m_station = m_crossTrack = m_value = 0.0;
  m_stored = false;
  m_filled = false;
}

void CNavigationData::SetTargetNavigationMode(NAVIGATION_MODE mode)
{
  CSingleLock lock(&m_lock, TRUE);
  m_targetMode = mode;
}

NAVIGATION_MODE CNavigationData::GetTargetNavigationMode()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_targetMode;
}

void CNavigationData::SetElevationMode(NAVIGATION_ELEVATION_MODE mode)
{
  CSingleLock lock(&m_lock, TRUE);
  m_elevationMode = mode;
}

NAVIGATION_ELEVATION_MODE CNavigationData::GetElevationMode()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_elevationMode;
}

void CNavigationData::SetSteeringEqualsStationing(bool same)
{
  CSingleLock lock(&m_lock, TRUE);
  m_steeringEqualsStationing = same;
}

bool CNavigationData::SteeringEqualsStationing()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_steeringEqualsStationing;
}

double CNavigationData::GetTargetStation()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_targetStation;
}

void CNavigationData::SetSteeringFeatureVerticalOffset(double offset)
{
  CSingleLock lock(&m_lock, TRUE);
  m_featureVOffset = offset;
}

double CNavigationData::SteeringFeatureVerticalOffset()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_featureVOffset;
}

double CNavigationData::UserdefinedGrade()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_userGrade;
}

bool CNavigationData::UserdefinedGradeAddedToCL()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_userGradeAddedToCL;
}

void CNavigationData::SetExtendFeature(const RoadFeature& feature)
{
  CSingleLock lock(&m_lock, TRUE);
  m_extendFeature = feature;
  m_extendFeature.name = FeatureName(feature.name);
}

CNavigationData::RoadFeature CNavigationData::ExtendFeature()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_extendFeature;
}

void CNavigationData::SetExtendFeatureOffset(double offset)
{
  CSingleLock lock(&m_lock, TRUE);
  m_extendFeatureOffset = offset;
}

double CNavigationData::ExtendFeatureOffset()
{
  CSingleLock lock(&m_lock, TRUE);
  return m_extendFeatureOffset;
}
