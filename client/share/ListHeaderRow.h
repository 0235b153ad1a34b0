#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CheckButton;
class QLabel;

// The column header over the share lists: the select-all box, the icon
// column, the name caption and the further captions, each centred and
// stretching unless it has a fixed width. The trailing spacer matches the
// rows' right margin.
class ListHeaderRow : public QWidget
{
    Q_OBJECT
public:
    struct Caption
    {
        QString text;
        int fixedWidth = 0;
        const char *objectName = nullptr;
        int minimumWidth = 0;
    };

    ListHeaderRow(QWidget *parent, const QList<Caption> &captions, int trailing = 20);

    CheckButton *GetCheckBox() const { return m_check; }
    QLabel *GetName() const { return m_name; }

private:
    CheckButton *m_check = nullptr;
    QLabel *m_name = nullptr;
};
