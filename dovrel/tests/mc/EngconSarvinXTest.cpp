// The tilt-rotator control: its control law on hand-built attachment poses (dead bands, gains,
// saturation, the sign rule of the triple products, heading modes and the azimuth capture, the
// design surface's slope), and the whole interface against the fake runtime's "engcon"
// component (loopback HTTP and UDP): the switches it reports gating the commands, the commands
// as input packets with their process-wide timestamps, the reset on opening, the component going
// offline, the record, and a port data type without the packet's fields.
#include "dovrel/machine_controllers/EngconSarvinX.h"

#include "dovrel/implement/ExcavatorAttachment.h"
#include "dovrel/tests/mc/RuntimeFixture.h"
#include "dovrel/tests/support/implement/ImplementFixtures.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/MachineFileTestSupport.h"

#include "runtime_client/DataFieldLoader.h"
#include "runtime_client/DataTypeSpec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

using mctest::RecordBuilder;
using testsupport::WaitFor;
using testsupport::WaitForNotified;

namespace engcon_tests {
namespace {

using Controller = CEngconSarvinX::CExcavatorTiltrotatorController;
using Link = CEngconSarvinX::CEngconSarvinXInterface;
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// ---- poses ----

CVector3 RotateX(const CVector3& v, double angle)
{
  return {v.x, v.y * std::cos(angle) - v.z * std::sin(angle), v.y * std::sin(angle) + v.z * std::cos(angle)};
}

CVector3 RotateZ(const CVector3& v, double angle)
{
  return {v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle), v.z};
}

// The attachment tilted by `tilt` about its tilt axis (north at rest) and then turned by `turn`
// about the vertical; the cutting edge turned a further `edgeTurn` about the vertical on its own.
// At rest the edge runs east and the bucket pivot lies straight below the tilt pivot.
struct Pose {
  double tilt = 0.0, turn = 0.0, edgeTurn = 0.0;

  CVector3 Axis(const CVector3& v) const { return RotateZ(RotateX(v, tilt), turn); }
  CVector3 t() const { return Axis({1, 0, 0}); }
  CVector3 p() const { return Axis({0, 0, -1}); }
  CVector3 a() const { return RotateZ(Axis({0, 1, 0}), edgeTurn); }
  // North, east, down: the tilt pivot 1.5 m up, the edge's middle 0.5 m up at rest.
  CVector3 TiltPivot() const { return {0, 0, -1.5}; }
  CVector3 BucketPivot() const { return TiltPivot() - p() * 0.5; }
  CVector3 Middle() const { return BucketPivot() - p() * 0.5; }

  TiltrotatorGeometry Geometry(double tiltTarget = 0.0, double rotationTarget = 0.0) const
  {
    TiltrotatorGeometry g;
    g.t = t();
    g.p = p();
    g.a = a();
    g.n = g.t.Cross(g.p).Normalised();
    g.P = g.N = Middle();
    g.B = BucketPivot();
    g.L = Middle() - a();
    g.R = Middle() + a();
    g.tiltTarget = tiltTarget;
    g.rotationTarget = rotationTarget;
    g.tiltValid = true;
    g.rotating = true;
    return g;
  }
};

CGeoPoint Grid(const CVector3& ned)
{
  return CGeoPoint(ned.x, ned.y, -ned.z);
}

// An attachment whose points of interest are those of a pose.
class PosedAttachment : public CExcavatorAttachment {
public:
  explicit PosedAttachment(CXMLMachineFile& file) : CExcavatorAttachment(L"Tool", file)
  {
    SetFlags(kTilting | kRotating, true);
  }
  CString Identifier() const override { return L"Posed"; }
  bool SlopeFixed() override { return false; }
  bool GetPrimaryPOI(CGeoPoint& point, bool) override { return Find(L"Middle", point); }
  bool GetPOI(CString name, CGeoPoint& point, bool) override { return Find(name.GetString(), point); }
  CString GetPrimaryPOIName() override { return L"Middle"; }

