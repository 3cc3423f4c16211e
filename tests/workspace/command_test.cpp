/*
 * Checks the set type that holds commands and the table that gives them their names. Both tests
 * walk allCommands(), so a command added to that list is covered without a change here, except for
 * the spot checks that spell out single names.
 */
#include "workspace/command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pixmend {
namespace {

using enum Command;

TEST(CommandSetTest, HoldsExactlyTheCommandsPutIntoIt) {
  CommandSet set;
  // Scanning the whole list, not just the commands inserted below, would also show a command
  // wrongly present in a new set.
  for (const Command command : allCommands()) {
    EXPECT_FALSE(set.contains(command)) << commandName(command);
  }
  set.insert(acOpen);
  // acOpen goes in a second time, and the comparison below with a set listed in another order
  // shows that neither repeats nor order count.
  set.insert({acFitHeight, acUndo, acOpen});
  for (const Command command : allCommands()) {
    const bool put = command == acOpen || command == acFitHeight || command == acUndo;
    EXPECT_EQ(set.contains(command), put) << commandName(command);
  }
  EXPECT_EQ(set, (CommandSet{acUndo, acFitHeight, acOpen}));
  EXPECT_NE(set, (CommandSet{acUndo, acOpen}));
  EXPECT_NE(set, CommandSet{});
}

TEST(CommandTest, CommandsRunInTheActionListsOrderUnderTheirActionNames) {
  const auto commands = allCommands();
  EXPECT_EQ(commands.front(), acOpen);
  const struct {
    Command command;
    const char* name;
  } cases[] = {
      {acOpen, "acOpen"},           {acDeColor, "acDeColor"},       {acMonotone, "acMonotone"},
      {acCloseTab, "acCloseTab"},   {acZoomAccept, "acZoomAccept"}, {acAddHistory, "acAddHistory"},
      {acUndo, "acUndo"},           {acFitHeight, "acFitHeight"},   {acNextImage, "acNextImage"},
      {acPrevImage, "acPrevImage"}, {acFullScreen, "acFullScreen"},
  };
  for (const auto& c : cases) EXPECT_STREQ(commandName(c.command), c.name);
  // Holding std::string compares the characters, not the pointers, so two equal names collapse
  // into one entry and the sizes below differ.
  std::set<std::string> names;
  for (const Command command : commands) {
    EXPECT_EQ(std::string(commandName(command)).substr(0, 2), "ac") << commandName(command);
    names.insert(commandName(command));
  }
  EXPECT_EQ(names.size(), commands.size());  // no two commands share a name
}

}  // namespace
}  // namespace pixmend
