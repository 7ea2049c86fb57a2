// The antenna models the system knows, one class each. A model holds no state of its own: its
// constructor gives the base the model's geometry (then applies the default slant height of 2.0
// again, so that the heights follow that geometry) and its answers are the constants of its row
// in the catalogue's one table (AntennaCatalogue.cpp). `CGNSSAntennaModel` answers the base's
// virtual operations from the row; every model derives from it.
//
// Seven models add `RadioSuitable`, which nothing in the system calls through the base.
#pragma once

#include "dovrel/gnss/GNSSAntenna.h"

// Only a const reference and a pointer to the row are used below, so a forward declaration is
// enough. Code that includes this header does not see the row's layout, and the table can gain
// fields without a change here.
struct AntennaModelRow;

// The model classes below choose a row and override none of these operations. A new catalogue
// property therefore needs a virtual operation in the base, an override here and a value in the
// rows, while the model classes stay as they are.
class CGNSSAntennaModel : public CGNSSAntenna {
public:
  // In the factory this answer decides whether Ebrisk offsets read from a machine file are
  // applied: that overload calls SetEbriskOffsets only when it is true. Constness must follow the
  // base declaration, since `override` turns a mismatch into a compile error; the same holds for
  // the other non-const operations below.
  bool IsDualAntenna() override;
  bool IsSorvikCombo() const override;
  bool CanMeasureSlant() const override;
  bool HasRimToMeasureTo() const override;
  bool HasOnlyOneInternalBattery() const override;
  // The factory uses this name as the way back to a model: creation by string ID first obtains the
  // identifier, then looks it up among the registered keys. The row's name must therefore equal
  // the model's key in `kRegistered`, or that lookup ends at the default model. PopulateCombo also
  // compares it with the selected name.
  std::wstring Identifier() const override;
  // Serves the factory twice: PopulateCombo loads the displayed text with it, and Identifier(UINT)
  // searches for it. If two registered models shared an ID, the search would return whichever
  // comes first in `m_models`.
  UINT StringID() const override;
  UINT SlantHeightBitmapID(bool pzGPS) const override;
  UINT VertHeightBitmapID(bool pzGPS) const override;
  // A set of flag bits, which PopulateCombo tests against a required and an excluded mask.
  // `kAntennaHandheldOnly` is one such bit: a model that carries it is left out of the list on
  // other handhelds.
  WORD Suitability() const override;
  void RadioPreferences(XMLGNSSRadio& radio) override;
  bool HasComPortRestriction(int& port) override;
  bool IsIntegratedAntennaAndGPS() override;
  bool HasIntegratedTiltFunction() override;

protected:
  // Protected, so a row can be supplied only from a derived class. Other code selects a row by
  // choosing which model class to construct.
  explicit CGNSSAntennaModel(const AntennaModelRow& row);

private:
  // Not owned: the row must outlive the antenna, and a copied antenna shares it. There is no
  // initializer, so the constructor has to set the pointer before an override reads it. The base's
  // constructor cannot rely on these overrides, because it runs before this part of the object
  // exists.
  const AntennaModelRow* m_row;
};

// Sets the pattern for the models below. The constructor takes no arguments, which lets the
// factory's template create any of them with a plain `new Model`. StaticIdentifier can be called
// without an object; a static function cannot be virtual, so each class declares its own, while
// Identifier works through a base pointer.
class CAntennaHalvexEbriskInLine : public CGNSSAntennaModel {
public:
  CAntennaHalvexEbriskInLine();
  static std::wstring StaticIdentifier();
};

