#include "console.h"

#include <gtest/gtest.h>

namespace {

TEST(ShouldWaitForEnter, OnlyAFailureInAWindowThatWouldVanish) {
  const struct {
    int status;
    ConsoleFacts facts;
    bool wait;
  } cases[] = {
      {1, {true, true, true}, true},     {2, {true, true, true}, true},
      {0, {true, true, true}, false},   // success never waits
      {1, {false, true, true}, false},  // a cmd window or script shares it
      {1, {true, false, true}, false},  // input redirected
      {1, {true, true, false}, false},  // started hidden
      {2, {false, false, false}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(should_wait_for_enter(c.status, c.facts), c.wait)
        << c.status << " " << c.facts.only_process << c.facts.input_is_console
        << c.facts.window_visible;
}

}  // namespace
