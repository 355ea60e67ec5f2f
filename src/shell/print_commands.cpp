// The Print menu: the coordinate listing (printers, a file, the screen) and
// the design-data report (printers); and Tools / Report With Bundle, the
// report with the bundle report on its second page (printers, a file).

#include <memory>
#include <string>

#include "jobs/listing.hpp"
#include "jobs/report.hpp"
#include "platform/kit/file_selector.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

// The listing on the screen: lines go straight to the terminal while the
// window screen is away.
class ScreenOutput final : public sys::OutputChannel {
 public:
  explicit ScreenOutput(kit::Console& console) : console_(console) {}
  ~ScreenOutput() override { AbandonIfOpen(); }
  bool pausedLast = false;  // nothing written since the last pause

 protected:
  sys::Status WriteBytes(std::string_view bytes) override {
    if (!bytes.empty()) pausedLast = false;
    console_.WriteRaw(bytes);
    return {};
  }

 private:
  kit::Console& console_;
};

// The line at a pause of the screen listing: how to end it, then the prompt.
void PutPauseLine(sys::OutputChannel& out) {
  out.Put("Esc ends the listing.  ");
  out.Put(output::kPressAnyKey);
  out.Put("\r\n");
  (void)out.Flush();
}

// Waits at each page; Esc ends the listing there, like q in a pager.
class ScreenPause final : public output::ListingPause {
 public:
  ScreenPause(kit::Console& console, ScreenOutput& screen) : console_(console), screen_(screen) {}
  bool AfterPage(sys::OutputChannel& out) override {
    PutPauseLine(out);
    screen_.pausedLast = true;
    return console_.WaitForKey().key != kit::Key::Escape;
  }

 private:
  kit::Console& console_;
  ScreenOutput& screen_;
};

void ListToScreen(Shell& shell) {
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return;
  kit::Console& console = shell.console;
  LeaveWindowScreen(shell);
  jobs::ListingResult listed;
  {
    ScreenOutput screen(console);
    ScreenPause pause(console, screen);
    listed = jobs::ListToChannel(*files, screen, "the screen", &pause);
    if (listed.begun) {
      (void)screen.Flush();
      // The last page stays until a key is pressed, unless a pause has
      // just been taken.
      if (!screen.pausedLast) {
        PutPauseLine(screen);
        console.WaitForKey();
      }
      (void)screen.Close();
    }
  }
  RebuildWindowScreen(shell);
  if (!listed) OnError(shell, listed.error, listed.step, design::CommandKind::LayoutOrOutput);
}

// Writes the listing to a printer or a file behind the progress window.
void ListToDevice(Shell& shell, const std::string& destination, bool printer) {
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return;
  ProgressWindow window(
      shell.kit,
      {{2, "Printing Tube Hole Coordinate"}, {3, "listing to:"}, {4, PathLine(destination)}});
  const jobs::JobResult listed = printer
                                     ? jobs::ListToPrinter(*files, destination, shell.openPrinter)
                                     : jobs::ListToFile(*files, destination);
  if (!listed) {
    OnError(shell, listed.error, listed.step, design::CommandKind::LayoutOrOutput);
    return;
  }
  window.Done();
}

}  // namespace

void ListCoordinates(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const Destination choice = DestinationChooser(kit, "Tube Holes Coordinates Can Be",
                                                "Sent To Any Of The Following:", true);
  switch (choice) {
    case Destination::Cancelled:
      return;
    case Destination::Screen:
      ListToScreen(shell);
      return;
    case Destination::File: {
      const std::string path =
          kit::SelectFile(kit, shell.files, " Coordinate Output File ", "*.TXT");
      kit.SetEnterKey(kit::EnterKey::NextControl);
      if (path.empty() || path == "*.TXT") return;
      if (sys::NameExists(path) && !ConfirmOverwrite(kit, path)) return;
      ListToDevice(shell, path, false);
      return;
    }
    case Destination::Lpt1:
    case Destination::Lpt2:
      ListToDevice(shell, DestinationDevice(choice), true);
      return;
  }
}