class CAntennaAshtechGeodetic3 : public CGNSSAntennaModel {
public:
  CAntennaAshtechGeodetic3();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexSubrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexSubrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexVelgrast : public CGNSSAntennaModel {
public:
  CAntennaHalvexVelgrast();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexDremo : public CGNSSAntennaModel {
public:
  CAntennaHalvexDremo();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexOskvelt : public CGNSSAntennaModel {
public:
  CAntennaHalvexOskvelt();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexEsvoran : public CGNSSAntennaModel {
public:
  CAntennaHalvexEsvoran();
  static std::wstring StaticIdentifier();
};

// A variant is a class of its own rather than a flag on CAntennaHalvexEsvoran: the row pointer is
// the only field a model adds, so different constants need a different row. The factory's table
// has a key for the plain model and none for this one.
class CAntennaHalvexEsvoranSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexEsvoranSorvik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexMornavik : public CGNSSAntennaModel {
public:
  CAntennaHalvexMornavik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexMornavikSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexMornavikSorvik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexUlvesk : public CGNSSAntennaModel {
public:
  CAntennaHalvexUlvesk();
  static std::wstring StaticIdentifier();
  // Declared virtual without `override`, so the compiler does not check it against any base
  // signature. The same declaration is repeated in the other models that have it, and a change to
  // its parameters must be made in each by hand. Besides the return value, it can hand data back
  // through `radio` and `result`.
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexUlveskSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexUlveskSorvik();
  static std::wstring StaticIdentifier();
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexPallix : public CGNSSAntennaModel {
public:
  CAntennaHalvexPallix();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexPallix3UHF : public CGNSSAntennaModel {
public:
  CAntennaHalvexPallix3UHF();
  static std::wstring StaticIdentifier();
};

// Registered as "Halvex MC Sorvik 1". The key "Halvex MC Sorvik 2" creates
// CAntennaHalvexAmvrellMCF3, so the two keys differ by a digit while their classes are unrelated
// siblings.
class CAntennaHalvexMCSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexMCSorvik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexMCType1 : public CGNSSAntennaModel {
public:
  CAntennaHalvexMCType1();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexCimbrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexCimbrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexNarvost : public CGNSSAntennaModel {
public:
  CAntennaHalvexNarvost();
  static std::wstring StaticIdentifier();
};

// The factory's default model: a name that matches no key produces this antenna. Its entry in
// `kRegistered` must stay, and its key must stay equal to the factory's `m_default`, because the
// fallback lookup uses its result without testing it.
class CAntennaHalvexLembrisk : public CGNSSAntennaModel {
public:
  CAntennaHalvexLembrisk();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexSivranoA : public CGNSSAntennaModel {
public:
  CAntennaHalvexSivranoA();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexSivranoB : public CGNSSAntennaModel {
public:
  CAntennaHalvexSivranoB();
  static std::wstring StaticIdentifier();
};

class CAntennaHelperFenmarl : public CGNSSAntennaModel {
public:
  CAntennaHelperFenmarl();
  static std::wstring StaticIdentifier();
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexZandrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexZandrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexZandrelSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexZandrelSorvik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexQuibrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexQuibrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexQuibrelSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexQuibrelSorvik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexBrenvask : public CGNSSAntennaModel {
public:
  CAntennaHalvexBrenvask();
  static std::wstring StaticIdentifier();
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexTulmira : public CGNSSAntennaModel {
public:
  CAntennaHalvexTulmira();
  static std::wstring StaticIdentifier();
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexBrenvaskSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexBrenvaskSorvik();
  static std::wstring StaticIdentifier();
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexTulmiraSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexTulmiraSorvik();
  static std::wstring StaticIdentifier();
  virtual bool RadioSuitable(const std::wstring& radioName, XMLGNSSRadio& radio, WORD& result);
};

class CAntennaHalvexIvrosk : public CGNSSAntennaModel {
public:
  CAntennaHalvexIvrosk();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexGelvorn : public CGNSSAntennaModel {
public:
  CAntennaHalvexGelvorn();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexCimbrelSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexCimbrelSorvik();
  static std::wstring StaticIdentifier();
};

// Registered under "Halvex Stremvo", not under a name resembling the class. Search for the key as
// well as the class name before changing either.
class CAntennaHalvexKelbrun : public CGNSSAntennaModel {
public:
  CAntennaHalvexKelbrun();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexZandrelBemrold : public CGNSSAntennaModel {
public:
  CAntennaHalvexZandrelBemrold();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexUstovin : public CGNSSAntennaModel {
public:
  CAntennaHalvexUstovin();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexUstovinSorvik : public CGNSSAntennaModel {
public:
  CAntennaHalvexUstovinSorvik();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexUstovinBemrold : public CGNSSAntennaModel {
public:
  CAntennaHalvexUstovinBemrold();
  static std::wstring StaticIdentifier();
};

// `kRegistered` holds no key for this class, so the factory's constructor does not make it
// reachable by name. The public constructor still lets code create it directly.
class CAntennaInternalGPS : public CGNSSAntennaModel {
public:
  CAntennaInternalGPS();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexLunvast : public CGNSSAntennaModel {
public:
  CAntennaHalvexLunvast();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexFamrok : public CGNSSAntennaModel {
public:
  CAntennaHalvexFamrok();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexRambrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexRambrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexObvenko : public CGNSSAntennaModel {
public:
  CAntennaHalvexObvenko();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexTornavel : public CGNSSAntennaModel {
public:
  CAntennaHalvexTornavel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexIsvandro : public CGNSSAntennaModel {
public:
  CAntennaHalvexIsvandro();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexWemvart : public CGNSSAntennaModel {
public:
  CAntennaHalvexWemvart();
  static std::wstring StaticIdentifier();
};

// Like CAntennaHalvexWemvart and the Yostrel and Yeltrask pairs, this class has no key in
// `kRegistered`. An entry whose key equals the model's Identifier is all the factory needs to
// create it by name and, if its suitability bits pass the masks, to list it.
class CAntennaHalvexWemvartDome : public CGNSSAntennaModel {
public:
  CAntennaHalvexWemvartDome();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexYostrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexYostrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexYostrelDome : public CGNSSAntennaModel {
public:
  CAntennaHalvexYostrelDome();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexYeltrask : public CGNSSAntennaModel {
public:
  CAntennaHalvexYeltrask();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexYeltraskDome : public CGNSSAntennaModel {
public:
  CAntennaHalvexYeltraskDome();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexBrundel : public CGNSSAntennaModel {
public:
  CAntennaHalvexBrundel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexEsmarel : public CGNSSAntennaModel {
public:
  CAntennaHalvexEsmarel();
  static std::wstring StaticIdentifier();
};

class CAntennaMireloOstwin : public CGNSSAntennaModel {
public:
  CAntennaMireloOstwin();
  static std::wstring StaticIdentifier();
};

class CAntennaMireloNorbisk : public CGNSSAntennaModel {
public:
  CAntennaMireloNorbisk();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexWanbrel : public CGNSSAntennaModel {
public:
  CAntennaHalvexWanbrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexGantrell : public CGNSSAntennaModel {
public:
  CAntennaHalvexGantrell();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexPomvera : public CGNSSAntennaModel {
public:
  CAntennaHalvexPomvera();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexPomveraF : public CGNSSAntennaModel {
public:
  CAntennaHalvexPomveraF();
  static std::wstring StaticIdentifier();
};

class CAntennaMireloVimbrel : public CGNSSAntennaModel {
public:
  CAntennaMireloVimbrel();
  static std::wstring StaticIdentifier();
};

class CAntennaHalvexAmvrellMCF3 : public CGNSSAntennaModel {
public:
  CAntennaHalvexAmvrellMCF3();
  static std::wstring StaticIdentifier();
};

// Its key in the factory is "Halvex Ebrisk InLine 2", next in number to that of
// CAntennaHalvexEbriskInLine, from which it does not derive.
class CAntennaHalvexLorquinF3 : public CGNSSAntennaModel {
public:
  CAntennaHalvexLorquinF3();
  static std::wstring StaticIdentifier();
};
