// Gallery entries of the label dialogs and the all-labels popup, and of the
// folder list's file rows in their three layouts.
#include "Gallery.h"
#include "GalleryService.h"
#include "client/api/Requester.h"
#include "client/browser/CFileItem.h"
#include "client/browser/LabelReplaceWnd.h"
#include "client/browser/LableEditWnd.h"
#include "client/browser/MoreLabeWnd.h"
#include "client/core/DataCenter.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/records/LabelInfo.h"
#include "client/widgets/CFileLable.h"
#include "common/Clock.h"
#include "testing/support/FakeApi.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

namespace {
const QList<LabelInfo> &SampleLabels()
{
    // The entries use these by index, not by id: at(3) is the label with id 4. Three names (ids 3,
    // 5 and 11) contain the word that SearchLabels looks for.
    static const QList<LabelInfo> labels{{"1", "工作", "#2670FC", 1},
                                         {"2", "个人", "#43BA80", 1},
                                         {"3", "旅行", "#FFC032", 0},
                                         {"4", "发票", "#FF4B30", 0},
                                         {"5", "旅行攻略", "#8B69FE", 0},
                                         {"6", "家庭相册", "#F78C26", 0},
                                         {"7", "学习资料", "#CCCCCC", 0},
                                         {"8", "合同", "#2670FC", 0},
                                         {"9", "健身", "#43BA80", 0},
                                         {"10", "菜谱", "#FFC032", 0},
                                         {"11", "旅行日记", "#FF4B30", 0}};
    return labels;
}

// The labels of the gallery's fake account, so that searches find them.
void UseSampleLabels()
{
    // Sign-in and creation happen once per run, as the account is shared; a second pass would send
    // the same labels to the service again. Fetching the list is repeated.
    static bool added = false;
    DataCenter::GetInstance()->InitLabelColors();
    if (!added) {
        // The gallery's client is signed out; the label pages sign in as the account.
        FakeService &service = GalleryService::Api().Service();
        // The session is made inside the fake's state, and its cookie becomes the client's login.
        // This has to come before AddLabel and GetLabelList, which go to the service as that
        // account.
        const FakeSession session
            = service.Edit([](FakeState &state) { return state.SignIn(FakeApi::kUserId); });
        DataCenter::GetInstance()->SetLoginInfo(
            {{QStringLiteral("cookie"), QString::fromLatin1(session.CookieText())}},
            QString::number(FakeApi::kUserId),
            0);
        QStringList entries;
        // The account has the two default labels already.
        for (const LabelInfo &label : SampleLabels()) {
            // Nine of the eleven samples pass. Each is sent as name, separator character and
            // colour in one string.
            if (!label.is_default)
                entries.append(label.name + QChar(0x07) + label.color);
        }
        QList<LabelInfo> created;
        QString message;
        Requester::GetInstance()->AddLabel(entries, &created, &message);
        added = true;
    }
    // What the client shows comes from the service's answer, not from SampleLabels, so the ids are
    // the ones the service holds.
    QList<LabelInfo> labels;
    Requester::GetInstance()->GetLabelList(&labels);
    DataCenter::GetInstance()->SetLabelList(labels);
}

// The label list is in DataCenter before the dialog is constructed. Mode 0 serves the choosing
// entries, 1 the editing and 2 the new label.
LableEditWnd *Editor(int mode)
{
    UseSampleLabels();
    auto *dialog = new LableEditWnd(nullptr, mode);
    return dialog;
}

QWidget *ChooseLabels()
{
    LableEditWnd *dialog = Editor(0);
    dialog->SetFileLabels({SampleLabels().at(0), SampleLabels().at(2)});
    return dialog;
}

QWidget *SearchLabels()
{
    LableEditWnd *dialog = Editor(0);
    dialog->SetFileLabels({SampleLabels().at(3)});
    dialog->GetEdit()->setText(QStringLiteral("旅行"));
    // Called directly, so the result does not depend on the edit reporting its new text.
    dialog->SearchLabels(QStringLiteral("旅行"));
    return dialog;
}

QWidget *FullLabels()
{
    LableEditWnd *dialog = Editor(0);
    dialog->SetBatchMode(0, true);
    QList<LabelInfo> chosen;
    // Fifteen labels from eleven samples: i = 11 to 14 wrap round to samples 0 to 3.
    for (int i = 0; i < 15; ++i)
        chosen.append(SampleLabels().at(i % SampleLabels().size()));
    // The wrapped ones get names of their own, numbered 12 to 15, since the names would otherwise
    // repeat: i = 11 is a copy of sample 0 renamed with the number 12.
    for (int i = SampleLabels().size(); i < 15; ++i)
        chosen[i].name = QStringLiteral("标签%1").arg(i + 1);
    // Each label goes in as if clicked. The second argument runs from 1 to 7 and starts again, so
    // i = 7 gives 1; the ids c0 to c14 are distinct.
    for (int i = 0; i < chosen.size(); ++i)
        dialog->onClicked(chosen.at(i).name, i % 7 + 1, QStringLiteral("c%1").arg(i));
    return dialog;
}

QWidget *EditLabel()
{
    LableEditWnd *dialog = Editor(1);
    const LabelInfo &label = SampleLabels().at(3);
    dialog->SetLabel(label.id, label.name, label.color, 0);
    return dialog;
}

QWidget *NewLabel()
{
    LableEditWnd *dialog = Editor(2);
    dialog->GetEdit()->setText(QStringLiteral("餐饮"));
    return dialog;
}

QWidget *ReplaceLabels()
{
    auto *dialog = new LabelReplaceWnd;
    dialog->findChild<QLineEdit *>(QStringLiteral("editfind"))->setText(QStringLiteral("旅行"));
    dialog->findChild<QLineEdit *>(QStringLiteral("editreplace"))
        ->setText(QStringLiteral("旅行日记"));
    // Enabled by hand, so the picture shows the button ready whether or not setting the texts
    // enabled it.
    dialog->findChild<QWidget *>(QStringLiteral("ok"))->setEnabled(true);
    return dialog;
}

QWidget *AllLabels()
{
    DataCenter::GetInstance()->InitLabelColors();
    auto *panel = new MoreLabeWnd;
    // Nine of the eleven samples, ids 1 to 9.
    panel->SetLabels(SampleLabels().mid(0, 9));
    return panel;
}

// Rows of the three layouts over the same items.
CFileNode Video()
{
    CFileNode video;
    video.SetType(1);
    video.SetId(QStringLiteral("g2"));
    video.SetName(QStringLiteral("毕业典礼.mp4"));
    video.SetSize(1288490188);
    video.SetUpdateTime(QStringLiteral("1718000000"));
    video.SetVideo(true);
    video.SetDefinition(4);
    video.SetPlayLong(5527);
    video.SetIsMark(1);
    video.SetLabels({{"3", "旅行", "#FFC032", 0}, {"2", "个人", "#43BA80", 1}});
    return video;
}

QList<CNode *> RowNodes()
{
    // Static, since the pointers returned here go to rows that outlive the call. A later call runs
    // the setters again with the same values, so the layouts show the same four items.
    static CDirNode album;
    album.SetType(0);
    album.SetId(QStringLiteral("g1"));
    album.SetName(QStringLiteral("手机相册"));
    album.SetUpdateTime(QStringLiteral("1717000000"));
    static CFileNode video = Video();
    static CFileNode reviewing;
    reviewing.SetType(1);
    reviewing.SetId(QStringLiteral("g3"));
    reviewing.SetName(QStringLiteral("宣传片初剪.docx"));
    reviewing.SetSize(5242880);
    reviewing.SetUpdateTime(QStringLiteral("1719000000"));
    reviewing.SetIc(2);
    static CFileNode hidden;
    hidden.SetType(1);
    hidden.SetId(QStringLiteral("g4"));
    hidden.SetName(QStringLiteral("私人日记.txt"));
    hidden.SetSize(20480);
    hidden.SetUpdateTime(QStringLiteral("1719500000"));
    hidden.SetPrivate(1);
    return {&album, &video, &reviewing, &hidden};
}

QWidget *Rows(int layout)
{
    DataCenter::GetInstance()->InitLabelColors();
    const bool tiles = layout == 1;
    // Sized for four items: tiles take 4 x 130 = 520 of 560 pixels across, rows 4 x 40 = 160 of
    // 180 down.
    QWidget *panel = Gallery::Panel(tiles ? 560 : 720, tiles ? 150 : 180);
    auto *list = new QListWidget(panel);
    list->setGeometry(panel->rect());
    list->setFrameShape(QFrame::NoFrame);
    if (tiles) {
        list->setViewMode(QListView::IconMode);
        list->setFlow(QListView::LeftToRight);
    }
    for (CNode *node : RowNodes()) {
        // Rows own their entry and widget, which the list deletes first: the
        // gallery keeps the rows until it ends.
        auto *row = new CFileItem(list, tiles ? 130 : 700, tiles ? 130 : 40, layout);
        row->UpdateData(node);
    }
    return panel;
}
} // namespace

VYN_GALLERY("labeleditor_choose", ChooseLabels);
VYN_GALLERY("labeleditor_search", SearchLabels);
VYN_GALLERY("labeleditor_full", FullLabels);
VYN_GALLERY("labeleditor_edit", EditLabel);
VYN_GALLERY("labeleditor_new", NewLabel);
VYN_GALLERY("labelreplace", ReplaceLabels);
VYN_GALLERY("morelabels", AllLabels);
VYN_GALLERY("filerows_detail", [] { return Rows(0); });
VYN_GALLERY("filerows_thumbnails", [] { return Rows(1); });
VYN_GALLERY("filerows_compact", [] { return Rows(2); });
