#pragma once

#include <QLabel>
#include <QPixmap>

namespace music {

// A play list row's number: its text when it has one, its picture (the
// playing mark) otherwise.
class CLabelThumb : public QLabel
{
    Q_OBJECT
public:
    explicit CLabelThumb(QWidget *parent = nullptr);

    void SetText(const QString &text) { m_text = text; }
    QString GetText() const { return m_text; }
    void SetPicture(const QPixmap &picture) { m_picture = picture; }
    bool HasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QPixmap m_picture;
};

} // namespace music
