/*
 * Runs a captcha in which the user picks characters from a grid, each picture being fetched from
 * the captcha host. A reset empties the places and loads the wanted characters and the grid; a
 * click on the grid then becomes an id, whose picture is fetched into the next free place.
 * m_lastIndex is the last filled place, or -1, and m_chosen holds the ids up to it and -1 after
 * it; picking, deleting and resetting change the two together. Confirming emits the ids but leaves
 * the window open: the owner's verdict closes it or starts a new round.
 */
#include "ChineseVerifyDialog.h"

#include "ChineseVerifyForm.h"
#include "client/api/Requester.h"
#include "client/widgets/ImageButton.h"
#include "common/Clock.h"
#include "common/Logger.h"
#include "common/ScopedFlag.h"
#include "common/ServiceHosts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr int kPlaces = 4;
constexpr int kColumns = 5;
constexpr int kDialogWidth = 302;
constexpr int kDialogHeight = 360;
} // namespace

ChineseVerifyDialog::ChineseVerifyDialog(QWidget *parent, int mode)
    : CBaseDialog(parent)
    , m_form(new ChineseVerifyForm)
{
    // SetupUi goes first: it creates the widgets used below and gives them the object names by
    // which connectSlotsByName finds the click slots.
    m_form->SetupUi(this);
    QMetaObject::connectSlotsByName(this);
    setWindowTitle(QStringLiteral("中文验证"));
    m_form->error_tip->hide();
    // The click's own position picks the character, not a later cursor position.
    m_form->verify_code->installEventFilter(this);
    ApplyMode(mode);
    ResetVerifyCode();
    LayoutTitleBar();
}

ChineseVerifyDialog::~ChineseVerifyDialog()
{
    // This frees only the struct of pointers; the widgets are children of the dialog and Qt
    // deletes them with it.
    delete m_form;
}

void ChineseVerifyDialog::SetRequestKind(int type, int mode)
{
    m_type = type;
    ApplyMode(mode);
}

// Modes 0 and 1 show the captcha alone; any other puts the notice above it.
void ChineseVerifyDialog::ApplyMode(int mode)
{
    const bool notice = mode != 0 && mode != 1;
    m_form->warntip->setVisible(notice);
    // On the orange notice the small white close button keeps clear of its text.
    SetCloseButtonStyle(notice, notice);
    // The notice is 65 pixels high, so with it the window grows from 360 to 425 and the captcha
    // moves from y 1 to y 66.
    const int noticeHeight = notice ? m_form->warntip->height() : 0;
    setFixedSize(kDialogWidth, kDialogHeight + noticeHeight);
    m_form->widget_main->move(1, notice ? m_form->warntip->geometry().bottom() + 1 : 1);
    if (mode == 0)
        m_form->btn_confirm->setText(QStringLiteral("登录"));
    else if (mode == 1)
        m_form->btn_confirm->setText(QStringLiteral("获取手机验证码"));
    else
        m_form->btn_confirm->setText(QStringLiteral("确定"));
    LayoutTitleBar();
}

void ChineseVerifyDialog::ResetVerifyCode()
{
    m_form->error_tip->hide();
    for (int i = 0; i < kPlaces; ++i) {
        m_form->pics[i]->clear();
        m_chosen[i] = -1;
    }
    m_lastIndex = -1;
    LoadPicture();
    LoadVerifyCodeList();
}

// A reply that is not a picture counts as a failed request.
int ChineseVerifyDialog::FetchPicture(const QString &query,
                                      QPixmap *picture,
                                      QByteArray *reply) const
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kCaptcha, QStringLiteral("/?")) + query;
    const int result = Requester::Send(call, reply);
    // The body stays in *reply on failure too, so callers can log what came instead of a picture.
    if (result == 0 && !picture->loadFromData(*reply))
        return -1;
    return result;
}

void ChineseVerifyDialog::LoadPicture()
{
    const QString query = QStringLiteral("ct=index&ac=code&_t=%1").arg(Clock::NowSecs());
    QByteArray reply;
    QPixmap picture;
    const int result = FetchPicture(query, &picture, &reply);
    // The reply is a picture: its size says enough.
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "url is %s\nresponse is %d bytes",
                                 query.toUtf8().constData(),
                                 int(reply.size()));
    if (result != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG, "request or parse failed, error return:%d", result);
        return;
    }
    m_form->actual_code->setPixmap(picture);
}

void ChineseVerifyDialog::LoadVerifyCodeList()
{
    const QString query = QStringLiteral("ct=index&ac=code&t=all&_t=%1").arg(Clock::NowSecs());
    QByteArray reply;
    QPixmap grid;
    if (FetchPicture(query, &grid, &reply) != 0) {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "ChineseVerifyDialog::LoadVerifyCodeList request failed, error is :%s",
            reply.left(200).constData());
        return;
    }
    m_form->verify_code->setPixmap(grid);
}

