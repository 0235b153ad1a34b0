#pragma once

#include <QWidget>

// A dark bubble whose small triangle points at a spot, used for input
// warnings. It grows upward from the spot and breaks a long text into lines.
class TriangleTip : public QWidget
{
    Q_OBJECT
public:
    TriangleTip(QWidget *parent, bool rightAligned);

    void ShowAt(QPoint global, const QString &text);
    void UpdateGeometry();
    // The text as shown, with the line feeds the breaking put in.
    QString GetText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString BreakLines(const QFontMetrics &metrics, int lineRoom) const;

    int m_anchorX = 50;
    int m_anchorY = 40;
    QString m_text = QStringLiteral("提示");
    int m_minHeight = 26;
    bool m_rightAligned;
};
