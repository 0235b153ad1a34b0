/*
 * Turns clicks on a row of buttons into signals for the photo window. The constructor makes the
 * buttons, leads their clicks to OnBtnClick and ties the bar's signals to the parent's slots;
 * OnBtnClick then tells the buttons apart by comparing the sender with the members. The window
 * steers the bar in return by switching buttons on and off as a picture loads or is ready. The 1:1
 * and fit buttons share one place, so the code that shows one hides the other.
 */
#include "CControlPanel.h"

#include "CLabelButton.h"

#include <QFrame>

namespace photo {

CControlPanel::CControlPanel(QWidget *parent)
    : QWidget(parent)
    , m_pic(new QWidget(this))
{
    setObjectName(QStringLiteral("CControlPanel"));
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent does not
    // run before the buttons it places exist.
    resize(784, 63);
    // The style sheet below selects by this object name, so the two must change together. Made
    // before the buttons, the backdrop lies beneath them.
    m_pic->setObjectName(QStringLiteral("pic"));
    m_pic->setAttribute(Qt::WA_StyledBackground);
    m_pic->setStyleSheet(
        QStringLiteral("#pic\n{\nborder-radius:5px;\nbackground-color: rgba(55,55,55,100);\n}"));
    m_backward = AddButton("backward", QStringLiteral("shangyizhang"));
    m_forward = AddButton("forward", QStringLiteral("xiayizhang"));
    m_right = AddButton("right", QStringLiteral("youxuanzhuan"));
    // Its hover picture's name is spelt otherwise ("zhaun"): named here alone.
    m_left = AddButton("left", QString());
    m_left->SetImages(QStringLiteral("zuoxuanzhuan"),
                      QStringLiteral("zuoxuanzhaun_select"),
                      QStringLiteral("zuoxuanzhaun_select"),
                      QStringLiteral("zuoxuanzhuan_grey"));
    m_larger = AddButton("larger", QStringLiteral("fangda"));
    m_smaller = AddButton("smaller", QStringLiteral("suoxiao"));
    m_download = AddButton("download", QStringLiteral("xiazai"));
    m_remove = AddButton("remove", QStringLiteral("shanchu"));
    m_originsize = AddButton("originsize", QStringLiteral("yuanshi"));
    m_adjustwnd = AddButton("adjustwnd", QStringLiteral("shihechuangkou"));
    m_adjustwnd->hide();
    // With no image name AddButton sets no pictures; this button is drawn from the text and
    // colours given here.
    m_origin = AddButton("origin", QString());
    m_origin->SetText(QStringLiteral("原图"));
    m_origin->SetColors(QColor(136, 136, 136),
                        QColor(31, 62, 92),
                        QColor(31, 62, 92),
                        QColor(204, 204, 204),
                        Qt::white);
    m_origin->SetBorderColors(QColor(204, 204, 204), QColor(31, 62, 92), QColor(136, 136, 136));
    m_origin->SetTextColors(QColor(204, 204, 204), Qt::white, Qt::white);
    // Goes through the addresses of the members, so that each new line is stored in the member
    // itself.
    for (QFrame **line : {&m_vline1, &m_vline2}) {
        *line = new QFrame(this);
        (*line)->setFrameShape(QFrame::VLine);
        (*line)->setFrameShadow(QFrame::Sunken);
        (*line)->setStyleSheet(QStringLiteral("border:1px solid #666666;"));
    }
    m_vline1->setObjectName(QStringLiteral("vline1"));
    m_vline2->setObjectName(QStringLiteral("vline2"));
    // Has to follow the last AddButton: Buttons() copies the member pointers, which have no value
    // until then.
    for (CLabelButton *button : Buttons())
        connect(button, &CLabelButton::clicked, this, &CControlPanel::OnBtnClick);
    // These connections are looked up by name at run time. If the parent lacks a slot, the program
    // still builds and Qt only prints a warning, so a slot renamed in the window must be renamed
    // here.
    connect(this, SIGNAL(scale(bool)), parent, SLOT(OnScale(bool)));
    connect(this, SIGNAL(adjustWnd(bool)), parent, SLOT(OnAdjustWnd(bool)));
    connect(this, SIGNAL(rotate(bool)), parent, SLOT(OnRotate(bool)));
    connect(this, SIGNAL(turnPage(bool)), parent, SLOT(OnTurnPage(bool)));
    connect(this, SIGNAL(remove()), parent, SLOT(OnRemove()));
    connect(this, SIGNAL(downLoad()), parent, SLOT(OnDownLoad()));
    connect(this, SIGNAL(viewOrigin()), parent, SLOT(OnViewOrigin()));
}

CLabelButton *CControlPanel::AddButton(const char *objectName, const QString &image)
{
    auto *button = new CLabelButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    if (!image.isEmpty()) {
        // The image "fangda" gives "fangda", "fangda_select" twice and "fangda_grey".
        const QString selected = image + QStringLiteral("_select");
        button->SetImages(image, selected, selected, image + QStringLiteral("_grey"));
    }
    return button;
}

QList<CLabelButton *> CControlPanel::Buttons() const
{
    return {m_backward,
            m_forward,
            m_right,
            m_left,
            m_larger,
            m_smaller,
            m_download,
            m_remove,
            m_origin,
            m_originsize,
            m_adjustwnd};
}

CLabelButton *CControlPanel::Button(const QString &objectName) const
{
    for (CLabelButton *button : Buttons()) {
        if (button->objectName() == objectName)
            return button;
    }
    return nullptr;
}

void CControlPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the backdrop follows the bar's size; the buttons keep fixed places counted from the top
    // left corner.
    m_pic->setGeometry(rect());
    m_backward->setGeometry(22, 8, 24, 24);
    m_forward->setGeometry(56, 8, 24, 24);
    m_vline1->setGeometry(88, 14, 1, 12);
    m_right->setGeometry(109, 8, 24, 24);
    m_left->setGeometry(143, 8, 24, 24);
    m_originsize->setGeometry(177, 8, 24, 24);
    // The same rectangle as the 1:1 button, of which this one is the counterpart.
    m_adjustwnd->setGeometry(177, 8, 24, 24);
    m_larger->setGeometry(211, 8, 24, 24);
    m_smaller->setGeometry(245, 8, 24, 24);
    m_download->setGeometry(278, 8, 24, 24);
    m_remove->setGeometry(312, 8, 24, 24);
    m_vline2->setGeometry(346, 14, 1, 12);
    m_origin->setGeometry(366, 10, 44, 20);
}

