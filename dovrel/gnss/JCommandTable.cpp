/*
 * Holds the receiver commands as a constant table and turns a row plus the caller's values into
 * the text of one command. The path runs from a number to its row, from the same number to the
 * tag, and then to the formatter, which takes the row's template and marks together with the tag
 * and the values. The formatter scans the template once from left to right, checks each value
 * against its place before appending it, and stops at the first mismatch, so the result is a
 * complete command or none. Nothing is sent from here, and no state is kept between calls.
 */
#include "dovrel/gnss/JCommandTable.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// The rows, in number order; numbers that are missing are reserved.
constexpr JCommandRow kRows[] = {
  {0x000, "%sprint,/cur/term", "", JCommandKind::Plain, 0},
  {0x001, "%sprint,/cur/term", "", JCommandKind::Plain, 0},
  {0x002, "%sprint,/par/rcv/model", "", JCommandKind::Plain, 0},
  {0x003, "%sset,/par%s/rtscts,on", "receiver port path", JCommandKind::Accepted, 0},
  {0x004, "%sset,/par%s/rtscts,off", "receiver port path", JCommandKind::Accepted, 0},
  {0x005, "%sprint,/par%s/rate", "receiver port path", JCommandKind::Plain, 0},
  {0x006, "%sset,/par%s/rate,%i", "receiver port path; baud rate", JCommandKind::Accepted, 0},
  {0x007, "%sset,/par/pos/elm,%i", "elevation mask in whole degrees", JCommandKind::Accepted, 0},
  {0x009, "%sset,/par/pos/sys,%s,%s", "\"on\" or \"off\" for GPS; \"on\" or \"off\" for GLONASS", JCommandKind::Accepted, 0},
  {0x00A, "%sdm,%s", "receiver port path", JCommandKind::Accepted, 0},
  {0x00B, "%sem,%s,/msg/nelq/{RT,PG,SG,DP,PS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x00C, "%sem,%s,/msg/nelq/{RT,PG,ND,SG,DP,PS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x00D, "%sem,%s,/msg/nelq/{RT,PG,LC,SG,DP,PS,SP,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x00E, "%sem,%s,/msg/nelq/{RT,PG,ND,LC,SG,DP,PS,SP,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x00F, "%sset,/par%s/eoff,QUIT", "receiver port path", JCommandKind::Accepted, 0},
  {0x011, "#OFF#", "sent as \"QUIT\" instead when the receiver is reached through another receiver", JCommandKind::None, JMarkNoTag},
  {0x012, "%sset,/par%s/echo,/dev/null", "receiver port path", JCommandKind::Accepted, 0},
  {0x013, "%sprint,/par%s/imode", "receiver port path", JCommandKind::Plain, 0},
  {0x014, "%sset,/par%s/imode,none", "receiver port path", JCommandKind::Accepted, 0},
  {0x015, "%sset,/par%s/imode,cmd", "receiver port path", JCommandKind::Accepted, 0},
  {0x016, "%sset,/par%s/imode,echo", "receiver port path", JCommandKind::Accepted, 0},
  {0x017, "%sset,/par%s/echo,%s", "port path; path of the port that receives the echo", JCommandKind::Accepted, 0},
  {0x018, "%sset,/par%s/wsize,%i", "port path; window size", JCommandKind::Accepted, 0},
  {0x019, "%sset,/par%s/ewrap,on", "receiver port path", JCommandKind::Accepted, 0},
  {0x01A, "%sset,/par%s/ewrap,off", "receiver port path", JCommandKind::Accepted, 0},
  {0x01B, "%sset,/par/rover/mode/,off", "", JCommandKind::Accepted, 0},
  {0x01C, "%sset,/par/base/mode/,off", "", JCommandKind::Accepted, 0},
  {0x01D, "%sset,/par%s/imode,rtcm", "receiver port path", JCommandKind::Accepted, 0},
  {0x01E, "%sset,/par%s/imode,rtcm3", "receiver port path", JCommandKind::Accepted, 0},
  {0x01F, "%sset,/par%s/imode,cmr", "receiver port path", JCommandKind::Accepted, 0},
  {0x020, "%sset,/par%s/imode,nelq", "receiver port path", JCommandKind::Accepted, 0},
  {0x021, "%sset,/par%s/nelq/0,{nscmd,37,n,\"\"}", "receiver port path", JCommandKind::Accepted, 0},
  {0x022, "%sset,/par/cur/term/nelq/1,{cmr,-1,y,%s}", "receiver port path", JCommandKind::Accepted, 0},
  {0x023, "%sset,/par/cur/term/nelq/1,{rtcm,-1,y,%s}", "receiver port path", JCommandKind::Accepted, 0},
  {0x024, "%sset,/par/cur/term/nelq/1,{rtcm3,-1,y,%s}", "receiver port path", JCommandKind::Accepted, 0},
  {0x026, "%sset,/par/cur/term/nelq/1,{echo,-1,n,%s}", "receiver port path", JCommandKind::Accepted, 0},
  {0x027, "%sset,/par/cur/term/nelq/2,{none,-1,n,\"\"}", "", JCommandKind::Accepted, 0},
  {0x028, "%sset,/par/pos/pd/port,%s", "receiver port path", JCommandKind::Accepted, 0},
  {0x029, "%sset,/par/pos/pd/period,%0.1f", "period in seconds", JCommandKind::Accepted, 0},
  {0x02A, "%sset,/par/pos/cd/port,%s", "receiver port path", JCommandKind::Accepted, 0},
  {0x02B, "%sset,/par/pos/mode/cur,cd", "", JCommandKind::Accepted, 0},
  {0x02C, "%sset,/par/pos/mode/cur,pd", "", JCommandKind::Accepted, 0},
  {0x02D, "%sset,/par/pos/mode/cur,sp", "", JCommandKind::Accepted, 0},
  {0x02E, "%sset,ref/pos//geo,{W84,%.18fr,%.18fr,%.3f}", "latitude and longitude in radians, ellipsoidal height in metres", JCommandKind::Accepted, 0},
  {0x02F, "%sset,ref/arp//geo,{W84,%.18fr,%.18fr,%.3f}", "latitude and longitude in radians, ellipsoidal height in metres", JCommandKind::Accepted, 0},
  {0x030, "%sem,%s,rtcm{/18:%0.1f,/19:%0.1f,/22:10,/3:10}", "receiver port path; output period in seconds (both places)", JCommandKind::Accepted, 0},
  {0x031, "%sem,%s,rtcm3/{1004:%0.1f,1012:%0.1f,1005:{10:0},1007:{10:6}}", "receiver port path; output period in seconds (both places)", JCommandKind::Accepted, 0},
  {0x032, "%sem,%s,rtcm3/{1073:%0.1f,1083:%0.1f,1005:{10:0},1008:{10:2},1093:%0.1f,1103:%0.1f,1113:%0.1f,1123:%0.1f,4091t:{10:6},1033:{10:4}}", "receiver port path; output period in seconds (every place)", JCommandKind::Accepted, 0},
  {0x033, "%sem,%s,rtcm3/{1074:%0.1f,1084:%0.1f,1005:{10:0},1008:{10:2},1094:%0.1f,1104:%0.1f,1114:%0.1f,1124:%0.1f,4091t:{10:6},1033:{10:4}}", "receiver port path; output period in seconds (every place)", JCommandKind::Accepted, 0},
  {0x034, "%sem,%s,rtcm3/{1075:%0.1f,1085:%0.1f,1005:{10:0},1008:{10:2},1095:%0.1f,1105:%0.1f,1115:%0.1f,1125:%0.1f,4091t:{10:6},1033:{10:4}}", "receiver port path; output period in seconds (every place)", JCommandKind::Accepted, 0},
  {0x035, "%sem,%s,cmr{/10:%0.1f,/0:%0.1f,/1:10}", "receiver port path; output period in seconds (both places)", JCommandKind::Accepted, 0},
  {0x036, "%sem,%s,cmr{/10,/0,/9}:%0.1f", "receiver port path; output period in seconds", JCommandKind::Accepted, 0},
  {0x037, "%sset,/par/pos/pd/mode,extrap", "", JCommandKind::Accepted, 0},
  {0x038, "%sset,/par/pos/pd/mode,delay", "", JCommandKind::Accepted, 0},
  {0x039, "%sset,/par/pos/pd/dyn,1", "", JCommandKind::Accepted, 0},
  {0x03A, "%sset,/par/pos/pd/dyn,0", "", JCommandKind::Accepted, 0},
  {0x03B, "%sset,/par/pos/msint,%i", "interval in milliseconds", JCommandKind::Accepted, 0},
  {0x03C, "%sset,raw/msint,%i", "interval in milliseconds", JCommandKind::Accepted, 0},
  {0x03D, "%sset,/par/pos/pd/mem,0.9997", "", JCommandKind::Accepted, 0},
  {0x03E, "%sset,raw/phqual,off", "", JCommandKind::Accepted, 0},
  {0x03F, "%sset,/par/pos/pd/qcheck,off", "", JCommandKind::Accepted, 0},
  {0x043, "%sset,pos/pd/experiod,0", "", JCommandKind::Accepted, 0},
  {0x044, "%sset,pos/pd/usebasedop,off", "", JCommandKind::Accepted, 0},
  {0x045, "%sset,pos/pd/delay,every", "", JCommandKind::Accepted, 0},
  {0x047, "%sset,/par/pos/pd/textr,%i", "extrapolation time (whole number)", JCommandKind::Accepted, 0},
  {0x048, "%sset,/par/lock/elm,%i", "elevation mask in whole degrees", JCommandKind::Accepted, 0},
  {0x049, "%sinit,/par/", "", JCommandKind::None, 0},
  {0x04A, "%sinit,/setup/", "", JCommandKind::Accepted, 0},
  {0x04B, "%sset,/par/reset,yes", "", JCommandKind::Accepted, 0},
  {0x04C, "%sset,/par/pos/pd/reset,on", "", JCommandKind::Accepted, 0},
  {0x04D, "%sinit,/dev/nvm/a", "", JCommandKind::Accepted, 0},
  {0x04E, "%sset,raw/clp/loops,off", "", JCommandKind::Accepted, 0},
  {0x04F, "%sset,raw/pll/order,%i", "loop order", JCommandKind::Accepted, 0},
  {0x050, "%sset,raw/pll/band,%i", "loop bandwidth", JCommandKind::Accepted, 0},
  {0x051, "%sset,raw/cagdl/band,0.8", "", JCommandKind::Accepted, 0},
  {0x052, "%sset,raw/corr/ca/code,mpnew", "", JCommandKind::Accepted, 0},
  {0x053, "%sset,raw/clp/qll,on", "", JCommandKind::Accepted, 0},
  {0x055, "%sprint,/par/rcv/id", "", JCommandKind::Plain, 0},
  {0x056, "%sprint,/par/rcv/ver/main", "", JCommandKind::Plain, 0},
  {0x057, "%sset,pwr/slots,on", "", JCommandKind::Accepted, 0},
  {0x058, "%sset,pwr/switch,{y,y,y}", "", JCommandKind::Accepted, 0},
  {0x059, "%sprint,/par/pwr/bat/a", "", JCommandKind::Plain, 0},
  {0x05A, "%sprint,/par/pwr/bat/b", "", JCommandKind::Plain, 0},
  {0x05B, "%sset,/par/ref/avg/mode,on", "", JCommandKind::Accepted, 0},
  {0x05C, "%sset,/par/ref/avg/mode,off", "", JCommandKind::Accepted, 0},
  {0x05D, "%sset,/par/ref/avg/span,%i", "averaging span (whole number)", JCommandKind::Accepted, 0},
  {0x05E, "%sset,/par/modem/%c/pin,\"%s\"", "modem letter; PIN", JCommandKind::Accepted, JMarkSecret},
  {0x05F, "%sset,/par/modem/%c/dial,%s", "modem letter; number to dial", JCommandKind::Accepted, JMarkBareText},
  {0x060, "%sset,/par/modem/%c/mode,master", "modem letter", JCommandKind::Accepted, 0},
  {0x061, "%sset,/par/modem/%c/mode,slave", "modem letter", JCommandKind::Accepted, 0},
  {0x062, "%sset,/par/pos/pd/vrs,on", "", JCommandKind::Accepted, 0},
  {0x063, "%sset,/par/pos/pd/vrs,off", "", JCommandKind::Accepted, 0},
  {0x065, "%sset,/par/pos/pd/fkp,off", "", JCommandKind::Accepted, 0},
  {0x066, "%sem,%s,/msg/nmea/GGA:%0.1f", "receiver port path; period in seconds", JCommandKind::Accepted, 0},
  {0x067, "%sdm,%s,/msg/nmea/GGA", "receiver port path", JCommandKind::Accepted, 0},
  {0x068, "%sout,%s,/msg/nmea/GGA", "receiver port path", JCommandKind::Accepted, 0},
  {0x069, "%sset,/par/rtcm/rover/ver,v2.3", "", JCommandKind::Accepted, 0},
  {0x06A, "%sset,/par/rtcm/rover/reset,on", "", JCommandKind::Accepted, 0},
  {0x06B, "%sset,/par/pos/pd/netrtk,off", "", JCommandKind::Accepted, 0},
  {0x06D, "%sset,/par/ntrip/mode,on", "", JCommandKind::Accepted, 0},
  {0x06E, "%sset,/par/ntrip/mode,off", "", JCommandKind::Accepted, 0},
  {0x06F, "%sset,/par/ntrip/data/port,%s", "receiver port path", JCommandKind::Accepted, 0},
  {0x070, "%sset,/par/ntrip/caster/addr,\"%s\"", "caster address", JCommandKind::Accepted, 0},
  {0x071, "%sset,/par/ntrip/caster/port,%i", "caster port", JCommandKind::Accepted, 0},
  {0x072, "%sset,/par/ntrip/caster/mountpt,\"%s\"", "mount point", JCommandKind::Accepted, 0},
  {0x073, "%sset,/par/ntrip/caster/user,\"%s\"", "user name", JCommandKind::Accepted, 0},
  {0x074, "%sset,/par/ntrip/caster/passwd,\"%s\"", "password", JCommandKind::Accepted, JMarkSecret},
  {0x075, "%sset,/par/ntrip/caster/nmea,1", "", JCommandKind::Accepted, 0},
  {0x076, "%sset,/par/ntrip/caster/nmea,0", "", JCommandKind::Accepted, 0},
  {0x077, "%sset,/par/ntrip/caster/protocol,\"%s\"", "protocol name", JCommandKind::Plain, 0},
  {0x078, "%sprint,/par/ntrip/caster/table", "", JCommandKind::Plain, 0},
  {0x079, "%sset,/par/mobile/mode,on", "", JCommandKind::Accepted, 0},
  {0x07A, "%sset,/par/mobile/mode,off", "", JCommandKind::Accepted, 0},
  {0x07B, "%sset,/par/modem/%c/mode,gprs", "modem letter", JCommandKind::Accepted, 0},
  {0x07C, "%sset,/par/modem/%c/mode,cdma", "modem letter", JCommandKind::Accepted, 0},
  {0x07D, "%sset,/par/modem/%c/mode,dialup", "modem letter", JCommandKind::Accepted, 0},
  {0x07E, "%sset,/par/modem/%c/mode,off", "modem letter", JCommandKind::Accepted, 0},
  {0x07F, "%sset,/par/ppp/debug,off", "", JCommandKind::Accepted, 0},
  {0x082, "%sset,/par/ppp/gprs/dial,\"%s\"", "number to dial", JCommandKind::Accepted, 0},
  {0x083, "%sset,/par/ppp/gprs/user,\"%s\"", "user name", JCommandKind::Accepted, 0},
  {0x084, "%sset,/par/ppp/gprs/passwd,\"%s\"", "password", JCommandKind::Accepted, JMarkSecret},
  {0x085, "%sset,/par/ppp/gprs/pdp/apn,\"%s\"", "access point name", JCommandKind::Accepted, 0},
  {0x086, "%sset,/par/ppp/speed,%i", "baud rate", JCommandKind::Accepted, 0},
  {0x087, "%sset,/par/ppp/cdma/dial,\"%s\"", "number to dial", JCommandKind::Accepted, 0},
  {0x088, "%sset,/par/ppp/cdma/user,\"%s\"", "user name", JCommandKind::Accepted, 0},
  {0x089, "%sset,/par/ppp/cdma/passwd,\"%s\"", "password", JCommandKind::Accepted, JMarkSecret},
  {0x08B, "%sset,/par/ppp/dialup/dial,\"%s\"", "number to dial", JCommandKind::Accepted, 0},
  {0x08C, "%sset,/par/ppp/dialup/user,\"%s\"", "user name", JCommandKind::Accepted, 0},
  {0x08D, "%sset,/par/ppp/dialup/passwd,\"%s\"", "password", JCommandKind::Accepted, JMarkSecret},
  {0x08E, "%sset,/par/com/%c/mode,on", "port letter", JCommandKind::Accepted, 0},
  {0x08F, "%sset,/par/com/%c/mode,off", "port letter", JCommandKind::Accepted, 0},
  {0x090, "%sset,/par/com/%c/profile,%s", "port letter; profile name", JCommandKind::Accepted, 0},
  {0x093, "%sset,/par/com/%c/vname,%s", "port letter; variable name", JCommandKind::Accepted, 0},
  {0x094, "%sset,/par/com/%c/vvalue,%s", "port letter; variable value", JCommandKind::Accepted, JMarkSecret | JMarkBareText},
  {0x097, "%sem,%s,/msg/nelq/{RT,SI,rc,cp,2r,2p,PO,ET}:%0.1f", "receiver port path; period in seconds", JCommandKind::Accepted, 0},
  {0x098, "%sset,hd/len/2,%0.3f", "antenna separation in metres", JCommandKind::Accepted, 0},
  {0x099, "%sset,hd/mode,on", "", JCommandKind::Accepted, 0},
  {0x09A, "%sset,hd/mode,off", "", JCommandKind::Accepted, 0},
  {0x09B, "%sset,hd/uselen,on", "", JCommandKind::Accepted, 0},
  {0x09E, "%sset,hd/memf,%0.1f", "memory factor with one decimal: 0.76 minus 0.18 times the antenna separation in metres for separations from 0 up to 2 m, else 0.4", JCommandKind::Accepted, 0},
  {0x0A0, "%sem,%s,/msg/nelq/{BL}:%0.1f", "receiver port path; period in seconds", JCommandKind::Accepted, 0},
  {0x0A1, "%sset,/par/pos/rtk/headingf/mode,on", "", JCommandKind::Accepted, 0},
  {0x0A2, "%sset,/par/pos/rtk/headingf/maxepoch,%i", "number of epochs", JCommandKind::Accepted, 0},
  {0x0A3, "%sset,/par/pos/rtk/pitchf/mode,on", "", JCommandKind::Accepted, 0},
  {0x0A4, "%sset,/par/pos/rtk/pitchf/maxepoch,%i", "number of epochs", JCommandKind::Accepted, 0},
  {0x0A5, "%sset,/par/dev/event/a/time,gps", "", JCommandKind::Accepted, 0},
  {0x0A7, "%sset,/par/dev/event/a/in,on", "", JCommandKind::Accepted, 0},
  {0x0A9, "%sset,/par/dev/event/a/in,off", "", JCommandKind::Accepted, 0},
  {0x0AD, "%sset,dev/event/a/edge,fall", "", JCommandKind::Accepted, 0},
  {0x0AE, "%sset,dev/event/a/tied,off", "", JCommandKind::Accepted, 0},
  {0x0AF, "%sset,dev/event/a/lock,on", "", JCommandKind::Accepted, 0},
  {0x0B0, "%sset,dev/event/a/lock,off", "", JCommandKind::Accepted, 0},
  {0x0B1, "%sset,dev/event/a/leading,auto", "", JCommandKind::Accepted, 0},
  {0x0B2, "%sset,pos/pd/sorvik/mode,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0B3, "%sset,pos/pd/sorvik/mode,off", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0B4, "%sset,ref/sorvik/cur,fix", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0B6, "%sset,/par/ref/sorvik/%i/geo/fix,{W84,%.18fr,%.18fr,%.3f}", "transmitter index; latitude and longitude in radians, height in metres", JCommandKind::Accepted, JMarkScrambled},
  {0x0B7, "%sprint,/par/ref/sorvik//xyz/slf", "", JCommandKind::Plain, JMarkScrambled},
  {0x0B8, "%sprint,ref/sorvik/hrms", "", JCommandKind::Plain, JMarkScrambled},
  {0x0B9, "%sprint,ref/sorvik/vrms", "", JCommandKind::Plain, JMarkScrambled},
  {0x0BB, "%sset,pos/pd/sorvik/id,auto", "", JCommandKind::Plain, 0},
  {0x0BC, "%sset,pos/pd/sorvik/id,any", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0BD, "%sset,pos/pd/sorvik/id,%i", "transmitter index", JCommandKind::Accepted, JMarkScrambled},
  {0x0BE, "%sset,pos/pd/sorvik/gain,%i", "gain", JCommandKind::Accepted, JMarkScrambled},
  {0x0BF, "%sprint,pos/pd/sorvik/gain", "", JCommandKind::Plain, JMarkScrambled},
  {0x0C0, "%sset,pos/pd/sorvik/tcor,%0.1f", "time constant", JCommandKind::Accepted, JMarkScrambled},
  {0x0C1, "%sprint,pos/pd/sorvik/tcor", "", JCommandKind::Plain, JMarkScrambled},
  {0x0C2, "%sset,pos/pd/sorvik/zoff,%.3f", "height offset in metres", JCommandKind::Accepted, JMarkScrambled},
  {0x0C3, "%sset,pos/pd/sorvik/af,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0C4, "%sset,pos/pd/sorvik/af,off", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0C5, "%sset,pos/pd/sorvik/gpsdw,%0.1f", "value", JCommandKind::Accepted, JMarkScrambled},
  {0x0C6, "%sprint,pos/pd/sorvik/clb/nsite", "", JCommandKind::Plain, JMarkScrambled},
  {0x0C7, "%sset,pos/pd/sorvik/clb/nsite,%i", "site count", JCommandKind::Accepted, JMarkScrambled},
  {0x0C8, "%sset,pos/pd/sorvik/clb/start/%i,on", "site index", JCommandKind::Accepted, JMarkScrambled},
  {0x0C9, "%sset,pos/pd/sorvik/clb/num,36000", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0CA, "%sset,pos/pd/sorvik/clb/num,1", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0CB, "%sset,pos/pd/sorvik/clb/run,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0CC, "%sset,pos/pd/sorvik/clb/reset,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0CD, "%sprint,pos/pd/sorvik/clb/status/%i", "site index", JCommandKind::Accepted, JMarkScrambled},
  {0x0CE, "%sset,pos/pd/sorvik/angles,{%.3f,%.3f,%.3f}", "three angles; the third has 0.0001 added", JCommandKind::None, JMarkScrambled | JMarkNoTag},
  {0x0CF, "%sset,/par/pos/pd/sorvik/rollpitchyaw,{%.3f,%.3f,%.3f}", "three angles; the third has 0.0001 added", JCommandKind::None, JMarkScrambled | JMarkNoTag},
  {0x0D0, "%sset,pos/pd/sorvik/surv,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0D1, "%sset,pos/pd/sorvik/surv,off", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0D2, "%sset,pos/pd/sorvik/port,%c", "port letter", JCommandKind::Accepted, JMarkScrambled},
  {0x0D5, "%sset,pos/pd/sorvik/list,{%c,%c,%c,%c}", "four transmitter selection characters", JCommandKind::Accepted, JMarkScrambled},
  {0x0D6, "%sprint,pos/pd/sorvik/clb/numc/%i", "site index", JCommandKind::Plain, JMarkScrambled},
  {0x0D7, "%sprint,random", "", JCommandKind::Plain, 0},
  {0x0D8, "%sset,/par/pos/pd/sorvik/extr,off", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0D9, "%sset,/par/pos/pd/sorvik/extrh,off", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0DA, "%sset,/par/pos/pd/sorvik/modgga,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0DB, "%sset,/par/pos/fix/pld,on", "", JCommandKind::Accepted, 0},
  {0x0DC, "%sset,/par/pos/pld,{%.5f,%.5f}", "two values", JCommandKind::Accepted, JMarkScrambled},
  {0x0DD, "%sset,pos/pd/sorvik/any,permanent", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0DE, "%sset,pos/pd/sorvik/any,auto", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0DF, "%sset,pos/pd/sorvik/any,arrange", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0E0, "%sset,/par/pos/pd/sorvik/wait,{%.3f,%.3f}", "two values", JCommandKind::Accepted, JMarkScrambled},
  {0x0E1, "%sset,pos/pd/sorvik/bridging,on", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0E2, "%sset,pos/pd/sorvik/bridging,off", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0E3, "%sset,pos/pd/sorvik/type,const", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0E4, "%sset,pos/pd/sorvik/type,dissap", "", JCommandKind::Accepted, JMarkScrambled},
  {0x0E5, "%sprint,/par/rover/base/pos/got/gps/valid", "", JCommandKind::Accepted, 0},
  {0x0E6, "%sprint,/par/rover/base/pos/got/gps/xyz", "", JCommandKind::Plain, 0},
  {0x0E7, "%sset,/par/rover/base/pos/fix/xyz,{W84,%.3f,%.3f,%.3f}", "earth-centred X, Y, Z in metres of the given latitude, longitude and height", JCommandKind::Accepted, 0},
  {0x0E8, "%sset,/par/rover/base/pos/cur,got", "", JCommandKind::Accepted, 0},
  {0x0E9, "%sset,/par/rover/base/pos/cur,fix", "", JCommandKind::Accepted, 0},
  {0x0EA, "%sset,rover/base/rcv/cur,got", "", JCommandKind::Accepted, 0},
  {0x0EB, "%sset,rover/base/rcv/cur,fix", "", JCommandKind::Accepted, 0},
  {0x0EC, "%sset,rover/base/rcv/fix/id,%s", "reference-station maker code", JCommandKind::Accepted, 0},
  {0x0ED, "%sset,/par/rover/base/ant/cur,got", "", JCommandKind::Accepted, 0},
  {0x0EE, "%sprint,/par/rover/base/ant/got/id", "", JCommandKind::Plain, 0},
  {0x0EF, "%sprint,/par/rover/base/ant/got/m_offs", "", JCommandKind::Plain, 0},
  {0x0F1, "%sset,/par/pos/pd/nrs/mode,y", "", JCommandKind::Accepted, 0},
  {0x0F2, "%sset,/par/pos/pd/nrs/mode,n", "", JCommandKind::Accepted, 0},
  {0x0F3, "%sset,/par/pos/pd/inuse,%i", "value", JCommandKind::Accepted, 0},
  {0x0F4, "%screate", "file name (narrowed to at most 33 bytes)", JCommandKind::Accepted, 0},
  {0x0F5, "%sem,/cur/log,def:%.1f", "period in seconds", JCommandKind::Accepted, 0},
  {0x0F6, "%sset,/par/out/elm/cur/log,%i", "elevation mask in whole degrees", JCommandKind::Accepted, 0},
  {0x0F7, "%sdm,/cur/log", "", JCommandKind::Accepted, 0},
  {0x0F8, "%sprint,/cur/log", "", JCommandKind::Plain, 0},
  {0x0FA, "%sprint,/log/&[name,size,time]", "", JCommandKind::Plain, 0},
  {0x0FD, "%sset,raw/clp/loops,on", "", JCommandKind::Accepted, 0},
  {0x0FE, "%sset,raw/clp/static,on", "", JCommandKind::Accepted, 0},
  {0x0FF, "%sset,raw/clp/static,off", "", JCommandKind::Accepted, 0},
  {0x100, "%sset,raw/corr/ca/code,normal", "", JCommandKind::Accepted, 0},
  {0x103, "%sset,lock/glo/fcn,on", "", JCommandKind::Accepted, 0},
  {0x104, "%sset,lock/glo/fcn,off", "", JCommandKind::Accepted, 0},
  {0x106, "%sset,/par/lock/gps/l2c,{off,off}", "", JCommandKind::Accepted, 0},
  {0x107, "%sset,/par/lock/glo/l2c,on", "", JCommandKind::Accepted, 0},
  {0x108, "%sset,/par/lock/glo/l2c,off", "", JCommandKind::Accepted, 0},
  {0x109, "%sset,/par/lock/glo/pcode,{on,on}", "", JCommandKind::Accepted, 0},
  {0x10A, "%sset,/par/lock/glo/pcode,{off,off}", "", JCommandKind::Accepted, 0},
  {0x10B, "%sset,ant/rcv/inp,int", "", JCommandKind::Accepted, 0},
  {0x10C, "%sset,ant/rcv/inp,ext", "", JCommandKind::Accepted, 0},
  {0x10D, "%sset,ant/rcv/inp,auto", "", JCommandKind::Accepted, 0},
  {0x10E, "%sprint,ant/rcv/inp", "", JCommandKind::Plain, 0},
  {0x112, "%sem,%s,/msg/nelq/{RT,PG,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x113, "%sem,%s,/msg/nelq/{RT,PG,RR,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x114, "%sem,%s,/msg/nelq/{RT,PG,SG,DP,PS,SP,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x115, "%sem,%s,/msg/nelq/{RT,PG,ND,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x116, "%sem,%s,/msg/nelq/{RT,PG,ND,RR,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x117, "%sem,%s,/msg/nelq/{RT,PG,ND,SG,DP,PS,SP,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x118, "%sem,%s,/msg/nelq/{RT,PG,Dn,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x119, "%sem,%s,/msg/nelq/{RT,PG,Dn,RR,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x11A, "%sem,%s,/msg/nelq/{RT,PG,Dn,SG,DP,PS,SP,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x11B, "%sem,%s,/msg/nelq/{RT,PG,Dn,ND,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x11C, "%sem,%s,/msg/nelq/{RT,PG,Dn,ND,RR,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x11D, "%sem,%s,/msg/nelq/{RT,PG,Dn,ND,SG,DP,PS,SP,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x11E, "%sem,%s,/msg/nelq/{RT,PG,Dn,Da,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x11F, "%sem,%s,/msg/nelq/{RT,PG,Dn,Da,RR,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x121, "%sem,%s,/msg/nelq/{RT,PG,DM,DI,SG,DP,PS,GT,DN,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x125, "%sset,/par/mc/dozer/track/length,%.3f", "track length", JCommandKind::Accepted, 0},
  {0x126, "%sset,/par/mc/dozer/track/dist/imu,%.3f", "IMU-to-track distance", JCommandKind::Accepted, 0},
  {0x127, "%sset,/par/mc/dozer/track/dist/blade,%.3f", "blade-to-track distance", JCommandKind::Accepted, 0},
  {0x128, "%sset,/par/mc/dozer/blade/offs/ant,{%.3f,%.3f,%.3f}", "three offsets, antenna to blade corner", JCommandKind::Accepted, 0},
  {0x129, "%sset,/par/mc/dozer/blade/offs/imu,{%.3f,%.3f,%.3f}", "three offsets, IMU to blade corner", JCommandKind::Accepted, 0},
  {0x12A, "%sset,/par/mc/dozer/blade/offs/roll,{%.3f,%.3f,%.3f}", "three offsets, centre of rotation to blade corner", JCommandKind::Accepted, 0},
  {0x12B, "%sset,/par/mc/dozer/blade/offs/pivot,{%.3f,%.3f,%.3f}", "three offsets, pivot to blade corner", JCommandKind::Accepted, 0},
  {0x12C, "%sset,/par/mc/dozer/body/offs/ant,{%.3f,%.3f,%.3f}", "three offsets, body antenna to blade corner", JCommandKind::Accepted, 0},
  {0x12D, "%sset,/par/mc/dozer/body/offs/imu,{%.3f,%.3f,%.3f}", "three offsets, body IMU to blade corner", JCommandKind::Accepted, 0},
  {0x12E, "%sset,/par/mc/dozer/control/setpts,{%.8f,%.8f,%.8f,%.8f,%.8f,%.6f}", "six set-point values", JCommandKind::None, JMarkTunnelTag},
  {0x12F, "%sset,/par/mc/dozer/control/gain,{%.3f,%.3f,%.3f}", "three valve gains; a zero gain is sent as 1.0", JCommandKind::Accepted, 0},
  {0x130, "%sset,/par/mc/dozer/slope/offs/mode,on", "", JCommandKind::Accepted, 0},
  {0x131, "%sset,/par/mc/dozer/slope/offs/mode,off", "", JCommandKind::Accepted, 0},
  {0x132, "%sset,/par/mc/dozer/slope/offs/cancel,on", "", JCommandKind::Accepted, 0},
  {0x133, "%sset,/par/mc/dozer/slope/offs/val,%.3f", "slope offset", JCommandKind::Accepted, 0},
  {0x134, "%sprint,/par/mc/dozer/slope/offs/val", "", JCommandKind::Plain, 0},
  {0x135, "%sset,/par/mc/dozer/slope/blade/angle,%.3f", "blade slope", JCommandKind::Accepted, 0},
  {0x136, "%sset,/par/mc/dozer/pitch/offs/mode,on", "", JCommandKind::Accepted, 0},
  {0x137, "%sset,/par/mc/dozer/pitch/offs/mode,off", "", JCommandKind::Accepted, 0},
  {0x138, "%sset,/par/mc/dozer/pitch/offs/cancel,on", "", JCommandKind::Accepted, 0},
  {0x139, "%sset,/par/mc/dozer/pitch/offs/val,%.3f", "pitch offset", JCommandKind::Accepted, 0},
  {0x13A, "%sprint,/par/mc/dozer/pitch/offs/val", "", JCommandKind::Plain, 0},
  {0x13B, "%sset,/par/mc/dozer/pitch/blade/angle,%.3f", "blade pitch", JCommandKind::Accepted, 0},
  {0x13C, "%sset,/par/mc/dozer/yaw/offs/val,%.3f", "yaw offset", JCommandKind::Accepted, 0},
  {0x13D, "%sprint,/par/mc/dozer/yaw/offs/val", "", JCommandKind::Plain, 0},
  {0x13E, "%sset,/par/mc/dozer/body/slope/offs/val,%.3f", "body slope offset", JCommandKind::Accepted, 0},
  {0x13F, "%sprint,/par/mc/dozer/body/slope/offs/val", "", JCommandKind::Plain, 0},
  {0x140, "%sset,/par/mc/dozer/slope/body/angle,%.3f", "body slope", JCommandKind::Accepted, 0},
  {0x141, "%sset,/par/mc/dozer/body/pitch/offs/val,%.3f", "body pitch offset", JCommandKind::Accepted, 0},
  {0x142, "%sprint,/par/mc/dozer/body/pitch/offs/val", "", JCommandKind::Plain, 0},
  {0x143, "%sset,/par/mc/dozer/body/yaw/offs/val,%.3f", "body yaw offset", JCommandKind::Accepted, 0},
  {0x144, "%sprint,/par/mc/dozer/body/yaw/offs/val", "", JCommandKind::Plain, 0},
  {0x145, "%sset,/par/mc/dozer/valve/offs/clb/mode,on", "", JCommandKind::Accepted, 0},
  {0x146, "%sset,/par/mc/dozer/valve/offs/clb/mode,off", "", JCommandKind::Accepted, 0},
  {0x147, "%sset,/par/mc/dozer/valve/offs/elv/raise/mode,on", "", JCommandKind::Accepted, 0},
  {0x148, "%sset,/par/mc/dozer/valve/offs/elv/raise/mode,off", "", JCommandKind::Accepted, 0},
  {0x149, "%sset,/par/mc/dozer/valve/offs/elv/lower/mode,on", "", JCommandKind::Accepted, 0},
  {0x14A, "%sset,/par/mc/dozer/valve/offs/elv/lower/mode,off", "", JCommandKind::Accepted, 0},
  {0x14B, "%sset,/par/mc/dozer/valve/offs/slope/lower/mode,on", "", JCommandKind::Accepted, 0},
  {0x14C, "%sset,/par/mc/dozer/valve/offs/slope/lower/mode,off", "", JCommandKind::Accepted, 0},
  {0x14D, "%sset,/par/mc/dozer/valve/offs/slope/raise/mode,on", "", JCommandKind::Accepted, 0},
  {0x14E, "%sset,/par/mc/dozer/valve/offs/slope/raise/mode,off", "", JCommandKind::Accepted, 0},
  {0x14F, "%sset,/par/mc/dozer/valve/offs/val,{%i,%i,%i,%i}", "four valve offsets", JCommandKind::Accepted, 0},
  {0x152, "%sset,/par/mc/dozer/slope/blade/angle/updated,on", "", JCommandKind::Accepted, 0},
  {0x153, "%sset,/par/mc/dozer/pitch/blade/angle/updated,on", "", JCommandKind::Accepted, 0},
  {0x154, "%sset,/par/mc/dozer/blade/head/clb/mode,on", "", JCommandKind::Accepted, 0},
  {0x155, "%sset,/par/mc/dozer/blade/head/clb/mode,off", "", JCommandKind::Accepted, 0},
  {0x156, "%sset,/par/mc/dozer/blade/head/clb/reset,on", "", JCommandKind::Accepted, 0},
  {0x157, "%sset,/par/mc/dozer/blade/head/clb/roundnum,%i", "calibration pass number", JCommandKind::Accepted, 0},
  {0x158, "%sprint,/par/mc/dozer/blade/head/clb/roundnext", "", JCommandKind::Plain, 0},
  {0x159, "%sset,/par/mc/dozer/blade/head/clb/yaw,%.3f", "yaw", JCommandKind::Accepted, 0},
  {0x15A, "%sset,/par/mc/dozer/blade/head/clb/%i/data,%s", "record index; record text", JCommandKind::Accepted, 0},
  {0x15B, "%sprint,/par/mc/dozer/blade/head/clb/%i/data", "record index", JCommandKind::Plain, 0},
  {0x15C, "%sset,/par/mc/dozer/blade/head/clb/b2td/max,%.3f", "distance", JCommandKind::Accepted, 0},
  {0x15D, "%sset,/par/mc/dozer/blade/head/clb/b2td/min,%.3f", "distance", JCommandKind::Accepted, 0},
  {0x15E, "%sset,/par/mc/dozer/blade/width,%.3f", "blade width", JCommandKind::Accepted, 0},
  {0x15F, "%sset,/par/mc/dozer/blade/type,%i", "blade type", JCommandKind::Accepted, 0},
  {0x160, "%sset,/par/mc/dozer/blade/head/type,%i", "always 1", JCommandKind::Accepted, 0},
  {0x161, "%sset,/par/mc/dozer/system,%i", "system number", JCommandKind::Accepted, 0},
  {0x162, "%sset,/par/mc/dozer/amswitch,on", "", JCommandKind::Accepted, 0},
  {0x163, "%sset,/par/mc/dozer/amswitch,off", "", JCommandKind::Accepted, 0},
  {0x164, "%sset,/par/mc/dozer/KF/NewModel,on", "", JCommandKind::Accepted, 0},
  {0x165, "%sset,/par/mc/dozer/KF/NewModel,off", "", JCommandKind::Accepted, 0},
  {0x166, "%sset,/par/mc/dozer/control/workwnd,%.8f", "working window", JCommandKind::Accepted, 0},
  {0x167, "%sset,/par/mc/dozer/control/workingWindow,%.8f", "working window", JCommandKind::Accepted, 0},
  {0x168, "%sset,/par/mc/dozer/aux_ant/enable,on", "", JCommandKind::Accepted, 0},
  {0x169, "%sset,/par/mc/dozer/aux_ant/enable,off", "", JCommandKind::Accepted, 0},
  {0x16A, "%sset,/par/mc/dozer/aux_ant/offH,%.8f", "heading offset", JCommandKind::Accepted, 0},
  {0x16B, "%sset,/par/mc/dozer/aux_ant/offP,%.8f", "pitch offset", JCommandKind::Accepted, 0},
  {0x16C, "%sset,/par/mc/dozer/blade_angle_zero,on", "", JCommandKind::Accepted, 0},
  {0x16D, "%sset,/par/mc/dozer/blade_angle_max_cw,on", "", JCommandKind::Accepted, 0},
  {0x16E, "%sset,/par/mc/dozer/blade_angle_max_ccw,on", "", JCommandKind::Accepted, 0},
  {0x16F, "%sprint,/par/mc/dozer/blade_angle_correction_check", "", JCommandKind::Plain, 0},
  {0x170, "%sprint,/par/mc/dozer/blade_angle_correction", "", JCommandKind::Plain, 0},
  {0x171, "%sset,/par/mc/dozer/blade_angle_correction,{%.8f,%.8f,%.8f,%.8f,%.8f,%.8f,%.8f,%.8f,%.8f}", "nine correction values", JCommandKind::Accepted, 0},
  {0x172, "%sset,/par/mc/dozer/Da,{%i,%i,%i,%i}", "four values", JCommandKind::None, JMarkTunnelTag},
  {0x173, "%sset,/par/mc/dozer/diag_msg,{%i,%i,%i,%i,%i}", "five values", JCommandKind::None, JMarkTunnelTag},
  {0x174, "%sem,,nelq/RR", "", JCommandKind::Accepted, 0},
  {0x175, "%sset,/par/mc/dozer/mlb/dgain_blade,%.8f", "gain", JCommandKind::Accepted, 0},
  {0x176, "%sset,/par/mc/dozer/mlb/dgain_on_speed,{%.8f,%.8f,%.8f,%.8f}", "four gains", JCommandKind::Accepted, 0},
  {0x177, "%sset,/par/mc/dozer/control/elevationErrorMin,%.8f", "minimum elevation error", JCommandKind::Accepted, 0},
  {0x178, "%sset,/par/mc/dozer/frame/pitch/offs/val,%.3f", "frame pitch offset", JCommandKind::Accepted, 0},
  {0x179, "%sprint,/par/mc/dozer/frame/pitch/offs/val", "", JCommandKind::Plain, 0},
  {0x17A, "%sset,/par/mc/dozer/frame/slope/offs/val,%.3f", "frame slope offset", JCommandKind::Accepted, 0},
  {0x17B, "%sprint,/par/mc/dozer/frame/slope/offs/val", "", JCommandKind::Plain, 0},
  {0x17C, "%sset,/par/mc/dozer/frame/yaw/offs/val,%.3f", "frame yaw offset", JCommandKind::Accepted, 0},
  {0x17D, "%sprint,/par/mc/dozer/frame/yaw/offs/val", "", JCommandKind::Plain, 0},
  {0x17E, "%sset,/par/mc/dozer/frame/offs/imu,{%.3f,%.3f,%.3f}", "three offsets, frame IMU to blade corner", JCommandKind::Accepted, 0},
  {0x17F, "%sset,/par/mc/dozer/mlb/use_three_imu,on", "", JCommandKind::Accepted, 0},
  {0x180, "%sset,/par/mc/dozer/mlb/use_three_imu,off", "", JCommandKind::Accepted, 0},
  {0x181, "%sset,power,down", "", JCommandKind::None, 0},
  {0x182, "%sprint,/par/stat/fsinit", "", JCommandKind::Plain, 0},
  {0x183, "%sset,/par/mc/dozer/control/plan/blade,{%.8f,%.8f}", "two values", JCommandKind::None, JMarkTunnelTag},
  {0x184, "%sset,/par/mc/dozer/blade/cutting_edge_length,%.8f", "cutting-edge length", JCommandKind::None, JMarkTunnelTag},
  {0x185, "%sset,/par/mc/dozer/track/roller_and_linkage_height,%.8f", "track roller and linkage height", JCommandKind::None, JMarkTunnelTag},
  {0x186, "%sset,/par/mc/dozer/blade/pitch_rod_length,%i", "rod length", JCommandKind::None, JMarkTunnelTag},
  {0x187, "%sset,/par/mc/dozer/blade/calibration_measured_value,{%i,%i}", "two measured values", JCommandKind::None, JMarkTunnelTag},
  {0x188, "%sset,/par/mc/dozer/control/vodozori/mode,{%i,%i,%i,%i}", "four mode values", JCommandKind::None, JMarkTunnelTag},
  {0x189, "%sset,/par/mc/dozer/blade/offs/edge,%.8f", "edge offset", JCommandKind::None, JMarkTunnelTag},
  {0x18A, "%sset,/par/mc/dozer/model/elevation/upper,on", "", JCommandKind::Accepted, 0},
  {0x18B, "%sset,/par/mc/dozer/model/elevation/lower,on", "", JCommandKind::Accepted, 0},
  {0x18C, "%sset,/par/mc/dozer/model/elevation/calibr,on", "", JCommandKind::Accepted, 0},
  {0x18D, "%sset,/par/mc/dozer/model/elevation/calibr,off", "", JCommandKind::Accepted, 0},
  {0x18E, "%sset,/par/mc/dozer/model/slope/upper,on", "", JCommandKind::Accepted, 0},
  {0x18F, "%sset,/par/mc/dozer/model/slope/lower,on", "", JCommandKind::Accepted, 0},
  {0x190, "%sset,/par/mc/dozer/model/slope/calibr,on", "", JCommandKind::Accepted, 0},
  {0x191, "%sset,/par/mc/dozer/model/slope/calibr,off", "", JCommandKind::Accepted, 0},
  {0x192, "%sprint,/par/mc/dozer/model/elevation/upper", "", JCommandKind::Plain, 0},
  {0x193, "%sprint,/par/mc/dozer/model/elevation/lower", "", JCommandKind::Plain, 0},
  {0x194, "%sprint,/par/mc/dozer/model/elevation/calibr/state", "", JCommandKind::Plain, 0},
  {0x195, "%sprint,/par/mc/dozer/model/elevation/result", "", JCommandKind::Plain, 0},
  {0x196, "%sprint,/par/mc/dozer/model/elevation/fopdt/%i", "index", JCommandKind::Plain, 0},
  {0x197, "%sprint,/par/mc/dozer/model/slope/upper", "", JCommandKind::Plain, 0},
  {0x198, "%sprint,/par/mc/dozer/model/slope/lower", "", JCommandKind::Plain, 0},
  {0x199, "%sprint,/par/mc/dozer/model/slope/calibr/state", "", JCommandKind::Plain, 0},
  {0x19A, "%sprint,/par/mc/dozer/model/slope/result", "", JCommandKind::Plain, 0},
  {0x19B, "%sprint,/par/mc/dozer/model/slope/fopdt/%i", "index", JCommandKind::Plain, 0},
  {0x19C, "%screate,%s:a", "file name", JCommandKind::Accepted, 0},
  {0x19D, "%sem,/cur/file/a,nelq/RR", "", JCommandKind::Accepted, 0},
  {0x19E, "%sem,/cur/file/a,nelq/IS", "", JCommandKind::Accepted, 0},
  {0x19F, "%sem,/cur/file/a,nelq/FO", "", JCommandKind::Accepted, 0},
  {0x1A0, "%sem,/cur/file/a,nelq/DL", "", JCommandKind::Accepted, 0},
  {0x1A1, "%sem,/cur/file/a,nelq:1.0", "", JCommandKind::Accepted, 0},
  {0x1A2, "%sdm,/cur/file/a", "", JCommandKind::Accepted, 0},
  {0x1A4, "%sprint,/par/bt/device/addr", "", JCommandKind::Plain, 0},
  {0x1A6, "%sprint,/par/bt/device/mode", "", JCommandKind::Plain, 0},
  {0x1A7, "%sset,/par/bt/device/mode,bcsp", "", JCommandKind::Accepted, 0},
  {0x1A9, "%sprint,/par/bt/device/name", "", JCommandKind::Plain, 0},
  {0x1AB, "%sprint,/par/bt/device/pincode", "", JCommandKind::Plain, 0},
  {0x1AD, "%sset,/par/bt/inquiry/run,y", "", JCommandKind::Accepted, 0},
  {0x1AE, "%sset,/par/bt/inquiry/run,n", "", JCommandKind::Accepted, 0},
  {0x1AF, "%sprint,/par/bt/inquiry/timeout", "", JCommandKind::Plain, 0},
  {0x1B0, "%sset,/par/bt/inquiry/timeout,%i", "time-out", JCommandKind::Accepted, 0},
  {0x1B2, "%sset,/par/bt/inquiry/nres,%i", "number of results", JCommandKind::Accepted, 0},
  {0x1B4, "%sset,/par/bt/inquiry/filter/type,any", "", JCommandKind::Accepted, 0},
  {0x1B6, "%sprint,/par/bt/cur/state", "", JCommandKind::Plain, 0},
  {0x1B7, "%sem,%s,/msg/nelq/{BD,SD}", "receiver port path", JCommandKind::Accepted, 0},
  {0x1B8, "%sdm,%s,/msg/nelq/{BD,SD}", "receiver port path", JCommandKind::Accepted, 0},
  {0x1B9, "%sem,,nelq/{BE,Bs}", "", JCommandKind::Accepted, 0},
  {0x1BC, "%sset,/par/bt/client/addr,\"%s\"", "peer address", JCommandKind::Accepted, 0},
  {0x1BF, "%sset,/par/bt/client/mode,svc", "", JCommandKind::Accepted, 0},
  {0x1C1, "%sset,/par/bt/client/svc/type,sb", "", JCommandKind::Accepted, 0},
  {0x1C3, "%sset,/par/bt/client/pincode,\"%s\"", "PIN", JCommandKind::Accepted, JMarkSecret},
  {0x1C4, "%sset,/par/bt/client/enable,on", "", JCommandKind::Accepted, 0},
  {0x1C5, "%sset,/par/bt/client/enable,off", "", JCommandKind::Accepted, 0},
  {0x1C6, "%sprint,/par/bt/svc/a/type", "", JCommandKind::Plain, 0},
  {0x1C7, "%sset,/par/bt/svc/a/type,sb", "", JCommandKind::Accepted, 0},
  {0x1C8, "%sset,/par/bt/svc/a/type,none", "", JCommandKind::Accepted, 0},
  {0x1C9, "%sprint,/par/bt/svc/a/id", "", JCommandKind::Plain, 0},
  {0x1CB, "%sprint,/par/bt/svc/a/comment", "", JCommandKind::Plain, 0},
  {0x1CC, "%sset,/par/bt/svc/a/comment,%s", "comment", JCommandKind::Accepted, 0},
  {0x1CE, "%sset,/par/bt/svc/a/pos/geo,{W84,%c%id%im%.6fs,%c%id%im%.6fs,%c%.4f}", "latitude and longitude as hemisphere letter, degrees, minutes and seconds; sign and height in metres", JCommandKind::Accepted, 0},
  {0x1CF, "%sset,/par/log/rot/mode,on", "", JCommandKind::Accepted, 0},
  {0x1D0, "%sset,/par/log/rot/mode,off", "", JCommandKind::Accepted, 0},
  {0x1D1, "%sprint,/par/log/rot/mode", "", JCommandKind::Plain, 0},
  {0x1D2, "%sset,/par/log/rot/sc/period,%i", "period", JCommandKind::Accepted, 0},
  {0x1D3, "%sset,/par/log/rot/sc/phase,%i", "phase", JCommandKind::Accepted, 0},
  {0x1D4, "%sset,/par/log/rot/sc/count,%i", "count", JCommandKind::Accepted, 0},
  {0x1D5, "%sprint,/par/log/rot/count", "", JCommandKind::Plain, 0},
  {0x1D6, "%sset,/par/log/rot/rmold,on", "", JCommandKind::Accepted, 0},
  {0x1D7, "%sset,/par/log/rot/rmold,off", "", JCommandKind::Accepted, 0},
  {0x1D8, "%sset,/par/log/rot/force,on", "", JCommandKind::Accepted, 0},
  {0x1D9, "%sset,/par/cmr/base/svm,%u", "satellite count", JCommandKind::Accepted, 0},
  {0x1DA, "%sset,/par/base/glnoffs,%i", "offset", JCommandKind::Accepted, 0},
  {0x1DB, "%sset,/par/pwr/switch,%s", "\"y\" or \"n\"", JCommandKind::Accepted, 0},
  {0x1DC, "%sset,/par/rtcm/base/svm,%u", "satellite count", JCommandKind::Accepted, 0},
  {0x1DD, "%sset,/par/rtcm3/base/svm,%u", "satellite count", JCommandKind::Accepted, 0},
  {0x1E3, "%sprint,/par/mc/dozer/blade/imu/fw_revision", "", JCommandKind::Plain, 0},
  {0x1E4, "%sprint,/par/mc/dozer/blade/imu/pcb_revision", "", JCommandKind::Plain, 0},
  {0x1E5, "%sprint,/par/mc/dozer/body/imu/fw_revision", "", JCommandKind::Plain, 0},
  {0x1E6, "%sprint,/par/mc/dozer/body/imu/pcb_revision", "", JCommandKind::Plain, 0},
  {0x1E7, "%sprint,/par/mc/dozer/frame/imu/fw_revision", "", JCommandKind::Plain, 0},
  {0x1E8, "%sprint,/par/mc/dozer/frame/imu/pcb_revision", "", JCommandKind::Plain, 0},
  {0x1E9, "%sset,/par/mc/dozer/restartConnection,on", "", JCommandKind::Accepted, 0},
  {0x1EA, "%sset,/par/pwr/pb/r2/mode,on", "", JCommandKind::Accepted, 0},
  {0x1EC, "%sset,lock/beidou/sat,on", "", JCommandKind::Accepted, 0},
  {0x1ED, "%sset,lock/beidou/sat,off", "", JCommandKind::Accepted, 0},
  {0x1EF, "%sset,lock/beidou/b2,off", "", JCommandKind::Accepted, 0},
  {0x1F0, "%sset,lock/galileo/sat,on", "", JCommandKind::Accepted, 0},
  {0x1F1, "%sset,lock/galileo/sat,off", "", JCommandKind::Accepted, 0},
  {0x1F2, "%sset,/par/pos/navsys/galileo,on", "", JCommandKind::Accepted, 0},
  {0x1F4, "%sset,lock/qzss/sat,on", "", JCommandKind::Accepted, 0},
  {0x1F5, "%sset,lock/qzss/sat,off", "", JCommandKind::Accepted, 0},
  {0x1F6, "%sset,/par/lock/qzss/l2c,{on,on}", "", JCommandKind::Accepted, 0},
  {0x1F7, "%sset,/par/lock/qzss/l2c,{off,off}", "", JCommandKind::Accepted, 0},
  {0x1F8, "%sset,/par/lock/hd,on", "", JCommandKind::Accepted, 0},
  {0x1F9, "%sset,/par/pos/hd/source,visor", "", JCommandKind::Accepted, 0},
  {0x1FA, "%sset,/par/pos/hd/source,rtk", "", JCommandKind::Accepted, 0},
  {0x1FB, "%sset,/par/pos/hd/init/type,auto", "", JCommandKind::Accepted, 0},
  {0x1FC, "%sset,/par/pos/hd/len,%.3f", "antenna separation in metres", JCommandKind::Accepted, 0},
  {0x1FD, "%sset,/par/pos/hd/mode,on", "", JCommandKind::Accepted, 0},
  {0x1FE, "%sset,pos/rtk/visor/distmode,off", "", JCommandKind::Accepted, 0},
  {0x1FF, "%sset,/par/pos/hd/asmooth,off", "", JCommandKind::Accepted, 0},
  {0x200, "%sset,/par/pos/hd/l2,on", "", JCommandKind::Accepted, 0},
  {0x201, "%sset,/par/pos/hd/dcable,on", "", JCommandKind::Accepted, 0},
  {0x202, "%sset,/par/pos/hd/reset,on", "", JCommandKind::Accepted, 0},
  {0x203, "%sem,,nmea/VHD:%0.1f", "period in seconds", JCommandKind::Accepted, 0},
  {0x204, "%sem,%s,/msg/nelq/{RT,PG,SG,DP,XS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x205, "%sem,%s,/msg/nelq/{RT,PG,ND,SG,DP,XS,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x206, "%sem,%s,/msg/nelq/{RT,PG,LC,SG,DP,XS,SP,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x207, "%sem,%s,/msg/nelq/{RT,PG,ND,LC,SG,DP,XS,SP,GT,VG,UO:10.0,SI:2.0,EL:2.0,AZ:2.0,SS:2.0,DL:1.0,GA:0.2}:%0.1f", "receiver port path; output interval in seconds", JCommandKind::Accepted, 0},
  {0x20B, "%sset,/par/ins/elc/mode,on", "", JCommandKind::Accepted, 0},
  {0x20C, "%sset,/par/ins/elc/mode,off", "", JCommandKind::Accepted, 0},
  {0x20D, "%sprint,/par/ins/elc/mode", "", JCommandKind::Plain, 0},
  {0x20E, "%sset,/par/ins/elc/calib/mode,none", "", JCommandKind::Accepted, 0},
  {0x20F, "%sset,/par/ins/elc/calib/mode,level", "", JCommandKind::Accepted, 0},
  {0x210, "%sset,/par/ins/elc/calib/mode,compass", "", JCommandKind::Accepted, 0},
  {0x211, "%sset,/par/ins/elc/calib/mode,compassA", "", JCommandKind::Accepted, 0},
  {0x212, "%sprint,/par/ins/elc/calib/mode", "", JCommandKind::Plain, 0},
  {0x213, "%sprint,/par/ins/elc/calib/rtime", "", JCommandKind::Plain, 0},
  {0x214, "%sprint,/par/ins/elc/calib/date/level", "", JCommandKind::Plain, 0},
  {0x215, "%sprint,/par/ins/elc/calib/date/compass", "", JCommandKind::Plain, 0},
  {0x216, "%sprint,/par/ins/elc/calib/date/compassA", "", JCommandKind::Plain, 0},
  {0x217, "%sprint,/par/ins/elc/calib/need/level", "", JCommandKind::Plain, 0},
  {0x218, "%sprint,/par/ins/elc/calib/need/compass", "", JCommandKind::Plain, 0},
  {0x219, "%sprint,/par/ins/elc/calib/need/compassA", "", JCommandKind::Plain, 0},
  {0x21A, "%sem,%s,/msg/nelq/{LC}", "receiver port path", JCommandKind::Accepted, 0},
  {0x21B, "%sdm,%s,/msg/nelq/{LC}", "receiver port path", JCommandKind::Accepted, 0},
  {0x21C, "%sset,/par/ins/elc/level/range,%i", "range", JCommandKind::Accepted, 0},
  {0x21D, "", "the generic text, sent unchanged", JCommandKind::Plain, JMarkNoTag},
};

// Appends one converted placeholder; false when the value does not suit it.
bool AppendValue(std::string& out, char conversion, int precision, const JFill& value)
{
  // Sized for the longest number written below. A 64-bit integer needs at most 20 characters plus
  // the terminator. The largest finite double has 309 digits before the point; with a sign, the
  // point and 18 decimals, the highest precision among the rows, it takes 329. Text is appended
  // directly and does not pass through this buffer, so its length is not limited here. A new row
  // with a much higher precision has to be checked against the 512 bytes, because snprintf cuts
  // its output at the size it is given.
  char buffer[512];
  // The letter comes from the template and the type from the caller, and the two have to agree:
  // std::get_if looks at the alternative that the variant holds and converts nothing. The text "5"
  // is therefore refused for %i, and a char is refused for %s. Two cases accept a second type: u
  // also takes a signed integer that is not negative, and f also takes a signed integer. Text is
  // added to `out` only on the paths that return true, so a refusal leaves it as it was.
  switch (conversion) {
  case 's':
    // The text is copied whole: a precision in the template, as in %.3s, has no effect on it, and
    // an empty text leaves the field empty but still counts as a success. Line ends, quotes and
    // commas are not looked at here. FitsItsPlace answers for those and has to run first, which is
    // the order FormatJCommand keeps.
    if (const auto* text = std::get_if<std::string>(&value)) {
      out += *text;
      return true;
    }
    return false;
  case 'c':
    // Takes the char alternative alone. A string of one letter is refused, so the modem letter of
    // 0x060 has to be filled as the character 'a' and not as the text "a".
    if (const auto* c = std::get_if<char>(&value)) {
      out += *c;
      return true;
    }
    return false;
  case 'i':
  case 'd':
    // The letters i and d mean the same here and read the signed alternative alone. An unsigned
    // long long is refused even when its value would fit, so the caller has to choose the type of
    // the fill by the letter in the template. Zero and negative numbers pass, and -1 is written as
    // "-1". Whether the number makes sense for its parameter is for the caller to decide.
    if (const auto* i = std::get_if<long long>(&value)) {
      // The format follows the type held in the variant, not the letter in the template. Handing
      // the template's own %i to snprintf together with a long long would be undefined behaviour,
      // and the same mismatch would arise if a whole template went to snprintf.
      std::snprintf(buffer, sizeof buffer, "%lld", *i);
      out += buffer;
      return true;
    }
    return false;
  case 'u':
    // The unsigned alternative covers the full range, up to 18446744073709551615 for 64 bits,
    // which the signed branch below cannot reach. A fill holds one alternative at a time, so at
    // most one of the two branches applies.
    if (const auto* u = std::get_if<unsigned long long>(&value)) {
      std::snprintf(buffer, sizeof buffer, "%llu", *u);
      out += buffer;
      return true;
    }
    // Lets a count, such as the satellite count of 0x1D9, be filled with an ordinary signed
    // integer: 12 gives "12" from either type. The sign test is needed because -1 would otherwise
    // be written as "-1" into a place meant for an unsigned number. The pointer is tested before
    // it is read, so a text, a character or a double drops through to the refusal.
    if (const auto* i = std::get_if<long long>(&value); i && *i >= 0) {
      std::snprintf(buffer, sizeof buffer, "%lld", *i);
      out += buffer;
      return true;
    }
    return false;
  case 'f': {
    // A decimal place accepts whole numbers too: an interval filled as 1 or as 1.0 leaves as "1.0"
    // under %0.1f. The conversion to double is exact up to 2^53 in magnitude and rounds beyond
    // that. An unsigned long long, a character or a text is refused. The starting value 0.0 is not
    // what gets printed for a refused type, because that path returns before snprintf.
    double number = 0.0;
    if (const auto* d = std::get_if<double>(&value))
      number = *d;
    else if (const auto* i = std::get_if<long long>(&value))
      number = static_cast<double>(*i);
    else
      return false;
    // The star takes the precision as an argument, and -1, the sign that the template gave none,
    // becomes 6, the default of printf. The value is rounded, not cut: the memory factor of 0x09E
    // for a separation of 1 m is 0.76 - 0.18 = 0.58 and leaves as "0.6" under %0.1f. The template
    // thus decides the resolution that reaches the receiver; a %.3f in metres, as for the height
    // in 0x02E, resolves to one millimetre.
    std::snprintf(buffer, sizeof buffer, "%.*f", precision < 0 ? 6 : precision, number);
    out += buffer;
    return true;
  }
  // A letter other than s, c, i, d, u and f is refused, so a template with %x or %e yields no
  // command at all instead of one with a gap. A character such as '-' after the percent sign ends
  // up here as well, since FormatJCommand skips just digits and a precision before it takes the
  // letter. Supporting another letter means adding a case here; the scanner passes on whatever
  // letter it finds.
  default:
    return false;
  }
}

// The receiver reads a command up to its line end and a quoted text up to the next double quote,
// with no escape for either: a text holding a line end (anywhere), or a double quote where the
// template quotes it (the placeholder at [at, end] between quotes), or a comma in an unquoted
// text of a row marked JMarkBareText, would end its command or its field early and hand the rest
// to the receiver as further commands or fields.
bool FitsItsPlace(std::string_view templ, std::size_t at, std::size_t end, char conversion,
                  const JFill& value, std::uint8_t marks)
{
  // Null for any alternative but text, so this pointer serves both as the type test and as the
  // access to the characters.
  const auto* text = std::get_if<std::string>(&value);
  // Only a text in an %s place is examined further. A true result on this line does not say that
  // the value is suitable: a text given for %i passes here as well and is refused afterwards by
  // AppendValue, which compares letter and type. The two functions answer different questions, one
  // about the contents of a text and the other about its type, and a fill has to satisfy both.
  if (conversion != 's' || text == nullptr)
    return true;
  // Comes before the quoted and the bare case because it applies to both: quotes do not keep a
  // line end from ending the command. Either character is enough, so a lone line feed is refused
  // like a full CR LF pair. The text is refused whole and not trimmed. A user name that still
  // carries the line end of the file it was read from makes the formatting fail until the caller
  // strips it.
  if (text->find_first_of("\r\n") != std::string::npos)
    return false;
  // `at` is the index of the percent sign and `end` that of the conversion letter, so the
  // characters at `at` - 1 and `end` + 1 are the neighbours of the placeholder. In 0x073 both are
  // double quotes. In the {cmr,-1,y,%s} of 0x022 they are ',' and '}', which makes the place bare;
  // a quote on one side alone does not count either. The bounds tests stand before the accesses
  // because the index is unsigned, and 0 - 1 would wrap to a huge number.
  const bool quoted = at > 0 && templ[at - 1] == '"' && end + 1 < templ.size() && templ[end + 1] == '"';
  // Returning here keeps commas legal between quotes: the text a,b passes and the text a"b does
  // not. The marks of the row have no influence on a quoted place. In a bare place the comma is
  // tested just for rows with JMarkBareText: 0x05F refuses the number 12,34, while a row without
  // the mark accepts a comma. A new row whose bare text must remain one field therefore needs the
  // mark. It is tested as a bit, so it can stand beside others, as it does in 0x094.
  if (quoted)
    return text->find('"') == std::string::npos;
  // A bare field ends at the first ',': the rest would reach the receiver as further fields.
  return !(marks & JMarkBareText) || text->find(',') == std::string::npos;
}

} // namespace

// Finds the row by binary search, so kRows has to stay in ascending order of Number. A row
// inserted out of order may not be found, or may keep others from being found, and nothing reports
// it. The result points into the constant table: it stays valid for the whole run and must not be
// freed. Null means that the number has no row, as for the reserved 0x008, and has to be tested
// before the template is read. If a number stood in the table twice, the first of the two would be
// returned.
const JCommandRow* FindJCommandRow(jgps_CommandType number)
{
  const auto* end = std::end(kRows);
  // Gives the first row whose number is not less than the wanted one, which need not be a match.
  // The comparison takes a row on the left and a plain number on the right; std::lower_bound calls
  // it in that order, so no dummy row has to be built for the search. It must remain a strict
  // "less than": with "less than or equal" the search would step past the very row it is looking
  // for.
  const auto* row = std::lower_bound(std::begin(kRows), end, number,
                                     [](const JCommandRow& r, jgps_CommandType n) { return r.Number < n; });
  // The end test stands before the dereference, because a number above the last row, 0x21D, yields
  // `end`, one past the array. The second test sorts out the gaps: 0x008 lands on the row of
  // 0x009, whose number differs, and gives null, while 0x009 lands on the same row and returns it.
  return row != end && row->Number == number ? row : nullptr;
}

// Gives the whole table for a walk from index 0 to `count` - 1. An index is not a command number,
// because reserved numbers have no row: rows 0 to 7 hold 0x000 to 0x007, but row 8 already holds
// 0x009, and the distance grows with each further gap. To get from a number to its row, use
// FindJCommandRow. The array is constant and static, so the pointer may be kept and nothing has to
// be released.
const JCommandRow* JCommandRows(std::size_t& count)
{
  // std::size reads the length from the type of the array, so the count follows by itself when
  // rows are added or removed. The previous content of `count` is overwritten and does not matter.
  count = std::size(kRows);
  return kRows;
}

// Builds the tag that stands at the front of a tagged command: three upper-case hexadecimal digits
// between percent signs. 0x006 gives %006% and 0x21D gives %21D%. The number is not looked up, so
// a reserved number gets a tag as well, and the marks of a row are not consulted. For a row with
// JMarkNoTag it is the caller who has to hand FormatJCommand an empty tag instead of this one.
std::string JCommandTag(jgps_CommandType number)
{
  // The tag takes five characters and the terminator, which leaves two bytes spare. The mask in
  // the next statement is what keeps that length fixed.
  char tag[8];
  // In this format %% writes one percent sign, and %03X pads with zeros to three digits. The mask
  // keeps the lowest 12 bits, so a fourth digit cannot appear: 0x1234 would give %234%. Numbers
  // that differ only above those bits would share a tag, which does not happen within the table,
  // whose highest number is 0x21D. Numbers beyond 0xFFF would need a wider tag and a larger
  // buffer. The cast supplies the unsigned int that %X expects from a variadic argument.
  std::snprintf(tag, sizeof tag, "%%%03X%%", static_cast<unsigned>(number & 0xFFF));
  return tag;
}

// Fills a template and returns the command text. With the template of 0x006, the tag %006% and the
// values "/x" and 9600, the result is %006%set,/par/x/rate,9600. std::nullopt stands for a missing
// value, a value of the wrong type, a text that would break its field, an unsupported letter or a
// template that stops inside a placeholder; the caller cannot tell these apart. An empty template,
// as in 0x21D, gives an empty string, which is a success and not the same as std::nullopt. No line
// end is added to the result.
std::optional<std::string> FormatJCommand(std::string_view templ, std::string_view tag,
                                          const std::vector<JFill>& fills, std::uint8_t marks)
{
  // Collects the command while the scan advances. A refusal returns std::nullopt and drops this
  // half-built text, so a cut-off command does not reach the caller.
  std::string out;
  // Saves reallocations and has no influence on the result. The 64 bytes are an allowance for the
  // tag and the values on top of the template; a longer command makes the string grow as usual, so
  // no length limit follows from this number.
  out.reserve(templ.size() + 64);
  // Index of the value that the next placeholder takes. It moves on when a placeholder has taken a
  // value, so neither literal text nor the tag uses one up. In %sset,/par%s/rate,%i the first %s
  // is the tag, the second takes fills[0], and %i takes fills[1].
  std::size_t next = 0;
  bool first = true;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    const char c = templ[i];
    // Characters outside a placeholder are copied as they are, including braces, quotes and a
    // letter that directly follows a conversion. The template of 0x1CE depends on this:
    // %id%im%.6fs reads as %i, the letter d, %i, the letter m, %.6f and the letter s. With the
    // values 'N', 55, 30 and 12.5, its first group, %c%id%im%.6fs, becomes N55d30m12.500000s.
    if (c != '%') {
      out += c;
      continue;
    }
    // A doubled percent sign stands for one literal sign and takes no value. It has to be tested
    // before the conversion is parsed, where the second sign would be taken for the conversion
    // letter and refused. The bounds test lets a single sign at the very end of the template go on
    // to the parser, which rejects it there. The extra step of `i` passes over the second sign;
    // without it, that sign would open a placeholder of its own.
    if (i + 1 < templ.size() && templ[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // A conversion: optional flags and width digits, an optional precision, a letter.
    std::size_t j = i + 1;
    // Digits before the point are read past and not kept, so a width or a leading zero does not
    // change the output: %0.1f writes the same text as %.1f, and %03i would write 7 as "7".
    // Afterwards `j` stands on the point or on the letter. The bounds test precedes each access
    // because a string_view need not be followed by a terminator that would stop the loop.
    while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9')
      ++j;
    // -1 records that the template gives no precision, which differs from a precision of 0: 2.7 is
    // written as 2.700000 under %f and as 3 under %.0f. AppendValue turns the -1 into the default.
    int precision = -1;
    if (j < templ.size() && templ[j] == '.') {
      precision = 0;
      // Steps over the point first and then builds the number digit by digit: for %.18f the
      // precision runs through 0, 1 and 18. A point without digits, as in %.f, leaves 0, as it
      // does in printf. The result matters for the letter f alone; AppendValue does not use it for
      // the other letters.
      for (++j; j < templ.size() && templ[j] >= '0' && templ[j] <= '9'; ++j)
        precision = precision * 10 + (templ[j] - '0');
    }
    // Catches a template that breaks off inside a placeholder, such as one ending in a lone
    // percent sign or in %0.1. The test has to stand before the letter is read, since `j` may be
    // one past the last character here.
    if (j >= templ.size())
      return std::nullopt;
    const char conversion = templ[j];
    // An %s that starts at index 0 stands for the tag and takes no value; an %s anywhere else is
    // an ordinary text place. The tag goes in as given and is not scanned again, so its own
    // percent signs stay in the output. Rows such as 0x0CE carry JMarkNoTag although their
    // template begins with %s: with an empty tag their command simply begins with "set". A
    // template without that %s, such as #OFF#, has no place for a tag, and one that is passed
    // along does not appear in the result.
    if (first && i == 0 && conversion == 's') {
      out += tag;
    } else {
      // The order of the three tests matters. The count comes first, because fills[next] must not
      // be read past the end of the vector. FitsItsPlace comes before AppendValue, because
      // AppendValue looks at the type alone and appends a text whatever it contains. If 0x006 is
      // given just a port path, %i finds `next` equal to fills.size(), and the whole command is
      // refused, including the part that was already built.
      if (next >= fills.size() || !FitsItsPlace(templ, i, j, conversion, fills[next], marks) ||
          !AppendValue(out, conversion, precision, fills[next]))
        return std::nullopt;
      // Each placeholder uses up one value, even where several stand for the same quantity. The
      // template of 0x032 has a port path and six periods, so it needs seven values, with the
      // period given six times. With only the path and one period, the second period place finds
      // no value left, and the result is std::nullopt.
      ++next;
    }
    first = false;
    // Moves to the conversion letter, and the increment of the loop then goes on to the character
    // after it. Without this step the rest of the placeholder would be copied as literal text: 1.0
    // under %0.1f would come out as 1.00.1f.
    i = j;
  }
  // Reached when each placeholder found a suitable value. The number of values is not compared
  // with the number of placeholders at this point: values beyond the last placeholder are left
  // unused and do not make the call fail, whereas one value too few has already ended it above.
  return out;
}
