/*
 * Fills the fake service with the demo's four accounts and lets the demo act for the main one:
 * queue its messages, sign it in, and move its tasks on. AddDemoAccounts comes first, because the
 * other functions work on the record it fills for kMainUserId. Changes to the service's state run
 * inside FakeService::Edit, which hands back what its callback returns; the message server is fed
 * outside of it, from a copy of the profile.
 */
#include "DemoAccounts.h"

#include "DemoDrive.h"
#include "FakeExtractRoutes.h"
#include "FakeOfflineTasks.h"
#include "FakePassport.h"
#include "FakeRouteHelpers.h"
#include "FakeService.h"
#include "FakeTwoStep.h"
#include "FakeUserInfoRoutes.h"
#include "common/ServiceHosts.h"
#include "testing/fakemsgserver/FakeMessages.h"
#include "testing/fakemsgserver/FakeMsgServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace {
// The functions below find the main account by this id, since its name is chosen by the caller.
constexpr qint64 kMainUserId = 10001;
// The ten lowest bits set, 1023 in decimal. AddDemoMessages sends the same value on from the
// profile.
constexpr int kYearlyVipMark = 0x3FF;

// A face picture in the account's own colour.
QByteArray FaceImage(const QColor &color)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawEllipse(QPointF(48, 38), 18, 18);
    // Reaches from y = 62 to 112 in a picture 96 high, so the lower edge cuts the ellipse off and
    // it looks like shoulders under the head.
    painter.drawEllipse(QRectF(18, 62, 60, 50));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A two-page PDF with Chinese text, as a document of the demo drive.
QByteArray DemoPdf()
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("年度报告"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(16);
    painter.setFont(font);
    // Positions are in the writer's units, 1200 to the inch by default, so x = 600 is half an inch
    // in from the margin.
    painter.drawText(QPointF(600, 900), QStringLiteral("年度报告 2024"));
    font.setPointSize(11);
    painter.setFont(font);
    painter.drawText(QPointF(600, 1600), QStringLiteral("一、全年用户数增长百分之三十。"));
    writer.newPage();
    painter.drawText(QPointF(600, 900), QStringLiteral("二、来年计划：提升上传与下载速度。"));
    // Ending the painter completes the PDF in the buffer; the bytes returned before that would
    // lack the end of the document.
    painter.end();
    return pdf;
}

// The "文档" folder: a PDF, and a text whose preview the service takes a few polls to make.
void AddDocuments(FakeState &state, qint64 userId)
{
    const qint64 folder = FakeRouteHelpers::AddFolder(state, userId, 0, QStringLiteral("文档"));
    FakeEntry pdf;
    pdf.userId = userId;
    pdf.parentId = folder;
    pdf.name = QStringLiteral("年度报告.pdf");
    pdf.content = DemoPdf();
    state.AddEntry(pdf);
    // Starts as a copy to take over the owner and the folder; the name and content are then
    // replaced.
    FakeEntry text = pdf;
    text.name = QStringLiteral("会议纪要.txt");
    text.content = QStringLiteral("会议纪要\n\n时间：周一上午十点\n议题：新版客户端发布计划\n"
                                  "结论：下周三发布测试版。\n")
                       .toUtf8();
    text.fields.insert(QStringLiteral("preview_polls"), 3);
    state.AddEntry(text);
}

// A share of the account demo-captcha that the main account can open and save
// from: a folder with two files behind an access code.
void AddDemoReceivedShare(FakeState &state, qint64 ownerId)
{
    const qint64 folder
        = FakeRouteHelpers::AddFolder(state, ownerId, 0, QStringLiteral("旅行攻略"));
    FakeEntry plan;
    plan.userId = ownerId;
    plan.parentId = folder;
    plan.name = QStringLiteral("行程.txt");
    plan.content = QStringLiteral("第一天：西湖\n第二天：灵隐寺\n").toUtf8();
    state.AddEntry(plan);
    FakeEntry budget = plan;
    budget.name = QStringLiteral("预算.txt");
    budget.content = QStringLiteral("交通 800\n住宿 1200\n").toUtf8();
    state.AddEntry(budget);
    FakeShare share;
    // Only the folder is listed; the two files are reached through it.
    share.fileIds = {folder};
    share.receiveCode = QStringLiteral("v6n3");
    share.createTime = state.Now() - 86400;
    share.expireTime = state.Now() + 30 * 86400;
    share.duration = QStringLiteral("30");
    // The key is the share's own code, which is separate from the access code in receiveCode.
    state.Record(ownerId).shares.insert(QStringLiteral("dm2shr8k4p7"), share);
}

