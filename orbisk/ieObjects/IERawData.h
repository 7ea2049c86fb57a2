// Raw field data: GNSS records (rover positions, base stations and, elsewhere, offsets), each
// also a design point, the value types of their quality figures, and the container that owns a
// dataset's GNSS and total-station records in the order they were added.
#pragma once

#include "orbisk/ieObjects/IEPoints.h"

struct TRawDataEquipment;
class CIEGPSBaseStation;

// A symmetric 3x3 covariance: the three variances, then the covariances of the first and second,
// first and third, second and third axes (north, east, up or X, Y, Z), in metres.
struct TGPSCoordCovMatrix {
  IE_DECLARE_ALLOCATION
  TGPSCoordCovMatrix() = default;
  TGPSCoordCovMatrix(const TGPSCoordCovMatrix&) = default;
  TGPSCoordCovMatrix& operator=(const TGPSCoordCovMatrix&) = default;
  virtual ~TGPSCoordCovMatrix() = default;

  // sqrt(|a| + |b|), sqrt(|c|) and sqrt(|a| + |b| + |c|) of the variances a, b, c.
  double GetHRMS() const;
  double GetVRMS() const;
  double GetRMS() const;

  double m_dValues[6] = {};
};

// Three dilution-of-precision values.
struct TGPSDOP {
  IE_DECLARE_ALLOCATION
  TGPSDOP() = default;
  TGPSDOP(const TGPSDOP&) = default;
  TGPSDOP& operator=(const TGPSDOP&) = default;
  virtual ~TGPSDOP() = default;

  double m_dValues[3] = {};
};

// An antenna description: three texts the library only stores and copies.
struct TGPSAntennaSettings {
  IE_DECLARE_ALLOCATION
  TGPSAntennaSettings() = default;
  TGPSAntennaSettings(const TGPSAntennaSettings&) = default;
  TGPSAntennaSettings& operator=(const TGPSAntennaSettings&) = default;
  virtual ~TGPSAntennaSettings() = default;

  qelv_text::CQelvStringT<wchar_t> m_sTexts[3];
};

// The kinds of GNSS record.
enum EIEGPSRawDataType : int {
  GPS_RAW_OFFSET = 0,
  GPS_RAW_BASE_STATION = 1,
  GPS_RAW_POSITION = 2,
};

// The base of every GNSS record: a raw record with a time that is also a design point, named by
// its station. GNSS records keep their coordinates when interchange objects are shifted.
class IIEGPSRawDataInterface : public IIERawDataInterface, public CIEDesignPoint {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  ~IIEGPSRawDataInterface() override = default;

  void SetName(const Text& name) override { CIEDesignPoint::SetName(name); }
  const Text& GetName() const override { return CIEDesignPoint::GetName(); }
  ERawDataType GetRawDataType() const override { return RAW_GPS; }
  virtual EIEGPSRawDataType GetGPSRawDataType() const = 0;
  void SetTime(const CTime& time) override { m_Time = time; }
  const CTime& GetTime() const override { return m_Time; }
  EIEObjectsType GetType() const override { return IE_GPS_OBSERVATION; }
  // Does nothing: GNSS coordinates are not shifted.
  void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) override;

protected:
  IIEGPSRawDataInterface() = default;
  // The design-point data and the time.
  void copyCommonData(CIEObject* target) const override;

private:
  CTime m_Time;
};

// A rover position with its quality figures.
class CIEGPSPosition : public IIEGPSRawDataInterface {
public:
  IE_DECLARE_ALLOCATION
  enum ESolutionType : int {
    NO_SOLUTION = 0,
    STANDALONE = 1,
    CODE_DIFF = 2,
    PHASE_DIFF_FLOAT = 3,
    PHASE_DIFF_FIXED = 4,
    SWING_FIXED = 6,
    PHASE_DIFF_FLOAT_PZGPS = 131,
    PHASE_DIFF_FIXED_PZGPS = 132,
    USER_INPUT = 133,
  };

  CIEGPSPosition() = default;
  // Destroys the plane station and the XYZ, WA and baseline positions; never the base station,
  // the antenna model, the equipment or the controller.
  ~CIEGPSPosition() override;

