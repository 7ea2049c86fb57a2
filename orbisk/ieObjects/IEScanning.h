// Scanning sessions of an instrument with a camera: the image orientation, camera calibration,
// orientation results and instrument setting of the session, its control points and the points
// it scanned. Only outside parser plug-ins fill them; the library holds and frees them.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "platform/brastel/QelvArray.h"

class CIECameraCalibration;
class CIEImageOrientation;
class CIEOrientationCalculationResults;
class CIETSSettingInformation;

// One scanned point: its position, four data names and its name.
class CIEScanningPoint : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ESPNameType : int {
    SP_NAME_0 = 0,
    SP_NAME_1 = 1,
    SP_NAME_2 = 2,
    SP_NAME_3 = 3,
  };

  CIEScanningPoint() = default;
  // The position, the four data names and the name.
  CIEScanningPoint(const CIEScanningPoint&) = default;
  CIEScanningPoint& operator=(const CIEScanningPoint&) = default;
  ~CIEScanningPoint() override = default;

  void SetPosition(const CIEPosition3D& position) { m_Position = position; }
  void SetPosition(double x, double y, double z) { m_Position = CIEPosition3D(x, y, z); }
  const CIEPosition3D& GetPosition() const { return m_Position; }
  // An index outside 0 to 3 changes nothing and reads the name of index 0.
  void SetDataName(ESPNameType type, const Text& name);
  const Text& GetDataName(ESPNameType type) const;
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

private:
  CIEPosition3D m_Position;
  Text m_sDataNames[4];
  Text m_sName;
};

class CIEScanningSession : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIEScanningSession() = default;
  // Two sessions would own the same objects: a session is never copied.
  CIEScanningSession(const CIEScanningSession&) = delete;
  CIEScanningSession& operator=(const CIEScanningSession&) = delete;
  // Destroys the image orientation, calibration, results and setting, then every scanned point.
  ~CIEScanningSession() override;

  // Each takes the new object; the one held before is not destroyed but stays the caller's.
  void SetImageOrientation(CIEImageOrientation* orientation) { m_pImageOrientation = orientation; }
  const CIEImageOrientation* GetImageOrientation() const { return m_pImageOrientation; }
  void SetCameraCalibration(CIECameraCalibration* calibration) { m_pCameraCalibration = calibration; }
  const CIECameraCalibration* GetCameraCalibration() const { return m_pCameraCalibration; }
  void SetOrientationCalculationResults(CIEOrientationCalculationResults* results) { m_pResults = results; }
  const CIEOrientationCalculationResults* GetOrientationCalculationResults() const { return m_pResults; }
  void SetTSSettingInformation(CIETSSettingInformation* setting) { m_pSetting = setting; }
  const CIETSSettingInformation* GetTSSettingInformation() const { return m_pSetting; }

  void AddControlPoint(const CIEStation& station) { m_ControlPoints.Add(station); }
  // A station (flags 2, coordinate-system type 5) of that name at x, y, z.
  void AddControlPoint(const Text& name, double x, double y, double z);
  // std::out_of_range outside the list.
  const CIEStation& GetControlPointAt(int index) const;
  int GetNumberOfControlPoints() const { return m_ControlPoints.GetSize(); }
  // Appends and takes ownership; a null point is appended too.
  void AddScanningPoint(CIEScanningPoint* point) { m_ScanningPoints.Add(point); }
  // Null outside the list.
  const CIEScanningPoint* GetScanningPointAt(int index) const;
  int GetNumberOfScanningPoints() const { return m_ScanningPoints.GetSize(); }
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

private:
  CIEImageOrientation* m_pImageOrientation = nullptr;
  qelv_templ::CQelvArray<CIEStation> m_ControlPoints;
  CIEOrientationCalculationResults* m_pResults = nullptr;
  CIECameraCalibration* m_pCameraCalibration = nullptr;
  CIETSSettingInformation* m_pSetting = nullptr;
  qelv_templ::CQelvArray<CIEScanningPoint*> m_ScanningPoints;
  Text m_sName;
};
