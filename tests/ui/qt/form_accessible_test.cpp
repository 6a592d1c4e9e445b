// The log area's text as a screen reader reads it through Qt's accessibility interfaces: the
// log view's paragraphs hold many lines parted by U+2028, and every line, asked for at any of
// its offsets, is that line with its break, whichever paragraph it lies in.
#include "ui/qt/form_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QtTest>

namespace {

// Two paragraphs (the log view's blocks); the first holds an empty line.
const QString LogText = QStringLiteral("first\u2028second\u2028\u2028fourth\nfifth\u2028sixth");
const QString ReadText = QStringLiteral("first\nsecond\n\nfourth\nfifth\nsixth");

}  // namespace

class FormAccessibleTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    velmora::InstallFormAccessibles();
    editor_ = std::make_unique<QPlainTextEdit>();
    editor_->setObjectName(QLatin1String(velmora::LogAreaObjectName));
    QTextCursor(editor_->document()).insertText(LogText);
    QCOMPARE(editor_->document()->blockCount(), 2);
  }
  void cleanup() { editor_.reset(); }

  void theWholeTextHasLineFeedsOnly() {
    QAccessibleTextInterface& text = Text();
    QCOMPARE(text.characterCount(), ReadText.size());
    QCOMPARE(text.text(0, text.characterCount()), ReadText);
    // Across the paragraphs' break too.
    QCOMPARE(text.text(18, 23), QStringLiteral("th\nfi"));
  }

  void lineAtEachOffsetIsTheLineHoldingIt_data() {
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::newRow("first line's start") << 0 << "first\n" << 0 << 6;
    QTest::newRow("first line's break") << 5 << "first\n" << 0 << 6;
    QTest::newRow("second line's start") << 6 << "second\n" << 6 << 13;
    QTest::newRow("second line's middle") << 9 << "second\n" << 6 << 13;
    QTest::newRow("the empty line") << 13 << "\n" << 13 << 14;
    QTest::newRow("the paragraph's last line") << 14 << "fourth\n" << 14 << 21;
    QTest::newRow("the paragraph's break") << 20 << "fourth\n" << 14 << 21;
    QTest::newRow("the next paragraph's first line") << 21 << "fifth\n" << 21 << 27;
    QTest::newRow("the last line, without a break") << 27 << "sixth" << 27 << 32;
    QTest::newRow("the end of the text") << 32 << "sixth" << 27 << 32;
    QTest::newRow("past the end") << 99 << "sixth" << 27 << 32;
  }
  void lineAtEachOffsetIsTheLineHoldingIt() {
    QFETCH(int, offset);
    QFETCH(QString, line);
    QFETCH(int, start);
    QFETCH(int, end);
    int readStart = 0;
    int readEnd = 0;
    QCOMPARE(Text().textAtOffset(offset, QAccessible::LineBoundary, &readStart, &readEnd), line);
    QCOMPARE(readStart, start);
    QCOMPARE(readEnd, end);
  }

  void linesBeforeAndAfterCrossTheParagraphs() {
    QAccessibleTextInterface& text = Text();
    int start = 0;
    int end = 0;
    QCOMPARE(text.textBeforeOffset(23, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("fourth\n"));
    QCOMPARE(start, 14);
    QCOMPARE(text.textAfterOffset(16, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("fifth\n"));
    QCOMPARE(start, 21);
    QCOMPARE(text.textAfterOffset(12, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("\n"));
    QCOMPARE(text.textBeforeOffset(3, QAccessible::LineBoundary, &start, &end), QString());
    QCOMPARE(text.textAfterOffset(29, QAccessible::LineBoundary, &start, &end), QString());
  }

  void otherEditorsKeepQtsOwnInterface() {
    QPlainTextEdit other;
    QTextCursor(other.document()).insertText(LogText);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&other);
    QVERIFY(accessible != nullptr);
    QVERIFY(accessible->textInterface() != nullptr);
    QVERIFY(accessible->textInterface()->text(0, 6) != QStringLiteral("first\n"));
    QCOMPARE(Text().text(0, 6), QStringLiteral("first\n"));
  }

 private:
  QAccessibleTextInterface& Text() {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(editor_.get());
    [&] {
      QVERIFY(accessible != nullptr);
      QVERIFY(accessible->textInterface() != nullptr);
    }();
    return *accessible->textInterface();
  }

  std::unique_ptr<QPlainTextEdit> editor_;
};

QTEST_MAIN(FormAccessibleTest)
#include "form_accessible_test.moc"
