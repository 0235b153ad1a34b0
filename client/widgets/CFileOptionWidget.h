#pragma once

#include <QWidget>

class QMenu;

// The content of the files page's "文件筛选" popup: one button per file kind,
// each sending its kind id (0 all, 1 documents, 2 pictures, 3 music, 4 video,
// 5 archives, 6 applications). Rebuilt each time the popup opens.
class CFileOptionWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CFileOptionWidget(QMenu *parent = nullptr);

signals:
    void filter(int type);

public slots:
    void OnFilterBtnClick();

private:
    void AddKindButton(const char *name, const char *text, const QRect &geometry, int kind);
};