void ChineseVerifyDialog::GetOneVerifycode(int id)
{
    const QString query
        = QStringLiteral("ct=index&ac=code&t=single&id=%1&_t=%2").arg(id).arg(Clock::NowSecs());
    QByteArray reply;
    QPixmap character;
    if (FetchPicture(query, &character, &reply) != 0) {
        Logger::GetInstance()->Write(
            LOG_ERROR,
            "ChineseVerifyDialog::GetOneVerifycode(id:%d) request failed, error is :%s",
            id,
            reply.left(200).constData());
        return;
    }
    // The place is chosen only after the request, so a delete handled while it waited is counted.
    // With all four places full, the fetched character is dropped.
    if (m_lastIndex >= kPlaces - 1)
        return;
    ++m_lastIndex;
    m_form->pics[m_lastIndex]->setPixmap(character);
    m_chosen[m_lastIndex] = id;
}

int ChineseVerifyDialog::GridIdAt(QPoint pos, QSize size)
{
    // For the 284 by 100 grid a cell is 56 wide and 49 high. A click at (120, 60) is past columns
    // 0 and 1, which end at x 56 and 113, and falls in column 2, which ends at 170; y 60 lies in
    // row 1 (51 to 100), so the id is 2 + 5 * 1 = 7. At y 50, between the rows, the result is -1.
    const int cellWidth = (size.width() - 4) / kColumns;
    const int rowHeight = (size.height() - 2) / 2;
    int column = -1;
    for (int i = 0; i < kColumns; ++i) {
        if (i * (cellWidth + 1) + cellWidth >= pos.x()) {
            column = i;
            break;
        }
    }
    int row = -1;
    if (pos.y() >= 0 && pos.y() <= rowHeight)
        row = 0;
    else if (pos.y() >= rowHeight + 2 && pos.y() <= 2 * rowHeight + 2)
        row = 1;
    if (column < 0 || row < 0)
        return -1;
    return column + kColumns * row;
}

bool ChineseVerifyDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the release before the button does, so m_gridClick is set when the click
    // slot reads it. The event is passed on so that the button still gets it.
    if (watched == m_form->verify_code && event->type() == QEvent::MouseButtonRelease)
        m_gridClick = static_cast<QMouseEvent *>(event)->pos();
    return CBaseDialog::eventFilter(watched, event);
}

void ChineseVerifyDialog::on_verify_code_clicked()
{
    // A click while a character is on its way would fill the places out of order.
    if (m_fetchingCharacter)
        return;
    const int id = GridIdAt(m_gridClick, m_form->verify_code->size());
    if (id < 0)
        return;
    ScopedFlag busy(&m_fetchingCharacter);
    GetOneVerifycode(id);
}

void ChineseVerifyDialog::on_change_code_clicked()
{
    ResetVerifyCode();
}

void ChineseVerifyDialog::on_actual_code_clicked()
{
    ResetVerifyCode();
}

void ChineseVerifyDialog::on_delete_pic_clicked()
{
    if (m_lastIndex < 0)
        return;
    // Only the last filled place can be emptied, which leaves no gap before it; Answer stops at
    // the first empty place.
    m_form->pics[m_lastIndex]->clear();
    m_chosen[m_lastIndex] = -1;
    --m_lastIndex;
}

QString ChineseVerifyDialog::Answer() const
{
    QString answer;
    // Each id is one digit, so no separator is needed: picks 3, 7 and 0 with the last place empty
    // give 370.
    for (int id : m_chosen) {
        if (id < 0)
            break;
        answer += QString::number(id);
    }
    return answer;
}

void ChineseVerifyDialog::on_btn_confirm_clicked()
{
    // Only an empty choice is stopped here; fewer than four characters are sent as they are.
    if (m_lastIndex < 0) {
        ShowError(QStringLiteral("请选择下方文字输入验证码"));
        return;
    }
    m_form->error_tip->hide();
    emit signal_get_result(Answer(), m_type);
}

void ChineseVerifyDialog::OnReturnPressed()
{
    on_btn_confirm_clicked();
}

void ChineseVerifyDialog::slot_get_result(bool isSuccess, QString error)
{
    if (isSuccess) {
        accept();
        return;
    }
    // The reset hides error_tip, so the error has to be shown after it.
    ResetVerifyCode();
    ShowError(error);
}

void ChineseVerifyDialog::ShowError(const QString &text)
{
    m_form->error_tip->setText(text);
    m_form->error_tip->show();
    m_form->error_tip->raise();
}
