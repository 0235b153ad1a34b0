/*
 * Opens received shares from a fake service in the share dialog and checks what is listed,
 * selected, reported and saved. One fake, filled once with a small share and a 250-file share,
 * serves all the tests, so each test's changed routes and hooks are put back afterwards. A test
 * opens a share by its code, moves through folders in the view, then reads the rows, the toast and
 * the requests the fake recorded. The folder picker and the page opener are replaced by functions
 * that return a prepared choice and note the address, so no real window or browser is needed.
 */
#include "ShareFixture.h"
#include "client/api/CRequestHttps.h"
#include "client/core/SettingManager.h"
#include "client/records/CDirNode.h"
#include "client/records/CFileNode.h"
#include "client/share/ShareFileDialog.h"
#include "client/share/ShareFileView.h"
#include "client/widgets/CPathNavigator.h"
#include "client/widgets/CPromptNothing.h"
#include "client/widgets/DesktopLinks.h"
#include "common/widgets/CLabelButton.h"
#include "common/widgets/CTipWindow.h"
#include "common/widgets/CheckButton.h"
#include "testing/support/TestMain.h"
#include "testing/support/WidgetFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>

// The received-share dialog and its list against the fake's shares.
class TestShareFileDialog : public QObject
{
    Q_OBJECT

    FakeApi m_api;
    // Holds a reference to m_api, so it must be declared after it: members are built in this order
    // and destroyed in reverse.
    ShareFixture m_shares{m_api};
    qint64 m_photos = 0;
    qint64 m_big = 0;
    qint64 m_target = 0;
    std::unique_ptr<ShareFileDialog> m_dialog;
    // What the replaced folder picker returns: the target's id by default, or an empty list for a
    // cancelled pick.
    QStringList m_picked;
    int m_pickerRuns = 0;
    // One entry for each page opened, written as the address, a "|" and the extra text.
    QStringList m_opened;

    // Counts both kinds of list request, the one for the share's details and those for pages of
    // rows. Offsets separates them.
    QList<FakeRequest> Snaps() const { return m_api.RequestsTo("GET", "/pc/share/snap"); }
    QList<FakeRequest> Receives() const { return m_api.RequestsTo("POST", "/pc/share/receive"); }

    QStringList Offsets() const
    {
        QStringList offsets;
        // The details ask for one entry; the pages for a hundred.
        for (const FakeRequest &request : Snaps()) {
            if (request.params.value(QStringLiteral("limit")) == QLatin1String("100"))
                offsets.append(request.params.value(QStringLiteral("offset")));
        }
        return offsets;
    }

    ShareFileView *View() const { return m_dialog->GetView(); }

    // The label keeps its last text, so this can be read after the call that raised the message
    // has returned.
    QString Toast() const
    {
        return m_dialog->GetToast()->findChild<QLabel *>(QStringLiteral("label"))->text();
    }

    // Replaces the preceding test dialog. The tests read rows and labels right after this call, so
    // the share has to be loaded by the time it returns.
    void Open(const QString &code, const QString &receiveCode = QString())
    {
        m_dialog = std::make_unique<ShareFileDialog>(nullptr);
        m_dialog->show();
        m_dialog->SetShareCode(code, receiveCode);
    }

    QStringList Names() const
    {
        QStringList names;
        for (const CNode *child : View()->GetFolder().GetChildren())
            names.append(child->GetName());
        return names;
    }

    // Searches just the folder now shown and returns an empty string if the name isn't there. Look
    // up an id before leaving its folder.
    QString IdOf(const QString &name) const
    {
        for (const CNode *child : View()->GetFolder().GetChildren()) {
            if (child->GetName() == name)
                return child->GetId();
        }
        return QString();
    }

