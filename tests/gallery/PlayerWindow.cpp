// Gallery entries of the video player: the window playing a clip with the
// play list open and a subtitle, the transcoding prompt in its states and
// the subtitle settings dialog.
#include "Gallery.h"
#include "StillMedia.h"
#include "player/CFileNode.h"
#include "player/DataCenter.h"
#include "player/Lyrics.h"
#include "player/controls/CBottomBar.h"
#include "player/controls/CSiderBar.h"
#include "player/controls/CTopBar.h"
#include "player/engine/XVideoWidget.h"
#include "player/window/CUpgrateVipDlg.h"
#include "player/window/Player.h"
#include "player/window/SubtitleSetWnd.h"
#include "testing/media/TestClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {
// Static for the same reason as any object passed by address to SetInstance: the player window
// keeps running after its builder has returned.
GallerySamples::StillMedia s_stillMedia;

const char *const kEpisodes[] = {"海边 第01集.mp4",
                                 "海边 第02集.mp4",
                                 "海边 第03集（导演剪辑版）.mkv",
                                 "海边 第04集.mp4",
                                 "城市夜景.mp4",
                                 "旅行记录 2024.mov"};

// Gives the files the ids v0 to v5 in the order of the names. The current id v1 and the title
// kEpisodes[1] must name the same file, so a change in the order of names has to keep the two in
// step.
void FillHub()
{
    player::CDirNode list;
    list.SetId(QStringLiteral("videos"));
    int id = 0;
    for (const char *name : kEpisodes) {
        player::CFileNode file;
        file.SetId(QStringLiteral("v%1").arg(id++));
        file.SetName(QString::fromUtf8(name));
        file.SetType(1);
        list.AddChild(&file);
    }
    // After the loop id equals the number of files added, here 6.
    list.SetTotalCount(id);
    player::DataCenter *hub = player::DataCenter::GetInstance();
    hub->SetPlayList(list);
    hub->SetCurrentFileId(QStringLiteral("v1"));
    hub->SetTitle(QString::fromUtf8(kEpisodes[1]));
}

// The clip's frame two seconds in, as the render thread would hand it over.
AVFrame *DecodeFrame(const QString &path)
{
    // With a null pointer FFmpeg allocates the context itself, and when opening fails it frees it
    // again, so the early return has nothing to clean up.
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) != 0)
        return nullptr;
    // Some containers tell the stream parameters only after packets have been read, and the
    // decoder is set up from them below.
    avformat_find_stream_info(format, nullptr);
    // Negative when there is no video stream. codec then stays null, the read loop is skipped and
    // the function returns null.
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVFrame *frame = av_frame_alloc();
    AVCodecContext *codec = nullptr;
    if (stream >= 0) {
        const AVCodec *decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
    }
    AVPacket *packet = av_packet_alloc();
    int decoded = 0;
    // Stops at 50 pictures, which is two seconds at 25 frames a second. Packets of other streams,
    // such as the sound, are read and dropped.
    while (codec && decoded < 50 && av_read_frame(format, packet) == 0) {
        if (packet->stream_index == stream && avcodec_send_packet(codec, packet) == 0) {
            // One packet may yield no picture or several, hence the inner loop. The count is
            // tested before the call because avcodec_receive_frame clears the frame as it starts;
            // a further call after the 50th picture would wipe it.
            while (decoded < 50 && avcodec_receive_frame(codec, frame) == 0)
                ++decoded;
        }
        // av_read_frame hands out a new reference each time, so it is released on each pass, used
        // or not.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    // av_frame_free also sets the pointer to null, so the caller gets null when nothing was
    // decoded. Otherwise the caller owns the frame and must free it.
    if (decoded == 0)
        av_frame_free(&frame);
    return frame;
}

QWidget *PlayerWindow()
{
    // The gallery stands in for the main client: the window must not end the process.
    player::Player::SetExitForTest([] {});
    // The media control and the play list are in place before the window is created, so its
    // controls find them from the start.
    player::MediaControl::SetInstance(&s_stillMedia);
    FillHub();
    auto *window = new player::Player;
    window->resize(1024, 640);
    window->TopBar()->SetTitle(QString::fromUtf8(kEpisodes[1]));
    window->BottomBar()->SetDefinitions(QStringLiteral("高清"),
                                        {{1, QStringLiteral("标清")}, {2, QStringLiteral("高清")}});
    window->onMenuCommand(16);
    // Announces v1, the id FillHub made current, by emitting the window's own signal, as no real
    // playback does it here.
    emit window->newData(QStringLiteral("v1"));
    // The frame the render thread would hand over once the clip is open.
    if (AVFrame *frame = DecodeFrame(TestClips::Path(TestClips::H264Aac))) {
        // The picture size is set before the frame is handed over, and both come from the decoded
        // frame, so they agree.
        window->SetPictureSize(frame->width, frame->height);
        window->Video()->SetFrame(frame);
        // The frame came from DecodeFrame and belongs to this function, so it is released here
        // once the video widget has been given it.
        av_frame_free(&frame);
    }
    window->ShowSubtitle(QStringLiteral("海风吹过沙滩\n浪花一朵接一朵"), true);
    window->ShowTips(QStringLiteral("正在使用1.5倍速播放"), false);
    return window;
}

// Stores one transcoding state in the shared data and then opens the dialog for the same file id,
// v1; the two ids must match. The five numbers are easily swapped: Prompt(3, 125, 0, 1, 12) means
// count 3, time 125, priority 0, status 1 and 12 files not yet transcoded.
QWidget *Prompt(int count, int time, int priority, int status, int untranscoded)
{
    player::DataCenter *hub = player::DataCenter::GetInstance();
    player::TranscodeInfo info;
    info.fileId = QStringLiteral("v1");
    info.count = count;
    info.time = time;
    info.priority = priority;
    info.status = status;
    hub->SetTranscodeInfo(info);
    hub->SetUntranscodedCount(untranscoded);
    return new player::CUpgrateVipDlg(QStringLiteral("v1"));
}

QWidget *SubtitleSettings()
{
    // The offset is shared by the whole process, so it is -1500 only while the dialog is being
    // constructed and goes back to 0 before other entries run.
    player::Lyrics::GetInstance()->SetOffset(-1500);
    auto *dialog = new player::SubtitleSetWnd;
    player::Lyrics::GetInstance()->SetOffset(0);
    return dialog;
}
} // namespace

VYN_GALLERY("player_window", PlayerWindow, Gallery::Program::Player);
VYN_GALLERY(
    "player_transcode_queued", [] { return Prompt(3, 125, 0, 1, 12); }, Gallery::Program::Player);
VYN_GALLERY(
    "player_transcode_speeding", [] { return Prompt(1, 60, 1, 3, 0); }, Gallery::Program::Player);
// Only the status sets this entry apart from the next one: 127 here, 125 there, with all other
// numbers 0.
VYN_GALLERY(
    "player_transcode_failed", [] { return Prompt(0, 0, 0, 127, 0); }, Gallery::Program::Player);
VYN_GALLERY(
    "player_transcode_too_large", [] { return Prompt(0, 0, 0, 125, 0); }, Gallery::Program::Player);
VYN_GALLERY("player_subtitle_settings", SubtitleSettings, Gallery::Program::Player);
