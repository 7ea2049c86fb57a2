// The small interfaces every element of the interchange model is built from: a name, a state,
// a time, an object kind and a raw-data kind. None holds data; copying one copies nothing.
// Every class of the library allocates through the outside utility library's routine and
// releases with `free`, so objects made in a parser plug-in may be destroyed here and the
// reverse. The virtual slots keep the order below: plug-ins rely on it.
#pragma once

#include "platform/base/WinTime.h"
#include "platform/brastel/Brastel.h"
#include "platform/brastel/QelvString.h"

#include <cstddef>
#include <new>

// The allocation operators of every class of the library, placement forms included.
#define IE_DECLARE_ALLOCATION                                                                                \
  QELV_DECLARE_ALLOCATION                                                                                    \
  static void* operator new(std::size_t, void* place) noexcept { return place; }                            \
  static void operator delete(void*, void*) noexcept {}                                                     \
  static void* operator new[](std::size_t, void* place) noexcept { return place; }                          \
  static void operator delete[](void*, void*) noexcept {}

// The kind an object reports; also the selector of the counting operations.
enum EIEObjectsType : int {
  IE_DESIGN_POINT = 0,
  IE_PTL_POINT = 1,
  IE_GPS_OBSERVATION = 2,
  IE_SHEET_POINT = 3,
  IE_POLYLINE = 4,
  IE_BREAKLINE = 5,
  IE_ARC = 6,
  IE_SURFACE = 7,
  IE_NONE = 8,
  IE_ALIGNMENT = 9,
  IE_PARCEL = 10,
  IE_ALL_OBJECTS = 11,
  IE_ALL_OBJECTS_TOO = -1,
};

class IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  IIENameInterface() = default;
  IIENameInterface(const IIENameInterface&) {}
  IIENameInterface& operator=(const IIENameInterface&) { return *this; }
  virtual ~IIENameInterface() = default;
  virtual void SetName(const qelv_text::CQelvStringT<wchar_t>& name) = 0;
  virtual const qelv_text::CQelvStringT<wchar_t>& GetName() const = 0;
};

class IIEStateInterface {
public:
  IE_DECLARE_ALLOCATION
  // Which survey state each value stands for is set by the parsers that fill it; 2 selects
  // every state when counting.
  enum ECurrentState : int {
    STATE_0 = 0,
    STATE_1 = 1,
    STATE_ANY = 2,
  };
  IIEStateInterface() = default;
  IIEStateInterface(const IIEStateInterface&) {}
  IIEStateInterface& operator=(const IIEStateInterface&) { return *this; }
  virtual ~IIEStateInterface() = default;
  virtual void SetStateType(ECurrentState state) = 0;
  virtual ECurrentState GetStateType() const = 0;
};

class IIETimeInterface {
public:
  IE_DECLARE_ALLOCATION
  IIETimeInterface() = default;
  IIETimeInterface(const IIETimeInterface&) {}
  IIETimeInterface& operator=(const IIETimeInterface&) { return *this; }
  virtual ~IIETimeInterface() = default;
  virtual void SetTime(const CTime& time) = 0;
  virtual const CTime& GetTime() const = 0;
};

class IIEObjInterface {
public:
  IE_DECLARE_ALLOCATION
  IIEObjInterface() = default;
  IIEObjInterface(const IIEObjInterface&) {}
  IIEObjInterface& operator=(const IIEObjInterface&) { return *this; }
  virtual ~IIEObjInterface() = default;
  virtual EIEObjectsType GetType() const = 0;
};

class IIERawDataInterface : public IIENameInterface, public IIETimeInterface {
public:
  IE_DECLARE_ALLOCATION
  enum ERawDataType : int {
    RAW_TOTAL_STATION = 0,
    RAW_GPS = 1,
    RAW_ANY = 2, // asks for either family when raw data is searched
  };
  IIERawDataInterface() = default;
  IIERawDataInterface(const IIERawDataInterface& other) : IIENameInterface(other), IIETimeInterface(other) {}
  IIERawDataInterface& operator=(const IIERawDataInterface&) { return *this; }
  ~IIERawDataInterface() override = default;
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override = 0;
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override = 0;
  virtual ERawDataType GetRawDataType() const = 0;
};