  // The design-point data, time, family, covariances, dilution, solution, satellite counts,
  // antenna height, epochs and copies of the plane station, XYZ and WA positions.
  CIEObject* clone() const override;
  EIEGPSRawDataType GetGPSRawDataType() const override { return GPS_RAW_POSITION; }
  ERawDataType GetRawDataType() const override { return m_eFamily; }
  void SetRawDataType(ERawDataType family) { m_eFamily = family; }

  void SetCV(const TGPSCoordCovMatrix& matrix) { m_CV = matrix; }
  const TGPSCoordCovMatrix& GetCV() const { return m_CV; }
  void SetCV_NEU(const TGPSCoordCovMatrix& matrix) { m_CVNEU = matrix; }
  const TGPSCoordCovMatrix& GetCV_NEU() const { return m_CVNEU; }
  void SetDOP(const TGPSDOP& dop) { m_DOP = dop; }
  const TGPSDOP& GetDOP() const { return m_DOP; }

  void SetSolutionType(ESolutionType type) { m_eSolution = type; }
  ESolutionType GetSolutionType() const { return m_eSolution; }
  // "USER_INPUT" for a value outside the table.
  Text GetSolutionTypeAsString() const;
  // Exact text; any other text is USER_INPUT.
  static ESolutionType SolutionTypeFromText(const Text& text);

  void SetNumberOfGlonassSats(int count) { m_nGlonassSats = count; }
  int GetNumberOfGlonassSats() const { return m_nGlonassSats; }
  void SetNumberOfGpsSats(int count) { m_nGpsSats = count; }
  int GetNumberOfGpsSats() const { return m_nGpsSats; }
  void SetObsDuration(int milliseconds) { m_nObsDuration = milliseconds; }
  int GetObsDuration() const { return m_nObsDuration; }
  void SetNumOfEpochs(int count) { m_nEpochs = count; }
  int GetNumOfEpochs() const { return m_nEpochs; }
  void SetAntennaHeight(double height) { m_dAntennaHeight = height; }
  double GetAntennaHeight() const { return m_dAntennaHeight; }
  void SetAntennaType(const Text& type) { m_sAntennaType = type; }
  const Text& GetAntennaType() const { return m_sAntennaType; }
  void SetRtkReset(bool reset) { m_bRtkReset = reset; }
  bool GetRtkReset() const { return m_bRtkReset; }
  void SetPPvector(bool vector) { m_bPPVector = vector; }
  bool GetPPvector() const { return m_bPPVector; }

  // Each takes ownership; what was held is destroyed unless it is the new object.
  void SetPlaneStation(CIEStation* station);
  const CIEStation* GetPlaneStation() const { return m_pPlaneStation; }
  void SetXYZCoords(CIEPosition3D* coords);
  const CIEPosition3D* GetXYZCoords() const { return m_pXYZ; }
  void SetWACoords(CIEPosition3D* coords);
  const CIEPosition3D* GetWACoords() const { return m_pWA; }
  // The baseline from the base station to this position as Cartesian deltas.
  void SetDXYZ(CIEPosition3D* delta);
  const CIEPosition3D* GetDXYZ() const { return m_pDXYZ; }

  // References to objects owned elsewhere.
  void SetBaseStation(CIEGPSBaseStation* base) { m_pBaseStation = base; }
  CIEGPSBaseStation* GetBaseStation() const { return m_pBaseStation; }
  void SetGPSAntennaModel(TGPSAntennaSettings* model) { m_pAntennaModel = model; }
  TGPSAntennaSettings* GetGPSAntennaModel() const { return m_pAntennaModel; }
  void SetEquipment(const TRawDataEquipment* equipment) { m_pEquipment = equipment; }
  const TRawDataEquipment* GetEquipment() const { return m_pEquipment; }
  void SetController(const TRawDataEquipment* controller) { m_pController = controller; }
  const TRawDataEquipment* GetController() const { return m_pController; }

private:
  TGPSAntennaSettings* m_pAntennaModel = nullptr;
  ERawDataType m_eFamily = RAW_GPS;
  TGPSCoordCovMatrix m_CV;
  TGPSCoordCovMatrix m_CVNEU;
  TGPSDOP m_DOP;
  CIEStation* m_pPlaneStation = nullptr;
  CIEPosition3D* m_pXYZ = nullptr;
  CIEPosition3D* m_pWA = nullptr;
  CIEPosition3D* m_pDXYZ = nullptr;
  ESolutionType m_eSolution = NO_SOLUTION;
  int m_nGlonassSats = -1;
  int m_nGpsSats = -1;
  int m_nObsDuration = -1;
  int m_nEpochs = 0;
  double m_dAntennaHeight = 0.0;
  Text m_sAntennaType;
  CIEGPSBaseStation* m_pBaseStation = nullptr;
  bool m_bRtkReset = false;
  bool m_bPPVector = false;
  const TRawDataEquipment* m_pEquipment = nullptr;
  const TRawDataEquipment* m_pController = nullptr;
};

