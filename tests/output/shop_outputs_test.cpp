// The shop outputs checked by the programs the shop uses: every G-code
// program runs in LinuxCNC's interpreter (rs274) and drills the layout's
// holes, each once per tool, in order; gerbv reads every Excellon file back
// to the same holes and tool diameters; the SVG drawing, rendered by
// librsvg, lies on the pattern viewer's circles; the CSV table reads back
// to the holes. A reader that is not installed skips its test.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "layout/geometry_record.hpp"
#include "output/drill_program.hpp"
#include "output/hole_table.hpp"
#include "output/pattern_sort.hpp"
#include "output/pattern_viewer.hpp"
#include "output/shop_units.hpp"
#include "output/svg_drawing.hpp"
#include "output_fixtures.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/gfx/palette.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;
using perfo::test::ReadFile;
using perfo::test::ReadRecords;
using perfo::test::TempDir;
using perfo::test::WriteFile;
using test::LatticeLayout;
using test::LatticeShape;
using test::ScratchText;

// The shell looks the name up in its path and the output is thrown away, so the exit status alone
// gives the answer.
bool Installed(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs a shell command; its standard output and error, and the exit code.
int RunReader(const std::string& command, std::string& output) {
  // Emptied first, so a caller can pass the same string again. The result is -1 when the pipe
  // cannot be opened or the shell does not exit normally; callers compare with 0, so both count as
  // failures.
  output.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (p == nullptr) return -1;
  char buffer[65536];
  // The output is read to its end before pclose. A program that writes more than the pipe holds
  // would otherwise block or be cut off.
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tools count from 1, so 0 stands for a hole met before any tool was chosen and matches no
// expected hole. The coordinates are in whatever unit the caller works in, and both lists of a
// comparison must share it.
struct Hole {
  int tool = 0;
  double x = 0;
  double y = 0;
};

// The drilled sizes of the test layouts' holes, inches: 3/4 in. tubes in
// TEMA's standard-fit 0.760 in. holes, 3/8 in. tie rods tapped 3/8-16 UNC
// from a 5/16 in. tap drill, 0.75 in. bolt holes as they are.
constexpr double kTubeHole = 0.760;
constexpr double kTapDrill = 0.3125;
constexpr double kBoltHole = 0.75;

// The holes a program must drill, in drilling order: tube holes, tie rods
// (their tap drill, then with `taps` their tap), bolt holes (one diameter
// each in these layouts), each in file order; the drilled diameters of the
// drills in `diameters`.
std::vector<Hole> ExpectedHoles(const std::vector<GeometryRecord>& records, double perInch,
                                std::vector<double>& diameters, bool taps = true) {
  std::vector<Hole> holes;
  diameters.clear();
  int tool = 0;
  const auto add = [&](RecordKind kind) {
    bool any = false;
    for (const GeometryRecord& r : records) {
      if (r.kind != kind) continue;
      any = true;
      holes.push_back({tool + 1, r.x * perInch, r.y * perInch});
    }
    if (any) ++tool;
    return any;
  };
  if (add(RecordKind::TubeHole)) diameters.push_back(kTubeHole * perInch);
  if (add(RecordKind::TieRod)) {
    diameters.push_back(kTapDrill * perInch);
    if (taps) add(RecordKind::TieRod);
  }
  if (add(RecordKind::BoltHole)) diameters.push_back(kBoltHole * perInch);
  return holes;
}

::testing::AssertionResult SameHoles(const std::vector<Hole>& got,
                                     const std::vector<Hole>& expected, double tolerance) {
  // The sizes are compared first, which keeps expected[i] within bounds in the loop. Holes are
  // then compared place by place, so the right holes in the wrong order fail as well.
  if (got.size() != expected.size())
    return ::testing::AssertionFailure()
           << got.size() << " holes drilled, " << expected.size() << " in the layout";
  for (std::size_t i = 0; i < got.size(); ++i) {
    const Hole& g = got[i];
    const Hole& e = expected[i];
    // The tolerance applies to x and y separately and is in the unit of the two lists. The message
    // counts holes from 1.
    if (g.tool != e.tool || std::fabs(g.x - e.x) > tolerance || std::fabs(g.y - e.y) > tolerance)
      return ::testing::AssertionFailure()
             << "hole " << i + 1 << ": T" << g.tool << " (" << g.x << ", " << g.y
             << "), the layout's T" << e.tool << " (" << e.x << ", " << e.y << ")";
  }
  return ::testing::AssertionSuccess();
}

// The layouts of the reader tests: generated order, and the same sorted
// into serpentine rows.
struct Layout {
  // Goes into the trace of a failing check to tell which layout it was.
  std::string name;
  std::string scratch;
};
std::vector<Layout> Layouts() {
  std::vector<Layout> layouts;
  LatticeShape triangle;
  layouts.push_back({"triangular", ScratchText(LatticeLayout(triangle))});
  // The square layout differs from the first in pitch pattern, position and number of bolt holes.
  // Its two offsets differ in size and sign, so an exchange of x and y cannot go unnoticed.
  LatticeShape square;
  square.triangular = false;
  square.offsetX = 0.3;
  square.offsetY = -0.2;
  square.boltHoles = 8;
  layouts.push_back({"square, offset", ScratchText(LatticeLayout(square))});
  {
    // SortPattern takes no file name and rewrites the layout file in the working directory, so it
    // gets a directory of its own. The block ends that directory's life before the function
    // returns, because callers hold a TempDir themselves and go on working there.
    TempDir dir;
    WriteFile(layout::kLayoutFileName, layouts[0].scratch);
    EXPECT_TRUE(SortPattern());
    layouts.push_back({"triangular, sorted", ReadFile(layout::kLayoutFileName)});
  }
  return layouts;
}

DrillPlan SizedPlan(const std::string& scratch, LengthUnit units) {
  sys::StringInput scan(scratch);
  sys::Result<DrillPlan> plan = PlanDrilling(scan, units);
  EXPECT_TRUE(plan);
  if (!plan) return {};
  EXPECT_EQ(SizeHoles(*plan, test::ShippedHoleSizes(), layout::TubeFit::Standard), std::nullopt);
  return *plan;
}

std::string WriteProgram(const std::string& scratch, const DrillSettings& settings,
                         ProgramPart part = ProgramPart::All) {
  const DrillPlan plan = SizedPlan(scratch, settings.units);
  sys::StringOutput out;
  EXPECT_TRUE(WriteDrillProgram(plan, settings, out, part));
  return out.Text();
}

// The depth of each tool's cycle, in the units: the tubesheet thickness,
// the point of a 118-degree drill (0.3 D) and the breakthrough for the
// through holes; for the 3/8-16 tie rods a full thread of 1.5 diameters,
// tapped 3 pitches and tap-drilled 4 pitches deeper, plus the tap drill's point.
std::vector<double> ExpectedDepths(const DrillSettings& s) {
  const double k = PerInch(s.units);
  const double thread = 1.5 * 0.375 * k;
  const double pitch = k / 16;
  return {s.thickness + 0.3 * kTubeHole * k + s.breakthrough,
          thread + 4 * pitch + 0.3 * kTapDrill * k, thread + 3 * pitch,
          s.thickness + 0.3 * kBoltHole * k + s.breakthrough};
}

// What rs274 did with one program: the holes drilled (a feed reaching its
// tool's depth), the feeds, the tapping cycles' spindle reversals, and the
// tool changes not followed by their own tool length before the first feed.
struct Interpreted {
  std::vector<Hole> drilled;
  int feeds = 0;
  int reversals = 0;
  std::vector<std::string> unmeasuredTools;
  std::string lengthUnits;
};

// The tool table rs274 reads: T n with a length of 1 + n / 10 (in the
// program's units).
constexpr int kTableTools = 6;
std::string ToolTable() {
  std::string table;
  for (int n = 1; n <= kTableTools; ++n)
    table += "T" + std::to_string(n) + " P" + std::to_string(n) + " Z" +
             std::to_string(1 + n / 10.0) + " ;length\n";
  return table;
}

Interpreted Interpret(const std::string& out, const std::vector<double>& depths, double tolerance) {
  static const std::regex toolChange(R"(CHANGE_TOOL\((\d+)\))");
  static const std::regex length(R"(USE_TOOL_LENGTH_OFFSET\([-0-9.]+ [-0-9.]+ ([-0-9.]+),)");
  static const std::regex feed(R"(STRAIGHT_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
  Interpreted r;
  int tool = 0;
  bool measured = true;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.find("USE_LENGTH_UNITS(") != std::string::npos) r.lengthUnits = line;
    if (std::regex_search(line, m, toolChange)) {
      if (!measured) r.unmeasuredTools.push_back("T" + std::to_string(tool));
      tool = std::stoi(m[1]);
      measured = false;
    }
    // The table's lengths are inches; rs274 gives them in the program's units.
    if (std::regex_search(line, m, length) && tool > 0)
      for (const double k : {1.0, 25.4})
        if (std::fabs(std::stod(m[1]) - (1 + tool / 10.0) * k) < 1e-6) measured = true;
    if (line.find("START_SPINDLE_COUNTERCLOCKWISE") != std::string::npos) ++r.reversals;
    if (!std::regex_search(line, m, feed)) continue;
    ++r.feeds;
    if (!measured) r.unmeasuredTools.push_back("T" + std::to_string(tool) + " before its length");
    const std::size_t t = static_cast<std::size_t>(tool - 1);
    if (t < depths.size() && std::fabs(std::stod(m[3]) + depths[t]) < tolerance)
      r.drilled.push_back({tool, std::stod(m[1]), std::stod(m[2])});
  }
  return r;
}

// A program's words without its comments.
std::string WithoutComments(const std::string& program) {
  std::string words;
  bool comment = false;
  for (const char c : program) {
    if (c == '(') comment = true;
    if (!comment) words.push_back(c);
    if (c == ')') comment = false;
  }
  return words;
}

TEST(GcodeProgram, RunsInLinuxCncAndDrillsEveryHoleOnceWithItsToolToItsDepth) {
  if (!Installed("rs274")) GTEST_SKIP() << "rs274 (Debian linuxcnc-uspace) is not installed";
  TempDir dir;
  WriteFile(dir / "tools.tbl", ToolTable());
  int programs = 0;
  // rs274 keeps its tool table in $HOME/.tool.mmap, truncated at every
  // start: two runs sharing a home end in a bus error, so each test has its own.
  const auto run = [&](const std::string& program, std::string& out) {
    const std::string path = dir / (std::string("P") + std::to_string(++programs) + ".ngc");
    WriteFile(path, program);
    return RunReader("HOME='" + dir.path() + "' rs274 -g -t '" + (dir / "tools.tbl") + "' '" +
                         path + "' </dev/null",
                     out);
  };
  for (const Layout& layout : Layouts()) {
    for (const LengthUnit units : {LengthUnit::Inch, LengthUnit::Millimetre}) {
      for (const bool peck : {false, true}) {
        for (const TappingMode tapping : {TappingMode::InProgram, TappingMode::Separate}) {
          const bool separate = tapping == TappingMode::Separate;
          // Pecking does not touch the taps: the tapping program once a layout and unit.
          if (separate && peck) continue;
          SCOPED_TRACE(layout.name + (units == LengthUnit::Inch ? ", in" : ", mm") +
                       (peck ? ", pecking" : "") + (separate ? ", tapping apart" : ""));
          DrillSettings settings = DefaultDrillSettings(units);
          settings.tapping = tapping;
          // Through holes deeper than three diameters of the largest (0.76 in.).
          if (peck) settings.thickness = units == LengthUnit::Inch ? 2.5 : 60;
          const double tolerance = units == LengthUnit::Inch ? 6e-5 : 6e-4;
          std::vector<std::string> texts;
          if (separate) {
            texts.push_back(WriteProgram(layout.scratch, settings, ProgramPart::Drills));
            texts.push_back(WriteProgram(layout.scratch, settings, ProgramPart::Taps));
          } else {
            texts.push_back(WriteProgram(layout.scratch, settings));
          }
          std::vector<Hole> drilled;
          int feeds = 0, reversals = 0;
          for (const std::string& program : texts) {
            EXPECT_EQ(WithoutComments(program).find('E'), std::string::npos) << "an exponent";
            EXPECT_NE(program.find("the tool table must hold them"), std::string::npos);
            std::string out;
            ASSERT_EQ(run(program, out), 0) << out.substr(0, 2000);
            for (const char* bad : {"warning", "Warning", "error", "Error"})
              EXPECT_EQ(out.find(bad), std::string::npos) << bad << " in\n" << out.substr(0, 2000);
            const Interpreted r = Interpret(out, ExpectedDepths(settings), tolerance);
            EXPECT_NE(r.lengthUnits.find(units == LengthUnit::Inch ? "CANON_UNITS_INCHES"
                                                                   : "CANON_UNITS_MM"),
                      std::string::npos)
                << r.lengthUnits;
            EXPECT_TRUE(r.unmeasuredTools.empty()) << r.unmeasuredTools.front();
            drilled.insert(drilled.end(), r.drilled.begin(), r.drilled.end());
            feeds += r.feeds;
            reversals += r.reversals;
          }
          // The separate tapping program drills nothing: its holes come last.
          if (separate)
            std::stable_sort(drilled.begin(), drilled.end(),
                             [](const Hole& a, const Hole& b) { return a.tool < b.tool; });
          std::vector<double> diameters;
          const std::vector<GeometryRecord> records = ReadRecords(layout.scratch);
          const std::vector<Hole> expected = ExpectedHoles(records, PerInch(units), diameters);
          EXPECT_TRUE(SameHoles(drilled, expected, tolerance));
          const int tieRods = static_cast<int>(
              std::count_if(records.begin(), records.end(),
                            [](const GeometryRecord& r) { return r.kind == RecordKind::TieRod; }));
          ASSERT_GT(tieRods, 0);
          // Every tie rod is tapped: the spindle reverses at the bottom of each.
          EXPECT_EQ(reversals, tieRods);
          if (peck) {
            EXPECT_GT(feeds, static_cast<int>(2 * expected.size()));
          } else {
            // One feed down a hole, and one back out of each tapped hole.
            EXPECT_EQ(feeds, static_cast<int>(expected.size()) + tieRods);
          }
        }
      }
    }
  }
}

TEST(GcodeProgram, HeaderStatesSizesDepthsAndToolLengths) {
  const std::string scratch = ScratchText(LatticeLayout({}));
  const std::string program = WriteProgram(scratch, DefaultDrillSettings(LengthUnit::Inch));
  for (const char* text : {
           "(T1 0.7600 in drill, ",
           " tube holes for 0.7500 in tubes, TEMA standard fit +0.0020 -0.0040)",
           "(T1 through: Z-1.2780 = thickness 1.0000 + drill point 0.2280 + breakthrough 0.0500)",
           "(T2 0.3125 in tap drill, ",
           " tie rods for 3/8-16 UNC)",
           "(T2 blind: Z-0.9063 = full thread 0.5625 + 4 pitches 0.2500 + drill point 0.0938)",
           "(T3 3/8-16 UNC tap, ",
           "(T3 tapped: Z-0.7500 = full thread 0.5625, 1.50 diameters, + 3 pitches 0.1875",
           "(T4 0.7500 in drill, 16 bolt holes)",
           "(Tool lengths: G43 H n after each tool change, the tool table must hold them)",
           "T1 M6\nS402 M3\nG0 X",
           "\nG43 H1 Z1.0000\nG99 G81 X",
           "\nG43 H3 Z1.0000\nG99 G84 X",
       }) {
    EXPECT_NE(program.find(text), std::string::npos) << text << " in\n" << program.substr(0, 1500);
  }
  // One tool length after every tool change.
  std::size_t changes = 0, lengths = 0;
  for (std::size_t at = program.find(" M6\n"); at != std::string::npos;
       at = program.find(" M6\n", at + 1))
    ++changes;
  for (std::size_t at = program.find("\nG43 H"); at != std::string::npos;
       at = program.find("\nG43 H", at + 1))
    ++lengths;
  EXPECT_EQ(changes, 4u);
  EXPECT_EQ(lengths, changes);
}

TEST(ExcellonFile, GerbvReadsBackTheHolesAtTheirDrilledDiameters) {
  if (!Installed("gerbv")) GTEST_SKIP() << "gerbv is not installed";
  TempDir dir;
  const std::regex tool(R"(^T(\d+)C([0-9.]+)\s*$)");
  const std::regex select(R"(^T(\d+)\s*$)");
  const std::regex hit(R"(^X(-?\d+)Y(-?\d+)\s*$)");
  int files = 0;
  for (const Layout& layout : Layouts()) {
    for (const LengthUnit units : {LengthUnit::Inch, LengthUnit::Millimetre}) {
      SCOPED_TRACE(layout.name + (units == LengthUnit::Inch ? ", in" : ", mm"));
      DrillSettings settings = DefaultDrillSettings(units);
      settings.format = DrillFormat::Excellon;
      const std::string name = dir / (std::string("D") + std::to_string(++files));
      WriteFile(name + ".drl", WriteProgram(layout.scratch, settings));
      // The taps are no drills: the file has the tube holes, tap drills and bolt holes.
      std::string out;
      ASSERT_EQ(
          RunReader("gerbv -x drill -o '" + name + ".out' '" + name + ".drl' </dev/null", out), 0)
          << out;
      // gerbv writes inches, 0.0001 in. a unit, and numbers the tools from 10.
      const std::string normal = ReadFile(name + ".out");
      ASSERT_NE(normal.find("INCH"), std::string::npos) << normal.substr(0, 300);
      std::map<int, double> diameters;
      std::vector<Hole> got;
      int current = 0;
      std::istringstream lines(normal);
      for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, tool)) diameters[std::stoi(m[1])] = std::stod(m[2]);
        if (std::regex_match(line, m, select)) current = std::stoi(m[1]);
        if (std::regex_match(line, m, hit))
          got.push_back({current, std::stod(m[1]) / 1e4, std::stod(m[2]) / 1e4});
      }
      std::vector<double> expectedDiameters;
      std::vector<Hole> expected =
          ExpectedHoles(ReadRecords(layout.scratch), 1, expectedDiameters, /*taps=*/false);
      ASSERT_EQ(diameters.size(), expectedDiameters.size());
      // gerbv's numbers are its tool numbers in our order.
      std::map<int, int> ours;
      for (const auto& [number, diameter] : diameters) {
        const int index = static_cast<int>(ours.size());
        ours[number] = index + 1;
        EXPECT_NEAR(diameter, expectedDiameters[static_cast<std::size_t>(index)],
                    5e-4 + 1e-9);  // gerbv writes 0.001 in.
      }
      for (Hole& h : got) h.tool = ours[h.tool];
      // A millimetre file is rounded to 0.001 mm, then gerbv to 0.0001 in.
      EXPECT_TRUE(SameHoles(got, expected, units == LengthUnit::Inch ? 6e-5 : 1e-4));
    }
  }
}

