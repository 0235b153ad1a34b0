#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

class CustomButton;

// The breadcrumb bar above a folder listing: the folders from the root to the
// current one as text buttons between ">" marks. A path of more than five
// folders shows the root, "..." and the last three; names are cut, widest
// first, until the row fits the bar. Buttons are made once and reused.
class CPathNavigator : public QWidget
{
    Q_OBJECT
public:
    // (folder id, name), the root first.
    using Path = QList<QPair<QString, QString>>;

    explicit CPathNavigator(QWidget *parent = nullptr);
    ~CPathNavigator() override;

    void SetPath(const Path *path);
    void FitButtons();
    // Asks for the folder above the current one, as a click on it would.
    void ClickParent();

    // The widths that fit the buttons' natural widths into the room: the
    // widest are cut to the next width level until the row fits.
    static QList<int> FitWidths(QList<int> widths, int room);

    const QList<CustomButton *> &GetButtons() const { return m_buttons; }

signals:
    void pathClicked(QString id);

public slots:
    void OnPathBtnClick();

private:
    void AddButton();
    void ShowEntry(int index, int shown, const Path &path);
    void PlaceButtons();
    int VisibleCount() const;

    int m_maxShown = 9;
    QList<CustomButton *> m_buttons;
};
