#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

// Records, while it lives, every name the widgets ask of WidgetHooks::Image
// and the picture each got, so a test can say which pictures a window found.
class ImageRecorder
{
public:
    ImageRecorder();
    ~ImageRecorder();
    ImageRecorder(const ImageRecorder &) = delete;
    ImageRecorder &operator=(const ImageRecorder &) = delete;

    // Each name once, in order of asking.
    QStringList Names() const;
    // The names that got a null picture.
    QStringList Blank() const;
    QPixmap Picture(const QString &name) const;
    void Clear();

private:
    QStringList m_names;
    QMap<QString, QPixmap> m_pictures;
};
