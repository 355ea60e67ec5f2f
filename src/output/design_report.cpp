/*
 * Prints the one-page design data sheet from a design record, a tube count and a clock reading.
 * The clock reading is rounded to a whole second first, with carries that run through a day number
 * so that they can reach the date, and the date and time are then formatted from that one rounded
 * value. The body is written top to bottom through small helpers that either leave the line open
 * or end it, so the order of the calls is the layout of the page. The offset and pattern start
 * choices select which closing paragraphs appear.
 */
#include "output/design_report.hpp"

#include <cmath>
#include <ctime>

#include "design/number_text.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::output {
namespace {

using design::NumberKind;
using design::PrintNumber;
using design::PrintText;
using design::Separator;

constexpr char kInch = '"';

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end of its year.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are moved down by 399 first to get
  // the floor: -1 gives era -1 and year 399 of that era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the March-based year, from 0. The 153-day factor yields the days before each month:
  // April is month 1, (153 + 2) / 5 = 31.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 is the count from 1 March of year 0 to
  // 1970-01-01. For that date era 4 gives 584388 and the day of era is 135080, so the result is 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out of the day of era before dividing by 365. The last term keeps the
  // era's final day, 146096, in year 399 instead of giving 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the following calendar year, undoing the shift in
  // DaysFromCivil.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Keeps only the last two digits, so 123 gives "23"; the value must not be negative.
std::string TwoDigits(int v) {
  std::string s(2, '0');
  s[0] = static_cast<char>('0' + v / 10 % 10);
  s[1] = static_cast<char>('0' + v % 10);
  return s;
}

void Text(sys::OutputChannel& out, std::string_view text) {
  PrintText(out, text, Separator::Semicolon);
}
void Line(sys::OutputChannel& out, std::string_view text = {}) { PrintText(out, text); }
void Number(sys::OutputChannel& out, double value, NumberKind kind) {
  PrintNumber(out, value, kind, Separator::Semicolon);
}
// A length: the number and the inch mark behind it.
void Inches(sys::OutputChannel& out, double value, NumberKind kind) {
  Number(out, value, kind);
  out.Put(kInch);
}
// A labelled diameter or lane in its own paragraph: the label, the length in
// double form, and a blank line below.
void LengthParagraph(sys::OutputChannel& out, std::string_view label, double value) {
  Text(out, label);
  Inches(out, value, NumberKind::Double);
  Line(out);
  Line(out);
}
// "(count)diameter": how many bolt holes, tubes or tie rods, of which size.
void CountOfDiameter(sys::OutputChannel& out, double count, double diameter) {
  Text(out, "(");
  Number(out, count, NumberKind::Integer);
  Text(out, ")");
  Inches(out, diameter, NumberKind::Single);
}

}  // namespace

ClockReading LocalClockNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  ClockReading r;
  // The C library counts years from 1900 and months from 0.
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  // A leap second (60) counts as the last second of its minute.
  r.second = (local.tm_sec > 59 ? 59 : local.tm_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  return r;
}