struct Rgb {
  int r, g, b;
};

// Decodes a PNG held in memory into rows from the top down, without gaps. On failure the result is
// empty; if the header cannot be read, width and height keep the caller's values.
std::vector<Rgb> DecodeRgb(const std::string& bytes, int& width, int& height) {
  png_image img{};
  // libpng wants the structure zeroed and the version set before the first call, and refuses the
  // image otherwise.
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return {};
  // The first call fills in the format of the file itself, so the wanted format is set after it.
  // The buffer size is computed from this field and has to come later still.
  img.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
  // No background colour is given, so transparent parts are laid over what the buffer already
  // holds: the vector's zeros, which are black. A row stride of 0 means rows packed tightly, as
  // the indexing below expects.
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(img.width);
  height = static_cast<int>(img.height);
  std::vector<Rgb> pixels(rgb.size() / 3);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  return pixels;
}

// Whether a rendered pixel is the palette colour, perhaps blended with the
// black ground by anti-aliasing.
bool ShowsColour(Rgb p, int colour) {
  const gfx::Rgb c = gfx::kVgaPalette[static_cast<std::size_t>(colour)];
  // The brightest channel serves as the scale. It is the divisor below, so the colour must not be
  // black; the caller skips colour 0.
  const int top = std::max({c.r, c.g, c.b});
  const int seen = std::max({p.r, p.g, p.b});
  if (seen < 40) return false;
  // The share of the colour in the blend, judged by brightness. For a colour (170, 0, 170) the
  // pixel (85, 0, 85) gives one half and fits, while (85, 85, 0) gives the same half but is 85 off
  // in green and in blue.
  const double t = static_cast<double>(seen) / top;
  return std::abs(p.r - t * c.r) < 40 && std::abs(p.g - t * c.g) < 40 &&
         std::abs(p.b - t * c.b) < 40;
}

