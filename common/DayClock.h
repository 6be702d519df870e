// The day clock (milliseconds since local midnight) that stamps file names, the time texts of the working
// files, and the steady clock that times waits.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// Milliseconds since local midnight, 0 to 86399999; values of different days are not comparable.
int GetDayMillis();
// (hours * 3600 + minutes * 60 + seconds) * 1000 + milliseconds.
int DayMillisOf(int hours, int minutes, int seconds, int millis);
// A day-clock stamp for a file name that no earlier call of this process has returned: the day clock, or,
// when names are made faster than the clock moves, a few milliseconds past it.
int GetUniqueDayMillis();

// Milliseconds of a monotonic clock, for measuring elapsed time and waits. Unlike the day clock it does
// not jump back at midnight or when the wall clock is set.
std::int64_t GetSteadyMillis();

// "%d:%d:%d %d-%d-%d" of hour, minute, second, year, month and day.
std::string FormatTimeText(const std::tm& local);
