// The benchmark's report. Rows go out either as a table for a person, or, with --rows, as
// tab-separated lines that scripts/bench joins with another build's into one table with a
// column per build:
//   #section <TAB> title <TAB> header of the value column
//   #sub <TAB> text                       a heading inside a section
//   #row <TAB> label <TAB> cell           a cell of kCellWidth characters
//   #text <TAB> label <TAB> value         free text (a person reads it as it is)
//   #note <TAB> text
// The join matches rows by section, sub-heading and label, so labels are unique within
// a sub-heading.
#pragma once

#include <string>

#include "bench/clock_stats.h"

constexpr int kLabelWidth = 62;
constexpr int kCellWidth = 21;

enum class ReportStyle { Table, Rows };
void SetReportStyle(ReportStyle style);

// A marker for the script that runs the benchmark ("#mark NAME"), printed only when asked
// for, so that the script can sample the processes at the same moments.
void EnableMarks();
void Mark(const char* name);

void Section(const std::string& title, const char* columns = "    median        p99");
void Sub(const std::string& text);
void StatRow(const std::string& label, const Stats& stats);
// A ratio's cell: the median and, in brackets, the 10th to 90th percentile.
void RatioRow(const std::string& label, const RatioStats& ratio);
void TextRow(const std::string& label, const std::string& value);
void Note(const std::string& text);

std::string Format(const char* format, double value);
std::string Decimal(int value);

// The machine as the Win32 side sees it: processor, Wine, screen, clock, processes.
void ReportMachine();
