#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// Stands in for an empty list: a picture or an animation with a grey line
// and an optional grey sub-text under it, centred as one block.
class CPromptNothing : public QWidget
{
    Q_OBJECT
public:
    explicit CPromptNothing(QWidget *parent = nullptr);

    void SetText(const QString &text);
    // Lines are separated by "\n"; laid out at the next resize or picture.
    void SetSubText(const QString &text);
    void SetSubTextHidden(bool hidden);
    void SetImage(const QString &name);
    void SetMovie(const QString &fileName);
    void UpdateLayout();

    QLabel *GetPicture() const { return m_picture; }
    QLabel *GetTextLabel() const { return m_text; }
    QLabel *GetSubTextLabel() const { return m_subText; }
    QMovie *GetMovie() const { return m_movie; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QMovie *m_movie;
    QLabel *m_picture;
    QLabel *m_text;
    QLabel *m_subText;
};
