#pragma once
// The pieces the readers and writers of the side file's tables share (kept
// out of the public header): a word chosen from a list, the checker that
// reads a table's keys and names a bad value with its key and line, and the
// writers' helpers.

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "design/side_file.hpp"

namespace perfo::design::side_tables {

struct Choice {
  const char* text;
  std::int16_t value;
};

class Checker {
 public:
  Checker(SideFileRead& read, const char* table) : read_(read), table_(table) {}

  void Problem(const toml::node& node, std::string_view key, std::string_view reason) {
    std::string text = "line " + std::to_string(node.source().begin.line) + ": ";
    text += table_;
    text += '.';
    text += key;
    text += ": ";
    text += reason;
    read_.problems.push_back(std::move(text));
  }

  void PassCount(const toml::table& t, std::int16_t& out) {
    const toml::node* n = t.get("passes");
    if (!n) return;
    const std::optional<std::int64_t> v = n->value_exact<std::int64_t>();
    if (!v || !IsPassCount(static_cast<int>(std::clamp<std::int64_t>(*v, -1, 99)))) {
      Problem(*n, "passes", "must be 1, 2, 4, 6 or 8");
      return;
    }
    out = static_cast<std::int16_t>(*v);
  }

  template <typename Enum, std::size_t N>
  void Word(const toml::table& t, const char* key, const Choice (&choices)[N], Enum& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    if (const std::optional<std::string_view> s = n->value<std::string_view>()) {
      for (const Choice& c : choices) {
        if (*s == c.text) {
          out = static_cast<Enum>(c.value);
          return;
        }
      }
    }
    std::string reason = "must be";
    for (std::size_t i = 0; i < N; ++i) {
      reason += i == 0 ? " \"" : (i + 1 == N ? " or \"" : ", \"");
      reason += choices[i].text;
      reason += '"';
    }
    Problem(*n, key, reason);
  }

  void Width(const toml::table& t, const char* key, std::optional<double>& out) {
    Number(t, key, 0, 1000, "a lane width in inches, 0 to 1000", out);
  }

  // A number from `low` to `high` (inclusive).
  void Number(const toml::table& t, const char* key, double low, double high, const char* what,
              std::optional<double>& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    const std::optional<double> v = n->value<double>();
    if (!v || !std::isfinite(*v) || *v < low || *v > high) {
      Problem(*n, key, std::string("must be ") + what);
      return;
    }
    out = *v;
  }
  void Number(const toml::table& t, const char* key, double low, double high, const char* what,
              double& out) {
    std::optional<double> v;
    Number(t, key, low, high, what, v);
    if (v) out = *v;
  }

  // A number from 0 to `high` where 0 asks for the program's default, as
  // the dialogs' fields marked so: a 0 reads as no value.
  void ZeroIsDefault(const toml::table& t, const char* key, double high, const char* what,
                     std::optional<double>& out) {
    Number(t, key, 0, high, what, out);
    if (out && *out == 0) out.reset();
  }

  // A number above 0 up to `high`.
  void Positive(const toml::table& t, const char* key, double high, const char* what,
                std::optional<double>& out) {
    const std::size_t before = read_.problems.size();
    Number(t, key, 0, high, what, out);
    if (read_.problems.size() == before && out && *out == 0) {
      Problem(*t.get(key), key, std::string("must be ") + what);
      out.reset();
    }
  }

  // A whole number from `low` to `high`.
  void Whole(const toml::table& t, const char* key, std::int64_t low, std::int64_t high,
             const char* what, std::optional<std::int32_t>& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    const std::optional<std::int64_t> v = n->value_exact<std::int64_t>();
    if (!v || *v < low || *v > high) {
      Problem(*n, key, std::string("must be ") + what);
      return;
    }
    out = static_cast<std::int32_t>(*v);
  }

  void Flag(const toml::table& t, const char* key, bool& out) {
    const toml::node* n = t.get(key);
    if (!n) return;
    if (const std::optional<bool> v = n->value_exact<bool>()) {
      out = *v;
      return;
    }
    Problem(*n, key, "must be true or false");
  }

  // The table under `name`, or nothing (a value that is no table reported).
  const toml::table* Table(const toml::table& root) {
    const toml::node* node = root.get(table_);
    if (!node) return nullptr;
    const toml::table* t = node->as_table();
    if (!t) {
      read_.problems.push_back("line " + std::to_string(node->source().begin.line) + ": " + table_ +
                               ": must be a table of keys");
    }
    return t;
  }

 private:
  SideFileRead& read_;
  const char* table_;
};

template <std::size_t N>
inline const char* WordOf(const Choice (&choices)[N], std::int16_t value) {
  for (const Choice& c : choices) {
    if (c.value == value) return c.text;
  }
  return choices[0].text;
}

// The table `name` of the root, made when missing (a value that is no table
// is replaced).
inline toml::table& TableOf(toml::table& root, const char* name) {
  if (const toml::node* n = root.get(name); n && !n->is_table()) root.erase(name);
  if (!root[name].as_table()) root.insert_or_assign(name, toml::table{});
  return *root[name].as_table();
}

inline void SetOptional(toml::table& t, const char* key, const std::optional<double>& v) {
  if (v) {
    t.insert_or_assign(key, *v);
  } else {
    t.erase(key);
  }
}

}  // namespace perfo::design::side_tables
