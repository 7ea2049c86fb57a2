// Image data of a total station's camera in interchange form: camera calibrations, image
// orientations, orientation results, oriented points, stereo pairs, and the orientation
// sessions and jobs that own them. Plain containers: every value is stored and returned as
// given. Values no setter has touched read 0.
#pragma once

#include "orbisk/ieObjects/IEScanning.h"

// Six exterior orientation values.
class CIEExternalOrientation {
public:
  IE_DECLARE_ALLOCATION
  enum EExtOriValueType : int { EXT_ORI_0 = 0, EXT_ORI_1, EXT_ORI_2, EXT_ORI_3, EXT_ORI_4, EXT_ORI_5 };

  CIEExternalOrientation() = default;
  CIEExternalOrientation(const CIEExternalOrientation&) = default;
  CIEExternalOrientation& operator=(const CIEExternalOrientation&) = default;
  virtual ~CIEExternalOrientation() = default;

  // An index outside 0 to 5 is ignored and reads 0.
  void SetExtOriParam(EExtOriValueType type, double value);
  double GetExtOriParam(EExtOriValueType type) const;

private:
  double m_dValues[6] = {};
};

class CIECameraCalibration : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ECCPositionType : int { CC_POSITION_0 = 0, CC_POSITION_1 = 1 };

  CIECameraCalibration() = default;
  CIECameraCalibration(const CIECameraCalibration&) = default;
  CIECameraCalibration& operator=(const CIECameraCalibration&) = default;
  ~CIECameraCalibration() override = default;

  void SetFocalLength(double length) { m_dFocalLength = length; }
  double GetFocalLength() const { return m_dFocalLength; }
  void SetDistortionModel(int model) { m_nDistortionModel = model; }
  int GetDistortionModel() const { return m_nDistortionModel; }
  // Index 0 or 1; another index is ignored and reads the first pair.
  void SetCoords(ECCPositionType type, const CIEPosition2D& position);
  void SetCoords(ECCPositionType type, double x, double y) { SetCoords(type, CIEPosition2D(x, y)); }
  const CIEPosition2D& GetCoords(ECCPositionType type) const;

  void AddDistortionParam(double value) { m_DistortionParams.Add(value); }
  int GetNumberOfDistortionParams() const { return m_DistortionParams.GetSize(); }
  // 0 at or past the count; std::out_of_range for a negative index.
  double GetDistortionParamAt(int index) const;
  void AddFiducialMark(const CIENamedPosition2D& mark) { m_FiducialMarks.Add(mark); }
  void AddFiducialMark(const Text& name, double x, double y)
  {
    AddFiducialMark(CIENamedPosition2D(name, x, y));
  }
  int GetNumberOfFiducialMarks() const { return m_FiducialMarks.GetSize(); }
  // std::out_of_range outside the list.
  const CIENamedPosition2D& GetFiducialMarkAt(int index) const;
  void AddRadialDistortionValue(const CIEPosition2D& value) { m_RadialDistortion.Add(value); }
  void AddRadialDistortionValue(double x, double y) { AddRadialDistortionValue(CIEPosition2D(x, y)); }
  int GetNumberOfRadialDistortionValues() const { return m_RadialDistortion.GetSize(); }
  // std::out_of_range outside the list.
  const CIEPosition2D& GetRadialDistortionValueAt(int index) const;
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

private:
  double m_dFocalLength = 0.0;
  int m_nDistortionModel = 0;
  qelv_templ::CQelvArray<double> m_DistortionParams;
  qelv_templ::CQelvArray<CIENamedPosition2D> m_FiducialMarks;
  qelv_templ::CQelvArray<CIEPosition2D> m_RadialDistortion;
  CIEPosition2D m_Coords[2];
  Text m_sName;
};

// The calibration of a total station's camera: a calibration with an exterior orientation and
// four camera values.
class CIETSCameraCalibration : public CIECameraCalibration, public CIEExternalOrientation {
public:
  IE_DECLARE_ALLOCATION
  enum ECCValueType : int { TS_CC_0 = 0, TS_CC_1, TS_CC_2, TS_CC_3 };

  CIETSCameraCalibration() = default;
  CIETSCameraCalibration(const CIETSCameraCalibration&) = default;
  CIETSCameraCalibration& operator=(const CIETSCameraCalibration&) = default;
  ~CIETSCameraCalibration() override = default;

  // An index outside 0 to 3 is ignored and reads 0.
  void SetTSCameraParam(ECCValueType type, double value);
  double GetTSCameraParam(ECCValueType type) const;

private:
  double m_dValues[4] = {};
};

class CIEImageOrientation : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIEImageOrientation() = default;
  CIEImageOrientation(const CIEImageOrientation&) = default;
  CIEImageOrientation& operator=(const CIEImageOrientation&) = default;
  ~CIEImageOrientation() override = default;

  void SetImageSize(int width, int height);
  void GetImageSize(int& width, int& height) const;
  void SetSourcePath(const Text& path) { m_sSourcePath = path; }
  const Text& GetSourcePath() const { return m_sSourcePath; }
  void AddImageCoord(const CIENamedPosition2D& coord) { m_ImageCoords.Add(coord); }
  void AddImageCoord(const Text& name, double x, double y) { AddImageCoord(CIENamedPosition2D(name, x, y)); }
  int GetNumberOfImageCoords() const { return m_ImageCoords.GetSize(); }
  // std::out_of_range outside the list.
  const CIENamedPosition2D& GetImageCoordAt(int index) const;
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

private:
  int m_nWidth = 0;
  int m_nHeight = 0;
  qelv_templ::CQelvArray<CIENamedPosition2D> m_ImageCoords;
  Text m_sSourcePath;
  Text m_sName;
};

