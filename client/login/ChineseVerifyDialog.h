#pragma once

#include "common/widgets/CBaseDialog.h"

struct ChineseVerifyForm;

// The Chinese-character captcha: the user clicks up to four characters of a
// grid of ten, in the order a picture shows them, and confirms. The dialog
// sends nothing itself: it emits each answer as signal_get_result, which its
// owner connects to repeat its own request, and the owner tells the dialog
// the verdict through slot_get_result.
// mode 0: login; 1: SMS-code request; anything else: the account-abnormal
// notice above the captcha.
class ChineseVerifyDialog : public CBaseDialog
{
    Q_OBJECT
public:
    ChineseVerifyDialog(QWidget *parent, int mode);
    ~ChineseVerifyDialog() override;

    void ResetVerifyCode();
    void SetRequestKind(int type, int mode);
    // The grid id (0 to 9, row by row) under pos in a grid of that size, or -1.
    static int GridIdAt(QPoint pos, QSize size);

    // A Return confirms the choice; it never accepts the dialog unchecked.
    void OnReturnPressed() override;

signals:
    void signal_get_result(QString code, int type);

public slots:
    void slot_get_result(bool isSuccess, QString error);
    void on_change_code_clicked();
    void on_actual_code_clicked();
    void on_verify_code_clicked();
    void on_delete_pic_clicked();
    void on_btn_confirm_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyMode(int mode);
    int FetchPicture(const QString &query, QPixmap *picture, QByteArray *reply) const;
    void LoadPicture();
    void LoadVerifyCodeList();
    void GetOneVerifycode(int id);
    void ShowError(const QString &text);
    QString Answer() const;

    ChineseVerifyForm *m_form;
    int m_type = 0;
    int m_chosen[4] = {-1, -1, -1, -1};
    int m_lastIndex = -1;
    QPoint m_gridClick;
    bool m_fetchingCharacter = false;
};
