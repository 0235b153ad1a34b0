#pragma once

#include "client/records/CountryInfo.h"
#include "common/widgets/CBaseDialog.h"

#include <QList>
#include <QMultiMap>

class CLabelButton;
class QPushButton;

// Picks the country of a phone number from the list the passport host
// serves: a navigator of groups (the common countries and the letters A to
// Z), a grid of the chosen group's countries, and a bottom button that
// accepts with dial code 0, which callers read as no country chosen.
// mode: 0 login form, 1 SMS login, 2 registration, other values back.
class selectcountrydialog : public CBaseDialog
{
    Q_OBJECT
public:
    selectcountrydialog(QWidget *parent, int mode, QString countryCode);

    void GetSelection(CountryInfo *out) const;
    static QString GetGroupLabel(int index);

public slots:
    void on_button_clicked();
    void on_navigator_clicked();
    void on_country_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void BuildForm();
    void SetBackButtonText(int mode);
    bool getCountryList();
    void BuildNavigator();
    void EnsureCountryButtons(int count);
    void ShowGroup(int index);
    void PlaceCountryButtons();
    void SelectCountryButton(int index);
    void SelectNavigatorButton(int index);
    int FindGroupOf(const QString &countryCode) const;

    CountryInfo m_selected;
    QMultiMap<QString, CountryInfo> m_groups;
    QWidget *m_navigatorBar = nullptr;
    QList<CLabelButton *> m_navigatorButtons;
    int m_navigatorIndex = -1;
    QList<CLabelButton *> m_countryButtons;
    int m_countryIndex = -1;
    QPushButton *m_backButton = nullptr;
};
