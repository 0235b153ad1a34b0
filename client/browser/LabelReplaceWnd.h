#pragma once

#include "client/records/LabelInfo.h"
#include "common/widgets/CBaseDialog.h"

class CLabelButton;
class QLineEdit;
class QPushButton;

// Picks the label to look for on the selected files and the label to put
// in its place, each in a label dialog that allows one label.
class LabelReplaceWnd : public CBaseDialog
{
    Q_OBJECT
public:
    explicit LabelReplaceWnd(QWidget *parent = nullptr);

    void GetLabelIds(QString *findId, QString *replaceId) const;
    void OnReturnPressed() override;

public slots:
    void OnBtnClick();
    void OnCancel();
    void OnOk();

private:
    void BuildForm();
    QLineEdit *AddPicker(const char *frame, const char *edit, const char *button, int x, int y);

    QLineEdit *m_editFind = nullptr;
    QLineEdit *m_editReplace = nullptr;
    CLabelButton *m_selectFind = nullptr;
    CLabelButton *m_selectReplace = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    LabelInfo m_find;
    LabelInfo m_replace;
};
