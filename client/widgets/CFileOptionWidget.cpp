/*
 * Builds a fixed grid of kind buttons and turns a click back into a kind number. AddKindButton
 * stores the number on the button as a property, and the one slot they share reads it from the
 * sender and passes it on with filter. A further kind therefore needs a constructor call but no
 * new branch in the slot.
 */
#include "CFileOptionWidget.h"

#include "common/widgets/CLabelButton.h"
#include "common/widgets/CheckButton.h"

#include <QLabel>
#include <QMenu>

namespace {
// Not a declared property, so setProperty creates it on the button; writer and reader must use
// this same key.
const char kKindProperty[] = "fileKind";
const QString kGreyText = QStringLiteral("color:#838a91;");

QLabel *AddCaption(QWidget *parent, const char *name, const char *text, const QRect &geometry)
{
    auto *label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setStyleSheet(kGreyText);
    return label;
}
} // namespace

CFileOptionWidget::CFileOptionWidget(QMenu *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CFileOptionWidget"));
    resize(278, 131);
    AddCaption(this, "select", "文件筛选", QRect(20, 19, 54, 12));
    // Columns start every 61 pixels, a button of 55 plus a gap of 6: 20, 81, 142 and 203. The last
    // ends at 258, leaving 20 to the right edge as on the left.
    AddKindButton("all", "全部", QRect(20, 46, 55, 26), 0);
    AddKindButton("video", "视频", QRect(81, 46, 55, 26), 4);
    AddKindButton("music", "音频", QRect(142, 46, 55, 26), 3);
    AddKindButton("picture", "图片", QRect(203, 46, 55, 26), 2);
    AddKindButton("zip", "压缩包", QRect(142, 85, 55, 26), 5);
    AddKindButton("other", "其它", QRect(203, 85, 55, 26), 7);
    AddKindButton("app", "应用", QRect(81, 85, 55, 26), 6);
    AddKindButton("doc", "文档", QRect(20, 85, 55, 26), 1);
    QLabel *folderCaption = AddCaption(this, "labelFolder", "文件夹置顶", QRect(163, 18, 71, 16));

    auto *folderTop = new CheckButton(this);
    folderTop->setObjectName(QStringLiteral("folderTop"));
    folderTop->setGeometry(238, 20, 20, 12);
    folderTop->SetSelectImage(QStringLiteral("Open"));
    folderTop->SetUnselectImage(QStringLiteral("Off"));
    folderTop->SetChecked(true);

    // The folder-on-top switch does nothing, and "其它" is not offered.
    folderCaption->hide();
    folderTop->hide();
    // Found by the object name AddKindButton gave it, so the two strings must stay the same.
    findChild<CLabelButton *>(QStringLiteral("other"))->hide();
}

void CFileOptionWidget::AddKindButton(const char *name,
                                      const char *text,
                                      const QRect &geometry,
                                      int kind)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    button->SetText(QString::fromUtf8(text));
    button->SetColors(QColor(0xF7, 0xF9, 0xFA),
                      QColor(0x00, 0x73, 0xFF),
                      QColor(0x00, 0x73, 0xFF),
                      QColor(0x55, 0x55, 0x55),
                      Qt::white);
    button->SetBorderColors(QColor(0xCE, 0xCE, 0xCE), QColor(0x00, 0x73, 0xFF));
    button->setProperty(kKindProperty, kind);
    connect(button, &CLabelButton::clicked, this, &CFileOptionWidget::OnFilterBtnClick);
}

void CFileOptionWidget::OnFilterBtnClick()
{
    const QObject *button = sender();
    // A direct call has no sender; that, or a sender that is not a child of this widget, falls
    // back to 0, the unfiltered list.
    const bool ours = button && button->parent() == this;
    emit filter(ours ? button->property(kKindProperty).toInt() : 0);
}
