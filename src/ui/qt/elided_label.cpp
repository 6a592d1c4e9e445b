#include "ui/qt/elided_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

#include "ui/qt/text_head.h"

namespace velmora {
namespace {

bool IsLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
         c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// One blank for every line break, CR LF counting as one.
QString OnOneLine(const QString& text) {
  QString line;
  line.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (!IsLineBreak(c)) {
      line += c;
    } else if (!(c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')) {
      line += u' ';
    }
  }
  return line;
}

// The tooltip shows the text as it is: escaped into a paragraph that keeps blanks and breaks.
QString ToolTipOf(QString text, bool cut) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  TextHead head{text.left(ElidedLabel::ToolTipUnits),
                cut || text.size() > ElidedLabel::ToolTipUnits};
  int lines = 1;
  for (qsizetype i = 0; i < head.Text.size(); ++i) {
    if (head.Text.at(i) == u'\n' && ++lines > ElidedLabel::ToolTipLines) {
      head.Text.truncate(i);
      head.Cut = true;
      break;
    }
  }
  return QStringLiteral("<p style=\"white-space:pre-wrap\">") + WithEllipsis(head).toHtmlEscaped() +
         QStringLiteral("</p>");
}

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetFullText(std::string_view utf8) {
  const TextHead head = Utf8Head(utf8, ShownUnits);
  line_ = OnOneLine(head.Text);
  cut_ = head.Cut;
  oneLine_ = line_ == head.Text;
  toolTip_ = ToolTipOf(head.Text, head.Cut);
  Elide();
}

QSize ElidedLabel::sizeHint() const {
  return {0, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) {
    Elide();
  }
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    Elide();
  }
}

void ElidedLabel::Elide() {
  const int width = contentsRect().width() - 2 * margin();
  // A cut text ends in an ellipsis even when its start would fit.
  const QString shown =
      fontMetrics().elidedText(cut_ ? line_ + QChar(0x2026) : line_, Qt::ElideRight, width);
  setText(shown);
  setToolTip(shown == line_ && oneLine_ ? QString() : toolTip_);
}

}  // namespace velmora
