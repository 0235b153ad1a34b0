/*
 * Checks two widgets of the music player by themselves, one by its pixels and one by its signals.
 * The picture label is drawn over a white parent and the grabbed image is probed at single points.
 * The list gets mouse, wheel and key events while spies count what it emits; its steps build on
 * each other, as the drag needs the press before it and the leave needs the release after it.
 */
#include "music/CLabelImage.h"
#include "music/CustomListWidget.h"
#include "testing/support/TestMain.h"

#include <QSignalSpy>

class TestMusicWidgets : public QObject
{
    Q_OBJECT

private slots:
    void pictureIsClippedToACircle_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("painted");
        QTest::newRow("centre") << QPoint(20, 20) << true;
        // The circle in the 40 by 40 label has radius 20 around (20, 20). This point is 18 away
        // and inside; the corner points below are about 27 and 25 away and outside.
        QTest::newRow("inside near the left") << QPoint(2, 20) << true;
        QTest::newRow("top-left corner") << QPoint(1, 1) << false;
        QTest::newRow("bottom-right corner") << QPoint(38, 38) << false;
    }

    void pictureIsClippedToACircle()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, painted);
        QWidget back;
        back.setAutoFillBackground(true);
        back.setPalette(QPalette(Qt::white));
        back.resize(40, 40);
        music::CLabelImage face(&back);
        face.setGeometry(0, 0, 40, 40);
        // Smaller than the label on purpose: unscaled it could not cover both the centre and the
        // point near the left edge.
        QPixmap picture(10, 10);
        picture.fill(Qt::red);
        face.setPixmap(picture);
        const QImage image = back.grab().toImage();
        QCOMPARE(image.pixelColor(point) == QColor(Qt::red), painted);
    }

    void listReportsDragWheelAndClipboard()
    {
        music::CustomListWidget list;
        list.resize(200, 100);
        auto *item = new QListWidgetItem(QStringLiteral("歌曲"), &list);
        item->setData(Qt::UserRole, QStringLiteral("id7"));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy drag(&list, &music::CustomListWidget::dragMove);
        QSignalSpy leave(&list, &music::CustomListWidget::dragLeave);
        QSignalSpy scroll(&list, &music::CustomListWidget::scroll);
        QSignalSpy copy(&list, &music::CustomListWidget::copyRequested);
        QSignalSpy paste(&list, &music::CustomListWidget::pasteRequested);

        const QPoint onItem = list.visualItemRect(item).center();
        // A move with no button held must not count as a drag.
        QTest::mouseMove(list.viewport(), onItem);
        QCOMPARE(drag.count(), 0);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, onItem);
        // Built by hand so that it carries the left button as held; for a move the button that
        // caused the event is NoButton.
        QMouseEvent move(QEvent::MouseMove, onItem, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(list.viewport(), &move);
        QCOMPARE(drag.count(), 1);
        QCOMPARE(drag.first().first().toString(), QStringLiteral("id7"));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, onItem);
        QCOMPARE(leave.count(), 1);

        // An angle of -120 is one wheel notch down, for which the signal carries true.
        QWheelEvent wheel(onItem,
                          list.viewport()->mapToGlobal(onItem),
                          {},
                          {0, -120},
                          Qt::NoButton,
                          {},
                          Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(list.viewport(), &wheel);
        QCOMPARE(scroll.count(), 1);
        QCOMPARE(scroll.first().first().toBool(), true);

        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(&list, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(copy.count(), 1);
        QCOMPARE(paste.count(), 1);
    }
};

VYN_TEST_MAIN(TestMusicWidgets)
#include "tst_musicwidgets.moc"