void AddAccount(FakeState &state,
                qint64 userId,
                const QString &name,
                const QString &password,
                const QColor &color)
{
    state.AddAccount(userId, name, password);
    FakeProfile &profile = state.Record(userId).profile;
    profile.faceUrl = FakeFaceUrl(ServiceHosts::Host("face"), userId);
    profile.faceImage = FaceImage(color);
    // 36 GiB, or 38654705664 bytes. The cast comes before the shift because the result does not
    // fit in 32 bits.
    profile.spaceUsedExtra = qint64(36) << 30;
}
} // namespace

void AddDemoAccounts(FakeService &service,
                     FakePassport &passport,
                     FakeTwoStep &twoStep,
                     const QString &name,
                     const QString &password)
{
    passport.SetFixedSmsCode(QStringLiteral("123456"));
    twoStep.SetFixedCode(QStringLiteral("123456"));
    service.Edit([&](FakeState &state) {
        AddAccount(state, kMainUserId, name, password, QColor(39, 119, 248));
        // This reference is last used before the next account is added, so it need not stay valid
        // while records are added.
        FakeUserRecord &main = state.Record(kMainUserId);
        main.profile.mobile = QStringLiteral("13800000001");
        main.profile.mark = kYearlyVipMark;
        // Counted from the moment of the call, so the membership has a full year left at each
        // start of the demo.
        main.profile.expire = QDateTime::currentSecsSinceEpoch() + 365 * 86400;
        // Makes the "文档" folder in the root. AddDemoDrive later looks it up by name and adds to it
        // instead of making a second one.
        AddDocuments(state, kMainUserId);

        AddAccount(state, 10002, name + QStringLiteral("-captcha"), password, QColor(69, 191, 88));
        state.Record(10002).profile.mobile = QStringLiteral("13800000002");
        state.Record(10002).login.captchaCode = 40101002;
        AddDemoReceivedShare(state, 10002);

        AddAccount(state, 10003, name + QStringLiteral("-twostep"), password, QColor(255, 163, 26));
        state.Record(10003).profile.mobile = QStringLiteral("13800000003");
        state.Record(10003).login.twoStep = true;

        AddAccount(state, 10004, name + QStringLiteral("-bind"), password, QColor(230, 90, 120));
        state.Record(10004).login.bindMobile = true;
        // Edit passes the callback's result on, and there is nothing to report here.
        return 0;
    });
    // Makes an Edit call of its own, so it stays outside the one above.
    AddDemoDrive(service, kMainUserId);
}

void AddDemoMessages(FakeService &service, FakeMsgServer &server)
{
    // Takes a copy of the profile, so the messages are built and queued after the Edit has ended.
    const FakeProfile profile
        = service.Edit([](FakeState &state) { return state.Record(kMainUserId).profile; });
    server.QueueMessage(kMainUserId, FakeMessages::Face(profile.faceUrl));
    // JSON numbers are doubles, which hold a time in seconds exactly. The entry is queued behind
    // the picture's and keeps that order.
    server.QueueMessage(kMainUserId, FakeMessages::Vip(profile.mark, double(profile.expire)));
}

QByteArray SignInDemoAccount(FakeService &service)
{
    // Signs in directly in the service's state, without a password or any of the sign-in steps.
    // The cookie text is made inside the Edit, so no session object leaves it.
    return service.Edit([](FakeState &state) { return state.SignIn(kMainUserId).CookieText(); });
}

void StepDemoOfflineTasks(FakeService &service)
{
    service.Edit([](FakeState &state) {
        FakeOfflineTasks::Step(state, kMainUserId);
        FakeExtract::Step(state, kMainUserId);
        return 0;
    });
}
