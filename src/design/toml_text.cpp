#include "design/toml_text.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string_view>

namespace perfo::design {
namespace {

// A key as TOML writes it: bare when it is letters, digits, '-' and '_'
// only, else a basic string with its quotes, backslashes and control
// characters escaped.
std::string KeyText(std::string_view key) {
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
  if (bare) return std::string(key);
  std::string text = "\"";
  for (char c : key) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (u < 0x20 || u == 0x7f) {
      static const char kHex[] = "0123456789ABCDEF";
      text += "\\u00";
      text += kHex[u >> 4];
      text += kHex[u & 15];
    } else {
      text += c;
    }
  }
  return text + "\"";
}

void ValueText(std::ostringstream& out, const toml::node& node);

void InlineTableText(std::ostringstream& out, const toml::table& t) {
  out << "{ ";
  bool first = true;
  for (const auto& [k, v] : t) {
    if (!first) out << ", ";
    first = false;
    out << KeyText(k.str()) << " = ";
    ValueText(out, v);
  }
  out << (first ? "}" : " }");
}

void ValueText(std::ostringstream& out, const toml::node& node) {
  if (const toml::table* t = node.as_table()) {
    InlineTableText(out, *t);
  } else if (const toml::array* a = node.as_array()) {
    out << "[ ";
    bool first = true;
    for (const toml::node& v : *a) {
      if (!first) out << ", ";
      first = false;
      ValueText(out, v);
    }
    out << (first ? "]" : " ]");
  } else {
    // A plain value: the library quotes strings as values correctly.
    node.visit([&out](const auto& v) { out << v; });
  }
}

// Whether every element of an array is a table (written as [[name]]).
bool ArrayOfTables(const toml::node& node) {
  const toml::array* a = node.as_array();
  return a && !a->empty() &&
         std::all_of(a->begin(), a->end(), [](const toml::node& v) { return v.is_table(); });
}

void TableText(std::ostringstream& out, const toml::table& t, const std::string& path) {
  for (const auto& [k, v] : t) {
    if (v.is_table() || ArrayOfTables(v)) continue;
    out << KeyText(k.str()) << " = ";
    ValueText(out, v);
    out << '\n';
  }
  for (const auto& [k, v] : t) {
    const std::string name = (path.empty() ? "" : path + ".") + KeyText(k.str());
    if (const toml::table* sub = v.as_table()) {
      out << "\n[" << name << "]\n";
      TableText(out, *sub, name);
    } else if (ArrayOfTables(v)) {
      for (const toml::node& element : *v.as_array()) {
        out << "\n[[" << name << "]]\n";
        TableText(out, *element.as_table(), name);
      }
    }
  }
}

// The TOML text of a whole document, every key written as it must be.
}  // namespace

std::string TomlText(const toml::table& root) {
  std::ostringstream out;
  TableText(out, root, "");
  std::string text = out.str();
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

bool ReadsBackAs(const std::string& text, const toml::table& root) {
  try {
    return toml::parse(text, std::string_view("side file")) == root;
  } catch (const toml::parse_error&) {
    return false;
  }
}

}  // namespace perfo::design
