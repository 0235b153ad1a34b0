#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVector>

class FakeService;
struct FakeReply;
struct FakeRequest;

// The captcha host: Chinese-character challenges kept per session (the
// PHPSESSID cookie it hands out), their pictures, and the verdict on an
// answer. The characters are drawn with a font when it is built, so build it
// on the GUI thread of a QGuiApplication.
class FakeCaptcha
{
public:
    FakeCaptcha();

    // GET captchaapi "/" with ct=index&ac=code: without t a new challenge and
    // the picture of its wanted characters; t=all the grid of the ten
    // candidates (5 columns, 2 rows); t=single&id=N the candidate N alone.
    // t=sign&ac=code: a sign for the session's challenge, which the API
    // host's POST "/pc/1.0/user/captcha" takes with the answer; the right one
    // lifts the account's abnormal mark, under which every other signed-in
    // request gets the security-check reply.
    void AddRoutes(FakeService &service);

    // Whether answer (the grid ids of the wanted characters in order, as
    // digits) solves the challenge of the request's session: its "sid" form
    // field, else its PHPSESSID cookie. Every check spends the challenge.
    bool Check(const FakeRequest &request, const QString &answer);
    // The right answer of the challenge issued last; empty when none.
    QString LastAnswer() const;
    // Another answer than the right one, of the same length.
    static QString WrongAnswer(const QString &right);
    int ChallengesIssued() const;

private:
    struct Challenge
    {
        QVector<int> candidates; // glyph indexes, by grid id
        QString answer;          // grid ids of the wanted characters, in order
        QString sign;
    };

    void Answer(const FakeRequest &request, FakeReply &reply);
    void IssueSign(const FakeRequest &request, FakeReply &reply);
    void Verify(FakeService &service, const FakeRequest &request, FakeReply &reply);
    bool SignMatches(const FakeRequest &request, const QString &sign) const;
    Challenge NewChallenge() const;
    QImage DrawPicture(const Challenge &challenge) const;
    QImage DrawGrid(const Challenge &challenge) const;
    QImage DrawCell(int glyph) const;

    QVector<QImage> m_glyphs;
    mutable QMutex m_mutex;
    QMap<QByteArray, Challenge> m_challenges;
    QString m_lastAnswer;
    int m_issued = 0;
};
