/*
 * Lays out a list's column captions once, in the constructor, from left to right between two fixed
 * margins. The name label gets neither a width nor a stretch here; ReceiveUI sets its width
 * through GetName whenever it lays itself out.
 */
#include "ListHeaderRow.h"

#include "common/widgets/CheckButton.h"

#include <QHBoxLayout>
#include <QLabel>

ListHeaderRow::ListHeaderRow(QWidget *parent, const QList<Caption> &captions, int trailing)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_fileheader"));
    // A QWidget subclass does not paint a style sheet background on its own; without this
    // attribute the gradient below would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "#widget_fileheader{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, "
        "y2:0, stop:0 rgba(225, 225, 225, 100), stop:1 rgba(225, 225, 225, 100));}"
        "#widget_fileheader QLabel{background:transparent;}"));
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacerItem(new QSpacerItem(15, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    m_check = new CheckButton(this);
    m_check->setObjectName(QStringLiteral("checkBox"));
    m_check->setFixedSize(14, 14);
    box->addWidget(m_check);
    box->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("labelIcon"));
    icon->setFixedSize(22, 22);
    box->addWidget(icon);
    m_name = new QLabel(QStringLiteral("名称"), this);
    m_name->setObjectName(QStringLiteral("labelName"));
    m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    box->addWidget(m_name);
    for (const Caption &caption : captions) {
        auto *label = new QLabel(caption.text, this);
        label->setAlignment(Qt::AlignCenter);
        if (caption.objectName)
            label->setObjectName(QString::fromLatin1(caption.objectName));
        label->setMinimumWidth(caption.minimumWidth);
        // A fixed width overrides the minimum set above and takes no stretch. With ReceiveUI's
        // widths of 0, 0, 0 and 180, the first three captions share the spare width and the last
        // stays at 180.
        if (caption.fixedWidth > 0) {
            label->setFixedWidth(caption.fixedWidth);
            box->addWidget(label);
        } else {
            box->addWidget(label, 1);
        }
    }
    box->addSpacerItem(new QSpacerItem(trailing, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
}
