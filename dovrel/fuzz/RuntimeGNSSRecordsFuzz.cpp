// Fuzz target for the control-box GNSS receivers' handling of what the runtime sends them: a
// record of one of their ports (local position, WGS position, satellites, attitude) with the
// data-type description the port has, taken as the runtime's port-data thread hands it over; a
// component status (the data links, the correction count, the integrated receiver's distance and
// identity); the integrated receiver's operation replies (link status, almanac); and the records
// of the dead-reckoning receiver's selector. Nothing may fault or throw, the fix flags stay those
// the solution codes give, the satellite list holds what the record counted, the almanac only
// GPS satellites, and the selector's validity needs a solution.
//
// Input: the first byte chooses what follows (0 local, 1 WGS, 2 satellites, 3 attitude, 7
// selector position, 8 selector WGS, 9 selector satellites: the data-type description, a NUL,
// the record bytes; 4 a receiver status, 5 a link reply, 6 an almanac reply: JSON text).
// Seeds: `VELMORA_FUZZ_SEEDS=corpus dovrel_mc_tests` leaves the tests' records in corpus/runtime-gnss.
#include "dovrel/fuzz/FuzzManager.h"
#include "dovrel/mc/AuxGPS.h"
#include "dovrel/mc/DrGPS.h"
#include "dovrel/mc/PortField.h"
#include "dovrel/mc/RuntimeBinding.h"
#include "pemrin/XMLMachineFile.h"
#include "runtime_client/Component.h"
#include "runtime_client/DataPorts.h"
#include "runtime_client/Json.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr const char* kComponent = "gps";

// The integrated receiver with an auxiliary, bound to the offline manager's components as its
// connect sequence binds them.
class FuzzReceiver : public mc::CPomvera {
public:
  FuzzReceiver(CXMLMachineFile& file, mc::CPomvera* auxiliary)
      : mc::CPomvera(L"Fuzz", CString(kComponent), file, nullptr, auxiliary, {}, {}, &dovrelfuzz::OfflineManager())
  {
  }
  void BindPorts()
  {
    SetComponents(Manager().GetComponent(kComponent), Manager().GetComponent("ostrevel"));
    Bind(LocalPositionBinding(), kComponent, "localPositionOutput", &mc::CGPS::ProcessPositionUpdated);
    Bind(WgsPositionBinding(), kComponent, "wgsPositionOutput", &mc::CGPS::ProcessWgsPositionUpdated);
    Bind(SatelliteBinding(), kComponent, "satelliteDataOutput", &mc::CGPS::ProcessSatellitesUpdated);
    Bind(AttitudeBinding(), "ostrevel", "attitudeOutput", &mc::CGPS::ProcessOstrevelAttitudeUpdated);
  }
  // The plain receiver's idle tick reads the data links of the status; this one's asks the
  // runtime, which the fuzz target has none of.
  void StatusTick()
  {
    mc::CGPS::ProcessIdleTick();
    ProcessStatusUpdated();
  }
};

struct Rig {
  Rig()
  {
    file.NewDocument();
    auxiliary = std::make_unique<mc::CAuxPomvera>(L"FuzzAux", L"aux", file, &dovrelfuzz::OfflineManager());
    receiver = std::make_unique<FuzzReceiver>(file, auxiliary.get());
    receiver->BindPorts();
    component = dovrelfuzz::OfflineManager().GetComponent(kComponent);
    attitude = dovrelfuzz::OfflineManager().GetComponent("ostrevel");
    deadReckoning = std::make_unique<mc::CDeadReckoningGPS>(L"FuzzDR", L"unused", file, nullptr,
                                                            mc::CGPS::ButtonFactory{}, mc::CGPS::AdjustmentDlgFactory{},
                                                            &dovrelfuzz::OfflineManager());
    deadReckoning->OpenComponents(); // binds the selector's ports without asking the runtime
    selector = dovrelfuzz::OfflineManager().GetComponent(mc::CDeadReckoningGPS::kSelector);
  }
  CXMLMachineFile file;
  std::unique_ptr<mc::CDeadReckoningGPS> deadReckoning;
  std::shared_ptr<McLib::Component> selector;
  std::unique_ptr<mc::CAuxPomvera> auxiliary;
  std::unique_ptr<FuzzReceiver> receiver;
  std::shared_ptr<McLib::Component> component;
  std::shared_ptr<McLib::Component> attitude;
};

bool KnownFix(WORD fix)
{
  // The solution codes' flags, and a fixed solution that lost its fixed bit for stale attitude.
  return fix == 0 || fix == 3 || fix == 11 || fix == 27;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static Rig rig;
  if (size == 0)
    return 0;
  const auto* body = data + 1;
  const std::size_t length = size - 1;
  const int kind = data[0] % 10;
  if (kind <= 3 || kind >= 7) {
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(body, 0, length));
    const std::string spec(reinterpret_cast<const char*>(body), end ? static_cast<std::size_t>(end - body) : length);
    const McLib::Record record(end ? end + 1 : body + length, body + length);
    static const char* const kPorts[] = {"localPositionOutput", "wgsPositionOutput", "satelliteDataOutput"};
    static const char* const kSelectorPorts[] = {"positionOutput", "llhPositionOutput", "satelliteOutput"};
    McLib::OutputPort* port = kind >= 7   ? rig.selector->OutputPort(kSelectorPorts[kind - 7])
                              : kind == 3 ? rig.attitude->OutputPort("attitudeOutput")
                                          : rig.component->OutputPort(kPorts[kind]);
    port->SetDataType(spec);
    port->PushData(record); // the receiver's handler runs here, as on the port-data thread
    // An empty datagram is no record: the validity of the last one stands.
    if (kind == 7 && port->HasData() && rig.deadReckoning->SelectorValid() &&
        mc::PortField<unsigned char>(*port, "status.solution") == 0)
      __builtin_trap();
    if (kind == 2) {
      // The list holds what the record counted, or fewer when its array holds fewer.
      const int count = rig.receiver->SatelliteCount();
      gps_SatelliteData satellite{};
      if (count > mc::PortField<unsigned char>(*port, "num_sats") || rig.receiver->GetNthSatelliteData(count, satellite) ||
          (count > 0 && !rig.receiver->GetNthSatelliteData(count - 1, satellite)))
        __builtin_trap();
    }
  } else {
    Json::Value value;
    if (!McLib::ParseJson(reinterpret_cast<const char*>(body), reinterpret_cast<const char*>(body + length), value))
      return 0;
    if (kind == 4) {
      rig.component->SetStatus(value);
      rig.receiver->StatusTick();
      (void)rig.receiver->GetCorrectionNum();
    } else if (kind == 5) {
      rig.receiver->ApplyLinkReply(value);
    } else {
      rig.receiver->ApplyAlmanacReply(value);
      gps_Almanac almanac;
      rig.receiver->Almanac(almanac);
      for (const auto& [number, entry] : almanac)
        if (number < 1 || number > 37 || entry.satellite != number)
          __builtin_trap();
    }
  }
  if (!KnownFix(rig.receiver->PosFix()) || !KnownFix(rig.deadReckoning->PosFix()))
    __builtin_trap();
  CString message;
  (void)rig.receiver->PositionDataValid(message, data[0] & 0x80);
  return 0;
}
