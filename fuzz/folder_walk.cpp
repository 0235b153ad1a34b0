// The folder walk of a folder download and its two guards. The first byte
// picks: a cloud name made a local one (ValidFileName), a path judged against
// a folder (IsPathInside), or a walk's folder page and file page. The property
// throughout: nothing the service names lands outside the download folder.

#include "FuzzSupport.h"
#include "PathOracle.h"
#include "client/api/LocalNames.h"
#include "client/api/Requester.h"
#include "client/records/TransferCodes.h"
#include "client/transfer/CUtility.h"

#include <QDir>

#include <cstdlib>

namespace {
void Check(bool property)
{
    if (!property)
        std::abort();
}

QString DownloadFolder()
{
    return FuzzSupport::Home() + QStringLiteral("/downloads/");
}

void Name(const QByteArray &cloudName)
{
    QString name = QString::fromUtf8(cloudName);
    CUtility::ValidFileName(TRANSFER_DOWNLOAD, &name);
    const QString folder = DownloadFolder();
    Check(!name.contains(QLatin1Char('/')));
    // The name stays one part of the path, right below the folder.
    Check(PathOracle::Resolve(folder + name).size() == PathOracle::Resolve(folder).size() + 1);
    Check(IsPathInside(folder, folder + name));
}

QString Absolute(const QString &text)
{
    return text.startsWith(QLatin1Char('/')) ? text : QDir::currentPath() + '/' + text;
}

void Path(FuzzSupport::Input &input)
{
    const QString folder = QString::fromUtf8(input.Take(input.Byte()));
    const QString path = QString::fromUtf8(input.Rest());
    if (IsPathInside(folder, path))
        Check(PathOracle::IsStrictlyInside(Absolute(folder), Absolute(path)));
}

void Walk(FuzzSupport::Input &input)
{
    const int dirPageLength = input.Byte() * 256 + input.Byte();
    const QByteArray dirPage = input.Take(dirPageLength);
    const QByteArray filePage = input.Rest();
    const QString folder = DownloadFolder();
    Requester *requester = Requester::GetInstance();
    QMap<QString, QString> pathTable;
    QList<TransferElementInfo> list;
    int status = 0;
    requester->ParseAllDir(dirPage, folder, QStringLiteral("walked"), &pathTable, &list, &status);
    requester->CheckAllDirs(&list, &pathTable);
    requester->ParseAllFile(filePage, pathTable, &list, &status);
    for (const QString &path : qAsConst(pathTable))
        Check(PathOracle::IsStrictlyInside(folder, path));
    for (const TransferElementInfo &element : qAsConst(list)) {
        if (element.type == 0 && !element.path.isEmpty())
            Check(PathOracle::IsStrictlyInside(folder, element.path + element.localname));
        if (element.type == 1)
            Check(PathOracle::IsStrictlyInside(folder, element.path + "file"));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Start();
    FuzzSupport::Input input(data, size);
    switch (input.Byte() % 3) {
    case 0:
        Name(input.Rest());
        break;
    case 1:
        Path(input);
        break;
    default:
        Walk(input);
        break;
    }
    return 0;
}
