// The serial settings a total-station model offers its connection dialog and proposes: the baud
// rates (and which one is proposed), data bits, stop-bits code and parity code (the serial
// driver's codes: stop bits 0 one, 2 two; parity 0 none, 1 odd, 2 even). The model classes keep
// one profile per kind of link and hand it out through AllowableBaudRates and
// GetDefaultConnectionSettings.
#pragma once

#include <algorithm>
#include <initializer_list>

struct SeriesSerialProfile {
  unsigned long rates[10] = {};
  int count = 0;
  int defaultIndex = 0;
  unsigned char dataBits = 8;
  unsigned char stopBits = 0;
  unsigned char parity = 0;

  constexpr SeriesSerialProfile(std::initializer_list<unsigned long> list, unsigned long proposed,
                                unsigned char data, unsigned char stop, unsigned char par)
      : dataBits(data), stopBits(stop), parity(par)
  {
    for (unsigned long r : list) {
      if (count == 10)
        break;
      if (r == proposed)
        defaultIndex = count;
      rates[count++] = r;
    }
  }

  // AllowableBaudRates: the rates into `out` (room for ten), their number, the proposed index.
  int Fill(unsigned long out[], int& n) const
  {
    std::copy(rates, rates + count, out);
    n = count;
    return defaultIndex;
  }
  // GetDefaultConnectionSettings: the proposed rate (when asked for), its index, data bits,
  // stop-bits and parity codes; the last argument of that operation is not used.
  void Defaults(unsigned long* baud, int& index, unsigned char* data, unsigned char* stop,
                unsigned char* par) const
  {
    if (baud)
      *baud = rates[defaultIndex];
    index = defaultIndex;
    if (data)
      *data = dataBits;
    if (stop)
      *stop = stopBits;
    if (par)
      *par = parity;
  }
};

// A station class that offers the profile it picks for its link.
template <class Base> class CWithSerialProfile : public Base {
public:
  using Base::Base;
  int AllowableBaudRates(unsigned long rates[], int& count) override { return Profile().Fill(rates, count); }
  void GetDefaultConnectionSettings(unsigned long* baud, int& index, unsigned char* data, unsigned char* stop,
                                    unsigned char* parity, unsigned char*) override
  {
    Profile().Defaults(baud, index, data, stop, parity);
  }

protected:
  virtual const SeriesSerialProfile& Profile() = 0;
};

// A station class reached by serial cable only.
template <class Base> class CCableOnlyProfile : public CWithSerialProfile<Base> {
public:
  using CWithSerialProfile<Base>::CWithSerialProfile;
  bool SerialCableOK() override { return true; }
  bool SerialExternalOK() override { return false; }
  bool SerialModemOK() override { return false; }
  bool SerialRemoteOK() override { return false; }
  bool CanReflectorless() override { return true; }
};
