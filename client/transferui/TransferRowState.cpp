/*
 * Turns one task record, with the blocks of its single pending element, into the texts, bar value
 * and link that a list row shows. Compute settles the phase first, because the shown element, the
 * sizes and the status texts all depend on it. StatusTexts copies speedText and remainText, so
 * both must be filled before it runs. The helpers share no state beyond the TransferRowState
 * passed to them. ActionMode and ClickOperate stand apart from Compute and work from the task
 * status and the last operation asked for.
 */
#include "TransferRowState.h"

#include "client/records/TransferCodes.h"
#include "client/records/TransferFileInfo.h"
#include "client/transfer/CUtility.h"

namespace {
const QString kProgress = QStringLiteral("进度");
// In an element's message, the text before this mark is for display and the rest is cut:
// "abc@@@def" shows as "abc".
const QString kAppealMark = QStringLiteral("@@@");
// In MB per second, about 105 bytes per second. A speed at or below it counts as standing still.
constexpr float kMoving = 0.0001f;
constexpr int kBlockedCode = 414;
constexpr int kTipNames = 10;

QString PercentText(int value)
{
    return QStringLiteral("%1:%2%").arg(kProgress).arg(value);
}

QString OutOfHundred(int value)
{
    return QStringLiteral("%1:%2/100").arg(kProgress).arg(value);
}

// The field to read depends on the direction. While it is empty, Phase reports a single pending
// element as initialising.
QString TransferAddress(const TransferElementInfo &element, int direction)
{
    return direction == TRANSFER_DOWNLOAD ? element.downloadurl : element.callbackbody;
}

void SetProblem(TransferRowState *state, const QString &detail)
{
    state->detail = detail;
    state->problem = true;
}

// Explains a stop from the most specific source there is: the task's own error when no element
// failed, a general line for a folder, the first failed element for a single file. Without an
// error or message the state is left alone, so a plain stop shows only its status.
void StoppedDetails(TransferRowState *state, const TransferFileInfo &task, int direction)
{
    if (task.failed.isEmpty()) {
        if (task.error == 0)
            return;
        SetProblem(state, CUtility::GetErrorText(task.error, direction));
        if (direction == TRANSFER_UPLOAD && task.error == TRANSFER_ERROR_NO_SPACE) {
            state->linkShown = true;
            state->linkText = QStringLiteral("扩容");
        }
        return;
    }
    // Type 0 is a folder. Its failed elements may differ in cause, so the line stays general
    // unless one of them carries the blocked code; the first such element settles the text.
    // linkText keeps its empty default here.
    if (task.type == 0) {
        SetProblem(state, QStringLiteral("部分未完成"));
        state->linkShown = true;
        for (const TransferElementInfo &element : task.failed) {
            if (element.errorcode == kBlockedCode) {
                state->detail = direction == TRANSFER_UPLOAD
                                    ? QStringLiteral("上传失败，含违规内容")
                                    : QStringLiteral("下载失败，含违规内容");
                break;
            }
        }
        return;
    }
    const TransferElementInfo &element = task.failed.first();
    // A message takes precedence over the error code, which is translated only when there is no
    // message.
    if (element.message.isEmpty()) {
        if (element.error != 0)
            SetProblem(state, CUtility::GetErrorText(element.error, direction));
        return;
    }
    SetProblem(state, element.message);
    if (element.error == 1) {
        state->linkShown = true;
        state->linkText = QStringLiteral("立即升级");
    }
    // Runs after the check for error 1, so when both apply this link text replaces the earlier
    // one. The code alone is not enough: the message must also hold the mark.
    if (element.errorcode == kBlockedCode && element.message.contains(kAppealMark)) {
        state->linkShown = true;
        state->linkText = QStringLiteral("申诉");
        state->detail = element.message.section(kAppealMark, 0, 0);
    }
}

// Fills status and detail for the phase already stored in state. A phase without a case, such as
// PHASE_OTHER, leaves both lines blank.
void StatusTexts(TransferRowState *state,
                 const TransferFileInfo &task,
                 const TransferElementInfo &element,
                 int blockCount,
                 int direction,
                 float speed)
{
    const bool folder = task.type == 0;
    switch (state->phase) {
    case PHASE_WAITING:
        state->status = QStringLiteral("等待传输");
        break;
    case PHASE_SCANNING:
        if (folder)
            state->status = QStringLiteral("目录扫描...");
        break;
    case PHASE_CREATING_FOLDERS:
        if (folder) {
            state->status = QStringLiteral("创建目录");
            state->detail = PercentText(task.dirprogress);
        }
        break;
    case PHASE_RESUME_CHECK:
        // Data that is already moving matters more than the check, so the speed comes first. At a
        // checkprogress of 0 with no speed both lines stay blank, although the phase is already
        // the resume check.
        if (speed > kMoving) {
            state->status = state->speedText;
        } else if (task.checkprogress >= 1 && task.checkprogress <= 99) {
            state->status = QStringLiteral("续传校验");
            state->detail = PercentText(task.checkprogress);
        }
        break;
    case PHASE_INITIALISING:
        state->status = QStringLiteral("初始化");
        // A message comes before an error code, and either one hides the hash progress, which is
        // shown on uploads only.
        if (!element.message.isEmpty())
            SetProblem(state, element.message);
        else if (element.error != 0)
            SetProblem(state, CUtility::GetErrorText(element.error, direction));
        else if (direction == TRANSFER_UPLOAD && element.hashprogress >= 1
                 && element.hashprogress <= 100)
            state->detail = OutOfHundred(element.hashprogress);
        break;
    case PHASE_TRANSFERRING:
        state->status = state->speedText;
        // A folder keeps showing the remaining time even if its one pending element has an error.
        // trimmed() turns the two spaces RemainText returns for a standing transfer into an empty
        // detail.
        if (!folder && element.error != 0)
            SetProblem(state, CUtility::GetErrorText(element.error, direction));
        else
            state->detail = state->remainText.trimmed();
        break;
    case PHASE_VERIFYING:
        state->status = QStringLiteral("完整性校验");
        if (element.error != 0) {
            SetProblem(state, CUtility::GetErrorText(element.error, direction));
        } else if (direction == TRANSFER_DOWNLOAD) {
            // Hash progress wins over merge progress. Merging is reported only for more than one
            // block, so a single-block download with no hash progress yet shows no detail.
            if (element.hashprogress != 0) {
                state->detail = OutOfHundred(element.hashprogress);
            } else if (blockCount > 1) {
                state->status = QStringLiteral("分块合并中");
                state->detail = OutOfHundred(element.mergeprogress);
            }
        }
        break;
    case PHASE_FINISHED:
        state->status = QStringLiteral("已完成");
        break;
    case PHASE_STOPPED:
        state->status = QStringLiteral("已停止");
        StoppedDetails(state, task, direction);
        break;
    default:
        break;
    }
}

// Needs state->phase. The count is shown for running and stopped folders alike, the current names
// only while the folder is neither finished nor stopped.
void FolderLine(TransferRowState *state, const TransferFileInfo &task)
{
    if (task.type != 0)
        return;
    // One arg() call replaces both %1 markers, so 12 subfiles give "12/12" without counting the
    // finished list.
    if (state->phase == PHASE_FINISHED)
        state->countText = QStringLiteral("%1/%1").arg(task.subfiles);
    else if (task.subfiles > 0)
        state->countText = QStringLiteral("%1/%2").arg(task.finished.size()).arg(task.subfiles);
    if (state->phase == PHASE_FINISHED || state->phase == PHASE_STOPPED || task.pending.isEmpty())
        return;
    state->currentText = task.pending.first().name;
    if (task.pending.size() > 1)
        state->currentText += QStringLiteral(" ...");
    QStringList names;
    // Caps the tip at ten lines: with 25 pending files it lists the first ten.
    for (int i = 0; i < task.pending.size() && i < kTipNames; ++i)
        names.append(task.pending.at(i).name);
    state->currentTip = names.join(QLatin1Char('\n'));
}
} // namespace

