#pragma once

#include <string>
#include <string_view>

// The SQL both stores share: the tables (each store names its own type of row id, "INTEGER
// PRIMARY KEY" or "BIGSERIAL PRIMARY KEY", and of whole numbers) and what --dump reads.
std::string StoreSchema(std::string_view idColumn, std::string_view integer);
// The SELECT of a table's rows in the order stored, or null when `table` is none of the four.
const char* DumpQuery(std::string_view table);
