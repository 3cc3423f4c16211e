#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include "settings/common_sizes.h"
#include "settings/control_kind.h"

namespace pixmend {

// The sections of the settings file, one a window.
inline constexpr std::string_view kMainFormSection = "MainForm";
inline constexpr std::string_view kPreviewSizeSection = "PMPreviewSize";
inline constexpr std::string_view kUserSizeSection = "UserSize";
inline constexpr std::string_view kShareSection = "Share";

// A window's section and whether it also stores the window's position
// (checkWinState) and, with it, its size (checkWinSize).
struct SettingSection {
  std::string_view name;
  bool checkWinState;
  bool checkWinSize;
};

inline constexpr SettingSection kSettingSections[] = {
    {kMainFormSection, true, true},
    {kPreviewSizeSection, false, false},
    {kUserSizeSection, false, false},
    {kShareSection, false, false},
};

// The boxes that hold some of the settings on their pages.
inline constexpr std::string_view kJpegGroup = "JPEG 保存設定(&J)";
inline constexpr std::string_view kImageSizeGroup = "画像サイズ";

inline constexpr std::string_view kResampleModeItems[] = {
    "推奨設定 (Bi-Linear)",  "KVRA TypeA (Mitchell)", "KVRA TypeB (Lanczos3)",
    "KVRA TypeC (B-Spline)", "KVRA TypeD (Bell)",
};
inline constexpr std::string_view kReduceColorItems[] = {
    "標準減色",
    "固定パレット減色 (携帯向け)",
    "誤差拡散減色",
};
// In the order of SaveColour's values.
inline constexpr std::string_view kSaveColorItems[] = {
    "元のプロファイルを埋め込む",
    "sRGB に変換する",
};
// In the order of KeptMetadata's values.
inline constexpr std::string_view kSaveMetadataItems[] = {
    "すべて",
    "位置情報を除く",
    "なし",
};
// The share dialog's choices. Its number boxes (ccComboBox: a list of
// common values in which another number can be typed) show the minimum, 0,
// as the row's minimumText; the file size is in bytes, shown in KB and MB
// (numberChoiceText).
inline constexpr std::string_view kShareLongEdgeItems[] = {
    "原寸", "3840", "2048", "1600", "1280", "1024", "800",
};
inline constexpr std::string_view kShareMaxBytesItems[] = {
    "なし", "200 KB", "500 KB", "1 MB", "2 MB", "8 MB",
};
// In the order of the values stored: JPEG, then lossy WebP.
inline constexpr std::string_view kShareFormatItems[] = {
    "JPEG",
    "WebP",
};
// What the window draws under transparent pixels, in the order of the values.
inline constexpr std::string_view kTransparencyDisplayItems[] = {
    "市松模様",
    "白",
    "黒",
};

// One stored option: its key in its window's section, which is also the name
// of its control, and what the control needs. The value of every kind is an
// integer: a check box 1 or 0, an edit or a number box its number, a radio
// group its item index (-1 when none is chosen), a colour red | green << 8 |
// blue << 16.
struct Setting {
  std::string_view section;
  std::string_view key;
  // ccCheckBox, ccEdit (an integer edit), ccRadioGroup, ccColor or ccComboBox
  // (a number box: a list of common numbers, another one typed).
  ControlKind kind;
  int defaultValue;
  // ccEdit, ccComboBox: the range, the step of an edit's arrows and the most
  // characters typed.
  int minimum = 0;
  int maximum = 0;
  int step = 1;
  int maxLength = 0;
  std::string_view group = {};    // the box it sits in, if any
  std::string_view caption = {};  // a check box's text, a group's title, an edit's label
  std::string_view hint = {};
  // ccRadioGroup; ccComboBox: its list, the minimumText first.
  std::span<const std::string_view> items = {};
  // ccEdit: the unit shown after the number; ccEdit, ccComboBox: the text
  // shown in place of the minimum when that value means something else (0
  // for "automatic").
  std::string_view suffix = {};
  std::string_view minimumText = {};
};

// Every setting, each window's in the order in which its section lists them.
inline constexpr Setting kSettingsTable[] = {
    // The main window's settings page: the JPEG group's two controls, then
    // the page's own, then those that came later: UseExifOrientation, the
    // two choices of what a save keeps, the two of transparent pixels and the
    // memory limit.
    {.section = kMainFormSection,
     .key = "UseProgressiveEncoding",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 0,
     .group = kJpegGroup,
     .caption = "Progressive Encoding"},
    {.section = kMainFormSection,
     .key = "CompressionQualityValue",
     .kind = ControlKind::ccEdit,
     .defaultValue = 75,
     .minimum = 1,
     .maximum = 100,
     .step = 5,
     .maxLength = 3,
     .group = kJpegGroup},
    {.section = kMainFormSection,
     .key = "ResampleMode",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "拡大縮小設定(&P)",
     .items = kResampleModeItems},
    // Bound to acZoomAccept, whose caption and hint it shows.
    {.section = kMainFormSection,
     .key = "UseZoomMode",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 0},
    {.section = kMainFormSection,
     .key = "ReduceColorMode",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "減色処理設定(&D)",
     .items = kReduceColorItems},
    {.section = kMainFormSection,
     .key = "ResampleReductionOnly",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 0,
     .caption = "縮小時に元画像情報を更新する(&O)",
     .hint = "縮小した画像データでメモリ上にある元画像のデータを上書きし、"
             "連続観賞を素早く行えるようにします"},
    {.section = kMainFormSection,
     .key = "HistoryMax",
     .kind = ControlKind::ccEdit,
     .defaultValue = 100,
     .minimum = 1,
     .maximum = 1000,
     .step = 5,
     .maxLength = 4,
     .caption = "保存する履歴の数"},
    {.section = kMainFormSection,
     .key = "UseExifOrientation",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 1,
     .caption = "EXIF の回転情報に従う",
     .hint = "JPEG ファイルを開くとき、カメラが記録した向きに画像を回転します"},
    {.section = kMainFormSection,
     .key = "SaveColorMode",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "保存時の色",
     .items = kSaveColorItems},
    {.section = kMainFormSection,
     .key = "SaveMetadataMode",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "保存するメタデータ",
     .items = kSaveMetadataItems},
    {.section = kMainFormSection,
     .key = "TransparentBackgroundColor",
     .kind = ControlKind::ccColor,
     .defaultValue = 0xFFFFFF,
     .caption = "透明部分の背景色"},
    {.section = kMainFormSection,
     .key = "TransparencyDisplay",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "透明部分の表示",
     .items = kTransparencyDisplayItems},
    // In megabytes; 0 leaves it to the program (automaticMemoryBudget).
    {.section = kMainFormSection,
     .key = "MemoryLimit",
     .kind = ControlKind::ccEdit,
     .defaultValue = 0,
     .minimum = 0,
     .maximum = 1048576,
     .step = 256,
     .maxLength = 7,
     .caption = "使用メモリの上限",
     .hint = "開いた画像と履歴が使うメモリの上限です。自動では物理メモリの 1/4 "
             "(最低 1 GiB) になります",
     .suffix = " MB",
     .minimumText = "自動"},

    // The preview-size dialog.
    {.section = kPreviewSizeSection,
     .key = "PreviewWidth",
     .kind = ControlKind::ccEdit,
     .defaultValue = 640,
     .minimum = 1,
     .maximum = 99999,
     .maxLength = 5,
     .caption = "横幅"},
    {.section = kPreviewSizeSection,
     .key = "PreviewHeight",
     .kind = ControlKind::ccEdit,
     .defaultValue = 480,
     .minimum = 1,
     .maximum = 99999,
     .maxLength = 5,
     .caption = "縦幅"},
    {.section = kPreviewSizeSection,
     .key = "ResMode",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = -1,
     .caption = "よく使う大きさで指定",
     .items = kCommonSizeItems},

    // The exact-size dialog.
    {.section = kUserSizeSection,
     .key = "PreviewWidth",
     .kind = ControlKind::ccEdit,
     .defaultValue = 640,
     .minimum = 0,
     .maximum = 99999,
     .maxLength = 5,
     .group = kImageSizeGroup,
     .caption = "横幅"},
    {.section = kUserSizeSection,
     .key = "PreviewHeight",
     .kind = ControlKind::ccEdit,
     .defaultValue = 480,
     .minimum = 0,
     .maximum = 99999,
     .maxLength = 5,
     .group = kImageSizeGroup,
     .caption = "縦幅"},
    {.section = kUserSizeSection,
     .key = "UserResizeAspect",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 1,
     .group = kImageSizeGroup,
     .caption = "縦横比を固定する",
     .hint = "チェックを付けると画像の縦横比を維持します"},
    {.section = kUserSizeSection,
     .key = "ResMode",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = -1,
     .group = kImageSizeGroup,
     .caption = "よく使う大きさで指定",
     .items = kCommonSizeItems},
    {.section = kUserSizeSection,
     .key = "UserNewTab",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 1,
     .caption = "新しいタブに作成する",
     .hint = "処理済みの画像を新しいタブに表示します"},
    {.section = kUserSizeSection,
     .key = "UserResample",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "リサンプル処理設定",
     .items = kResampleModeItems},

    // The share dialog; the defaults are those of a file to send
    // (kShareLongEdge, kShareMaxBytes, kShareType, both boxes on).
    {.section = kShareSection,
     .key = "ShareLongEdge",
     .kind = ControlKind::ccComboBox,
     .defaultValue = 2048,
     .minimum = 0,
     .maximum = 65535,
     .maxLength = 5,
     .caption = "長辺",
     .hint = "長いほうの辺をこのピクセル数以下に縮小します (拡大はしません)",
     .items = kShareLongEdgeItems,
     .minimumText = "原寸"},
    {.section = kShareSection,
     .key = "ShareFormat",
     .kind = ControlKind::ccRadioGroup,
     .defaultValue = 0,
     .caption = "形式",
     .items = kShareFormatItems},
    {.section = kShareSection,
     .key = "ShareMaxBytes",
     .kind = ControlKind::ccComboBox,
     .defaultValue = 1'000'000,
     .minimum = 0,
     .maximum = 2'000'000'000,
     .step = 1000,
     .maxLength = 12,
     .caption = "ファイルサイズの上限",
     .hint = "この大きさに収まる最も高い品質で書き出します。数字だけなら KB です",
     .items = kShareMaxBytesItems,
     .minimumText = "なし"},
    {.section = kShareSection,
     .key = "ShareStripLocation",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 1,
     .caption = "位置情報を削除",
     .hint = "撮影場所 (GPS) の情報を書き出しません"},
    {.section = kShareSection,
     .key = "ShareToSrgb",
     .kind = ControlKind::ccCheckBox,
     .defaultValue = 1,
     .caption = "sRGB に変換",
     .hint = "色を sRGB に変換し、プロファイルを埋め込みません"},
};

// The settings of one section, in the order of the file; empty for a section
// that has none.
constexpr std::span<const Setting> settingsOf(std::string_view section) {
  const Setting* first = std::find_if(std::begin(kSettingsTable), std::end(kSettingsTable),
                                      [&](const Setting& s) { return s.section == section; });
  const Setting* last = std::find_if(first, std::end(kSettingsTable),
                                     [&](const Setting& s) { return s.section != section; });
  return {first, last};
}

// The row of key in section; naming one that does not exist fails to compile.
consteval const Setting& setting(std::string_view section, std::string_view key) {
  for (const Setting& s : settingsOf(section)) {
    if (s.key == key) return s;
  }
  throw "no such setting";
}

consteval int settingDefault(std::string_view section, std::string_view key) {
  return setting(section, key).defaultValue;
}

}  // namespace pixmend