// Relies on sender(), so it works only as a slot; called directly it finds no sender and does
// nothing.
void CControlPanel::OnBtnClick()
{
    QObject *button = sender();
    if (button == m_backward) {
        emit turnPage(false);
    } else if (button == m_forward) {
        emit turnPage(true);
    } else if (button == m_right) {
        emit rotate(true);
    } else if (button == m_left) {
        emit rotate(false);
    } else if (button == m_originsize) {
        // The window's slot runs inside the emit, on the same thread. The swap below comes after
        // it and overrides what the slot may have set through ShowAdjustWndButton.
        emit adjustWnd(false);
        m_originsize->hide();
        m_adjustwnd->show();
    } else if (button == m_adjustwnd) {
        emit adjustWnd(true);
        m_originsize->show();
        m_adjustwnd->hide();
    } else if (button == m_larger) {
        emit scale(true);
    } else if (button == m_smaller) {
        emit scale(false);
    } else if (button == m_download) {
        emit downLoad();
    } else if (button == m_remove) {
        emit remove();
    } else if (button == m_origin) {
        emit viewOrigin();
        // One request per picture: the button stays off until SetPictureReady is called with a
        // mode other than 1.
        m_origin->SetEnabled(false);
    }
}

void CControlPanel::ShowAdjustWndButton(bool show)
{
    // Changes only what is shown and emits nothing, so the window can call it from its own slots
    // without setting off another adjustWnd.
    m_originsize->setVisible(!show);
    m_adjustwnd->setVisible(show);
}

void CControlPanel::SetFileButtonsEnabled(bool enabled)
{
    for (CLabelButton *button : {m_backward, m_forward, m_download, m_remove})
        button->SetEnabled(enabled);
}

void CControlPanel::SetPictureReady(int mode)
{
    for (CLabelButton *button : Buttons())
        button->SetEnabled(true);
    // Comes after the loop, which enables this button too. Mode 0 leaves it on, mode 1 turns it
    // off.
    m_origin->SetEnabled(mode != 1);
}

void CControlPanel::SetLoading()
{
    for (CLabelButton *button : {m_backward, m_forward, m_download, m_remove})
        button->SetEnabled(true);
    for (CLabelButton *button :
         {m_right, m_left, m_originsize, m_adjustwnd, m_larger, m_smaller, m_origin})
        button->SetEnabled(false);
    // A new picture starts with 1:1 on offer again, though disabled until the picture is ready.
    m_originsize->show();
    m_adjustwnd->hide();
}

} // namespace photo
