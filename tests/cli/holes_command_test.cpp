// perfograph holes and the hole edits through calc, csv, sort and dxf, run as
// the built program in a fresh current directory.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/png_read.hpp"
#include "support/program_run.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

using perfo::test::ReadFile;
using perfo::test::TempDir;

using Outcome = test::ProgramRun;

// Runs the program with `args` (shell words) in the current directory.
Outcome Perfograph(const std::string& args) { return test::RunProgram(PERFO_PROGRAM, args); }

long TubeCount(const std::string& out) {
  const std::size_t at = out.find("Tube Count: ");
  return at == std::string::npos ? -1 : std::stol(out.substr(at + 12));
}

struct Row {
  std::string kind, x, y, id, state;
};
// The CSV rows of the holes, by position text.
std::map<std::string, Row> CsvRows(const std::string& text) {
  std::map<std::string, Row> rows;
  std::size_t at = text.find("\r\n") + 2;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    std::vector<std::string> f;
    for (std::size_t p = at;;) {
      const std::size_t comma = text.find(',', p);
      if (comma == std::string::npos || comma > end) {
        f.push_back(text.substr(p, end - p));
        break;
      }
      f.push_back(text.substr(p, comma - p));
      p = comma + 1;
    }
    if (f.size() >= 7) rows[f[1] + "," + f[2]] = {f[0], f[1], f[2], f[f.size() - 2], f.back()};
    at = end + 2;
  }
  return rows;
}

