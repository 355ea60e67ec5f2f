#pragma once
// The file selector: a centred dialog (the kit's window 11) with the title,
// a name field holding the mask, the current directory, and a list of its
// sub-directories followed by the files matching the mask (without regard
// to case). The user walks into and out of directories, types a name or
// another mask, and chooses a file.
//
// It is built as any dialog of the kit is: a text field for the name, a list
// for the directory's lines and the "Ok" and "Cancel" buttons, drawn, focused
// and hit by the window's control machinery and waited on with the kit's
// event wait. The list and the field bring their own keys and clicks: the
// arrows, PgUp, PgDn, Home and End move the highlight, a click puts it on a
// line and a second click on the same line opens it, Enter opens it; the
// field edits its text in place and a click on it from elsewhere gives it
// the focus (typing then replaces a text not yet edited), a further click
// puts the caret there; Tab and Shift+Tab move between name field, list,
// "Ok" and "Cancel", and Down goes from the name field to the list. What is
// the selector's own lives here, in the key filter it hands the wait and in
// what it does with the events:
//   - Enter in the name field takes the text: a text with '*' or '?' is a
//     new mask (a directory part in front of it moves there too), a
//     directory's name walks into it, any other name is the choice;
//   - a line highlighted in the list puts a file's name into the name field;
//     opening a line walks into a directory or chooses a file;
//   - Up from the list's first line goes to the name field (Up in the field
//     goes nowhere); Backspace in the list goes to the parent directory;
//     typing in the list, or typing anything but O and C on a button, goes on
//     in the name field;
//   - Left and Right move between "Ok" and "Cancel"; Alt+O and Alt+C, or O
//     and C on a button, choose the buttons without moving the focus;
//   - Esc and "Cancel" give up.
// The directories are read only through the DirectoryReader.

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/file_source.hpp"

namespace perfo::kit {

class Kit;

// Runs the dialog over the directories `files` reads and returns the full
// path of the chosen file as the bytes of the file system (names show
// decoded from UTF-8), or "" on Cancel or Esc. No extension is added. The
// kit's Enter-key setting is left as it was.
std::string SelectFile(Kit& kit, sys::DirectoryReader& files, std::string_view title,
                       std::string_view mask);

// Whether a file name matches a mask of '*' and '?' without regard to
// case; "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

// One line of the selector's list.
using DirectoryEntry = sys::DirectoryEntry;
// The sub-directories (with ".." first unless `directory` is the root) and
// the files matching `mask` in `directory`, each part sorted by name without
// regard to case; names starting with '.' are left out. An unreadable
// directory lists only "..".
std::vector<DirectoryEntry> ListDirectory(sys::DirectoryReader& files, const std::string& directory,
                                          std::string_view mask);

}  // namespace perfo::kit
