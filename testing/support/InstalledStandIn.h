#pragma once

// Stands for the implementation of a role interface in tests of the layers
// below it: installed while it lives. Each role's stand-in does nothing;
// tests override what they watch.
template<class Role>
class InstalledStandIn : public Role
{
public:
    InstalledStandIn() { Role::SetInstance(this); }
    ~InstalledStandIn() override { Role::Uninstall(this); }
    InstalledStandIn(const InstalledStandIn &) = delete;
    InstalledStandIn &operator=(const InstalledStandIn &) = delete;
};