  void SetFlags(WORD flags, bool converged)
  {
    m_flags = flags;
    m_converged = converged;
  }
  void Place(const Pose& pose)
  {
    points_[L"Middle"] = Grid(pose.Middle());
    points_[kLeft] = Grid(pose.Middle() - pose.a());
    points_[kRight] = Grid(pose.Middle() + pose.a());
    points_[L"BucketPivot"] = Grid(pose.BucketPivot());
    points_[L"TiltPivot"] = Grid(pose.TiltPivot());
    points_[L"TiltPivotEnd"] = Grid(pose.TiltPivot() - pose.t() * 0.5);
  }
  void SetNeutral(const CVector3& ned) { points_[L"MiddleNeutral"] = Grid(ned); }

private:
  bool Find(const std::wstring& name, CGeoPoint& point)
  {
    const auto found = points_.find(name);
    if (found == points_.end())
      return false;
    point = found->second;
    return true;
  }
  std::map<std::wstring, CGeoPoint> points_;
};

// A controller with automatic control allowed and both switches on, without slope control.
struct LawFixture {
  LawFixture()
  {
    controller.SwitchUpdate(true, true, true);
    controller.useSlopeControl = false;
  }
  TiltrotatorCommand Run(const TiltrotatorGeometry& g, CGeoSurfaceIterator* surface = nullptr,
                         CGeoRoadIterator* road = nullptr)
  {
    return controller.Calculate(surface, road, g, geosurf_Vertical);
  }
  Controller controller;
};

} // namespace

// ---- the vectors ----

TEST(EngconVector, AnglePerpendicularAndNormalise)
{
  CVector3 zero;
  zero.Normalise();
  EXPECT_EQ(zero.Length(), 0.0) << "a zero vector stays as it is";
  EXPECT_DOUBLE_EQ(CVector3(1, 0, 0).Angle({0, 2, 0}), kPi / 2);
  EXPECT_DOUBLE_EQ(CVector3(1, 0, 0).Angle({-3, 0, 0}), kPi);
  EXPECT_EQ(CVector3(1, 1, 1).Angle({1, 1, 1}), 0.0) << "the quotient is held to 1";
  EXPECT_DOUBLE_EQ(CVector3().Angle({1, 0, 0}), kPi / 2) << "the divisor is at least 1e-6";
  const CVector3 h = CVector3(3, 4, 12).Perpendicular({0, 0, 1});
  EXPECT_DOUBLE_EQ(h.x, 0.6);
  EXPECT_DOUBLE_EQ(h.y, 0.8);
  EXPECT_EQ(h.z, 0.0);
}

// ---- the control law ----

TEST(EngconLaw, TiltDeadBandGainInversionAndSaturation)
{
  // The attachment lies in the wanted plane: the error is the target's alone.
  const struct {
    double target;
    double tilt;
  } cases[] = {
      {-kDegree, -5 * kDegree},     // exactly 1 degree passes, sent inverted: -0.0873
      {-kDegree * (1 - 1e-9), 0.0}, // just under the dead band
      {kDegree, 5 * kDegree},       // the other way
      {-0.2, -1.0},
      {-0.35, -1.0}, // saturated
      {0.2, 1.0},
      {-0.1, -0.5},
  };
  LawFixture law;
  for (const auto& c : cases) {
    const TiltrotatorCommand command = law.Run(Pose{}.Geometry(c.target));
    EXPECT_TRUE(command.ok);
    EXPECT_NEAR(command.tilt, c.tilt, 1e-12) << c.target;
    EXPECT_EQ(command.rotation, 0.0);
  }
  EXPECT_NEAR(law.Run(Pose{}.Geometry(-kDegree)).tilt, -0.0873, 5e-5);
  // Not inverted, the sign follows the error.
  law.controller.tiltControlInverted = false;
  EXPECT_NEAR(law.Run(Pose{}.Geometry(-kDegree)).tilt, 5 * kDegree, 1e-12);
}

TEST(EngconLaw, RotationDeadBandGainAndSaturation)
{
  const struct {
    double target;
    double rotation;
  } cases[] = {
      {-0.5, 1.0}, {-0.7, 1.0}, {0.5, -1.0}, {-0.25, 0.5}, {-kDegree * 0.999, 0.0}, {-kDegree, 2 * kDegree}};
  LawFixture law;
  for (const auto& c : cases)
    EXPECT_NEAR(law.Run(Pose{}.Geometry(0.0, c.target)).rotation, c.rotation, 1e-12) << c.target;
  law.controller.rotationControlInverted = true;
  EXPECT_NEAR(law.Run(Pose{}.Geometry(0.0, -0.25)).rotation, -0.5, 1e-12);
}

