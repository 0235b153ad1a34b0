/*
 * Lays a translucent veil over the parent and keeps a message bar centred on it. ShowTip hands the
 * content to the bar, refits the veil and shows it, while HideLater starts the timer whose timeout
 * hides it. Clicks in the bar return through two slots, one announcing the close and one opening
 * the appeal page.
 */
#include "CTipDialog.h"

#include "CTipMain.h"
#include "common/AppealLink.h"
#include "common/DelayTimer.h"
#include "common/widgets/StyledBackground.h"
#include "common/widgets/WidgetHooks.h"

#include <QPainter>

CTipDialog::CTipDialog(QWidget *parent)
    : QWidget(parent)
    , m_main(new CTipMain(this))
    , m_hideTimer(new DelayTimer(this))
{
    connect(m_hideTimer, &DelayTimer::timeout, this, &QWidget::hide);
    // The name limits the style sheet to the veil, so the bar and its children do not take on this
    // background.
    setObjectName(QStringLiteral("tipdlg"));
    setStyleSheet(QStringLiteral("#tipdlg{background: rgba(0, 0, 0, 60);}"));
    hide();
}

void CTipDialog::ShowTip(const QString &text, int kind, bool closable)
{
    const bool changed = m_main->SetContent(text, kind, closable);
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // The bar's width follows the text, so it needs centring even when the veil keeps its size and
    // gets no resize event.
    CentreBar();
    if (!changed && !isHidden())
        return;
    m_hideTimer->Stop();
    raise();
    show();
}

void CTipDialog::HideLater(bool slow)
{
    if (isHidden() || m_hideTimer->IsActive())
        return;
    m_hideTimer->Start(slow ? 500 : 200);
}

bool CTipDialog::IsHidePending() const
{
    return m_hideTimer->IsActive();
}

void CTipDialog::SetExtractId(int id)
{
    m_extractId = id;
}

void CTipDialog::OnCloseBtnClick()
{
    m_main->HideLink();
    emit closed();
}

void CTipDialog::OnViewDetail()
{
    WidgetHooks::OpenUrl(AppealUrl(m_extractId), QString());
}

QString CTipDialog::AppealUrl(int extractId)
{
    return AppealPageUrl(QStringLiteral("showType=yunUnzip&extract_id=%1").arg(extractId));
}

void CTipDialog::CentreBar()
{
    m_main->move((width() - m_main->width()) / 2, (height() - m_main->height()) / 2);
}

void CTipDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CentreBar();
}

void CTipDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}
