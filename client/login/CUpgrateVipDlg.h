#pragma once

#include "common/widgets/CBaseDialog.h"

class CLabelButton;
class QLabel;

// The notice shown when the service refuses something for lack of VIP level
// or space: a picture header, a heading, an optional text with links, and one
// or two buttons that open the service's purchase pages. It grants nothing
// and reads no account state.
class CUpgrateVipDlg : public CBaseDialog
{
    Q_OBJECT
public:
    CUpgrateVipDlg(
        QWidget *parent, QString heading, QString text, bool showSecond, QString secondText);

    // Shows the dialog modally; the VIP tips of the API facade run it.
    static void
    Run(QWidget *parent, QString heading, QString text, bool showSecond, QString secondText);
    // The purchase pages of the second button: the trial VIP card, and the
    // space card (where a transfer's 扩容 goes as well).
    static QString TrialVipPage();
    static QString SpaceCardPage();

    void LayoutTitleBar() override;

public slots:
    void onUpgrate();

private:
    void CreateButtons(bool showSecond, const QString &secondText);
    void CreateLabels(const QString &heading, const QString &text);

    CLabelButton *m_upgradeButton = nullptr;
    CLabelButton *m_secondButton = nullptr;
    QLabel *m_headingLabel = nullptr;
    QLabel *m_textLabel = nullptr;
};
