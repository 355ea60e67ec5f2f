#include "layout/hole_sizes.hpp"

#include <charconv>
#include <cmath>
#include <memory>

#include "platform/sys/error_code.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {
namespace {

constexpr std::size_t kMaxTableBytes = 64 * 1024;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view NextWord(std::string_view& text) { return NextTableWord(text); }

// A plain positive decimal ("0.760", ".75", "3") or nothing.
bool PlainNumber(std::string_view word, double& value) {
  if (word.empty() || word.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  const std::from_chars_result r = std::from_chars(word.data(), word.data() + word.size(), value);
  return r.ec == std::errc() && r.ptr == word.data() + word.size() && std::isfinite(value);
}

bool EndsWith(std::string_view word, std::string_view suffix) {
  return word.size() > suffix.size() && word.substr(word.size() - suffix.size()) == suffix;
}

// A length in inches: "0.760" or "19.3mm". Tolerances may be 0.
bool Length(std::string_view word, double& inches) {
  double scale = 1;
  if (EndsWith(word, "mm")) {
    word.remove_suffix(2);
    scale = 1 / 25.4;
  }
  if (!PlainNumber(word, inches)) return false;
  inches *= scale;
  return inches < 100;
}

// A thread's pitch in inches: "16tpi" or "1.5mm".
bool Pitch(std::string_view word, double& inches) {
  if (EndsWith(word, "tpi")) {
    word.remove_suffix(3);
    double tpi = 0;
    if (!PlainNumber(word, tpi) || !(tpi >= 1) || tpi > 100) return false;
    inches = 1 / tpi;
    return true;
  }
  if (!EndsWith(word, "mm")) return false;
  return Length(word, inches) && inches > 0 && inches < 0.5;
}

bool ParseTube(std::string_view rest, TubeHoleSize& t) {
  double* const fields[] = {&t.tubeOD, &t.standard,   &t.standardUnder,
                            &t.close,  &t.closeUnder, &t.over};
  for (double* f : fields)
    if (!Length(NextWord(rest), *f)) return false;
  // A hole a tube goes into: over the tube even at its under tolerance.
  return NextWord(rest).empty() && t.tubeOD > 0 && t.standard - t.standardUnder > t.tubeOD &&
         t.close - t.closeUnder > t.tubeOD;
}

bool ParseTap(std::string_view rest, TapSize& t) {
  if (!Length(NextWord(rest), t.rod) || !Pitch(NextWord(rest), t.pitch) ||
      !Length(NextWord(rest), t.tapDrill))
    return false;
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
  // The name goes into program comments: no parentheses, which would end one.
  if (rest.empty() || rest.size() > 40 || rest.find_first_of("()") != std::string_view::npos)
    return false;
  t.thread = std::string(rest);
  return t.rod > 0 && t.tapDrill > t.rod - 2 * t.pitch && t.tapDrill < t.rod;
}

std::string Inches(double value) {
  char buffer[64];
  const std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  return std::string(buffer, r.ptr);
}

}  // namespace

HoleSizeTableRead ParseHoleSizeTable(std::string_view text) {
  HoleSizeTableRead read;
  int number = 0;
  while (!text.empty() || number == 0) {
    ++number;
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const std::string_view kind = NextWord(line);
    if (kind.empty()) {
      if (text.empty()) break;
      continue;
    }
    bool ok = false;
    if (kind == "tube") {
      TubeHoleSize t;
      ok = ParseTube(line, t);
      if (ok) read.table.tubes.push_back(t);
    } else if (kind == "tap") {
      TapSize t;
      ok = ParseTap(line, t);
      if (ok) read.table.taps.push_back(std::move(t));
    }
    if (!ok) {
      read.error = "line " + std::to_string(number) + ": not a tube or tap size";
      read.table = {};
      return read;
    }
  }
  if (read.table.tubes.empty() && read.table.taps.empty()) read.error = "no hole sizes";
  return read;
}

std::string_view NextTableWord(std::string_view& text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  std::size_t n = 0;
  while (n < text.size() && !IsSpace(text[n])) ++n;
  const std::string_view word = text.substr(0, n);
  text.remove_prefix(n);
  return word;
}

std::string ReadTableFile(const std::string& path, std::string& text) {
  text.clear();
  auto in = sys::OpenForReading(path, /*followLinks=*/true);
  if (!in) return sys::ErrorText(in.error());
  for (int c = (*in)->Get(); c != sys::InputChannel::kEnd; c = (*in)->Get()) {
    if (text.size() == kMaxTableBytes) return "more than 64 KB";
    text.push_back(static_cast<char>(c));
  }
  if ((*in)->error() != sys::ErrorCode::None) return sys::ErrorText((*in)->error());
  return {};
}

HoleSizeTableRead ReadHoleSizeTable(const std::string& path) {
  HoleSizeTableRead read;
  std::string text;
  read.error = ReadTableFile(path, text);
  if (!read.error.empty()) return read;
  return ParseHoleSizeTable(text);
}

const TubeHoleSize* FindTubeHole(const HoleSizeTable& table, double tubeOD) {
  for (const TubeHoleSize& t : table.tubes)
    if (std::fabs(t.tubeOD - tubeOD) <= kHoleSizeMatch) return &t;
  return nullptr;
}

const TapSize* FindTap(const HoleSizeTable& table, double rod) {
  for (const TapSize& t : table.taps)
    if (std::fabs(t.rod - rod) <= kHoleSizeMatch) return &t;
  return nullptr;
}

DrilledHole DrilledHoleOf(const HoleSizeTable& table, RecordKind kind, double diameter,
                          TubeFit fit) {
  DrilledHole hole;
  hole.diameter = diameter;
  if (kind == RecordKind::TubeHole) {
    const TubeHoleSize* t = FindTubeHole(table, diameter);
    if (t == nullptr) {
      hole.problem =
          "no tube-hole size for " + Inches(diameter) + " in. tubes in " + kHoleSizesFileName;
      return hole;
    }
    hole.diameter = fit == TubeFit::Close ? t->close : t->standard;
    hole.under = fit == TubeFit::Close ? t->closeUnder : t->standardUnder;
    hole.over = t->over;
  } else if (kind == RecordKind::TieRod) {
    const TapSize* t = FindTap(table, diameter);
    if (t == nullptr) {
      hole.problem =
          "no tap size for " + Inches(diameter) + " in. tie rods in " + kHoleSizesFileName;
      return hole;
    }
    hole.diameter = t->tapDrill;
    hole.blind = true;
    hole.tap = t;
  }
  return hole;
}

}  // namespace perfo::layout
