#include "player/engine/EngineValues.h"
#include "player/engine/Media.h"
#include "player/engine/XVideoWidget.h"
#include "testing/support/TestMain.h"

#include <QImage>

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

using namespace player;

namespace {
struct Yuv
{
    int y, u, v;
};

// Four vertical bars of BT.601 studio-range colours: grey, red, green, blue.
const Yuv kBars[] = {{180, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};

// What the shader makes of an 8-bit YUV colour.
QColor Expected(const Yuv &c)
{
    const double y = c.y / 255.0 - 0.065;
    const double u = c.u / 255.0 - 0.5;
    const double v = c.v / 255.0 - 0.5;
    const auto channel = [](double x) {
        return int(std::lround(qBound(0.0, x, 1.0) * 255));
    };
    return QColor(channel(1.164 * y + 1.596 * v),
                  channel(1.164 * y - 0.391 * u - 0.813 * v),
                  channel(1.164 * y + 2.018 * u));
}

// A frame of the bars (or of one colour) in 8-bit or 10-bit 4:2:0.
AVFrame *Frame(int width, int height, bool tenBit, const QList<Yuv> &bars)
{
    AVFrame *frame = av_frame_alloc();
    frame->format = tenBit ? AV_PIX_FMT_YUV420P10LE : AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av_frame_get_buffer(frame, 0);
    const int shift = tenBit ? 2 : 0;
    for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? width : width / 2;
        const int h = plane == 0 ? height : height / 2;
        for (int row = 0; row < h; ++row) {
            for (int x = 0; x < w; ++x) {
                const Yuv &c = bars.at(x * bars.size() / w);
                const int value = (plane == 0 ? c.y : plane == 1 ? c.u : c.v) << shift;
                uint8_t *line = frame->data[plane] + row * frame->linesize[plane];
                if (tenBit)
                    reinterpret_cast<uint16_t *>(line)[x] = uint16_t(value);
                else
                    line[x] = uint8_t(value);
            }
        }
    }
    return frame;
}

bool Near(const QColor &a, const QColor &b)
{
    const int tolerance = 6;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts one kind of event of a widget while it lives.
class EventCounter : public QObject
{
public:
    EventCounter(QWidget *widget, QEvent::Type type, int *count)
        : m_type(type)
        , m_count(count)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int *m_count;
};

QString Text(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}
} // namespace

// The picture as it reaches the screen, read back from the GL framebuffer.
class TestXVideoWidget : public QObject
{
    Q_OBJECT

    XVideoWidget *m_widget = nullptr;

    QColor At(double x)
    {
        const QImage image = m_widget->grabFramebuffer();
        return image.pixelColor(int(x * image.width()), image.height() / 2);
    }

    void Show(AVFrame *frame)
    {
        m_widget->SetFrame(frame);
        av_frame_free(&frame);
    }

private slots:
    void init()
    {
        Media::GetInstance()->Reset();
        m_widget = new XVideoWidget;
        m_widget->resize(256, 64);
        m_widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_widget));
    }

    void cleanup()
    {
        delete m_widget;
        m_widget = nullptr;
    }

    void colourBars_data()
    {
        QTest::addColumn<bool>("tenBit");
        QTest::newRow("8-bit") << false;
        QTest::newRow("10-bit converted to 8-bit") << true;
    }

    void colourBars()
    {
        QFETCH(bool, tenBit);
        m_widget->Init(64, 16);
        Show(Frame(64, 16, tenBit, {kBars[0], kBars[1], kBars[2], kBars[3]}));
        for (int bar = 0; bar < 4; ++bar) {
            const QColor seen = At((bar + 0.5) / 4);
            QVERIFY2(Near(seen, Expected(kBars[bar])),
                     qPrintable(Text(seen) + " for " + Text(Expected(kBars[bar]))));
        }
    }

    void blackUntilTheFirstFrame()
    {
        m_widget->Init(64, 16);
        QCOMPARE(At(0.5), QColor(Qt::black));
    }

    // 1918 rounds up to the widget's 1920; 1910 or another height is
    // dropped and the picture before stays.
    void frameSizes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("taken");
        QTest::newRow("1920") << 1920 << 16 << true;
        QTest::newRow("1918 taken for 1920") << 1918 << 16 << true;
        QTest::newRow("1910 dropped") << 1910 << 16 << false;
        QTest::newRow("another height dropped") << 1920 << 18 << false;
    }

    void frameSizes()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, taken);
        m_widget->Init(1920, 16);
        Show(Frame(1920, 16, false, {kBars[1]}));
        Show(Frame(width, height, false, {kBars[3]}));
        QVERIFY(Near(At(0.25), Expected(taken ? kBars[3] : kBars[1])));
    }

    void initWithoutAreaIsRefused()
    {
        m_widget->Init(64, 16);
        Show(Frame(64, 16, false, {kBars[2]}));
        m_widget->Init(0, 1080);
        QVERIFY(Near(At(0.5), Expected(kBars[2])));
        // The size stayed: a frame of it is still taken.
        Show(Frame(64, 16, false, {kBars[1]}));
        QVERIFY(Near(At(0.5), Expected(kBars[1])));
    }

    // A close's clear, queued before the next media's Init, leaves that one's
    // pictures alone.
    void clearAskedBeforeInitKeepsThePicture()
    {
        m_widget->CleanData();
        m_widget->Init(64, 16);
        QCoreApplication::processEvents();
        Show(Frame(64, 16, false, {kBars[2]}));
        QVERIFY(Near(At(0.5), Expected(kBars[2])));
    }

    // Not playing, the repaint timer stops after its tick rather than waking
    // the window forty times a second; the next frame starts it again, and
    // while the media plays it runs on.
    void repaintTimerRestsUntilTheNextFrame()
    {
        Media *media = Media::GetInstance();
        media->SetState(MEDIA_PAUSED);
        m_widget->Init(64, 16);
        QVERIFY(m_widget->IsRepaintTimerRunningForTest());
        QTRY_VERIFY(!m_widget->IsRepaintTimerRunningForTest());
        media->SetState(MEDIA_PLAYING);
        Show(Frame(64, 16, false, {kBars[1]}));
        QTRY_VERIFY(m_widget->IsRepaintTimerRunningForTest());
        int paints = 0;
        EventCounter counter(m_widget, QEvent::Paint, &paints);
        QTRY_VERIFY(paints >= 3);
        QVERIFY(m_widget->IsRepaintTimerRunningForTest());
        media->SetState(MEDIA_STOPPED);
        QTRY_VERIFY(!m_widget->IsRepaintTimerRunningForTest());
    }

    void clearForgetsThePicture()
    {
        m_widget->Init(64, 16);
        Show(Frame(64, 16, false, {kBars[2]}));
        m_widget->Clear();
        Show(Frame(64, 16, false, {kBars[1]}));
        m_widget->Init(64, 16);
        QCOMPARE(At(0.5), QColor(Qt::black));
    }
};

VYN_TEST_MAIN(TestXVideoWidget)
#include "tst_xvideowidget.moc"
