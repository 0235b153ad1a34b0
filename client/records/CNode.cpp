#include "CNode.h"

#include <QFileInfo>
#include <QLocale>

CNode::CNode() = default;

CNode::~CNode() = default;

void CNode::SetName(QString name)
{
    m_name = name;
    m_typeText = QFileInfo(name).suffix().toUpper();
}

void CNode::SetSize(qint64 size)
{
    m_size = size;
    m_sizeText = QLocale::c().formattedDataSize(size, 2, QLocale::DataSizeTraditionalFormat);
}

void CNode::SetPropertyInfo(
    QString sizeText, int folderCount, int itemCount, int lastOpened, int time, int playLength)
{
    m_properties = {sizeText, folderCount, itemCount, lastOpened, time, playLength};
}
