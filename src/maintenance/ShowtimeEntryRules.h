// The rules of the showtime entry form that need no screen: what each time cell accepts, the
// check made when the Time line is left, and the commit that turns one showing, as typed, into a
// showtime token with a 24-hour time.
//
// The form never hands on an invalid token: the commit checks the 24-hour hour, the minute and
// the date it is about to use, whatever way the user reached the closing line.
#pragma once

#include <array>
#include <string>

namespace kdl {

// One showing as it stands in the form's cells. Every cell holds one character; a blank is an
// empty cell.
struct ShowingCells {
  std::array<char, 2> channel{' ', ' '};
  std::array<char, 2> date{' ', ' '};
  std::array<char, 2> hour{' ', ' '};
  std::array<char, 2> minute{' ', ' '};
  char suffix = 'p';  // civilian time only: a, p, m (midnight) or n (noon)
};

// The cells of the Time line, in order: two hour digits, two minute digits and, in civilian
// time, the suffix.
inline constexpr int TimeCellFirstHour = 0;
inline constexpr int TimeCellSecondHour = 1;
inline constexpr int TimeCellFirstMinute = 2;
inline constexpr int TimeCellSecondMinute = 3;
inline constexpr int TimeCellSuffix = 4;

// The number of cells of the Time line: 4 in military time, 5 in civilian time.
int TimeCellCount(int timeMode);
// The screen column of a Time line cell: 12 13 14 15 in military time, 12 13 15 16 18 in
// civilian time (column 14 holds the colon, 17 is a gap).
int TimeCellColumn(int timeMode, int cell);
// The character a Time line cell holds now.
char TimeCellChar(const ShowingCells& showing, int cell);

// Whether `ch` may stand in the Time line cell, judged against the other cells as they are.
bool TimeCellTest(int timeMode, const ShowingCells& showing, int cell, char ch);
// Stores a character that passed TimeCellTest (the suffix in lower case).
void StoreTimeCell(ShowingCells& showing, int cell, char ch);

enum class TimeLineResult {
  Passed,
  Refused,          // a cell is empty or out of range
  NoonNeedsSuffix,  // civilian 12:00 without m or n, or m or n with another time
};
// The check made when the Time line is left by an arrow or Return.
TimeLineResult TimeLineCheck(int timeMode, const ShowingCells& showing);

// The Date line may be left when its value, blanks ignored, is 1 to 39.
bool DateLineCheck(const ShowingCells& showing);
// Leaving the Channel line: a single character in the first cell moves to the second.
void RightJustifyChannel(ShowingCells& showing);

// The 24-hour hour as two characters: civilian p adds 12 to hours other than 12, a and m turn
// 12 into 00; otherwise the hour stays as typed. (Blank hour cells count as 0 when 12 is
// added.)
std::string CommitHour(int timeMode, const ShowingCells& showing);

enum class CommitResult {
  Added,
  BadTime,  // the pointer goes back to the Channel line
  BadDate,  // the pointer goes back to the Time line
};
struct CommittedShowing {
  CommitResult result = CommitResult::Added;
  std::string token;  // channel without outer blanks, DD, HH (24-hour), MM
};
// Checks the showing as it would be stored and builds its token.
CommittedShowing CommitShowing(int timeMode, const ShowingCells& showing);

}  // namespace kdl