// The measured angles: a tilted attachment and an edge turned on its own; a triple product
// between 0 and 0.001 still turns the sign negative.
TEST(EngconLaw, MeasuredAnglesAndTheirSigns)
{
  LawFixture law;
  law.controller.tiltDeadBand = 0.0;
  law.controller.rotationDeadBand = 0.0;
  const struct {
    double tilt;
    double error; // the tilt angle the law measures
  } tilts[] = {
      {0.1, -0.1},       {-0.1, 0.1}, {-0.002, 0.002}, {-0.0005, -0.0005}, // triple product 0.0005: negative
      {0.0005, -0.0005},
  };
  for (const auto& c : tilts) {
    const TiltrotatorCommand command = law.Run(Pose{c.tilt}.Geometry());
    EXPECT_NEAR(command.tilt, -5 * c.error, 1e-7) << c.tilt;
  }
  const struct {
    double edgeTurn;
    double error;
  } turns[] = {{0.1, -0.1}, {-0.1, 0.1}, {-0.0005, -0.0005}, {0.3, -0.3}};
  for (const auto& c : turns) {
    Pose pose;
    pose.edgeTurn = c.edgeTurn;
    EXPECT_NEAR(law.Run(pose.Geometry()).rotation, 2 * c.error, 1e-7) << c.edgeTurn;
  }
  // The whole attachment turned with its edge: nothing to rotate.
  Pose turned;
  turned.turn = 0.7;
  EXPECT_NEAR(law.Run(turned.Geometry()).rotation, 0.0, 1e-9);
}

// A command is computed only with its control active, automatic control allowed with its switch
// on and the attachment able to do it.
TEST(EngconLaw, EachCommandNeedsItsActiveSwitchAndAttachment)
{
  const struct {
    bool active, allowed, tiltSwitch, rotationSwitch, valid;
    bool tilt, rotation;
  } cases[] = {
      {true, true, true, true, true, true, true},    {false, true, true, true, true, false, false},
      {true, false, true, true, true, false, false}, {true, true, false, true, true, false, true},
      {true, true, true, false, true, true, false},  {true, true, true, true, false, false, false},
  };
  for (const auto& c : cases) {
    LawFixture law;
    law.controller.tiltControlActive = c.active;
    law.controller.rotationControlActive = c.active;
    law.controller.SwitchUpdate(c.allowed, c.tiltSwitch, c.rotationSwitch);
    TiltrotatorGeometry g = Pose{}.Geometry(-0.1, -0.1);
    g.tiltValid = c.valid;
    g.rotating = c.valid;
    const TiltrotatorCommand command = law.Run(g);
    EXPECT_TRUE(command.ok);
    EXPECT_EQ(command.tilt != 0.0, c.tilt) << c.active << c.allowed << c.tiltSwitch << c.valid;
    EXPECT_EQ(command.rotation != 0.0, c.rotation) << c.active << c.allowed << c.rotationSwitch << c.valid;
  }
}

// Heading mode 3 holds the edge's azimuth of the first calculation after each engagement.
TEST(EngconLaw, CapturedHeadingIsTakenOncePerEngagement)
{
  LawFixture law;
  law.controller.headingMode = CTiltrotatorControlInterface::kCapturedAzimuth;
  Pose pose;
  EXPECT_NEAR(law.Run(pose.Geometry()).rotation, 0.0, 1e-9) << "captured at rest";
  pose.turn = 0.1;
  EXPECT_NEAR(law.Run(pose.Geometry()).rotation, 0.2, 1e-9) << "the attachment turned away from it";
  // A switch alone does not capture again.
  law.controller.SwitchUpdate(true, false, true);
  law.controller.SwitchUpdate(true, true, true);
  EXPECT_NEAR(law.Run(pose.Geometry()).rotation, 0.2, 1e-9);
  // Engaged again: the heading of now is held.
  law.controller.SwitchUpdate(false, true, true);
  law.controller.SwitchUpdate(true, true, true);
  EXPECT_NEAR(law.Run(pose.Geometry()).rotation, 0.0, 1e-9);
  pose.turn = 0.0;
  EXPECT_NEAR(law.Run(pose.Geometry()).rotation, -0.2, 1e-9);
  // Without heading control the edge itself is followed.
  law.controller.headingMode = CTiltrotatorControlInterface::kNoHeadingControl;
  pose.turn = 0.4;
  EXPECT_NEAR(law.Run(pose.Geometry()).rotation, 0.0, 1e-9);
}

TEST(EngconLaw, HeadingModesThatCannotBeHeldFail)
{
  const CVector3 east{0, 1, 0};
  const struct {
    int mode;
    CVector3 edge; // the cutting edge's direction; the tilt-plane normal is east
    bool ok;
  } cases[] = {
      {1, east, false},                          // no road
      {2, east, false},                          // no road
      {4, east, true},                           // the tilt-plane normal's azimuth
      {7, east, false},                          // no such mode
      {3, east, true},                           // captured along the normal
      {3, {1, 0, 0}, false},                     // captured at right angles to the normal
      {3, RotateZ(east, -kPi / 2 + 0.01), true}, // just off right angles
      {3, {0, -1, 0}, true},                     // against the normal
  };
  for (const auto& c : cases) {
    LawFixture law;
    law.controller.headingMode = static_cast<CTiltrotatorControlInterface::HeadingModes>(c.mode);
    TiltrotatorGeometry g = Pose{}.Geometry(-0.5, -0.5);
    g.a = c.edge;
    const TiltrotatorCommand command = law.Run(g);
    EXPECT_EQ(command.ok, c.ok) << c.mode << " " << c.edge.x << "," << c.edge.y;
    if (!c.ok) {
      EXPECT_EQ(command.tilt, 0.0);
      EXPECT_EQ(command.rotation, 0.0);
    }
  }
  // A narrower window refuses a target 0.3 rad off the normal.
  LawFixture law;
  law.controller.headingMode = CTiltrotatorControlInterface::kCapturedAzimuth;
  law.controller.azimuthWorkingWindow = 0.2;
  Pose pose;
  pose.edgeTurn = 0.3;
  EXPECT_FALSE(law.Run(pose.Geometry()).ok);
}

