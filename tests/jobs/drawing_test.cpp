// The tube-layout drawing of a calculated layout, read back by real readers:
// qpdf and poppler for the PDF (its page, its text, its circles rendered at
// a known resolution), ezdxf for the DXF (its audit, its dimensions'
// measurements).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "design/data_file.hpp"
#include "design/side_file.hpp"
#include "jobs/calculate.hpp"
#include "jobs/claim.hpp"
#include "jobs/layout_outputs.hpp"
#include "jobs/shop_jobs.hpp"
#include "layout/geometry_record.hpp"
#include "output/drawing_sheet.hpp"
#include "support/temp_dir.hpp"

namespace perfo::jobs {
namespace {

using test::ReadFile;
using test::TempDir;

std::string Shell(const std::string& command) {
  const std::string out = "run.out";
  const int status = std::system((command + " > " + out + " 2>&1").c_str());
  std::string text = ReadFile(out);
  if (status != 0) text = "FAILED " + text;
  return text;
}

// The design of the LANES sample with four passes, a shell inlet whose
// tubes are drawn, two plugged holes and one removed.
design::Design Design(bool withSide) {
  design::Design d{design::ClearedDesignData(), std::nullopt};
  (void)design::ReadDataFile(std::string(PERFO_SOURCE_DIR) + "/examples/LANES.PFG", d.record);
  if (!withSide) return d;
  d.side.emplace();
  d.side->passes.Passes = 4;
  d.side->inlet = design::ShellInlet{};
  d.side->inlet->NozzleDiameter = 8;
  d.side->inlet->RemovedTubes = design::RemovedTubesShown::Layer;
  d.side->holes = design::HoleEdits{};
  d.side->holes->Plugged = {"10-5", "10-6"};
  d.side->holes->Removed = {"3-3"};
  return d;
}

// One 8-bit grey picture (P5), as pdftoppm -gray writes it.
struct Grey {
  int width = 0, height = 0;
  std::string pixels;
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]);
  }
};
Grey ReadPgm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  Grey g;
  in >> magic >> g.width >> g.height >> max;
  in.get();
  g.pixels.assign(static_cast<std::size_t>(g.width) * g.height, '\0');
  in.read(g.pixels.data(), static_cast<std::streamsize>(g.pixels.size()));
  return g;
}

