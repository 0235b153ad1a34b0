#pragma once

#include <QWidget>

class CFileLabelWidget;
class CLabelButton;
class CProgressBar;
class NavigatorWidget;
class QLabel;

// The main window's column beside the left bar: the navigator with its five
// entries, the label panel, the space display with its link to more space and
// the file-settings button. The window connects to its parts.
class MainLeftPanel : public QWidget
{
    Q_OBJECT
public:
    explicit MainLeftPanel(QWidget *parent);

    NavigatorWidget *Navigator() const { return m_navigator; }
    CFileLabelWidget *LabelPanel() const { return m_labelPanel; }
    CLabelButton *FileSettingButton() const { return m_fileSetting; }
    // The account's used share of its space and the "used/total" text.
    void ShowSpace(double usedRatio, const QString &text);
    // Places the parts in the panel's current size.
    void UpdateLayout();

private:
    void BuildForm();
    void InitNavigator();
    void InitSpaceLabel();
    void InitFileSettingButton();

    NavigatorWidget *m_navigator = nullptr;
    CProgressBar *m_spaceProgress = nullptr;
    QLabel *m_labelSpace = nullptr;
    QLabel *m_spaceAdd = nullptr;
    CFileLabelWidget *m_labelPanel = nullptr;
    CLabelButton *m_fileSetting = nullptr;
};
