#pragma once

#include "common/StringEncrypt.h"

class SettingManager;

// The codec binding's values from the settings store: the library beside the
// program, the service's public key and the message-key seed. Missing values
// are written with their defaults so that they can be changed in the file.
StringEncryptConfig CodecConfig(SettingManager *settings);
