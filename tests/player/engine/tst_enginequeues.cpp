/*
 * Drives the input packet queue with hand-made packets and preset clocks, checking when Push
 * takes, postpones or refuses a packet and when Pop hands one out or holds it back. The queues,
 * the media clocks and the stream globals are shared by the whole process, so init() puts them
 * back to a known state before each test and each data row. Tests then set the clocks and, for
 * Pop, fill the video frame queue, because the answer depends on both.
 */
#include "player/engine/EngineValues.h"
#include "player/engine/InputPacketQueue.h"
#include "player/engine/Media.h"
#include "player/engine/OutAudioFrameQueue.h"
#include "player/engine/OutVideoFrameQueue.h"
#include "testing/support/TestMain.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavutil/frame.h>
}

using namespace player;

namespace {
constexpr int kVideo = 0;
constexpr int kAudio = 1;

// Both timestamps get the same value, so a test that needs a packet without a decoding time must
// overwrite dts afterwards. The caller owns the packet until Push answers Queued.
AVPacket *Packet(int stream, qint64 pts)
{
    AVPacket *packet = av_packet_alloc();
    packet->stream_index = stream;
    packet->pts = packet->dts = pts;
    return packet;
}

void FillVideoFrames(int count)
{
    for (int i = 0; i < count; ++i) {
        // The frames carry no picture data: for Pop only their number matters. They are not freed
        // here after Push; init() clears them out.
        AVFrame *frame = av_frame_alloc();
        frame->pts = i;
        OutVideoFrameQueue::GetInstance()->Push(frame);
    }
}
} // namespace

// The push and pop rules that keep packets within a window ahead of the clocks.
class TestEngineQueues : public QObject
{
    Q_OBJECT

    InputPacketQueue *m_input = InputPacketQueue::GetInstance();
    Media *m_media = Media::GetInstance();

private slots:
    void init()
    {
        // Milliseconds as ticks, both streams starting at 0.
        g_videoStreamIndex = kVideo;
        g_audioStreamIndex = kAudio;
        g_videoMsPerTick = 1.0;
        g_audioMsPerTick = 1.0;
        m_media->Reset();
        m_input->Clear();
        m_input->SetWindow(3000);
        // Leftover frames would change the pop() rows: 3 from one row plus 2 from the next make 5,
        // and the packet expected to be delivered would be held.
        OutVideoFrameQueue::GetInstance()->ClearFrames();
        OutAudioFrameQueue::GetInstance()->ClearFrames();
    }

    void push_data()
    {
        QTest::addColumn<int>("stream");
        QTest::addColumn<qint64>("videoClock");
        QTest::addColumn<qint64>("audioClock");
        QTest::addColumn<qint64>("pts");
        QTest::addColumn<int>("expected");

        // The limit is inclusive: 61000 - 1000 = 60000 ms is still accepted, and one more
        // millisecond gives TryLater.
        QTest::newRow("exactly 60 s ahead is queued")
            << kVideo << 1000LL << 1000LL << 61000LL << int(InputPacketQueue::Queued);
        QTest::newRow("60.001 s ahead waits")
            << kVideo << 1000LL << 1000LL << 61001LL << int(InputPacketQueue::TryLater);
        QTest::newRow("behind its clock is refused")
            << kAudio << 5000LL << 5000LL << 4999LL << int(InputPacketQueue::Refused);
        // A clock of -1 means not set, so even 900000 ms is no reason to wait.
        QTest::newRow("no clock yet: anything goes")
            << kVideo << -1LL << -1LL << 900000LL << int(InputPacketQueue::Queued);
        // The packet is 899000 ms ahead of its own clock, yet it is queued: the limit holds only
        // once both clocks are set.
        QTest::newRow("other stream's clock unset")
            << kVideo << 1000LL << -1LL << 900000LL << int(InputPacketQueue::Queued);
        QTest::newRow("another stream is refused")
            << 5 << -1LL << -1LL << 0LL << int(InputPacketQueue::Refused);
    }

