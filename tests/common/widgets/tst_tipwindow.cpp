/*
 * Checks CTipWindow, a message strip at the lower right of its parent that slides in, stays for a
 * while and slides away. init builds a fresh parent and tip for a test, and cleanup removes them
 * and puts back the static timing and URL opener, which would otherwise carry over. Stay and
 * hiding run on the DelayTimer test clock, which the tests advance by hand, so exact milliseconds
 * can be checked without waiting. The slide is a QPropertyAnimation in real time, so most checks
 * read its end value and not the current position.
 */
#include "common/DelayTimer.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/WidgetHooks.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrlQuery>

namespace {
// What the four getters return when a text carries no payload: file id, hash, unique id and label
// all empty.
const QStringList kNoFields{QString(), QString(), QString(), QString()};

// Parses the HTML as rich text and returns the target of the first link with entities already
// decoded, or an empty string when there is none. Comparing raw HTML would depend on how the
// target was escaped.
QString LinkOf(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                return it.fragment().charFormat().anchorHref();
        }
    }
    return QString();
}
} // namespace

class TestTipWindow : public QObject
{
    Q_OBJECT

private:
    QWidget *m_parent = nullptr;
    // Goes away together with m_parent, so it is valid only between init and cleanup.
    CTipWindow *m_tip = nullptr;

