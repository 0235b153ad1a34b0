/*
 * Checks when GetSystemFileIcon may answer from the cache. For a file that does not exist the icon
 * is kept in QPixmapCache under "suffix:" and the suffix in lower case, while an existing file
 * without a suffix or an executable must leave no such entry. The cache is shared by the whole
 * process, so both tests clear it before they ask for an icon.
 */
#include "platform/widgets/SystemFileIcon.h"
#include "testing/support/TestMain.h"

#include <QFile>
#include <QFileIconProvider>
#include <QPixmapCache>
#include <QTemporaryDir>

class TestSystemFileIcon : public QObject
{
    Q_OBJECT

private slots:
    // A provider built anew for each call would fail here.
    void oneProvider() { QCOMPARE(GetFileIconProvider(), GetFileIconProvider()); }

    void suffixIconsAreCached_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        // The upper case PDF must land under "pdf", so that both spellings share one entry.
        QTest::newRow("document") << QStringLiteral("报告.PDF") << QStringLiteral("pdf");
        QTest::newRow("missing file with a suffix")
            << QStringLiteral("不存在.mp4") << QStringLiteral("mp4");
        QTest::newRow("missing file without suffix") << QStringLiteral("README") << QString();
    }

    void suffixIconsAreCached()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        // Only the path is made up; no file is created there.
        const QString path = dir.filePath(name);
        QPixmapCache::clear();
        const QIcon first = GetSystemFileIcon(path);
        QVERIFY(!first.isNull());
        QPixmap cached;
        QVERIFY(QPixmapCache::find(QStringLiteral("suffix:") + suffix, &cached));
        const QIcon second = GetSystemFileIcon(path);
        // Asking for the cached size avoids scaling, and the comparison goes through images
        // because pixmaps have no comparison of their own.
        QCOMPARE(second.pixmap(cached.size()).toImage(), cached.toImage());
    }

    void ownIconForFilesWithoutSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no suffix") << QStringLiteral("Makefile");
        QTest::newRow("executable") << QStringLiteral("setup.exe");
    }

    void ownIconForFilesWithoutSuffix()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file stays empty but exists, which sets these rows apart from the missing README
        // above.
        file.close();
        QPixmapCache::clear();
        QVERIFY(!GetSystemFileIcon(file.fileName()).isNull());
        // Asked of the file itself, not cached by its suffix.
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(QStringLiteral("suffix:") + QFileInfo(name).suffix(), &cached));
    }
};

VYN_TEST_MAIN(TestSystemFileIcon)
#include "tst_systemfileicon.moc"
