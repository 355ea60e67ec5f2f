/*
 * Pins the table that turns an errno into one of the program's error codes, and the exact line
 * shown for a code. FromErrno has to be told whether the failed call was for writing, as a missing
 * name means something else then. ErrorText puts the number and the message in one fixed form.
 */
#include "platform/sys/error_code.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace perfo::sys {
namespace {

TEST(FromErrno, MapsEveryListedErrno) {
  // The direction is tried both ways for ENOENT and ENOTDIR: reading gives FileNotFound, writing
  // PathNotFound, since a file to be written need not exist and the missing part is its directory.
  // The other errnos are listed with one direction each.
  struct Case { int err; bool forWriting; ErrorCode code; };
  const Case cases[] = {
      {ENOENT, false, ErrorCode::FileNotFound},    {ENOTDIR, false, ErrorCode::FileNotFound},
      {ENOENT, true, ErrorCode::PathNotFound},     {ENOTDIR, true, ErrorCode::PathNotFound},
      {ENXIO, false, ErrorCode::DriveNotReady},    {ENODEV, true, ErrorCode::DriveNotReady},
      {ENOMEDIUM, false, ErrorCode::DriveNotReady}, {EIO, true, ErrorCode::DeviceIoError},
      {ENOSPC, true, ErrorCode::DiskFull},         {EDQUOT, true, ErrorCode::DiskFull},
      {EACCES, false, ErrorCode::PermissionDenied}, {EPERM, true, ErrorCode::PermissionDenied},
      {EROFS, true, ErrorCode::PermissionDenied},  {EISDIR, true, ErrorCode::PathFileAccessError},
      {ENAMETOOLONG, true, ErrorCode::BadFileName}, {EINVAL, false, ErrorCode::BadFileName},
      {EMFILE, false, ErrorCode::TooManyFiles},    {ENFILE, true, ErrorCode::TooManyFiles},
      {EBUSY, true, ErrorCode::PathFileAccessError}, {ELOOP, false, ErrorCode::PathFileAccessError},
      // A file-size limit stops a write as a full disk would.
      {EFBIG, true, ErrorCode::DiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(FromErrno(c.err, c.forWriting), c.code);
  }
}

// DeviceFault and LineBufferOverflow do not occur in the errno table above, so here only their
// text is checked.
TEST(ErrorText, NamesNumberAndMessage) {
  EXPECT_EQ(ErrorText(ErrorCode::FileNotFound), "ERROR (53): File Not Found");
  EXPECT_EQ(ErrorText(ErrorCode::DriveNotReady), "ERROR (71): Drive Not Ready");
  EXPECT_EQ(ErrorText(ErrorCode::DiskFull), "ERROR (61): Disk Full");
  EXPECT_EQ(ErrorText(ErrorCode::PermissionDenied), "ERROR (70): Permission Denied");
  EXPECT_EQ(ErrorText(ErrorCode::PathFileAccessError), "ERROR (75): Path/File Access Error");
  EXPECT_EQ(ErrorText(ErrorCode::BadFileName), "ERROR (64): Bad File Name");
  EXPECT_EQ(ErrorText(ErrorCode::DeviceIoError), "ERROR (57): Device I/O Error");
  EXPECT_EQ(ErrorText(ErrorCode::DeviceFault), "ERROR (25): Device Fault");
  EXPECT_EQ(ErrorText(ErrorCode::LineBufferOverflow), "ERROR (23): Line Buffer Overflow");
}

}  // namespace
}  // namespace perfo::sys