    QLabel *Label() const { return m_tip->findChild<QLabel *>(QStringLiteral("label")); }
    QPropertyAnimation *Animation() const { return m_tip->findChild<QPropertyAnimation *>(); }
    // Where the slide is heading, which is known at once, while the position on the way depends on
    // real time.
    QPoint SlideTarget() const { return Animation()->endValue().toPoint(); }

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        DelayTimer::UseTestClock(true);
    }

    void init()
    {
        m_parent = new QWidget;
        // The expected positions below are all worked out from this size of 600x400.
        m_parent->resize(600, 400);
        m_parent->show();
        m_tip = new CTipWindow(m_parent);
    }

    void cleanup()
    {
        delete m_parent;
        CTipWindow::SetTiming(CTipWindow::Timing());
        // The opener set by the appeal test captures a local variable by reference, so it must not
        // outlive that test.
        WidgetHooks::SetUrlOpener({});
        DelayTimer::UseTestClock(true);
    }

    void payload_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("fields");
        // The parts are split at @@@: message, code, file id, hash, unique id and label.
        QTest::newRow("plain message") << "上传成功"
                                       << "上传成功" << 0 << kNoFields;
        // Five parts are one short of a payload, so the code stays 0 and the fields empty, but the
        // message is still cut off at the first separator.
        QTest::newRow("five parts keep code 0") << "文件违规@@@2003@@@f1@@@h1@@@u1"
                                                << "文件违规" << 0 << kNoFields;
        QTest::newRow("six parts") << "文件违规@@@2003@@@f1@@@h1@@@u1@@@色情"
                                   << "文件违规" << 2003 << QStringList{"f1", "h1", "u1", "色情"};
        // Empty parts are removed before counting: eight pieces shrink to six, and the message is
        // the first that is left.
        QTest::newRow("empty parts dropped") << "@@@请稍后@@@@@@2001@@@a@@@b@@@c@@@d"
                                             << "请稍后" << 2001 << QStringList{"a", "b", "c", "d"};
        QTest::newRow("empty text") << ""
                                    << "" << 0 << kNoFields;
    }

    void payload()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(QStringList, fields);
        m_tip->SetText(text, CTipWindow::Info);
        QCOMPARE(m_tip->GetCode(), code);
        // The extra parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(
            (QStringList{
                m_tip->GetFileId(), m_tip->GetHash(), m_tip->GetUniqueId(), m_tip->GetLabel()}),
            fields);
        // Code 2003 is the one that adds an appeal link after the message. The row with 2001 shows
        // its message alone.
        if (code == 2003) {
            QVERIFY(Label()->text().startsWith(message + "<a "));
            QVERIFY(Label()->text().endsWith("申诉</a>"));
        } else {
            QCOMPARE(Label()->text(), message);
        }
    }

    void kindColours_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("colour");
        QTest::newRow("information") << 0 << "#2777fb";
        QTest::newRow("warning") << 1 << "#ff9200";
        QTest::newRow("error") << 2 << "#b91810";
        QTest::newRow("success") << 3 << "#009670";
        // A kind outside 0 to 3 gets the success colour.
        QTest::newRow("other") << 7 << "#009670";
    }

    void kindColours()
    {
        QFETCH(int, kind);
        QFETCH(QString, colour);
        m_tip->SetText(QStringLiteral("已复制"), kind);
        m_tip->UpdatePosition();
        QCOMPARE(Label()->grab().toImage().pixelColor(6, 17), QColor(colour));
    }

    void replyTextIsPlain()
    {
        const QString message = QStringLiteral("<img src=x>名称<b>无效</b>");
        m_tip->SetText(message, CTipWindow::Error);
        // As long as there is no link the label shows plain text, so tags in a message appear as
        // typed.
        QCOMPARE(Label()->textFormat(), Qt::PlainText);
        QCOMPARE(Label()->text(), message);
        m_tip->SetText(message + "@@@2003@@@f@@@h@@@u@@@l", CTipWindow::Error);
        QCOMPARE(Label()->textFormat(), Qt::RichText);
        // The link needs rich text, so the message is escaped first: <b> goes in as &lt;b&gt; and
        // still reads as <b>.
        QVERIFY(Label()->text().startsWith(message.toHtmlEscaped()));
    }

    void plainTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("an appeal payload") << "文件违规@@@2003@@@f1@@@h1@@@u1@@@色情";
        QTest::newRow("a long-stay payload") << "请稍后@@@2001@@@a@@@b@@@c@@@d";
        QTest::newRow("markup") << "<b>下载</b>";
    }

    void plainTexts()
    {
        QFETCH(QString, text);
        // From here on texts are not split, so the separators and codes in the rows are shown
        // literally. The call also sets a default text, checked next.
        m_tip->UsePlainTexts();
        QCOMPARE(Label()->text(), QStringLiteral("该任务已加入到下载列表！"));
        m_tip->SetText(text, CTipWindow::Info);
        QCOMPARE(Label()->textFormat(), Qt::PlainText);
        QCOMPARE(Label()->text(), text);
        // Code 0 keeps the short stay.
        QCOMPARE(m_tip->GetCode(), 0);
    }

    void appealLinkOpensTheAppealPage()
    {
        QString opened;
        WidgetHooks::SetUrlOpener([&opened](const QString &url, const QString &extra) {
            opened = url;
            return extra.isEmpty();
        });
        // The label contains an & and a second ac item, which would change the query if it were
        // joined in without encoding.
        const QString label = QStringLiteral("色情&ac=delete");
        m_tip->SetText("文件违规@@@2003@@@f 1@@@abc@@@u1@@@" + label, CTipWindow::Warning);
        const QString href = LinkOf(Label()->text());
        // The link holds just the fields, without a host. The page address is put in front when
        // the link is activated.
        QVERIFY(href.startsWith("&file_id="));
        // Stands in for a click on the link and calls the opener before it returns, so the address
        // can be read right away.
        emit Label()->linkActivated(href);
        const QUrl url(opened);
        QCOMPARE(url.host(), QStringLiteral("www.vyn.example"));
        QCOMPARE(url.path(), QStringLiteral("/"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("ct"), QStringLiteral("public_share"));
        QCOMPARE(query.queryItemValue("ac"), QStringLiteral("appeal"));
        QCOMPARE(query.queryItemValue("showType"), QStringLiteral("preview"));
        QCOMPARE(query.queryItemValue("file_id", QUrl::FullyDecoded), QStringLiteral("f 1"));
        QCOMPARE(query.queryItemValue("sha1"), QStringLiteral("abc"));
        QCOMPARE(query.queryItemValue("appeal_unique_ids"), QStringLiteral("u1"));
        // A field cannot add query items of its own.
        QCOMPARE(query.queryItemValue("label", QUrl::FullyDecoded), label);
        // Exactly one ac item, which together with the value checked above shows that the label
        // did not add its own.
        QCOMPARE(query.allQueryItemValues("ac").size(), 1);
    }

    void width()
    {
        m_tip->SetText(QStringLiteral("成功"), CTipWindow::Success);
        // A short text still gets the minimum width of 330.
        QCOMPARE(m_tip->width(), 330);
        QCOMPARE(m_tip->pos(), QPoint(600 - 330 - 2, 400 - 35));

        const QString medium(30, QChar(0x6587));
        const int mediumWidth = QFontMetrics(QApplication::font()).horizontalAdvance(medium) + 30;
        // Guards the sample text: with a font that put it outside these limits, the next check
        // would test the minimum or the cut instead.
        QVERIFY(mediumWidth > 330 && mediumWidth < 600);
        m_tip->SetText(medium, CTipWindow::Success);
        // Between the limits the tip is as wide as its text plus 30.
        QCOMPARE(m_tip->width(), mediumWidth);
        QCOMPARE(Label()->text(), medium);

        const QString wide(80, QChar(0x6587));
        m_tip->SetText(wide, CTipWindow::Success);
        // Text too long for the parent stops at 600 - 5 = 595 and is cut with an ellipsis, the
        // character 0x2026.
        QCOMPARE(m_tip->width(), 600 - 5);
        QVERIFY(Label()->text().endsWith(QChar(0x2026)));
        QCOMPARE(Label()->geometry(), m_tip->rect());
    }

    // The stay, the slide away and the hiding, on the test clock; a second
    // message restarts the stay, also while the toast slides away.
    void staysThenHides_data()
    {
        // secondAfter is the time of a repeated message, or -1 for none. stay is counted from the
        // last message shown.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("secondAfter");
        QTest::addColumn<int>("stay");
        QTest::newRow("one message") << QStringLiteral("已加入下载队列") << -1 << 3000;
        // Code 2001 stays 9000 instead of 3000.
        QTest::newRow("code 2001 stays longer") << "请稍后@@@2001@@@a@@@b@@@c@@@d" << -1 << 9000;
        QTest::newRow("second message in the stay") << QStringLiteral("第二条") << 2000 << 3000;
        // 500 after the stay has run out the tip is already on its way down, so the new message
        // has to bring it back up.
        QTest::newRow("second message while sliding away")
            << QStringLiteral("第二条") << 3000 + 500 << 3000;
    }

    void staysThenHides()
    {
        QFETCH(QString, text);
        QFETCH(int, secondAfter);
        QFETCH(int, stay);
        const CTipWindow::Timing timing;
        m_tip->SetText(text, CTipWindow::Info);
        m_tip->ShowTip();
        if (secondAfter >= 0) {
            // Without a restart the row with 2000 would have just 1000 left, and the check after
            // stay - 1 would already find the tip leaving.
            DelayTimer::AdvanceTestClock(secondAfter);
            m_tip->SetText(text, CTipWindow::Info);
            m_tip->ShowTip();
        }
        QVERIFY(m_tip->isVisible());
        QCOMPARE(SlideTarget(), QPoint(600 - 330, 400 - 35));
        DelayTimer::AdvanceTestClock(stay - 1);
        // One millisecond before the end the target is still the resting place, 35 above the
        // parent's bottom edge.
        QCOMPARE(SlideTarget(), QPoint(600 - 330, 400 - 35));
        DelayTimer::AdvanceTestClock(1);
        // Sliding away ends at y 400, the parent's bottom edge, where the tip is out of sight.
        QCOMPARE(SlideTarget(), QPoint(600 - 330, 400));
        QCOMPARE(Animation()->duration(), timing.slideOut);
        DelayTimer::AdvanceTestClock(timing.final - 1);
        // The tip counts as visible during the slide and is hidden by a second delay, which starts
        // when the slide does.
        QVERIFY(m_tip->isVisible());
        DelayTimer::AdvanceTestClock(1);
        QVERIFY(m_tip->isHidden());
        // Nothing is left pending.
        DelayTimer::AdvanceTestClock(timing.stayLong * 2);
        QVERIFY(m_tip->isHidden());
        QCOMPARE(SlideTarget(), QPoint(600 - 330, 400));
    }

    void slidesUp()
    {
        // Short times, because this test waits for the real animation. The setting is static, and
        // cleanup puts the defaults back.
        CTipWindow::SetTiming({30, 600, 2000, 30, 50});
        m_tip->SetText(QStringLiteral("已加入下载队列"), CTipWindow::Info);
        m_tip->ShowTip();
        QCOMPARE(Animation()->duration(), 30);
        // Starts at the parent's bottom edge and rises by 35 to its resting place.
        QCOMPARE(Animation()->startValue().toPoint(), QPoint(600 - 330, 400));
        // The animation advances only while events are processed, which this macro does while it
        // keeps checking, until the position matches or its time runs out.
        QTRY_COMPARE(m_tip->pos(), QPoint(600 - 330, 400 - 35));
    }
};

VYN_TEST_MAIN(TestTipWindow)
#include "tst_tipwindow.moc"
