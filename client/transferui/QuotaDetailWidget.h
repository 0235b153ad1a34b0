#pragma once

#include <QWidget>

class CLabelButton;
struct QuotaInfo;

// The quota pop-up's content: this month's packages with their remaining and
// total counts, then the month's total, used and remaining counts, and a
// help button to the quota help page. It shows the quota it was built with.
class QuotaDetailWidget : public QWidget
{
    Q_OBJECT
public:
    QuotaDetailWidget(QWidget *parent, QuotaInfo *quota);

    // The help page the button opens.
    static QString HelpUrl();

public slots:
    void OnBtnClick();

private:
    void BuildForm();
    void Init(const QuotaInfo &quota);

    CLabelButton *m_help = nullptr;
};