// With slope control the wanted edge lies along the design surface at the reference point.
TEST(EngconLaw, DesignSurfaceSetsTheWantedTilt)
{
  const double grade = 0.1; // rising to the east, along the edge
  implementtest::Design design(-20, -20, 20, 20, implementtest::Plane{0.5, 0.0, grade});
  ASSERT_TRUE(design.Ok());
  LawFixture law;
  law.controller.useSlopeControl = true;
  law.controller.tiltDeadBand = 0.0;
  const double slope = std::atan(grade);
  // The edge's middle is on the surface at rest (0.5 m up).
  TiltrotatorCommand level = law.Run(Pose{}.Geometry(), design.Iterator());
  ASSERT_TRUE(level.ok);
  EXPECT_NEAR(std::fabs(level.tilt), 5 * slope, 1e-6);
  // Tilted to lie along the surface, nothing is left to do; tilted the other way, twice as much.
  EXPECT_NEAR(law.Run(Pose{-slope}.Geometry(), design.Iterator()).tilt, 0.0, 1e-6);
  EXPECT_NEAR(law.Run(Pose{slope}.Geometry(), design.Iterator()).tilt, 2 * level.tilt, 1e-6);

  // A reference point farther from the surface than the cut/fill window, or no surface: no
  // command.
  TiltrotatorGeometry high = Pose{}.Geometry();
  high.P.z -= 0.6;
  EXPECT_FALSE(law.Run(high, design.Iterator()).ok);
  law.controller.cutfillWorkingWindow = 0.7;
  EXPECT_TRUE(law.Run(high, design.Iterator()).ok);
  // With the neutral point as reference, the neutral point's distance counts.
  law.controller.useNeutralControlPos = true;
  high.N.z -= 0.8;
  EXPECT_FALSE(law.Run(high, design.Iterator()).ok);
  const TiltrotatorCommand none = law.Run(Pose{}.Geometry(-0.5, -0.5));
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.tilt, 0.0);
  EXPECT_EQ(none.rotation, 0.0);
}

// ---- against the runtime ----

namespace {

const char* const kAutoSpec =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "value", "type": "bool"}])";
const char* const kSwitchSpec =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "auto", "type": "bool"}])";
const char* const kControlSpec =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "value", "type": "float64"}])";
const char* const kControlSpecWithoutValue =
    R"([{"name": "timestamp", "type": "uint64"}, {"name": "data_id", "type": "uint8"},
  {"name": "level", "type": "float64"}])";

struct Sent {
  std::uint64_t timestamp;
  double value;
};

Sent Decode(const std::vector<unsigned char>& record)
{
  McLib::DataTypeSpec spec;
  spec.Load(kControlSpec);
  return {McLib::CreateDataFieldLoader<unsigned long long>(spec, "timestamp", 0)->Get(record, 0),
          McLib::CreateDataFieldLoader<double>(spec, "value", 0)->Get(record, 0)};
}

class EngconRuntimeTest : public mctest::RuntimeFixture {
protected:
  void TearDown() override { connection_.disconnect(); }

  // The "engcon" component, online, and a manager connected to the runtime.
  void Start(const char* controlSpec = kControlSpec)
  {
    runtime.AddComponent(CEngconSarvinX::kComponent, "engcon", "canopen",
                         {{"isAutoAllowedOutput", {"EngconAuto", false}},
                          {"tiltSwitchOutput", {"EngconSwitch", false}},
                          {"rotationSwitchOutput", {"EngconSwitch", false}},
                          {"tiltControlInput", {"EngconControl", true}},
                          {"rotationControlInput", {"EngconControl", true}}});
    runtime.SetDataSpec("EngconAuto", kAutoSpec);
    runtime.SetDataSpec("EngconSwitch", kSwitchSpec);
    runtime.SetDataSpec("EngconControl", controlSpec);
    SetOnline(CEngconSarvinX::kComponent, true);
    manager = Connect();
    passes_ = std::make_shared<std::atomic<int>>(0);
    auto count = passes_;
    connection_ = manager->StatusUpdated.connect([count] { count->fetch_add(1); });
    ASSERT_TRUE(Described(*manager, CEngconSarvinX::kComponent, "engcon"));
  }

