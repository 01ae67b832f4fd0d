/*
 * Checks three pure functions against tables of inputs and expected results, so no real console is
 * needed. The decision to wait for Enter takes its facts as plain values, the cmd check takes a
 * command line, and the wrapping takes a text and a width. Each table row stands by itself, and a
 * failing row doesn't stop the rows after it.
 */
#include "console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(ShouldWaitForEnter, OnlyWhenTheWindowWouldTakeWhatWasPrinted) {
  // One process that isn't a batch file's is enough to prevent the wait: {batch, batch} waits,
  // {batch, other} doesn't.
  const ConsoleProcess batch{true}, other{false};
  // Input, window, standard error and standard output all the console's.
  const auto shown = [](std::vector<ConsoleProcess> others) {
    return ConsoleFacts{std::move(others), true, true, true, true};
  };
  // Which stream matters depends on what was printed. With error_to_file a failure doesn't wait
  // but a preview does; with output_to_file it is the other way round.
  ConsoleFacts error_to_file = shown({batch});
  error_to_file.error_is_console = false;
  ConsoleFacts output_to_file = shown({batch});
  output_to_file.output_is_console = false;
  const struct {
    const char* name;
    Printed printed;
    ConsoleFacts facts;
    bool wait;
  } cases[] = {
      {"a failure, alone in its window", Printed::failure, shown({}), true},
      {"a failure in a batch file's window", Printed::failure, shown({batch}),
       true},
      {"nested batch files", Printed::failure, shown({batch, batch}), true},
      {"a preview from a batch file", Printed::information, shown({batch}),
       true},
      {"a success never waits", Printed::nothing, shown({}), false},
      {"a success from a batch file", Printed::nothing, shown({batch}), false},
      {"an interactive cmd window", Printed::failure, shown({other}), false},
      {"a batch started from a cmd window", Printed::failure,
       shown({batch, other}), false},
      {"input redirected",
       Printed::failure,
       {{batch}, false, true, true, true},
       false},
      {"a hidden console",
       Printed::failure,
       {{batch}, true, false, true, true},
       false},
      {"a failure logged to a file", Printed::failure, error_to_file, false},
      {"a failure with only the output logged", Printed::failure,
       output_to_file, true},
      {"a preview's summary sent to a file", Printed::information,
       output_to_file, false},
      {"a preview with only errors logged", Printed::information, error_to_file,
       true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(should_wait_for_enter(c.printed, c.facts), c.wait) << c.name;
}

// The switch counts in either case and joined to another, as in /s/c, but only before the first
// word that isn't a switch.
TEST(RunsOneCommand, ReadsCmdsSwitches) {
  const struct {
    const wchar_t* line;
    bool one;
  } cases[] = {
      {L"cmd.exe /c bad.bat", true},
      {L"C:\\Windows\\system32\\cmd.exe /C \"gradbands.bat n5\"", true},
      {L"\"C:\\Windows\\system32\\cmd.exe\" /d /c x.bat", true},
      {L"cmd /s/c \"x.bat\"", true},
      {L"cmd.exe /E:ON /V:OFF /c x.bat", true},
      {L"cmd.exe", false},
      {L"cmd.exe /k x.bat", false},
      {L"\"C:\\Windows\\system32\\cmd.exe\" ", false},
      {L"cmd.exe x.bat /c", false},  // the command's own argument
      {L"cmd.exe /q", false},
  };
  // The wide line is narrowed character by character for the message, which is enough for these
  // ASCII rows.
  for (const auto& c : cases)
    EXPECT_EQ(runs_one_command(c.line), c.one) << testing::PrintToString(
        std::string(c.line, c.line + std::wcslen(c.line)));
}

TEST(WrapToWidth, BreaksAtSpacesAndIndents) {
  const std::string message =
      "gradbands: \"jwc_temp.txt\" changed while it was being read; run "
      "gradbands again";
  // The width is inclusive and the indent counts toward it: the first line has 39 characters and "
  // it" would make 42, while the second fills exactly 40 with its two spaces.
  EXPECT_EQ(wrap_to_width(message, 40),
            "gradbands: \"jwc_temp.txt\" changed while\n"
            "  it was being read; run gradbands again");
  EXPECT_EQ(wrap_to_width(message, 200), message);
  EXPECT_EQ(wrap_to_width(message, 10), message) << "too narrow to help";
  // A word longer than the line stays whole; a multibyte name counts its
  // characters.
  EXPECT_EQ(
      wrap_to_width("cannot read " + std::string(30, 'x') + " at all", 20),
      "cannot read\n  " + std::string(30, 'x') + "\n  at all");
  // Two accented letters and six words of three cells, spaces included, make exactly 20. Counted
  // in bytes the line would be 22 and break before "kl".
  EXPECT_EQ(wrap_to_width("\xc3\xa9\xc3\xa9 ab cd ef gh ij kl mn op", 20),
            "\xc3\xa9\xc3\xa9 ab cd ef gh ij kl\n  mn op");
  // A CJK character takes two cells of the console's line.
  EXPECT_EQ(
      wrap_to_width("\xe5\x9b\xb3\xe5\x9b\xb3 ab cd ef gh ij kl mn op", 20),
      "\xe5\x9b\xb3\xe5\x9b\xb3 ab cd ef gh ij\n  kl mn op");
  // Line by line, each line's own end kept.
  EXPECT_EQ(wrap_to_width("short\n" + message + "\n\nend\n", 40),
            "short\ngradbands: \"jwc_temp.txt\" changed while\n"
            "  it was being read; run gradbands again\n\nend\n");
}

}  // namespace
