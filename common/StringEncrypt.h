#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QMutex>
#include <QObject>
#include <QString>

// Where the binding finds the codec library and the values it hands it. Each
// program fills it from its own settings.
struct StringEncryptConfig
{
    // Folder holding the library; empty means the program's own folder.
    QString libraryFolder;
    // The service's public key, hex; empty keeps the library's default.
    QString servicePublicKey;
    // Message keys are derived from this text with the time in place of its first "%d".
    QString messageKeySeed = QString::fromLatin1(kDefaultMessageKeySeed);

    static constexpr const char *kDefaultMessageKeySeed = "&*$$^&~%dKWQZ*&^~";
};

// The one binding of the outside codec library ecVyn: loads it by name,
// supplies the fixed arguments and buffers, and serialises every call into it.
// Results: 0 on success, the library's own non-zero result on failure, -1 when
// the function is missing; outputs change only on success.
class StringEncrypt : public QObject
{
    Q_OBJECT
public:
    // Identifies the product to the library and to the message server.
    static constexpr int kApplicationCode = 7301;

    // Applies to the binding GetInstance creates; call it before the first GetInstance.
    static void Configure(const StringEncryptConfig &config);
    static StringEncrypt *GetInstance();
    // Public so that tests can bind a library folder of their own.
    explicit StringEncrypt(const StringEncryptConfig &config);
    ~StringEncrypt() override;

    void Init();
    void LoadLibrary();

    // Body codec: out is the encoded body, extra the "k_ec" value.
    int Encode(QByteArray in, QByteArray &out, QByteArray &extra);
    int Decode(QByteArray in, QByteArray &out);
    // Message-server frames: the room a body of in's size may take once
    // enciphered (511 without the library's length query), a request body, and
    // the login body with its head token (token holds 128 bytes; tokenLength
    // passes 128 in and receives the token's size).
    int EncodeLen(QByteArray in);
    int EncodeData(QByteArray in, QByteArray &out);
    int MsgEncode(uint userId, QByteArray in, QByteArray &out, char *token, int &tokenLength);
    // Message codec. Each exchange keeps the key its MEncode gave and decodes
    // its reply with it, so concurrent exchanges never use each other's key.
    int MEncode(QByteArray in, QByteArray &out, QString &key);
    int MDecode(QByteArray in, QByteArray &out, const QString &key);
    // Message codec with a key of the caller's and its second key, which the
    // service checks to know the caller.
    int MEncodeWithKeys(QByteArray in,
                        QByteArray &out,
                        const QByteArray &key,
                        const QByteArray &secondKey);
    // Upload token over the upload's fields.
    int GetToken(uint userId,
                 int time,
                 qint64 fileSize,
                 const char *fileId,
                 int fileIdLength,
                 const char *sign,
                 int signLength,
                 QByteArray data,
                 QByteArray &out);

private:
    struct Functions;

    void InitCodec(bool message, bool *loadTried);
    void FetchToken();
    void ConfigureServiceKey();
    QString MessageKey() const;

    StringEncryptConfig m_config;
    QLibrary m_library;
    Functions *m_functions;
    QString m_token;
    bool m_messageReady = false;
    bool m_bodyReady = false;
    QMutex m_mutex;
};
