#pragma once
// The program's error numbers. Every failing file, device or conversion step
// carries one of these; the error trap of the shell turns them into windows.
// The numbers are the ones users of the program know from its messages
// ("ERROR (53): File Not Found"), so they are part of the interface.

#include <string_view>

namespace perfo::sys {

enum class ErrorCode : int {
  None = 0,
  Overflow = 6,
  // An item of a data or layout file longer than any reader takes.
  LineBufferOverflow = 23,
  DeviceTimeout = 24,
  DeviceFault = 25,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  DeviceIoError = 57,
  FileAlreadyExists = 58,
  DiskFull = 61,
  InputPastEnd = 62,
  BadFileName = 64,
  TooManyFiles = 67,
  PermissionDenied = 70,
  DriveNotReady = 71,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// The program's message text for an error number, for example "Disk Full".
std::string_view ErrorMessage(ErrorCode code);

// The full window text, for example "ERROR (61): Disk Full".
std::string ErrorText(ErrorCode code);

// What a POSIX errno means in the program's numbers. `forWriting` tells
// whether the failing step created or wrote a file: a missing directory is
// then "Path Not Found" (76) rather than "File Not Found" (53).
ErrorCode FromErrno(int errnoValue, bool forWriting);

}  // namespace perfo::sys
