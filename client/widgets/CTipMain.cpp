/*
 * Builds the bar shown inside a tip overlay and sizes it to its text. SetContent sets the text and
 * the visibility of the button and link first, restyles through ApplyKind only when the kind
 * changes, and then runs LayOut, which reads those visibilities. Loading shows the frames of an
 * animation and the other kinds a still image in the same label. Clicks go straight to the owning
 * overlay's slots.
 */
#include "CTipMain.h"

#include "CTipDialog.h"
#include "ImageButton.h"
#include "TextMeasures.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/StyledBackground.h"
#include "common/widgets/WidgetHooks.h"

#include <QLabel>
#include <QMovie>
#include <QPainter>

namespace {
const int kHeight = 44;
const int kMinWidth = 200;
const int kIconSide = 16;
const int kTextLeft = 16 + 24;

struct KindLook
{
    const char *image;
    const char *style;
};

KindLook LookOf(int kind)
{
    static const char *const dark = "color:#ffffff; background-color:#48535C; border-radius:4px;";
    switch (kind) {
    case CTipMain::Loading:
        return {nullptr, dark};
    case CTipMain::Information:
        return {"Tips_infor", dark};
    case CTipMain::Error:
        return {"Tips_error", "color:#ffffff; background-color:#FF4B30; border-radius:4px;"};
    case CTipMain::Success:
        return {"Tips_success", "color:#ffffff; background-color:#009670; border-radius:4px;"};
    default:
        return {"Tips_king", "color:#924C1A; background-color:#FFE296; border-radius:4px;"};
    }
}
} // namespace

CTipMain::CTipMain(CTipDialog *owner)
    : QWidget(owner)
    , m_owner(owner)
    , m_icon(new QLabel(this))
    , m_movie(new QMovie(QStringLiteral(":img/movie/loadding@2x.gif"), QByteArray(), this))
    , m_text(new QLabel(this))
    , m_close(new ImageButton(this))
    , m_link(new CLabelButton(this))
{
    setFixedHeight(kHeight);
    m_icon->setScaledContents(true);
    m_close->setScaledContents(true);
    // Tip texts may come from replies: never markup.
    m_text->setTextFormat(Qt::PlainText);
    m_link->SetText(QStringLiteral("查看"));
    m_link->SetBorderColors(Qt::white, Qt::white);
    m_link->hide();
    // Frames go in as pixmaps: a label scales a movie's "@2x" frames to half its size.
    connect(m_movie, &QMovie::frameChanged, this, [this] {
        // Frames are taken only while loading, so one that arrives late cannot replace a still
        // icon.
        if (m_kind == Loading)
            m_icon->setPixmap(m_movie->currentPixmap());
    });
    connect(m_close, &ImageButton::clicked, owner, &CTipDialog::OnCloseBtnClick);
    connect(m_link, &CLabelButton::clicked, owner, &CTipDialog::OnViewDetail);
}

bool CTipMain::SetContent(const QString &text, int kind, bool closable)
{
    m_text->setText(text);
    m_close->setVisible(closable);
    // The link depends on the wording, not on the kind, and is decided again on each call, so a
    // matching text brings it back after HideLink.
    m_link->setVisible(text.contains(QStringLiteral("违规")));
    const bool changed = kind != m_kind;
    if (changed)
        ApplyKind(kind);
    if (closable) {
        // Also when only the button appears, or it would show no image.
        m_close->setPixmap(WidgetHooks::Image(m_kind == Notice ? QStringLiteral("Tips_delete_grey")
                                                               : QStringLiteral("Tips_delete")));
    }
    LayOut(GetTextWidth(text));
    return changed;
}

void CTipMain::ApplyKind(int kind)
{
    // Set before the movie starts, because the frame handler drops frames while the kind is not
    // Loading.
    m_kind = kind;
    m_movie->stop();
    const KindLook look = LookOf(kind);
    setStyleSheet(QString::fromLatin1(look.style));
    if (kind == Loading) {
        m_movie->start();
    } else {
        m_icon->setPixmap(WidgetHooks::Image(QString::fromLatin1(look.image)));
    }
}

void CTipMain::LayOut(int textWidth)
{
    // isHidden() rather than isVisible(), since children count as not visible until the overlay
    // itself is shown, and this can run before that.
    const bool link = !m_link->isHidden();
    const bool close = !m_close->isHidden();
    // Text 100 wide with a close button needs 50 + 100 + 5 + 38 = 193 and is raised to 200; text
    // 200 wide gives 293, with the button at 269, past the text's end at 245.
    const int w = qMax(kMinWidth, (link ? 100 : 50) + textWidth + 5 + (close ? 38 : 0));
    setFixedWidth(w);
    const int h = height();
    m_icon->setGeometry(16, (h - kIconSide) / 2, kIconSide, kIconSide);
    m_text->setGeometry(kTextLeft, 0, textWidth + 5, h);
    m_link->setGeometry(w - 80, (h - 25) / 2, 40, 25);
    if (close)
        m_close->setGeometry(w - 24, (h - 14) / 2, 14, 14);
}

void CTipMain::HideLink()
{
    m_link->hide();
}

void CTipMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PaintStyledBackground(this, painter);
}
