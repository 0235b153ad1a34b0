#pragma once

#include <QWidget>

class CLabelButton;

// The narrow column of sections at the main window's left edge: files,
// devices, secret documents and records, and at the bottom transfers (with a
// count badge) and settings.
class CLeftCtrlBar : public QWidget
{
    Q_OBJECT
public:
    explicit CLeftCtrlBar(QWidget *parent);

    // Leaves the right-hand border line free.
    void UpdateLayout();
    void SetTransferCount(int count);
    // The section that reads as the current one: the transfers while their
    // page shows, the files otherwise.
    void SetTransfersCurrent(bool current);
    CLabelButton *GetFileButton() const { return m_labelFile; }
    CLabelButton *GetTransferButton() const { return m_labelTransfer; }

signals:
    void settingclicked();
    void transferclicked();

public slots:
    void OnBtnClick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CLabelButton *AddButton(const char *name,
                            const QString &caption,
                            const QString &image,
                            const QString &hoverImage);

    CLabelButton *m_labelFile;
    CLabelButton *m_labelDevice;
    CLabelButton *m_labelSecret;
    CLabelButton *m_labelRecord;
    CLabelButton *m_labelTransfer;
    CLabelButton *m_labelSetting;
};
