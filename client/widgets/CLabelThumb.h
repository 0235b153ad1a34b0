#pragma once

#include <QLabel>
#include <QVariant>

// The picture at the head of a list row: an icon or thumbnail reduced to fit
// without distortion, optionally inside a folder picture, with a star mark and
// a caption strip. A clickable one reports plain left clicks and leaves every
// other click to the row, which selects with it.
class CLabelThumb : public QLabel
{
    Q_OBJECT
public:
    CLabelThumb();

    void SetCaption(const QString &text) { m_caption = text; }
    QString GetCaption() const { return m_caption; }
    void SetClickable(bool clickable) { m_clickable = clickable; }
    void SetData(const QVariant &data) { m_data = data; }
    QVariant GetData() const { return m_data; }
    void SetMarked(bool marked) { m_marked = marked; }
    // Where a square picture carries its star: lower for a folder.
    void SetFolderMark(bool folder) { m_folderMark = folder; }
    void SetFolderCover(bool cover) { m_folderCover = cover; }
    bool IsFolderCover() const { return m_folderCover; }

    // Where a picture of the given size lands in an area: reduced, never
    // enlarged, and centred.
    static QRect FitRect(const QSize &picture, const QSize &area);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool IsPlainLeftClick(QMouseEvent *event) const;
    void PaintCover(QPainter &painter, const QPixmap &picture);
    void PaintPicture(QPainter &painter, const QPixmap &picture);
    void PaintCaption(QPainter &painter);

    QString m_caption;
    bool m_clickable = false;
    QVariant m_data;
    bool m_marked = false;
    bool m_folderMark = false;
    bool m_folderCover = false;
};
