/*
 * Fills a hand-placed property form from one node in two steps. LoadNode keeps the node, sets the
 * height for its kind and starts a timer; on the tick Requester is asked for the details, and
 * UpdateInfo then copies the node's texts to the labels. Type 0 is a folder and gets the contents
 * row, while other types get the SHA-1 row, so UpdateInfo shows one of the two and hides the
 * other.
 */
#include "CFileInforWidget.h"

#include "client/api/Requester.h"
#include "client/records/CFileNode.h"
#include "client/transfer/CUtility.h"
#include "client/widgets/FormChild.h"
#include "client/widgets/TextMeasures.h"
#include "common/widgets/CTipWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

namespace {
constexpr int kFormWidth = 335;
constexpr int kFormHeight = 308;
constexpr int kLoadDelayMs = 50;
const QString kFormStyle = QStringLiteral(
    "#CFileInforWidget\n{\nborder:1px solid #aaaaaa;\nbackground-color:#ffffff;\n}");
const QString kCopyStyle = QStringLiteral(
    "QPushButton{\nborder:1px solid #dedede;\nborder-radius:5px;\npadding:2px;\n"
    "text-align:center;\nbackground:#ffffff;\ncolor:#333333;\n}\n\n"
    "QPushButton:hover{\nborder:none;\nbackground-color: #2777f8;\ncolor:#ffffff;\n}");
} // namespace

CFileInforWidget::CFileInforWidget(QWidget *parent)
    : CBaseDialog(parent)
{
    setObjectName(QStringLiteral("CFileInforWidget"));
    setStyleSheet(kFormStyle);
    BuildForm();
    SetTitle(QStringLiteral("文件属性"));
    setFixedSize(kFormWidth, kFormHeight);
    LayoutTitleBar();
    m_sha1Row->hide();
    m_tip = new CTipWindow(this);
    m_tip->SetTipSize(200, 30);
    m_tip->UpdatePosition();
    // Qt ties on_sha1btn_clicked to a child named sha1btn and searches only children that exist by
    // now, so BuildForm has to run first. Renaming just the button or the slot would break copying
    // without a compile error.
    QMetaObject::connectSlotsByName(this);
}

QLabel *
CFileInforWidget::AddLabel(QWidget *parent, const char *name, QRect geometry, const QString &text)
{
    QLabel *label = MakeFormChild<QLabel>(parent, name, geometry);
    label->setText(text);
    return label;
}

void CFileInforWidget::BuildForm()
{
    AddLabel(this, "namelabel", {40, 63, 36, 12}, QStringLiteral("名称："));
    m_name = AddLabel(this, "name", {110, 62, 171, 16}, QStringLiteral("name"));
    AddLabel(this, "typelabe", {40, 91, 36, 12}, QStringLiteral("类型："));
    m_type = AddLabel(this, "type", {110, 89, 161, 16}, QStringLiteral("type"));
    AddLabel(this, "sizelabel", {40, 119, 36, 12}, QStringLiteral("大小："));
    m_size = AddLabel(this, "size", {110, 116, 161, 16}, QStringLiteral("size"));
    AddLabel(this, "createlabel", {40, 147, 61, 16}, QStringLiteral("创建时间："));
    m_create = AddLabel(this, "create", {110, 147, 161, 16}, QStringLiteral("create"));
    AddLabel(this, "modifylabel", {40, 175, 61, 16}, QStringLiteral("修改时间："));
    m_modify = AddLabel(this, "modify", {110, 175, 161, 16}, QStringLiteral("modify"));
    m_visitLabel = AddLabel(this, "visitlabel", {40, 205, 61, 16}, QStringLiteral("上次打开："));
    m_visit = AddLabel(this, "visit", {110, 204, 161, 16}, QStringLiteral("visit"));
    m_includeLabel = AddLabel(this, "includelabel", {40, 235, 36, 12}, QStringLiteral("包含："));
    m_include = AddLabel(this, "include", {110, 233, 161, 31}, QStringLiteral("include"));
    // Label, value and button sit in a widget of their own, placed relative to it, so UpdateInfo
    // can move, show or hide them in one call.
    m_sha1Row = MakeFormChild<QWidget>(this, "widget_sha1", {1, 270, 315, 30});
    AddLabel(m_sha1Row, "sha1label", {38, 7, 61, 16}, QStringLiteral("SHA1："));
    m_sha1 = AddLabel(m_sha1Row, "sha1", {108, 6, 161, 16}, QStringLiteral("sha1"));
    auto *copy = MakeFormChild<QPushButton>(m_sha1Row, "sha1btn", {270, 3, 40, 23});
    copy->setText(QStringLiteral("复制"));
    copy->setStyleSheet(kCopyStyle);
}

