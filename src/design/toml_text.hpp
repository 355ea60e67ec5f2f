#pragma once
// The text of a TOML table as the side file is written when the TOML
// library's own text would not read back (it writes some quoted keys bare):
// every key quoted where it must be, tables and arrays of tables as TOML
// writes them; and the check that a text reads back to a table.

#include <toml++/toml.h>

#include <string>

namespace perfo::design {

// The table's text.
std::string TomlText(const toml::table& root);
// Whether `text` parses to exactly `root`.
bool ReadsBackAs(const std::string& text, const toml::table& root);

}  // namespace perfo::design