  std::vector<Sent> Received(int dataId)
  {
    std::vector<Sent> sent;
    const auto all = runtime.ReceivedRecords();
    const auto found = all.find(dataId);
    if (found != all.end())
      for (const auto& record : found->second)
        sent.push_back(Decode(record));
    return sent;
  }
  // Waits until both input ports know their data type: a zero command gets through on each.
  bool InputsReady(CEngconSarvinX& engcon)
  {
    // Looked at every poll period only: each look sends.
    return WaitFor(
        [&] {
          engcon.SetTiltFlowRate(0.0);
          engcon.SetRotationFlowRate(0.0);
          return !Received(Link::kTiltInputId).empty() && !Received(Link::kRotationInputId).empty();
        },
        mctest::kPatience);
  }
  // Packets of both inputs sent so far.
  std::size_t PacketCount() { return Received(1).size() + Received(2).size(); }
  bool WaitPackets(std::size_t count)
  {
    return WaitForNotified([&] { return PacketCount() >= count; }, mctest::kPatience);
  }
  // Sets the component's three values and waits until the link holds them.
  bool Report(CEngconSarvinX& engcon, bool allowed, bool tilt, bool rotation)
  {
    Link& link = engcon.Link();
    return SendUntil(
               "engcon.isAutoAllowedOutput", RecordBuilder(kAutoSpec).Set<bool>("value", allowed).Bytes(),
               [&] { return link.AutoAllowed() == allowed; }, kAutoSpec) &&
           SendUntil(
               "engcon.tiltSwitchOutput", RecordBuilder(kSwitchSpec).Set<bool>("auto", tilt).Bytes(),
               [&] { return link.TiltSwitch() == tilt; }, kSwitchSpec) &&
           SendUntil(
               "engcon.rotationSwitchOutput", RecordBuilder(kSwitchSpec).Set<bool>("auto", rotation).Bytes(),
               [&] { return link.RotationSwitch() == rotation; }, kSwitchSpec);
  }
  bool ResetStateCalls(std::size_t count)
  {
    return WaitForNotified(
        [&] {
          std::size_t calls = 0;
          for (const auto& request : runtime.RequestsOf("POST"))
            if (request.target.find("ResetState") != std::string::npos)
              ++calls;
          return calls >= count;
        },
        mctest::kPatience);
  }

  std::unique_ptr<mc::DeploymentManager> manager;
  std::shared_ptr<std::atomic<int>> passes_;
  boost::signals2::connection connection_;
  CXMLMachineFile file_;
};

} // namespace

TEST_F(EngconRuntimeTest, OpeningResetsTheComponentAndTheSwitchesGateTheCommands)
{
  Start();
  CEngconSarvinX engcon(file_, *manager);
  EXPECT_EQ(engcon.Identifier(), CString(L"Engcon Teskar"));
  EXPECT_EQ(engcon.StringID(), 0u);
  EXPECT_FALSE(engcon.ShouldRetryCommsOpen());
  EXPECT_TRUE(engcon.CommsDisconnected());
  EXPECT_TRUE(engcon.OpenComms());
  EXPECT_FALSE(engcon.CommsDisconnected());
  EXPECT_TRUE(ResetStateCalls(1));
  ASSERT_TRUE(InputsReady(engcon));

  const struct {
    bool allowed, tilt, rotation;
  } cases[] = {{true, true, true},
               {false, true, true},
               {true, false, true},
               {true, true, false},
               {true, false, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Report(engcon, c.allowed, c.tilt, c.rotation));
    EXPECT_EQ(engcon.IsInAuto(), c.allowed);
    const std::size_t before = PacketCount();
    engcon.SetTiltFlowRate(0.75);
    engcon.SetRotationFlowRate(-0.5);
    ASSERT_TRUE(WaitPackets(before + 2));
    EXPECT_EQ(Received(1).back().value, c.allowed && c.tilt ? 0.75 : 0.0);
    EXPECT_EQ(Received(2).back().value, c.allowed && c.rotation ? -0.5 : 0.0);
  }

  // Opening again resets the component and clears what it had reported.
  ASSERT_TRUE(Report(engcon, true, true, true));
  EXPECT_TRUE(engcon.OpenComms());
  EXPECT_TRUE(ResetStateCalls(2));
  EXPECT_FALSE(engcon.IsInAuto());
  EXPECT_FALSE(engcon.Link().TiltSwitch());
  // Closed, the object is told nothing more.
  EXPECT_TRUE(engcon.CloseComms());
  EXPECT_TRUE(engcon.CommsDisconnected());
  ASSERT_TRUE(Report(engcon, true, true, true));
  EXPECT_FALSE(engcon.IsInAuto());
}

