// The shop's table files: the drilled hole sizes (PFGDRILL.TXT) and the
// baffle tables (PFGBAFFL.TXT). Properties: every read ends without a
// fault; a table that is taken answers every lookup, for any shell, span and
// tube, with a figure of one of its rows or a refusal naming the table, and
// a refusal never comes with a figure.

#include <cmath>
#include <limits>
#include <string>

#include "layout/baffle_rules.hpp"
#include "layout/hole_sizes.hpp"
#include "targets.hpp"

namespace perfo::fuzz {
namespace {

constexpr double kProbes[] = {-1e300,
                              -1,
                              0,
                              0.25,
                              0.7505,
                              5.49,
                              5.5,
                              17.5,
                              24,
                              36,
                              60.01,
                              100.49,
                              1e9,
                              std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};

void CheckFigure(const layout::TableFigure& f) {
  PERFO_FUZZ_CHECK(f.problem.empty() != f.row.empty());
  if (!f.problem.empty())
    PERFO_FUZZ_CHECK(f.problem.find(layout::kBaffleTablesFileName) != std::string::npos);
  if (f.problem.empty()) PERFO_FUZZ_CHECK(std::isfinite(f.value));
}

void BaffleTables(std::string_view text) {
  const layout::BaffleTablesRead read = layout::ParseBaffleTables(text);
  if (!read.error.empty()) return;
  const layout::BaffleTables& t = read.tables;
  for (const layout::ThicknessTable* table : {&t.thicknessR, &t.thicknessCB})
    for (const layout::ThicknessRow& row : table->rows)
      PERFO_FUZZ_CHECK(row.thickness.size() == table->spans.size() + 1);
  for (const double shell : kProbes) {
    CheckFigure(layout::BaffleClearanceOf(t, shell));
    for (const std::int16_t temaClass : {1, 2, 3}) {
      const layout::TieRodFigure rods = layout::TieRodsOf(t, temaClass, shell);
      PERFO_FUZZ_CHECK(rods.problem.empty() != rods.row.empty());
      for (const double span : kProbes)
        CheckFigure(layout::BaffleThicknessOf(t, temaClass, shell, span));
    }
    for (const auto material : {design::SpanMaterial::Steel, design::SpanMaterial::Nonferrous})
      CheckFigure(layout::SpanLimitOf(t, shell, material));
  }
}

void HoleSizes(std::string_view text) {
  const layout::HoleSizeTableRead read = layout::ParseHoleSizeTable(text);
  if (!read.error.empty()) return;
  for (const double d : kProbes) {
    for (const layout::RecordKind kind :
         {layout::RecordKind::TubeHole, layout::RecordKind::TieRod}) {
      const layout::DrilledHole h =
          layout::DrilledHoleOf(read.table, kind, d, layout::TubeFit::Standard);
      if (h.problem.empty() && kind == layout::RecordKind::TubeHole)
        PERFO_FUZZ_CHECK(h.diameter > d);
    }
  }
}

}  // namespace

void ShopTables(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BaffleTables(text);
  HoleSizes(text);
}

}  // namespace perfo::fuzz
