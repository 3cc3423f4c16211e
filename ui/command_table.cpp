#include "ui/command_table.h"

#include <array>
#include <cstring>

namespace pixmend {
namespace {

constexpr std::array kCommands{
    CommandSpec{"acOpen", "画像を開く(&O)...", "画像を開きます", "Ctrl+O", false, false},
    CommandSpec{"acFolderOpen", "フォルダを開く(&F)...", "フォルダ内の画像をすべて開きます", "Ctrl+D", false, false},
    CommandSpec{"acSave", "画像を保存(&A)...", "画像を保存します", "", false, false},
    CommandSpec{"acPrint", "印刷(&P)", "プリンタで印刷をします", "Ctrl+P", false, false},
    CommandSpec{"acExit", "終了(&X)", "アプリケーションを終了します", "", false, false},
    CommandSpec{"acCut", "切り取り(&T)", "画像を切り取ってクリップボードに入れます", "Ctrl+X", false, false},
    CommandSpec{"acCopy", "コピー(&C)", "画像をクリップボードにコピーします", "Ctrl+C", false, false},
    CommandSpec{"acPaste", "貼り付け(&P)", "クリップボードから画像を貼り付けます", "Ctrl+V", false, false},
    CommandSpec{"acTurnRight", "右回転(&R)", "画像を右方向に回転します", "R", true, false},
    CommandSpec{"acTurnLeft", "左回転(&L)", "画像を左方向に回転します", "L", true, false},
    CommandSpec{"acDeColor", "256色に減色(&Q)", "画像を256色に減色します", "2", true, false},
    CommandSpec{"acMonotone", "画像をモノクロに変換(&M)", "モノクロ２値ビットマップに変換します", "1", true, false},
    CommandSpec{"acResample", "モードの変更(&M)",
                "拡大縮小で使う処理種別の変更で、ボタンで一時的な変更を、ボタン右のドロップダウンメニューで全体の設定を変更します",
                "", false, false},
    CommandSpec{"acHelp", "目次(&C)...", "ヘルプファイルを表示します", "F1", false, false},
    CommandSpec{"acMyWeb", "Fernwick(&P)...", "Fernwickをブラウザで表示します", "", false, false},
    CommandSpec{"acVersionInfo", "バージョン情報(&A)...", "バージョン情報を表示します", "", false, false},
    CommandSpec{"acCloseTab", "閉じる(&C)", "表示中の画像を閉じます", "Ctrl+W", false, false},
    CommandSpec{"acUserSizeResample", "サイズを指定して画像を処理(&U)",
                "縦横のドット数を指定して画像のサイズを変更します", "F5", false, false},
    CommandSpec{"acZoomAccept", "画像の拡大を許可する(&Z)",
                "画像のほうが表示エリアより小さい場合に拡大を行ないます", "", false, true},
    CommandSpec{"acAddHistory", "履歴に追加", "", "", false, false},
    CommandSpec{"acUndo", "やり直し(&U)", "直前の編集操作を取り消します", "Ctrl+Z", false, false},
    CommandSpec{"acSetPreviewSize", "プレビュー画面のサイズを指定(&P)",
                "プレビュー画面に使われるサイズを指定してWindowのサイズを変更します", "", false, false},
    CommandSpec{"acFitPreview", "表示画面に収まるように表示(&F)",
                "プレビューエリアの大きさに収まるように拡大縮小を行ないます", "F", true, false},
    CommandSpec{"acFitWidth", "横幅にあわせる(&W)", "横幅にあわせて拡大縮小します", "", false, false},
    CommandSpec{"acFitHeight", "縦幅にあわせる(&H)", "縦幅にあわせて拡大縮小します", "", false, false},
};

struct ToolText {
  const char* name;
  const char* text;
};

constexpr std::array kToolTexts{
    ToolText{"acOpen", "開く"},        ToolText{"acFolderOpen", "フォルダ"},
    ToolText{"acSave", "保存"},        ToolText{"acCloseTab", "閉じる"},
    ToolText{"acPrint", "印刷"},       ToolText{"acCut", "切り取り"},
    ToolText{"acCopy", "コピー"},      ToolText{"acPaste", "貼り付け"},
    ToolText{"acZoomAccept", "拡大"},  ToolText{"acResample", "モード"},
    ToolText{"acUserSizeResample", "サイズ"}, ToolText{"acFitPreview", "全体"},
    ToolText{"acFitWidth", "横幅"},    ToolText{"acFitHeight", "縦幅"},
    ToolText{"acDeColor", "256色"},    ToolText{"acMonotone", "2値"},
};

}  // namespace

std::span<const CommandSpec> commandTable() { return kCommands; }

const char* toolButtonText(const char* name) {
  for (const ToolText& t : kToolTexts) {
    if (std::strcmp(t.name, name) == 0) return t.text;
  }
  return "";
}

}  // namespace pixmend
