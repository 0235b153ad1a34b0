/*
 * Loads the codec library at run time, keeps its entry points in a table of function pointers and
 * wraps them in calls on byte arrays. Init loads the library when an entry point is still missing
 * and starts both codecs; a function that could not be resolved stays null, and the wrappers test
 * for that before calling. The coding calls share one pattern: take the mutex, size a zeroed
 * buffer, pass its size in and the used size out through one variable, and copy the used part to
 * the caller only when the result is 0.
 */
#include "StringEncrypt.h"

#include "common/Clock.h"
#include "common/Logger.h"
#include "platform/ecVyn/ecVyn.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <algorithm>
#include <climits>

namespace {
constexpr int kExtraSize = 1024;
constexpr int kTokenSize = 128;
constexpr int kUploadTokenSize = 10240;
// One GiB still fits an int, the type in which buffer sizes and lengths go to the library.
constexpr qint64 kMaxBuffer = qint64(1) << 30;

// A local static is built at the first use, so Configure works however early it is called.
StringEncryptConfig &PendingConfig()
{
    static StringEncryptConfig config;
    return config;
}

// A symbol that is not found gives null. The cast is unchecked: the name and the slot must belong
// to the same function, or a call would go out with the wrong signature.
template<typename T>
void Resolve(QLibrary &library, const char *name, T *slot)
{
    *slot = reinterpret_cast<T>(library.resolve(name));
}

// The library is given a hundred times its input; past a few hundred bytes the
// bound drops to twice the input, so large bodies neither overflow an int nor
// allocate a hundredfold. Negative when no buffer can hold the result.
int Capacity(qint64 size)
{
    // The two bounds cross between 668 and 669 bytes: 100 bytes get 10000, while 1000000 bytes get
    // 2065536. The 64-bit type keeps the product from overflowing, and an empty input gets no room
    // at all.
    const qint64 capacity = std::min(size * 100, size * 2 + 65536);
    return capacity > kMaxBuffer ? -1 : int(capacity);
}

// The length comes back from the library, so it is held to the buffer: a negative one gives an
// empty result, one past the end gives the whole buffer.
QByteArray Used(const QByteArray &buffer, int length)
{
    return buffer.left(std::clamp(length, 0, buffer.size()));
}
} // namespace

// The types are taken from the library header's declarations, so a changed signature there shows
// up when the calls below are compiled. decltype does not evaluate its operand, so these members
// do not tie the program to the library at link time.
struct StringEncrypt::Functions
{
    decltype(&ecVyn_init) init = nullptr;
    decltype(&ecVyn_encode_len) encodeLen = nullptr;
    decltype(&ecVyn_encode_token) encodeToken = nullptr;
    decltype(&ecVyn_encode_data) encodeData = nullptr;
    decltype(&ecVyn_encode) encode = nullptr;
    decltype(&ecVyn_decode_len) decodeLen = nullptr;
    decltype(&ecVyn_decode) decode = nullptr;
    decltype(&ecVyn_get_token) getToken = nullptr;
    decltype(&ecVyn_msg_encode_token) msgEncodeToken = nullptr;
    decltype(&ecVyn_msg_encode) msgEncode = nullptr;
    decltype(&mVyn_edinit) messageInit = nullptr;
    decltype(&mVyn_encode) messageEncode = nullptr;
    decltype(&mVyn_decode) messageDecode = nullptr;
    decltype(&ecVyn_configure) configure = nullptr;
};

// The instance copies the settings when it is made, so a later call leaves an existing one as it
// is.
void StringEncrypt::Configure(const StringEncryptConfig &config)
{
    PendingConfig() = config;
}

StringEncrypt *StringEncrypt::GetInstance()
{
    static StringEncrypt *instance = nullptr;
    if (!instance) {
        instance = new StringEncrypt(PendingConfig());
        // The constructor loads nothing. Whoever constructs a binding directly has to call Init
        // before its functions can work.
        instance->Init();
    }
    return instance;
}

StringEncrypt::StringEncrypt(const StringEncryptConfig &config)
    : m_config(config)
    , m_functions(new Functions)
{}