TEST(MakeDrawing, PdfAndDxfThatRealReadersAccept) {
  TempDir dir;
  for (bool withSide : {false, true}) {
    SCOPED_TRACE(withSide ? "4 passes, inlet, hole edits" : "LANES.PFG");
    design::Design d = Design(withSide);
    layout::FixedAnswer questions(true);
    layout::NoProgress progress;
    ASSERT_TRUE(jobs::Calculate(Claim(), d, questions, progress));
    DrawingRequest request;
    request.design = Design(withSide);
    request.designPath = "LANES.PFG";
    request.sheet = *output::SheetNamed("A3");
    ASSERT_TRUE(MakeDrawing(Claim(), "LAYOUT.PDF", request, {}));
    ASSERT_TRUE(MakeDrawing(Claim(), "LAYOUT.DXF", request, {}));

    EXPECT_EQ(Shell("qpdf --check LAYOUT.PDF").rfind("FAILED", 0), std::string::npos);
    const std::string info = Shell("pdfinfo LAYOUT.PDF");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       1190.55 x 841.89 pts (A3)"), std::string::npos) << info;
    const std::string text = Shell("pdftotext -raw LAYOUT.PDF -");
    for (const char* want :
         {"TUBE LAYOUT LANES", "Scale: 1:5", "Units: inches", "Sheet: A3", "DIA 32.0000 TUBESHEET",
          "DIA 29.5000 BOLT CIRCLE", "DIA 27.0000 SHELL ID", "OUTER TUBE LIMIT", "0.6250 LANE",
          "PITCH AT 90 DEG", "Tube holes", "Tie rods", "Bolt holes", "TubesheetOD: 32"})
      EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    if (withSide) {
      for (const char* want :
           {"TUBES PER PASS", "Pass 4:", "of them plugged", "Tubes removed", "PASS 1", "PASS 4"})
        EXPECT_NE(text.find(want), std::string::npos) << want;
    }

    // The circles of the tube holes fall on the layout's positions: at 150
    // dots an inch, each hole's outline is dark and its centre light.
    std::vector<layout::GeometryRecord> records;
    {
      sys::StringInput in(ReadFile(layout::kLayoutFileName));
      layout::GeometryReader reader(in);
      layout::GeometryRecord r;
      while (*reader.Next(r)) records.push_back(r);
    }
    output::DrawingInputs inputs;
    inputs.records = records;
    inputs.sheet = request.sheet;
    const output::DrawingSheet sheet = output::ComposeDrawing(inputs);
    ASSERT_EQ(Shell("pdftoppm -r 150 -gray -singlefile LAYOUT.PDF page").rfind("FAILED", 0),
              std::string::npos);
    const Grey page = ReadPgm("page.pgm");
    ASSERT_GT(page.width, 0);
    const double dots = 150 / 25.4;
    int checked = 0;
    for (const layout::GeometryRecord& r : records) {
      if (r.kind != layout::RecordKind::TubeHole || ++checked % 25 != 0) continue;
      const double cx = sheet.PaperX(r.x) * dots;
      const double cy = (sheet.sheet.heightMm - sheet.PaperY(r.y)) * dots;
      const double radius = r.diameter / 2 * 25.4 * sheet.scale * dots;
      int darkest = 255;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          darkest = std::min(darkest, page.At(static_cast<int>(std::lround(cx + radius)) + dx,
                                              static_cast<int>(std::lround(cy)) + dy));
      EXPECT_LT(darkest, 160) << r.x << ", " << r.y;
      EXPECT_GT(page.At(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))), 128)
          << r.x << ", " << r.y;
    }
    EXPECT_GT(checked, 100);

    // ezdxf audits the DXF clean, and each dimension measures what its text says.
    const std::string dxf = Shell(
        "/usr/bin/python3 -c \"import ezdxf, collections\n"
        "d = ezdxf.readfile('LAYOUT.DXF')\n"
        "a = d.audit()\n"
        "print('errors', len(a.errors))\n"
        "for e in d.modelspace().query('DIMENSION'):\n"
        "    t = e.dxf.text.replace('DIA ', '').split()[0]\n"
        "    print('measure', abs(e.get_measurement() - float(t)) < 0.001, e.dxf.text)\n"
        "c = collections.Counter(e.dxf.layer for e in d.modelspace())\n"
        "print('layers', c['PASS_LANES'] > 0, c['REMOVED'] > 0, c['PLUGGED'])\"");
    EXPECT_NE(dxf.find("errors 0"), std::string::npos) << dxf;
    EXPECT_EQ(dxf.find("measure False"), std::string::npos) << dxf;
    EXPECT_NE(dxf.find("measure True DIA 32.0000 TUBESHEET"), std::string::npos) << dxf;
    EXPECT_NE(dxf.find("measure True 1.1875 PITCH"), std::string::npos) << dxf;
    if (withSide) {
      EXPECT_NE(dxf.find("layers True True 2"), std::string::npos) << dxf;
    }
  }
}

TEST(MakeDrawing, EverySheetAndOnlyPdfOrDxf) {
  TempDir dir;
  design::Design d = Design(false);
  layout::FixedAnswer questions(true);
  layout::NoProgress progress;
  ASSERT_TRUE(jobs::Calculate(Claim(), d, questions, progress));
  struct Case {
    const char* sheet;
    const char* size;
  };
  const Case cases[] = {{"A2", "1683.78 x 1190.55"},
                        {"A1", "2383.94 x 1683.78"},
                        {"B", "1224 x 792"},
                        {"C", "1584 x 1224"},
                        {"D", "2448 x 1584"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    DrawingRequest request;
    request.sheet = *output::SheetNamed(c.sheet);
    ASSERT_TRUE(MakeDrawing(Claim(), "SHEET.pdf", request, {}));
    EXPECT_NE(Shell("pdfinfo SHEET.pdf").find(c.size), std::string::npos)
        << Shell("pdfinfo SHEET.pdf");
  }
  DrawingRequest request;
  request.sheet = *output::SheetNamed("A3");
  const JobResult refused = MakeDrawing(Claim(), "LAYOUT.SVG", request, {});
  EXPECT_EQ(refused.outcome, Outcome::Refused);
  EXPECT_FALSE(output::SheetNamed("A4"));
}

}  // namespace
}  // namespace perfo::jobs
