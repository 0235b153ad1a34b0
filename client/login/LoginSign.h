#pragma once

#include <QByteArray>
#include <QString>

class QLibrary;

// The client's binding of the request-signing library: fetches the key
// material from the passport host when there is none, keeps it in the
// settings ("login_sign"), hands it to the library and signs texts.
class LoginSign
{
public:
    static LoginSign *GetInstance();
    // libraryFolder: where "sigVyn" is loaded from; empty means the program's folder.
    explicit LoginSign(const QString &libraryFolder = QString());
    ~LoginSign();
    LoginSign(const LoginSign &) = delete;
    LoginSign &operator=(const LoginSign &) = delete;

    // Asks the service for a new key; for the reply that says the key expired.
    void Reload();
    // The signature of text, or empty when there is no usable key.
    QString Calc(QString text);
    bool IsInitialised() const { return m_initialised; }

private:
    using InitFunction = int (*)(const char *, unsigned);
    using CalcFunction = int (*)(const char *, int, char *);

    bool Init(bool reload);
    bool FetchKey(QString *out);
    bool ParseKeyReply(QByteArray reply, QString *out);
    void LoadLibrary();

    QString m_libraryFolder;
    QLibrary *m_library = nullptr;
    InitFunction m_sigInit = nullptr;
    CalcFunction m_sigCalc = nullptr;
    bool m_initialised = false;
};