StringEncrypt::~StringEncrypt()
{
    delete m_functions;
    // QLibrary's own destructor leaves the library loaded, so it is unloaded here; the table's
    // pointers lead into its code and are of no use afterwards.
    if (m_library.isLoaded())
        m_library.unload();
}

// Takes no lock itself: Init calls it with the mutex held, and a plain QMutex locked twice by one
// thread would deadlock. When loading fails, the table keeps its null pointers and the wrappers
// report failure.
void StringEncrypt::LoadLibrary()
{
    const QString folder = m_config.libraryFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : m_config.libraryFolder;
    m_library.setFileName(folder + QStringLiteral("/ecVyn"));
    if (!m_library.load()) {
        Logger::GetInstance()->Write(LOG_DEBUG, "load lib ecVyn failed!");
        return;
    }
    Functions &f = *m_functions;
    Resolve(m_library, "ecVyn_init", &f.init);
    Resolve(m_library, "ecVyn_encode_len", &f.encodeLen);
    Resolve(m_library, "ecVyn_encode_token", &f.encodeToken);
    Resolve(m_library, "ecVyn_encode_data", &f.encodeData);
    Resolve(m_library, "ecVyn_encode", &f.encode);
    Resolve(m_library, "ecVyn_decode_len", &f.decodeLen);
    Resolve(m_library, "ecVyn_decode", &f.decode);
    Resolve(m_library, "ecVyn_get_token", &f.getToken);
    Resolve(m_library, "ecVyn_msg_encode_token", &f.msgEncodeToken);
    Resolve(m_library, "ecVyn_msg_encode", &f.msgEncode);
    Resolve(m_library, "mVyn_edinit", &f.messageInit);
    Resolve(m_library, "mVyn_encode", &f.messageEncode);
    Resolve(m_library, "mVyn_decode", &f.messageDecode);
    Resolve(m_library, "ecVyn_configure", &f.configure);
    // Comes after the resolving because it needs the configure pointer, and so also before the
    // init function that InitCodec calls once this returns.
    ConfigureServiceKey();
}

void StringEncrypt::ConfigureServiceKey()
{
    if (m_config.servicePublicKey.isEmpty() || !m_functions->configure)
        return;
    const int result = m_functions->configure(m_config.servicePublicKey.toLatin1().constData());
    // A rejected key is logged by its length and the result, not its text, and loading goes on.
    if (result != 0)
        Logger::GetInstance()->Write(LOG_ERROR,
                                     "StringEncrypt::LoadLibrary service key of %d characters "
                                     "rejected: %d",
                                     int(m_config.servicePublicKey.size()),
                                     result);
}

void StringEncrypt::Init()
{
    QMutexLocker locker(&m_mutex);
    // One load attempt per initialisation, so a missing library is reported once.
    bool loadTried = false;
    // With the library missing, this call tries to load it and fails; the next one sees loadTried
    // set and goes straight to its own failure message. A codec that is already running is
    // skipped, so a repeated Init retries only what failed.
    InitCodec(true, &loadTried);
    InitCodec(false, &loadTried);
    FetchToken();
}

void StringEncrypt::InitCodec(bool message, bool *loadTried)
{
    bool &ready = message ? m_messageReady : m_bodyReady;
    if (ready)
        return;
    // Reads the table anew at each use, because LoadLibrary may fill the pointer between the two
    // tests; a copy taken here would stay null.
    auto init = [this, message] {
        return message ? m_functions->messageInit : m_functions->init;
    };
    if (!init() && !*loadTried) {
        *loadTried = true;
        LoadLibrary();
    }
    // The null test comes first, so a missing function is not called. On failure the ready flag
    // stays false and a later Init tries again.
    if (!init() || init()() != 0) {
        Logger::GetInstance()->Write(LOG_DEBUG,
                                     message ? "init mVyn failed!" : "init ecVyn failed!");
        return;
    }
    ready = true;
}

void StringEncrypt::FetchToken()
{
    QByteArray buffer(kTokenSize, '\0');
    int length = kTokenSize;
    if (!m_functions->encodeToken) {
        m_token = QString::fromLatin1(buffer);
        return;
    }
    if (m_functions->encodeToken(StringEncrypt::kApplicationCode, buffer.data(), &length) != 0)
        m_token = QString::fromLatin1(Used(buffer, length));
}

