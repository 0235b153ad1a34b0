// A newcomer's first run on a real display: the demo fake service, Vyn pointed
// at it, a password sign-in typed and clicked into the login window, pictures
// of the login window and of the main window for the gallery, and a later
// start's "--exit" ending the program through its exit sequence.
#include "common/AppIds.h"
#include "testing/support/ClientProcess.h"
#include "testing/support/TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

namespace {
constexpr int kWaitMs = 20000;

// Runs xdotool; *output receives what it printed.
bool XDo(const QStringList &args, QString *output = nullptr, int timeoutMs = kWaitMs)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForFinished(timeoutMs) || xdotool.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(xdotool.readAllStandardOutput()).trimmed();
    return true;
}

// The first window whose title matches, once it is mapped; 0 when none came.
WId WaitForWindow(const QString &titlePattern)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
        QString ids;
        if (XDo({"search", "--onlyvisible", "--name", titlePattern}, &ids, 2000) && !ids.isEmpty())
            return WId(ids.split(QLatin1Char('\n')).first().toULongLong());
        QThread::msleep(200);
    }
    return 0;
}

QImage Grab(WId window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window).toImage();
}

bool Near(QRgb pixel, QColor wanted, int tolerance)
{
    return qAbs(qRed(pixel) - wanted.red()) <= tolerance
           && qAbs(qGreen(pixel) - wanted.green()) <= tolerance
           && qAbs(qBlue(pixel) - wanted.blue()) <= tolerance;
}

// Whether any pixel of the area is near the colour.
bool HasColour(const QImage &image, QRect area, QColor colour)
{
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (Near(image.pixel(x, y), colour, 40))
                return true;
        }
    }
    return false;
}

// The agreement box sits left of the agreement text, centred under the panels;
// its border is the unticked box's grey, which nothing else in the row uses.
QPoint AgreementBox(const QImage &window)
{
    const QColor border(0xC3, 0xC8, 0xD0);
    for (int y = 280; y < window.height() - 10; ++y) {
        for (int x = 0; x < window.width() / 2; ++x) {
            if (Near(window.pixel(x, y), border, 12))
                return QPoint(x + 6, y + 6);
        }
    }
    return QPoint();
}
} // namespace

class TestVynSignIn : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;
    QProcess m_service;
    QProcess m_vyn;
    QString m_proxy;
    QString m_pictures = QStringLiteral(GALLERY_PICTURES);

    QProcessEnvironment ProgramEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", TestHome::Path());
        env.insert("TMPDIR", m_runtime.path());
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("http_proxy", m_proxy);
        env.insert("no_proxy", QString());
        env.remove("QT_QPA_PLATFORM");
        return env;
    }

    static bool Click(WId window, QPoint at)
    {
        return XDo({"mousemove",
                    "--window",
                    QString::number(window),
                    QString::number(at.x()),
                    QString::number(at.y()),
                    "click",
                    "1"});
    }

    static bool Type(const QString &text) { return XDo({"type", "--delay", "30", text}); }

    bool Save(WId window, const QString &name) const
    {
        const QImage picture = Grab(window);
        return QDir().mkpath(m_pictures) && !picture.isNull()
               && picture.save(m_pictures + QLatin1Char('/') + name, "PNG");
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a display");
        if (!XDo({"version"}))
            QSKIP("xdotool is missing: scripts/install-deps installs it");
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_service.start(QStringLiteral(FAKE_SERVICE_PROGRAM), {"--demo", "--quiet"});
        QVERIFY(m_service.waitForStarted());
        QVERIFY(m_service.waitForReadyRead(kWaitMs));
        const QString line = QString::fromLatin1(m_service.readLine()).trimmed();
        QVERIFY2(line.startsWith("listening "), qPrintable(line));
        m_proxy = QStringLiteral("http://") + line.section(QLatin1Char(' '), 1);
    }

    void cleanupTestCase()
    {
        m_service.terminate();
        m_service.waitForFinished(5000);
    }

    void cleanup()
    {
        if (m_vyn.state() != QProcess::NotRunning) {
            m_vyn.kill();
            m_vyn.waitForFinished(5000);
        }
    }

    void passwordSignInShowsTheAccount()
    {
        QProcess &vyn = m_vyn;
        vyn.setProcessEnvironment(ProgramEnvironment());
        vyn.start(QStringLiteral(VYN_PROGRAM), {"--h=0", "--l=3"});
        QVERIFY(vyn.waitForStarted());
        const WId login = WaitForWindow(QStringLiteral("^登录$"));
        QVERIFY2(login != 0, "the login window did not appear");
        // The first QR code has arrived when its dark modules show.
        QTRY_VERIFY_WITH_TIMEOUT(HasColour(Grab(login), {110, 92, 136, 136}, Qt::black), kWaitMs);
        QVERIFY(Save(login, QStringLiteral("vyn_login_window.png")));

        QVERIFY(Click(login, {460, 103})); // the account field
        QVERIFY(Type(QStringLiteral("10001")));
        QVERIFY(Click(login, {460, 145})); // the password field
        QVERIFY(Type(QStringLiteral("demo123")));
        // Under load the box may not be painted yet when the typing ends.
        QPoint box;
        QTRY_VERIFY2_WITH_TIMEOUT(!(box = AgreementBox(Grab(login))).isNull(),
                                  "the agreement box was not found",
                                  kWaitMs);
        QVERIFY(Click(login, box));
        QVERIFY(Click(login, {471, 215})); // 登录

        const WId signedIn = WaitForWindow(QStringLiteral("^Vyn$"));
        QVERIFY2(signedIn != 0, "no main window");
        // The top bar shows the account once the user-information thread has
        // fetched it and its face (the demo account's is blue), right of the
        // search box.
        QTRY_VERIFY_WITH_TIMEOUT(
            HasColour(Grab(signedIn), {700, 10, 300, 40}, QColor(39, 119, 248)), kWaitMs);
        QVERIFY(Save(signedIn, QStringLiteral("vyn_signed_in.png")));

        QProcess second; // a later start hands "--exit" to the running program
        second.setProcessEnvironment(ProgramEnvironment());
        second.start(QStringLiteral(VYN_PROGRAM), {"--exit"});
        QVERIFY(second.waitForFinished(kWaitMs));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(vyn.waitForFinished(kWaitMs));
        QCOMPARE(vyn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(vyn.exitCode(), 0);
        QCOMPARE(ClientProcess::LogText().count(QStringLiteral("exit current process")), 1);
    }
};

VYN_TEST_MAIN(TestVynSignIn)
#include "tst_vynsignin.moc"
