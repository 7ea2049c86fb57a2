// Total-station raw records: what the instrument measured for each shot (the observation, an
// averaged observation, the target height, the time and the name) and, around the shots, the
// station setup with its resections, backsights, stakeouts and missing-line measurements.
// Records with codes or a job-history part are duplicated by clone only; the others may also be
// copied by value.
#pragma once

#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEJobHistory.h"

class CIEDesignPoint;

// One observation: three numbers whose meaning the contents type gives.
class CIETSRawData {
public:
  IE_DECLARE_ALLOCATION
  enum EIERawDataValues : int {
    RAW_VALUE_0 = 0,
    RAW_VALUE_1 = 1,
    RAW_VALUE_2 = 2,
  };
  // Horizontal angle, vertical angle, slope distance; angle and two lengths; two angles; three
  // offset numbers; north, east, up; two bearings.
  enum EIERawDataContents : int {
    e_HVS = 0,
    e_HVD = 1,
    e_HV = 2,
    e_Offset = 3,
    e_NEU = 4,
    e_BRGAZ = 5,
  };
  // Carried for the format plug-ins; the library never tests them.
  enum EIETSMethodType : int { METHOD_0 = 0 };
  enum EIETSOffsetType : int { OFFSET_0 = 0 };

  explicit CIETSRawData(EIERawDataContents contents = e_HVS) : m_eContents(contents) {}
  CIETSRawData(const CIETSRawData&) = default;
  CIETSRawData& operator=(const CIETSRawData&) = default;
  virtual ~CIETSRawData() = default;

  // An index outside 0 to 2 is ignored.
  virtual void SetTSRawData(EIERawDataValues index, double value);
  // -1 for an index outside 0 to 2.
  virtual double GetTSRawData(EIERawDataValues index) const;
  virtual void SetContentsType(EIERawDataContents contents) { m_eContents = contents; }
  virtual EIERawDataContents GetContentsType() const { return m_eContents; }
  virtual void SetMethodType(EIETSMethodType type) { m_eMethod = type; }
  virtual EIETSMethodType GetMethodType() const { return m_eMethod; }
  virtual void SetOffsetType(EIETSOffsetType type) { m_eOffset = type; }
  virtual EIETSOffsetType GetOffsetType() const { return m_eOffset; }

private:
  double m_dValues[3] = {};
  EIERawDataContents m_eContents;
  EIETSMethodType m_eMethod = METHOD_0;
  EIETSOffsetType m_eOffset = OFFSET_0;
};

// The kinds of total-station record.
enum EIETSRawDataType : int {
  TS_RAW_BKB = 0,
  TS_RAW_BS = 1,
  TS_RAW_FS = 2,
  TS_RAW_SS = 3,
  TS_RAW_MLM = 4,
  TS_RAW_RES_SHOT = 5,
  TS_RAW_STN = 6,
  TS_RAW_STAKEOUT = 7,
};

// The base of every total-station record.
class IIETSRawDataInterface : public IIERawDataInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  // Where the name came from; carried, never tested.
  enum ENameSource : int { NAME_SOURCE_0 = 0 };

  IIETSRawDataInterface() = default;
  // Every member; the observations as objects of the copy's own.
  IIETSRawDataInterface(const IIETSRawDataInterface& other);
  IIETSRawDataInterface& operator=(const IIETSRawDataInterface& other);
  ~IIETSRawDataInterface() override;

  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }
  ERawDataType GetRawDataType() const override { return RAW_TOTAL_STATION; }
  virtual EIETSRawDataType GetType() const = 0;
  virtual IIETSRawDataInterface* clone() const = 0;
  virtual void SetTargetHeight(double height) { m_dTargetHeight = height; }
  virtual double GetTargetHeight() const { return m_dTargetHeight; }
  // Null destroys the observation held; otherwise the argument is copied in (the caller keeps
  // it).
  virtual void SetTSRawData(const CIETSRawData* data);
  virtual const CIETSRawData* GetTSRawData() const { return m_pData; }
  virtual void SetAveragedTSRawData(const CIETSRawData* data);
  virtual const CIETSRawData* GetAveragedTSRawData() const { return m_pAveraged; }
  virtual void SetNameSource(ENameSource source) { m_eNameSource = source; }
  virtual ENameSource GetNameSource() const { return m_eNameSource; }
  void SetTime(const CTime& time) override { m_Time = time; }
  const CTime& GetTime() const override { return m_Time; }

