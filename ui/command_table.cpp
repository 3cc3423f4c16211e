/*
 * Holds as constant data what each command of the main window is called and runs, and where it
 * stands in the menus and the tool bar. commandTable() gives one row a command, in the order of
 * the Command enumeration, with its handler, texts and keys. The other three functions give
 * layouts, whose slots name a command or a separator and nothing more, so a command is described
 * once however many layouts name it. All four return views of constexpr arrays: nothing is built
 * at run time, and the calls need no order.
 */
#include "ui/command_table.h"

#include "ui/main_form.h"

namespace pixmend {

// A friend of the window, so that each row can name the routine that
// carries out its command.
std::span<const CommandRow> commandTable() {
  using enum Command;
  // Fields a row leaves out take their defaults; those it names must follow the order in which
  // CommandRow declares them, or the initialiser does not compile. bareKey marks a shortcut that
  // is a letter or digit without a modifier, such as R or 2; function keys go without it. The rows
  // for the next and previous image set imageViewKeys instead, and their shortcut strings hold two
  // keys parted by a semicolon. The turn rows differ in the sign of tag: 90 for right, -90 for
  // left.
  static constexpr CommandRow kCommands[] = {
      {.command = acOpen,
       .handler = &MainForm::acOpenExecute,
       .caption = "画像を開く(&O)...",
       .hint = "画像を開きます",
       .shortcut = "Ctrl+O",
       .toolText = "開く",
       .icon = "open"},
      {.command = acFolderOpen,
       .handler = &MainForm::acFolderOpenExecute,
       .caption = "フォルダを開く(&F)...",
       .hint = "フォルダ内の画像をすべて開きます",
       .shortcut = "Ctrl+D",
       .toolText = "フォルダ",
       .icon = "folder"},
      {.command = acSave,
       .handler = &MainForm::acSaveExecute,
       .caption = "画像を保存(&A)...",
       .hint = "画像を保存します",
       .shortcut = "Ctrl+S",
       .toolText = "保存",
       .icon = "save"},
      {.command = acPrint,
       .handler = &MainForm::acPrintExecute,
       .caption = "印刷(&P)",
       .hint = "プリンタで印刷をします",
       .shortcut = "Ctrl+P",
       .toolText = "印刷",
       .icon = "print"},
      {.command = acExit,
       .handler = &MainForm::acExitExecute,
       .caption = "終了(&X)",
       .hint = "アプリケーションを終了します",
       .icon = "exit"},
      {.command = acCut,
       .handler = &MainForm::acCutExecute,
       .caption = "切り取り(&T)",
       .hint = "画像を切り取ってクリップボードに入れます",
       .shortcut = "Ctrl+X",
       .toolText = "切り取り",
       .icon = "cut"},
      {.command = acCopy,
       .handler = &MainForm::acCopyExecute,
       .caption = "コピー(&C)",
       .hint = "画像をクリップボードにコピーします",
       .shortcut = "Ctrl+C",
       .toolText = "コピー",
       .icon = "copy"},
      {.command = acPaste,
       .handler = &MainForm::acPasteExecute,
       .caption = "貼り付け(&P)",
       .hint = "クリップボードから画像を貼り付けます",
       .shortcut = "Ctrl+V",
       .toolText = "貼り付け",
       .icon = "paste"},
      {.command = acTurnRight,
       .handler = &MainForm::acTurnRightExecute,
       .caption = "右回転(&R)",
       .hint = "画像を右方向に回転します",
       .shortcut = "R",
       .bareKey = true,
       .icon = "turn-right",
       .tag = 90},
      {.command = acTurnLeft,
       .handler = &MainForm::acTurnLeftExecute,
       .caption = "左回転(&L)",
       .hint = "画像を左方向に回転します",
       .shortcut = "L",
       .bareKey = true,
       .icon = "turn-left",
       .tag = -90},
      {.command = acDeColor,
       .handler = &MainForm::acDeColorExecute,
       .caption = "256色に減色(&Q)",
       .hint = "画像を256色に減色します",
       .shortcut = "2",
       .bareKey = true,
       .toolText = "256色",
       .icon = "reduce-colours"},
      {.command = acMonotone,
       .handler = &MainForm::acMonotoneExecute,
       .caption = "画像をモノクロに変換(&M)",
       .hint = "モノクロ２値ビットマップに変換します",
       .shortcut = "1",
       .bareKey = true,
       .toolText = "2値",
       .icon = "monochrome"},
      {.command = acResample,
       .handler = &MainForm::acResampleExecute,
       .caption = "モードの変更(&M)",
       .hint = "拡大縮小で使う処理種別の変更で、ボタンで一時的な変更を、"
               "ボタン右のドロップダウンメニューで全体の設定を変更します",
       .toolText = "モード",
       .icon = "mode"},
      {.command = acHelp,
       .handler = &MainForm::acHelpExecute,
       .caption = "目次(&C)...",
       .hint = "ヘルプファイルを表示します",
       .shortcut = "F1",
       .icon = "help"},
      {.command = acMyWeb,
       .handler = &MainForm::acMyWebExecute,
       .caption = "Fernwick(&P)...",
       .hint = "Fernwickをブラウザで表示します"},
      {.command = acVersionInfo,
       .handler = &MainForm::acVersionInfoExecute,
       .caption = "バージョン情報(&A)...",
       .hint = "バージョン情報を表示します",
       .icon = "about"},
      {.command = acCloseTab,
       .handler = &MainForm::acCloseTabExecute,
       .caption = "閉じる(&C)",
       .hint = "表示中の画像を閉じます",
       .shortcut = "Ctrl+W",
       .toolText = "閉じる",
       .icon = "close"},
      {.command = acUserSizeResample,
       .handler = &MainForm::acUserSizeResampleExecute,
       .caption = "サイズを指定して画像を処理(&U)",
       .hint = "縦横のドット数を指定して画像のサイズを変更します",
       .shortcut = "F5",
       .toolText = "サイズ",
       .icon = "size"},
      {.command = acZoomAccept,
       .handler = &MainForm::acZoomAcceptExecute,
       .caption = "画像の拡大を許可する(&Z)",
       .hint = "画像のほうが表示エリアより小さい場合に拡大を行ないます",
       .checkable = true,
       .toolText = "拡大",
       .icon = "zoom"},
      {.command = acAddHistory,
       .handler = &MainForm::acAddHistoryExecute,
       .caption = "履歴に追加",
       .hint = ""},
      {.command = acUndo,
       .handler = &MainForm::acUndoExecute,
       .caption = "やり直し(&U)",
       .hint = "直前の編集操作を取り消します",
       .shortcut = "Ctrl+Z",
       .icon = "undo"},
      {.command = acSetPreviewSize,
       .handler = &MainForm::acSetPreviewSizeExecute,
       .caption = "プレビュー画面のサイズを指定(&P)",
       .hint = "プレビュー画面に使われるサイズを指定してWindowのサイズを変更します"},
      {.command = acFitPreview,
       .handler = &MainForm::acFitPreviewExecute,
       .caption = "表示画面に収まるように表示(&F)",
       .hint = "プレビューエリアの大きさに収まるように拡大縮小を行ないます",
       .shortcut = "F",
       .bareKey = true,
       .toolText = "全体",
       .icon = "fit"},
      {.command = acFitWidth,
       .handler = &MainForm::acFitWidthExecute,
       .caption = "横幅にあわせる(&W)",
       .hint = "横幅にあわせて拡大縮小します",
       .toolText = "横幅",
       .icon = "fit-width"},
      {.command = acFitHeight,
       .handler = &MainForm::acFitHeightExecute,
       .caption = "縦幅にあわせる(&H)",
       .hint = "縦幅にあわせて拡大縮小します",
       .toolText = "縦幅",
       .icon = "fit-height"},
      {.command = acNextImage,
       .handler = &MainForm::acNextImageExecute,
       .caption = "次の画像(&N)",
       .hint = "同じフォルダの次の画像を開きます",
       .shortcut = "Right; PgDown",
       .imageViewKeys = true},
      {.command = acPrevImage,
       .handler = &MainForm::acPrevImageExecute,
       .caption = "前の画像(&B)",
       .hint = "同じフォルダの前の画像を開きます",
       .shortcut = "Left; PgUp",
       .imageViewKeys = true},
      {.command = acFullScreen,
       .handler = &MainForm::acFullScreenExecute,
       .caption = "全画面表示(&S)",
       .hint = "画面全体に表示します。Esc で元に戻ります",
       .shortcut = "F11",
       .checkable = true},
      {.command = acImageInfo,
       .handler = &MainForm::acImageInfoExecute,
       .caption = "画像情報…",
       .hint = "画像のファイル、色、撮影の情報を表示します",
       .shortcut = "Ctrl+I"},
      {.command = acCrop,
       .handler = &MainForm::acCropExecute,
       .caption = "切り抜き(&K)",
       .hint = "ドラッグで囲んだ範囲に画像を切り抜きます。Enter で切り抜き、Esc で取り消します",
       .shortcut = "C",
       .bareKey = true,
       .toolText = "切り抜き",
       .icon = "crop"},
      {.command = acShare,
       .handler = &MainForm::acShareExecute,
       .caption = "共有用に保存(&H)...",
       .hint =
           "送ったり投稿したりするために、長辺とファイルサイズを決めて JPEG か WebP で保存します",
       .shortcut = "Ctrl+Shift+S"},
  };
  // Row i describes command i: a row left out or out of place does not
  // compile, nor does a row without its handler.
  static_assert(rowsFollowTheCommands(kCommands));
  // The array is static, so the span outlives the call. A command's value is also its index here:
  // acOpen is row 0 and acSave row 2. A new command's row therefore goes at its place in the
  // enumeration, not simply at the end.
  return kCommands;
}

namespace {

using enum Command;

// The layouts read as the menus and the bar show them: one group a line.
// clang-format off
constexpr CommandSlot kFileMenu[] = {
    acOpen, acFolderOpen, kSeparator,
    acSave, acShare, acCloseTab, kSeparator,
    acImageInfo, kSeparator,
    acPrint, kSeparator,
    acExit};
// Everything here but acUndo stands in the image's popup menu too, so a change to one list usually
// concerns the other.
constexpr CommandSlot kEditMenu[] = {
    acUndo, kSeparator,
    acCut, acCopy, acPaste, kSeparator,
    acTurnRight, acTurnLeft, acCrop, kSeparator,
    acDeColor, acMonotone};
// The first group recurs in the popup menu in the same order. The image steps and the full screen
// have a slot in this menu alone.
constexpr CommandSlot kViewMenu[] = {
    acSetPreviewSize, acUserSizeResample, acFitPreview, acFitWidth, acFitHeight, kSeparator,
    acNextImage, acPrevImage, kSeparator,
    acFullScreen};
// Separators stand only between groups, here as in the other layouts, never first, last or
// doubled.
constexpr CommandSlot kHelpMenu[] = {
    acHelp, kSeparator,
    acMyWeb, kSeparator,
    acVersionInfo};

// The letter after & is the menu's Alt key. The four differ, as do the letters of the captions
// within each of these menus, so a new entry needs one still free in its menu.
constexpr MenuLayout kMainMenu[] = {
    {"ファイル(&F)", kFileMenu},
    {"編集(&E)", kEditMenu},
    {"表示(&V)", kViewMenu},
    {"ヘルプ(&H)", kHelpMenu}};

// Written out rather than joined from the menus above, because its groups differ: turning,
// cropping and colour reduction form one group here and two in the edit menu.
constexpr CommandSlot kImagePopupMenu[] = {
    acOpen, acFolderOpen, acSave, acPrint, kSeparator,
    acCut, acCopy, acPaste, kSeparator,
    acTurnRight, acTurnLeft, acCrop, acDeColor, acMonotone, kSeparator,
    acSetPreviewSize, acUserSizeResample, acFitPreview, acFitWidth, acFitHeight};

// Every command here has both a toolText and an icon in its row, and one added should get both.
// acZoomAccept and acResample have no slot in any menu, so taking them out would leave them in no
// layout.
constexpr CommandSlot kToolBar[] = {
    acOpen, acFolderOpen, acSave, acCloseTab, kSeparator,
    acPrint, kSeparator,
    acCut, acCopy, acPaste, kSeparator,
    acZoomAccept, acResample, acUserSizeResample, acFitPreview, acFitWidth, acFitHeight, kSeparator,
    acDeColor, acMonotone, kSeparator,
    acCrop};
// clang-format on

}  // namespace

// The titles come with their menus; the two functions below return bare slots.
std::span<const MenuLayout> mainMenu() { return kMainMenu; }

// The static_assert checks the table, not the layouts: a command without a slot still compiles.
std::span<const CommandSlot> imagePopupMenu() { return kImagePopupMenu; }

std::span<const CommandSlot> toolBar() { return kToolBar; }

}  // namespace pixmend