class CIEOrientationCalculationResults {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum EOCRPositionType : int { OCR_POSITION_0 = 0, OCR_POSITION_1 = 1 };

  CIEOrientationCalculationResults() = default;
  CIEOrientationCalculationResults(const CIEOrientationCalculationResults&) = default;
  CIEOrientationCalculationResults& operator=(const CIEOrientationCalculationResults&) = default;
  virtual ~CIEOrientationCalculationResults() = default;

  // Index 0 or 1; another index is ignored and reads the first pair.
  void SetParams(EOCRPositionType type, const CIEPosition2D& position);
  void SetParams(EOCRPositionType type, double x, double y) { SetParams(type, CIEPosition2D(x, y)); }
  const CIEPosition2D& GetParams(EOCRPositionType type) const;
  void AddPoint(const CIENamedPosition2D& point) { m_Points.Add(point); }
  void AddPoint(const Text& name, double x, double y) { AddPoint(CIENamedPosition2D(name, x, y)); }
  int GetNumberOfPoints() const { return m_Points.GetSize(); }
  // std::out_of_range outside the list.
  const CIENamedPosition2D& GetPointAt(int index) const;

private:
  CIEPosition2D m_Params[2];
  qelv_templ::CQelvArray<CIENamedPosition2D> m_Points;
};

// A scanned point oriented in an image: its exterior orientation (owned), time and two
// measurements.
class CIEOrientationPoint : public CIEScanningPoint {
public:
  IE_DECLARE_ALLOCATION
  enum EOPMeasType : int { OP_MEAS_0 = 0, OP_MEAS_1 = 1 };

  CIEOrientationPoint() = default;
  // Two points would own the same exterior orientation: a point is never copied.
  CIEOrientationPoint(const CIEOrientationPoint&) = delete;
  CIEOrientationPoint& operator=(const CIEOrientationPoint&) = delete;
  ~CIEOrientationPoint() override;

  // Takes ownership; the orientation held before is destroyed unless it is the new one.
  void SetExternalOrientation(CIEExternalOrientation* orientation);
  const CIEExternalOrientation* GetExternalOrientation() const { return m_pExternal; }
  void SetTime(const CTime& time) { m_Time = time; }
  const CTime& GetTime() const { return m_Time; }
  // An index outside 0 and 1 is ignored and reads 0.
  void SetMeas(EOPMeasType type, double value);
  double GetMeas(EOPMeasType type) const;

private:
  CIEExternalOrientation* m_pExternal = nullptr;
  CTime m_Time;
  double m_dMeas[2] = {};
};

// Four names of a stereo pair.
class CIEStereoPair {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ESPNameType : int { SP_NAME_0 = 0, SP_NAME_1, SP_NAME_2, SP_NAME_3 };

  CIEStereoPair() = default;
  CIEStereoPair(const CIEStereoPair&) = default;
  CIEStereoPair& operator=(const CIEStereoPair&) = default;
  virtual ~CIEStereoPair() = default;

  // An index outside 0 to 3 is ignored; reading one throws std::out_of_range.
  void SetDataName(ESPNameType type, const Text& name);
  const Text& GetDataName(ESPNameType type) const;

private:
  Text m_sNames[4];
};

class CIEOrientationSession : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIEOrientationSession() = default;
  CIEOrientationSession(const CIEOrientationSession&) = delete;
  CIEOrientationSession& operator=(const CIEOrientationSession&) = delete;
  // Destroys the calibration and the setting, then every point.
  ~CIEOrientationSession() override;

  // Each takes ownership; the object held before is destroyed unless it is the new one.
  void SetCameraCalibration(CIETSCameraCalibration* calibration);
  const CIETSCameraCalibration* GetCameraCalibration() const { return m_pCalibration; }
  void SetTSSettingInformation(CIETSSettingInformation* setting);
  const CIETSSettingInformation* GetTSSettingInformation() const { return m_pSetting; }
  // Appends and takes ownership.
  void AddOrientationPoint(CIEOrientationPoint* point) { m_Points.Add(point); }
  int GetNumberOfOrientationPoints() const { return m_Points.GetSize(); }
  // Null at or past the count; std::out_of_range for a negative index.
  const CIEOrientationPoint* GetOrientationPointAt(int index) const;
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

private:
  CIETSCameraCalibration* m_pCalibration = nullptr;
  CIETSSettingInformation* m_pSetting = nullptr;
  qelv_templ::CQelvArray<CIEOrientationPoint*> m_Points;
  Text m_sName;
};

class CIEOrientationJob : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIEOrientationJob() = default;
  CIEOrientationJob(const CIEOrientationJob&) = delete;
  CIEOrientationJob& operator=(const CIEOrientationJob&) = delete;
  // Destroys every session, then every stereo pair.
  ~CIEOrientationJob() override;

  // Each appends and takes ownership.
  void AddOrientationSession(CIEOrientationSession* session) { m_Sessions.Add(session); }
  int GetNumberOfOrientationSessions() const { return m_Sessions.GetSize(); }
  // Null at or past the count; std::out_of_range for a negative index.
  const CIEOrientationSession* GetOrientationSessionAt(int index) const;
  void AddStereoPair(CIEStereoPair* pair) { m_StereoPairs.Add(pair); }
  int GetNumberOfStereoPairs() const { return m_StereoPairs.GetSize(); }
  const CIEStereoPair* GetStereoPairAt(int index) const;
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

private:
  qelv_templ::CQelvArray<CIEOrientationSession*> m_Sessions;
  qelv_templ::CQelvArray<CIEStereoPair*> m_StereoPairs;
  Text m_sName;
};
