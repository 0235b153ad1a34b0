#pragma once

#include "client/records/LabelInfo.h"
#include "client/widgets/LabelDragArea.h"
#include "common/widgets/CBaseDialog.h"

#include <QList>

class CFileLable;
class CLabelButton;
class CTipWindow;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The modal label dialog. Mode 0 picks the labels to put on files (from all
// labels or from a search, new ones typed in, reordered by dragging) and
// creates the new ones on confirmation; mode 1 renames and recolours one
// label; mode 2 creates one.
class LableEditWnd : public CBaseDialog, public LabelDragArea
{
    Q_OBJECT
public:
    // At most this many chosen labels; the search shows ten of its results.
    static const int kMaxChosen = 15;

    LableEditWnd(QWidget *parent, int mode);
    ~LableEditWnd() override;

    // type: 0 add, 1 replace, 2 find (one label only), 3 remove.
    void SetBatchMode(int type, bool on);
    void SetFileLabels(const QList<LabelInfo> &labels);
    void SetLabel(QString id, QString name, QString color, int isDefault);
    QStringList GetSelectedIds() const;
    void GetFirstLabel(QString *id, QString *name) const;
    QString GetMessage() const { return m_message; }
    void ShowTip(const QString &text, int kind);
    QRect GetDragArea() const override { return m_dragArea; }
    void SearchLabels(const QString &text);

    void LayoutTitleBar() override;
    void OnReturnPressed() override;

    // For tests and the gallery: the chips as the user sees them.
    const QList<CFileLable *> &GetChosenChips() const { return m_chosen; }
    const QList<CFileLable *> &GetAllLabelChips() const { return m_allChips; }
    const QList<CFileLable *> &GetResultChips() const { return m_pool; }
    int GetResultCount() const { return m_resultCount; }
    const QList<CLabelButton *> &GetColorButtons() const { return m_colorButtons; }
    QLineEdit *GetEdit() const { return m_edit; }
    QPushButton *GetConfirmButton() const { return m_confirm; }
    CTipWindow *GetTipWindow() const { return m_tip; }
    bool IsAllLabelsShown() const { return m_allShown; }

public slots:
    void onDragStart(QString name, int type, QRect rcLable);
    void onDragEnd();
    void onCloseLabel(CFileLable *label);
    void onTextChanged(QString name);
    void onClicked(QString name, int type, QString id);
    void onClicked();
    void on_confirm_clicked();
    void on_cancel_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void BuildForm();
    void BuildAllLabels();
    void BuildColorButtons();
    CFileLable *MakeChosenChip(const QString &name, int type, const QString &id);
    CFileLable *MakePickChip(QWidget *parent);
    int LayoutChosen(bool dragging);
    void LayoutAllLabels(int *y);
    void LayoutColors(int *y, int top);
    void ShowSearchGroup(bool searching);
    int IndexOfLabel(const QList<CFileLable *> &chips, const QString &name, int type) const;
    int FindChosen(const QString &name, const QString &id) const;
    void RemoveChosen(int index);
    void ConfirmLabelEdit();
    void ConfirmNewLabel();
    void ConfirmChosen();
    bool CreateNewLabels();
    static QString ColorText(int index);
    static int ColorIndex(const QString &color);
    static QString Entry(const QString &name, int colorIndex);

    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    int m_mode;
    CTipWindow *m_tip = nullptr;
    QRect m_dragArea;
    QList<CFileLable *> m_chosen;
    // The same chips in the order a drag has made so far.
    QList<CFileLable *> m_order;
    QLineEdit *m_edit = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_allContainer = nullptr;
    QList<CFileLable *> m_allChips;
    QList<CLabelButton *> m_colorButtons;
    QList<CFileLable *> m_pool;
    bool m_batch = false;
    int m_batchType = 0;
    QList<LabelInfo> m_fileLabels;
    int m_dragIndex = -1;
    bool m_allShown = false;
    bool m_colorsShown = false;
    bool m_resultsShown = false;
    bool m_scrollToTop = false;
    LabelInfo m_edited;
    int m_resultCount = 0;
    QString m_message;
    int m_searchTimer = 0;
    int m_colorIndex = 0;
    // Kept per dialog, so a second dialog searches the same text again.
    QString m_lastSearch;
};