TEST_F(EngconRuntimeTest, DoControlSendsBothCommandsEachStep)
{
  Start();
  CEngconSarvinX engcon(file_, *manager);
  EXPECT_TRUE(engcon.OpenComms());
  ASSERT_TRUE(InputsReady(engcon));
  ASSERT_TRUE(Report(engcon, true, true, true));
  implementtest::Design design(-20, -20, 20, 20, implementtest::Plane{0.5, 0.0, 0.0});
  ASSERT_TRUE(design.Ok());
  PosedAttachment attachment(file_);
  attachment.Place(Pose{});

  // The tilt and rotation targets set the errors; the attachment lies on the level design.
  std::size_t before = PacketCount();
  EXPECT_TRUE(engcon.DoControl(design.Iterator(), nullptr, &attachment, -kDegree, -0.5, true));
  ASSERT_TRUE(WaitPackets(before + 2));
  EXPECT_NEAR(Received(1).back().value, -0.0873, 5e-5);
  EXPECT_NEAR(Received(2).back().value, 1.0, 1e-12);

  // No surface, no attachment, no control, or an attachment that does not tilt.
  const struct {
    const char* what;
    CGeoSurfaceIterator* surface;
    bool control;
    WORD flags;
    bool converged;
    bool result;
    bool tiltSent, rotationSent;
  } steps[] = {
      {"no surface", nullptr, true, CExcavatorAttachment::kTilting | CExcavatorAttachment::kRotating, true,
       false, false, false},
      {"no control", design.Iterator(), false,
       CExcavatorAttachment::kTilting | CExcavatorAttachment::kRotating, true, false, false, false},
      {"not converged", design.Iterator(), true,
       CExcavatorAttachment::kTilting | CExcavatorAttachment::kRotating, false, false, false, true},
      {"not rotating", design.Iterator(), true, CExcavatorAttachment::kTilting, true, false, true, false},
  };
  for (const auto& s : steps) {
    attachment.SetFlags(s.flags, s.converged);
    for (int step = 0; step < 2; ++step) {
      before = PacketCount();
      EXPECT_EQ(engcon.DoControl(s.surface, nullptr, &attachment, -kDegree, -0.5, s.control), s.result)
          << s.what;
      ASSERT_TRUE(WaitPackets(before + 2)) << s.what;
      EXPECT_EQ(Received(1).back().value != 0.0, s.tiltSent) << s.what;
      EXPECT_EQ(Received(2).back().value != 0.0, s.rotationSent) << s.what;
    }
  }
  before = PacketCount();
  EXPECT_FALSE(engcon.DoControl(design.Iterator(), nullptr, nullptr, -kDegree, -0.5, true));
  // A further send fences the null step off: it sent nothing.
  engcon.SetTiltFlowRate(0.25);
  ASSERT_TRUE(WaitPackets(before + 1));
  EXPECT_EQ(PacketCount(), before + 1);
  EXPECT_EQ(Received(1).back().value, 0.25);

  // The neutral point, when the attachment has one, is the reference of slope control.
  attachment.SetFlags(CExcavatorAttachment::kTilting | CExcavatorAttachment::kRotating, true);
  engcon.SetUseNeutralControlPos(true);
  EXPECT_TRUE(engcon.DoControl(design.Iterator(), nullptr, &attachment, 0, 0, true))
      << "the primary point stands in";
  attachment.SetNeutral({0, 0, -2.0});
  EXPECT_FALSE(engcon.DoControl(design.Iterator(), nullptr, &attachment, 0, 0, true))
      << "1.5 m off the design";
  attachment.SetNeutral({0, 0, -0.6});
  EXPECT_TRUE(engcon.DoControl(design.Iterator(), nullptr, &attachment, 0, 0, true));
}

