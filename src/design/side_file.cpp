#include "design/side_file.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>

#include "platform/sys/files.hpp"

namespace perfo::design {
namespace {

constexpr const char* kPassTable = "tube_passes";

struct Choice {
  const char* text;
  std::int16_t value;
};
constexpr Choice kArrangements[] = {{"quadrant", 1}, {"ribbon", 2}};
constexpr Choice kDirections[] = {{"horizontal", 1}, {"vertical", 2}};

class Checker {
 public:
  explicit Checker(SideFileRead& read) : read_(read) {}

  void Problem(const toml::node& node, std::string_view key, std::string_view reason) {
    std::string text = "line " + std::to_string(node.source().begin.line) + ": ";
    text += kPassTable;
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
    const toml::node* n = t.get(key);
    if (!n) return;
    const std::optional<double> v = n->value<double>();
    if (!v || !std::isfinite(*v) || *v < 0 || *v > 1000) {
      Problem(*n, key, "must be a lane width in inches, 0 to 1000");
      return;
    }
    out = *v;
  }

 private:
  SideFileRead& read_;
};

void TakeValues(const toml::table& root, SideFileRead& read) {
  Checker check(read);
  const toml::node* node = root.get(kPassTable);
  if (!node) return;
  const toml::table* t = node->as_table();
  if (!t) {
    read.problems.push_back("line " + std::to_string(node->source().begin.line) + ": " +
                            kPassTable + ": must be a table of keys");
    return;
  }
  PassSettings& p = read.data.passes;
  check.PassCount(*t, p.Passes);
  check.Word(*t, "arrangement", kArrangements, p.Arrangement);
  check.Word(*t, "ribbon_lanes", kDirections, p.RibbonLanes);
  check.Width(*t, "horizontal_lane_width", p.HorizontalLaneWidth);
  check.Width(*t, "vertical_lane_width", p.VerticalLaneWidth);
}

std::string ParseProblem(const toml::parse_error& e) {
  return "line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
}

template <std::size_t N>
const char* WordOf(const Choice (&choices)[N], std::int16_t value) {
  for (const Choice& c : choices) {
    if (c.value == value) return c.text;
  }
  return choices[0].text;
}

void SetPassTable(toml::table& root, const PassSettings& p) {
  toml::table* t = root[kPassTable].as_table();
  if (!t) {
    root.insert_or_assign(kPassTable, toml::table{});
    t = root[kPassTable].as_table();
  }
  t->insert_or_assign("passes", static_cast<std::int64_t>(p.Passes));
  t->insert_or_assign("arrangement",
                      WordOf(kArrangements, static_cast<std::int16_t>(p.Arrangement)));
  t->insert_or_assign("ribbon_lanes",
                      WordOf(kDirections, static_cast<std::int16_t>(p.RibbonLanes)));
  const std::pair<const char*, const std::optional<double>*> widths[] = {
      {"horizontal_lane_width", &p.HorizontalLaneWidth},
      {"vertical_lane_width", &p.VerticalLaneWidth}};
  for (const auto& [key, width] : widths) {
    if (*width) {
      t->insert_or_assign(key, **width);
    } else {
      t->erase(key);
    }
  }
}

}  // namespace

bool IsPassCount(int passes) {
  return passes == 1 || passes == 2 || passes == 4 || passes == 6 || passes == 8;
}

std::string SideFilePath(std::string_view dataFilePath) {
  const sys::PathParts parts = sys::SplitPath(dataFilePath);
  bool lower = false;
  for (char c : parts.extension) lower = lower || std::islower(static_cast<unsigned char>(c));
  return parts.directory + parts.name + (lower ? ".toml" : ".TOML");
}

SideFileRead ParseSideFile(std::string_view text) {
  SideFileRead read;
  read.present = true;
  try {
    const toml::table root = toml::parse(text, std::string_view("side file"));
    TakeValues(root, read);
  } catch (const toml::parse_error& e) {
    read.problems.push_back(ParseProblem(e));
  }
  return read;
}

namespace {

// The whole text of a file; nothing when it does not exist.
sys::Result<std::optional<std::string>> ReadWhole(const std::string& path) {
  if (!sys::NameExists(path)) return std::optional<std::string>{};
  auto in = sys::OpenForReading(path);
  if (!in) {
    if (in.error() == sys::ErrorCode::FileNotFound) return std::optional<std::string>{};
    return sys::Unexpected(in.error());
  }
  std::string text;
  sys::InputChannel& channel = **in;
  for (int c = channel.Get(); c != sys::InputChannel::kEnd; c = channel.Get())
    text.push_back(static_cast<char>(c));
  const sys::ErrorCode failed = channel.error();
  (void)channel.Close();
  if (failed != sys::ErrorCode::None) return sys::Unexpected(failed);
  return std::optional<std::string>{std::move(text)};
}

}  // namespace

SideFileRead ReadSideFile(const std::string& path) {
  sys::Result<std::optional<std::string>> text = ReadWhole(path);
  if (!text) {
    SideFileRead read;
    read.present = true;
    read.openError = text.error();
    return read;
  }
  if (!*text) return SideFileRead{};
  return ParseSideFile(**text);
}

SideFileText RewriteSideFile(std::string_view original, const SideData& data) {
  SideFileText out;
  toml::table root;
  try {
    root = toml::parse(original, std::string_view("side file"));
  } catch (const toml::parse_error& e) {
    out.problem = ParseProblem(e);
    return out;
  }
  if (const toml::node* n = root.get(kPassTable); n && !n->is_table()) root.erase(kPassTable);
  SetPassTable(root, data.passes);
  std::ostringstream text;
  text << root << '\n';
  out.text = text.str();
  return out;
}

SideFileWrite WriteSideFile(const std::string& path, const SideData& data) {
  SideFileWrite result;
  sys::Result<std::optional<std::string>> present = ReadWhole(path);
  if (!present) {
    result.error = present.error();
    return result;
  }
  const SideFileText text = RewriteSideFile(present->value_or(std::string()), data);
  if (!text.problem.empty()) {
    result.problem = text.problem;
    return result;
  }
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!out) {
    result.error = out.error();
    return result;
  }
  (*out)->Put(text.text);
  if (sys::Status s = (*out)->Close(); !s) result.error = s.error();
  return result;
}

}  // namespace perfo::design
