#include "cli/interactive.hpp"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/help_viewer.hpp"
#include "platform/kit/kit.hpp"
#include "platform/kit/screen.hpp"
#include "platform/kit/terminal.hpp"
#include "platform/term/ncurses_terminal.hpp"

namespace perfo::cli {
namespace {

using kit::FieldType;
using kit::Kit;

// A stand-in for the program's start-up and command loop until the shell's
// own are built on the kit: the menu bar, the two input pages with their
// fields and choices, help on F1, and a message for every command that is
// not there yet. Files / Exit ends it. RunInteractive calls the shell's
// entry point in its place once that exists.
class Preview {
 public:
  explicit Preview(kit::Terminal& terminal) : kit_(terminal) {}
  int Run();

 private:
  struct Text {
    int row, col;  // col 0: centred
    std::uint8_t attr;
    const char* text;
  };
  struct FieldSpec {
    int number, row, col, width, decimals, help;
    FieldType type;
  };
  struct RadioSpec {
    int number, row, col, help, group;
  };

  void BuildMenuBar();
  void BuildPage(int window, const std::vector<Text>& texts, const std::vector<FieldSpec>& fields,
                 const std::vector<RadioSpec>& radios, std::vector<kit::Slot> slots);
  void BuildPages();
  void Line(int row, int col, unsigned char ch, int count);
  void DrawFileLabel();
  void ShowPage(int window);
  void Message(const char* text);