TEST(SvgDrawing, RenderedAtTheViewersScaleItLiesOnTheViewersCircles) {
  if (!Installed("rsvg-convert")) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  TempDir dir;
  const ViewerMode vga = ViewerModeOf(gfx::GraphicsMode::Vga640x480);
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.name);
    // The loop variable has the same name as the namespace. In front of :: a variable is not
    // considered, so this still names the constant in the namespace.
    WriteFile(layout::kLayoutFileName, layout.scratch);
    ASSERT_TRUE(MakeSvgFile(layout::kLayoutFileName, "LAYOUT.SVG", LengthUnit::Millimetre));
    // Empty design data will do, because they change the panel alone and the comparison stays
    // inside the viewport.
    gfx::Framebuffer view;
    ASSERT_TRUE(DrawPatternFile(layout::kLayoutFileName, design::DesignData{}, 0,
                                gfx::GraphicsMode::Vga640x480, view));
    // The viewer's world window spans its viewport: 500 pixels across and
    // 479 down.
    std::string out;
    // Width and height are both given, so the picture is fitted to the viewer's own scales, which
    // differ slightly across and down. That makes a pixel at (x, y) the same world point in both
    // pictures.
    ASSERT_EQ(RunReader("rsvg-convert -w " + std::to_string(vga.viewportRight) + " -h " +
                            std::to_string(vga.viewportBottom) + " -o LAYOUT.PNG LAYOUT.SVG",
                        out),
              0)
        << out;
    // Both start at 0, so a picture that cannot be decoded fails the size checks before svgAt can
    // index an empty vector.
    int width = 0, height = 0;
    const std::vector<Rgb> svg = DecodeRgb(ReadFile("LAYOUT.PNG"), width, height);
    ASSERT_EQ(width, vga.viewportRight);
    ASSERT_EQ(height, vga.viewportBottom);
    const auto svgAt = [&](int x, int y) {
      return svg[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
    };
    // The centre lines are dotted differently in the two; only circles
    // are compared.
    const auto onCentreLine = [&](int x, int y) {
      // Leaves out a band of five pixels around each centre line: columns 248 to 252 and rows 237
      // to 241.
      return std::abs(x - width / 2) <= 2 || std::abs(y - height / 2) <= 2;
    };
    constexpr int kReach = 2;  // pixels: rounding of centres and anti-aliasing
    // The pictures are compared in both directions. The first pair of counts finds circles that
    // the SVG lacks or shows in another colour, the second finds drawn lines that the viewer does
    // not have.
    long viewCircle = 0, viewMatched = 0, svgDrawn = 0, svgMatched = 0;
    // The margin keeps the neighbour searches inside the picture, since svgAt does not check its
    // arguments.
    for (int y = kReach; y < height - kReach; ++y) {
      for (int x = kReach; x < width - kReach; ++x) {
        if (onCentreLine(x, y)) continue;
        const int colour = view.PixelAt(x, y);
        if (colour != 0) {
          ++viewCircle;
          bool found = false;
          for (int dy = -kReach; dy <= kReach && !found; ++dy)
            for (int dx = -kReach; dx <= kReach && !found; ++dx)
              found = ShowsColour(svgAt(x + dx, y + dy), colour);
          if (found) ++viewMatched;
        }
        const Rgb p = svgAt(x, y);
        // The limit, 112 of 255, is well above the 40 in ShowsColour, so faint edge pixels do not
        // count as drawn. In this direction any lit viewer pixel nearby is enough, whatever its
        // colour.
        if (std::max({p.r, p.g, p.b}) >= 0x70) {
          ++svgDrawn;
          bool found = false;
          for (int dy = -kReach; dy <= kReach && !found; ++dy)
            for (int dx = -kReach; dx <= kReach && !found; ++dx)
              found = view.PixelAt(x + dx, y + dy) != 0;
          if (found) ++svgMatched;
        }
      }
    }
    // Two blank pictures would agree perfectly, so a minimum of pixels is required. It also keeps
    // the divisions below from dividing by zero.
    ASSERT_GT(viewCircle, 2000);
    ASSERT_GT(svgDrawn, 2000);
    EXPECT_GE(static_cast<double>(viewMatched) / static_cast<double>(viewCircle), 0.99)
        << viewMatched << " of " << viewCircle << " viewer pixels have the drawing's colour near";
    EXPECT_GE(static_cast<double>(svgMatched) / static_cast<double>(svgDrawn), 0.99)
        << svgMatched << " of " << svgDrawn << " drawn pixels lie near the viewer's circles";
  }
}

