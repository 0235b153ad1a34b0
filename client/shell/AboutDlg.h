#pragma once

#include "common/widgets/CBaseDialog.h"

class QLabel;

// The product's icon, slogan, running version, agreement links and copyright.
class AboutDlg : public CBaseDialog
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *parent);

    void InitTexts();

private:
    void BuildForm();

    QLabel *m_version = nullptr;
    QLabel *m_protocol = nullptr;
    QLabel *m_copyright = nullptr;
};
