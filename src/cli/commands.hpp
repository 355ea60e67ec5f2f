#pragma once
// The batch commands, each registered on the command-line parser by the file
// that implements it. A command's callback stores its exit code in `exitCode`.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "design/design.hpp"
#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "layout/tema_defaults.hpp"
#include "platform/sys/files.hpp"

namespace perfo::cli {

// perfograph calc
void AddCalcCommand(CLI::App& app, int& exitCode);
// perfograph dxf, xy, sort, report
void AddOutputCommands(CLI::App& app, int& exitCode);
// perfograph view
void AddViewCommand(CLI::App& app, int& exitCode);
// perfograph passes
void AddPassesCommand(CLI::App& app, int& exitCode);
// perfograph holes
void AddHolesCommand(CLI::App& app, int& exitCode);
// perfograph bundle
void AddBundleCommand(CLI::App& app, int& exitCode);
// perfograph tubesheet
void AddTubesheetCommand(CLI::App& app, int& exitCode);
// perfograph drill, estimate, csv, svg, step
void AddShopCommands(CLI::App& app, int& exitCode);
// perfograph baffle, bom
void AddBaffleCommands(CLI::App& app, int& exitCode);
// perfograph maxcount, size, table
void AddSizingCommands(CLI::App& app, int& exitCode);

// Loads a design file as Get Input Data does, with the side file beside it
// when there is one: kExitDone, or on failure (said on standard error as
// "perfograph COMMAND: PATH: REASON", each problem of a side file on a line
// of its own) kExitFileError for a file that cannot be read, kExitRefused
// for a side file that holds a bad value.
// `loaded`, when given, receives the design file's identity, taken before
// it is read (a change made while it is read counts as a change).
// A value of the data file with characters after its number, or none, is
// named on standard error ("warning: design value 6 of 21, ShellID: '2O'
// read as 2") and read as its leading number; `warnings` (when given)
// counts those lines.
int LoadDesignFiles(std::string_view command, const std::string& path, design::Design& design,
                    sys::FileIdentity* loaded = nullptr, int* warnings = nullptr);
// Writes `data` into the design file only while it is the file loaded
// (same device, inode, size and modification time): a file edited or
// replaced meanwhile is kept, said on standard error, and nothing is
// written. False (said why, with `notSaved` after the reason) when not
// saved.
bool SaveLoadedDesign(std::string_view command, const std::string& path,
                      const design::DesignData& data, const sys::FileIdentity& loaded,
                      std::string_view notSaved);
// The command line's answer to a TEMA pitch question: none, --yes or --no.
enum class PitchAnswer : std::uint8_t { NotGiven, Yes, No };
// Adds --yes and --no (each excluding the other) that set `answer`.
void AddPitchAnswer(CLI::App* command, PitchAnswer& answer,
                    const std::string& yesHelp = "answer YES to a TEMA pitch question",
                    const std::string& noHelp = "answer NO to a TEMA pitch question");
// True when there is no pitch question or the command line answers it;
// else writes the question on standard error and returns false.
bool PitchQuestionAnswered(std::string_view command, const std::string& path,
                           const std::optional<layout::PitchQuestion>& question,
                           PitchAnswer answer);

}  // namespace perfo::cli
