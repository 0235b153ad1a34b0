/*
 * Holds pointers that are null until SetupUi creates the widgets; their Qt parents own them, so
 * deleting this struct deletes no widget.
 */
#pragma once

class ImageButton;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// The captcha dialog's form: its children, named for connection by name.
struct ChineseVerifyForm
{
    QWidget *widget_main = nullptr;
    QLabel *title = nullptr;
    QLabel *error_tip = nullptr;
    // Index 0 is the leftmost place and takes the first chosen character.
    QLabel *pics[4] = {};
    ImageButton *delete_pic = nullptr;
    ImageButton *actual_code = nullptr;
    QPushButton *change_code = nullptr;
    QLabel *title2 = nullptr;
    ImageButton *verify_code = nullptr;
    QPushButton *btn_confirm = nullptr;
    QLabel *warntip = nullptr;

    void SetupUi(QDialog *dialog);

private:
    void SetupChoiceRow(QWidget *parent);
    void SetupPictureRow(QWidget *parent);
};