// Rounds half up and carries through minutes, hours and days. 31 December 23:59:59.5 becomes 60
// seconds, then 60 minutes, then 24 hours, and ends as 1 January 00:00:00 of the next year.
ClockReading RoundToSecond(const ClockReading& reading) {
  std::int64_t seconds = static_cast<std::int64_t>(std::floor(reading.second + 0.5));
  std::int64_t minutes = reading.minute + seconds / 60;
  seconds %= 60;
  std::int64_t hours = reading.hour + minutes / 60;
  minutes %= 60;
  // Adding the carry to a day number lets month ends and leap years come out right without a table
  // of month lengths.
  const std::int64_t days = DaysFromCivil(reading.year, reading.month, reading.day) + hours / 24;
  hours %= 24;
  ClockReading r;
  CivilFromDays(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(hours);
  r.minute = static_cast<int>(minutes);
  r.second = static_cast<double>(seconds);
  return r;
}

std::string ReportDate(const ClockReading& r) {
  std::string year = std::to_string(r.year);
  if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
  return TwoDigits(r.month) + "-" + TwoDigits(r.day) + "-" + year;
}

// The seconds are truncated here, so the reading should already have been through RoundToSecond;
// 59.9 would print as 59 with no carry.
std::string ReportTime(const ClockReading& r) {
  return TwoDigits(r.hour) + ":" + TwoDigits(r.minute) + ":" +
         TwoDigits(static_cast<int>(r.second));
}

// Single writes are not checked; the status returned is that of the final flush. The tube count is
// passed in separately and is not taken from the design record.
sys::Status WriteDesignReport(sys::OutputChannel& out, const design::DesignData& d,
                              std::string_view dataFileName, std::int32_t tubeCount,
                              const ClockReading& clock) {
  // Date and time must both come from this rounded reading, otherwise a report made just before
  // midnight could pair the old date with 00:00:00.
  const ClockReading now = RoundToSecond(clock);
  Line(out, "The Perfograph v1.5                                     TubeSheet Design Data");
  Line(out);
  Text(out, "Date: ");
  Text(out, ReportDate(now));
  Text(out, "                                               Time: ");
  Line(out, ReportTime(now));
  Line(out);
  Text(out, "FileName: ");
  // The name as the user's messages show it: a control byte or a line end
  // in a file name never reaches the printer or the report file.
  Line(out, sys::Printable(dataFileName));
  Line(out, std::string(76, '_'));
  Line(out);
  Text(out, "TEMA CLASS: ");
  Line(out, design::ClassLetter(d.Tema()));
  Line(out);
  LengthParagraph(out, "TubeSheet OutSide Diameter: ", d.TubesheetOD);
  CountOfDiameter(out, d.BoltHoleCount, d.BoltHoleDia);
  Text(out, " Diameter Bolt Holes on a ");
  Inches(out, d.BoltCircleDia, NumberKind::Double);
  Line(out, "Diameter Bolt Circle");
  Line(out);
  LengthParagraph(out, "Shell Inside Diameter: ", d.ShellID);
  LengthParagraph(out, "Baffle Clearance: ", d.BaffleClearance);
  LengthParagraph(out, "Outer Tube Limit (OTL): ", d.OuterTubeLimit);
  CountOfDiameter(out, tubeCount, d.TubeOD);
  Text(out, " Diameter Tubes on a ");
  Inches(out, d.TubePitch, NumberKind::Double);
  Text(out, " ");
  Text(out, design::PatternShortName(d.Pattern()));
  Line(out, " Pitch");
  Line(out);
  CountOfDiameter(out, d.TieRodCount, d.TieRodDia);
  Line(out, " Diameter Tie Rods");
  Line(out);

  switch (d.Offset()) {
    case design::OffsetMethod::None:
      Line(out, "Pattern IS NOT offset");
      break;
    case design::OffsetMethod::Coordinates:
      Line(out);
      Line(out, "Pattern IS offset by Coordinate method!");
      Line(out);
      Text(out, "X-Axis: ");
      Inches(out, d.OffsetX, NumberKind::Double);
      Text(out, ", Y-Axis");
      Inches(out, d.OffsetY, NumberKind::Double);
      Line(out);
      break;
    case design::OffsetMethod::NoTubeWindow:
      Line(out);
      Line(out, "Pattern IS offset by No Tube In Window method!");
      Line(out);
      Text(out, "Window Size: ");
      Inches(out, d.WindowSize, NumberKind::Double);
      Text(out, " in Area: ");
      Number(out, d.WindowArea, NumberKind::Single);
      Line(out);
      break;
    // Another offset value prints nothing, while an unknown pattern start below still prints a
    // blank line.
    default:
      break;
  }

  switch (d.Start()) {
    case design::PatternStart::PassPartitionLanes:
      Line(out);
      LengthParagraph(out, "Horizontal Pass Partition Lane:", d.HorizontalLane);
      LengthParagraph(out, "Vertical Pass Partition Lane: ", d.VerticalLane);
      break;
    case design::PatternStart::OnCentreLines:
      Line(out);
      Line(out, "Tube Pattern Started ON C/L");
      break;
    case design::PatternStart::OffCentreLines:
      Line(out);
      Line(out, "Tube Pattern Started OFF C/L");
      break;
    default:
      Line(out);
      break;
  }
  return out.Flush();
}

}  // namespace perfo::output