// The first matching test wins, so their order is part of the result. The status alone decides
// unless the task is transferring; then come scanning, folder creation and the resume check, and
// the pending element is looked at last.
int TransferRowState::Phase(const TransferFileInfo &task, qint64 pendingLoaded, int direction)
{
    switch (task.status) {
    case TASK_STATUS_WAITING:
        return PHASE_WAITING;
    case TASK_STATUS_STOPPED:
        return PHASE_STOPPED;
    case TASK_STATUS_FILE_FINISHED:
    case TASK_STATUS_FOLDER_FINISHED:
        return PHASE_FINISHED;
    case TASK_STATUS_TRANSFERRING:
        break;
    default:
        return PHASE_OTHER;
    }
    if (task.filesize == 0)
        return PHASE_SCANNING;
    // Both 0 and 100 mean that no folder creation is in progress. The next test differs: there 0
    // already counts as checking, and only a value outside 0 to 99 passes on.
    if (task.dirprogress >= 1 && task.dirprogress <= 99)
        return PHASE_CREATING_FOLDERS;
    if (task.checkprogress >= 0 && task.checkprogress <= 99)
        return PHASE_RESUME_CHECK;
    // Block progress describes one element, so with none or several pending the task simply counts
    // as transferring.
    if (task.pending.size() != 1)
        return PHASE_TRANSFERRING;
    const TransferElementInfo &element = task.pending.first();
    if (TransferAddress(element, direction).isEmpty())
        return PHASE_INITIALISING;
    // For an element of 1000 bytes, 1000 loaded means verifying, 400 transferring and 0
    // PHASE_OTHER. An empty element with nothing loaded matches here as well, since equality is
    // tested before the range.
    if (pendingLoaded == element.filesize)
        return PHASE_VERIFYING;
    if (pendingLoaded > 0 && pendingLoaded < element.filesize)
        return PHASE_TRANSFERRING;
    return PHASE_OTHER;
}

