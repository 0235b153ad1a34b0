/*
 * Builds the captcha window from widgets at fixed pixel positions. Everything but the notice sits
 * on widget_main and is placed relative to it, so the dialog can shift the whole captcha down in
 * one move to make room for the notice. SetupUi must run before the dialog uses any of the
 * pointers; the captcha pictures and the final button text come later from the dialog.
 */
#include "ChineseVerifyForm.h"

#include "client/widgets/ImageButton.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QFont TitleFont()
{
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSize(10);
    return font;
}

// The notice text contains a line break, so each line is measured by itself and the widest one
// counts.
int LongestLine(const QFont &font, const QString &text)
{
    int longest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        longest = qMax(longest, QFontMetrics(font).horizontalAdvance(line));
    return longest;
}

// 10 points, or smaller where the font is too wide for the band's longest line.
QFont NoticeFont(const QString &text, int width)
{
    QFont font = QApplication::font();
    font.setPointSize(10);
    // In the 300 pixel band a line may take 290. Sizes 10, 9 and 8 are tried in turn, and 8 is
    // kept even if the line is still too wide, so the loop ends.
    while (font.pointSize() > 8 && LongestLine(font, text) > width - 10)
        font.setPointSize(font.pointSize() - 1);
    return font;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

ImageButton *MakeImageButton(QWidget *parent, const char *name)
{
    auto *button = new ImageButton(parent);
    // The name ties the button to its slot, as verify_code does to on_verify_code_clicked; with a
    // changed name the connection by name would not be made.
    button->setObjectName(QString::fromLatin1(name));
    button->setScaledContents(true);
    button->setStyleSheet(QStringLiteral("background-color:#dcdcdc;"));
    return button;
}
} // namespace

void ChineseVerifyForm::SetupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("ChineseVerifyDialog"));
    dialog->setFixedSize(302, 360);

    widget_main = new QWidget(dialog);
    widget_main->setObjectName(QStringLiteral("widget_main"));
    // One pixel stays free on each side: 300 by 358 inside 302 by 360.
    widget_main->setGeometry(1, 1, 300, 358);

    title = MakeLabel(widget_main, "title", QStringLiteral("请输入验证码"), {8, 1, 284, 46});
    title->setFont(TitleFont());
    SetupChoiceRow(widget_main);
    SetupPictureRow(widget_main);
    title2 = MakeLabel(
        widget_main, "title2", QStringLiteral("点击以下文字输入验证码"), {8, 168, 284, 16});
    title2->setFont(TitleFont());

    verify_code = MakeImageButton(widget_main, "verify_code");
    verify_code->setGeometry(8, 188, 284, 100);
    verify_code->setCursor(Qt::PointingHandCursor);

    // The dialog's constructor replaces this text through ApplyMode.
    btn_confirm = new QPushButton(QStringLiteral("登 录"), widget_main);
    btn_confirm->setObjectName(QStringLiteral("btn_confirm"));
    btn_confirm->setGeometry(8, 298, 284, 40);
    btn_confirm->setCursor(Qt::PointingHandCursor);
    btn_confirm->setStyleSheet(
        QStringLiteral("QPushButton{background-color:#2777f8;color:#ffffff;border-radius:4px;}"
                       "QPushButton:hover{background-color:#2666e3;}"));

    // Created after the rest so that it lies above them.
    error_tip
        = MakeLabel(widget_main, "error_tip", QStringLiteral("验证码错误！"), {14, 8, 284, 25});
    error_tip->setStyleSheet(
        QStringLiteral("border:1px solid #f5a623;background-color:#fff6e5;color:#a4262c;"));

    // A child of the dialog and not of widget_main, so it stays at the top when widget_main moves
    // down. ApplyMode adds its height to the window's.
    warntip = MakeLabel(dialog,
                        "warntip",
                        QStringLiteral("你的账号使用异常，为保障账号安全，\n"
                                       "系统已开启临时保护措施，重新验证即可正常使用。"),
                        {1, 1, 300, 65});
    // NoticeFont measures the label's own text and width, so both must be set before this call.
    warntip->setFont(NoticeFont(warntip->text(), warntip->width()));
    warntip->setStyleSheet(
        QStringLiteral("color:#ffffff;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                       "stop:0 #ffa53c,stop:1 #ff6a2b);"));
    warntip->setEnabled(false);
}

// The places of the chosen characters and the key that takes the last back.
void ChineseVerifyForm::SetupChoiceRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setGeometry(9, 38, 281, 51);
    auto *layout = new QHBoxLayout(row);
    // The row's 51 pixels less 3 above and below leave 45, the height of the places. Across, 281
    // less the 66 of delete_pic and four gaps of 4 leaves 199, so about 50 for each place, within
    // its limits of 45 and 54.
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(4);
    const char *names[4] = {"pic1", "pic2", "pic3", "pic4"};
    for (int i = 0; i < 4; ++i) {
        pics[i] = new QLabel(row);
        pics[i]->setObjectName(QString::fromLatin1(names[i]));
        pics[i]->setMinimumSize(45, 45);
        pics[i]->setMaximumSize(54, 45);
        pics[i]->setScaledContents(true);
        pics[i]->setStyleSheet(QStringLiteral("border:1px solid #e1e1e1;"));
        layout->addWidget(pics[i]);
    }
    delete_pic = MakeImageButton(row, "delete_pic");
    delete_pic->setFixedSize(66, 45);
    delete_pic->setPixmap(QPixmap(QStringLiteral(":/img/deletebutton@2x.png")));
    delete_pic->setCursor(Qt::PointingHandCursor);
    layout->addWidget(delete_pic);
}

// The picture of the wanted characters and the link for another one.
void ChineseVerifyForm::SetupPictureRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setGeometry(9, 88, 281, 71);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Empty until LoadPicture sets a picture, which is scaled to 144 by 46. A click on it reloads
    // the captcha, as change_code does.
    actual_code = new ImageButton(row);
    actual_code->setObjectName(QStringLiteral("actual_code"));
    actual_code->setFixedSize(144, 46);
    actual_code->setScaledContents(true);
    actual_code->setCursor(Qt::PointingHandCursor);
    layout->addWidget(actual_code);
    change_code = new QPushButton(QStringLiteral("看不清？换一个"), row);
    change_code->setObjectName(QStringLiteral("change_code"));
    change_code->setCursor(Qt::PointingHandCursor);
    change_code->setFlat(true);
    change_code->setStyleSheet(
        QStringLiteral("border:none;color:#2777f8;background-color:transparent;"));
    layout->addWidget(change_code);
}
