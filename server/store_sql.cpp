/*
 * Builds the table definitions from the caller's type names and picks the query that dumps a
 * table. Columns named here have to match the stores' inserts.
 */
#include "server/store_sql.h"

std::string StoreSchema(std::string_view idColumn, std::string_view integer) {
  const std::string id = "id " + std::string(idColumn);
  // The leading space lets it follow a column name directly: "seq" with "INTEGER" becomes "seq
  // INTEGER NOT NULL".
  const std::string n = " " + std::string(integer) + " NOT NULL";
  // The UNIQUE on launches includes the count: 5 and then 8 on one day are two rows, while 8 sent
  // again is a repeat.
  return "CREATE TABLE IF NOT EXISTS launches (" + id + ", device_id TEXT NOT NULL, launches" + n +
         ", update_time TEXT NOT NULL, app_key TEXT NOT NULL, channel" + n +
         ", country TEXT NOT NULL, version TEXT NOT NULL, UNIQUE (device_id, update_time, launches));"
         "CREATE TABLE IF NOT EXISTS errors (" +
         id + ", report TEXT NOT NULL, apk_name TEXT NOT NULL);CREATE TABLE IF NOT EXISTS installs (" + id +
         ", count" + n + ", app_key TEXT NOT NULL);CREATE TABLE IF NOT EXISTS events (" + id +
         ", device_id TEXT NOT NULL, seq" + n + ", name TEXT NOT NULL, label TEXT NOT NULL, utc_ms" + n +
         ", UNIQUE (device_id, seq));";
}

// The name only selects a fixed query and never becomes part of the SQL.
const char* DumpQuery(std::string_view table) {
  if (table == "launches")
    return "SELECT device_id, launches, update_time, app_key, channel, country, version FROM launches ORDER BY id";
  if (table == "errors") return "SELECT report, apk_name FROM errors ORDER BY id";
  if (table == "installs") return "SELECT count, app_key FROM installs ORDER BY id";
  if (table == "events") return "SELECT device_id, seq, name, label, utc_ms FROM events ORDER BY id";
  return nullptr;
}