// One process-wide counter stamps every input packet, across both inputs and every link.
TEST_F(EngconRuntimeTest, TimestampsRunAcrossInputsAndLinks)
{
  Start();
  auto first = std::make_unique<CEngconSarvinX>(file_, *manager);
  ASSERT_TRUE(InputsReady(*first));
  {
    CEngconSarvinX second(file_, *manager);
    EXPECT_EQ(Link::LiveLinks(), 2);
    // The second link enables the input streams again: its passes load the ports' types anew
    // and hand them to the new link.
    const int now = passes_->load();
    ASSERT_TRUE(WaitForNotified([&] { return passes_->load() >= now + 2; }, mctest::kPatience));
    const std::size_t before = PacketCount();
    const std::uint64_t next = Link::NextTimestamp();
    first->SetTiltFlowRate(0.0);
    second.SetRotationFlowRate(0.0);
    first->SetRotationFlowRate(0.0);
    second.SetTiltFlowRate(0.0);
    ASSERT_TRUE(WaitPackets(before + 4));
    std::vector<std::uint64_t> stamps;
    for (int id : {1, 2})
      for (const Sent& sent : Received(id))
        if (sent.timestamp >= next)
          stamps.push_back(sent.timestamp);
    std::sort(stamps.begin(), stamps.end());
    EXPECT_EQ(stamps, (std::vector<std::uint64_t>{next, next + 1, next + 2, next + 3}));
  }
  EXPECT_EQ(Link::LiveLinks(), 1);
  EXPECT_FALSE(runtime.StreamPorts("orvan").empty()) << "a link still lives";
  // A copy shares the link; the last owner's going ends the streams.
  auto copy = std::make_unique<CEngconSarvinX>(*first);
  first.reset();
  EXPECT_EQ(Link::LiveLinks(), 1);
  copy->SetTiltFlowRate(0.0);
  copy.reset();
  EXPECT_EQ(Link::LiveLinks(), 0);
  EXPECT_TRUE(WaitForNotified(
      [&] {
        const auto ports = runtime.StreamPorts("orvan");
        return ports.find("engcon.isAutoAllowedOutput") == ports.end();
      },
      mctest::kPatience));
}

// In a process of its own, the first packet the process sends carries timestamp 0.
TEST_F(EngconRuntimeTest, FirstPacketOfTheProcessCarriesTimestampZero)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Start();
        const std::uint64_t next = Link::NextTimestamp();
        CEngconSarvinX engcon(file_, *manager);
        bool ok = InputsReady(engcon);
        const std::vector<Sent> sent = Received(1);
        ok = ok && next == 0 && !sent.empty() && sent.front().timestamp == 0;
        engcon.CloseComms();
        connection_.disconnect();
        manager.reset();
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(EngconRuntimeTest, ComponentGoingOfflineClearsTheSwitches)
{
  Start();
  CEngconSarvinX engcon(file_, *manager);
  EXPECT_TRUE(engcon.OpenComms());
  ASSERT_TRUE(Report(engcon, true, true, true));
  EXPECT_TRUE(engcon.IsInAuto());
  EXPECT_TRUE(engcon.Controller().tiltEnabled.load());
  SetOnline(CEngconSarvinX::kComponent, false);
  EXPECT_TRUE(WaitForNotified([&] { return !engcon.IsInAuto() && !engcon.Link().AutoAllowed(); }, mctest::kPatience));
  EXPECT_FALSE(engcon.Controller().tiltEnabled.load());
  EXPECT_FALSE(engcon.Link().IsOnline());
  // Offline, opening calls no operation.
  runtime.ClearRequests();
  EXPECT_TRUE(engcon.OpenComms());
  const int now = passes_->load();
  ASSERT_TRUE(WaitForNotified([&] { return passes_->load() >= now + 2; }, mctest::kPatience));
  for (const auto& request : runtime.RequestsOf("POST"))
    EXPECT_EQ(request.target.find("ResetState"), std::string::npos);
}

TEST_F(EngconRuntimeTest, ADataTypeWithoutTheValueFieldIsReported)
{
  Start(kControlSpecWithoutValue);
  CEngconSarvinX engcon(file_, *manager);
  std::string error;
  ASSERT_TRUE(WaitFor(
      [&] {
        try {
          engcon.SetTiltFlowRate(0.5);
        } catch (const std::runtime_error& e) {
          error = e.what();
          return true;
        }
        return false;
      },
      mctest::kPatience));
  EXPECT_EQ(error.rfind("Port field not found:", 0), 0u) << error;
  EXPECT_NE(error.find("tiltControlInput.value"), std::string::npos) << error;
  PosedAttachment attachment(file_);
  attachment.Place(Pose{});
  EXPECT_THROW(engcon.DoControl(nullptr, nullptr, &attachment, 0, 0, false), std::runtime_error);
  EXPECT_EQ(runtime.ReceivedPackets(), 0);
}