TEST(HolesCommand, EditsLiveWithTheDesignAndEveryOutputHonoursThem) {
  TempDir dir;
  std::filesystem::copy_file(std::string(PERFO_SOURCE_DIR) + "/examples/TRIANGLE.PFG", "JOB.PFG");
  Outcome r = Perfograph("calc JOB.PFG --yes");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const long plain = TubeCount(r.out);
  ASSERT_EQ(Perfograph("csv PLAIN.CSV").exitCode, 0);
  const std::map<std::string, Row> before = CsvRows(ReadFile("PLAIN.CSV"));
  // Every tube hole and tie rod has an id, no two the same.
  std::set<std::string> ids;
  for (const auto& [at, row] : before) {
    if (row.kind == "BoltHole") {
      EXPECT_EQ(row.id, "");
      continue;
    }
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_EQ(row.state, row.kind == "TieRod" ? "tie_rod" : "tube");
  }

  r = Perfograph("holes JOB.PFG --plug 12-7 12-8 --remove 1-3 --tie-rod 5-1 --add 1.25,-3.5 --yes");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Plugged: 12-7, 12-8"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Tube count with the edits: " + std::to_string(plain - 1)),
            std::string::npos)
      << r.out;
  r = Perfograph("calc JOB.PFG --yes");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TubeCount(r.out), plain - 1 - 1 + 1);
  EXPECT_NE(r.out.find("Hole edits: 2 plugged, 1 removed, 1 made tie rods, 1 added"),
            std::string::npos)
      << r.out;

  for (const char* step : {"as calculated", "after the sort"}) {
    SCOPED_TRACE(step);
    ASSERT_EQ(Perfograph("csv --force EDITED.CSV").exitCode, 0);
    const std::map<std::string, Row> after = CsvRows(ReadFile("EDITED.CSV"));
    std::map<std::string, std::string> stateOf;
    for (const auto& [at, row] : after) {
      if (row.kind == "BoltHole") continue;
      stateOf[row.id.empty() ? "added " + at : row.id] = row.state;
      // A hole that was there keeps its id.
      if (!row.id.empty() && before.count(at)) {
        EXPECT_EQ(row.id, before.at(at).id) << at;
      }
    }
    EXPECT_EQ(stateOf["12-7"], "plugged");
    EXPECT_EQ(stateOf["12-8"], "plugged");
    EXPECT_EQ(stateOf["5-1"], "tie_rod");
    EXPECT_FALSE(stateOf.count("1-3"));
    EXPECT_EQ(stateOf["added 1.2500,-3.5000"], "added");
    ASSERT_EQ(Perfograph("sort").exitCode, 0);
  }

  // The tube map names every tube hole and tie rod and the removed hole by
  // its id, and a real SVG reader renders it.
  ASSERT_EQ(Perfograph("map MAP.SVG").exitCode, 0);
  const std::string map = ReadFile("MAP.SVG");
  for (const char* id : {">12-7<", ">5-1<", ">1-3<", ">1-1<"})
    EXPECT_NE(map.find(id), std::string::npos) << id;
  std::size_t texts = 0;
  for (std::size_t at = map.find("<text"); at != std::string::npos; at = map.find("<text", at + 1))
    ++texts;
  // Every id of the layout before the edits, and the legend's lines.
  EXPECT_EQ(texts, ids.size() + 2);
  EXPECT_NE(map.find("plugged 2 ("), std::string::npos);
  EXPECT_EQ(std::system("rsvg-convert MAP.SVG -o MAP.PNG"), 0);
  // The same map as a PDF page, its ids forced at any scale.
  ASSERT_EQ(Perfograph("map MAP.PDF --numbers all").exitCode, 0);
  ASSERT_EQ(std::system("pdftotext MAP.PDF MAP.TXT"), 0);
  const std::string page = ReadFile("MAP.TXT");
  for (const char* want : {"TUBE MAP, scale", "plugged 2 (", "12-7", "5-1", "1-3"})
    EXPECT_NE(page.find(want), std::string::npos) << want;

  ASSERT_EQ(Perfograph("dxf EDITED.DXF").exitCode, 0);
  const std::string check =
      "/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('EDITED.DXF'); "
      "a = d.audit(); m = d.modelspace(); "
      "print(len(a.errors), len(m.query('CIRCLE[layer==\\\"PLUGGED\\\"]')))\" > ezdxf.out";
  ASSERT_EQ(std::system(check.c_str()), 0);
  EXPECT_EQ(ReadFile("ezdxf.out"), "0 2\n");

  // An id the layout does not have is named, kept, and not applied.
  r = Perfograph("holes JOB.PFG --remove 400-1 --yes");
  EXPECT_NE(r.err.find("1 edit names no place of this layout: 400-1"), std::string::npos) << r.err;
  r = Perfograph("calc JOB.PFG --yes");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(TubeCount(r.out), plain - 1);
  EXPECT_NE(r.err.find("400-1"), std::string::npos) << r.err;
  EXPECT_NE(ReadFile("JOB.TOML").find("400-1"), std::string::npos);
  // Restored, the design lays out as it did without edits.
  r = Perfograph("holes JOB.PFG --restore 12-7 12-8 1-3 5-1 400-1 1.25,-3.5");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TubeCount(Perfograph("calc JOB.PFG --yes").out), plain);
  EXPECT_EQ(Perfograph("holes JOB.PFG --plug 12-x").exitCode, 2);
}

// The pixel of a layout point in the VGA view of a tubesheet `diameter`
// across: the world window is the tubesheet enlarged by half a percent on
// the viewport of pixels 0 to 500 by 0 to 479.
std::pair<int, int> ViewPixel(double diameter, double x, double y) {
  const double h = static_cast<float>(diameter * 1.005f / 2);
  return {static_cast<int>(std::lround((x + h) * 500 / (2 * h))),
          static_cast<int>(std::lround(479 - (y + h) * 479 / (2 * h)))};
}

