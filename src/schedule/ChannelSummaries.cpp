/*
 * Ends a schedule with a table of counts per channel, on the screen and, with hard copy, on paper,
 * then waits for a key. The entries are copied out of the schedule's channel table, padded and
 * sorted, and each filled one becomes a text row that both outputs share. Printing is split into
 * steps for the headings, the rows and the note, and whichever of the last two ends the table also
 * flushes the printer.
 */
#include "schedule/ChannelSummaries.h"

#include <algorithm>
#include <utility>

#include "schedule/ScheduleStep.h"
#include "ui/KeyWaits.h"

namespace kdl {

namespace {

const std::string SummaryTitle = std::string(31, ' ') + "CHANNEL SUMMARIES";

std::string Right16(int n) {
  std::string digits = std::to_string(n);
  return std::string(digits.size() < 16 ? 16 - digits.size() : 0, ' ') + digits;
}

// Byte by byte in character-code order, a text that begins a longer one first.
bool NotBefore(const std::string& a, const std::string& b) {
  // Compared as unsigned, a byte above 127 sorts after the ASCII characters whether or not plain
  // char is signed.
  return !std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

void PrintLine(Platform& io, std::string_view text) {
  io.printer.Print(text);
  io.printer.NewLine();
}

}  // namespace

std::array<ChannelEntry, MaxSummaryChannels> SortedChannels(const ChannelTable& channels) {
  std::array<ChannelEntry, MaxSummaryChannels> entries = channels.entries;
  for (ChannelEntry& e : entries) {
    // A blank sorts before the digits, so "5" as " 5" comes ahead of "12"; unpadded, "12" would
    // come first. The padding is done on the copy, and the schedule's own ids stay as they are.
    if (e.id.size() == 1) e.id = " " + e.id;
  }
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      if (NotBefore(entries[i].id, entries[j].id)) std::swap(entries[i], entries[j]);
    }
  }
  return entries;
}

std::string ChannelSummaryRow(const ChannelEntry& entry) {
  return std::string(11, ' ') + entry.id + Right16(entry.titlesInFile) +
         Right16(entry.showingsInFile) + Right16(entry.scenesInSchedule);
}

void ChannelSummaries(Program& p, Platform& io, ViewingSchedule& schedule) {
  TextScreen& s = io.screen;
  const int blue = p.scheme.Blue;
  const bool printing = schedule.Printing();

  if (schedule.channels.HoldsAny()) {
    const auto entries = SortedChannels(schedule.channels);
    s.SetColor(color::BrightWhite, blue);
    for (int i = 0; i < 4; ++i) s.NewLine();
    s.Print(SummaryTitle);
    s.NewLine();
    s.NewLine();
    s.Print(ChannelSummaryHeading1);
    s.NewLine();
    s.Print(ChannelSummaryHeading2);
    s.NewLine();
    s.SetColor(color::Normal, blue);
    if (printing) {
      ScheduleStep(p, io, LocationCode::SummaryHeadings, [&] {
        io.printer.FormFeed();
        io.printer.NewLine();
        PrintLine(io, SummaryTitle);
        io.printer.NewLine();
        PrintLine(io, ChannelSummaryHeading1);
        PrintLine(io, ChannelSummaryHeading2);
      });
    }
    ScheduleStep(p, io, LocationCode::SummaryRows, [&] {
      for (const ChannelEntry& e : entries) {
        // Empty ids sort to the front, so they are skipped one by one; stopping at the first would
        // lose the filled entries behind them.
        if (e.id.empty()) continue;
        const std::string row = ChannelSummaryRow(e);
        s.Print(row);
        s.NewLine();
        if (printing) PrintLine(io, row);
      }
      // With an overflow the note is still to come, so the flush is left to the SummaryNote step.
      if (printing && !schedule.channels.overflow) io.printer.Flush();  // the job's last step
    });
    if (schedule.channels.overflow) {
      ScheduleStep(p, io, LocationCode::SummaryNote, [&] {
        s.NewLine();
        s.Print(ChannelSummaryNote);
        s.NewLine();
        if (printing) {
          io.printer.NewLine();
          PrintLine(io, ChannelSummaryNote);
          io.printer.Flush();  // the job's last step
        }
      });
    }
  }

  if (printing) {
    io.printer.EndJob();  // PRN closed before the last wait, so its reader sees the end now
    io.console.Beep();
  }
  s.NewLine();
  s.NewLine();
  s.SetColor(color::BrightWhite, blue);
  s.Print(std::string(24, ' ') + " Press any key to return to menu.");
  s.SetColor(color::Normal, blue);
  WaitAnyKey(p, io);
}

}  // namespace kdl
