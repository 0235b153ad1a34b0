#pragma once

// Raises a busy flag for a scope; a null flag makes it do nothing.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool *flag);
    ~ScopedFlag();
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool *m_flag;
};
