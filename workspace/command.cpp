/*
 * Keeps one constant table giving each command its name and the condition for enabling it, and
 * answers both lookups from it. A command's index is its row, so a lookup needs no search but
 * depends on the rows following the commands' order. Conditions are only named here, not tested
 * against the program's state.
 */
#include "workspace/command.h"

#include "core/required_field.h"

namespace pixmend {
namespace {

// One command's entry; the command field is there so that the row order can be checked at compile
// time.
struct CommandRuleRow {
  Command command;
  const char* name;
  RequiredField<CommandEnabling> enabling;
};

using enum Command;
using enum CommandEnabling;

// For example, acSave stands in the third row, so its index is 2 and its condition is Document.
constexpr CommandRuleRow kCommandRules[] = {
    {acOpen, "acOpen", Always},
    {acFolderOpen, "acFolderOpen", Always},
    {acSave, "acSave", Document},
    {acPrint, "acPrint", Document},
    {acExit, "acExit", Always},
    {acCut, "acCut", Document},
    {acCopy, "acCopy", Document},
    {acPaste, "acPaste", ClipboardImage},
    {acTurnRight, "acTurnRight", Document},
    {acTurnLeft, "acTurnLeft", Document},
    {acDeColor, "acDeColor", DisplayNotIndexed},
    {acMonotone, "acMonotone", DisplayNotOneBit},
    {acResample, "acResample", Document},
    {acHelp, "acHelp", Always},
    {acMyWeb, "acMyWeb", Always},
    {acVersionInfo, "acVersionInfo", Always},
    {acCloseTab, "acCloseTab", Document},
    {acUserSizeResample, "acUserSizeResample", Document},
    {acZoomAccept, "acZoomAccept", Always},
    {acAddHistory, "acAddHistory", Always},
    {acUndo, "acUndo", UndoStep},
    {acSetPreviewSize, "acSetPreviewSize", Document},
    {acFitPreview, "acFitPreview", Document},
    {acFitWidth, "acFitWidth", Document},
    {acFitHeight, "acFitHeight", Document},
    {acNextImage, "acNextImage", DocumentWithFile},
    {acPrevImage, "acPrevImage", DocumentWithFile},
    {acFullScreen, "acFullScreen", Always},
    {acImageInfo, "acImageInfo", Document},
    {acCrop, "acCrop", ImageShown},
    {acShare, "acShare", Document},
    {acPlayPause, "acPlayPause", AnimationShown},
    {acPreviousFrame, "acPreviousFrame", AnimationShown},
    {acNextFrame, "acNextFrame", AnimationShown},
};

// Row i names command i: a row left out or out of place does not compile.
static_assert(rowsFollowTheCommands(kCommandRules));

}  // namespace

// The name is a string literal: it stays valid for the whole run and must not be freed.
const char* commandName(Command command) { return kCommandRules[commandIndex(command)].name; }

// There is no range check, so command must be one of those in the table.
CommandEnabling commandEnabling(Command command) {
  return kCommandRules[commandIndex(command)].enabling.value();
}

}  // namespace pixmend
