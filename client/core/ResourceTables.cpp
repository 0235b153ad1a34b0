/*
 * Classifies file extensions, maps label colours to image names, and hands out style sheets and
 * user agents. The extension lists are built on first use and shared by the icon rule and the type
 * checks. Style sheets are cached when first read, without a lock. The label maps stay empty until
 * InitLabelColors has run. The user agents are the one part built under a guard for several
 * threads.
 */
#include "ResourceTables.h"

#include "GlobalFunctions.h"

#include <QFile>

#include <mutex>

namespace {
// Words must be parted by exactly one blank; a double blank would add an empty extension to the
// list.
QStringList Words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

const QStringList &CodeExtensions()
{
    // Built once, at the first call, which the language makes safe across threads; the returned
    // reference stays valid afterwards.
    static const QStringList list
        = Words("h c cpp asm cs java asp aspx jsp prg js xml htm html php bat bas cmd");
    return list;
}

const QStringList &ExcelExtensions()
{
    static const QStringList list = Words("xls xlt et ett xlsx xltx csv xlsb xlsm xltm");
    return list;
}

const QStringList &WordExtensions()
{
    static const QStringList list = Words("doc docx wps dot wpt dotx docm dotm");
    return list;
}

const QStringList &PptExtensions()
{
    static const QStringList list = Words("pptx ppt dps pps pot potx ppsx dpt pptm potm ppsm");
    return list;
}

const QStringList &TextExtensions()
{
    static const QStringList list = Words("txt rtf lrc log");
    return list;
}

struct LabelColor
{
    int number;
    const char *color;
    const char *image;
};

// The one source of all four label maps. Numbers, colours and image names must each stay unique,
// or a later row would replace an earlier one in a map.
constexpr LabelColor kLabelColors[] = {
    {1, "#FF4B30", "label_red"},
    {2, "#F78C26", "label_orange"},
    {3, "#FFC032", "label_yellow"},
    {4, "#43BA80", "label_green"},
    {5, "#2670FC", "label_blue"},
    {6, "#8B69FE", "label_purple"},
    {7, "#CCCCCC", "label_gray"},
};
} // namespace

QString ResourceTables::FoldIconName(QString name)
{
    // The lists hold lower-case words and compare by case, so "XLS" finds its icon only after this
    // step. The type checks below do not fold case: their callers must pass lower-case extensions.
    name = name.toLower();
    if (CodeExtensions().contains(name))
        return QStringLiteral("code");
    if (ExcelExtensions().contains(name))
        return QStringLiteral("xlsx");
    if (WordExtensions().contains(name))
        return QStringLiteral("docx");
    if (PptExtensions().contains(name))
        return QStringLiteral("ppt");
    if (TextExtensions().contains(name))
        return QStringLiteral("txt");
    // An extension in no list names its own image: "PDF" gives "pdf", and an empty one stays
    // empty.
    if (name == QLatin1String("tar"))
        return QStringLiteral("rar");
    return name;
}

void ResourceTables::ReadStyle(const char *resource, QString *cache, QString *out)
{
    // An empty cache means not read yet. If the resource cannot be opened, the caller gets an
    // empty style and the next call tries again.
    if (cache->isEmpty()) {
        QFile file(QString::fromLatin1(resource));
        if (file.open(QIODevice::ReadOnly))
            *cache = QString::fromLatin1(file.readAll());
    }
    *out = *cache;
}

void ResourceTables::GetHScrollBarStyle(QString *out)
{
    ReadStyle(":/qss/hscrollbar.qss", &m_hScrollBarStyle, out);
}

void ResourceTables::GetVScrollBarStyle(QString *out)
{
    ReadStyle(":/qss/vscrollbar.qss", &m_vScrollBarStyle, out);
}

void ResourceTables::GetMenuStyle(QString *out)
{
    ReadStyle(":/qss/menu.qss", &m_menuStyle, out);
}

bool ResourceTables::IsCodeFile(QString ext)
{
    return CodeExtensions().contains(ext);
}

bool ResourceTables::IsWordFile(QString ext)
{
    return WordExtensions().contains(ext);
}

bool ResourceTables::IsPptFile(QString ext)
{
    return PptExtensions().contains(ext);
}

bool ResourceTables::IsExcelFile(QString ext)
{
    return ExcelExtensions().contains(ext);
}

bool ResourceTables::IsTextFile(QString ext)
{
    return TextExtensions().contains(ext);
}

bool ResourceTables::IsDocumentFile(QString ext)
{
    // A file without an extension is never a document.
    if (ext.isEmpty())
        return false;
    return IsExcelFile(ext) || IsWordFile(ext) || IsPptFile(ext) || IsCodeFile(ext)
           || IsTextFile(ext);
}

bool ResourceTables::IsImageSupported(QString ext)
{
    // This lists the exceptions, so an unknown or empty extension counts as supported. Callers
    // must already know that the file is an image.
    static const QStringList notPreviewed = Words("raw svg img");
    return !notPreviewed.contains(ext);
}

bool ResourceTables::IsAudioSupported(QString ext)
{
    // Exceptions again, as for images: "wma" gives false, while "mp3" or an unknown extension
    // gives true.
    static const QStringList notPlayed = Words("amr tak wm mmf m4r ac3 ogg wma");
    return !notPlayed.contains(ext);
}

// Must run before the label getters are of use. Running it again only writes the same pairs.
void ResourceTables::InitLabelColors()
{
    for (const LabelColor &label : kLabelColors) {
        const QString color = QString::fromLatin1(label.color);
        const QString image = QString::fromLatin1(label.image);
        // The first row, for example, links "#FF4B30" with "label_red" in both directions, and the
        // same colour with number 1 in both directions. Colours are looked up as text, so their
        // spelling must match the table, capitals included.
        m_labelColorIcons.insert(color, image);
        m_labelIconColors.insert(image, color);
        m_labelColorList.insert(color, label.number);
        m_labelColorIndex.insert(label.number, color);
    }
}

QMap<QString, QString> ResourceTables::GetLabelColorIcons()
{
    return m_labelColorIcons;
}

QMap<QString, QString> ResourceTables::GetLabelIconColors()
{
    return m_labelIconColors;
}

void ResourceTables::GetLabelColorList(QMap<QString, int> *out)
{
    *out = m_labelColorList;
}

void ResourceTables::GetLabelColorIndex(QMap<int, QString> *out)
{
    *out = m_labelColorIndex;
}

QString ResourceTables::GetUserAgent()
{
    // Each getter builds both strings first, so the order in which they are asked for does not
    // matter.
    BuildUserAgents();
    return m_userAgent;
}

QString ResourceTables::GetWebUserAgent()
{
    BuildUserAgents();
    return m_webUserAgent;
}

void ResourceTables::BuildUserAgents()
{
    // Asked first from whichever thread sends first; written once, read only after.
    std::call_once(m_userAgentsBuilt, [this] {
        // The version is read at this one moment, so an application version set later no longer
        // shows in the user agents.
        const QString system = QStringLiteral("Windows NT/%1").arg(GetKernelVersion());
        // Passing both values in one arg call fills both places at once, so a "%" in the system
        // text is not taken for a place to fill.
        m_userAgent = QStringLiteral("Mozilla/5.0; %1; VynDesktop/%2").arg(system, GetAppVersion());
        m_webUserAgent = QStringLiteral("Mozilla/5.0; %1; AppleWebKit VynDesktop/%2")
                             .arg(system, GetAppVersion());
    });
}
