#pragma once

#include "common/Logger.h"

// The main client logs to the folder and at the level its settings store names.
LoggerConfig MainLogConfig();
