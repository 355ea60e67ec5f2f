#include "shell/input_pages.hpp"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "shell/program.hpp"

namespace perfo::shell {
namespace {

using kit::FieldType;

// Code page 437 box characters of one line style.
struct BoxLines {
  unsigned char horizontal, vertical, teeDown, teeUp;
};
constexpr BoxLines kDoubleLines{0xCD, 0xBA, 0xCB, 0xCA};
constexpr BoxLines kSingleLines{0xC4, 0xB3, 0xC2, 0xC1};

std::string Box(unsigned char c, int count = 1) {
  return kit::Cp437ToUtf8(std::string(static_cast<std::size_t>(count), static_cast<char>(c)));
}

// A full-width line of the page with one tee at column `teeCol`.
void TeeLine(kit::Kit& kit, int row, unsigned char line, unsigned char tee, int teeCol) {
  kit.WriteText(row, 1, Box(line, teeCol - 1) + Box(tee) + Box(line, 78 - teeCol), kPageAttr);
}

void VerticalLine(kit::Kit& kit, int col, int fromRow, int toRow, unsigned char c) {
  for (int row = fromRow; row <= toRow; ++row) kit.WriteText(row, col, Box(c), kPageAttr);
}

// A band between two full-width lines, divided at column `col`: the top line
// with its tee down, the divider between, the bottom line with its tee up.
void DividedBand(kit::Kit& kit, int topRow, int bottomRow, int col, const BoxLines& lines) {
  TeeLine(kit, topRow, lines.horizontal, lines.teeDown, col);
  VerticalLine(kit, col, topRow + 1, bottomRow - 1, lines.vertical);
  TeeLine(kit, bottomRow, lines.horizontal, lines.teeUp, col);
}

// Where the controls of one field sit on its page: a numeric field at (row,
// col), `width` characters with `decimals` places, or the radio buttons of a
// choice at `radios`.
struct Cell {
  int row;
  int col;
};
struct Placement {
  int row = 0;
  int col = 0;
  int width = 0;
  int decimals = 0;
  std::vector<Cell> radios = {};
};

template <typename T>
constexpr FieldType FieldTypeOf() {
  if constexpr (std::is_same_v<T, std::int16_t>)
    return FieldType::Integer;
  else if constexpr (std::is_same_v<T, float>)
    return FieldType::Single;
  else
    return FieldType::Double;
}

// Creates a page's controls from the design record's field table, one
// placement for each of the page's fields in control order: the help topic
// and the field type come from the table, control numbers and radio groups
// count up from 1. Then binds each field's controls to its member of the
// edit copy.
template <typename Page>
void CreateControls(kit::Kit& kit, Page& page, const std::vector<Placement>& places) {
  std::vector<kit::Slot> slots;
  int number = 0;
  int group = 0;
  std::size_t next = 0;
  design::ForEachEditMember(page, [&](auto& member, const auto& field, int) {
    const Placement& p = places.at(next++);
    if (p.radios.empty()) {
      kit.CreateField(++number, {.row = p.row,
                                 .col = p.col,
                                 .width = p.width,
                                 .decimals = p.decimals,
                                 .attr = kCaptionAttr,
                                 .focusAttr = kFocusAttr,
                                 .helpTopic = field.helpTopic,
                                 .type = FieldTypeOf<std::remove_cvref_t<decltype(member)>>()});
    } else {
      ++group;
      for (const Cell& c : p.radios)
        kit.CreateRadio(++number, {.row = c.row,
                                   .col = c.col,
                                   .hotAttr = kCaptionAttr,
                                   .helpTopic = field.helpTopic,
                                   .group = group});
    }
    slots.emplace_back(&member);
  });
  kit.BindControls(slots);
}

struct Text {
  int row;
  int col;
  std::uint8_t attr;
  std::string_view text;
};

void WriteTexts(kit::Kit& kit, std::initializer_list<Text> texts) {
  for (const Text& t : texts) kit.WriteText(t.row, t.col, t.text, t.attr);
}

void CreatePage(kit::Kit& kit, int window) {
  kit.CreateWindow(window, {.rows = 23, .cols = 80, .attr = kPageAttr, .border = 2});
}

void BuildPage1(kit::Kit& kit, design::EditPage1& page) {
  CreatePage(kit, kPage1Window);
  CreateControls(kit, page,
                 {
                     {.radios = {{5, 14}, {5, 23}, {5, 32}}},  // TEMA class
                     {.row = 7, .col = 29, .width = 9, .decimals = 4},
                     {.row = 9, .col = 29, .width = 9, .decimals = 4},
                     {.row = 11, .col = 35, .width = 3, .decimals = 0},
                     {.row = 13, .col = 30, .width = 8, .decimals = 4},
                     {.row = 15, .col = 29, .width = 9, .decimals = 4},
                     {.row = 5, .col = 71, .width = 8, .decimals = 4},
                     {.row = 8, .col = 70, .width = 9, .decimals = 4},
                     {.row = 12, .col = 70, .width = 9, .decimals = 4},
                     {.row = 14, .col = 70, .width = 9, .decimals = 4},
                     {.radios = {{17, 24}, {17, 42}, {19, 24}, {19, 42}}},  // pattern type
                 });
  kit.DrawControls();

  kit.WriteCentred(1, "The Perfograph v1.5", kTitleAttr);
  WriteTexts(
      kit, {
               {5, 2, kPromptAttr, "TEMA Class:"},
               {5, 18, kCaptionAttr, design::ClassLetter(design::TemaClass::R)},
               {5, 27, kCaptionAttr, design::ClassLetter(design::TemaClass::C)},
               {5, 36, kCaptionAttr, design::ClassLetter(design::TemaClass::B)},
               {7, 2, kPromptAttr, "Tubesheet Outside Diameter:"},
               {9, 2, kPromptAttr, "Diameter of Bolt Circle:"},
               {11, 2, kPromptAttr, "Number of Bolt Holes:"},
               {13, 2, kPromptAttr, "Diameter of Bolt Holes:"},
               {15, 2, kPromptAttr, "Shell Inside Diameter:"},
               {5, 42, kPromptAttr, "Baffle Clearance on Diameter:"},
               {6, 42, kTitleAttr, "[0=TEMA Section 4.3]"},
               {8, 42, kPromptAttr, "Outer Tube Limit Diameter:"},
               {9, 42, kTitleAttr, "[0=Let Program Calculate]"},
               {12, 42, kPromptAttr, "Outside Diameter of Tubes:"},
               {14, 42, kPromptAttr, "Tube Pitch:"},
               {15, 42, kTitleAttr, "[0=TEMA Section 2.5]"},
               {17, 2, kPromptAttr, "Type of Tube Pattern:"},
               {17, 28, kCaptionAttr, design::PatternName(design::PatternType::Triangular)},
               {17, 46, kCaptionAttr, design::PatternName(design::PatternType::TriangularRotated)},
               {19, 28, kCaptionAttr, design::PatternName(design::PatternType::Square)},
               {19, 46, kCaptionAttr, design::PatternName(design::PatternType::SquareRotated)},
               {21, 2, kTitleAttr, "ALT = Activate Menus"},
               {21, 36, kTitleAttr, "PgDn = Next Menu"},
               {21, 67, kCaptionAttr, "Page 1 of 2"},
           });
  // Left column (tubesheet, bolting, shell), right column (clearance, limit,
  // tubes, pitch), and the band of the pattern type below.
  DividedBand(kit, 3, 16, 39, kDoubleLines);
  kit.WriteText(20, 1, Box(kDoubleLines.horizontal, 78), kPageAttr);
}

void BuildPage2(kit::Kit& kit, design::EditPage2& page) {
  CreatePage(kit, kPage2Window);
  CreateControls(kit, page,
                 {
                     {.row = 4, .col = 36, .width = 2, .decimals = 0},
                     {.row = 4, .col = 70, .width = 9, .decimals = 4},
                     {.radios = {{9, 2}, {9, 18}, {11, 2}}},  // offset method
                     {.row = 9, .col = 45, .width = 9, .decimals = 4},
                     {.row = 9, .col = 66, .width = 9, .decimals = 4},
                     {.radios = {{11, 27}, {12, 27}, {11, 36}, {12, 36}}},  // window area
                     {.row = 11, .col = 66, .width = 9, .decimals = 4},
                     {.radios = {{14, 2}, {14, 32}, {14, 58}}},  // pattern start
                     {.row = 16, .col = 19, .width = 8, .decimals = 4},
                     {.row = 18, .col = 19, .width = 8, .decimals = 4},
                 });
  kit.DrawControls();

  WriteTexts(kit, {
                      {1, 26, kTitleAttr, "The Perfograph v1.5"},
                      {4, 2, kPromptAttr, "Number of Tie-Rods:"},
                      {5, 2, kTitleAttr, "[0=TEMA Section 4.71]"},
                      {4, 42, kPromptAttr, "Diameter of Tie-Rods:"},
                      {5, 42, kTitleAttr, "[0=TEMA Section 4.71]"},
                      {7, 32, kPromptAttr, "Pattern Offset"},
                      {9, 6, kCaptionAttr, "None:"},
                      {9, 22, kCaptionAttr, "Coordinates:"},
                      {9, 38, kPromptAttr, "X-Axis:"},
                      {9, 56, kPromptAttr, ",  Y-Axis:"},
                      {11, 6, kCaptionAttr, "Window:"},
                      {11, 21, kPromptAttr, "Area:"},
                      {11, 31, kPromptAttr, "1"},
                      {12, 31, kPromptAttr, "2"},
                      {11, 40, kPromptAttr, "3"},
                      {12, 40, kPromptAttr, "4"},
                      {11, 50, kPromptAttr, "Window Size:"},
                      {12, 50, kTitleAttr, "[From Shell I.D.]"},
                      {14, 36, kPromptAttr, "1st Tube on C/L"},
                      {14, 62, kPromptAttr, "1st Tube off C/L"},
                      {14, 6, kPromptAttr, "Pass Partition Plate"},
                      {16, 2, kPromptAttr, "Horizontal Lane:"},
                      {18, 2, kPromptAttr, "Vertical Lane:"},
                      {21, 2, kTitleAttr, "ALT = Activate Menus"},
                      {21, 36, kTitleAttr, "PgUp = Next Menu"},
                      {21, 67, kCaptionAttr, "Page 2 of 2"},
                  });
  // Tie rods (count left, diameter right); the pattern offset with its
  // first choice boxed off; the pattern start with the lanes on the left.
  DividedBand(kit, 3, 6, 39, kDoubleLines);
  DividedBand(kit, 8, 10, 14, kSingleLines);
  DividedBand(kit, 13, 20, 28, kDoubleLines);
}

}  // namespace

void BuildInputPages(kit::Kit& kit, design::EditCopy& edit) {
  BuildPage1(kit, edit.page1);
  BuildPage2(kit, edit.page2);
  kit.SetEnterKey(kit::EnterKey::NextControl);
  // The backdrop has never been placed, so it comes up centred: rows 2 to 24.
  kit.BringToFront(kBackdropWindow);
}

}  // namespace perfo::shell
