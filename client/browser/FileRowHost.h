#pragma once

#include <QString>

// What a file row asks of the folder view that holds it, without the row
// knowing the view's class: the folder whose column is open to the right.
class FileRowHost
{
public:
    virtual ~FileRowHost() = default;
    virtual QString GetOpenedId() const = 0;
};