int StringEncrypt::Encode(QByteArray in, QByteArray &out, QByteArray &extra)
{
    QMutexLocker locker(&m_mutex);
    const int capacity = Capacity(in.size());
    if (!m_functions->encode || capacity < 0)
        return -1;
    QByteArray buffer(capacity, '\0');
    QByteArray extraBuffer(kExtraSize, '\0');
    // Goes in as the room available and comes back as the bytes written; extraLength works the
    // same way for the second output.
    int length = capacity;
    int extraLength = kExtraSize;
    const int result = m_functions->encode(StringEncrypt::kApplicationCode,
                                           in.constData(),
                                           in.size(),
                                           buffer.data(),
                                           &length,
                                           extraBuffer.data(),
                                           &extraLength);
    if (result == 0) {
        out = Used(buffer, length);
        extra = Used(extraBuffer, extraLength);
    }
    return result;
}

int StringEncrypt::Decode(QByteArray in, QByteArray &out)
{
    QMutexLocker locker(&m_mutex);
    // The size assumed when the library has no length query; Capacity turns it into 51100 bytes of
    // room.
    qint64 size = 511;
    if (m_functions->decodeLen) {
        // The sum is made in 64 bits, so a length close to the int limit does not wrap. A reported
        // 1000 becomes 1512, for which Capacity gives 68560 bytes.
        size = qint64(m_functions->decodeLen(in.constData(), in.size())) + 512;
        if (size <= 0)
            return -1;
    }
    const int capacity = Capacity(size);
    int result = -1;
    if (m_functions->decode && capacity >= 0) {
        QByteArray buffer(capacity, '\0');
        int length = capacity;
        result = m_functions->decode(in.constData(), in.size(), buffer.data(), &length);
        if (result == 0)
            out = Used(buffer, length);
    }
    // A missing function and a size past the bound arrive here with -1 and are logged like the
    // library's own failures; an unusable length has returned earlier without this message.
    if (result != 0)
        Logger::GetInstance()->Write(LOG_INFO, "decode failed!");
    return result;
}

int StringEncrypt::EncodeLen(QByteArray in)
{
    QMutexLocker locker(&m_mutex);
    if (!m_functions->encodeLen)
        return 511;
    // The addition is made in 64 bits and held to INT_MAX, so a huge length cannot turn negative.
    // A reported 100 gives 612.
    return int(std::min<qint64>(qint64(m_functions->encodeLen(in.size())) + 512, INT_MAX));
}

int StringEncrypt::EncodeData(QByteArray in, QByteArray &out)
{
    QMutexLocker locker(&m_mutex);
    qint64 size = 511;
    if (m_functions->encodeLen) {
        const int needed = m_functions->encodeLen(in.size());
        size = qint64(needed) + 512;
        // The refusal is tested on the library's own number, since the added 512 would make a
        // small negative length look like a usable size.
        if (needed == ECVYN_LENGTH_REFUSED || size < 0)
            return -1;
    }
    if (!m_functions->encodeData || size > kMaxBuffer)
        return -1;
    QByteArray buffer(int(size), '\0');
    int length = int(size);
    const int result = m_functions->encodeData(in.constData(), in.size(), buffer.data(), &length);
    if (result == 0)
        out = Used(buffer, length);
    return result;
}

// The token buffer and its length go to the library as they are, so the caller's buffer must
// really hold the size tokenLength states. Without the length query there is no assumed size here,
// unlike EncodeData: the call fails.
int StringEncrypt::MsgEncode(
    uint userId, QByteArray in, QByteArray &out, char *token, int &tokenLength)
{
    QMutexLocker locker(&m_mutex);
    if (!m_functions->encodeLen)
        return -1;
    // Taken as unsigned, a refused (negative) length is out of bounds too.
    const auto needed = uint(m_functions->encodeLen(in.size()));
    // A length of -1 reads as 4294967295 here and is refused by the same test as one that is too
    // large.
    if (needed >= kMaxBuffer || !m_functions->msgEncode)
        return -1;
    QByteArray buffer(int(needed) + 1, '\0');
    int length = buffer.size();
    const int result = m_functions->msgEncode(
        userId, in.constData(), in.size(), buffer.data(), &length, token, &tokenLength);
    if (result == 0)
        out = Used(buffer, length);
    return result;
}