    void push()
    {
        QFETCH(int, stream);
        QFETCH(qint64, videoClock);
        QFETCH(qint64, audioClock);
        QFETCH(qint64, pts);
        QFETCH(int, expected);
        // A queue that is not empty: an empty one takes any packet.
        AVPacket *first = Packet(kAudio, AV_NOPTS_VALUE);
        first->dts = AV_NOPTS_VALUE;
        QCOMPARE(m_input->Push(first, nullptr), int(InputPacketQueue::Queued));
        // Set after the first push, so that the clocks bear only on the packet under test.
        m_media->SetVideoClock(videoClock);
        m_media->SetAudioClock(audioClock);

        AVPacket *packet = Packet(stream, pts);
        qint64 position = 0;
        const int result = m_input->Push(packet, &position);
        QCOMPARE(result, expected);
        // The queue takes ownership only with Queued; after any other answer the packet still
        // belongs to the test.
        if (result != InputPacketQueue::Queued)
            av_packet_free(&packet);
        else
            QCOMPARE(position, pts);
    }

    void emptyQueueTakesAnyPacket()
    {
        m_media->SetVideoClock(1000);
        m_media->SetAudioClock(1000);
        // This is 990 ms behind the clock, while push_data() has a packet refused for being 1 ms
        // behind in a queue that is not empty.
        AVPacket *late = Packet(kVideo, 10);
        QCOMPARE(m_input->Push(late, nullptr), int(InputPacketQueue::Queued));
    }

    void pop_data()
    {
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<int>("framesQueued");
        QTest::addColumn<int>("expected");

        QTest::newRow("2999 ms ahead is delivered")
            << 2999LL << 3 << int(InputPacketQueue::Delivered);
        QTest::newRow("3001 ms ahead, 3 frames wait: held")
            << 3001LL << 3 << int(InputPacketQueue::NotYet);
        QTest::newRow("3001 ms ahead, 2 frames: delivered so the picture goes on")
            << 3001LL << 2 << int(InputPacketQueue::Delivered);
    }

    void pop()
    {
        QFETCH(qint64, ahead);
        QFETCH(int, framesQueued);
        QFETCH(int, expected);
        // The clocks are set after this push, and the queue is empty, so the packet gets in
        // whatever its distance.
        QCOMPARE(m_input->Push(Packet(kVideo, 10000 + ahead), nullptr),
                 int(InputPacketQueue::Queued));
        m_media->SetVideoClock(10000);
        m_media->SetAudioClock(10000);
        FillVideoFrames(framesQueued);

        AVPacket *packet = nullptr;
        QCOMPARE(m_input->Pop(&packet), expected);
        // NotYet leaves the pointer null and the packet in the queue, hence a size of 1; freeing
        // the null pointer below does nothing.
        QCOMPARE(packet != nullptr, expected == InputPacketQueue::Delivered);
        QCOMPARE(m_input->Size(), expected == InputPacketQueue::Delivered ? 0 : 1);
        av_packet_free(&packet);
    }

    void popWindowFollowsTheDecoder()
    {
        m_input->SetWindow(1000);
        // At 11500 - 10000 = 1500 ms ahead, the packet lies outside the 1000 ms window but inside
        // the 3000 ms one, so changing the window alone releases it.
        QCOMPARE(m_input->Push(Packet(kVideo, 11500), nullptr), int(InputPacketQueue::Queued));
        m_media->SetVideoClock(10000);
        FillVideoFrames(3);
        AVPacket *packet = nullptr;
        QCOMPARE(m_input->Pop(&packet), int(InputPacketQueue::NotYet));
        m_input->SetWindow(3000);
        QCOMPARE(m_input->Pop(&packet), int(InputPacketQueue::Delivered));
        av_packet_free(&packet);
        QCOMPARE(m_input->Pop(&packet), int(InputPacketQueue::Empty));
    }

    void positionsAreRelativeToTheStreamStart()
    {
        // The pts of 5 stays valid, so the missing position shows that Push derives it from dts.
        AVPacket *noTime = Packet(kAudio, 5);
        noTime->dts = AV_NOPTS_VALUE;
        qint64 position = 0;
        QCOMPARE(m_input->Push(noTime, &position), int(InputPacketQueue::Queued));
        QCOMPARE(position, qint64(AV_NOPTS_VALUE));

        // A 90 kHz time base: 270000 ticks * 1000 / 90000 = 3000 ms.
        g_videoMsPerTick = 1000.0 / 90000;
        QCOMPARE(m_input->Push(Packet(kVideo, 90000 * 3), &position),
                 int(InputPacketQueue::Queued));
        QCOMPARE(position, 3000LL);
    }
};

VYN_TEST_MAIN(TestEngineQueues)
#include "tst_enginequeues.moc"