// Relies on the numeric order of the enum: initialising, transferring and verifying must stay
// adjacent. The size test is still needed, because a task with several pending elements is also in
// PHASE_TRANSFERRING.
TransferElementInfo TransferRowState::ShownElement(const TransferFileInfo &task, int phase)
{
    if (phase >= PHASE_INITIALISING && phase <= PHASE_VERIFYING && task.pending.size() == 1)
        return task.pending.first();
    if (phase == PHASE_STOPPED && !task.failed.isEmpty())
        return task.failed.first();
    return TransferElementInfo();
}

// The limit is in bytes per second and the speed in MB per second, hence the division: a limit of
// 524288 turns a speed of 0.8 into 0.5. A limit of 0 or less changes nothing.
float TransferRowState::CappedSpeed(float speed, qint64 limit)
{
    if (limit > 0)
        return qMin(speed, float(double(limit) / 1048576.0));
    return speed;
}

// Takes MB per second and picks the largest unit that gives at least 1, cutting off fractions
// below MB: 2.5 gives "2.5MB/S", 0.5 gives "512KB/S" and 0.0005 gives "524B/S".
QString TransferRowState::SpeedText(float speed)
{
    if (speed >= 1)
        return QString::asprintf("%.1fMB/S", double(speed));
    if (speed * 1024 >= 1)
        return QString::asprintf("%dKB/S", int(speed * 1024));
    return QString::asprintf("%dB/S", int(speed * 1048576));
}

// left is in bytes, speed in MB per second. With 7500 MB left at 2 MB per second this is 3750
// seconds, shown as 01:02:30. The early return also keeps a zero speed out of the division, and 99
// hours or more show as dashes.
QString TransferRowState::RemainText(qint64 left, float speed)
{
    if (speed <= kMoving)
        return QStringLiteral("  ");
    const int seconds = int(double(left) / (double(speed) * 1048576.0));
    const int hours = seconds / 3600;
    if (hours >= 99)
        return QStringLiteral("剩余: --:--:--");
    return QStringLiteral("剩余: ")
           + QString::asprintf("%02d:%02d:%02d", hours, seconds / 60 % 60, seconds % 60);
}

int TransferRowState::ActionMode(int status)
{
    if (status == TASK_STATUS_STOPPED)
        return 1;
    if (TransferLifecycle::IsTaskFinished(status))
        return 2;
    return 0;
}

int TransferRowState::ActionMode(int status, int asked)
{
    // Tested before the asked operation, so a task that finished while a stop or start was waiting
    // still shows the view button.
    if (TransferLifecycle::IsTaskFinished(status))
        return 2;
    if (asked == OPERATE_STOP)
        return 1;
    if (asked == OPERATE_READY)
        return 0;
    return ActionMode(status);
}

// mode is what the user saw, while status may lag behind it. After a stop that is not applied yet,
// mode is 1 and the status still transferring; asked then lets the start through. If neither
// status nor asked agrees with the mode, the look was stale and nothing is pushed. Mode 2 also
// gives 0.
int TransferRowState::ClickOperate(int mode, int status, int asked)
{
    const bool stopped = status == TASK_STATUS_STOPPED;
    if (mode == 0 && (!stopped || asked == OPERATE_READY))
        return OPERATE_STOP;
    if (mode == 1 && (stopped || asked == OPERATE_STOP))
        return OPERATE_READY;
    return 0;
}

TransferRowState TransferRowState::Compute(const TransferFileInfo &task,
                                           const QList<TransferBlockInfo> &blocks,
                                           int direction,
                                           qint64 limit)
{
    TransferRowState state;
    // blocks describe the single pending element only. With any other number pending the sum is 0,
    // and Phase returns before it reads the value.
    const qint64 pendingLoaded = task.pending.size() == 1 ? CUtility::GetBlocksLoaded(blocks) : 0;
    state.phase = Phase(task, pendingLoaded, direction);
    const TransferElementInfo element = ShownElement(task, state.phase);
    if (state.phase == PHASE_WAITING) {
        state.sizeText = task.filesize == 0 ? QString() : CUtility::FormatSize(task.filesize);
    } else {
        // A finished task shows its full size on both sides, whatever loaded says.
        const qint64 shown = state.phase == PHASE_FINISHED ? task.filesize : task.loaded;
        state.sizeText = CUtility::FormatSize(shown) + QStringLiteral(" / ")
                         + CUtility::FormatSize(task.filesize);
        state.barShown = true;
    }
    const float speed = CappedSpeed(task.speed, limit);
    // An empty size would divide by zero, so it counts as 0 percent. Fractions are dropped: 999 of
    // 1000 gives 99, so the bar does not reach 100 early.
    const int percent = task.filesize == 0 ? 0 : int(task.loaded * 100 / task.filesize);
    state.speedText = SpeedText(speed);
    // Uses the capped speed, so that the remaining time agrees with the speed shown beside it.
    state.remainText = RemainText(task.filesize - task.loaded, speed);
    StatusTexts(&state, task, element, blocks.size(), direction, speed);
    // StoppedDetails cuts the mark only together with the blocked code. This catches the other
    // messages, such as one shown while initialising.
    if (state.detail.contains(kAppealMark))
        state.detail = state.detail.section(kAppealMark, 0, 0);
    state.barValue = state.phase == PHASE_FINISHED ? 100 : percent;
    FolderLine(&state, task);
    return state;
}
