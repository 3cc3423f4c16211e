/*
 * Checks how parseProgramArguments separates the memory budget from the file names, and that a
 * missing or unreadable size ends in an Error. The arguments are passed without the program's own
 * name.
 */
#include "settings/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.h"

namespace pixmend {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

TEST(ProgramArguments, SplitsTheMemoryBudgetFromTheFiles) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::size_t memoryBudget;
    std::vector<std::string> files;
  };
  // A budget of 0 means that no flag was given; a typed 0 cannot be confused with it, since it is
  // refused. The first "--" is dropped and everything after it is a file, even a second "--".
  const Case cases[] = {
      {"files only", {"a.jpg", "b.png"}, 0, {"a.jpg", "b.png"}},
      {"nothing", {}, 0, {}},
      {"flag then size", {"--memory-budget", "512", "a.jpg"}, 512 * kMiB, {"a.jpg"}},
      {"flag=size", {"a.jpg", "--memory-budget=2G", "b.jpg"}, 2048 * kMiB, {"a.jpg", "b.jpg"}},
      {"the last flag counts", {"--memory-budget=1G", "--memory-budget", "768M"}, 768 * kMiB, {}},
      {"-- ends the options",
       {"--memory-budget=64", "--", "--memory-budget=1G", "--"},
       64 * kMiB,
       {"--memory-budget=1G", "--"}},
      {"other dashes are files",
       {"-x.jpg", "--memory", "--memory-budgetX"},
       0,
       {"-x.jpg", "--memory", "--memory-budgetX"}},
      {"a Japanese name", {"写真.jpg"}, 0, {"写真.jpg"}},
  };
  for (const Case& c : cases) {
    const ProgramArguments parsed = parseProgramArguments(c.arguments);
    EXPECT_EQ(parsed.memoryBudget, c.memoryBudget) << c.name;
    EXPECT_EQ(parsed.files, c.files) << c.name;
  }
}

TEST(ProgramArguments, RefusesAMissingOrBadSize) {
  struct Case {
    std::vector<std::string> arguments;
    const char* named;  // what the message quotes
  };
  // The message holds Japanese and English text, so the cases look for parts of either.
  // "--memory-budget=" has a size that is empty, not missing, and is therefore quoted as 「」.
  const Case cases[] = {
      {{"--memory-budget"}, "大きさを指定してください"},
      {{"a.jpg", "--memory-budget"}, "a size is required"},
      {{"--memory-budget", "0"}, "「0」"},
      {{"--memory-budget", "-5"}, "「-5」"},
      {{"--memory-budget=lots"}, "\"lots\""},
      {{"--memory-budget="}, "「」"},
      {{"--memory-budget", "1.5G", "a.jpg"}, "「1.5G」"},
  };
  for (const Case& c : cases) {
    try {
      parseProgramArguments(c.arguments);
      // Reached only when nothing was thrown; the failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << "accepted " << c.arguments.back();
    } catch (const Error& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with("--memory-budget: ")) << message;
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace pixmend