protected:
  // Target height, observation, averaged observation, name source, time and name, through the
  // target's setters.
  void CopyData(IIETSRawDataInterface* target) const;

private:
  double m_dTargetHeight = 0.0;
  CIETSRawData* m_pData = nullptr;
  CIETSRawData* m_pAveraged = nullptr;
  ENameSource m_eNameSource = NAME_SOURCE_0;
  CTime m_Time;
  Text m_sName;
};

// The base of the sight records (backsights, foresight, side shot): a note, a state and the
// coordinates of the sighted point as an observation.
class CIETSRawDataSightInterface : public IIETSRawDataInterface, public IIEStateInterface {
public:
  IE_DECLARE_ALLOCATION
  CIETSRawDataSightInterface(const CIETSRawDataSightInterface& other);
  CIETSRawDataSightInterface& operator=(const CIETSRawDataSightInterface& other);
  ~CIETSRawDataSightInterface() override;

  void SetNote(const Text& note) { m_sNote = note; }
  const Text& GetNote() const { return m_sNote; }
  void SetStateType(ECurrentState state) override { m_eState = state; }
  ECurrentState GetStateType() const override { return m_eState; }
  // As SetTSRawData, for the XYZ observation.
  void SetXYZ(const CIETSRawData* data);
  // Makes the XYZ observation (contents type 0) when there is none; an existing one keeps its
  // contents type.
  void SetXYZ(double x, double y, double z);
  const CIETSRawData* GetXYZ() const { return m_pXYZ; }

protected:
  explicit CIETSRawDataSightInterface(ECurrentState state) : m_eState(state) {}
  // CopyData, then the note, the state and the XYZ observation.
  virtual void copyCommonData(CIETSRawDataSightInterface* target) const;

private:
  Text m_sNote;
  ECurrentState m_eState;
  CIETSRawData* m_pXYZ = nullptr;
};

// The part both backsight records share: the backsight point, which is not theirs.
class CIETSRawBackSightBase : public CIETSRawDataSightInterface {
public:
  IE_DECLARE_ALLOCATION
  CIETSRawBackSightBase(const CIETSRawBackSightBase&) = default;
  CIETSRawBackSightBase& operator=(const CIETSRawBackSightBase&) = default;
  ~CIETSRawBackSightBase() override = default;

  void SetBSPoint(const CIEDesignPoint* point) { m_pBSPoint = point; }
  const CIEDesignPoint* GetBSPoint() const { return m_pBSPoint; }

protected:
  CIETSRawBackSightBase() : CIETSRawDataSightInterface(STATE_1) {}
  // The sight part and the backsight point reference.
  void copyCommonData(CIETSRawDataSightInterface* target) const override;
  // A clone receives the sight part only, not the backsight point.
  void copySightData(CIETSRawDataSightInterface* target) const
  {
    CIETSRawDataSightInterface::copyCommonData(target);
  }

private:
  const CIEDesignPoint* m_pBSPoint = nullptr;
};

// A backsight record of the BKB form.
class CIETSRawBKB : public CIETSRawBackSightBase {
public:
  IE_DECLARE_ALLOCATION
  CIETSRawBKB() = default;
  CIETSRawBKB(const CIETSRawBKB&) = default;
  CIETSRawBKB& operator=(const CIETSRawBKB&) = default;
  ~CIETSRawBKB() override = default;
  EIETSRawDataType GetType() const override { return TS_RAW_BKB; }
  IIETSRawDataInterface* clone() const override;
};

