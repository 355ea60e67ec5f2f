/*
 * Translates between forms of a failure: a POSIX errno becomes one of the program's numbers, and a
 * number becomes its message or the full window text. Nothing here keeps state, and values that
 * the switches do not list still get an answer.
 */
#include "platform/sys/error_code.hpp"

#include <cerrno>
#include <string>

namespace perfo::sys {

std::string_view ErrorMessage(ErrorCode code) {
  switch (code) {
    case ErrorCode::None: return "No Error";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::LineBufferOverflow: return "Line Buffer Overflow";
    case ErrorCode::DeviceTimeout: return "Device Timeout";
    case ErrorCode::DeviceFault: return "Device Fault";
    case ErrorCode::BadFileNameOrNumber: return "Bad File Name or Number";
    case ErrorCode::FileNotFound: return "File Not Found";
    case ErrorCode::BadFileMode: return "Bad File Mode";
    case ErrorCode::DeviceIoError: return "Device I/O Error";
    case ErrorCode::FileAlreadyExists: return "File Already Exists";
    case ErrorCode::DiskFull: return "Disk Full";
    case ErrorCode::InputPastEnd: return "Input Past End";
    case ErrorCode::BadFileName: return "Bad File Name";
    case ErrorCode::TooManyFiles: return "Too Many Files";
    case ErrorCode::PermissionDenied: return "Permission Denied";
    case ErrorCode::DriveNotReady: return "Drive Not Ready";
    case ErrorCode::PathFileAccessError: return "Path/File Access Error";
    case ErrorCode::PathNotFound: return "Path Not Found";
  }
  // Reached only by a value cast to ErrorCode that has no enumerator; as the switch has no
  // default, a compiler can warn when a new enumerator is left out.
  return "Unknown Error";
}

std::string ErrorText(ErrorCode code) {
  return "ERROR (" + std::to_string(static_cast<int>(code)) + "): " + std::string(ErrorMessage(code));
}

// Several errno values share one number, so the mapping cannot be reversed: ENOSPC and EFBIG both
// give 61.
ErrorCode FromErrno(int errnoValue, bool forWriting) {
  switch (errnoValue) {
    case 0: return ErrorCode::None;
    case ENOENT:
    case ENOTDIR: return forWriting ? ErrorCode::PathNotFound : ErrorCode::FileNotFound;
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    // Not every system defines this errno, hence the guard.
    case ENOMEDIUM:
#endif
      return ErrorCode::DriveNotReady;
    case EIO: return ErrorCode::DeviceIoError;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return ErrorCode::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorCode::PermissionDenied;
    case EISDIR: return ErrorCode::PathFileAccessError;
    case ENAMETOOLONG:
    case EINVAL: return ErrorCode::BadFileName;
    case EMFILE:
    case ENFILE: return ErrorCode::TooManyFiles;
    // An errno not listed, for example EBUSY, ends up as 75, so a failure never turns into None.
    default: return ErrorCode::PathFileAccessError;
  }
}

}  // namespace perfo::sys
