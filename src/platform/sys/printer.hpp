#pragma once
// The printer ports "LPT1" and "LPT2" as output channels.
//
// A port is a parallel-port printer device when one exists and can be
// written (/dev/lp0 for LPT1, /dev/lp1 for LPT2); the text then goes straight
// to the device as it is written. Otherwise the port is a CUPS print queue,
// reached through the CUPS client programs as any CUPS client is (the
// environment, with CUPS_SERVER, LPDEST, PRINTER and the user's lpoptions, is
// passed on unchanged):
//   - LPT1 is CUPS's default destination: `lpstat -d` must name one, and the
//     job goes to `lp` without a destination, so that whatever makes a
//     destination the default for this user (LPDEST, `lpoptions -d`, the
//     server's default) decides.
//   - LPT2 is the destination named "LPT2" (compared without regard to case)
//     when `lpstat -e` lists one, else the second destination it lists.
// To point LPT2 at a queue of one's choice, give the machine a destination
// called LPT2: a class holding that queue (`lpadmin -p QUEUE -c LPT2`, then
// `cupsenable LPT2` and `cupsaccept LPT2`) or a queue of that name. To point
// LPT1 at a queue, make it the default (`lpoptions -d QUEUE` for one user,
// `lpadmin -d QUEUE` for everyone, or LPDEST=QUEUE in the environment).
//
// A queue job is collected while the channel is written and handed to `lp`
// (started without a shell, the text on its standard input) only when the
// channel is closed without a failure; a channel that failed or is destroyed
// unclosed prints nothing. The bytes go to lp unchanged: no form feed is
// added and the lines keep their CR LF. On a raw queue they reach the
// printer exactly so; a queue with a driver renders the text for its printer.
//
// Every CUPS program gets a time limit (30 seconds, or the number of seconds
// in the environment variable PERFOGRAPH_PRINTER_TIMEOUT): a helper that has
// not finished by then is ended (its process group killed) and the job is a
// device fault, so a hung lpstat or lp never hangs the program.
//
// Every failure is a device fault (error 25): no device and no destination,
// the CUPS programs missing or failing, the queue refusing the job (lp exits
// non-zero or dies), a device write that fails. A closed pipe to lp is a
// device fault too, never a signal that ends the program.

#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::sys {

// The time limit of a CUPS program in milliseconds: the seconds in
// PERFOGRAPH_PRINTER_TIMEOUT (a positive number, fractions allowed), else 30
// seconds.
int HelperTimeLimitMs();

// Where the ports lead; the defaults are the machine's. Tests point these
// elsewhere.
struct PrinterSetup {
  std::string lpt1Device = "/dev/lp0";
  std::string lpt2Device = "/dev/lp1";
  // The CUPS client programs, looked up in PATH when given without a '/'.
  std::string lpProgram = "lp";
  std::string lpstatProgram = "lpstat";
  // The job's name in the queue.
  std::string jobTitle = "Perfograph";
  // How long one run of a CUPS program may take, in milliseconds.
  int helperTimeLimitMs = HelperTimeLimitMs();
};

// Whether a name is one of the printer ports ("LPT1", "LPT2").
bool IsPrinterPort(std::string_view name);

// Opens "LPT1" or "LPT2" for writing. Fails with DeviceFault when the port
// leads nowhere (see above), BadFileName for a name that is no printer port.
// The returned channel must be closed; Close() reports a job the queue
// refused.
Result<std::unique_ptr<OutputChannel>> OpenPrinter(std::string_view port);
Result<std::unique_ptr<OutputChannel>> OpenPrinter(std::string_view port,
                                                   const PrinterSetup& setup);

}  // namespace perfo::sys
