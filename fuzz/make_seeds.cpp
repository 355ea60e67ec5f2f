// Writes the starting inputs of the fuzz targets with the program's own writers:
// data files and layout scratch files as the program makes them. Usage:
// make_seeds CORPUS_DIR (it fills CORPUS_DIR/<target>/).

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "layout/geometry_record.hpp"
#include "platform/sys/text_channel.hpp"
#include "design/data_file.hpp"

namespace {

using namespace perfo;

void Save(const std::string& dir, const std::string& name, const std::string& bytes) {
  ::mkdir(dir.c_str(), 0777);
  const std::string path = dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

std::string DataText(const design::DesignData& d) {
  sys::StringOutput out;
  design::WriteDataValues(out, design::FieldValues(d));
  return out.Text();
}

design::DesignData TypicalDesign() {
  design::DesignData d = design::ClearedDesignData();
  d.TemaClass = 1;
  d.TubesheetOD = 25.625;
  d.BoltCircleDia = 23.5;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.ShellID = 19.25;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.PatternType = 2;
  d.TieRodCount = -1;
  d.OffsetMethod = 3;
  d.WindowArea = 2;
  d.WindowSize = 3.5;
  d.PatternStart = 1;
  d.HorizontalLane = 0.625;
  d.VerticalLane = -1.1;
  return d;
}

// A small layout in the calculation's order: circles, bolts, centre lines,
// tube holes with tie rods, and the limit reached.
std::string LayoutText(int holesPerRow) {
  sys::StringOutput out;
  layout::WriteRecord(out, layout::TubesheetRecord(25.625));
  layout::WriteRecord(out, layout::BoltCircleRecord(23.5));
  const double step = 360.0 / 8;
  double a = step / 2;
  for (int i = 0; i < 8; ++i, a += step) {
    layout::WriteRecord(out, layout::BoltHoleRecord(11.75 * std::cos(a * 3.14159f / 180),
                                                    11.75 * std::sin(a * 3.14159f / 180), 0.75f));
  }
  const double e = 25.625 / 2 + 0.75;
  layout::WriteRecord(out, layout::CenterLineRecord(0, -e, 0, e));
  layout::WriteRecord(out, layout::CenterLineRecord(-e, 0, e, 0));
  for (int row = -2; row <= 2; ++row) {
    for (int col = 0; col < holesPerRow; ++col) {
      const double x = (col - holesPerRow / 2) * 0.9375 + (row % 2 != 0 ? 0.46875 : 0);
      const double y = row * 0.8118988160479111;
      if (col == 0 && row == 1) {
        layout::WriteRecord(out, layout::TieRodRecord(x, y, 0.375f));
      } else {
        layout::WriteRecord(out, layout::TubeHoleRecord(x, y, 0.75f));
      }
    }
  }
  layout::WriteRecord(out, layout::OtlRecord(18.0625));
  return out.Text();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_seeds CORPUS_DIR\n", stderr);
    return 2;
  }
  const std::string root = argv[1];
  ::mkdir(root.c_str(), 0777);
  const std::string cleared = DataText(design::ClearedDesignData());
  const std::string typical = DataText(TypicalDesign());
  const std::string layout = LayoutText(5);

  Save(root + "/data_file", "cleared.PFG", cleared);
  Save(root + "/data_file", "typical.PFG", typical);

  Save(root + "/geometry_reader", "small.layout", layout);
  Save(root + "/geometry_reader", "no_holes.layout", LayoutText(0));
  Save(root + "/pattern_sort", "small.layout", layout);
  // The outputs take the graphics mode first: VGA, CGA.
  Save(root + "/outputs", "vga_small.layout", std::string("\x02", 1) + layout);
  Save(root + "/outputs", "cga_no_holes.layout", std::string("\x00", 1) + LayoutText(0));

  // The item readers take two schedule bytes first: all doubles, a mix, and
  // text then numbers as a scratch-file reader takes them.
  Save(root + "/item_readers", "data_doubles", std::string("\xff\xff", 2) + typical);
  Save(root + "/item_readers", "data_mixed", std::string("\x88\x46", 2) + typical);
  Save(root + "/item_readers", "layout_text_first",
       std::string("\x1c\x3b", 2) + layout.substr(0, 600));
  return 0;
}