    void ScrollToEnd()
    {
        // Limits the search to the view's own scroll bar and leaves out any that sit deeper in its
        // child widgets.
        QScrollBar *bar = View()->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
        // The maximum is read anew at each call. After a page is added the range is longer, so
        // calling this again really moves the bar and can ask for the next page.
        bar->setValue(bar->maximum());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_api.IsRunning());
        WidgetFixture::UseFixedFont();
        SettingManager::GetInstance()->SetUseHttps(false);
        // The photo folder holds a.jpg and a folder with b.txt (3 bytes) and c.txt (2 bytes).
        // Later tests rely on these names, contents and sizes.
        m_photos = m_shares.Folder(QStringLiteral("相册"));
        m_shares.File(QStringLiteral("a.jpg"), FakeDriveItems::Picture(1), m_photos);
        const qint64 inner = m_shares.Folder(QStringLiteral("旅行"), m_photos);
        m_shares.File(QStringLiteral("b.txt"), "bbb", inner);
        m_shares.File(QStringLiteral("c.txt"), "cc", inner);
        const qint64 notes = m_shares.File(QStringLiteral("说明.txt"), "hello");
        // This share has two top-level entries and needs the receive code; the large one below has
        // a single folder and no code.
        m_shares.Share(QStringLiteral("photos00001"), {m_photos, notes}, QStringLiteral("k9m2"));
        m_big = m_shares.Folder(QStringLiteral("大目录"));
        // At a hundred rows a page, 250 files make pages of 100, 100 and 50. The numbers are
        // padded to three digits, f000 to f249, so the order by name is also the order by number.
        for (int i = 0; i < 250; ++i)
            m_shares.File(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0')), "x", m_big);
        m_shares.Share(QStringLiteral("big00000001"), {m_big}, QString());
        // Made through m_api and not the share fixture, because it belongs to the account that
        // receives the files.
        m_target = m_api.AddFolder(QStringLiteral("收到的"));
    }

    void init()
    {
        m_picked = QStringList{QString::number(m_target)};
        m_pickerRuns = 0;
        // The function reads m_picked when it is called, so a test can still change the choice
        // after this setup.
        CloudFolderPicker::SetPickerForTest([this](QWidget *) {
            ++m_pickerRuns;
            return m_picked;
        });
        m_opened.clear();
        SetDocViewerStarter([this](QString url, QString extra) {
            m_opened.append(url + QLatin1Char('|') + extra);
            return 1;
        });
    }

    void cleanup()
    {
        m_dialog.reset();
        // The fake lives through all the tests. A canned reply left on the list route would break
        // each later test that opens a share.
        m_shares.ResetRoutes();
        // The installed function holds a pointer to this object, so it is taken out again after
        // each test.
        SetDocViewerStarter({});
        CRequestHttps::SetTimeoutMs(30000);
    }