TEST_F(EngconRuntimeTest, RecordHoldsTheSettingsAndDefaultsFillWhatIsMissing)
{
  Start();
  CEngconSarvinX engcon(file_, *manager);
  // The defaults.
  EXPECT_DOUBLE_EQ(engcon.TiltDeadBand(), kDegree);
  EXPECT_DOUBLE_EQ(engcon.RotationDeadBand(), kDegree);
  EXPECT_EQ(engcon.TiltGain(), 5.0);
  EXPECT_EQ(engcon.RotationGain(), 2.0);
  EXPECT_DOUBLE_EQ(engcon.AzimuthWorkingWindow(), kPi / 2);
  EXPECT_EQ(engcon.CutfillWorkingWindow(), 0.5);
  EXPECT_TRUE(engcon.IsTiltControlInverted());
  EXPECT_FALSE(engcon.IsRotationControlInverted());
  EXPECT_TRUE(engcon.UseSlopeControl());
  EXPECT_FALSE(engcon.UseNeutralControlPos());
  EXPECT_FALSE(engcon.UseAzimuthControl());

  engcon.SetTiltDeadBand(0.02);
  engcon.SetRotationGain(3.5);
  engcon.SetCutfillWorkingWindow(0.25);
  engcon.SetRotationControlInverted(true);
  engcon.SetUseSlopeControl(false);
  engcon.SetUseNeutralControlPos(true);
  engcon.SetHeadingMode(CTiltrotatorControlInterface::kCapturedAzimuth);
  EXPECT_TRUE(engcon.UseAzimuthControl());
  machinefile_test::TestMachineFile file;
  machinefile_test::Load(file, L"<Machine name=\"M\"></Machine>");
  engcon.BuildXML(file);
  engcon.SetTiltGain(9.0);
  engcon.BuildXML(file); // rewritten in place
  EXPECT_EQ(file.Count(L"//ControlInterface"), 1);
  const std::wstring text = file.Text();
  EXPECT_NE(text.find(L"<Type>Farnook Engcon</Type>"), std::wstring::npos) << text;

  CEngconSarvinX loaded(file, *manager);
  loaded.UpdateParametersFromXML(file);
  EXPECT_EQ(loaded.TiltDeadBand(), 0.02);
  EXPECT_EQ(loaded.TiltGain(), 9.0);
  EXPECT_EQ(loaded.RotationGain(), 3.5);
  EXPECT_EQ(loaded.CutfillWorkingWindow(), 0.25);
  EXPECT_TRUE(loaded.IsRotationControlInverted());
  EXPECT_FALSE(loaded.UseSlopeControl());
  EXPECT_TRUE(loaded.UseNeutralControlPos());
  EXPECT_EQ(loaded.HeadingMode(), CTiltrotatorControlInterface::kCapturedAzimuth);

  // Without a record the defaults stay.
  machinefile_test::TestMachineFile empty;
  machinefile_test::Load(empty, L"<Machine name=\"M\"></Machine>");
  CEngconSarvinX fresh(empty, *manager);
  fresh.UpdateParametersFromXML(empty);
  EXPECT_DOUBLE_EQ(fresh.TiltDeadBand(), kDegree);
  EXPECT_EQ(fresh.TiltGain(), 5.0);
  EXPECT_TRUE(fresh.IsTiltControlInverted());
  EXPECT_TRUE(fresh.UseSlopeControl());
}

// Port updates on the receiver thread against the control step and the settings dialog.
TEST_F(EngconRuntimeTest, SwitchUpdatesAgainstTheControlStep)
{
  Start();
  CEngconSarvinX engcon(file_, *manager);
  EXPECT_TRUE(engcon.OpenComms());
  ASSERT_TRUE(InputsReady(engcon));
  implementtest::Design design(-20, -20, 20, 20, implementtest::Plane{0.5, 0.0, 0.0});
  PosedAttachment attachment(file_);
  attachment.Place(Pose{});
  engcon.SetHeadingMode(CTiltrotatorControlInterface::kCapturedAzimuth);
  std::atomic<bool> stop{false};
  std::thread box([&] {
    for (int i = 0; !stop && i < 2000; ++i) {
      runtime.SendRecord("orvan", "engcon.isAutoAllowedOutput",
                         RecordBuilder(kAutoSpec).Set<bool>("value", i % 2).Bytes());
      runtime.SendRecord("orvan", "engcon.tiltSwitchOutput",
                         RecordBuilder(kSwitchSpec).Set<bool>("auto", i % 3).Bytes());
    }
  });
  std::thread dialog([&] {
    for (int i = 0; !stop; ++i) {
      engcon.SetTiltGain(4.0 + i % 2);
      engcon.HeadingMode();
    }
  });
  for (int step = 0; step < 300; ++step)
    engcon.DoControl(design.Iterator(), nullptr, &attachment, 0.01, 0.01, true);
  stop = true;
  box.join();
  dialog.join();
  engcon.CloseComms();
}

} // namespace engcon_tests
