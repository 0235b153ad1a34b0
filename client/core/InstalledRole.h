#pragma once

// The slot of a role interface that a higher layer implements and installs
// while it exists, so that the layers below call it typed without including
// it. GUI thread only.
template<class Role>
class InstalledRole
{
public:
    // The installed implementation, or null (before it exists, after it is
    // gone, and in tests without one).
    static Role *Instance() { return s_instance; }
    static void SetInstance(Role *role) { s_instance = role; }
    // Uninstalls role if it is the installed one.
    static void Uninstall(Role *role)
    {
        if (s_instance == role)
            s_instance = nullptr;
    }

protected:
    InstalledRole() = default;
    ~InstalledRole() = default;

private:
    static inline Role *s_instance = nullptr;
};
