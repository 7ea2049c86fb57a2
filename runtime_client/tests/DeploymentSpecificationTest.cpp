/*
 * Exercises a deployment document as it is built by calls, parsed from text and read from embedded
 * templates, with the results checked through the JSON tree that Spec() exposes. The builder test
 * starts from an unloaded specification and compares the members each call leaves behind. The
 * parsing test checks which text Load accepts. The last two load templates by number, check their
 * contents and then fill correction settings into one of them. Each test makes its own
 * specifications, so no state passes between tests.
 */
#include "runtime_client/DeploymentSpecification.h"

#include <gtest/gtest.h>

using mc::DeploymentSpecification;

TEST(DeploymentSpecification, BuildersWriteTheDocument)
{
  DeploymentSpecification spec;
  EXPECT_FALSE(spec.IsLoaded());
  // Asking for the properties of a component that was never added creates the path to them and
  // returns a reference into the document. It starts as null and becomes an object once a member
  // is assigned through it. It is not used after the second AddComponent, which drops these
  // properties.
  Json::Value& properties = spec.ComponentProperties("inclinometer");
  EXPECT_TRUE(properties.isNull());
  properties["orientation"] = 2;
  EXPECT_TRUE(spec.Spec()["components"]["inclinometer"]["properties"].isObject());

  // An empty connection name leaves the member out altogether, so type is the only key.
  spec.AddComponent("j1939", "bus_monitor", "");
  EXPECT_EQ(spec.Spec()["components"]["j1939"].getMemberNames(), std::vector<std::string>{"type"});
  // Adding a name that is already there starts the component afresh, so the orientation set above
  // is gone.
  spec.AddComponent("inclinometer", "ebrisk_sensor", "canopen");
  EXPECT_FALSE(spec.Spec()["components"]["inclinometer"].isMember("properties"));
  EXPECT_EQ(spec.Spec()["components"]["inclinometer"]["connection"], "canopen");

  Json::Value serial;
  serial["baud"] = 19200;
  spec.SetComponentConnectionProperties("inclinometer", serial);
  EXPECT_EQ(spec.Spec()["components"]["inclinometer"]["properties"]["connection"], serial);

  spec.AddPeersConnection("j1939", "rototilt");
  spec.AddPeersConnection("j1939", "rototilt");
  // Peers are appended without a search for duplicates: the same pair twice gives two entries.
  EXPECT_EQ(spec.Spec()["peers"].size(), 2u);
  EXPECT_EQ(spec.Spec()["peers"][1], "j1939-rototilt");

  spec.addPortsDataConnection("a.out", "b.in");
  spec.addPortsBufferConnection("a.out", "c.in", 4);
  spec.addPortsCircularBufferConnection("a.out", "d.in", 2);
  const Json::Value& connections = spec.Spec()["connections"];
  ASSERT_EQ(connections.size(), 3u);
  EXPECT_FALSE(connections[0].isMember("buffers"));
  EXPECT_EQ(connections[0]["type"], "Data");
  EXPECT_EQ(connections[1]["type"], "Buffer");
  EXPECT_EQ(connections[1]["buffers"], 4);
  EXPECT_EQ(connections[2]["type"], "CircularBuffer");
  EXPECT_EQ(connections[2]["output"], "a.out");
  EXPECT_EQ(connections[2]["input"], "d.in");

  // The copy must own its tree, so that a later change to spec does not show up in it.
  DeploymentSpecification copy = spec;
  spec.AddComponent("extra", "LPF", "null");
  EXPECT_FALSE(copy.Spec()["components"].isMember("extra"));
}

TEST(DeploymentSpecification, TextLoadsRefuseTrailingCommas)
{
  DeploymentSpecification spec;
  // A comment inside the text is accepted, while a trailing comma is refused in objects and arrays
  // alike.
  EXPECT_TRUE(spec.Load(std::string("{\"components\": {} /* none yet */}")));
  EXPECT_TRUE(spec.IsLoaded());
  EXPECT_FALSE(spec.Load(std::string("{\"components\": {\"a\": {\"type\": \"LPF\",}}}")));
  EXPECT_FALSE(spec.Load(std::string("{\"peers\": [\"a-b\",]}")));
  EXPECT_FALSE(spec.Load(std::string(5000, '[') + std::string(5000, ']'))); // deeper than the reader goes
}

