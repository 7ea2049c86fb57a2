// CExternalSurfaceMinerData: the external UDP data interface of a surface miner, which adds the
// three depth-of-cut values (left, right, centre) as packet 6. Packet 6 carries one consistent set:
// it is made only once each of the three sides was set since the last one.
//
// The miner's own lock is taken around each depth-of-cut setter, before the interface's lock.
#pragma once

#include "dovrel/comms/ExternalUDPDataInterface.h"

#include <array>
#include <mutex>

class CExternalSurfaceMinerData : public CExternalUDPDataInterface {
public:
  static constexpr UINT IDS_EXTERNAL_SURFACE_MINER_INTERFACE = 15283;

  explicit CExternalSurfaceMinerData(unsigned short identity,
                                     const ExternalUDPDataSettings& settings = ExternalUDPDataSettings());
  ~CExternalSurfaceMinerData() override;

  static CString StaticIdentifier() { return L"External Surface Miner Data"; }
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return IDS_EXTERNAL_SURFACE_MINER_INTERFACE; }

  virtual void SetDepthOfCutLeft(unsigned short depth, unsigned char first, unsigned char second);
  virtual void SetDepthOfCutRight(unsigned short depth, unsigned char first, unsigned char second);
  virtual void SetDepthOfCutCentre(unsigned short depth, unsigned char first, unsigned char second);

protected:
  // Hands packet 6 on once all three sides are set, and starts a new round.
  void PreparePacket();

private:
  enum Side { kLeft = 0, kRight = 1, kCentre = 2 };
  struct DepthOfCut {
    unsigned short Depth = 0;
    unsigned char First = 255;
    unsigned char Second = 0;
    bool Set = false;
  };
  void SetSide(Side side, unsigned short depth, unsigned char first, unsigned char second);

  std::array<DepthOfCut, 3> m_sides{};
  std::mutex m_minerLock;
};
