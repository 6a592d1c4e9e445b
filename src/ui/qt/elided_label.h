// A one-line label for a text of any length. It shows the text as it is (plain text, never
// rich text), on one line (its line breaks show as blanks), elided on the right to the label's
// width and elided again whenever that changes. Its size hints leave the width out, so a long
// text never widens the window. Only the text's first ShownUnits characters are ever decoded,
// kept and laid out. When the label cannot show the text whole, the tooltip shows its start with
// its line breaks: at most ToolTipUnits characters on at most ToolTipLines lines, so that a huge
// text never makes a huge tooltip.
#pragma once

#include <QLabel>
#include <QString>
#include <string_view>

namespace velmora {

class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  // Enough for the widest window on any screen, even in the narrowest characters.
  static constexpr qsizetype ShownUnits = 4096;
  static constexpr qsizetype ToolTipUnits = 2000;
  static constexpr int ToolTipLines = 40;

  explicit ElidedLabel(QWidget* parent = nullptr);

  // Replaces the text; `utf8` need not outlive the call.
  void SetFullText(std::string_view utf8);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Elide();

  QString line_;         // the text's start on one line
  bool cut_ = false;     // the text goes on after line_
  bool oneLine_ = true;  // the text has no line break
  QString toolTip_;      // shown only while the label does not show the whole text
};

}  // namespace velmora
