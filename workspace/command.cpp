#include "workspace/command.h"

namespace pixmend {
namespace {

struct CommandNameRow {
  Command command;
  const char* name;
};

constexpr CommandNameRow kCommandNames[] = {
    {Command::acOpen, "acOpen"},
    {Command::acFolderOpen, "acFolderOpen"},
    {Command::acSave, "acSave"},
    {Command::acPrint, "acPrint"},
    {Command::acExit, "acExit"},
    {Command::acCut, "acCut"},
    {Command::acCopy, "acCopy"},
    {Command::acPaste, "acPaste"},
    {Command::acTurnRight, "acTurnRight"},
    {Command::acTurnLeft, "acTurnLeft"},
    {Command::acDeColor, "acDeColor"},
    {Command::acMonotone, "acMonotone"},
    {Command::acResample, "acResample"},
    {Command::acHelp, "acHelp"},
    {Command::acMyWeb, "acMyWeb"},
    {Command::acVersionInfo, "acVersionInfo"},
    {Command::acCloseTab, "acCloseTab"},
    {Command::acUserSizeResample, "acUserSizeResample"},
    {Command::acZoomAccept, "acZoomAccept"},
    {Command::acAddHistory, "acAddHistory"},
    {Command::acUndo, "acUndo"},
    {Command::acSetPreviewSize, "acSetPreviewSize"},
    {Command::acFitPreview, "acFitPreview"},
    {Command::acFitWidth, "acFitWidth"},
    {Command::acFitHeight, "acFitHeight"},
    {Command::acNextImage, "acNextImage"},
    {Command::acPrevImage, "acPrevImage"},
    {Command::acFullScreen, "acFullScreen"},
};

// Row i names command i: a row left out or out of place does not compile.
static_assert(rowsFollowTheCommands(kCommandNames));

}  // namespace

const char* commandName(Command command) { return kCommandNames[commandIndex(command)].name; }

}  // namespace pixmend
