#include "shell/input_pages.hpp"

#include <string>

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

void Field(kit::Kit& kit, int number, int row, int col, int width, int decimals, int topic,
           FieldType type) {
  kit.CreateField(number, row, col, width, decimals, kCaptionAttr, kFocusAttr, topic, type);
}

void Radio(kit::Kit& kit, int number, int row, int col, int topic, int group) {
  kit.CreateRadio(number, row, col, kCaptionAttr, topic, group);
}

struct Text {
  int row;
  int col;
  std::uint8_t attr;
  const char* text;
};

void WriteTexts(kit::Kit& kit, std::initializer_list<Text> texts) {
  for (const Text& t : texts) kit.WriteText(t.row, t.col, t.text, t.attr);
}

void CreatePage(kit::Kit& kit, int window) {
  kit.CreateWindow(window, 23, 80, kPageAttr, 2, 0, 0, 576);
}

void BuildPage1(kit::Kit& kit, design::EditPage1& page) {
  CreatePage(kit, kPage1Window);
  Radio(kit, 1, 5, 14, 1, 1);
  Radio(kit, 2, 5, 23, 1, 1);
  Radio(kit, 3, 5, 32, 1, 1);
  Field(kit, 4, 7, 29, 9, 4, 2, FieldType::Double);
  Field(kit, 5, 9, 29, 9, 4, 3, FieldType::Double);
  Field(kit, 6, 11, 35, 3, 0, 4, FieldType::Integer);
  Field(kit, 7, 13, 30, 8, 4, 5, FieldType::Single);
  Field(kit, 8, 15, 29, 9, 4, 6, FieldType::Double);
  Field(kit, 9, 5, 71, 8, 4, 7, FieldType::Double);
  Field(kit, 10, 8, 70, 9, 4, 8, FieldType::Double);
  Field(kit, 11, 12, 70, 9, 4, 9, FieldType::Single);
  Field(kit, 12, 14, 70, 9, 4, 10, FieldType::Double);
  Radio(kit, 13, 17, 24, 11, 2);
  Radio(kit, 14, 17, 42, 11, 2);
  Radio(kit, 15, 19, 24, 11, 2);
  Radio(kit, 16, 19, 42, 11, 2);
  kit.BindControls({&page.TemaClass, &page.TubesheetOD, &page.BoltCircleDia, &page.BoltHoleCount,
                    &page.BoltHoleDia, &page.ShellID, &page.BaffleClearance, &page.OuterTubeLimit,
                    &page.TubeOD, &page.TubePitch, &page.PatternType});
  kit.DrawControls();

  kit.WriteCentred(1, "The Perfograph v1.5", kTitleAttr);
  WriteTexts(kit, {
                      {5, 2, kPromptAttr, "TEMA Class:"},
                      {5, 18, kCaptionAttr, "R"},
                      {5, 27, kCaptionAttr, "C"},
                      {5, 36, kCaptionAttr, "B"},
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
                      {17, 28, kCaptionAttr, "Triangular"},
                      {17, 46, kCaptionAttr, "Triangular Rotated"},
                      {19, 28, kCaptionAttr, "Square"},
                      {19, 46, kCaptionAttr, "Square Rotated"},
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
  Field(kit, 1, 4, 36, 2, 0, 12, FieldType::Integer);
  Field(kit, 2, 4, 70, 9, 4, 12, FieldType::Single);
  Radio(kit, 3, 9, 2, 13, 1);
  Radio(kit, 4, 9, 18, 13, 1);
  Radio(kit, 5, 11, 2, 13, 1);
  Field(kit, 6, 9, 45, 9, 4, 13, FieldType::Double);
  Field(kit, 7, 9, 66, 9, 4, 13, FieldType::Double);
  Radio(kit, 8, 11, 27, 13, 2);
  Radio(kit, 9, 12, 27, 13, 2);
  Radio(kit, 10, 11, 36, 13, 2);
  Radio(kit, 11, 12, 36, 13, 2);
  Field(kit, 12, 11, 66, 9, 4, 13, FieldType::Double);
  Radio(kit, 13, 14, 2, 14, 3);
  Radio(kit, 14, 14, 32, 14, 3);
  Radio(kit, 15, 14, 58, 14, 3);
  Field(kit, 16, 16, 19, 8, 4, 14, FieldType::Double);
  Field(kit, 17, 18, 19, 8, 4, 14, FieldType::Double);
  kit.BindControls({&page.TieRodCount, &page.TieRodDia, &page.OffsetMethod, &page.OffsetX,
                    &page.OffsetY, &page.WindowArea, &page.WindowSize, &page.PatternStart,
                    &page.HorizontalLane, &page.VerticalLane});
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
