#pragma once

#include <string>

// One entry of a multipart completion's part list.
struct ObjectStoragePart
{
    int partNumber = 0;
    std::string etag;
};