  Kit kit_;
  int page_ = 2;  // the window on top
  // The values the pages edit, in control order.
  std::int16_t temaClass_ = 1, patternType_ = 1, boltHoles_ = 0, tieRods_ = 0;
  std::int16_t offsetMethod_ = 1, windowArea_ = 1, patternStart_ = 2;
  double tubesheetOD_ = 0, boltCircle_ = 0, shellID_ = 0, baffle_ = 0, otl_ = 0, pitch_ = 0;
  double offsetX_ = 0, offsetY_ = 0, windowSize_ = 0, laneH_ = 0, laneV_ = 0;
  float boltHoleDia_ = 0, tubeOD_ = 0, tieRodDia_ = 0;
};

constexpr std::uint8_t kPage = 25, kTitle = 26, kPrompt = 27, kCaption = 28, kFocused = 120;

void Preview::BuildMenuBar() {
  struct Entry {
    int menu, entry;
    char hot;
    const char* label;
  };
  const Entry entries[] = {
      {1, 0, 'F', " Files "},
      {1, 1, 'G', "Get Input Data"},
      {1, 2, 'S', "Save Input Data"},
      {1, 3, 'A', "Save Input Data As.."},
      {1, 4, 'E', "Erase Input File"},
      {1, 5, 'C', "Clear Workspace"},
      {1, 6, 'x', "Exit"},
      {2, 0, 'L', " Pattern Layout "},
      {2, 1, 'C', "Calculate Pattern"},
      {2, 2, 'V', "View Pattern"},
      {2, 3, 'S', "Sort Pattern"},
      {2, 4, 'D', "Make DXF"},
      {3, 0, 'P', " Print "},
      {3, 1, 'C', "X,Y Coordinates"},
      {3, 2, 'D', "Input Data"},
      {4, 0, 'A', " About PFG v1.5 "},
      {5, 0, 'H', " Help "},
  };
  for (const Entry& e : entries)
    kit_.AddMenuEntry(e.menu, e.entry, true, static_cast<char32_t>(e.hot), e.label);
  kit_.SetMenuColours(kit::MenuColours{});
  kit_.SetMenuBehaviour(kit::MenuBehaviour{});
  kit_.DrawMenuBar();
}

void Preview::Line(int row, int col, unsigned char ch, int count) {
  kit_.WriteText(
      row, col,
      kit::Cp437ToUtf8(std::string(static_cast<std::size_t>(count), static_cast<char>(ch))), kPage);
}

void Preview::BuildPage(int window, const std::vector<Text>& texts,
                        const std::vector<FieldSpec>& fields, const std::vector<RadioSpec>& radios,
                        std::vector<kit::Slot> slots) {
  kit_.CreateWindow(window, 23, 80, kPage, 2, 0, 0, 576);
  for (const Text& t : texts) {
    if (t.col == 0)
      kit_.WriteCentred(t.row, t.text, t.attr);
    else
      kit_.WriteText(t.row, t.col, t.text, t.attr);
  }
  for (const FieldSpec& f : fields)
    kit_.CreateField(f.number, f.row, f.col, f.width, f.decimals, kCaption, kFocused, f.help,
                     f.type);
  for (const RadioSpec& r : radios)
    kit_.CreateRadio(r.number, r.row, r.col, kCaption, r.help, r.group);
  kit_.BindControls(slots);
  kit_.DrawControls();
}

void Preview::BuildPages() {
  BuildPage(2,
            {{1, 0, kTitle, "The Perfograph v1.5"},
             {5, 2, kPrompt, "TEMA Class:"},
             {5, 18, kCaption, "R"},
             {5, 27, kCaption, "C"},
             {5, 36, kCaption, "B"},
             {7, 2, kPrompt, "Tubesheet Outside Diameter:"},
             {9, 2, kPrompt, "Diameter of Bolt Circle:"},
             {11, 2, kPrompt, "Number of Bolt Holes:"},
             {13, 2, kPrompt, "Diameter of Bolt Holes:"},
             {15, 2, kPrompt, "Shell Inside Diameter:"},
             {5, 42, kPrompt, "Baffle Clearance on Diameter:"},
             {6, 42, kTitle, "[0=TEMA Section 4.3]"},
             {8, 42, kPrompt, "Outer Tube Limit Diameter:"},
             {9, 42, kTitle, "[0=Let Program Calculate]"},
             {12, 42, kPrompt, "Outside Diameter of Tubes:"},
             {14, 42, kPrompt, "Tube Pitch:"},
             {15, 42, kTitle, "[0=TEMA Section 2.5]"},
             {17, 2, kPrompt, "Type of Tube Pattern:"},
             {17, 28, kCaption, "Triangular"},
             {17, 46, kCaption, "Triangular Rotated"},
             {19, 28, kCaption, "Square"},
             {19, 46, kCaption, "Square Rotated"},
             {21, 2, kTitle, "ALT = Activate Menus"},
             {21, 36, kTitle, "PgDn = Next Menu"},
             {21, 67, kCaption, "Page 1 of 2"}},
            {{4, 7, 29, 9, 4, 2, FieldType::Double},
             {5, 9, 29, 9, 4, 3, FieldType::Double},
             {6, 11, 35, 3, 0, 4, FieldType::Integer},
             {7, 13, 30, 8, 4, 5, FieldType::Single},
             {8, 15, 29, 9, 4, 6, FieldType::Double},
             {9, 5, 71, 8, 4, 7, FieldType::Double},
             {10, 8, 70, 9, 4, 8, FieldType::Double},
             {11, 12, 70, 9, 4, 9, FieldType::Single},
             {12, 14, 70, 9, 4, 10, FieldType::Double}},
            {{1, 5, 14, 1, 1},
             {2, 5, 23, 1, 1},
             {3, 5, 32, 1, 1},
             {13, 17, 24, 11, 2},
             {14, 17, 42, 11, 2},
             {15, 19, 24, 11, 2},
             {16, 19, 42, 11, 2}},
            {&temaClass_, &tubesheetOD_, &boltCircle_, &boltHoles_, &boltHoleDia_, &shellID_,
             &baffle_, &otl_, &tubeOD_, &pitch_, &patternType_});
  Line(3, 1, 0xCD, 78);
  Line(3, 39, 0xCB, 1);
  for (int row = 4; row <= 15; ++row) Line(row, 39, 0xBA, 1);
  Line(16, 1, 0xCD, 78);
  Line(16, 39, 0xCA, 1);
  Line(20, 1, 0xCD, 78);

  BuildPage(3,
            {{1, 26, kTitle, "The Perfograph v1.5"},
             {4, 2, kPrompt, "Number of Tie-Rods:"},
             {5, 2, kTitle, "[0=TEMA Section 4.71]"},
             {4, 42, kPrompt, "Diameter of Tie-Rods:"},
             {5, 42, kTitle, "[0=TEMA Section 4.71]"},
             {7, 32, kPrompt, "Pattern Offset"},
             {9, 6, kCaption, "None:"},
             {9, 22, kCaption, "Coordinates:"},
             {9, 38, kPrompt, "X-Axis:"},
             {9, 56, kPrompt, ",  Y-Axis:"},
             {11, 6, kCaption, "Window:"},
             {11, 21, kPrompt, "Area:"},
             {11, 31, kPrompt, "1"},
             {12, 31, kPrompt, "2"},
             {11, 40, kPrompt, "3"},
             {12, 40, kPrompt, "4"},
             {11, 50, kPrompt, "Window Size:"},
             {12, 50, kTitle, "[From Shell I.D.]"},
             {14, 36, kPrompt, "1st Tube on C/L"},
             {14, 62, kPrompt, "1st Tube off C/L"},
             {14, 6, kPrompt, "Pass Partition Plate"},
             {16, 2, kPrompt, "Horizontal Lane:"},
             {18, 2, kPrompt, "Vertical Lane:"},
             {21, 2, kTitle, "ALT = Activate Menus"},
             {21, 36, kTitle, "PgUp = Next Menu"},
             {21, 67, kCaption, "Page 2 of 2"}},
            {{1, 4, 36, 2, 0, 12, FieldType::Integer},
             {2, 4, 70, 9, 4, 12, FieldType::Single},
             {6, 9, 45, 9, 4, 13, FieldType::Double},
             {7, 9, 66, 9, 4, 13, FieldType::Double},
             {12, 11, 66, 9, 4, 13, FieldType::Double},
             {16, 16, 19, 8, 4, 14, FieldType::Double},
             {17, 18, 19, 8, 4, 14, FieldType::Double}},
            {{3, 9, 2, 13, 1},
             {4, 9, 18, 13, 1},
             {5, 11, 2, 13, 1},
             {8, 11, 27, 13, 2},
             {9, 12, 27, 13, 2},
             {10, 11, 36, 13, 2},
             {11, 12, 36, 13, 2},
             {13, 14, 2, 14, 3},
             {14, 14, 32, 14, 3},
             {15, 14, 58, 14, 3}},
            {&tieRods_, &tieRodDia_, &offsetMethod_, &offsetX_, &offsetY_, &windowArea_,
             &windowSize_, &patternStart_, &laneH_, &laneV_});
  Line(3, 1, 0xCD, 78);
  Line(3, 39, 0xCB, 1);
  Line(4, 39, 0xBA, 1);
  Line(5, 39, 0xBA, 1);
  Line(6, 1, 0xCD, 78);
  Line(6, 39, 0xCA, 1);
  Line(8, 1, 0xC4, 78);
  Line(8, 14, 0xC2, 1);
  Line(9, 14, 0xB3, 1);
  Line(10, 1, 0xC4, 78);
  Line(10, 14, 0xC1, 1);
  Line(13, 1, 0xCD, 78);
  Line(13, 28, 0xCB, 1);
  for (int row = 14; row <= 19; ++row) Line(row, 28, 0xBA, 1);
  Line(20, 1, 0xCD, 78);
  Line(20, 28, 0xCA, 1);
}

void Preview::DrawFileLabel() {
  kit_.SelectWindow(page_);
  kit_.WriteText(2, 28, "DataFile:                ", kPrompt);
  kit_.WriteText(2, 40, "*NoName*", kCaption);
}

void Preview::ShowPage(int window) {
  kit_.CloseWindow(4);
  kit_.HideWindow(window == 2 ? 3 : 2);
  kit_.ShowWindow(window, 2, 1, 23, 80);
  page_ = window;
  kit_.DrawMenuBar();
  DrawFileLabel();
}

void Preview::Message(const char* text) {
  constexpr int kRows = 7, kCols = 46;
  kit_.CreateWindow(4, kRows, kCols, 112, 2, 2, 1, 576);
  kit_.WriteCentred(2, text, 112);
  kit_.CreateButton(1, 4, kCols / 2 - 3, 31, 30, "Ok", U'O', 0, 1);
  kit_.ShowWindow(4, 0, 0, kRows, kCols);
  kit_.WaitForButton(true);
  kit_.CloseWindow(4);
}

int Preview::Run() {
  kit_.ClearScreen(kit::Attribute(0, 1));
  kit_.CreateWindow(1, 23, 80, kPage, 0, 0, 0, 576);
  kit_.ShowWindow(1, 2, 1, 23, 80);
  BuildMenuBar();
  BuildPages();
  kit_.ShowWindow(2, 2, 1, 23, 80);
  page_ = 2;
  DrawFileLabel();
  for (;;) {
    const int event = kit_.NextEvent();
    switch (event) {
      case kit::kEventHelp:
        kit::ShowHelp(kit_, kit_.HelpTopic(), "PFG.HLP");
        break;
      case kit::kEventPageUp:
        ShowPage(2);
        break;
      case kit::kEventPageDown:
        ShowPage(3);
        break;
      case kit::kEventMenu:
        switch (kit_.EventDetail()) {
          case 106:
            return 0;
          case 400:
            if (!kit::ShowHelp(kit_, 15, "PFG.HLP")) Message("Perfograph v1.5: tubesheet layouts");
            break;
          case 500:
            kit::ShowHelp(kit_, 16, "PFG.HLP");
            break;
          default:
            Message("This command comes with the full program.");
            break;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

int RunInteractive() {
  std::string problem;
  std::unique_ptr<term::NcursesTerminal> terminal = term::NcursesTerminal::Open({}, problem);
  if (!terminal) {
    std::fprintf(stderr,
                 "perfograph: the interactive program needs a terminal (%s).\n"
                 "The batch commands work without one: see perfograph --help\n",
                 problem.c_str());
    return 2;
  }
  try {
    // TODO(#5): the shell's start-up and command loop take the preview's place.
    return Preview(*terminal).Run();
  } catch (const std::exception& e) {
    terminal.reset();  // the terminal first, so that the message can be read
    std::fprintf(stderr, "perfograph: stopped by an internal fault: %s\n", e.what());
    return 1;
  }
}

}  // namespace perfo::cli
