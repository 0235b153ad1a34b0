#pragma once

#include <QWidget>

class CTipMain;
class DelayTimer;

// A tip in the middle of a page or dialog: a dark veil over the whole parent
// with a bar that shows progress or a short result. The page keeps one and
// reuses it for every tip.
class CTipDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CTipDialog(QWidget *parent);

    // kind: 0 loading, 1 information, 2 error, 3 success, any other a notice.
    void ShowTip(const QString &text, int kind, bool closable);
    // Hides the tip after 500 ms (slow) or 200 ms; a pending hide is not restarted.
    void HideLater(bool slow);
    void SetExtractId(int id);
    // The appeal page of an extraction refused for its contents, which the
    // bar's 查看 opens.
    static QString AppealUrl(int extractId);
    CTipMain *GetBar() const { return m_main; }
    bool IsHidePending() const;

signals:
    void closed();

public slots:
    void OnCloseBtnClick();
    void OnViewDetail();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CentreBar();

    CTipMain *m_main;
    DelayTimer *m_hideTimer;
    int m_extractId = 0;
};