// The reference receiver of a GNSS survey; its coordinates are its design-point station.
class CIEGPSBaseStation : public IIEGPSRawDataInterface {
public:
  IE_DECLARE_ALLOCATION
  CIEGPSBaseStation() = default;
  // Destroys the plane station and the XYZ position.
  ~CIEGPSBaseStation() override;

  // The design-point data, time, antenna height and copies of the plane station and XYZ.
  CIEObject* clone() const override;
  EIEGPSRawDataType GetGPSRawDataType() const override { return GPS_RAW_BASE_STATION; }
  void SetAntennaType(const Text& type) { m_sAntennaType = type; }
  const Text& GetAntennaType() const { return m_sAntennaType; }
  void SetAntennaHeight(double height) { m_dAntennaHeight = height; }
  double GetAntennaHeight() const { return m_dAntennaHeight; }
  void SetGPSAntennaModel(TGPSAntennaSettings* model) { m_pAntennaModel = model; }
  TGPSAntennaSettings* GetGPSAntennaModel() const { return m_pAntennaModel; }
  // Each takes ownership; what was held is destroyed unless it is the new object.
  void SetPlaneStation(CIEStation* station);
  const CIEStation* GetPlaneStation() const { return m_pPlaneStation; }
  void SetXYZCoords(CIEPosition3D* coords);
  const CIEPosition3D* GetXYZCoords() const { return m_pXYZ; }

private:
  TGPSAntennaSettings* m_pAntennaModel = nullptr;
  double m_dAntennaHeight = 0.0;
  CIEStation* m_pPlaneStation = nullptr;
  Text m_sAntennaType;
  CIEPosition3D* m_pXYZ = nullptr;
};

// A dataset's raw records, GNSS and total-station, owned and in the order added; null entries
// are skipped by every operation.
class CIERawData {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIERawData() = default;
  // Own copies of the antenna settings and of every record, in the same order.
  CIERawData(const CIERawData& other);
  CIERawData& operator=(const CIERawData& other);
  virtual ~CIERawData();

  // Appends and takes ownership; null is ignored.
  void AddRawData(IIERawDataInterface* record);
  int GetNumberOfRawData() const { return m_Records.GetSize(); }
  // Null outside the list.
  IIERawDataInterface* GetRawDataAt(int index);
  const IIERawDataInterface* GetRawDataAt(int index) const;
  // The last record of exactly that name and of the family asked (RAW_ANY: either); with
  // sightsOnly only foresights and side shots in state 1; with lastOnly only the last entry is
  // examined.
  IIERawDataInterface* FindRawData(IIERawDataInterface::ERawDataType type, const Text& name, bool sightsOnly,
                                   bool lastOnly);
  // The largest record name that is a whole number, 0 when none is.
  int GetMaxNumericRawDataName() const;
  // The first set time of either family (the earlier of the two) and the latest time; false
  // when no record has a time.
  bool GetRawTime(CTime& first, CTime& last) const;
  // Gives each BKB backsight followed by a backsight the vertical angle of that backsight as
  // its observation's value 2.
  void AddVAToBKBRecords();
  // Takes ownership; what was held is destroyed unless it is the new object.
  void SetAntennaSettings(TGPSAntennaSettings* settings);
  const TGPSAntennaSettings* GetAntennaSettings() const { return m_pAntennaSettings; }

private:
  void DeleteRecords();
  void CopyRecords(const CIERawData& other);

  qelv_templ::CQelvArray<IIERawDataInterface*> m_Records;
  TGPSAntennaSettings* m_pAntennaSettings = nullptr;
};
