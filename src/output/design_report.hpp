#pragma once
// The design-data report: the current design values as a short plain-text
// report for a printer, with the date and time of printing, the data file's
// name, and one line for each group of values in engineering wording, inch
// marks behind the lengths. Reads only the design record, the file name and
// the tube count of the last calculation; empty values print as zeros.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"
#include "design/design_data.hpp"

namespace perfo::output {

// A reading of the local clock, as the report takes it.
struct ClockReading {
  int year = 2000;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to the month's length
  int hour = 0;   // 0 to 23
  int minute = 0;
  double second = 0;  // 0 to below 60, with its fraction
};

// The local clock now.
ClockReading LocalClockNow();

// The reading rounded to the nearest second, the carry passed on into the
// minutes, hours and the date (23:59:59.6 on 12-31-1999 gives 00:00:00 on
// 01-01-2000).
ClockReading RoundToSecond(const ClockReading& reading);

// The report's date "mm-dd-yyyy" and time "hh:mm:ss" of a rounded reading.
std::string ReportDate(const ClockReading& rounded);
std::string ReportTime(const ClockReading& rounded);

// Writes the report to `out` (not closed); `dataFileName` is shown as given
// (empty when there is none), its control characters and bytes that are not
// UTF-8 written as \xHH (sys::Printable). Returns the channel's first
// failure.
sys::Status WriteDesignReport(sys::OutputChannel& out, const design::DesignData& data,
                              std::string_view dataFileName, std::int32_t tubeCount,
                              const ClockReading& clock);

}  // namespace perfo::output