TEST(SvgDrawing, OneGroupPerKindInRealUnits) {
  const std::string scratch = ScratchText(LatticeLayout({}));
  sys::StringInput scan(scratch);
  sys::Result<SvgPlan> plan = PlanSvgDrawing(scan);
  ASSERT_TRUE(plan);
  // Planning has read the first input to its end, and writing goes through the records once more,
  // so it needs a fresh input over the same text.
  sys::StringInput again(scratch);
  sys::StringOutput out;
  ASSERT_TRUE(WriteSvgDrawing(*plan, again, out, LengthUnit::Millimetre));
  // The expected width repeats the float arithmetic: 30 * 1.005f falls just short of 30.15, so six
  // decimals show 765.809990 and not 765.810000.
  const std::string& svg = out.Text();
  // The tubesheet (30 in.) enlarged by half a percent.
  EXPECT_NE(svg.find("width=\"" + FixedText(30 * 1.005f * 25.4, 6) + "mm\""), std::string::npos);
  std::size_t last = 0;
  // The order matters as well as the presence, since SVG paints later groups over earlier ones.
  // Each group must start behind the one before it.
  for (const char* id : {"tubesheet", "bolt-circle", "bolt-holes", "centre-lines", "tube-holes",
                         "tie-rods", "outer-tube-limit"}) {
    SCOPED_TRACE(id);
    const std::size_t at = svg.find(std::string("<g id=\"") + id + "\"");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, last);
    last = at;
  }
  // The opening bracket in the search text keeps ids such as bolt-circle out of the count. Centre
  // lines are the one kind of record that must not become a circle.
  std::size_t circles = 0;
  for (std::size_t at = svg.find("<circle"); at != std::string::npos;
       at = svg.find("<circle", at + 1))
    ++circles;
  const std::vector<GeometryRecord> records = ReadRecords(scratch);
  EXPECT_EQ(circles, static_cast<std::size_t>(
                         std::count_if(records.begin(), records.end(), [](const GeometryRecord& r) {
                           return r.kind != RecordKind::CenterLine;
                         })));
  // Exponents would be written with a capital E. The search covers the whole text, so no title or
  // id may contain that letter either.
  EXPECT_EQ(svg.find('E'), std::string::npos);
}