void CFileInforWidget::LoadNode(CNode *node)
{
    m_node = node;
    // The height follows the kind alone: fixed before the dialog shows, the
    // first place the window manager gives it is final.
    if (node)
        setFixedHeight(node->GetType() != 0 ? kFileHeight : kFolderHeight);
    m_loadTimer = startTimer(kLoadDelayMs, Qt::CoarseTimer);
}

void CFileInforWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_loadTimer || m_loadTimer == 0) {
        CBaseDialog::timerEvent(event);
        return;
    }
    // QObject timers repeat until killed. Stopping this one before the request keeps the load to a
    // single run, even if the request outlasts the interval.
    killTimer(m_loadTimer);
    m_loadTimer = 0;
    if (m_node) {
        // A failure leaves the node as it was; the dialog shows what it holds.
        QString message;
        Requester::GetInstance()->GetDetailInfor(m_node, &message);
    }
    UpdateInfo();
}

void CFileInforWidget::UpdateInfo()
{
    if (!m_node)
        return;
    QString sizeText;
    int folders = 0;
    int files = 0;
    int openTime = 0;
    int createTime = 0;
    int playLong = 0;
    m_node->GetPropertyInfo(&sizeText, &folders, &files, &openTime, &createTime, &playLong);
    // The room is 171 - 5 = 166 pixels. Cutting in the middle keeps the start of a long name and
    // its suffix in view.
    m_name->setText(
        fontMetrics().elidedText(m_node->GetName(), Qt::ElideMiddle, m_name->width() - 5));
    m_type->setText(m_node->GetTypeText());
    m_size->setText(sizeText);
    m_create->setText(m_node->GetCreateTimeText());
    m_modify->setText(m_node->GetUpdateTimeText());
    const QString visit = m_node->GetOpenTimeText();
    m_visit->setVisible(!visit.isEmpty());
    m_visitLabel->setVisible(!visit.isEmpty());
    m_visit->setText(visit);
    PlaceContents(!visit.isEmpty());
    if (m_node->GetType() != 0) {
        m_includeLabel->hide();
        m_include->clear();
        m_include->hide();
        // With an open time, PlaceContents has just put m_include at 236, so the row goes to 234;
        // without one it goes to 204 - 2 = 202. isHidden reads the label's own state and works
        // before the dialog is on screen, when isVisible would be false.
        const int y = m_visit->isHidden() ? m_visit->y() - 2 : m_include->y() - 2;
        m_sha1Row->move(1, y);
        m_sha1->setText(ElideText(Sha1(), Qt::ElideMiddle, m_sha1->width() - 2));
        m_sha1Row->show();
        return;
    }
    m_include->setText(ContentsText(folders, files, playLong));
    m_includeLabel->show();
    m_include->show();
    m_sha1Row->hide();
}

// The contents row moves up into the space a missing open time leaves.
void CFileInforWidget::PlaceContents(bool openTimeShown)
{
    // With an open time the visit label's bottom is 205 + 16 - 1 = 220, which puts the contents
    // label at 238 and its value at 236. Without one they take the hidden row's place, at 205 and
    // 203. m_visitLabel itself stays put, so repeated calls give the same result.
    const int labelY = openTimeShown ? m_visitLabel->geometry().bottom() + 18 : m_visitLabel->y();
    m_includeLabel->move(m_includeLabel->x(), labelY);
    m_include->move(m_include->x(), labelY - 2);
}

QString CFileInforWidget::ContentsText(int folders, int files, int playLong)
{
    const QString counts = QStringLiteral("文件夹:%1 文件:%2").arg(folders).arg(files);
    // Without a play time the second line is left blank, so the text is two lines high either way.
    if (playLong <= 0)
        return counts + QStringLiteral("\n  ");
    return counts + QStringLiteral(" \n视频时长:") + CUtility::FormatTime(playLong, false);
}

QString CFileInforWidget::Sha1() const
{
    // The cast gives null both for a node that is no CFileNode and for a null m_node, and callers
    // then get an empty string.
    const auto *file = dynamic_cast<const CFileNode *>(m_node);
    return file ? file->GetSha1() : QString();
}

void CFileInforWidget::on_sha1btn_clicked()
{
    // Takes the full hash from the node, since the label may show it shortened.
    QApplication::clipboard()->setText(Sha1());
    m_tip->SetText(QStringLiteral("复制成功"), CTipWindow::Success);
    m_tip->ShowTip();
}