// A backsight record.
class CIETSRawBS : public CIETSRawBackSightBase {
public:
  IE_DECLARE_ALLOCATION
  CIETSRawBS() = default;
  CIETSRawBS(const CIETSRawBS&) = default;
  CIETSRawBS& operator=(const CIETSRawBS&) = default;
  ~CIETSRawBS() override = default;
  EIETSRawDataType GetType() const override { return TS_RAW_BS; }
  IIETSRawDataInterface* clone() const override;
};

// A foresight: a sight with codes, job-history data, a second observation and the coordinates
// computed for the shot.
class CIETSRawFS : public CIETSRawDataSightInterface,
                   public CIECodesDataInterface,
                   public CIEJobHistoryInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  // The kind of shot; -1 for a text the job-history reader does not know.
  enum EMeasType : int {
    MEAS_UNKNOWN = -1,
    MEAS_PLAIN = 0,
    MEAS_PTM_OFFSET = 1,
    MEAS_PTL_OFFSET = 2,
    MEAS_2PT_HA_D_OFFSET = 3,
    MEAS_HA_VA_OFFSET = 4,
    MEAS_HIDDEN_POINT_OFFSET = 5,
    MEAS_2LINES_OFFSET = 6,
    MEAS_LINE_AND_CORNER_OFFSET = 7,
    MEAS_PLANE_AND_CORNER_OFFSET = 8,
  };

  explicit CIETSRawFS(EMeasType measType = MEAS_PLAIN, EIEJobHistoryDataType jhType = eJHNone);
  CIETSRawFS(const CIETSRawFS&) = delete;
  CIETSRawFS& operator=(const CIETSRawFS&) = delete;
  ~CIETSRawFS() override;

  EIETSRawDataType GetType() const override { return TS_RAW_FS; }
  IIETSRawDataInterface* clone() const override;
  // The one time of the record, also through its job-history part.
  void SetTime(const CTime& time) override { IIETSRawDataInterface::SetTime(time); }
  const CTime& GetTime() const override { return IIETSRawDataInterface::GetTime(); }
  EMeasType GetMeasType() const { return m_eMeasType; }
  // As SetTSRawData, for the second observation.
  void SetSecondData(const CIETSRawData* data);
  const CIETSRawData* GetSecondData() const { return m_pSecond; }
  // Takes ownership; the coordinates held before are destroyed unless they are the new ones.
  void SetResultCoords(CIEPosition3D* coords);
  const CIEPosition3D* GetResultCoords() const { return m_pResultCoords; }

protected:
  // The sight part, codes, job-history data, second observation and result coordinates.
  void copyCommonData(CIETSRawDataSightInterface* target) const override;

private:
  CIETSRawData* m_pSecond = nullptr;
  CIEPosition3D* m_pResultCoords = nullptr;
  EMeasType m_eMeasType;
};

// A side shot: a foresight with two lists of image file names.
class CIETSRawSS : public CIETSRawFS {
public:
  IE_DECLARE_ALLOCATION
  enum EImageType : int {
    IMAGE_0 = 0,
    IMAGE_1 = 1,
  };

  explicit CIETSRawSS(EMeasType measType = MEAS_PLAIN) : CIETSRawFS(measType, eJHNone) {}
  ~CIETSRawSS() override = default;

  EIETSRawDataType GetType() const override { return TS_RAW_SS; }
  // The foresight's data; the image lists stay empty.
  IIETSRawDataInterface* clone() const override;
  // Image types other than 0 and 1 change nothing, count 0 and read empty.
  void AddImage(EImageType type, Text& name);
  int GetNumberOfImages(EImageType type) const;
  Text GetImageAt(EImageType type, int index) const;
  void RemoveAllImages(EImageType type);

private:
  qelv_templ::CQelvArray<Text>* Images(EImageType type);
  const qelv_templ::CQelvArray<Text>* Images(EImageType type) const;

