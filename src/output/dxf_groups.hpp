#pragma once
// The group pairs of a DXF drawing (a code line and a value line: ended by
// CR LF with the code right-aligned in three places, as the layout's
// drawings write them, or by LF with the code as it is, as the baffle
// drawings do) and the entities the program's R12 drawings are made of. Lengths with six decimals
// in the fixed text form; a value that has no such form (not finite) is written 0.

#include <string>
#include <string_view>

#include "output/shop_units.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

enum class DxfLines : unsigned char { AlignedCrLf, PlainLf };

class DxfGroups {
 public:
  explicit DxfGroups(sys::OutputChannel& out, DxfLines lines = DxfLines::AlignedCrLf)
      : out_(out), lines_(lines) {}
  void Pair(int code, std::string_view value) {
    std::string line = std::to_string(code);
    const bool aligned = lines_ == DxfLines::AlignedCrLf;
    if (aligned) line.insert(0, code < 10 ? "  " : code < 100 ? " " : "");
    const std::string_view end = aligned ? "\r\n" : "\n";
    out_.Put(line);
    out_.Put(end);
    out_.Put(value);
    out_.Put(end);
  }
  void Number(int code, double v) {
    const std::string text = FixedText(v, 6);
    Pair(code, text.empty() ? "0.0" : text);
  }
  // A point of group codes `code`, `code` + 10 and `code` + 20 (z 0).
  void Point(int code, double x, double y) {
    Number(code, x);
    Number(code + 10, y);
    Number(code + 20, 0);
  }
  void Circle(double x, double y, double r, std::string_view layer, bool dashed = false) {
    Pair(0, "CIRCLE");
    Pair(8, layer);
    if (dashed) Pair(6, "DASHED");
    Point(10, x, y);
    Number(40, r);
  }
  void Line(double x1, double y1, double x2, double y2, std::string_view layer,
            bool dashed = false) {
    Pair(0, "LINE");
    Pair(8, layer);
    if (dashed) Pair(6, "DASHED");
    Point(10, x1, y1);
    Point(11, x2, y2);
  }

 private:
  sys::OutputChannel& out_;
  DxfLines lines_;
};

}  // namespace perfo::output