TEST(DeploymentSpecification, TemplatesAreLoadedFromTheirResources)
{
  DeploymentSpecification missing;
  EXPECT_FALSE(missing.LoadFromResource(10001));
  EXPECT_FALSE(missing.IsLoaded());

  DeploymentSpecification wheelLoader;
  ASSERT_TRUE(wheelLoader.LoadFromResource(10002));
  const Json::Value& w = wheelLoader.Spec();
  EXPECT_EQ(w["deployment"]["name"], "WheelLoader");
  EXPECT_EQ(w["deployment"]["version"], 1);
  EXPECT_FALSE(w.isMember("connections"));
  EXPECT_FALSE(w.isMember("peers"));
  // JsonCpp returns member names sorted, so this list is alphabetical whatever the order in the
  // template.
  EXPECT_EQ(w["components"].getMemberNames(), (std::vector<std::string>{"auxGps", "canopen_bm", "mainGps"}));
  EXPECT_EQ(w["components"]["canopen_bm"]["properties"]["syncRate"], 10);
  EXPECT_EQ(w["components"]["auxGps"]["properties"]["connection"]["device"], "/dev/serial/by-id/serial-gps1");
  EXPECT_EQ(w["components"]["auxGps"]["properties"]["system"]["suid"], 1);
  EXPECT_EQ(w["components"]["mainGps"]["properties"]["connection"]["baud"], 115200);

  DeploymentSpecification dozer;
  // The id is 75543 here, and 75543 & 0xFFFF is 10007, the template that the next test loads by
  // its plain id.
  ASSERT_TRUE(dozer.LoadFromResource(0x10000 | 10007)); // the id's low 16 bits name the resource
  const Json::Value& d = dozer.Spec();
  EXPECT_EQ(d["deployment"]["name"], "pamsd");
  EXPECT_EQ(d["deployment"]["version"], 19);
  EXPECT_EQ(d["components"].size(), 26u);
  EXPECT_EQ(d["connections"].size(), 41u);
  for (const Json::Value& c : d["connections"])
    EXPECT_EQ(c["type"], "Data");
  EXPECT_EQ(d["peers"][0], "body_imu-canopen_bm");
  EXPECT_EQ(d["peers"][1], "coordinate_converter-transformation");
  EXPECT_EQ(d["components"]["identity_speed"]["type"], "identity_Speed");
  EXPECT_EQ(d["components"]["port_logger_body_imu_gyroOutput"]["enabled"], false);
  EXPECT_EQ(d["components"]["ntrip"]["connection"], "tcp");
  for (const char* secret : {"username", "password"})
    EXPECT_FALSE(d["components"]["ntrip"]["properties"].isMember(secret)) << secret;
  EXPECT_FALSE(d["components"]["ntrip"]["properties"].isMember("connection"));
}

TEST(DeploymentSpecification, NtripCasterSettingsGoIntoTheCorrectionsComponents)
{
  DeploymentSpecification dozer;
  ASSERT_TRUE(dozer.LoadFromResource(10007));
  // The values are address, port, user name and password. No mount point is given, and it is
  // written as an empty string, not left out.
  dozer.SetNtripSettings({"caster.example", 2101, "survey", "s3cret"});
  const Json::Value& ntrip = dozer.Spec()["components"]["ntrip"]["properties"];
  EXPECT_EQ(ntrip["connection"]["address"], "caster.example");
  EXPECT_EQ(ntrip["connection"]["port"], 2101);
  EXPECT_EQ(ntrip["username"], "survey");
  EXPECT_EQ(ntrip["password"], "s3cret");
  EXPECT_EQ(ntrip["use_login"], true);
  EXPECT_EQ(ntrip["mountpoint"], "");
  EXPECT_FALSE(dozer.Spec()["components"]["mainGps"]["properties"].isMember("username"));
}