  qelv_templ::CQelvArray<Text> m_Images[2];
};

// A missing-line measurement between the record's own point and a second one.
class CIETSRawMLM : public IIETSRawDataInterface {
public:
  IE_DECLARE_ALLOCATION
  CIETSRawMLM() = default;
  CIETSRawMLM(const CIETSRawMLM&) = default;
  CIETSRawMLM& operator=(const CIETSRawMLM&) = default;
  ~CIETSRawMLM() override = default;

  EIETSRawDataType GetType() const override { return TS_RAW_MLM; }
  // The common data; the second name stays empty.
  IIETSRawDataInterface* clone() const override;
  void SetSecondName(const Text& name) { m_sSecondName = name; }
  const Text& GetSecondName() const { return m_sSecondName; }

private:
  Text m_sSecondName;
};

// One shot of a resection, with its residuals and the known coordinates of the sighted point.
class CIETSRawResShot : public IIETSRawDataInterface {
public:
  IE_DECLARE_ALLOCATION
  // Which parts of the shot the resection used: H horizontal angle, V vertical angle, SD slope
  // distance.
  enum EUsedData : int {
    USED_HVSD = 0,
    USED_H = 1,
    USED_V = 2,
    USED_SD = 3,
    USED_HV = 4,
    USED_HSD = 5,
    USED_VSD = 6,
    USED_NONE = 7,
  };

  CIETSRawResShot() = default;
  CIETSRawResShot(const CIETSRawResShot& other);
  CIETSRawResShot& operator=(const CIETSRawResShot& other);
  ~CIETSRawResShot() override;

  EIETSRawDataType GetType() const override { return TS_RAW_RES_SHOT; }
  IIETSRawDataInterface* clone() const override { return new CIETSRawResShot(*this); }
  // Each takes ownership; what was held is destroyed unless it is the new object.
  void SetTSRawDataResidials(CIETSRawData* residuals);
  const CIETSRawData* GetTSRawDataResidials() const { return m_pResiduals; }
  void SetCoords(CIEPosition3D* coords);
  const CIEPosition3D* GetCoords() const { return m_pCoords; }
  void SetUsedData(EUsedData used) { m_eUsed = used; }
  EUsedData GetUsedData() const { return m_eUsed; }

private:
  CIETSRawData* m_pResiduals = nullptr;
  CIEPosition3D* m_pCoords = nullptr;
  EUsedData m_eUsed = USED_HVSD;
};

// One resection computed at a station: a named list of its shots, owned.
class CIETSRawResection : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIETSRawResection() = default;
  // The name and a clone of every shot.
  CIETSRawResection(const CIETSRawResection& other);
  CIETSRawResection& operator=(const CIETSRawResection& other);
  ~CIETSRawResection() override;

  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }
  // Appends and takes ownership; null is ignored.
  void AddTSResShot(CIETSRawResShot* shot);
  int GetNumberOfTSResShots() const { return m_Shots.GetSize(); }
  // Null outside the list.
  CIETSRawResShot* GetTSResShotAt(int index);
  const CIETSRawResShot* GetTSResShotAt(int index) const;

private:
  qelv_templ::CQelvArray<CIETSRawResShot*> m_Shots;
  Text m_sName;
};

// Parameters and accuracy of a station's resection.
class CIEAdditionalResectionData {
public:
  IE_DECLARE_ALLOCATION
  CIEAdditionalResectionData() = default;
  CIEAdditionalResectionData(const CIEAdditionalResectionData&) = default;
  CIEAdditionalResectionData& operator=(const CIEAdditionalResectionData&) = default;
  virtual ~CIEAdditionalResectionData() = default;

  int DimType = 1; // 0 one-, 1 two-, 2 three-dimensional, 3 another kind
  double BSAngle = 0.0;
  CIEPosition3D Sigma; // north, east, up standard deviations
  double Scale = 1.0;
  double SigBS = 0.0;
};

