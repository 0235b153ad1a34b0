/*
 * Declares a row label whose setters store what is to be shown and whose paintEvent draws it all,
 * without using QLabel's own text. The link state lives in two flags that the mouse handlers
 * share.
 */
#pragma once

#include <QLabel>
#include <QVariant>

// The status column of transfer and offline-task rows: a coloured status
// word, a detail elided in the middle (red for errors) and an optional link.
class QStatusLabel : public QLabel
{
    Q_OBJECT
public:
    QStatusLabel();

    void SetStatus(const QString &status, const QString &detail, bool error);
    void SetLink(bool show, const QString &text);
    // Lasts until the next SetStatus, which puts the detail in its place.
    void SetToolTipText(const QString &text);
    void SetShowToolTip(bool show);
    // Kept for the caller; the label itself does not read it.
    void SetData(const QVariant &data);
    QVariant GetData() const { return m_data; }
    QString GetToolTipText() const { return m_toolTipText; }
    QString GetLinkText() const { return m_linkText; }
    QString GetStatus() const { return m_status; }
    QString GetDetail() const { return m_detail; }
    bool IsError() const { return m_error; }
    bool IsLinkShown() const { return m_linkShown; }

signals:
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect LinkArea() const;

    QString m_status;
    QString m_detail;
    bool m_error = false;
    bool m_linkShown = false;
    QString m_linkText = QStringLiteral("查看详情");
    // Updated by mouse moves and cleared when the pointer leaves.
    bool m_overLink = false;
    // Set while a left press that began on the link is held.
    bool m_pressed = false;
    QVariant m_data;
    QString m_toolTipText;
    bool m_showToolTip = true;
};
