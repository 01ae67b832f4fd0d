#include "console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(ShouldWaitForEnter, OnlyWhenTheWindowWouldTakeWhatWasPrinted) {
  const ConsoleProcess batch{true}, other{false};
  const struct {
    const char* name;
    Printed printed;
    ConsoleFacts facts;
    bool wait;
  } cases[] = {
      {"a failure, alone in its window",
       Printed::failure,
       {{}, true, true},
       true},
      {"a failure in a batch file's window",
       Printed::failure,
       {{batch}, true, true},
       true},
      {"nested batch files",
       Printed::failure,
       {{batch, batch}, true, true},
       true},
      {"a preview from a batch file",
       Printed::information,
       {{batch}, true, true},
       true},
      {"a success never waits", Printed::nothing, {{}, true, true}, false},
      {"a success from a batch file",
       Printed::nothing,
       {{batch}, true, true},
       false},
      {"an interactive cmd window",
       Printed::failure,
       {{other}, true, true},
       false},
      {"a batch started from a cmd window",
       Printed::failure,
       {{batch, other}, true, true},
       false},
      {"input redirected", Printed::failure, {{batch}, false, true}, false},
      {"a hidden console", Printed::failure, {{batch}, true, false}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(should_wait_for_enter(c.printed, c.facts), c.wait) << c.name;
}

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
  for (const auto& c : cases)
    EXPECT_EQ(runs_one_command(c.line), c.one) << testing::PrintToString(
        std::string(c.line, c.line + std::wcslen(c.line)));
}

TEST(WrapToWidth, BreaksAtSpacesAndIndents) {
  const std::string message =
      "gradbands: \"jwc_temp.txt\" changed while it was being read; run "
      "gradbands again";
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
  EXPECT_EQ(
      wrap_to_width("\xe5\x9b\xb3\xe5\x9b\xb3 ab cd ef gh ij kl mn op", 20),
      "\xe5\x9b\xb3\xe5\x9b\xb3 ab cd ef gh ij kl\n  mn op");
}

}  // namespace