// A station setup with the resections made at it.
class CIETSRawStn : public IIETSRawDataInterface,
                    public CIECodesDataInterface,
                    public CIEJobHistoryInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  explicit CIETSRawStn(EIEJobHistoryDataType jhType = eJHNone) : CIEJobHistoryInterface(jhType) {}
  CIETSRawStn(const CIETSRawStn&) = delete;
  CIETSRawStn& operator=(const CIETSRawStn&) = delete;
  ~CIETSRawStn() override;

  EIETSRawDataType GetType() const override { return TS_RAW_STN; }
  IIETSRawDataInterface* clone() const override;
  void SetTime(const CTime& time) override { IIETSRawDataInterface::SetTime(time); }
  const CTime& GetTime() const override { return IIETSRawDataInterface::GetTime(); }

  // Appends and takes ownership; null is ignored.
  void AddTSRawResection(CIETSRawResection* resection);
  int GetNumberOfTSRawResections() const { return m_Resections.GetSize(); }
  // Null outside the list.
  const CIETSRawResection* GetTSRawResectionAt(int index) const;
  // The first resection of exactly that name.
  const CIETSRawResection* FindTSRawResection(const Text& name) const;
  // Takes ownership; what was held is destroyed unless it is the new object.
  void SetAdditionalResectionData(CIEAdditionalResectionData* data);
  const CIEAdditionalResectionData* GetAdditionalResectionData() const { return m_pAdditional; }
  void SetNote(const Text& note) { m_sNote = note; }
  const Text& GetNote() const { return m_sNote; }

private:
  qelv_templ::CQelvArray<CIETSRawResection*> m_Resections;
  CIEAdditionalResectionData* m_pAdditional = nullptr;
  Text m_sNote;
};

// A stakeout record with the design, staked, end and line points.
class CIETSRawStakeout : public IIETSRawDataInterface, public CIEJobHistoryInterface {
public:
  IE_DECLARE_ALLOCATION
  enum EStationType : int {
    STATION_DESIGN = 0,
    STATION_STAKED = 1,
    STATION_END = 2,
    STATION_LINE = 3,
  };

  explicit CIETSRawStakeout(EIEJobHistoryDataType jhType = eJHNone) : CIEJobHistoryInterface(jhType) {}
  CIETSRawStakeout(const CIETSRawStakeout&) = delete;
  CIETSRawStakeout& operator=(const CIETSRawStakeout&) = delete;
  ~CIETSRawStakeout() override = default;

  EIETSRawDataType GetType() const override { return TS_RAW_STAKEOUT; }
  IIETSRawDataInterface* clone() const override;
  void SetTime(const CTime& time) override { IIETSRawDataInterface::SetTime(time); }
  const CTime& GetTime() const override { return IIETSRawDataInterface::GetTime(); }
  // A type outside 0 to 3 is ignored by the setter and reads the design point.
  void SetStation(EStationType type, const CIEStation& station);
  const CIEStation& GetStation(EStationType type) const;

private:
  CIEStation m_Stations[4];
};

// The three points of an instrument setting, used by scanning and orientation sessions.
class CIETSSettingInformation {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ESIPointType : int {
    SI_POINT_0 = 0,
    SI_POINT_1 = 1,
    SI_POINT_2 = 2,
  };

  CIETSSettingInformation() = default;
  CIETSSettingInformation(const CIETSSettingInformation&) = default;
  CIETSSettingInformation& operator=(const CIETSSettingInformation&) = default;
  virtual ~CIETSSettingInformation() = default;

  // A type outside 0 to 2 is ignored by the setters and reads slot 0.
  void SetCoords(ESIPointType type, const CIEStation& station);
  // The slot's name and coordinates; its other members stay.
  void SetCoords(ESIPointType type, const Text& name, double x, double y, double z);
  const CIEStation& GetCoords(ESIPointType type) const;

private:
  CIEStation m_Stations[3];
};