// The result is 32 lower-case hex digits. A seed "ab%d" at time 1700000000 hashes "ab1700000000";
// only the first "%d" is replaced, and a seed without one gives the same key each time.
QString StringEncrypt::MessageKey() const
{
    // The seed is a setting, so it is never used as a format string.
    QString text = m_config.messageKeySeed;
    const int at = text.indexOf(QLatin1String("%d"));
    if (at >= 0)
        text.replace(at, 2, QString::number(qint32(Clock::NowSecs())));
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

int StringEncrypt::MEncode(QByteArray in, QByteArray &out, QString &key)
{
    QMutexLocker locker(&m_mutex);
    const int capacity = Capacity(in.size());
    if (!m_functions->messageEncode || capacity < 0)
        return -1;
    const QString messageKey = MessageKey();
    QByteArray buffer(capacity, '\0');
    int length = capacity;
    const int result = m_functions->messageEncode(in.constData(),
                                                  in.size(),
                                                  buffer.data(),
                                                  &length,
                                                  messageKey.toLatin1().constData(),
                                                  nullptr);
    if (result == 0) {
        out = Used(buffer, length);
        // The key depends on the time of this call and cannot be derived again later, so the
        // caller needs this copy to decode the reply.
        key = messageKey;
    }
    return result;
}

// Uses the same library function as MEncode, but takes both keys from the caller instead of
// deriving one and passing null for the second. A NUL inside a key would end it there.
int StringEncrypt::MEncodeWithKeys(QByteArray in,
                                   QByteArray &out,
                                   const QByteArray &key,
                                   const QByteArray &secondKey)
{
    QMutexLocker locker(&m_mutex);
    const int capacity = Capacity(in.size());
    if (!m_functions->messageEncode || capacity < 0)
        return -1;
    QByteArray buffer(capacity, '\0');
    int length = capacity;
    // QByteArray keeps its data NUL-terminated, as the library reads the keys.
    const int result = m_functions->messageEncode(
        in.constData(), in.size(), buffer.data(), &length, key.constData(), secondKey.constData());
    if (result == 0)
        out = Used(buffer, length);
    return result;
}

int StringEncrypt::MDecode(QByteArray in, QByteArray &out, const QString &key)
{
    QMutexLocker locker(&m_mutex);
    // The room follows from the encoded size: a reply of 100 bytes can decode to 10000 bytes at
    // most.
    const int capacity = Capacity(in.size());
    if (!m_functions->messageDecode || capacity < 0)
        return -1;
    QByteArray buffer(capacity, '\0');
    int length = capacity;
    // The call takes this storage by pointer; nothing here reads it afterwards.
    unsigned char reserved[16] = {};
    const int result = m_functions->messageDecode(
        in.constData(), in.size(), buffer.data(), &length, key.toLatin1().constData(), reserved);
    if (result == 0)
        out = Used(buffer, length);
    return result;
}

int StringEncrypt::GetToken(uint userId,
                            int time,
                            qint64 fileSize,
                            const char *fileId,
                            int fileIdLength,
                            const char *sign,
                            int signLength,
                            QByteArray data,
                            QByteArray &out)
{
    QMutexLocker locker(&m_mutex);
    if (!m_functions->getToken)
        return -1;
    QByteArray buffer(kUploadTokenSize, '\0');
    int length = kUploadTokenSize;
    // The library takes the size as two 32-bit halves, low half first: 5368709120 bytes (5 GiB) go
    // as 1073741824 and 1. Being unsigned, the value shifts in zeros from the top.
    const auto size = quint64(fileSize);
    const int result = m_functions->getToken(userId,
                                             time,
                                             0,
                                             uint(size & 0xffffffffu),
                                             uint(size >> 32),
                                             fileId,
                                             fileIdLength,
                                             sign,
                                             signLength,
                                             data.constData(),
                                             data.size(),
                                             buffer.data(),
                                             &length);
    if (result == 0)
        out = Used(buffer, length);
    return result;
}
