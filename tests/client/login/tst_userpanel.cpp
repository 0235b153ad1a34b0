/*
 * Builds the user panel and its VIP badge and checks layout, texts, commands, face image and
 * painting. The panel reads the record from DataCenter while it is constructed, so the panel tests
 * call StoreUser() before they create one. Expected positions are those of the full layout minus a
 * shift for the rows that the record leaves hidden. Clock is held at kNow and a fixed font is
 * used, so that dates and text widths stay the same between runs; only vipLineFits switches to the
 * program's font.
 */
#include "client/core/DataCenter.h"
#include "client/core/VipLevel.h"
#include "client/login/UserPanel.h"
#include "client/login/UserVipLevel.h"
#include "client/records/UserInfo.h"
#include "client/widgets/CLabelImage.h"
#include "common/Clock.h"
#include "common/widgets/AppFont.h"
#include "resources/VynResources.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

namespace {
constexpr qint64 kNow = 1700000000;
constexpr qint64 kLater = kNow + 40 * 86400;

// Stores the record without touching a stored key, which the first flag leaves alone. The default
// expiry seen by the panel is whatever the caller passes; kLater keeps a membership running, kNow
// or 0 does not.
void StoreUser(int mark, qint64 expire, const QString &name = QStringLiteral("tester"))
{
    UserInfo user;
    user.userId = QStringLiteral("10001");
    user.userName = name;
    user.vipMark = mark;
    user.vipExpire = expire;
    DataCenter::GetInstance()->SetUserInfo(user, false, true);
}

// Brings both sides of a comparison to one pixel format, as images of different formats can
// compare unequal even when they look the same.
QImage ImageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // False passes the event on, so the watched widget still paints as usual.
        return false;
    }
};
} // namespace

class TestUserPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WidgetFixture::UseFixedFont();
        InitVynResources();
        // The source gives milliseconds, while kNow and the expiry times are in seconds.
        Clock::SetSourceForTest([] { return kNow * 1000; });
        // The same id as in StoreUser(), since the path of the head image depends on the user.
        DataCenter::GetInstance()->SetLoginInfo({}, QStringLiteral("10001"), 0);
    }

    void cleanupTestCase() { Clock::SetSourceForTest({}); }

    void compaction_data()
    {
        QTest::addColumn<int>("mark");
        QTest::addColumn<qint64>("expire");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("shift");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("upgrade");
        // The date is formatted in local time here too, so the expected text holds in whatever
        // time zone the test runs.
        const QString until
            = QDateTime::fromSecsSinceEpoch(kLater).toString(QStringLiteral("yyyy-MM-dd"))
              + QStringLiteral("过期");
        QTest::newRow("no VIP: no expiry line")
            << 0 << qint64(0) << 0 << 16 << QString() << QStringLiteral("立即开通");
        // An expiry equal to the current time already counts as expired, so this row expects the
        // same panel as no VIP at all.
        QTest::newRow("expired monthly counts as none")
            << 255 << kNow << 0 << 16 << QString() << QStringLiteral("立即开通");
        QTest::newRow("trial") << 11 << kLater << 1 << 0 << until << QStringLiteral("续费升级");
        QTest::newRow("yearly") << 1023 << kLater << 3 << 0 << until << QStringLiteral("续费升级");
        // Long-term keeps its time line but loses the whole upgrade row, which is why the shift is
        // 41 and not 16.
        QTest::newRow("long-term: no upgrade offer")
            << 0xFFFFF << kLater << 5 << 41 << QStringLiteral("长期") << QString();
    }

    void compaction()
    {
        QFETCH(int, mark);
        QFETCH(qint64, expire);
        QFETCH(int, level);
        QFETCH(int, shift);
        QFETCH(QString, time);
        QFETCH(QString, upgrade);
        StoreUser(mark, expire);
        UserPanel panel;
        // Needed for the isVisible() checks: a child of a hidden parent reports false whatever its
        // own state.
        panel.show();

        QCOMPARE(panel.width(), 254);
        QCOMPARE(panel.height(), 265 - shift);
        QCOMPARE(panel.findChild<UserVipLevel *>("vip")->GetLevel(), level);
        QLabel *timeLabel = panel.findChild<QLabel *>("time");
        QCOMPARE(timeLabel->isVisible(), !time.isEmpty());
        if (!time.isEmpty())
            QCOMPARE(timeLabel->text(), time);
        QWidget *vip = panel.findChild<QWidget *>("widget_vip");
        QCOMPARE(vip->isVisible(), !upgrade.isEmpty());
        if (!upgrade.isEmpty()) {
            QCOMPARE(panel.findChild<QPushButton *>("upgrade")->text(), upgrade);
            QCOMPARE(vip->y(), 113 - shift);
        }
        const int userShift = time.isEmpty() ? 16 : 0;
        QCOMPARE(panel.findChild<QWidget *>("widget_user")->height(), 58 - userShift);
        QCOMPARE(panel.findChild<QWidget *>("line")->y(), 95 - userShift);
        QCOMPARE(panel.findChild<QWidget *>("widget_tool")->y(), 153 - shift);
        QCOMPARE(panel.findChild<QWidget *>("logout")->y(), 220 - shift);
    }

    // The upgrade offer's line shows whole beside its button in the
    // program's font, for both texts the button can have.
    void vipLineFits_data()
    {
        QTest::addColumn<int>("mark");
        QTest::newRow("no VIP: 立即开通") << 0;
        QTest::newRow("yearly: 续费升级") << 1023;
    }

    void vipLineFits()
    {
        QFETCH(int, mark);
        SetApplicationFont();
        // Runs on an early return from a failed check as well, so the program's font can't leak
        // into the tests that follow.
        const auto restore = qScopeGuard([] { WidgetFixture::UseFixedFont(); });
        StoreUser(mark, mark == 0 ? 0 : kLater);
        UserPanel panel;
        panel.show();
        QLabel *line = panel.findChild<QLabel *>("label_upgrade");
        auto *button = panel.findChild<QPushButton *>("upgrade");
        QCOMPARE(line->text(), QStringLiteral("年费VIP尊享10多项特权"));
        const int needed = QFontMetrics(line->font()).horizontalAdvance(line->text());
        QVERIFY2(needed <= line->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(line->width())));
        QVERIFY(line->geometry().right() < button->x());
        // Both stay on the panel's white face, inside its margins.
        QWidget *vip = panel.findChild<QWidget *>("widget_vip");
        // right() is the last column inside the rectangle (left + width - 1), so "less than the
        // width" means that nothing sticks out.
        QVERIFY(vip->geometry().right() < panel.width());
        QVERIFY(button->geometry().right() < vip->width());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("command");
        QTest::newRow("log out") << QStringLiteral("logout") << 0;
        QTest::newRow("purchase page") << QStringLiteral("upgrade") << 1;
        QTest::newRow("information page") << QStringLiteral("more") << 2;
    }

    void commands()
    {
        QFETCH(QString, button);
        QFETCH(int, command);
        // A running monthly membership keeps the upgrade button visible; a long-term record would
        // hide it and the click would have no target.
        StoreUser(255, kLater);
        UserPanel panel;
        panel.show();
        QSignalSpy spy(&panel, &UserPanel::runcommand);
        // Looked up as a plain QWidget, so the test doesn't depend on which widget class each
        // command uses.
        QWidget *target = panel.findChild<QWidget *>(button);
        QVERIFY(target);
        QCOMPARE(target->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), command);
    }

    // The name may take 75 pixels. The panel is never shown here, so the text must already be cut
    // when the constructor returns.
    void longNameIsElided()
    {
        StoreUser(0, 0, QStringLiteral("一个非常非常非常长的用户名字"));
        UserPanel panel;
        QLabel *name = panel.findChild<QLabel *>("name");
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(name->font()).horizontalAdvance(name->text()) <= 75);
    }

    void faceImageOrStandIn()
    {
        StoreUser(0, 0);
        const QString path = GetHeadImagePath(QStringLiteral("10001"));
        QFile::remove(path);
        {
            UserPanel panel;
            const QPixmap shown
                = panel.findChild<CLabelImage *>("headpic")->pixmap(Qt::ReturnByValue);
            QVERIFY(!shown.isNull());
            QCOMPARE(ImageOf(shown), ImageOf(QPixmap(QStringLiteral(":/img/head.png"))));
        }
        // The folder may not exist yet, and save() does not create it.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QImage face(8, 8, QImage::Format_ARGB32);
        face.fill(QColor(10, 200, 30));
        // The format is named because the path has no extension to derive it from. PNG is
        // lossless, so the pixels can be compared exactly.
        QVERIFY(face.save(path, "PNG"));
        // A new panel is needed, since the image is picked up at construction. The comparison
        // includes the size, so the 8x8 image must reach the label unscaled.
        UserPanel panel;
        const QImage shown
            = ImageOf(panel.findChild<CLabelImage *>("headpic")->pixmap(Qt::ReturnByValue));
        QCOMPARE(shown, face);
    }

    // The two probes tell the shapes apart: a straight edge covers both points, a slanted one only
    // the lower, a pointed one neither.
    void badgeShape_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("upperLeft");
        QTest::addColumn<bool>("lowerLeft");
        // Probes left of the icon's right edge, where the band's left edge differs.
        QTest::newRow("0 straight") << 0 << "#9ba0a4" << true << true;
        QTest::newRow("1 slanted") << 1 << "#818790" << false << true;
        QTest::newRow("2 pointed") << 2 << "#8aa7c6" << false << false;
        QTest::newRow("3 straight") << 3 << "#c88735" << true << true;
        QTest::newRow("4 straight") << 4 << "#7547be" << true << true;
        QTest::newRow("5 straight") << 5 << "#4e4f5a" << true << true;
        QTest::newRow("unknown: level 0 colour, slanted") << 9 << "#9ba0a4" << false << true;
    }

    void badgeShape()
    {
        QFETCH(int, level);
        QFETCH(QString, color);
        QFETCH(bool, upperLeft);
        QFETCH(bool, lowerLeft);
        // Without images the icon square stays clear, so the band shows there.
        UserVipLevel badge;
        badge.SetLevel(level);
        QImage image(badge.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Empty flags leave out the window background and children, so pixels outside the badge's
        // own painting keep the transparent fill.
        badge.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor band(color);
        QCOMPARE(QColor(image.pixel(66, 2)), band);
        // QColor built from a pixel value drops the alpha, so an untouched pixel reads as black,
        // which matches none of the band colours.
        QCOMPARE(QColor(image.pixel(11, 1)) == band, upperLeft);
        QCOMPARE(QColor(image.pixel(11, 16)) == band, lowerLeft);
    }

    void sameLevelDoesNotRepaint()
    {
        UserVipLevel badge;
        badge.SetLevel(3);
        badge.show();
        // The first paints must be over before the filter is installed, or they would be counted.
        QVERIFY(QTest::qWaitForWindowExposed(&badge));
        PaintCounter counter;
        badge.installEventFilter(&counter);
        badge.SetLevel(3);
        // A repaint request is handled later by the event loop, so the loop has to run before a
        // count of zero means anything.
        QTest::qWait(50);
        QCOMPARE(counter.count, 0);
        // A real change must be counted, which shows that the filter works and the zero above was
        // no accident.
        badge.SetLevel(4);
        QTRY_VERIFY(counter.count > 0);
    }
};

VYN_TEST_MAIN(TestUserPanel)
#include "tst_userpanel.moc"
