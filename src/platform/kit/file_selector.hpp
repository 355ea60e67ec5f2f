#pragma once
// The file selector: a centred dialog (the kit's window 11) with the title,
// a name field holding the mask, the current directory, and a list of its
// sub-directories followed by the files matching the mask (without regard
// to case). The user walks into and out of directories, types a name or
// another mask, and chooses a file.
//
// Keys: in the name field Enter takes the text: a text with '*' or '?' is a
// new mask (a directory part in front of it moves there too), a directory's
// name walks into it, any other name is the choice. Tab and Shift+Tab move
// between name field, list, "Ok" and "Cancel" (Down from the name field and
// Up from the list's first line move between those two). In the list the
// arrows, PgUp, PgDn, Home and End move the highlight (a file's name goes
// into the name field), Enter opens a directory or chooses a file, Backspace
// goes to the parent directory, and typing goes on in the name field. Esc and
// "Cancel" give up. Alt+O and Alt+C (or O and C on a button) choose the
// buttons. A click puts the highlight on a list line, a second click on the
// same line opens it; a click on the name field gives it the focus (typing
// then replaces its text), a further click puts the caret there.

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