// One read of the scratch file where the records come as the program
// writes them (the calculation's order, the sort's), two otherwise; the
// drawing is the same either way.
TEST(SvgDrawing, OneReadDrawsWhatTwoReadsDraw) {
  std::vector<GeometryRecord> calc = LatticeLayout({});
  std::vector<GeometryRecord> sorted;
  for (const bool holes : {false, true})
    for (const GeometryRecord& r : calc)
      if ((r.kind == RecordKind::TubeHole) == holes) sorted.push_back(r);
  std::vector<GeometryRecord> lateBoltHole = calc;
  lateBoltHole.push_back(layout::BoltHoleRecord(1, 2, 0.5f));
  std::vector<GeometryRecord> noTubesheet(calc.begin() + 1, calc.end());
  std::vector<GeometryRecord> noTubeHoles;
  for (const GeometryRecord& r : calc)
    if (r.kind != RecordKind::TubeHole) noTubeHoles.push_back(r);
  const struct {
    const char* name;
    std::vector<GeometryRecord> records;
    bool oneRead;
  } kCases[] = {{"calculation's order", calc, true},
                {"sort's order", sorted, true},
                {"no tube holes", noTubeHoles, true},
                {"a bolt hole after the tube holes", lateBoltHole, false},
                {"no tubesheet", noTubesheet, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string scratch = ScratchText(c.records);
    sys::StringInput scan(scratch);
    sys::Result<SvgPlan> plan = PlanSvgDrawing(scan);
    ASSERT_TRUE(plan);
    sys::StringInput again(scratch);
    sys::StringOutput twice;
    ASSERT_TRUE(WriteSvgDrawing(*plan, again, twice, LengthUnit::Inch));
    sys::StringInput in(scratch);
    sys::StringOutput once;
    bool oneRead = false;
    const OutputStatus status =
        WriteSvgDrawingInOneRead(in, once, LengthUnit::Inch, nullptr, oneRead);
    EXPECT_EQ(oneRead, c.oneRead);
    EXPECT_EQ(static_cast<bool>(status), c.oneRead);
    if (c.oneRead) {
      EXPECT_EQ(once.Text(), twice.Text());
    }
    // The file goes through either path to the same drawing.
    TempDir dir;
    WriteFile(layout::kLayoutFileName, scratch);
    ASSERT_TRUE(MakeSvgFile(layout::kLayoutFileName, "LAYOUT.SVG", LengthUnit::Inch));
    EXPECT_EQ(ReadFile("LAYOUT.SVG"), twice.Text());
  }
}

TEST(HoleTable, ReadsBackToEveryHoleInFileOrder) {
  for (const LengthUnit units : {LengthUnit::Inch, LengthUnit::Millimetre}) {
    SCOPED_TRACE(units == LengthUnit::Inch ? "in" : "mm");
    const std::string scratch = ScratchText(LatticeLayout({}));
    sys::StringInput in(scratch);
    sys::StringOutput out;
    ASSERT_TRUE(WriteHoleTable(in, out, units));
    std::istringstream lines(out.Text());
    std::string line;
    std::getline(lines, line);
    const std::string unit(UnitName(units));
    // Lines end in CR LF; getline takes the LF away and leaves the CR, which is therefore part of
    // the expected header.
    EXPECT_EQ(line, "kind,x_" + unit + ",y_" + unit + ",diameter_" + unit + ",order\r");
    const double k = PerInch(units);
    // Half the last decimal, and a little for the binary digits.
    const double tolerance = (units == LengthUnit::Inch ? 5e-5 : 5e-4) + 1e-9;
    long order = 0;
    for (const GeometryRecord& r : ReadRecords(scratch)) {
      // The table keeps the order of the file and does not group by kind as the drill program
      // does. Other records are skipped and take no order number, so the count runs 1, 2, 3 over
      // holes alone.
      if (r.kind != RecordKind::TubeHole && r.kind != RecordKind::TieRod &&
          r.kind != RecordKind::BoltHole)
        continue;
      // A table that ends too early stops the test here, before empty fields reach stod.
      ASSERT_TRUE(std::getline(lines, line));
      std::istringstream fields(line);
      std::string kind, x, y, d, n;
      std::getline(fields, kind, ',');
      std::getline(fields, x, ',');
      std::getline(fields, y, ',');
      std::getline(fields, d, ',');
      // The last field is read up to the CR and not up to a comma, which leaves a clean number for
      // stol.
      std::getline(fields, n, '\r');
      EXPECT_EQ(kind, layout::Keyword(r.kind));
      EXPECT_NEAR(std::stod(x), r.x * k, tolerance);
      EXPECT_NEAR(std::stod(y), r.y * k, tolerance);
      EXPECT_NEAR(std::stod(d), r.diameter * k, tolerance);
      EXPECT_EQ(std::stol(n), ++order);
    }
    // After the last hole nothing may follow; a leftover row is shown in the message.
    EXPECT_FALSE(std::getline(lines, line)) << line;
  }
}

TEST(FormatFixed, PlainDecimalsRoundedWithoutExponentOrNegativeZero) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // A value that rounds to nothing loses its minus sign, so -0.00004 gives 0.0000, while halves go
  // away from zero on both sides: 0.00005 and -0.00005 give 0.0001 and -0.0001. Very small and
  // very large values must come out without an exponent.
  const Case cases[] = {
      {1.25, 4, "1.2500"},
      {-0.75, 4, "-0.7500"},
      {0.00004, 4, "0.0000"},
      {-0.00004, 4, "0.0000"},
      {0.00005, 4, "0.0001"},
      {-0.00005, 4, "-0.0001"},
      {1e-20, 3, "0.000"},
      {123456789.0, 3, "123456789.000"},
      {19.05, 3, "19.050"},
      {407.0, 0, "407"},
      {2.5e14, 1, "250000000000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FixedText(c.value, c.decimals), c.text);
  }
  struct Steps {
    long long steps;
    int decimals;
    const char* text;
  };
  // The number is a count of steps of the last decimal: 12500 steps at four decimals are 1.2500.
  // For -5 the zeros have to be filled in behind the sign, and with 0 decimals there is no point
  // at all.
  for (const Steps& c : {Steps{12500, 4, "1.2500"}, Steps{-5, 4, "-0.0005"}, Steps{0, 3, "0.000"},
                         Steps{-2147483647, 3, "-2147483.647"}, Steps{407, 0, "407"}}) {
    SCOPED_TRACE(c.text);
    // The string is built from the buffer and the extent that the function returns, so it does not
    // depend on a closing zero.
    char buffer[kMaxFixedText];
    EXPECT_EQ(std::string(buffer, FormatStepsTo(buffer, c.steps, c.decimals)), c.text);
  }
  // Numbers that cannot be written give an empty text. At four decimals 1e15 would be 1e19 steps,
  // beyond a signed 64-bit integer, whereas 2.5e14 at one decimal above is 2.5e15 steps and still
  // fits.
  EXPECT_EQ(FixedText(1e15, 4), "");
  EXPECT_EQ(FixedText(std::nan(""), 4), "");
  EXPECT_EQ(FixedText(INFINITY, 4), "");
}

// The nearest spacing is the closest pair's, whatever order the holes come
// in: rows as the calculation writes them (split in stretches), the sort's
// serpentine, columns, shuffled, with duplicates and one-hole rows.
TEST(DrillProgram, NearestSpacingIsTheClosestPairInAnyOrder) {
  std::mt19937 rng(5);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::vector<HolePoint> holes;
    const int rows = 1 + static_cast<int>(rng() % 30), columns = 1 + static_cast<int>(rng() % 30);
    const std::int32_t dx = 900 + static_cast<std::int32_t>(rng() % 400);
    const std::int32_t dy = 700 + static_cast<std::int32_t>(rng() % 400);
    for (int r = 0; r < rows; ++r) {
      const bool backwards = round % 3 == 1 && r % 2 == 1;
      for (int c = 0; c < columns; ++c) {
        const int k = backwards ? columns - 1 - c : c;
        if (rng() % 7 == 0) continue;  // a gap in the row
        holes.push_back({k * dx + (r % 2) * dx / 2, (r - rows / 2) * dy});
      }
    }
    if (round % 3 == 0 && holes.size() > 4) {  // a row in two stretches, the halves swapped
      std::rotate(holes.begin(), holes.begin() + static_cast<std::ptrdiff_t>(holes.size() / 3),
                  holes.end());
    }
    if (round % 4 == 2) std::shuffle(holes.begin(), holes.end(), rng);
    if (round % 5 == 3 && !holes.empty()) {  // an odd hole near another
      HolePoint odd = holes[rng() % holes.size()];
      odd.x += static_cast<std::int32_t>(rng() % 200) - 100;
      odd.y += static_cast<std::int32_t>(rng() % 3) - 1;
      holes.insert(holes.begin() + static_cast<std::ptrdiff_t>(rng() % holes.size()), odd);
    }
    if (round % 6 == 5 && !holes.empty()) holes.push_back(holes.front());  // a duplicate
    std::int64_t closest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < holes.size(); ++i)
      for (std::size_t j = i + 1; j < holes.size(); ++j) {
        const std::int64_t ex = static_cast<std::int64_t>(holes[i].x) - holes[j].x;
        const std::int64_t ey = static_cast<std::int64_t>(holes[i].y) - holes[j].y;
        closest = std::min(closest, ex * ex + ey * ey);
      }
    DrillPlan plan;
    plan.tools.push_back({});
    plan.tools[0].holes = static_cast<std::int64_t>(holes.size());
    plan.holes.push_back(holes);
    MeasureSpacing(plan);
    if (holes.size() < 2) {
      EXPECT_EQ(plan.tools[0].nearestSpacing, 0);
    } else {
      EXPECT_DOUBLE_EQ(plan.tools[0].nearestSpacing,
                       std::sqrt(static_cast<double>(closest)) / 10000);
    }
  }
}

