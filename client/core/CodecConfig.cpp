/*
 * Builds the codec's configuration from the settings store and writes defaults back for the texts
 * it finds empty.
 */
#include "CodecConfig.h"

#include "SettingManager.h"
#include "platform/ecVyn/ecVyn.h"

namespace {
QString TextSetting(SettingManager *settings, const QString &key, const QString &defaultValue)
{
    const QString value = settings->GetValue(key, false).toString();
    // An empty stored text counts as missing: it is overwritten with the default, so blanking an
    // entry in the settings restores the default on the next read.
    if (!value.isEmpty())
        return value;
    settings->SetValue(key, defaultValue);
    return defaultValue;
}
} // namespace

StringEncryptConfig CodecConfig(SettingManager *settings)
{
    StringEncryptConfig config;
    config.libraryFolder = settings->GetAppPath();
    config.servicePublicKey = TextSetting(
        settings, QStringLiteral("ec_service_key"), QStringLiteral(ECVYN_DEFAULT_SERVICE_KEY));
    config.messageKeySeed
        = TextSetting(settings,
                      QStringLiteral("msg_key_seed"),
                      QString::fromLatin1(StringEncryptConfig::kDefaultMessageKeySeed));
    return config;
}
