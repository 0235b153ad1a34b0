/*
 * Keeps, through one watcher, the names in first-asked order and the latest picture for each.
 */
#include "ImageRecorder.h"

#include "common/widgets/WidgetHooks.h"

ImageRecorder::ImageRecorder()
{
    WidgetHooks::SetImageWatcherForTest([this](const QString &name, const QPixmap &image) {
        // A name asked again keeps its first place in the list, while its newest picture replaces
        // the old.
        if (!m_pictures.contains(name))
            m_names.append(name);
        m_pictures.insert(name, image);
    });
}

ImageRecorder::~ImageRecorder()
{
    // The watcher captures this, so it must not outlive the object.
    WidgetHooks::SetImageWatcherForTest({});
}

QStringList ImageRecorder::Names() const
{
    return m_names;
}

QStringList ImageRecorder::Blank() const
{
    QStringList blank;
    for (const QString &name : m_names) {
        if (m_pictures.value(name).isNull())
            blank.append(name);
    }
    return blank;
}

QPixmap ImageRecorder::Picture(const QString &name) const
{
    return m_pictures.value(name);
}

void ImageRecorder::Clear()
{
    m_names.clear();
    m_pictures.clear();
}
