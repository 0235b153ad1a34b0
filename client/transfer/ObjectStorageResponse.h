#pragma once

#include <string>

// The reply bytes of one object-storage request, as received.
struct ObjectStorageResponse
{
    std::string body;
};
