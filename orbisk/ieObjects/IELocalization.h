// A field localization (site calibration) carried in the interchange data: its fourteen
// parameters (2 and 3 hold scale times cosine and sine of the rotation), options, projection
// and geoid names, and the control points, each a GNSS position with its plane station,
// residuals and usage flags.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/brastel/QelvArray.h"

class CIECodesDataInterface;
class CIEGPSPosition;
struct CIEPosition3D;

class CIELocalizationPoint {
public:
  IE_DECLARE_ALLOCATION
  // No raw data, no residuals, every usage flag false.
  CIELocalizationPoint() = default;
  // A clone of the raw data, a copy of the residuals and the usage flags; a part the source
  // lacks is null in the copy.
  CIELocalizationPoint(const CIELocalizationPoint& other);
  // Destroys what the target held first.
  CIELocalizationPoint& operator=(const CIELocalizationPoint& other);
  // Destroys the raw data and the residuals.
  virtual ~CIELocalizationPoint();

  // Each takes ownership; the object held before is destroyed unless it is the new one.
  void SetRawData(CIEGPSPosition* position);
  const CIEGPSPosition* GetRawData() const { return m_pRawData; }
  void SetResiduals(CIEPosition3D* residuals);
  const CIEPosition3D* GetResiduals() const { return m_pResiduals; }
  // The further flag first, then used horizontally and vertically.
  void SetUsage(bool further, bool horizontal, bool vertical);
  void GetUsage(bool& further, bool& horizontal, bool& vertical) const;
  // Copies the codes into the raw data when there is one.
  void AttachCodes(const CIECodesDataInterface& codes);

private:
  CIEGPSPosition* m_pRawData = nullptr;
  CIEPosition3D* m_pResiduals = nullptr;
  bool m_bHorizontal = false;
  bool m_bVertical = false;
  bool m_bFurther = false;
};

class CIELocalization : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum ELocalizationParam : int {
    LOC_PARAM_0 = 0,
    LOC_PARAM_1 = 1,
    LOC_SCALE_COS = 2, // scale × cos(rotation)
    LOC_SCALE_SIN = 3, // scale × sin(rotation)
    LOC_PARAM_4 = 4,
    LOC_PARAM_5 = 5,
    LOC_PARAM_6 = 6,
    LOC_PARAM_7 = 7,
    LOC_PARAM_8 = 8,
    LOC_PARAM_9 = 9,
    LOC_PARAM_10 = 10,
    LOC_PARAM_11 = 11,
    LOC_PARAM_12 = 12,
    LOC_PARAM_13 = 13,
  };

  CIELocalization() = default;
  CIELocalization(const CIELocalization&) = delete;
  CIELocalization& operator=(const CIELocalization&) = delete;
  // Destroys every point.
  ~CIELocalization() override;

  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }
  // An index outside 0 to 13 is ignored and reads 0.
  virtual void SetData(ELocalizationParam param, double value);
  virtual double GetData(ELocalizationParam param) const;
  // The rotation in [0, 2 pi) and the scale (1 with keep-scale-1) from parameters 2 and 3.
  void GetAngleAndScale(double& angle, double& scale) const;
  void SetAngleAndScale(double angle, double scale);

  void SetKeepScale1(bool keep) { m_bKeepScale1 = keep; }
  bool IsKeepScale1() const { return m_bKeepScale1; }
  void SetUseProjection(bool use) { m_bUseProjection = use; }
  bool IsUseProjection() const { return m_bUseProjection; }
  void SetGeoidName(const Text& name) { m_sGeoidName = name; }
  const Text& GetGeoidName() const { return m_sGeoidName; }
  void SetProjectionId(const Text& id) { m_sProjectionId = id; }
  const Text& GetProjectionId() const { return m_sProjectionId; }

  // Appends and takes ownership; a null point is kept as an empty entry.
  void AddPoint(CIELocalizationPoint* point) { m_Points.Add(point); }
  int GetNumberOfPoints() const { return m_Points.GetSize(); }
  // Null at or beyond the count (and before the start).
  const CIELocalizationPoint* GetPointAt(int index) const;
  // Copies the codes into the raw data of the first point whose raw data has exactly that name.
  void AddPointCodes(const Text& name, const CIECodesDataInterface* codes);

private:
  double m_dParams[14] = {};
  bool m_bKeepScale1 = false;
  bool m_bUseProjection = false;
  qelv_templ::CQelvArray<CIELocalizationPoint*> m_Points;
  Text m_sGeoidName;
  Text m_sProjectionId;
  Text m_sName;
};
