// The trencher models: for each known trencher model, the machine controllers and attachments it
// can carry, the machine-file settings it fixes (so the setup wizard does not offer them) and the
// values it forces into the machine file every time a trencher is built from or re-reads its file.
// Each model registers itself in the model list while the library loads; the list answers for
// any other name with the default trencher.
#pragma once

#include "platform/base/String.h"
#include "rigvane/trenchers/TrencherRecords.h"

#include <set>
#include <vector>

class CXMLMachineFile;

// The base of every trencher model.
class TrencherModel {
public:
  virtual ~TrencherModel() = default;
  TrencherModel(const TrencherModel&) = delete;
  TrencherModel& operator=(const TrencherModel&) = delete;

  virtual CString Identifier() const = 0;
  // Both bodies append every type the trencher knows; models replace or forward to them.
  virtual void GetAllowedAttachments(std::vector<CString>& types) const = 0;
  virtual void GetAllowedControlTypes(std::vector<CString>& types) const = 0;
  // Adds the ids of the settings the model fixes (paths from the file's root, see below).
  virtual void GetFixedSettingIds(std::set<CString>& ids) const = 0;

  // Enters the model in the model list under its identifier.
  void RegisterSelf();
  // Reads the model's records from the file, forces the model's values and writes back the
  // records it changed.
  void RunConfigureDefaults(CXMLMachineFile& file);

protected:
  TrencherModel() = default;
  // Changes the model's records in memory through their wrappers.
  virtual void ConfigureDefaults() = 0;
  XMLObjectList& ObjectList() { return m_objects; }

private:
  void GetXMLObjects(CXMLMachineFile& file);
  void StoreXMLObjects(CXMLMachineFile& file);

  XMLObjectList m_objects;
};

// Between a family and a concrete model: gives the model its identifier and, with private
// constructors that only the model may call, keeps anything from deriving from the model.
template <class Model, class Family> class TrencherModelBase : public Family {
public:
  CString Identifier() const override { return Model::StaticIdentifier(); }

private:
  friend Model;
  TrencherModelBase() = default;
};

// The Tesmec trenchers: the records their models change.
class TesmecConfiguration : public TrencherModel {
public:
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetAllowedControlTypes(std::vector<CString>& types) const override;

protected:
  TesmecConfiguration();
  ~TesmecConfiguration() override;

  XMLVar<XMLTrencher> m_trencher;
  XMLVar<XMLVehicleDimensions> m_dimensions;
  XMLVar<XMLImplement> m_implement;
  XMLVar<XMLGPS> m_gps;
  XMLVar<XMLPropulsion> m_propulsion;
};

// The 885 frame: its outline and tracks.
class Tesmec885Configuration : public TesmecConfiguration {
public:
  void GetFixedSettingIds(std::set<CString>& ids) const override = 0;

protected:
  void ConfigureDefaults() override = 0;
};

// The 1475 frame: its outline, tracks and boom pivot height.
class Tesmec1475Configuration : public TesmecConfiguration {
public:
  void GetFixedSettingIds(std::set<CString>& ids) const override = 0;

protected:
  void ConfigureDefaults() override = 0;
};

// The Vermeer trenchers: no records.
class VermeerConfiguration : public TrencherModel {
public:
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetAllowedControlTypes(std::vector<CString>& types) const override;

protected:
  void ConfigureDefaults() override {}
};

class Tesmec885RSConfiguration final
    : public virtual TrencherModelBase<Tesmec885RSConfiguration, Tesmec885Configuration> {
public:
  Tesmec885RSConfiguration() = default;
  static CString StaticIdentifier() { return L"TRS 885 RS"; }
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetFixedSettingIds(std::set<CString>& ids) const override;

protected:
  void ConfigureDefaults() override;
};

class Tesmec885CSConfiguration final
    : public virtual TrencherModelBase<Tesmec885CSConfiguration, Tesmec885Configuration> {
public:
  Tesmec885CSConfiguration() = default;
  static CString StaticIdentifier() { return L"TRS 885 CS"; }
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetFixedSettingIds(std::set<CString>& ids) const override;

protected:
  void ConfigureDefaults() override;
};

class Tesmec1475RHConfiguration final
    : public virtual TrencherModelBase<Tesmec1475RHConfiguration, Tesmec1475Configuration> {
public:
  Tesmec1475RHConfiguration() = default;
  static CString StaticIdentifier() { return L"TRS 1475 RH"; }
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetFixedSettingIds(std::set<CString>& ids) const override;

  // The boom's slope at a zero reading, 25.43 degrees.
  static constexpr double kBoomSlopeAtZero = 0.443837228782158;
  // The main antenna mount above and behind the boom pivot before the antenna's own height.
  static constexpr double kAntennaMountAbove = 2.245065;
  static constexpr double kAntennaMountAhead = -1.256668;

protected:
  void ConfigureDefaults() override;
};

class Tesmec1475CSConfiguration final
    : public virtual TrencherModelBase<Tesmec1475CSConfiguration, Tesmec1475Configuration> {
public:
  Tesmec1475CSConfiguration() = default;
  static CString StaticIdentifier() { return L"TRS 1475 CS"; }
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetFixedSettingIds(std::set<CString>& ids) const override;

protected:
  void ConfigureDefaults() override;
};

class VermeerTLConfiguration final
    : public virtual TrencherModelBase<VermeerTLConfiguration, VermeerConfiguration> {
public:
  VermeerTLConfiguration() = default;
  static CString StaticIdentifier() { return L"Vermeer TH"; }
  void GetAllowedAttachments(std::vector<CString>& types) const override;
  void GetFixedSettingIds(std::set<CString>&) const override {}
};

// The registered models, looked up by exact identifier; an unregistered name is answered by the
// default trencher, which knows every controller and attachment and fixes and forces nothing.
class TrencherModelList {
public:
  // Applies the named model's values to the file; false, and the file untouched, when no model
  // has that name.
  static bool GetConfig(const CString& model, CXMLMachineFile& file);
  // Every registered identifier, in ordinal order.
  static void GetModelNames(std::vector<CString>& names);
  static void GetModelControlTypes(const CString& model, std::vector<CString>& types);
  static void GetAllowedAttachments(const CString& model, std::vector<CString>& types);
  // Empties the set, then adds the named model's fixed setting ids.
  static void GetFixedSettingIdsForModel(const CString& model, std::set<CString>& ids);
  // "Trencher", "Rock Saw" or "Terrain Head" for the three attachment types; empty otherwise.
  static CString GetDisplayNameForAttachmentType(const CString& type);

private:
  friend class TrencherModel;
  TrencherModelList() = delete;
  ~TrencherModelList() = delete;
  static void RegisterModel(TrencherModel& model);
};