    void topLevelAllSelected()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        QCOMPARE(Names(), (QStringList{QStringLiteral("相册"), QStringLiteral("说明.txt")}));
        QCOMPARE(View()->GetSelectedIds().size(), 2);
        QVERIFY(m_dialog->GetCheckBox()->IsChecked());
        QCOMPARE(m_dialog->GetPath().size(), 1);
        // With several top-level entries, the root of the path is titled with the first name and
        // the number of entries.
        QCOMPARE(m_dialog->GetPath().first().second, QStringLiteral("相册等2个文件"));
        QVERIFY(m_dialog->GetButton(QStringLiteral("转存"))->isEnabled());
        QCOMPARE(m_dialog->sharerId, QString::number(ShareFixture::kSharer));
    }

    void pagesLoadPastNineTenths()
    {
        Open(QStringLiteral("big00000001"));
        View()->OpenItem(IdOf(QStringLiteral("大目录")));
        // Drops the request for offset 0 that opening the folder made, so that Offsets shows just
        // what scrolling causes.
        m_api.Service().ClearRequests();
        QScrollBar *bar = View()->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar->maximum() > 0);
        // 85 percent of the range lies below the nine-tenths mark, so no page may be asked for
        // yet.
        bar->setValue(int(bar->maximum() * 0.85));
        QVERIFY(Offsets().isEmpty());
        ScrollToEnd();
        QCOMPARE(Offsets(), QStringList{QStringLiteral("100")});
        ScrollToEnd();
        QCOMPARE(Offsets(), (QStringList{QStringLiteral("100"), QStringLiteral("200")}));
        // After offsets 0, 100 and 200 all 250 rows are loaded. Reaching the end again must not
        // ask for offset 300.
        ScrollToEnd();
        QCOMPARE(Offsets().size(), 2);
        QCOMPARE(View()->GetFolder().GetChildren().size(), 250);
        // Pages added by scrolling keep the selection of the first.
        QCOMPARE(View()->GetSelectedIds().size(), 100);
    }

    void folderOpensAllSelected()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        QSignalSpy opened(View(), &ShareFileView::dirOpened);
        const QString folder = IdOf(QStringLiteral("相册"));
        View()->OpenItem(folder);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().value(0).toString(), folder);
        QCOMPARE(opened.first().value(1).toString(), QStringLiteral("相册"));
        // Rows keep the order a.jpg, then 旅行: the folder isn't moved ahead of the file.
        QCOMPARE(Names(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("旅行")}));
        QCOMPARE(View()->GetSelectedIds().size(), 2);
        QCOMPARE(m_dialog->GetPath().size(), 2);
        // A file's row selects only that file.
        View()->OpenItem(IdOf(QStringLiteral("a.jpg")));
        QCOMPARE(View()->GetSelectedIds(), QStringList{IdOf(QStringLiteral("a.jpg"))});
        // The same folder and page again asks nothing.
        const int asked = Snaps().size();
        View()->SetNavPosition(folder, 0, false);
        QCOMPARE(Snaps().size(), asked);
        // The first breadcrumb goes back to the top level.
        m_dialog->OnPathClicked(QString());
        QCOMPARE(m_dialog->GetPath().size(), 1);
        QCOMPARE(Names().size(), 2);
        QCOMPARE(View()->GetCid(), QString());
    }

    void refusedPageKeepsTheRows()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        // Set after the share has opened, so the refusal meets the folder's request and the
        // top-level rows are already there to be kept.
        m_api.Answer("GET", "/pc/share/snap", Json("{'state':false,'error':'busy'}"));
        View()->OpenItem(IdOf(QStringLiteral("相册")));
        QCOMPARE(Toast(), QStringLiteral("加载分享列表失败，请再次尝试！"));
        QCOMPARE(Names(), (QStringList{QStringLiteral("相册"), QStringLiteral("说明.txt")}));
    }

    // Feeds one hand-made list to the view to fix how reply fields become nodes. A thumbnail alone
    // doesn't make a picture: svg and raw are not pictures, png is. A play length with definition
    // 0 gives audio, with definition 2 video. The file mark is read as text "1" and as number 1
    // alike, and 0 gives a folder.
    void itemFields()
    {
        m_dialog = std::make_unique<ShareFileDialog>(nullptr);
        const QJsonArray list{
            QJsonObject{{"fc", "1"},
                        {"fid", "1"},
                        {"fn", "a.svg"},
                        {"ico", "svg"},
                        {"thumb", "http://t/1"}},
            QJsonObject{{"fc", "1"},
                        {"fid", "2"},
                        {"fn", "b.raw"},
                        {"ico", "raw"},
                        {"thumb", "http://t/2"}},
            QJsonObject{{"fc", "1"},
                        {"fid", "3"},
                        {"fn", "c.png"},
                        {"ico", "png"},
                        {"thumb", "http://t/3"}},
            QJsonObject{
                {"fc", "1"}, {"fid", "4"}, {"fn", "d.mp3"}, {"play_long", 200}, {"def2", 0}},
            QJsonObject{{"fc", "1"}, {"fid", "5"}, {"fn", "e.mp4"}, {"play_long", 60}, {"def2", 2}},
            QJsonObject{{"fc", 1}, {"fid", "6"}, {"fn", "f.txt"}, {"fs", 1234}},
            QJsonObject{{"fc", 0}, {"fid", "7"}, {"fn", "g"}},
        };
        m_api.Answer("GET",
                     "/pc/share/snap",
                     QJsonDocument(QJsonObject{{"state", true},
                                               {"data", QJsonObject{{"count", 7}, {"list", list}}}})
                         .toJson());
        // Calls the view directly, without a share code on the dialog, so the canned reply needs
        // no valid share behind it.
        View()->SetShare(QStringLiteral("any00000001"), QString());
        // Gives null for an unknown id and for a node that isn't a file. This is why the folder
        // with id 7 is read through GetChild below.
        const auto file = [this](const char *id) {
            return dynamic_cast<CFileNode *>(View()->GetChild(QLatin1String(id)));
        };
        QVERIFY(file("1") && !file("1")->IsPicture() && file("1")->GetThumbUrl().isEmpty());
        QVERIFY(!file("2")->IsPicture());
        QVERIFY(file("3")->IsPicture());
        QVERIFY(file("4")->IsAudio() && !file("4")->IsVideo());
        QVERIFY(file("5")->IsVideo() && file("5")->GetDefinition() == 2);
        QCOMPARE(file("6")->GetType(), 1);
        QCOMPARE(file("6")->GetSize(), qint64(1234));
        QCOMPARE(View()->GetChild(QStringLiteral("7"))->GetType(), 0);
    }

    void reportText()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        // Clears the selection made on opening, so that the folder selected next is the only one.
        // A folder alone gives no report text.
        View()->SelectAll(false, true);
        View()->SetItemSelected(IdOf(QStringLiteral("相册")), true);
        QVERIFY(View()->GetSelectedFilesJson().isEmpty());
        View()->OpenItem(IdOf(QStringLiteral("相册")));
        View()->OpenItem(IdOf(QStringLiteral("旅行")));
        const QString b = IdOf(QStringLiteral("b.txt"));
        const QString c = IdOf(QStringLiteral("c.txt"));
        const QString text = View()->GetSelectedFilesJson();
        const QString sha1b = dynamic_cast<CFileNode *>(View()->GetChild(b))->GetSha1();
        // The text is JSON whose quotes carry a backslash, ready to stand inside a string literal.
        // Sizes are written as text: b.txt holds "bbb", so its size is "3". The closing "},{"
        // shows that a second file follows.
        QVERIFY(text.startsWith(
            QStringLiteral("[{\\\"file_id\\\":\\\"%1\\\",\\\"sha1\\\":\\\"%2\\\","
                           "\\\"file_name\\\":\\\"b.txt\\\",\\\"file_size\\\":\\\"3\\\","
                           "\\\"ico\\\":\\\"txt\\\"},{")
                .arg(b, sha1b)));
        QVERIFY(text.contains(c));
        // Raises the signal directly, so the test doesn't depend on where the button lies.
        emit m_dialog->GetButton(QStringLiteral("举报"))->clicked();
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().contains(QStringLiteral("be_report_uid=20002")));
        QVERIFY(m_opened.first().endsWith(QLatin1Char('|') + text));
    }

    void reportTextOfTwoFilesAndAFolder()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        View()->OpenItem(IdOf(QStringLiteral("相册")));
        // a.jpg and the folder 旅行, selected as the folder opened.
        const QString text = View()->GetSelectedFilesJson();
        // Next to a file, a selected folder takes its place in the list as an empty object. In
        // reportText the folder was alone and the whole text was empty.
        QVERIFY(text.endsWith(QStringLiteral("},{}]")));
    }

    void hostileNameStaysOneValue()
    {
        const qint64 folder = m_shares.Folder(QStringLiteral("h"));
        // The real name is x\","evil":"1.txt, which contains a backslash and quotes that have to
        // survive two levels of escaping.
        m_shares.File(QStringLiteral("x\\\",\"evil\":\"1.txt"), "1", folder);
        m_shares.Share(QStringLiteral("hostile0001"), {folder}, QString());
        Open(QStringLiteral("hostile0001"));
        View()->OpenItem(IdOf(QStringLiteral("h")));
        QString text = View()->GetSelectedFilesJson();
        // As the report page's string literal reads it: one level of escapes goes.
        text.replace(QStringLiteral("\\\\"), QStringLiteral("\x01"));
        // Pairs of backslashes were first set aside as \x01, so this step can't take the second
        // half of a pair for the escape of a quote. For example \\\" becomes \x01\", then \x01",
        // and at last \", which is a valid JSON escape.
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        text.replace(QStringLiteral("\x01"), QStringLiteral("\\"));
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        QVERIFY(document.isArray());
        const QJsonObject item = document.array().first().toObject();
        // The five keys are the id, hash, name, size and icon. A name that ended its own value
        // early would add a sixth.
        QCOMPARE(item.keys().size(), 5);
        QCOMPARE(item.value(QStringLiteral("file_name")).toString(),
                 QStringLiteral("x\\\",\"evil\":\"1.txt"));
    }

    // Expiry values of -1 and 0 both read as 长期. States 0 and 8 hide the list but keep refresh and
    // save; 7 and 9 leave just the report button.
    void statesShown_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("expire");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("normal, no end")
            << 1 << qint64(-1) << "已分享  过期时间：长期" << true << "刷新,转存,举报";
        QTest::newRow("under review")
            << 0 << qint64(0) << "审核中  过期时间：长期" << false << "刷新,转存,举报";
        QTest::newRow("generating")
            << 8 << qint64(-1) << "正在生成  过期时间：长期" << false << "刷新,转存,举报";
        QTest::newRow("expired") << 7 << qint64(-1) << "已过期  过期时间：长期" << false << "举报";
        QTest::newRow("failed") << 9 << qint64(-1) << "分享失败  过期时间：长期" << false << "举报";
    }

    void statesShown()
    {
        QFETCH(int, state);
        QFETCH(qint64, expire);
        QFETCH(QString, line);
        QFETCH(bool, listShown);
        QFETCH(QString, buttons);
        m_shares.Share(QStringLiteral("state000001"), {m_photos}, QString(), state, expire);
        Open(QStringLiteral("state000001"));
        QCOMPARE(m_dialog->GetStateLabel()->text(), line);
        QCOMPARE(View()->isVisible(), listShown);
        QCOMPARE(m_dialog->GetPrompt()->isVisible(), !listShown);
        QStringList shown;
        // The order of this list must match the order in the buttons column, because the joined
        // texts are compared. isHidden looks at each button's own setting.
        for (const QString text : {"刷新", "转存", "申诉", "举报"}) {
            if (!m_dialog->GetButton(text)->isHidden())
                shown.append(text);
        }
        QCOMPARE(shown.join(QLatin1Char(',')), buttons);
        QCOMPARE(m_dialog->GetCheckBox()->isEnabled(), listShown);
    }

    void ownShareAppeal()
    {
        const qint64 own = m_api.AddFolder(QStringLiteral("自己的"));
        // Unlike the other shares, this one belongs to the logged-in account, so saving and
        // reporting are not offered.
        m_shares.Share(QStringLiteral("own00000001"), {own}, QString(), 3, -1, FakeApi::kUserId);
        // The appeal flags are set in the fake's record before Open, as the dialog takes them from
        // the service while loading.
        m_api.Service().Edit([](FakeState &state) {
            FakeShare &share = state.Record(FakeApi::kUserId).shares[QStringLiteral("own00000001")];
            share.haveVioFile = true;
            share.canGlobalAppeal = true;
            share.forbidReason = QStringLiteral("含有违规内容");
            return 0;
        });
        Open(QStringLiteral("own00000001"));
        QVERIFY(m_dialog->GetButton(QStringLiteral("申诉"))->isVisible());
        QVERIFY(m_dialog->GetButton(QStringLiteral("转存"))->isHidden());
        QVERIFY(m_dialog->GetButton(QStringLiteral("举报"))->isHidden());
        QVERIFY(m_dialog->GetStateLabel()->text().contains(QStringLiteral("文件内含违规内容")));
        emit m_dialog->GetButton(QStringLiteral("申诉"))->clicked();
        QCOMPARE(m_opened.size(), 1);
        // The "|" right after the key shows that the key ends the address.
        QVERIFY(m_opened.first().contains(QStringLiteral("source_key=snap_10001|")));
    }

    void saveNothingSelected()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        View()->SelectAll(false, true);
        QVERIFY(!m_dialog->GetButton(QStringLiteral("转存"))->isEnabled());
        // The button is disabled with nothing selected, so the method is called directly to reach
        // its own check, which stops before the picker runs.
        m_dialog->SaveSelected();
        QCOMPARE(Toast(), QStringLiteral("请选择文件(夹)"));
        QCOMPARE(m_pickerRuns, 0);
    }

    void savePickerCancelled()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        // An empty choice stands for a cancelled picker: nothing is sent and the dialog stays open
        // with its selection.
        m_picked.clear();
        m_dialog->SaveSelected();
        QCOMPARE(m_pickerRuns, 1);
        QVERIFY(Receives().isEmpty());
        QVERIFY(m_dialog->isVisible());
    }

    void saveSucceeds()
    {
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        // Puts the target folder into the client's cache first. Saving changes what the folder
        // holds, so the cached entry must be gone afterwards, which the negative lookup result
        // below shows.
        DataCenter::GetInstance()->SetDirNode([this] {
            CDirNode cached;
            cached.SetId(QString::number(m_target));
            return cached;
        }());
        m_dialog->SaveSelected();
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_dialog->targetCid, QString::number(m_target));
        QCOMPARE(Receives().size(), 1);
        CDirNode cached;
        QVERIFY(DataCenter::GetInstance()->GetDirNode(QString::number(m_target), &cached) < 0);
        // Keys are paths relative to the target, so this also shows that nested folders were
        // copied with their contents.
        const QMap<QString, QByteArray> saved = m_shares.DriveBelow(FakeApi::kUserId, m_target);
        QCOMPARE(saved.value(QStringLiteral("相册/旅行/b.txt")), QByteArray("bbb"));
        QCOMPARE(saved.value(QStringLiteral("说明.txt")), QByteArray("hello"));
    }

    // A refusal shows the service's own words; a request without an answer shows the general
    // network text.
    void saveRefusedOrLostIsSentOnce_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused") << false << "空间不足";
        QTest::newRow("no answer") << true << "网络异常，请刷新重试";
    }

    void saveRefusedOrLostIsSentOnce()
    {
        QFETCH(bool, hang);
        QFETCH(QString, toast);
        Open(QStringLiteral("photos00001"), QStringLiteral("k9m2"));
        if (hang) {
            CRequestHttps::SetTimeoutMs(300);
            m_api.Service().SetFault(
                "POST", FakeRouteHelpers::ApiLabel(), "/pc/share/receive", FakeFault::Hanging());
        } else {
            m_api.Answer("POST", "/pc/share/receive", Json("{'state':false,'error':'空间不足'}"));
        }
        m_dialog->SaveSelected();
        // A request that got no answer may still have been carried out, so it must not be sent
        // again by itself.
        QCOMPARE(Receives().size(), 1);
        QCOMPARE(Toast(), toast);
        // 0 is also what a rejected dialog returns, so the visibility check that follows is needed
        // to show that it is still open.
        QCOMPARE(m_dialog->result(), 0);
        QVERIFY(m_dialog->isVisible());
    }
};

VYN_TEST_MAIN(TestShareFileDialog)
#include "tst_sharefiledialog.moc"