TEST(DrillProgram, ToolsByKindThenDiameterWithSpeedsAndFeeds) {
  const std::string scratch = ScratchText(LatticeLayout({}));
  sys::StringInput in(scratch);
  sys::Result<DrillPlan> plan = PlanDrilling(in, LengthUnit::Inch);
  ASSERT_TRUE(plan);
  // A separate pass over the finished plan, needed here before nearestSpacing is checked.
  MeasureSpacing(*plan);
  ASSERT_EQ(plan->tools.size(), 3u);
  // Tube holes and bolt holes are both 0.75 in. and still get tools of
  // their own, tube holes first.
  EXPECT_EQ(plan->tools[0].holesOfKind[0], plan->tools[0].holes);
  // The index in holesOfKind follows the drilling order: 0 tube holes, 1 tie rods, 2 bolt holes.
  // Where one entry equals the tool's total, the tool drills no other kind.
  EXPECT_EQ(plan->tools[1].holesOfKind[1], plan->tools[1].holes);
  EXPECT_EQ(plan->tools[2].holesOfKind[2], 16);
  EXPECT_FLOAT_EQ(plan->tools[2].diameter, plan->tools[0].diameter);
  for (std::size_t t = 0; t < 3; ++t)
    EXPECT_EQ(static_cast<std::int64_t>(plan->holes[t].size()), plan->tools[t].holes);
  // Measured on the positions the program holds, rounded to 0.0001 in.
  EXPECT_NEAR(plan->tools[0].nearestSpacing, 0.9375, 1e-4);
  // A tie rod without a diameter is not drilled.
  sys::StringInput zero(ScratchText({layout::TubesheetRecord(10), layout::TieRodRecord(1, 1, 0),
                                     layout::TubeHoleRecord(0, 0, 0.5f)}));
  // The rod comes first in the file, yet the single tool left belongs to the tube hole, so a
  // skipped hole leaves no empty tool behind.
  sys::Result<DrillPlan> rods = PlanDrilling(zero, LengthUnit::Millimetre);
  ASSERT_TRUE(rods);
  ASSERT_EQ(rods->tools.size(), 1u);
  EXPECT_EQ(rods->tools[0].holesOfKind[0], 1);
  // 80 ft/min on a 0.75 in. drill: 12 x 80 / (pi x 0.75) = 407 rpm; 25
  // m/min on 19.05 mm: 1000 x 25 / (pi x 19.05) = 418 rpm.
  EXPECT_EQ(SpindleSpeed(DefaultDrillSettings(LengthUnit::Inch), 0.75), 407);
  EXPECT_EQ(SpindleSpeed(DefaultDrillSettings(LengthUnit::Millimetre), 19.05), 418);
  // By the limit of three diameters a 0.3125 in. drill pecks beyond 0.9375 in. and a 0.75 in.
  // drill beyond 2.25 in.; the default depth lies between the two.
  EXPECT_FALSE(Pecks(DefaultDrillSettings(LengthUnit::Inch), 0.75));
  EXPECT_TRUE(Pecks(DefaultDrillSettings(LengthUnit::Inch), 0.3125));
}

