#pragma once

#include <QLabel>
#include <QVariant>

// An image tick box with an optional text after it. It swallows the mouse so
// that the row under it does not react to a click on the box.
class CheckButton : public QLabel
{
    Q_OBJECT
public:
    explicit CheckButton(QWidget *parent = nullptr);

    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    void SetSelectImage(const QString &name);
    void SetUnselectImage(const QString &name);
    void SetBoxVisible(bool visible);
    void AdjustWidth();
    // A value the owner keeps with the box, such as the id of its row.
    void SetData(const QVariant &data) { m_data = data; }
    QVariant GetData() const { return m_data; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_checked = false;
    bool m_boxVisible = true;
    QVariant m_data;
    QString m_selectImage = QStringLiteral("Select");
    QString m_unselectImage = QStringLiteral("Unselect");
};
