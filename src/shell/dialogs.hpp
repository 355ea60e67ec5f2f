#pragma once
// The four dialog shapes every command builds its windows from: a message
// with one "Ok" button, a question with two buttons, the chooser of an
// output destination, and the progress window that ends with "Done...".
// Each dialog lives in window 4 (14 rows by 50 columns, black on grey, double
// frame, shadow below right) with its top-left corner at row 5, column 15;
// opening one first closes any window 4 still open, so two dialogs never
// stack. Every wait is modal: only the dialog's buttons (and Esc, for a
// destination chooser) end it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/tema_defaults.hpp"
#include "platform/kit/kit.hpp"

namespace perfo::shell {

constexpr int kDialogWindow = 4;
constexpr int kDriveWindow = 5;
constexpr int kFileErrorWindow = 6;
constexpr std::uint8_t kDialogAttr = 112;
constexpr std::uint8_t kButtonAttr = 31;
constexpr std::uint8_t kButtonHotAttr = 30;
constexpr int kDialogRows = 14;
constexpr int kDialogCols = 50;

// One text line of a dialog, centred on its row (inside the frame).
struct DialogLine {
  int row = 0;
  std::string text;
};

// Creates window `number` with the dialog look (`rows` by 50) and shows it at
// row 5, column 15.
void OpenDialogWindow(kit::Kit& kit, int number, int rows);
// Writes the lines centred in the current window, black on grey.
void WriteDialogLines(kit::Kit& kit, const std::vector<DialogLine>& lines);

// A file's path as a dialog line: a path longer than the 48 columns inside
// the window shows its end, the file's name, after a "~" (centred, a longer
// line would lose the name off the right edge).
std::string PathLine(std::string_view path);

// Adds the "Ok" button (no hot letter) at (row, 22), or at (row, col), to
// the current dialog window and draws it.
void AddOkButton(kit::Kit& kit, int row);
void AddOkButton(kit::Kit& kit, int row, int col);

// Opens the help viewer on a topic and returns when the user leaves it.
using DialogHelp = std::function<void(int topic)>;

// Adds "Ok" and "Cancel" buttons (hot letters O and C) at columns 10 and 32
// of `row`, numbered after the dialog's first `controls` controls, binds the
// values to those controls, draws them, focuses the first control and waits
// for a button. F1 opens `help` (when given) on the focused control's topic,
// and the dialog goes on where it was. Closes dialog window `window`;
// returns true for Ok.
bool RunOkCancel(kit::Kit& kit, int window, int controls, int row,
                 const std::vector<kit::Slot>& values, const DialogHelp& help = {});

// Waits for a push button of the top window and returns its number (0 for
// Esc when `escapeCancels`, else Esc is ignored). F1 opens `help` (when
// given) on `topic`, and the window comes back as it was.
int WaitForButtonOrHelp(kit::Kit& kit, bool escapeCancels, const DialogHelp& help, int topic);

// Shows the lines and one "Ok" button (no hot letter) at (okRow, 22), waits
// for it and closes the window. Lines longer than the window's 48 columns
// widen it, centred, to what the longest needs (a blank each side) up to the
// screen's width; a line longer still wraps at blanks, and the rows below it
// and "Ok" move down by the rows it takes.
void MessageBox(kit::Kit& kit, int rows, const std::vector<DialogLine>& lines, int okRow);

// A two-button question: button 1 at (10, 9), button 2 at (10, 36), one group.
// Esc is ignored. `focusSecond` opens the question on button 2 (the safe
// answer of a question that destroys a file). Returns 1 or 2.
struct Question {
  std::vector<DialogLine> lines;
  std::string first;
  char32_t firstHot = 0;
  std::string second;
  char32_t secondHot = 0;
  bool focusSecond = false;
  DialogHelp help = {};  // F1 opens it on `helpTopic`, when given
  int helpTopic = 0;
};
int QuestionBox(kit::Kit& kit, const Question& question);

// Lines of text (up to 16 shown) in a window of their own, until "Ok"; F1
// opens `help` on `topic`, when given.
void LinesWindow(kit::Kit& kit, const std::vector<std::string>& lines, const DialogHelp& help = {},
                 int topic = 0);
// Lines of any length and number: broken at blanks to the lines window's
// 60 columns (the rest of a line indented), 16 to a window, one window after
// the other, each until its "Ok" (Enter); F1 opens `help` on `topic`.
void PagedLinesWindows(kit::Kit& kit, const std::vector<std::string>& lines,
                       const DialogHelp& help = {}, int topic = 0);

// The overwrite warning for an existing file (focus on "Abort"): true for
// "Overwrite".
bool ConfirmOverwrite(kit::Kit& kit, const std::string& path);

enum class Destination { Cancelled = 0, Lpt1 = 1, Lpt2 = 2, File = 3, Screen = 4 };

// The destination chooser: the two lines on rows 2 and 3, "LPT1" and "LPT2"
// on row 6, and in the four-way form "FILE" and "SCREEN" on row 9; "Press ESC
// To Cancel" below them. Esc cancels.
Destination DestinationChooser(kit::Kit& kit, std::string_view line2, std::string_view line3,
                               bool fourWay);
// The three-way form: "LPT1" and "LPT2" on row 6, "FILE" on row 9, "Press
// ESC To Cancel" on row 12. Esc cancels.
// F1 opens `help` on `topic`, when given.
Destination PrinterOrFileChooser(kit::Kit& kit, std::string_view line2, std::string_view line3,
                                 const DialogHelp& help = {}, int topic = 0);

// The progress window: opened with its lines (rows 2, 3 and the destination
// on row 4, as given) and "Please Wait..." on row 6; Done() writes "Done..."
// on row 8, adds "Ok" at (11, 22), waits for it and closes the window.
class ProgressWindow {
 public:
  ProgressWindow(kit::Kit& kit, const std::vector<DialogLine>& lines);
  void Done();

 private:
  kit::Kit& kit_;
};

// The pitch rules' yes/no question of the TEMA defaults, asked in a question
// window ("YES", "NO"); Esc does not close it.
class PitchQuestionWindow final : public layout::PatternQuestions {
 public:
  explicit PitchQuestionWindow(kit::Kit& kit) : kit_(kit) {}
  bool Ask(const layout::PitchQuestion& question) override;

 private:
  kit::Kit& kit_;
};

// The device names the destinations write to.
std::string DestinationDevice(Destination destination);

}  // namespace perfo::shell
