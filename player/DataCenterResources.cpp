// DataCenter: file-type icons and style sheets.
#include "DataCenter.h"
#include "common/ImageScale.h"
#include "common/widgets/ImageFolder.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace player {

namespace {
QStringList Words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

// Extensions that share one icon.
QString IconKey(QString extension)
{
    static const QStringList code
        = Words("h c cpp asm cs java asp aspx jsp prg js xml htm html bat bas cmd");
    static const QStringList spreadsheet = Words("xls xlt et ett xlsx xltx csv xlsb xlsm xltm");
    static const QStringList word = Words("doc docx wps dot wpt dotx docm dotm");
    static const QStringList presentation
        = Words("pptx ppt dps pps pot potx ppsx dpt pptm potm ppsm");
    static const QStringList text = Words("txt rtf lrc log");
    // The lists and the returned keys are lower case, so XLT becomes xlt and then xlsx. An
    // extension in no list, such as MP4, comes back as mp4 and serves as its own key.
    extension = extension.toLower();
    if (code.contains(extension))
        return QStringLiteral("code");
    if (spreadsheet.contains(extension))
        return QStringLiteral("xlsx");
    if (word.contains(extension))
        return QStringLiteral("docx");
    if (presentation.contains(extension))
        return QStringLiteral("ppt");
    if (text.contains(extension))
        return QStringLiteral("txt");
    if (extension == QLatin1String("tar"))
        return QStringLiteral("rar");
    return extension;
}
} // namespace

void DataCenter::Init()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the ratio falls back to 1.0.
    m_pixelRatio = screen ? screen->devicePixelRatio() : 1.0;
    // The file-type and definition badges are among the pictures every program
    // compiles in, one folder per scale; the player's own pictures come after.
    const char *const scales[] = {":/img/x1/", ":/img/x2/", ":/img/x3/"};
    const QMap<QString, QPixmap> own = LoadImageFolder(QStringLiteral(":/img/"));
    for (int i = 0; i < 3; ++i) {
        m_icons[i].insert(LoadImageFolder(QString::fromLatin1(scales[i])));
        // Inserting a map replaces the pictures already stored under the same names, so the order
        // matters: the player's own picture wins in each of the three scales.
        m_icons[i].insert(own);
    }
}

// One folder fills all three scale tables, so lookups find the same pictures whatever ratio is
// set.
void DataCenter::InitForTest(const QString &iconFolder, double pixelRatio)
{
    m_pixelRatio = pixelRatio;
    for (QMap<QString, QPixmap> &table : m_icons)
        table.insert(LoadImageFolder(iconFolder));
}

QPixmap DataCenter::GetPixmap(const QString &extension, bool large)
{
    // Scales count from 1 and tables from 0, so scale 2 reads m_icons[1]; Of must return 1 to 3
    // here.
    const QMap<QString, QPixmap> &table = m_icons[ImageScale::Of(m_pixelRatio, large) - 1];
    const auto found = table.constFind(IconKey(extension));
    // If there is no "unknown" picture either, value returns a null pixmap.
    return found != table.constEnd() ? *found : table.value(QStringLiteral("unknown"));
}

// An empty cache means not read yet, so a file that can't be opened, or that yields no text, is
// tried again on the next call.
QString DataCenter::ReadStyle(const QString &resource, QString *cache)
{
    if (cache->isEmpty()) {
        QFile file(resource);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // The text ends at the first NUL byte.
            *cache = QString::fromUtf8(
                bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
        }
    }
    return *cache;
}

QString DataCenter::GetVScrollBarQss()
{
    return ReadStyle(QStringLiteral(":/qss/vscrollbar.qss"), &m_vScrollBarQss);
}

QString DataCenter::GetHScrollBarQss()
{
    return ReadStyle(QStringLiteral(":/qss/hscrollbar.qss"), &m_hScrollBarQss);
}

} // namespace player
