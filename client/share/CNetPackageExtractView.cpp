#include "CNetPackageExtractView.h"

#include "CNetPackageExtractItem.h"
#include "client/api/Requester.h"
#include "client/records/CFileNode.h"
#include "client/widgets/CustomListWidget.h"
#include "common/Logger.h"
#include "common/ServiceHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QUrl>

namespace {
// How the top level of an archive is addressed.
const QString kTopLevel = QStringLiteral("文件");

QString Encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

CNetPackageExtractView::CNetPackageExtractView(QWidget *parent, int itemWidth, int itemHeight)
    : CListView(parent, itemWidth, itemHeight)
{}

void CNetPackageExtractView::OpenArchive(QString pickCode)
{
    m_pickCode = pickCode;
    SetNavPositon(QString(), kTopLevel);
}

void CNetPackageExtractView::SetNavPositon(QString name, QString paths)
{
    if (name == m_name && paths == m_paths && !m_hasFile && m_node.GetId() == paths + "/" + name)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG,
                                 "%s:SetNavPosition : %s %s",
                                 "CNetPackageExtractView::SetNavPositon",
                                 qPrintable(name),
                                 qPrintable(paths));
    m_name = name;
    m_paths = paths;
    QString error;
    if (FillData(&error)) {
        emit updatePath();
        return;
    }
    emit notifyMessage(error.isEmpty() ? QStringLiteral("加载解压列表失败，请再次尝试！") : error,
                       2);
}

bool CNetPackageExtractView::FillData(QString *error)
{
    const QString key = m_paths + QLatin1Char('/') + m_name;
    const bool changed = key != m_node.GetId();
    if (changed) {
        m_node.Clear();
        m_node.SetId(QString());
        m_nextMarker.clear();
        m_hasFile = false;
    }
    if (!changed && !m_hasFile)
        return true;
    m_hasFile = false;
    if (!GetExtractInfo(error))
        return false;
    Logger::GetInstance()->Write(
        LOG_INFO, "fill data : %s %s", qPrintable(m_paths), qPrintable(m_name));
    m_node.SetId(key);
    SetData(m_node.GetChildren(), changed, true);
    return true;
}

QString CNetPackageExtractView::ExtractInfoQuery(QString pickCode,
                                                 QString marker,
                                                 QString name,
                                                 QString paths)
{
    return QStringLiteral("?pick_code=%1&page_count=%2&next_marker=%3&file_name=%4&paths=%5")
        .arg(pickCode)
        .arg(kBatchSize)
        .arg(Encoded(marker), Encoded(name), Encoded(paths));
}

bool CNetPackageExtractView::GetExtractInfo(QString *error)
{
    Requester::ApiCall call;
    call.url = ServiceHosts::Url(ServiceHosts::kApi, QStringLiteral("/pc/ufile/extract_info"))
               + ExtractInfoQuery(m_pickCode, m_nextMarker, m_name, m_paths);
    QByteArray reply;
    if (Requester::Send(call, &reply) != 0) {
        *error = QStringLiteral("网络异常，请刷新重试");
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     "%s failed! out is %s!",
                                     "CNetPackageExtractView::GetExtractInfo",
                                     reply.constData());
        return false;
    }
    return ParseGetExtractInfoResp(reply, &m_node, &m_nextMarker, &m_hasFile, error);
}

bool CNetPackageExtractView::ParseGetExtractInfoResp(
    const QByteArray &reply, CDirNode *node, QString *marker, bool *hasFile, QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    if (!document.isObject()) {
        *error = QStringLiteral("解析接收接口失败！");
        return false;
    }
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("state")).toBool()) {
        *error = object.value(QStringLiteral("message")).toString();
        Logger::GetInstance()->Write(LOG_INFO,
                                     "%s:parse failed! error is %s",
                                     "CNetPackageExtractView::ParseGetExtractInfoResp",
                                     qPrintable(*error));
        return false;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    *marker = data.value(QStringLiteral("next_marker")).toString();
    // Only the text "true" counts: a JSON boolean leaves nothing more to fetch.
    *hasFile = data.value(QStringLiteral("has_file")).toString() == QLatin1String("true");
    for (const QJsonValue &value : data.value(QStringLiteral("list")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("file_name")).toString();
        if (item.value(QStringLiteral("file_category")).toInt() != 0) {
            CFileNode file;
            file.SetId(name);
            file.SetName(name);
            file.SetType(1);
            file.SetFileExt(item.value(QStringLiteral("ico")).toString());
            file.SetSize(qint64(item.value(QStringLiteral("size")).toDouble()));
            node->AddChild(&file);
        } else {
            CDirNode folder;
            folder.SetId(name);
            folder.SetName(name);
            folder.SetType(0);
            node->AddChild(&folder);
        }
    }
    const QJsonArray levels = data.value(QStringLiteral("paths")).toArray();
    for (int i = 0; i < levels.size(); ++i) {
        node->AddPath(QString::number(i),
                      levels.at(i).toObject().value(QStringLiteral("file_name")).toString());
    }
    return true;
}

void CNetPackageExtractView::GetSelection(QString *folderPath,
                                          QStringList *files,
                                          QStringList *folders) const
{
    *folderPath = m_name.isEmpty() ? m_paths : m_paths + QLatin1Char('/') + m_name;
    for (const QString &id : GetSelectedIds()) {
        CNode *entry = nullptr;
        m_node.GetChildById(id, &entry);
        if (!entry)
            continue;
        (entry->GetType() == 0 ? folders : files)->append(entry->GetName());
    }
}

void CNetPackageExtractView::OpenItem(QString id)
{
    CNode *entry = nullptr;
    m_node.GetChildById(id, &entry);
    if (!entry)
        return;
    if (entry->GetType() != 0) {
        CListView::OpenItem(id);
        return;
    }
    QStringList levels;
    for (const auto &level : m_node.GetPath())
        levels.append(level.second);
    ClearSelection();
    SetNavPositon(id, levels.join(QLatin1Char('/')));
}

void CNetPackageExtractView::OnPathClicked(QString id)
{
    const CDirNode::Path &path = m_node.GetPath();
    bool isNumber = false;
    const int level = id.toInt(&isNumber);
    if (id == QLatin1String("0") || !isNumber || level < 0 || level >= path.size()) {
        SetNavPositon(QString(), kTopLevel);
        return;
    }
    QStringList above;
    for (int i = 0; i < level; ++i)
        above.append(path.at(i).second);
    SetNavPositon(path.at(level).second, above.join(QLatin1Char('/')));
}

void CNetPackageExtractView::OnScrollTo(int value)
{
    const int maximum = GetScrollBar()->maximum();
    const int page = m_node.GetFirstUnloadedPage();
    if ((page < 0 && !m_hasFile) || maximum <= 0 || double(value) / maximum <= 0.5)
        return;
    Logger::GetInstance()->Write(LOG_DEBUG, "will load extra: %s %d", qPrintable(m_name), page);
    SetNavPositon(m_name, m_paths);
}

void CNetPackageExtractView::CreateItem()
{
    auto *item = new CNetPackageExtractItem(GetList(), GetItemWidth(), GetItemHeight());
    item->InitUi();
    AppendItem(item);
}

void CNetPackageExtractView::FillItems()
{
    BindRows([](CListItem *row, CNode *entry) {
        static_cast<CNetPackageExtractItem *>(row)->SetData(entry);
    });
}

void CNetPackageExtractView::OpenSelected() {}

void CNetPackageExtractView::OnViewModeChanged() {}
