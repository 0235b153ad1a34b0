#pragma once

#include "common/widgets/CBaseDialog.h"

class CNode;
class CTipWindow;
class QLabel;

// "文件属性": name, type, size, folder contents, times and a file's SHA-1 of
// one cloud item. It asks the service for the item's details once, 50 ms
// after LoadNode, and then shows what the node holds. The node belongs to the
// opener and must outlive the dialog.
class CFileInforWidget : public CBaseDialog
{
    Q_OBJECT
public:
    static constexpr int kFileHeight = 285;
    static constexpr int kFolderHeight = 299;

    explicit CFileInforWidget(QWidget *parent);

    void LoadNode(CNode *node);
    void UpdateInfo();

public slots:
    void on_sha1btn_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildForm();
    QLabel *AddLabel(QWidget *parent, const char *name, QRect geometry, const QString &text);
    void PlaceContents(bool openTimeShown);
    static QString ContentsText(int folders, int files, int playLong);
    QString Sha1() const;

    CTipWindow *m_tip = nullptr;
    CNode *m_node = nullptr;
    int m_loadTimer = 0;
    QLabel *m_name = nullptr;
    QLabel *m_type = nullptr;
    QLabel *m_size = nullptr;
    QLabel *m_create = nullptr;
    QLabel *m_modify = nullptr;
    QLabel *m_visitLabel = nullptr;
    QLabel *m_visit = nullptr;
    QLabel *m_includeLabel = nullptr;
    QLabel *m_include = nullptr;
    QWidget *m_sha1Row = nullptr;
    QLabel *m_sha1 = nullptr;
};
