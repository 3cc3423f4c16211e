#pragma once

#include <QToolBar>
#include <array>

namespace pixmend {

// The main window's tool bar. When its width allows, every button shows its
// caption beside its image; otherwise the images stand alone (the hints
// still show in the tool tips), so that a narrow window keeps every button
// in view rather than hiding the last ones behind the overflow arrow. Only
// below the width of the images alone do buttons go behind the arrow, the
// rightmost first. Both looks have the bar's one height, so that a change
// of look never changes the size of the preview area.
class CaptionedToolBar : public QToolBar {
  Q_OBJECT

 public:
  explicit CaptionedToolBar(const QString& title, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Look {
    Qt::ToolButtonStyle style;
    int iconSize;
  };
  // In order of preference.
  static constexpr std::array<Look, 2> kLooks = {
      {{Qt::ToolButtonTextBesideIcon, 18}, {Qt::ToolButtonIconOnly, 18}}};

  void apply(const Look& look);
  // Measures each look once; the bar takes the tallest one's height.
  void measure();
  void chooseLook(int width);

  // The width each look needs to show every button; empty until measured,
  // measured again after a change of font or style.
  std::array<int, kLooks.size()> widths_{};
};

}  // namespace pixmend
