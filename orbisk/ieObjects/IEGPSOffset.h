// GNSS offset records: points measured from a GNSS position by an offset observation, by
// azimuth and distance or against the line between two named reference points. Each is a GNSS
// raw record and so a design point with its own name and coordinates.
#pragma once

#include "orbisk/ieObjects/IERawData.h"

class CIETSRawData;

class CIEGPSOffset : public IIEGPSRawDataInterface {
public:
  IE_DECLARE_ALLOCATION
  enum EOffsetType : int {
    OFFSET_AZIMUTH_DISTANCE = 0,
    OFFSET_POINT_TO_LINE = 1,
  };

  // Destroys the offset observation.
  ~CIEGPSOffset() override;

  EIEGPSRawDataType GetGPSRawDataType() const override { return GPS_RAW_OFFSET; }
  virtual EOffsetType GetOffsetType() const = 0;
  void SetHI(double height) { m_dHI = height; }
  double GetHI() const { return m_dHI; }
  void SetHR(double height) { m_dHR = height; }
  double GetHR() const { return m_dHR; }
  // Null destroys the observation held; otherwise the argument is copied in (the caller keeps
  // it).
  void SetTSRawData(const CIETSRawData* data);
  const CIETSRawData* GetTSRawData() const { return m_pData; }

protected:
  CIEGPSOffset() = default;
  // The GNSS record's data, HI, HR and a copy of the offset observation.
  void copyCommonData(CIEObject* target) const override;

private:
  double m_dHI = 0.0;
  double m_dHR = 0.0;
  CIETSRawData* m_pData = nullptr;
};

// The offset wholly in the offset observation.
class CIEAzimuthDistanceGPSOffset : public CIEGPSOffset {
public:
  IE_DECLARE_ALLOCATION
  CIEAzimuthDistanceGPSOffset() = default;
  ~CIEAzimuthDistanceGPSOffset() override = default;
  EOffsetType GetOffsetType() const override { return OFFSET_AZIMUTH_DISTANCE; }
  CIEObject* clone() const override;
};

// An offset against the line through two reference points named by text.
class CIEPTLGPSOffset : public CIEGPSOffset {
public:
  IE_DECLARE_ALLOCATION
  CIEPTLGPSOffset() = default;
  ~CIEPTLGPSOffset() override = default;
  EOffsetType GetOffsetType() const override { return OFFSET_POINT_TO_LINE; }
  virtual void SetRefPoint1(const Text& name) { m_sRefPoint1 = name; }
  virtual const Text& GetRefPoint1() const { return m_sRefPoint1; }
  virtual void SetRefPoint2(const Text& name) { m_sRefPoint2 = name; }
  virtual const Text& GetRefPoint2() const { return m_sRefPoint2; }
  // The common data and both reference names.
  CIEObject* clone() const override;

private:
  Text m_sRefPoint1;
  Text m_sRefPoint2;
};