TEST(HolesCommand, PluggedHolesInTheViewAndTheSvgInAColourOfTheirOwn) {
  TempDir dir;
  std::filesystem::copy_file(std::string(PERFO_SOURCE_DIR) + "/examples/TRIANGLE.PFG", "JOB.PFG");
  ASSERT_EQ(Perfograph("calc JOB.PFG --yes").exitCode, 0);
  ASSERT_EQ(Perfograph("view --png PLAIN.PNG JOB.PFG --yes").exitCode, 0);
  ASSERT_EQ(Perfograph("svg PLAIN.SVG").exitCode, 0);
  const std::string layout = ReadFile("PERFOGRA.TMP");
  const double tubesheet = std::stod(layout.substr(layout.find(", 0, 0,") + 7));
  constexpr std::uint8_t kGrey = 7;
  const test::DecodedPng plain = test::DecodePng(ReadFile("PLAIN.PNG"));
  ASSERT_TRUE(plain.ok);
  for (std::uint8_t p : plain.image.pixels) ASSERT_NE(p, kGrey);

  ASSERT_EQ(Perfograph("holes JOB.PFG --plug 12-7 12-8 --remove 1-3 --yes").exitCode, 0);
  ASSERT_EQ(Perfograph("calc JOB.PFG --yes").exitCode, 0);
  ASSERT_EQ(Perfograph("csv EDITED.CSV").exitCode, 0);
  std::vector<Row> plugged, tubes;
  for (const auto& [at, row] : CsvRows(ReadFile("EDITED.CSV"))) {
    if (row.state == "plugged") plugged.push_back(row);
    if (row.state == "tube") tubes.push_back(row);
  }
  ASSERT_EQ(plugged.size(), 2u);
  ASSERT_FALSE(tubes.empty());

  ASSERT_EQ(Perfograph("view --png EDITED.PNG JOB.PFG --yes").exitCode, 0);
  const test::DecodedPng edited = test::DecodePng(ReadFile("EDITED.PNG"));
  ASSERT_TRUE(edited.ok);
  const auto at = [&](const Row& row) {
    const auto [px, py] = ViewPixel(tubesheet, std::stod(row.x), std::stod(row.y));
    return edited.image.pixels[static_cast<std::size_t>(py * edited.image.width + px)];
  };
  for (const Row& row : plugged) EXPECT_EQ(at(row), kGrey) << row.id;
  for (const Row& row : tubes) EXPECT_NE(at(row), kGrey) << row.id;

  ASSERT_EQ(Perfograph("svg EDITED.SVG").exitCode, 0);
  const std::string svg = ReadFile("EDITED.SVG");
  const std::size_t group =
      svg.find("<g id=\"plugged-holes\" stroke=\"#AAAAAA\" fill=\"#AAAAAA\">");
  ASSERT_NE(group, std::string::npos);
  const std::string inGroup = svg.substr(group, svg.find("</g>", group) - group);
  for (const Row& row : plugged) {
    const std::string circle = "<circle cx=\"" + row.x + "\" cy=\"" + row.y + "\"";
    EXPECT_NE(inGroup.find(circle), std::string::npos) << circle;
    EXPECT_EQ(svg.find(circle), group + inGroup.find(circle)) << "drawn once, plugged";
  }
  EXPECT_EQ(std::system("rsvg-convert EDITED.SVG -o EDITED-SVG.PNG"), 0);

  // Without plugged holes, both as they were.
  ASSERT_EQ(Perfograph("holes JOB.PFG --restore 12-7 12-8").exitCode, 0);
  ASSERT_EQ(Perfograph("calc JOB.PFG --yes").exitCode, 0);
  ASSERT_EQ(Perfograph("view --png AGAIN.PNG JOB.PFG --yes").exitCode, 0);
  ASSERT_EQ(Perfograph("svg AGAIN.SVG").exitCode, 0);
  EXPECT_EQ(ReadFile("AGAIN.SVG").find("plugged-holes"), std::string::npos);
  const test::DecodedPng again = test::DecodePng(ReadFile("AGAIN.PNG"));
  for (std::uint8_t p : again.image.pixels) ASSERT_NE(p, kGrey);
}

}  // namespace
}  // namespace perfo::cli
