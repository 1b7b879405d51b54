// The one calendar: days and dates both ways over 1600 to 2400, leap years and month ends, the
// dates 01 to 39 of a month, weekdays, months and their texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/Calendar.h"

namespace kdl {
namespace {

std::string Shown(const CalendarDate& d) {
  return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

TEST(Calendar, EveryDayFrom1600To2400RoundTrips) {
  // Walked a day at a time with the month lengths written out here, from 1600-01-01, a Saturday
  // 135140 days before 1970-01-01, to 2400-12-31.
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  long long n = -135140;
  int weekday = 6;
  for (int year = 1600; year <= 2400; ++year) {
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    for (int month = 1; month <= 12; ++month) {
      const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
      ASSERT_EQ(DaysInMonth(year, month), length) << year << "-" << month;
      for (int day = 1; day <= length; ++day, ++n, weekday = (weekday + 1) % 7) {
        const CalendarDate d{year, month, day};
        ASSERT_EQ(DaysFromCivil(d), n) << Shown(d);
        ASSERT_EQ(CivilFromDays(n), d) << n;
        ASSERT_EQ(Weekday(d), weekday) << Shown(d);
        ASSERT_TRUE(IsValidDate(d)) << Shown(d);
      }
      ASSERT_FALSE(IsValidDate({year, month, length + 1}));
    }
  }
  EXPECT_EQ(n, 157420);   // the day after 2400-12-31
  EXPECT_EQ(weekday, 1);  // a Monday: 2400-12-31 was a Sunday
}

TEST(Calendar, KnownDaysLeapYearsAndMonthEnds) {
  EXPECT_EQ(DaysFromCivil({1970, 1, 1}), 0);
  EXPECT_EQ(Weekday({1970, 1, 1}), 4);  // a Thursday
  EXPECT_EQ(DaysFromCivil({2000, 2, 29}), 11016);
  EXPECT_EQ(Weekday({2000, 1, 1}), 6);  // a Saturday
  EXPECT_EQ(CivilFromDays(-1), (CalendarDate{1969, 12, 31}));

  const struct {
    int year;
    bool leap;
  } years[] = {{1600, true}, {1700, false}, {1800, false}, {1900, false},
               {2000, true}, {2024, true},  {2026, false}, {2027, false},
               {2028, true}, {2100, false}, {2400, true}};
  for (const auto& y : years) {
    EXPECT_EQ(IsLeapYear(y.year), y.leap) << y.year;
    EXPECT_EQ(DaysInMonth(y.year, 2), y.leap ? 29 : 28) << y.year;
  }
  const struct {
    CalendarDate date;
    bool valid;
  } dates[] = {
      {{2026, 1, 31}, true},  {{2026, 4, 31}, false}, {{2026, 2, 29}, false},
      {{2028, 2, 29}, true},  {{1900, 2, 29}, false}, {{2000, 2, 29}, true},
      {{2026, 12, 31}, true}, {{2026, 13, 1}, false}, {{2026, 0, 1}, false},
      {{2026, 6, 0}, false},
  };
  for (const auto& d : dates) EXPECT_EQ(IsValidDate(d.date), d.valid) << Shown(d.date);
}

TEST(Calendar, DatesOfAMonthCountOnByCalendarDays) {
  const struct {
    YearMonth month;
    int date;
    CalendarDate day;
  } cases[] = {
      {{2026, 1}, 31, {2026, 1, 31}}, {{2026, 1}, 32, {2026, 2, 1}},   // a 31-day month
      {{2026, 4}, 30, {2026, 4, 30}}, {{2026, 4}, 31, {2026, 5, 1}},   // a 30-day month
      {{2026, 12}, 32, {2027, 1, 1}}, {{2026, 12}, 39, {2027, 1, 8}},  // December into January
      {{2026, 2}, 29, {2026, 3, 1}},  {{2028, 2}, 29, {2028, 2, 29}},  // February, leap year
      {{2028, 2}, 39, {2028, 3, 10}}, {{2026, 10}, 1, {2026, 10, 1}},
      {{2027, 1}, 0, {2026, 12, 31}},  // date 0: the day before the 1st
  };
  for (const auto& c : cases) {
    const std::string what = FormatYearMonth(c.month) + " date " + std::to_string(c.date);
    EXPECT_EQ(DateOfMonth(c.month, c.date), c.day) << what;
    EXPECT_EQ(MonthDateOf(c.month, c.day), c.date) << what;
  }
  // Beyond what CURRFIL holds, either side.
  EXPECT_EQ(MonthDateOf({2026, 12}, {2027, 1, 9}), 40);
  EXPECT_EQ(MonthDateOf({2026, 12}, {2026, 11, 30}), 0);
  // The weekday of date 01, as the setup form counts (1 SUN ... 7 SAT).
  EXPECT_EQ(FirstWeekdayOf({2026, 10}), 5);  // a Thursday
  EXPECT_EQ(FirstWeekdayOf({2026, 2}), 1);   // a Sunday
  EXPECT_EQ(FirstWeekdayOf({2027, 12}), 4);  // a Wednesday
  EXPECT_EQ(FirstWeekdayOf({2026, 8}), 7);   // a Saturday
  EXPECT_EQ(FirstWeekdayOf({2027, 2}), 2);   // a Monday
}

TEST(Calendar, MonthsOnAndBetween) {
  const struct {
    YearMonth from;
    int months;
    YearMonth to;
    long long days;  // from the 1st of `from` to the 1st of `to`
  } cases[] = {
      {{2027, 1}, 1, {2027, 2}, 31},    {{2027, 2}, 1, {2027, 3}, 28},
      {{2028, 2}, 1, {2028, 3}, 29},    {{2026, 4}, 1, {2026, 5}, 30},
      {{2026, 12}, 1, {2027, 1}, 31},   {{2027, 1}, 2, {2027, 3}, 59},
      {{2026, 11}, 14, {2028, 1}, 426}, {{2027, 1}, 0, {2027, 1}, 0},
      {{2027, 1}, -1, {2026, 12}, -31}, {{2026, 3}, -14, {2025, 1}, -424},
  };
  for (const auto& c : cases) {
    const std::string what = FormatYearMonth(c.from) + " + " + std::to_string(c.months);
    EXPECT_EQ(AddMonths(c.from, c.months), c.to) << what;
    EXPECT_EQ(MonthsBetween(c.from, c.to), c.months) << what;
    EXPECT_EQ(DaysBetween(c.from, c.to), c.days) << what;
  }
  EXPECT_LT((YearMonth{2026, 12}), (YearMonth{2027, 1}));
  EXPECT_LT((YearMonth{2027, 1}), (YearMonth{2027, 2}));
  EXPECT_EQ(MonthOf(CalendarDate{2027, 2, 14}), (YearMonth{2027, 2}));
  EXPECT_EQ(FirstOf({2027, 2}), (CalendarDate{2027, 2, 1}));
}

TEST(Calendar, MonthsAndDatesAsText) {
  const struct {
    const char* text;
    std::optional<YearMonth> month;
  } months[] = {
      {"2026-12", YearMonth{2026, 12}}, {"0001-01", YearMonth{1, 1}},
      {"9999-12", YearMonth{9999, 12}}, {"2026-13", std::nullopt},
      {"2026-00", std::nullopt},        {"0000-01", std::nullopt},
      {"26-12", std::nullopt},          {"2026-1", std::nullopt},
      {"2026/12", std::nullopt},        {"+026-12", std::nullopt},
      {"2026--1", std::nullopt},        {" 2026-12", std::nullopt},
      {"2026-12 ", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& m : months) {
    EXPECT_EQ(ParseYearMonth(m.text), m.month) << m.text;
    if (m.month) {
      EXPECT_EQ(FormatYearMonth(*m.month), m.text);
    }
  }
  EXPECT_EQ(FormatIsoDate({2027, 2, 1}), "2027-02-01");
  EXPECT_EQ(FormatMmDdYyyy({2026, 12, 22}), "12-22-2026");
  EXPECT_EQ(FormatMmDdYyyy({5, 1, 2}), "01-02-0005");
}

TEST(Calendar, InstantsMeetDatesInUtc) {
  const struct {
    long long seconds;
    CalendarDate date;
  } cases[] = {
      {0, {1970, 1, 1}},
      {86399, {1970, 1, 1}},
      {86400, {1970, 1, 2}},
      {-1, {1969, 12, 31}},
      {1790000000, {2026, 9, 21}},
      {1797953400, {2026, 12, 22}},
      {253402300799, {9999, 12, 31}},
  };
  for (const auto& c : cases) EXPECT_EQ(UtcDateOf(c.seconds), c.date) << c.seconds;
  // Minute numbers order as the times do, across a day and a month.
  const std::vector<LocalDateTime> times = {
      {{2026, 12, 31}, 23, 59}, {{2027, 1, 1}, 0, 0}, {{2027, 1, 1}, 0, 1}, {{2027, 1, 1}, 19, 0}};
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_LT(MinuteNumber(times[i - 1]), MinuteNumber(times[i]));
    EXPECT_LT(times[i - 1], times[i]);
  }
  EXPECT_EQ(MinuteNumber(times[1]) - MinuteNumber(times[0]), 1);
}

}  // namespace
}  // namespace kdl
