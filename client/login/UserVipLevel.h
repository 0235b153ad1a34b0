#pragma once

#include <QLabel>

class QPainter;

// The painted VIP badge: the level's icon over the left end of a band in the
// level's colour that carries the level's name. Whatever pixmap or text the
// label holds is not drawn.
class UserVipLevel : public QLabel
{
    Q_OBJECT
public:
    explicit UserVipLevel(QWidget *parent = nullptr);

    void SetLevel(int level);
    int GetLevel() const { return m_level; }

    static QString GetIconName(int level);
    static QString GetLevelName(int level);
    static QColor GetLevelColor(int level);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawBackground(QPainter *painter);

    int m_level = 0;
};
