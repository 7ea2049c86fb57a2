// The site database's side of the dozer production for tests: a positions table and the position
// procedure the production calls over it, returning its fourteen columns (machine, time, east,
// north, elevation, blade state, roll, pitch, speed, heading, delay, activity, operator, spare) for
// one machine or, with machine id 0, every machine, between two times inclusive.
#pragma once

namespace productiondb {

inline constexpr const char* kPositionsProcedure =
    "CREATE TABLE positions (machine integer, at timestamp, e float8, n float8, z float8, state boolean,"
    " roll float8, pitch float8, speed float8, heading float8, delay integer, activity integer,"
    " operator integer, spare integer);"
    "CREATE FUNCTION \"spGetMachinePositions\"(machineid integer, startdate timestamp, enddate timestamp)"
    " RETURNS TABLE (machine integer, at timestamp, e float8, n float8, z float8, state boolean, roll float8,"
    " pitch float8, speed float8, heading float8, delay integer, activity integer, operator integer,"
    " spare integer) AS $$ SELECT * FROM positions WHERE (machineid = 0 OR positions.machine = machineid)"
    " AND positions.at >= startdate AND positions.at <= enddate $$ LANGUAGE sql;";

} // namespace productiondb
