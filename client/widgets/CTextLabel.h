#pragma once

#include <QLabel>
#include <QList>
#include <QVariant>

class CEdit;

// The name of an entry in a list row: elided in the middle to the room its
// marks leave, with star, hidden and lock marks, label colour dots, an optional
// review notice, link behaviour and inline renaming.
class CTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CTextLabel(QWidget *parent = nullptr);

    void SetFullText(const QString &text);
    // For a row rebound to another entry: an empty field clears what the row
    // showed for the former entry, which SetFullText leaves in place.
    void SetRowText(const QString &text);
    QString GetFullText() const { return m_fullText; }
    void SetData(const QVariant &data);
    QVariant GetData() const { return m_data; }
    // layout: 0 for a list row, non-zero for a grid cell.
    void SetStarIcon(bool on, int layout);
    void SetHiddenIcon(bool on, int layout);
    void SetLockIcon(bool on, int layout);
    void SetLabelColors(const QStringList &colors);
    // 0 none, 1 the file contains violating content, 2 under review.
    void SetAuditState(int state);
    void ClearEditFlag();
    // extension: of the current name, without its dot, or empty.
    void StartRename(const QString &extension);
    void UpdateElidedText();
    CEdit *GetEditor() const { return m_editor; }

signals:
    void clicked();
    // A plain left press on the name, before any release.
    void pressed();
    void renameFinished(QString id, QString new_name, QString old_name);

public slots:
    void OnRenameFinished(QString id, bool isRename);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int TextRoom() const;
    QRect NameArea() const;
    void SetOverText(bool over);
    // The pointer came over the name: the link's look and hand cursor.
    void EnterText();
    void PaintText(QPainter &painter);
    int PaintMarks(QPainter &painter);
    void PaintColorDots(QPainter &painter, int x);
    QString EditText() const;
    void FinishRename(const QString &id, QString name);
    void FinishNewFolder(const QString &id, QString name);

    bool m_overText = false;
    bool m_pressed = false;
    bool m_hidden = false;
    bool m_star = false;
    bool m_lock = false;
    int m_auditState = 0;
    int m_layout = 0;
    qint64 m_lastClick = 0;
    bool m_handOnlyOverText = true;
    QString m_fullText;
    QVariant m_data;
    // The entry this name showed when its last press took it; null when that
    // press went on to the row.
    QVariant m_pressedData;
    CEdit *m_editor = nullptr;
    QString m_extension;
    QList<int> m_labelColors;
};