TEST(DrillProgram, FailuresAreReportedAndLeaveTheOldFile) {
  const std::string scratch = ScratchText(LatticeLayout({}));
  for (const DrillFormat format : {DrillFormat::Gcode, DrillFormat::Excellon}) {
    SCOPED_TRACE(format == DrillFormat::Gcode ? "gcode" : "excellon");
    DrillSettings settings = DefaultDrillSettings(LengthUnit::Inch);
    settings.format = format;
    sys::StringInput scan(scratch);
    sys::Result<DrillPlan> plan = PlanDrilling(scan, settings.units);
    ASSERT_TRUE(plan);
    test::FailingOutput full(2000);
    const OutputStatus s = WriteDrillProgram(*plan, settings, full);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.error(), sys::ErrorCode::DiskFull);
    EXPECT_EQ(s.step(), design::FailedStep::Write);
  }
  TempDir dir;
  WriteFile(layout::kLayoutFileName, scratch.substr(0, scratch.size() / 2) + "TubeHole , 1 , ");
  WriteFile("OLD.NGC", "old\n");
  const DrillResult r =
      MakeDrillProgramFile(layout::kLayoutFileName, "OLD.NGC",
                           DefaultDrillSettings(LengthUnit::Inch), test::ShippedHoleSizes());
  EXPECT_FALSE(r.status);
  EXPECT_EQ(r.status.step(), design::FailedStep::Read);
  EXPECT_EQ(ReadFile("OLD.NGC"), "old\n");
  for (const auto& problem : {&DrillSettings::thickness, &DrillSettings::feedPerRev,
                              &DrillSettings::cuttingSpeed, &DrillSettings::rapidRate}) {
    DrillSettings bad = DefaultDrillSettings(LengthUnit::Inch);
    bad.*problem = 0;
    EXPECT_TRUE(DrillSettingsProblem(bad));
  }
  EXPECT_FALSE(DrillSettingsProblem(DefaultDrillSettings(LengthUnit::Millimetre)));
}

}  // namespace
}  // namespace perfo::output
