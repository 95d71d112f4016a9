// One run at a time in a directory: the lock is held for the run's life and refused meanwhile.
#include <gtest/gtest.h>

#include "support/test_machine.h"
#include "target/runner/run_lock.h"

namespace {

TEST(RunLock, ASecondRunInTheSameDirectoryIsRefusedUntilTheFirstEnds) {
  testing_support::TempDir dir;
  std::string error;
  {
    auto first = target::RunLock::Take(dir.path(), error);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->held());
    // Another spelling of the same directory is the same directory.
    EXPECT_FALSE(target::RunLock::Take(dir.path() / "." / "", error));
    EXPECT_NE(error.find("another xmas93 is running in " + (dir.path() / "." / "").string()), std::string::npos)
        << error;
    testing_support::TempDir other;
    EXPECT_TRUE(target::RunLock::Take(other.path(), error));
  }
  EXPECT_TRUE(target::RunLock::Take(dir.path(), error));
  EXPECT_EQ(testing_support::SortedEntries(dir.path()), std::vector<std::string>{});  // nothing left behind
}

TEST(RunLock, ADirectoryThatCannotBeOpenedGetsNoLockAndNoRefusal) {
  testing_support::TempDir dir;
  std::string error;
  const auto lock = target::RunLock::Take(dir.path() / "missing", error);
  ASSERT_TRUE(lock);
  EXPECT_FALSE(lock->held());
  EXPECT_EQ(error, "");
}

}  // namespace