void PrintDesignData(Shell& shell) {
  const Destination choice = DestinationChooser(shell.kit, "TubeSheet Design Data Can Be",
                                                "Sent To One Of The Following:", false);
  if (choice != Destination::Lpt1 && choice != Destination::Lpt2) return;
  const std::string device = DestinationDevice(choice);
  ProgressWindow window(shell.kit,
                        {{2, "Printing TubeSheet Design Data"}, {3, "listing to:"}, {4, device}});
  const ShellState& s = shell.state;
  const jobs::JobResult printed = jobs::ReportToPrinter({.data = s.design.record,
                                                         .dataFileName = s.DataFileName,
                                                         .tubeCount = s.TubeCount,
                                                         .clock = shell.reportClock()},
                                                        device, shell.openPrinter);
  if (!printed) {
    OnError(shell, printed.error, printed.step, design::CommandKind::LayoutOrOutput);
    return;
  }
  window.Done();
}

namespace {

// The design-data report as Print / Input Data prints it, with a second
// page from `secondPage` (none when it gives no lines), to LPT1, LPT2 or a
// file. F1 in the chooser shows `helpTopic` (none when 0).
template <typename Page>
void ReportWithPage(Shell& shell, const char* title, int helpTopic, const Page& secondPage) {
  kit::Kit& kit = shell.kit;
  const Destination choice =
      PrinterOrFileChooser(kit, title, "Can Be Sent To One Of The Following:",
                           helpTopic != 0 ? HelpIn(shell) : DialogHelp{}, helpTopic);
  std::string destination;
  switch (choice) {
    case Destination::Lpt1:
    case Destination::Lpt2:
      destination = DestinationDevice(choice);
      break;
    case Destination::File:
      destination = kit::SelectFile(kit, shell.files, " Report Output File ", "*.TXT");
      kit.SetEnterKey(kit::EnterKey::NextControl);
      if (destination.empty() || destination == "*.TXT") return;
      if (sys::NameExists(destination) && !ConfirmOverwrite(kit, destination)) return;
      break;
    default:
      return;
  }
  const ShellState& s = shell.state;
  // The second page is the design the first one prints: the record as Print
  // / Input Data takes it, not the values typed since.
  PitchQuestionWindow questions(kit);
  const auto page = secondPage(s, questions);
  if (page.outcome == jobs::Outcome::InsufficientData) {
    InsufficientDataMessage(shell);
    return;
  }
  if (!page) {
    if (page.outcome == jobs::Outcome::Failed) {
      OnError(shell, page.error, page.step, design::CommandKind::LayoutOrOutput);
    } else {
      MessageBox(kit, 11, {{3, page.message.empty() ? "The design has no layout" : page.message}},
                 8);
    }
    return;
  }
  ProgressWindow window(
      kit, {{2, "Printing TubeSheet Design Data"}, {3, "listing to:"}, {4, PathLine(destination)}});
  const jobs::ReportSource source{.data = s.design.record,
                                  .dataFileName = s.DataFileName,
                                  .tubeCount = s.TubeCount,
                                  .clock = shell.reportClock(),
                                  .secondPage = page.lines};
  const jobs::JobResult printed =
      choice == Destination::File ? jobs::ReportToFile(source, destination)
                                  : jobs::ReportToPrinter(source, destination, shell.openPrinter);
  if (!printed) {
    OnError(shell, printed.error, printed.step, design::CommandKind::LayoutOrOutput);
    return;
  }
  window.Done();
}

}  // namespace

void ReportWithBundle(Shell& shell) {
  constexpr int kReportWithBundleHelpTopic = 28;
  ReportWithPage(shell, "TubeSheet Design Data With Bundle", kReportWithBundleHelpTopic,
                 [](const ShellState& s, layout::PatternQuestions& questions) {
                   return jobs::BundlePage(s.design, s.TubeCount, questions);
                 });
}

void ReportWithTubesheetData(Shell& shell) {
  constexpr int kTubesheetDataHelpTopic = 29;
  ReportWithPage(shell, "TubeSheet Design Data With Tubesheet Data", kTubesheetDataHelpTopic,
                 [](const ShellState& s, layout::PatternQuestions& questions) {
                   return jobs::TubesheetPage(s.design, s.TubeCount, questions);
                 });
}

}  // namespace perfo::shell
